/*
 * Runs the log-on against a MariaDB server: other letter case, removed users, the open and batch
 * routes, rehashed passwords and the one-hour rule on sessions. SetUp creates a database, opens a
 * data module on it and inserts the fixture users; the tests then call logOnUser through the logOn
 * helper and read the outcome back with SQL. Answers for dialogs and messages must be queued on
 * the scripted presenter before the log-on that asks for them, and TearDown fails the test if one
 * is left over.
 */
#include "TLogOnScript.h"
#include "TMariaDbFixtureDatabase.h"
#include "admin/forms/uLogOn.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"

#include <QTimeZone>

#include <memory>

using namespace logontest;

namespace {

// Dropped at the end of each test, so the name must belong to these tests alone.
const QString kDatabase = QStringLiteral("lineacor_logon");
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0, 0), QTimeZone::utc());

// The log-on, the change of password and the session rows on the loopback server.
class LogOnMariaDb : public ::testing::Test
{
protected:
    // The database has to exist before the installation and the module that open it, and the users
    // go in through the module's connection. An ASSERT that fails here skips the test body but not
    // TearDown, which may then find fModule still null.
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, kDatabase));
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        ASSERT_TRUE(insertUsers(db()));
        UserDetails().fillFromLogOn(TUserRow{});
    }
    void TearDown() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        // The module holds the open connection, so it goes before the installation and before the
        // database is dropped.
        fModule.reset();
        fInstallation.reset();
        EXPECT_TRUE(
            onMariaDbServer(fServer, QStringLiteral("DROP DATABASE IF EXISTS ") + kDatabase));
    }

    QSqlDatabase db() { return fModule->PedigreeDBConnection.database(); }
    // The name is taken by value because logOnUser rewrites it: "JSmith|secret1" comes back as
    // "jsmith" and is kept in fName. admin receives the function's return value, which is the
    // administrator reply and not the success.
    bool logOn(QString name, TLogOnRoute route = TLogOnRoute::lrName, bool *admin = nullptr)
    {
        bool valid = false;
        bool cancelled = false;
        const bool reply = logOnUser(valid, name, cancelled, route);
        if (admin)
            *admin = reply;
        fName = name;
        return valid;
    }
    int openSessions(const QString &user)
    {
        return scalarOf(db(),
                        QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE UserID = ? AND "
                                       "Logoff IS NULL"),
                        {user})
            .toInt();
    }

    TMariaDbServer fServer;
    // Keeps the hashes the log-on itself makes, such as the one replacing old1's plain password,
    // at 8 iterations.
    TFreshInstance<TPasswordIterations> fIterations{kLowIterations};
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
    TWorkstationNames fNames{QStringLiteral("WS1"), QStringLiteral("alice")};
    TFixedClock fClock{kNow};
    QString fName;
};

} // namespace

TEST_F(LogOnMariaDb, routesRemovedUsersAndLetterCase)
{
    struct Case
    {
        const char *given;
        TLogOnRoute route;
        bool valid;
        const char *userID;
    };
    const Case cases[] = {
        {"jsmith|secret1", TLogOnRoute::lrName, true, "jsmith"},
        {"JSmith|secret1", TLogOnRoute::lrName, true, "jsmith"},
        {"jsmith|secret2", TLogOnRoute::lrName, false, "jsmith"},
        {"gone|secret1", TLogOnRoute::lrName, false, "gone"},
        {"boss32", TLogOnRoute::lrOpen, true, "boss32"},
        {"@FAMREC@)", TLogOnRoute::lrBatch, true, "GEDCOMuser"},
    };
    // Needed for the boss32 case: without the switch the open route asks for the password in a
    // dialog, and no answer is queued for one.
    const TOpenRouteSwitch openRouteAllowed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        scriptedPresenter().reset();
        EXPECT_EQ(logOn(QString::fromLatin1(c.given), c.route), c.valid);
        EXPECT_EQ(fName, QString::fromLatin1(c.userID));
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        if (c.valid && c.route != TLogOnRoute::lrBatch) {
            EXPECT_EQ(openSessions(fName), 1);
            loggingOff(UserDetails());
            EXPECT_EQ(openSessions(fName), 0);
        }
    }
    EXPECT_EQ(scalarOf(db(),
                       QStringLiteral("SELECT COUNT(*) FROM UserSessionLog WHERE UserID = "
                                      "'GEDCOMuser'"))
                  .toInt(),
              0);
}

