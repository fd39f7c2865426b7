#include "TEnvironmentOverride.h"
#include "TScriptedPresenter.h"
#include "TWaitUntil.h"
#include "foundation/uOutsidePrograms.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace {

// The build must define this macro as a string literal, which QStringLiteral requires.
const QString kStandIn = QStringLiteral(LINEACOR_ARGS_STANDIN);

// runAndWait moves this process's current folder; every test gets it back.
class RunAndWait : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fTemp.isValid()); }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time that is removed.
    void TearDown() override { QDir::setCurrent(fFormerFolder); }

    QString temp(const QString &name) const { return fTemp.filePath(name); }

    /** What the stand-in wrote: its working folder, then one line per argument. */
    static QStringList standInOutput(const QString &file)
    {
        QFile out(file);
        if (!out.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n');
        // The closing line break yields one empty piece, which is dropped. Only one is removed, so
        // an empty last argument would still show.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Expects a failed start to return the errno and to show exactly one error box with the
    // system's text for it.
    void expectStartFailure(const QString &program, int error, bool wait = true)
    {
        // A test may call this more than once; without the reset the second call would count two
        // messages.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrCancel);
        EXPECT_EQ(runAndWait(program, 1, wait, QStringList()), error);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &box = scriptedPresenter().messages.front();
        EXPECT_EQ(box.title, QStringLiteral("Starting new process"));
        EXPECT_EQ(box.instruction, QString::fromLocal8Bit(std::strerror(error)));
        EXPECT_EQ(box.icon, int(tiError));
        EXPECT_EQ(box.commonButtons, TCommonButtons(cbCancel));
    }

    // The idle wait looks for windows only where there is a display.
    const TEnvironmentOverride fNoDisplay{"DISPLAY", std::nullopt};
    // Taken while the fixture is constructed, before a test can change the folder.
    const QString fFormerFolder = QDir::currentPath();
    QTemporaryDir fTemp;
};

TEST_F(RunAndWait, waitsForTheProgramInItsOwnFolder)
{
    const QString out = temp(QStringLiteral("out.txt"));
    // The first argument names the file to write and is not listed in it, so with no others the
    // output is the folder alone.
    EXPECT_EQ(runAndWait(kStandIn, 1, true, QStringList{out}), 0);
    const QString folder = QFileInfo(kStandIn).absolutePath();
    // The stand-in writes only after a pause, so the file proves the wait.
    EXPECT_EQ(standInOutput(out), QStringList{folder});
    EXPECT_EQ(QDir::currentPath(), folder) << "this process moves to the program's folder too";
}

TEST_F(RunAndWait, argumentTextIsSplitWithoutAShell)
{
    const QString out = temp(QStringLiteral("out.txt"));
    // Double quotes group words and vanish; all else is plain text cut at blanks. "$(touch pwned)"
    // therefore arrives as two arguments, and the single quotes stay.
    const QString text = u'"' + out + QStringLiteral("\" \"two words\" a;b $(touch pwned) 'x' *");
    EXPECT_EQ(runAndWait(kStandIn, 1, true, text), 0);
    const QStringList lines = standInOutput(out);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.mid(1),
              (QStringList{QStringLiteral("two words"),
                           QStringLiteral("a;b"),
                           QStringLiteral("$(touch"),
                           QStringLiteral("pwned)"),
                           QStringLiteral("'x'"),
                           QStringLiteral("*")}));
    // A shell would have run the touch in the program's working folder, which is the first line of
    // the output.
    EXPECT_FALSE(QFile::exists(QDir(lines.front()).filePath(QStringLiteral("pwned"))));
}

TEST_F(RunAndWait, argumentListArrivesLiterally)
{
    const QString out = temp(QStringLiteral("out.txt"));
    // A list is not split or unquoted: blanks, inner quotes and shell signs must come through
    // unchanged.
    const QStringList arguments{QStringLiteral("with blank"),
                                QStringLiteral("say \"hi\""),
                                QStringLiteral("x; echo y"),
                                QStringLiteral("$(id)"),
                                QStringLiteral("`id`"),
                                QStringLiteral("~/*")};
    EXPECT_EQ(runAndWait(kStandIn, 1, true, QStringList{out} + arguments), 0);
    EXPECT_EQ(standInOutput(out).mid(1), arguments);
}

