/*
 * Tests the download library from its plain rules up to whole transfers. The first tables check
 * the saved name, redirections, percentage, display, list parsing and settings entry without a
 * server; the later ones use the fixture's loopback server, with fresh download state for each
 * test. A download follows one path: the address gives a name, the name is checked, the bytes are
 * fetched, and only a whole file is left in the folder and recorded in the settings. Failures are
 * shown through the scripted presenter, so a test that expects one queues the answer before the
 * call.
 */
#include "TDownloadFixture.h"
#include "TScriptedPresenter.h"
#include "foundation/uAnsi.h"
#include "foundation/uWebAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QUrl>

#include <limits>

using namespace seekwell;

namespace {

// The address asked for follows the line break, so the tests append it to get the whole message.
const QString kDownloadError = QStringLiteral("File download error - is the URL correct?\n");

// ---- The name a download is saved under ----

struct NameCase
{
    const char *name;
    QString address;
    // The name expected from localFileName(), given for refused names too, since that function
    // only cuts the name out and isSafeFileName() judges it.
    QString fileName;
    bool safe;
};

class NameRules : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NameRules, takeTheLastPartAndRefuseWhatLeavesTheFolder)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(localFileName(c.address), c.fileName);
    EXPECT_EQ(isSafeFileName(localFileName(c.address)), c.safe);
}

// Two rewrites show here. A name with "-win32" loses everything from there on and gets ".exe", so
// "tool-1.0-win32-setup.msi" becomes "tool-1.0.exe"; a name with "GraphViz", in that case only,
// becomes "GraphViz.exe" whatever its version. "%20" turns into a blank. For a bare host the
// search passes over the final slash and stops at the one before "h", which gives "h/", and a name
// with a slash is refused.
INSTANTIATE_TEST_SUITE_P(
    Table,
    NameRules,
    ::testing::Values(
        NameCase{
            "lastPart", QStringLiteral("https://h/a/b/tool.exe"), QStringLiteral("tool.exe"), true},
        NameCase{"graphVizAnyVersion",
                 QStringLiteral("https://h/GraphViz-2.28.msi"),
                 QStringLiteral("GraphViz.exe"),
                 true},
        NameCase{"graphVizOnlyInThatCase",
                 QStringLiteral("https://h/graphviz-2.28.msi"),
                 QStringLiteral("graphviz-2.28.msi"),
                 true},
        NameCase{"blankAndWin32",
                 QStringLiteral("https://h/R%20setup-win32.exe"),
                 QStringLiteral("R setup.exe"),
                 true},
        NameCase{"win32CutWhereItStands",
                 QStringLiteral("https://h/tool-1.0-win32-setup.msi"),
                 QStringLiteral("tool-1.0.exe"),
                 true},
        NameCase{"noSlashAtAll", QStringLiteral("tool.exe"), QStringLiteral("tool.exe"), true},
        NameCase{"cutAt125",
                 QStringLiteral("https://h/") + QString(200, QLatin1Char('a')),
                 QString(125, QLatin1Char('a')),
                 true},
        // The last character is passed over in the search, so a folder keeps its "/".
        NameCase{"endsInSlash", QStringLiteral("https://h/dir/"), QStringLiteral("dir/"), false},
        NameCase{"hostOnly", QStringLiteral("https://h/"), QStringLiteral("h/"), false},
        NameCase{"empty", QString(), QString(), false},
        NameCase{"dot", QStringLiteral("https://h/."), QStringLiteral("."), false},
        NameCase{"dotDot", QStringLiteral("https://h/.."), QStringLiteral(".."), false},
        NameCase{"backslash",
                 QStringLiteral("https://h/..\\..\\x.exe"),
                 QStringLiteral("..\\..\\x.exe"),
                 false},
        NameCase{"threeDotsIsAName", QStringLiteral("https://h/..."), QStringLiteral("..."), true}),
    caseName);

// ---- Rules without a transfer ----

struct RedirectCase
{
    const char *name;
    const char *from;
    const char *to;
    bool allowed;
};

class RedirectRule : public ::testing::TestWithParam<RedirectCase>
{
};

