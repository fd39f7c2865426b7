/*
 * Checks document conversion through LibreOffice, mostly without it: shell scripts named like its
 * programs are put on a replaced PATH and write down their arguments, from which the tests read
 * the command line. The converter's own folders are checked while it lives and again after it is
 * destroyed. Another test lets a script overrun a shortened time limit and follows the process it
 * started. The last test converts a real workbook and is skipped where LibreOffice is not found.
 */
#include "TEnvironmentOverride.h"
#include "TWaitUntil.h"
#include "foundation/uOfficeConverter.h"
#include "foundation/uScopedInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace office;
using namespace Qt::Literals::StringLiterals;

namespace {

// True only when the whole content was accepted. The file is closed on return, so a script written
// here can be run straight away.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty; ended() relies on this for a process that has no
// /proc entry any more.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** Whether the process `pid` is gone (or only waits to be reaped). */
bool ended(qint64 pid)
{
    // In this file the process name stands in parentheses and the state letter follows, so ") Z "
    // marks a process that has exited but has not been reaped.
    const QByteArray stat = contents(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.contains(") Z ");
}

class OfficeConverter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fPrograms.isValid());
        ASSERT_TRUE(fDir.isValid());
        // The blank must survive as part of one argument, and of the two dots only the last begins
        // the suffix: the result is "Clinic letter.v2.docx".
        fInput = fDir.filePath(u"Clinic letter.v2.doc"_s);
        ASSERT_TRUE(writeFile(fInput, "a document"));
    }

    /** A stand-in converter named `name` that records its arguments, then runs `lines`. */
    void standIn(const QString &name, const QByteArray &lines)
    {
        const QString fileName = fPrograms.filePath(name);
        // printf repeats its format, so each argument gets its own line. The output is appended,
        // which leaves two runs one after the other in the same file.
        ASSERT_TRUE(writeFile(fileName,
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '"
                                  + QFile::encodeName(arguments()) + "'\n" + lines + "\n"));
        QFile::setPermissions(
            fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString arguments() const { return fDir.filePath(u"arguments.txt"_s); }

    /** PATH with only the stand-ins' folder and the shell's tools. */
    QByteArray searchPath() const { return QFile::encodeName(fPrograms.path()) + ":/usr/bin:/bin"; }

    // The scripts are kept apart from the folder of the input, so a test can check that results
    // and profile are not put beside the document.
    QTemporaryDir fPrograms;
    QTemporaryDir fDir;
    QString fInput;
};

} // namespace

TEST_F(OfficeConverter, RunsWithAPrivateProfileIntoAFreshFolderOfItsOwn)
{
    // Only "libreoffice" on the path: it is taken when "soffice" is missing.
    standIn(u"libreoffice"_s, "/bin/cp \"$8\" \"$7/Clinic letter.v2.docx\"");
    // Only the scripts' folder is searched, so an installed LibreOffice cannot be picked up. That
    // is also why the script calls /bin/cp by its full path.
    const TEnvironmentOverride path("PATH", QFile::encodeName(fPrograms.path()));
    EXPECT_EQ(converterProgram(), fPrograms.filePath(u"libreoffice"_s));

    // Declared outside the block so that the path can be checked after the converter is gone.
    QString firstPath;
    {
        TOfficeConverter converter;
        QString error;
        const std::optional<QString> first = converter.convert(fInput, u"docx"_s, error);
        ASSERT_TRUE(first) << error.toStdString();
        // The same input again: both results have the same file name, so only separate folders
        // keep the second from overwriting the first.
        const std::optional<QString> second = converter.convert(fInput, u"docx"_s, error);
        ASSERT_TRUE(second) << error.toStdString();
        EXPECT_EQ(QFileInfo(*first).fileName(), u"Clinic letter.v2.docx");
        EXPECT_EQ(contents(*first), "a document");
        EXPECT_NE(QFileInfo(*first).path(), QFileInfo(*second).path());
        EXPECT_FALSE(first->startsWith(fDir.path()));
        firstPath = *first;

        const QStringList given =
            QString::fromUtf8(contents(arguments())).split(u'\n', Qt::SkipEmptyParts);
        // Two runs with eight arguments each. The script's $7 and $8, the output folder and the
        // input, are at(6) and at(7) here.
        ASSERT_EQ(given.size(), 16);
        EXPECT_EQ(given.mid(0, 2), QStringList({u"--headless"_s, u"--norestore"_s}));
        ASSERT_TRUE(given.at(2).startsWith(u"-env:UserInstallation=file:///"));
        // Everything after the first "=" is the profile's URL, which is turned back into a local
        // path.
        const QString profile = QUrl(given.at(2).section(u'=', 1)).toLocalFile();
        EXPECT_TRUE(QFileInfo(profile).isDir());
        EXPECT_FALSE(profile.startsWith(fDir.path()));
        EXPECT_EQ(given.mid(3, 3), QStringList({u"--convert-to"_s, u"docx"_s, u"--outdir"_s}));
        EXPECT_EQ(given.at(6), QFileInfo(*first).path());
        EXPECT_EQ(given.at(7), fInput);
    }
    // The converter's folders go with it.
    EXPECT_FALSE(QFile::exists(firstPath));
}

