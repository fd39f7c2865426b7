/*
 * Runs the update check against a small HTTP server on the loopback interface and compares what
 * comes back with the expected outcome, wording and parsed fields. A test registers an answer
 * under a path, passes the server's address for that path to checkForUpdate, and then inspects the
 * returned TUpdateCheck. Most answers are control files built by one helper and judged against one
 * fixed installed version. The remaining tests call the address filter, the version comparison and
 * the log writer directly, without a server.
 */
#include "TLoopbackHttpServer.h"
#include "caseName.h"
#include "foundation/uIniFile.h"
#include "launcher/uWebUpdate.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The table's versions are chosen around this value, so changing it can turn a Newer case into
// NotNewer or the reverse.
const QString kInstalled = QStringLiteral("4.2.0.0");

// Builds the body of a control file with CRLF line ends. The date goes in as given, so a caller
// can pass a malformed version or date to test its rejection.
QByteArray control(const QByteArray &version, const QByteArray &date)
{
    return "[Update]\r\nVersion=" + version + "\r\nDate=" + date + "\r\nNotes=Faster finds\r\n";
}

// One server answer and what the check must make of it. For the outcomes that yield no version,
// offered is an empty string, not null.
struct AnswerCase
{
    const char *name;
    QByteArray answer;
    TUpdateOutcome outcome;
    const char *offered; // the version read, for Newer and NotNewer
};

class UpdateCheck : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(UpdateCheck, tellsWhatTheServerAnswered)
{
    const AnswerCase &c = GetParam();
    TLoopbackHttpServer server;
    // Stops the case here if the port could not be opened, since the later expectations would then
    // fail for an unrelated reason.
    ASSERT_TRUE(server.isListening());
    server.answer("/update.ini", c.answer);
    const TUpdateCheck check =
        checkForUpdate(server.url(QStringLiteral("/update.ini")), kInstalled);
    EXPECT_EQ(check.outcome, c.outcome) << qPrintable(check.message());
    // Exactly one request, for error answers too: a 404 or 500 must not cause a retry.
    EXPECT_EQ(server.requests(), 1);
    // A rejected file must leave no version behind. In the threeNumbers case the text holds 4.3.0,
    // yet the result must be empty.
    EXPECT_EQ(check.control.version, QLatin1String(c.offered));
    EXPECT_FALSE(check.message().isEmpty());
}

// The older case is decided at the second number: 1 is below 2, so the 99 after it does not count.
// The Unreadable cases all arrive with a successful status, so only their content can reject them;
// a year-first date rejects the file even though its version is good.
INSTANTIATE_TEST_SUITE_P(
    Table,
    UpdateCheck,
    ::testing::Values(
        AnswerCase{"newer",
                   TLoopbackHttpServer::ok(control("4.3.0.0", "01/12/2026")),
                   TUpdateOutcome::Newer,
                   "4.3.0.0"},
        // Numbers compare as numbers: 10 is after 9.
        AnswerCase{"newerByANumberOfTwoDigits",
                   TLoopbackHttpServer::ok(control("4.10.0.0", "01/12/2026")),
                   TUpdateOutcome::Newer,
                   "4.10.0.0"},
        AnswerCase{"theSame",
                   TLoopbackHttpServer::ok(control("4.2.0.0", "01/12/2026")),
                   TUpdateOutcome::NotNewer,
                   "4.2.0.0"},
        AnswerCase{"older",
                   TLoopbackHttpServer::ok(control("4.1.99.0", "01/12/2026")),
                   TUpdateOutcome::NotNewer,
                   "4.1.99.0"},
        AnswerCase{"utf16WithByteOrderMark",
                   TLoopbackHttpServer::ok(TMemIniFile::encodeUtf16(
                       QString::fromLatin1(control("5.0.0.1", "31/01/2027")))),
                   TUpdateOutcome::Newer,
                   "5.0.0.1"},
        AnswerCase{"garbage",
                   TLoopbackHttpServer::ok("<html><body>It works!</body></html>"),
                   TUpdateOutcome::Unreadable,
                   ""},
        AnswerCase{"threeNumbers",
                   TLoopbackHttpServer::ok(control("4.3.0", "01/12/2026")),
                   TUpdateOutcome::Unreadable,
                   ""},
        AnswerCase{"dateYearFirst",
                   TLoopbackHttpServer::ok(control("4.3.0.0", "2026-12-01")),
                   TUpdateOutcome::Unreadable,
                   ""},
        AnswerCase{"otherSection",
                   TLoopbackHttpServer::ok("[Updates]\r\nVersion=4.3.0.0\r\nDate=01/12/2026\r\n"),
                   TUpdateOutcome::Unreadable,
                   ""},
        AnswerCase{"notFound",
                   TLoopbackHttpServer::status("404 Not Found"),
                   TUpdateOutcome::HttpError,
                   ""},
        AnswerCase{"serverError",
                   TLoopbackHttpServer::status("500 Internal Server Error"),
                   TUpdateOutcome::HttpError,
                   ""}),
    caseName);