// Plain http is allowed only from this machine to this machine, where the port and the spelling of
// the host may differ. Coming from https it is refused even when the target is this machine, and a
// scheme other than http and https is refused as well.
TEST_P(RedirectRule, neverLessSafeAndNeverPlainHttpElsewhere)
{
    const RedirectCase &c = GetParam();
    EXPECT_EQ(isRedirectAllowed(QUrl(QLatin1String(c.from)), QUrl(QLatin1String(c.to))), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    RedirectRule,
    ::testing::Values(
        RedirectCase{"httpsToHttps", "https://a.org/x", "https://b.org/y", true},
        RedirectCase{"httpsToHttpElsewhere", "https://a.org/x", "http://b.org/y", false},
        RedirectCase{"httpsToHttpHere", "https://a.org/x", "http://127.0.0.1/y", false},
        RedirectCase{"hereToHere", "http://127.0.0.1:8080/x", "http://localhost:8081/y", true},
        RedirectCase{"hereToHttpElsewhere", "http://127.0.0.1/x", "http://192.0.2.1/y", false},
        RedirectCase{"hereToHttps", "http://127.0.0.1/x", "https://b.org/y", true},
        RedirectCase{"toFtp", "https://a.org/x", "ftp://b.org/y", false}),
    caseName);

// The percentage is cut down, so 1 of 3 gives 33 and 99,999,999 of 100,000,000 gives 99: the bar
// reaches 100 only at the end. A total of 0 gives 0 instead of a division by zero, and 120 of 100
// is held at 100.
TEST(DownloadPercent, staysExactBeyondThirtyTwoBitsAndWithinTheBar)
{
    struct
    {
        qint64 received, total;
        int percent;
    } const cases[] = {
        {0, 0, 0},
        {50, 0, 0},
        {1, 3, 33},
        {50, 100, 50},
        // 30,000,000 x 100 overflows 32 bits.
        {30'000'000, 100'000'000, 30},
        {99'999'999, 100'000'000, 99},
        {100'000'000, 100'000'000, 100},
        {5'000'000'000, 5'000'000'000, 100},
        {120, 100, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(downloadPercent(c.received, c.total), c.percent) << c.received << "/" << c.total;
}

TEST(DisplayNamed, anyOfTheThreeNamesADisplay)
{
    struct
    {
        const char *variable;
        const char *value;
        bool named;
    } const cases[] = {
        {nullptr, nullptr, false},
        {"DISPLAY", ":0", true},
        {"WAYLAND_DISPLAY", "wayland-0", true},
        {"QT_QPA_PLATFORM", "offscreen", true},
        {"DISPLAY", "", false},
        {"HOME", "/home/a", false},
    };
    for (const auto &c : cases) {
        // Starts empty for each case, so the display settings of the machine running the tests
        // have no effect. The first row adds nothing to it.
        QProcessEnvironment environment;
        if (c.variable)
            environment.insert(QLatin1String(c.variable), QLatin1String(c.value));
        // A variable set to an empty value counts as not set.
        EXPECT_EQ(displayNamed(environment), c.named) << (c.variable ? c.variable : "none");
    }
}

// Both kinds of line end are taken and blanks around an address are trimmed. The empty second line
// is kept, because entries are numbered by line: dropping it would turn entry 3 into entry 2. The
// line end after the last address adds no further entry. The byte E9 is é in Windows-1252.
TEST(ListLines, oneAddressALineInWindows1252)
{
    EXPECT_EQ(listLines("https://a/1.exe\r\n\r\nhttps://a/caf\xE9.exe\n  https://a/3.exe \n"),
              (QStringList{QStringLiteral("https://a/1.exe"),
                           QString(),
                           QStringLiteral("https://a/caf\u00E9.exe"),
                           QStringLiteral("https://a/3.exe")}));
    EXPECT_TRUE(listLines("").isEmpty());
}

// A settings file that does not exist is no error: the built-in address is used, and that one must
// be https.
TEST(ListAddress, fromTheCallersSettingsElseBuiltInHttps)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.ini"));
    EXPECT_EQ(listAddress(missing), builtInListAddress());
    EXPECT_EQ(QUrl(builtInListAddress()).scheme(), QStringLiteral("https"));
    const QString named = dir.filePath(QStringLiteral("named.ini"));
    writeBytes(named, "[Download list]\r\nAddress=https://mirror.example/list.txt\r\n");
    EXPECT_EQ(listAddress(named), QStringLiteral("https://mirror.example/list.txt"));
}

// ---- The settings entry ----

struct EntryCase
{
    const char *name;
    QByteArray before; // empty: no file
    QByteArray after;
};

class SettingsEntry : public ::testing::TestWithParam<EntryCase>
{
};

// The entry's é shows the encoding used: it is the single byte E9 in Windows-1252 and the pair C3
// A9 in UTF-8. The whole file is compared, so a change to another section would fail too.
TEST_P(SettingsEntry, isWrittenInTheEncodingTheFileHad)
{
    const EntryCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("caller.ini"));
    if (!c.before.isEmpty())
        writeBytes(file, c.before);
    QString error;
    ASSERT_TRUE(writeSettingsEntry(file,
                                   QStringLiteral("Downloads"),
                                   QStringLiteral("3"),
                                   QStringLiteral("/d/caf\u00E9.exe"),
                                   error))
        << qPrintable(error);
    EXPECT_EQ(fileBytes(file), c.after);
}

// An entry already under the same key is replaced, as "/d/old.exe" is, and other sections keep
// their text and place. The writer ends each section with a blank line, which is why the results
// hold more line ends than the files they came from.
INSTANTIATE_TEST_SUITE_P(
    Table,
    SettingsEntry,
    ::testing::Values(
        EntryCase{"newFileIsWindows1252", {}, "[Downloads]\r\n3=/d/caf\xE9.exe\r\n\r\n"},
        EntryCase{"windows1252KeptWithOtherSections",
                  "[Other]\r\nName=Jos\xE9\r\n[Downloads]\r\n3=/d/old.exe\r\n",
                  "[Other]\r\nName=Jos\xE9\r\n\r\n[Downloads]\r\n3=/d/caf\xE9.exe\r\n\r\n"},
        EntryCase{"utf8Kept",
                  "[Other]\r\nName=Jos\xC3\xA9\r\n",
                  "[Other]\r\nName=Jos\xC3\xA9\r\n\r\n[Downloads]\r\n3=/d/caf\xC3\xA9.exe\r\n\r\n"},
        EntryCase{"utf16Kept",
                  TMemIniFile::encodeUtf16(QStringLiteral("[Other]\r\nA=1\r\n")),
                  TMemIniFile::encodeUtf16(QStringLiteral(
                      "[Other]\r\nA=1\r\n\r\n[Downloads]\r\n3=/d/caf\u00E9.exe\r\n\r\n"))}),
    caseName);

// ---- Transfers from the loopback server ----

struct TransferCase
{
    const char *name;
    // The pieces the server sends, one after another; with none it takes the request and stays
    // silent.
    QList<QByteArray> parts;
    int pauseMs;
    // Keeps the connection open after the last piece, so that only the stall limit can end the
    // transfer.
    bool holdOpen;
    bool ok;
    std::chrono::milliseconds stall = TDownloadFixture::kStall;
};

class Transfer : public TDownloadFixture, public ::testing::WithParamInterface<TransferCase>
{
};

// The folder ends with two files after a success, the settings file and the download, and with the
// settings file alone after a failure.
TEST_P(Transfer, recordsTheFileOnlyWhenItCameWhole)
{
    const TransferCase &c = GetParam();
    fServer.answerInParts("/tool.exe", c.parts, c.pauseMs, c.holdOpen);
    const QString url = address("/tool.exe");
    // Queued before the call, because the error message is shown and answered inside
    // downloadEntry().
    if (!c.ok)
        scriptedPresenter().answerMessage(mrOk);
    // Passed in as the folder with its slash; downloadEntry() adds the name from the address, and
    // does so even when the transfer fails.
    QString localFile = folder() + QLatin1Char('/');
    const bool done = downloadEntry(
        url, localFile, {settingsFile(), kSection, QStringLiteral("2")}, nullptr, c.stall);

    EXPECT_EQ(done, c.ok);
    EXPECT_EQ(localFile, folder() + QStringLiteral("/tool.exe"));
    EXPECT_EQ(QFileInfo::exists(localFile), c.ok);
    EXPECT_EQ(entry(2), c.ok ? localFile : QString());
    if (c.ok) {
        EXPECT_EQ(fileBytes(localFile), "0123456789");
    } else {
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, kDownloadError + url);
    }
    // Nothing else is left in the folder: no partial or temporary file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), c.ok ? 2 : 1);
}