TEST_F(RunAndWait, textAfterADoubleQuoteIsNotPartOfTheProgram)
{
    const QString out = temp(QStringLiteral("out.txt"));
    EXPECT_EQ(runAndWait(kStandIn + QStringLiteral("\" ignored tail"), 1, true, QStringList{out}),
              0);
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(RunAndWait, leadingDoubleQuoteLeavesNoProgramToStart)
{
    // The cut falls at the very first character, so the remaining program name is empty.
    expectStartFailure(u'"' + kStandIn, ENOENT);
}

TEST_F(RunAndWait, missingProgramReportsItsErrno)
{
    expectStartFailure(temp(QStringLiteral("no-such-program")), ENOENT);
    // The process moves to the program's folder even though the start fails. The "x" need not
    // exist; it only serves to get the folder's absolute path.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(temp(QStringLiteral("x"))).absolutePath());
}

TEST_F(RunAndWait, fileWithoutExecutePermissionIsRefused)
{
    const QString plain = temp(QStringLiteral("plain.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("echo never\n");
    // Closing flushes the text, so the refusal is about the permission and not about an unfinished
    // file.
    file.close();
    expectStartFailure(plain, EACCES);
}

TEST_F(RunAndWait, fileTheSystemCannotExecuteReportsItsErrno)
{
    // Executable, but neither a program nor a script with "#!": no shell steps in.
    const QString text = temp(QStringLiteral("no-shebang"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("touch started\n");
    // Closed before the start, since Linux refuses to execute a file that is open for writing and
    // would report a different error.
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    // The error must be reported even when the caller does not wait for the program.
    for (const bool wait : {true, false}) {
        expectStartFailure(text, ENOEXEC, wait);
        EXPECT_FALSE(QFile::exists(temp(QStringLiteral("started"))));
    }
}

TEST_F(RunAndWait, folderIsNoProgram)
{
    // A folder usually has its execute bits set, so this differs from the plain file above; the
    // system still refuses to execute it.
    expectStartFailure(fTemp.path(), EACCES);
}

TEST_F(RunAndWait, bareNameIsLookedForInTheCurrentFolderNeverOnPath)
{
    // "sh" is on PATH but not in the current folder.
    QDir::setCurrent(fTemp.path());
    expectStartFailure(QStringLiteral("sh"), ENOENT);

    // The counterpart: the same kind of bare name works once its folder is the current one.
    QDir::setCurrent(QFileInfo(kStandIn).absolutePath());
    // An absolute path, so the file is found whatever folder the program runs in.
    const QString out = temp(QStringLiteral("out.txt"));
    EXPECT_EQ(runAndWait(QFileInfo(kStandIn).fileName(), 1, true, QStringList{out}), 0);
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(RunAndWait, withoutWaitReturnsWhileTheProgramRuns)
{
    const QString out = temp(QStringLiteral("out.txt"));
    // Without waiting, 0 says only that the program was started.
    EXPECT_EQ(runAndWait(kStandIn, 1, false, QStringList{out}), 0);
    EXPECT_FALSE(QFile::exists(out)) << "the stand-in pauses before it writes";
    // Let it finish, so that nothing outlives the test.
    EXPECT_TRUE(waits::until([&] { return QFile::exists(out); }));
}

TEST(ShortPathName, leavesThePathAsItIs)
{
    // The function changes its argument in place, so the string itself is the result to check.
    QString path = QStringLiteral("/home/someone/Lineacor files/family tree.ged");
    shortPathName(path);
    EXPECT_EQ(path, QStringLiteral("/home/someone/Lineacor files/family tree.ged"));
}

// Receives what QDesktopServices would hand to the desktop's opener.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices calls the handler by its name "open".
    void open(const QUrl &url) { urls << url; }
};

struct BrowserCase
{
    const char *name;
    const char *text;
    const char *opened; // nullptr: refused, nothing opened
};

void PrintTo(const BrowserCase &c, std::ostream *os)
{
    *os << c.name;
}

const BrowserCase kBrowserCases[] = {
    {"httpsAddress",
     "https://example.org/boadicea/?page=1&x=%20y",
     "https://example.org/boadicea/?page=1&x=%20y"},
    {"httpAddress", "http://example.org", "http://example.org"},
    {"blanksAroundAreTrimmed", "  https://example.org/a  ", "https://example.org/a"},
    {"schemeInCapitals", "HTTPS://example.org/", "https://example.org/"},
    {"localFileUrl", "file:///etc/passwd", nullptr},
    {"plainPath", "/usr/bin/xterm", nullptr},
    {"otherScheme", "mailto:someone@example.org", nullptr},
    {"scriptScheme", "javascript:alert(1)", nullptr},
    {"ftpAddress", "ftp://example.org/file", nullptr},
    {"noHost", "https://", nullptr},
    {"noScheme", "example.org", nullptr},
    {"empty", "", nullptr},
};

class OpenInBrowser : public ::testing::TestWithParam<BrowserCase>
{
protected:
    void SetUp() override
    {
        // Refused schemes are caught as well, so an address wrongly let through fails the test
        // instead of starting a program on the desktop.
        for (const QString &scheme : fSchemes)
            QDesktopServices::setUrlHandler(scheme, &fCatcher, "open");
    }
    void TearDown() override
    {
        // The handlers point at fCatcher, which is destroyed after TearDown, so they must be
        // removed here.
        for (const QString &scheme : fSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // A new case with another scheme needs that scheme added here, or its address would not reach
    // the catcher.
    const QStringList fSchemes{QStringLiteral("http"),
                               QStringLiteral("https"),
                               QStringLiteral("file"),
                               QStringLiteral("mailto"),
                               QStringLiteral("ftp"),
                               QStringLiteral("javascript")};
    TUrlCatcher fCatcher;
};

TEST_P(OpenInBrowser, opensOnlyWebAddresses)
{
    const BrowserCase &c = GetParam();
    const bool opened = openInBrowser(QString::fromUtf8(c.text));
    if (c.opened) {
        EXPECT_TRUE(opened);
        ASSERT_EQ(fCatcher.urls.size(), 1);
        // Fully encoded, as the default form may show "%20" as a blank and would not match the
        // expected text.
        EXPECT_EQ(fCatcher.urls.front().toString(QUrl::FullyEncoded), QString::fromUtf8(c.opened));
    } else {
        EXPECT_FALSE(opened);
        // The return value alone would not show that nothing was opened, so the list is checked
        // too.
        EXPECT_TRUE(fCatcher.urls.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         OpenInBrowser,
                         ::testing::ValuesIn(kBrowserCases),
                         [](const ::testing::TestParamInfo<BrowserCase> &info) {
                             return info.param.name;
                         });

} // namespace

#include "tst_uOutsidePrograms.moc"