TEST_F(LogOnMariaDb, legacyPasswordAndForcedChangeStoreHashes)
{
    ASSERT_TRUE(logOn(QStringLiteral("old1|plain1")));
    loggingOff(UserDetails());
    const QString rehashed = storedPassword(db(), QStringLiteral("old1"));
    EXPECT_TRUE(passwords::isHashed(rehashed));
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("plain1"), rehashed));

    // The default password brings a message and then the change dialog, so both answers are queued
    // before the log-on.
    scriptedPresenter().answerMessage(mrOk);
    typeNewPassword(QStringLiteral("fresh12"), QStringLiteral("fresh12"));
    bool admin = false;
    ASSERT_TRUE(logOn(QStringLiteral("admin|tinkerel"), TLogOnRoute::lrName, &admin));
    // The admin row holds 44, which is 32 + 8 + 4, so bit 5 gives both the reply and the
    // administrator rights.
    EXPECT_TRUE(admin);
    EXPECT_TRUE(UserDetails().isAdministrator());
    EXPECT_TRUE(passwords::verifyPassword(QStringLiteral("fresh12"),
                                          storedPassword(db(), QStringLiteral("admin"))));
    EXPECT_EQ(openSessions(QStringLiteral("admin")), 1);
    loggingOff(UserDetails());
}

TEST_F(LogOnMariaDb, sessionRowsAndTheOneHourRule)
{
    ASSERT_TRUE(logOn(QStringLiteral("jsmith|secret1")));
    // Kept now because later log-ons replace the current user, while the UPDATE below must age
    // exactly this row.
    const int session = UserDetails().sessionID();
    EXPECT_EQ(scalarOf(db(),
                       QStringLiteral("SELECT CONCAT(ComputerName, '/', WindowsUserName) FROM "
                                      "UserSessionLog WHERE UserSessionID = ?"),
                       {session})
                  .toString(),
              QStringLiteral("WS1/alice"));
    EXPECT_EQ(scalarOf(db(),
                       QStringLiteral("SELECT CONCAT(ComputerName, '/', WindowsUserName) FROM "
                                      "Users WHERE UserID = 'jsmith'"))
                  .toString(),
              QStringLiteral("WS1/alice"));

    // The session stays open: another computer is refused within the hour, not after it.
    {
        const TWorkstationNames other(QStringLiteral("WS2"), QStringLiteral("bob"));
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(logOn(QStringLiteral("jsmith|secret1")));
        EXPECT_FALSE(UserDetails().isValid());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(
            scriptedPresenter().messages[0].instruction,
            QStringLiteral("This user code is already in use.\r\nOn the computer named: WS1"));
        // Sessions are aged by the server's clock: the row is an hour and a minute old.
        QSqlQuery age(db());
        // 61 minutes is just past the hour, so the next log-on passes with no message queued for
        // it.
        ASSERT_TRUE(age.exec(QStringLiteral("UPDATE UserSessionLog SET Logon = UTC_TIMESTAMP() - "
                                            "INTERVAL 61 MINUTE WHERE UserSessionID = %1")
                                 .arg(session)));
        EXPECT_TRUE(logOn(QStringLiteral("jsmith|secret1")));
        loggingOff(UserDetails());
    }
    // The log-off closed the session of WS2; the aged one of WS1 is still open, which leaves one.
    EXPECT_EQ(openSessions(QStringLiteral("jsmith")), 1);
}