// Promises 10 bytes, so "0123456789" is a whole body and "01234" leaves 5 missing.
const QByteArray kHeader = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n";

// In "slow" the four pauses of 700 ms add up to 2800 ms, beyond the limit of 2000, so the limit
// must count from the last bytes received and not from the start. "stopsSending" and "closesEarly"
// both deliver 5 of 10 bytes: the first has to wait out the stall limit, while the second ends
// when the connection closes.
INSTANTIATE_TEST_SUITE_P(
    Table,
    Transfer,
    ::testing::Values(
        TransferCase{"whole", {kHeader + "0123456789"}, 0, false, true},
        // Each pause is shorter than the stall limit, the whole longer.
        TransferCase{"slow",
                     {kHeader, "012", "345", "678", "9"},
                     700,
                     false,
                     true,
                     std::chrono::milliseconds(2000)},
        TransferCase{
            "stopsSending", {kHeader, "01234"}, 50, true, false, TDownloadFixture::kSilentStall},
        TransferCase{"neverAnswers", {}, 0, true, false, TDownloadFixture::kSilentStall},
        TransferCase{"closesEarly", {kHeader + "01234"}, 0, false, false},
        TransferCase{"notFound", {TLoopbackHttpServer::status("404 Not Found")}, 0, false, false}),
    caseName);

