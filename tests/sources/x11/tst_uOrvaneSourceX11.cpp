// The earlier program's family files through its stand-in (a window titled "Orvane" that logs
// the keys it gets and writes its export at Ctrl+W), each case inside the X11 test bed: the
// program started from the settings, the keys typed only into its window, the wait, the
// batch's log lines and the folder conversion.
#include "TKeylogWindow.h"
#include "TOrvaneSourceFixture.h"
#include "TWaitUntil.h"
#include "foundation/uFolders.h"
#include "foundation/uOutsidePrograms.h"

#include <QDir>
#include <QFile>

namespace {

/** The presses of Ctrl+W in the stand-in's key log ("press w 0x<state>", Control 0x4). */
int ctrlWPresses(const QStringList &log)
{
    int presses = 0;
    for (const QString &line : log) {
        const QStringList parts = line.split(QLatin1Char(' '));
        bool ok = false;
        if (parts.size() == 3 && parts[0] == QLatin1String("press")
            && parts[1].compare(QLatin1String("w"), Qt::CaseInsensitive) == 0
            && (parts[2].toUInt(&ok, 0) & 0x4) && ok)
            ++presses;
    }
    return presses;
}

} // namespace

class OrvaneProgramX11 : public OrvaneSourceTest
{
protected:
    void SetUp() override
    {
        OrvaneSourceTest::SetUp();
        fKeyLog = fDir.filePath(QStringLiteral("orvane-keys.log"));
        fExport = folders::perUserDataFolder() + orvane::kExportFileName;
        qputenv("ORVANE_STANDIN_LOG", fKeyLog.toLocal8Bit());
        qputenv("ORVANE_STANDIN_TARGET", fExport.toLocal8Bit());
        qputenv("ORVANE_STANDIN_FIXTURE",
                place(QStringLiteral("export.ged"), familyFile(QStringLiteral("FAM1")))
                    .toLocal8Bit());
        useProgram(QStringLiteral(LINEACOR_ORVANE_STANDIN_FOLDER "/Orvane.exe"));
    }
    void TearDown() override
    {
        for (const char *name :
             {"ORVANE_STANDIN_LOG", "ORVANE_STANDIN_TARGET", "ORVANE_STANDIN_FIXTURE"})
            qunsetenv(name);
        OrvaneSourceTest::TearDown();
    }

    /** The source, made again over the program file given in the settings. */
    void useProgram(const QString &programFile)
    {
        // The source writes its program file back when it goes: the old one goes first.
        fOrvane.reset();
        TPedigreeDBSource *database = fSource.get();
        fFiles->userSettings().WriteString(
            QStringLiteral("Orvane"), QStringLiteral("Directory"), programFile);
        fOrvane = std::make_unique<TOrvaneSource>(
            &fOwner, [database] { return database; }, orvane::TWaitDialog(),
            orvane::TOrvaneProgram::TTiming{100, 20});
    }
    QStringList keyLog() const
    {
        QFile file(fKeyLog);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    /** The key log once the program has taken `count` Ctrl+W presses, or after the wait's limit. */
    QStringList keyLogAfter(int count) const
    {
        QStringList log;
        waits::until([&] {
            log = keyLog();
            return ctrlWPresses(log) >= count;
        });
        return log;
    }
    QString familyFileNamed(const QString &number)
    {
        return place(number + QStringLiteral(".fam"), "a family file of the earlier program");
    }

    QString fKeyLog;
    QString fExport;
};

// The program is started from the settings, opens the family file, exports it and closes it:
// the export is read and stored.
TEST_F(OrvaneProgramX11, aFamilyFileIsConvertedByTheProgramAndStored)
{
    familyFileNamed(QStringLiteral("FAM1"));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("FAM1"));
    EXPECT_EQ(load(425, pedigree, fFolder + QLatin1Char('/')), 0);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(isOrvaneRunning());
    EXPECT_EQ(ctrlWPresses(keyLogAfter(1)), 1);
    EXPECT_EQ(pedigree.numSymbols(), 3);
    EXPECT_EQ(pedigreeRows(QStringLiteral("FAM1")), 1);
    EXPECT_FALSE(pedigree.IsPartOfBatch());
}

TEST_F(OrvaneProgramX11, aBatchFamilyIsLoggedAndStored)
{
    familyFileNamed(QStringLiteral("FAM1"));
    ASSERT_TRUE(OpenBatchLogFile());
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("FAM1"));
    EXPECT_EQ(load(419, pedigree, fFolder + QLatin1Char('/')), 0);
    CloseBatchLogFile();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(batchLog(), QStringList{QStringLiteral("     FAM1.fam")});
    EXPECT_TRUE(pedigree.IsPartOfBatch());
    EXPECT_EQ(pedigreeRows(QStringLiteral("FAM1")), 1);
}