TEST(UpdateCheckAnswer, newerNamesTheVersionItsDateAndNotes)
{
    TLoopbackHttpServer server;
    server.answer("/u", TLoopbackHttpServer::ok(control("4.3.0.0", "01/12/2026")));
    const TUpdateCheck check = checkForUpdate(server.url(QStringLiteral("/u")), kInstalled);
    EXPECT_EQ(check.message(), QStringLiteral("Version 4.3.0.0 of 01/12/2026 is available."));
    EXPECT_TRUE(check.explanation().contains(QStringLiteral("system's packages")));
    // The notes line ends with CRLF in the file, so this also requires that no line break trails
    // the explanation.
    EXPECT_TRUE(check.explanation().endsWith(QStringLiteral("Faster finds")));
    // The day comes first: 01/12/2026 is 1 December, not 12 January.
    EXPECT_EQ(check.control.date, QDate(2026, 12, 1));
}

// No answer is registered here, so the server replies 404 to the path.
TEST(UpdateCheckAnswer, httpErrorGivesTheStatus)
{
    TLoopbackHttpServer server;
    const QString address = server.url(QStringLiteral("/missing.ini"));
    const TUpdateCheck check = checkForUpdate(address, kInstalled);
    EXPECT_EQ(check.outcome, TUpdateOutcome::HttpError);
    EXPECT_EQ(check.explanation(), address + QStringLiteral(" answered 404 Not Found."));
}

TEST(UpdateCheckAnswer, aServerThatNeverAnswersEndsAtTheWait)
{
    TLoopbackHttpServer server;
    server.setSilent(true);
    const TUpdateCheck check =
        checkForUpdate(server.url(QStringLiteral("/update.ini")), kInstalled, 300);
    EXPECT_EQ(check.outcome, TUpdateOutcome::TimedOut);
    // The request did arrive, so the time ran out waiting for the answer, not while connecting.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(check.message(), QStringLiteral("The update server did not answer in time."));
    EXPECT_TRUE(check.explanation().contains(QStringLiteral("within 0.3 seconds")));
}

TEST(UpdateCheckAnswer, nothingListeningIsAnErrorInWords)
{
    quint16 port = 0;
    {
        TLoopbackHttpServer probe;
        port = QUrl(probe.url(QStringLiteral("/"))).port();
    }
    const TUpdateCheck check =
        checkForUpdate(QStringLiteral("http://127.0.0.1:%1/update.ini").arg(port), kInstalled);
    EXPECT_EQ(check.outcome, TUpdateOutcome::HttpError);
    EXPECT_FALSE(check.explanation().isEmpty());
}