TEST_F(OfficeConverter, WithoutLibreOfficeNothingRuns)
{
    const TEnvironmentOverride path("PATH", QByteArray());
    EXPECT_TRUE(converterProgram().isEmpty());
    TOfficeConverter converter;
    QString error;
    EXPECT_FALSE(converter.convert(fInput, u"docx"_s, error));
    EXPECT_EQ(error, u"LibreOffice is not installed");
}

TEST_F(OfficeConverter, AConverterPastTheLimitIsStoppedWithWhatItStarted)
{
    // The stand-in starts a child of its own and waits for it, as LibreOffice's starter does.
    const QString child = fDir.filePath(u"child.pid"_s);
    // $! is the process number of the sleep just started, and the final wait keeps the shell
    // itself running past the limit.
    standIn(u"soffice"_s, "sleep 30 &\necho $! > '" + QFile::encodeName(child) + "'\nwait");
    // The script needs sleep, so the system folders are on the path this time.
    const TEnvironmentOverride path("PATH", searchPath());
    // Long enough for the shell to note its child on a busy machine.
    TConverterTimeLimit limit{1500};
    // The short limit applies while this object lives. It is declared after limit and so is
    // destroyed before it.
    const TScopedInstance<TConverterTimeLimit> limitInPlace(limit);

    TOfficeConverter converter;
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(converter.convert(fInput, u"docx"_s, error));
    // Far below the 30 seconds of the sleep, so a converter that merely waited for the child would
    // fail here.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(error, u"LibreOffice did not finish within 1.5 s and was stopped");
    // A missing or empty number file leaves this false and stops the test before a meaningless
    // process number is polled.
    bool ok = false;
    const qint64 pid = contents(child).trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok);
    // Polled, because a killed process may take a moment to disappear.
    EXPECT_TRUE(waits::until([pid] { return ended(pid); }));
}

TEST(OfficeConverterInstalled, AWorkbookBecomesCommaSeparatedText)
{
    if (converterProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString book = dir.filePath(u"codes.xlsx"_s);
    lxw_workbook *workbook = workbook_new(book.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Codes");
    worksheet_write_string(sheet, 0, 0, "Code", nullptr);
    worksheet_write_string(sheet, 0, 1, "Name", nullptr);
    worksheet_write_string(sheet, 1, 0, "E84", nullptr);
    worksheet_write_string(sheet, 1, 1, "Cystic fibrosis", nullptr);
    // Closing is what writes the workbook to disk and frees it, so it must come before the
    // conversion, and neither pointer may be used afterwards.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    TOfficeConverter converter;
    QString error;
    const std::optional<QString> csv = converter.convert(book, u"csv"_s, error);
    ASSERT_TRUE(csv) << error.toStdString();
    EXPECT_EQ(contents(*csv), "Code,Name\nE84,Cystic fibrosis\n");
}