// A program that writes no export: the wait gives up after its ticks and nothing is stored.
TEST_F(OrvaneProgramX11, noExportWrittenFailsTheFamily)
{
    qunsetenv("ORVANE_STANDIN_FIXTURE");
    familyFileNamed(QStringLiteral("FAM1"));
    ui().answerMessage(mrOk);
    EXPECT_EQ(loadNumbered(425, QStringLiteral("FAM1")), -1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Orvane did not create the file"));
    EXPECT_EQ(ctrlWPresses(keyLogAfter(1)), 1);
    EXPECT_FALSE(QFile::exists(fExport));

    ASSERT_TRUE(OpenBatchLogFile());
    EXPECT_EQ(loadNumbered(419, QStringLiteral("FAM1")), -1);
    CloseBatchLogFile();
    EXPECT_EQ(batchLog(),
              (QStringList{QStringLiteral("     FAM1.fam"),
                           QStringLiteral("     Failed - Orvane did not create the file")}));
    EXPECT_EQ(pedigreeRows(QStringLiteral("FAM1")), 0);
}

// Each family file of the folder is handed over to be converted beside itself; nothing waits.
// The program is not started for a folder: without its window nothing is typed.
TEST_F(OrvaneProgramX11, aFolderIsHandedOverFileByFileToTheRunningProgram)
{
    familyFileNamed(QStringLiteral("A1"));
    familyFileNamed(QStringLiteral("B2"));
    TPedigree pedigree;
    ui().answerMessage(mrOk);
    EXPECT_EQ(load(439, pedigree, fFolder), -1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Orvane is not running."));
    EXPECT_TRUE(keyLog().isEmpty());

    ui().reset();
    ASSERT_EQ(runAndWait(QStringLiteral(LINEACOR_ORVANE_STANDIN_FOLDER "/orvane"), 1, false,
                         QStringList()),
              0);
    EXPECT_EQ(load(439, pedigree, fFolder), -2);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(ctrlWPresses(keyLogAfter(2)), 2);
    EXPECT_EQ(pedigree.numSymbols(), 0);
}

// The append action converts a chosen family file and appends it to the open family.
TEST_F(OrvaneProgramX11, aFamilyFileIsAppendedToTheOpenFamily)
{
    TAppendRecorder host;
    TPedigree open;
    appendActions(open);
    ui().answerFile(familyFileNamed(QStringLiteral("FAM1")));
    fOrvane->AppendFamClick();
    EXPECT_EQ(host.appends, 1);
    EXPECT_EQ(open.numSymbols(), 3);
    EXPECT_EQ(pedigreeRows(QStringLiteral("FAM1")), 0);
}

// Not installed where the settings say: Retry asks for the program again, Cancel gives up.
TEST_F(OrvaneProgramX11, aMissingProgramOffersRetry)
{
    const QString missing = fDir.filePath(QStringLiteral("gone/Orvane.exe"));
    useProgram(missing);
    familyFileNamed(QStringLiteral("FAM1"));
    ui().answerMessage(mrRetry);
    ui().answerFile(QString());
    EXPECT_EQ(loadNumbered(425, QStringLiteral("FAM1")), -1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Orvane not found at ") + missing);
    EXPECT_EQ(ui().messages[0].commonButtons, TCommonButtons(cbRetry | cbCancel));
    ASSERT_EQ(ui().files.size(), 1u);
    EXPECT_EQ(ui().files[0].title, QStringLiteral("Locate the \"Orvane.exe\" program"));
    EXPECT_EQ(fFiles->userSettings().ReadString(
                  QStringLiteral("Orvane"), QStringLiteral("Directory"), QStringLiteral("?")),
              QString());

    useProgram(missing);
    ui().reset();
    ui().answerMessage(mrCancel);
    EXPECT_EQ(loadNumbered(425, QStringLiteral("FAM1")), -1);
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().files.empty());
    EXPECT_FALSE(isOrvaneRunning());
}

// A program that starts but shows no window titled "Orvane": nothing is typed into the window
// that happens to be active.
TEST_F(OrvaneProgramX11, withoutTheProgramsWindowNoKeyIsTyped)
{
    TKeylogWindow terminal(QStringLiteral("A terminal"));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(activateWindowByTitle(QStringLiteral("A terminal")));
    useProgram(QStringLiteral(LINEACOR_ARGS_STANDIN));
    familyFileNamed(QStringLiteral("FAM1"));
    ui().answerMessage(mrOk);
    EXPECT_EQ(loadNumbered(425, QStringLiteral("FAM1")), -1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Orvane is not running."));
    QThread::msleep(300);
    EXPECT_TRUE(terminal.log().isEmpty());
}