// Half the new file arrives before the server falls silent. The old file must keep its bytes, so
// the new ones may take its name only once they are complete.
TEST_F(TDownloadFixture, aFailedDownloadLeavesTheFileThatWasThere)
{
    const QString existing = folder() + QStringLiteral("/tool.exe");
    writeBytes(existing, "the old installer");
    fServer.answerInParts("/tool.exe", {kHeader, "01234"}, 0, true);
    scriptedPresenter().answerMessage(mrOk);
    QString localFile = folder() + QLatin1Char('/');
    EXPECT_FALSE(downloadEntry(address("/tool.exe"),
                               localFile,
                               {settingsFile(), kSection, QStringLiteral("1")},
                               nullptr,
                               kSilentStall));
    EXPECT_EQ(fileBytes(existing), "the old installer");
    EXPECT_EQ(entry(1), QString());
}

TEST_F(TDownloadFixture, aRedirectionHereIsFollowed)
{
    fServer.answer("/moved.exe", TLoopbackHttpServer::redirect(QStringLiteral("/tool.exe")));
    fServer.answer("/tool.exe", TLoopbackHttpServer::ok("0123456789"));
    QString localFile = folder() + QLatin1Char('/');
    EXPECT_TRUE(downloadEntry(address("/moved.exe"),
                              localFile,
                              {settingsFile(), kSection, QStringLiteral("1")},
                              nullptr,
                              kStall));
    // The name comes from the address in the list, not from where it was sent.
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/moved.exe")), "0123456789");
    // Shows that the redirection was followed to its target, and that the target was fetched just
    // once.
    EXPECT_EQ(fServer.requests("/tool.exe"), 1);
}

struct RefusedCase
{
    const char *name;
    const char *path; // on the loopback server, or a whole address
    // Asked takes the path as it is, or on the loopback server when it starts with a slash.
    // Redirected asks the loopback server for "/moved.exe" and is sent on to the path.
    // NothingListening asks a local port that no server has open.
    enum Way { Asked, Redirected, NothingListening } way;
};

class Refused : public TDownloadFixture, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(Refused, endsWithTheErrorMessageAndWritesNothing)
{
    const RefusedCase &c = GetParam();
    QString url = QLatin1String(c.path);
    QTcpServer closed;
    if (c.way == RefusedCase::Redirected) {
        fServer.answer("/moved.exe", TLoopbackHttpServer::redirect(url));
        // From here on `url` is the address asked for, not the target: the error message checked
        // below names the one from the list.
        url = address("/moved.exe");
    } else if (c.way == RefusedCase::NothingListening) {
        // Listening without naming a port makes the system pick a free one. Closing the server
        // again leaves a port number where a connection is refused at once, so the case does not
        // wait for the stall limit.
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1%2").arg(closed.serverPort()).arg(url);
        closed.close();
    } else if (url.startsWith(QLatin1Char('/'))) {
        url = address(c.path);
    }
    scriptedPresenter().answerMessage(mrOk);
    QString localFile = folder() + QLatin1Char('/');
    EXPECT_FALSE(downloadEntry(
        url, localFile, {settingsFile(), kSection, QStringLiteral("1")}, nullptr, kStall));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, kDownloadError + url);
    EXPECT_EQ(entry(1), QString());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("caller.ini")});
    // Only the redirected cases reach the server, with the one request for "/moved.exe"; the other
    // refusals come before anything is sent to it.
    EXPECT_EQ(fServer.requests(), c.way == RefusedCase::Redirected ? 1 : 0);
}

// The bad names are the kinds refused in the name table above, here taken through a whole
// download. The outside host given by number lies in a block reserved for documentation, so a
// broken refusal would not fetch from a real site.
INSTANTIATE_TEST_SUITE_P(
    Table,
    Refused,
    ::testing::Values(
        RefusedCase{"plainHttpElsewhere", "http://192.0.2.1/tool.exe", RefusedCase::Asked},
        RefusedCase{"ftp", "ftp://127.0.0.1/tool.exe", RefusedCase::Asked},
        RefusedCase{"localFile", "file:///etc/hostname", RefusedCase::Asked},
        RefusedCase{
            "redirectedToPlainHttpElsewhere", "http://192.0.2.1/tool.exe", RefusedCase::Redirected},
        RefusedCase{"redirectedToFtp", "ftp://127.0.0.1/tool.exe", RefusedCase::Redirected},
        RefusedCase{"nothingListening", "/tool.exe", RefusedCase::NothingListening},
        // The server is never asked for a name that would leave the folder.
        RefusedCase{"nameDotDot", "/..", RefusedCase::Asked},
        RefusedCase{"nameEndsInSlash", "/dir/", RefusedCase::Asked},
        RefusedCase{"nameWithBackslash", "/a\\..\\b", RefusedCase::Asked}),
    caseName);