TEST(UpdateCheckAnswer, redirectionsAreFollowedOnlyToAllowedAddresses)
{
    TLoopbackHttpServer server;
    server.answer("/here", TLoopbackHttpServer::redirect(server.url(QStringLiteral("/there"))));
    server.answer("/there", TLoopbackHttpServer::ok(control("4.3.0.0", "01/12/2026")));
    server.answer("/away", TLoopbackHttpServer::redirect(QStringLiteral("http://example.org/u")));
    EXPECT_EQ(checkForUpdate(server.url(QStringLiteral("/here")), kInstalled).outcome,
              TUpdateOutcome::Newer);
    // The first address is allowed and only the redirection's target is not, so the filter has to
    // be applied again at each hop. The explanation names the target.
    const TUpdateCheck away = checkForUpdate(server.url(QStringLiteral("/away")), kInstalled);
    EXPECT_EQ(away.outcome, TUpdateOutcome::RefusedAddress);
    EXPECT_TRUE(away.explanation().contains(QStringLiteral("http://example.org/u")));
}

TEST(UpdateCheckAnswer, noAddressAndRefusedAddressesAskNothingOfTheNetwork)
{
    // An address of blanks alone counts as no address, not as a refused one.
    const TUpdateCheck none = checkForUpdate(QStringLiteral("  "), kInstalled);
    EXPECT_EQ(none.outcome, TUpdateOutcome::NoAddress);
    EXPECT_EQ(none.message(), QStringLiteral("No update address is set."));
    // A silent loopback server over plain http under another name would hang for the wait.
    const TUpdateCheck plain =
        checkForUpdate(QStringLiteral("http://updates.example.org/u.ini"), kInstalled);
    EXPECT_EQ(plain.outcome, TUpdateOutcome::RefusedAddress);
    EXPECT_EQ(plain.explanation(), QStringLiteral("http://updates.example.org/u.ini"));
}

TEST(UpdateAddress, onlyHttpsOrHttpToThisComputer)
{
    const struct
    {
        const char *address;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org/stirpex.ini", true},
        {"HTTPS://updates.example.org/stirpex.ini", true},
        {"http://127.0.0.1:8080/stirpex.ini", true},
        {"http://127.8.9.10/stirpex.ini", true},
        {"http://localhost/stirpex.ini", true},
        {"http://[::1]:8080/stirpex.ini", true},
        {"http://updates.example.org/stirpex.ini", false},
        {"http://192.168.1.5/stirpex.ini", false},
        {"http://127.0.0.1.example.org/stirpex.ini", false},
        {"ftp://127.0.0.1/stirpex.ini", false},
        {"file:///tmp/stirpex.ini", false},
        {"https:///stirpex.ini", false},
        {"stirpex.ini", false},
    };
    for (const auto &c : cases) {
        // Adds the address to a failure's output, since all cases share one expectation.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isUpdateAddressAllowed(QUrl(QLatin1String(c.address))), c.allowed);
    }
}

TEST(UpdateVersions, compareNumberByNumber)
{
    // Compared as text, 4.10 would sort before 4.9. Only the sign of the result is relied on.
    EXPECT_GT(compareVersions(QStringLiteral("4.10.0.0"), QStringLiteral("4.9.0.0")), 0);
    EXPECT_LT(compareVersions(QStringLiteral("4.2.0.0"), QStringLiteral("4.2.0.1")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("4.2.0.0"), QStringLiteral("4.2.0.0")), 0);
}

TEST(UpdateLog, appendsOneDatedLinePerCheck)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("WUPDATE.LOG"));
    EXPECT_TRUE(appendUpdateLog(
        log, QDateTime(QDate(2026, 12, 5), QTime(9, 7)), QStringLiteral("First check.")));
    EXPECT_TRUE(appendUpdateLog(
        log, QDateTime(QDate(2026, 12, 15), QTime(23, 59)), QStringLiteral("Second check.")));
    // Opened without text mode, so the bytes are compared as stored and each entry must end in a
    // bare line feed. Both lines being present shows that the second call kept the first.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("05/12/2026 09:07 First check.\n"
                         "15/12/2026 23:59 Second check.\n"));
    // The folders no/such do not exist, and the call must report failure instead of creating them.
    EXPECT_FALSE(appendUpdateLog(folder.filePath(QStringLiteral("no/such/WUPDATE.LOG")),
                                 QDateTime::currentDateTime(),
                                 QStringLiteral("lost")));
}

} // namespace
