// The earlier program's side without a display: what is started for the program file of the
// settings, and when the wait for its export is over.
#include "TTestFiles.h"
#include "sources/uOrvaneProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;

TEST(OrvaneProgram, theProgramFileMapsToTheProgramOrScriptBesideIt)
{
    struct Case
    {
        const char *name;
        QStringList files; // made in the folder
        QString setting;   // the program file of the settings, in the folder
        QString started;   // in the folder; empty: nothing to start
    };
    const Case cases[] = {
        {"the program", {QStringLiteral("orvane"), QStringLiteral("orvane.sh")},
         QStringLiteral("Orvane.exe"), QStringLiteral("orvane")},
        {"a script under Wine", {QStringLiteral("orvane.sh"), QStringLiteral("Orvane.exe")},
         QStringLiteral("ORVANE.EXE"), QStringLiteral("orvane.sh")},
        {"the Windows program alone", {QStringLiteral("Orvane.exe")},
         QStringLiteral("Orvane.exe"), QString()},
        {"another program chosen", {QStringLiteral("orvane-run")},
         QStringLiteral("orvane-run"), QStringLiteral("orvane-run")},
        {"nothing there", {}, QStringLiteral("Orvane.exe"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &file : c.files)
            writeFile(dir.filePath(file), "#!/bin/sh\n");
        EXPECT_EQ(programToStart(dir.filePath(c.setting)),
                  c.started.isEmpty() ? QString() : dir.filePath(c.started));
    }
    EXPECT_EQ(programToStart(QString()), QString());
}

TEST(OrvaneProgram, anExportIsCompleteWhenItsLastLineIsTheTrailer)
{
    const QByteArray longHead = QByteArray("0 HEAD\r\n") + QByteArray(200, 'x') + "\r\n";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool complete;
    };
    const Case cases[] = {
        {"CR LF", "0 HEAD\r\n0 TRLR\r\n", true},
        {"no line end", "0 HEAD\r\n0 TRLR", true},
        {"blank lines after", "0 HEAD\n0 TRLR\n\n  \n", true},
        {"long file", longHead + "0 TRLR\r\n", true},
        {"cut off", longHead + "1 NAME Ann/", false},
        {"not level 0", "0 HEAD\r\n1 TRLR\r\n", false},
        {"longer tag", "0 HEAD\r\n0 TRLRS\r\n", false},
        {"empty", "", false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("svtemp.ged"));
        writeFile(file, c.bytes);
        EXPECT_EQ(endsWithTrailer(file), c.complete) << c.name;
    }
    EXPECT_FALSE(endsWithTrailer(dir.filePath(QStringLiteral("missing.ged"))));
}

// Tick by tick: a missing file is given up after the ticks; a file ends the wait once it is
// complete or its size held over two ticks.
TEST(OrvaneProgram, theWaitEndsWhenTheFileIsWrittenOrNeverCame)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("svtemp.ged"));
    struct Step
    {
        QByteArray written; // the file before the tick; "-" none
        bool over;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"never written", {{"-", false}, {"-", false}, {"-", true}}},
        {"written with its trailer", {{"-", false}, {"0 HEAD\r\n0 TRLR\r\n", true}}},
        {"growing, then held",
         {{"0 HEAD\r\n", false},
          {"0 HEAD\r\n1 SOUR x\r\n", false},
          {"0 HEAD\r\n1 SOUR x\r\n", false},
          {"0 HEAD\r\n1 SOUR x\r\n", true}}},
        // Once it is there the count of ticks no longer ends the wait: it is being written.
        {"late and growing",
         {{"-", false}, {"-", false}, {"0 HEAD", false}, {"0 HEAD\r\n1", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        TExportWait wait(file, 3);
        for (const Step &step : c.steps) {
            if (step.written != "-")
                writeFile(file, step.written);
            EXPECT_EQ(wait.tick(), step.over);
        }
    }
}

TEST(OrvaneProgram, theWaitWithoutADialogTicksUntilDone)
{
    int ticks = 0;
    EXPECT_TRUE(waitWithoutDialog(5, [&ticks] { return ++ticks == 3; }));
    EXPECT_EQ(ticks, 3);
}