// A refused redirection and a failed connection look alike to the user; the reason tells them
// apart.
TEST_F(TDownloadFixture, aRedirectionToPlainHttpElsewhereIsNotFollowed)
{
    fServer.answer("/moved.exe",
                   TLoopbackHttpServer::redirect(QStringLiteral("http://192.0.2.1/tool.exe")));
    // Calls the transfer itself, below the steps that show the message and record the entry,
    // because only its result carries the reason.
    const TTransfer done =
        transfer(address("/moved.exe"), folder() + QStringLiteral("/tool.exe"), nullptr, kStall);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.error,
              address("/moved.exe")
                  + QStringLiteral(" sent the download on to http://192.0.2.1/tool.exe, which is "
                                   "not fetched."));
}

// ---- The list ----

TEST_F(TDownloadFixture, theListIsFetchedOnceAndEntryOneIsItsFirstLine)
{
    // The second call is answered from the list kept in `fState`, hence the single request. The
    // folder is kept there too, with a slash added.
    serveList({address("/first.exe"), address("/second.exe")});
    EXPECT_EQ(entryAddress(*fState, 1, folder(), settingsFile()), address("/first.exe"));
    EXPECT_EQ(entryAddress(*fState, 2, folder(), settingsFile()), address("/second.exe"));
    EXPECT_EQ(fServer.requests("/URLs.txt"), 1);
    EXPECT_EQ(fState->downloadFolder, folder() + QLatin1Char('/'));
    // The list's own file is gone once it has been read.
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/URLs.txt")));
}

// A number outside 1 to 2 gives no address and no message. The smallest int is tried because
// taking 1 from it to get an index would overflow. The first call fetches the list and the others
// reuse it.
TEST_F(TDownloadFixture, noSuchEntryDoesNothing)
{
    serveList({address("/first.exe"), address("/second.exe")});
    for (const int number : {0, -1, 3, std::numeric_limits<int>::min()})
        EXPECT_EQ(entryAddress(*fState, number, folder(), settingsFile()), std::nullopt) << number;
    EXPECT_EQ(fServer.requests("/URLs.txt"), 1);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// An empty list arrives without an error, so nothing is told, but it does not count as fetched.
// The second call therefore asks the server again and finds the new address, which makes two
// requests.
TEST_F(TDownloadFixture, anEmptyListIsFetchedAgainAtTheNextCall)
{
    serveList({});
    EXPECT_EQ(entryAddress(*fState, 1, folder(), settingsFile()), std::nullopt);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    serveList({address("/first.exe")});
    EXPECT_EQ(entryAddress(*fState, 1, folder(), settingsFile()), address("/first.exe"));
    EXPECT_EQ(fServer.requests("/URLs.txt"), 2);
}

// No list is served at first, so the fetch fails with a message. The failure is not remembered:
// once a list is there, the next call gets it. Only the start of the message is compared, since
// the reason follows the address.
TEST_F(TDownloadFixture, aFailedFetchIsToldAndTriedAgainAtTheNextCall)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(entryAddress(*fState, 1, folder(), settingsFile()), std::nullopt);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].instruction.startsWith(
        QStringLiteral("The download list could not be fetched from ") + address("/URLs.txt")));
    serveList({address("/first.exe")});
    EXPECT_EQ(entryAddress(*fState, 1, folder(), settingsFile()), address("/first.exe"));
    EXPECT_EQ(fServer.requests("/URLs.txt"), 2);
}

TEST_F(TDownloadFixture, theFolderIsCutTo255Characters)
{
    serveList({address("/first.exe")});
    const QString longFolder = folder() + QLatin1Char('/') + QString(300, QLatin1Char('f'));
    // The list cannot be saved into a folder that does not exist: that is told.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(entryAddress(*fState, 1, longFolder, settingsFile()), std::nullopt);
    // The cut comes before the slash is added, so the folder kept is 256 characters long. It is
    // kept although the fetch failed.
    EXPECT_EQ(fState->downloadFolder, longFolder.left(255) + QLatin1Char('/'));
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

} // namespace
