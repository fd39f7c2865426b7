/*
 * Checks the statements of the user administration on a MariaDB server: that the last
 * administrator cannot be demoted by two writers at once, and that adding, listing, removing and
 * checking in work there. The fixture builds a database, an installation that points to it and a
 * data module with an open connection, in that order. The tests call the functions of uUserTables
 * on that connection and look at the rows with scalar(). The first test adds a thread with its own
 * connection, because row locks only show between two connections.
 */
#include "TMariaDbFixtureDatabase.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// Gives the first value of the first row. Without a row the result is an invalid QVariant, which
// toInt() turns into 0; a failing statement is reported with its text, and the test goes on.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// The fixture families' database on the loopback server, opened as the pedigree database.
class UserAdministrationMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(makeFixtureDatabase(fServer, QStringLiteral("lineacor_user_admin")));
        fInstallation = std::make_unique<TMariaDbInstallation>(fServer);
        ASSERT_TRUE(fInstallation->ready());
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
    }
    void TearDown() override
    {
        // The module goes before the installation it was opened under. The server is a plain
        // member, so it outlives both.
        fModule.reset();
        fInstallation.reset();
    }

    TMariaDbServer fServer;
    std::unique_ptr<TMariaDbInstallation> fInstallation;
    std::unique_ptr<TPedigreeDataModule> fModule;
};

// Two workstations demote the last two administrators at once: the second counts only after
// the first has written, so one administrator stays.
TEST_F(UserAdministrationMariaDb, twoWorkstationsCannotDemoteTheLastTwoAdministrators)
{
    QSqlDatabase db = fModule->PedigreeDBConnection.database();
    QSqlQuery q(db);
    // Takes the role from the fixture's own administrators, so that just the two rows set next are
    // counted.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Users SET Role = 'Editor' WHERE Role = 'Admin'")));
    // One administrator with `Deleted` null, one with 0: both count.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Users SET Role = 'Admin', Deleted = NULL WHERE "
                                      "UserID = 'adm1'")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Users SET Role = 'Admin', Deleted = 0 WHERE "
                                      "UserID = 'ed2'")));

    // The first workstation has counted two and demoted "adm1", not yet committed.
    ASSERT_TRUE(db.transaction());
    // FOR UPDATE keeps these rows locked until the commit further down. Without the locks the
    // other connection would have nothing to wait for.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT UserID FROM Users WHERE Role = 'Admin' FOR UPDATE")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Users SET Role = 'Reader' WHERE UserID = 'adm1'")));

    // The second workstation, on a connection of its own, demotes "ed2".
    const QString connectionString = fModule->PedigreeDBConnection.ConnectionString();
    // Both paths of the thread set this promise, also when the connection does not open; otherwise
    // answer.get() would wait for ever.
    std::promise<eUserWrite> second;
    std::future<eUserWrite> answer = second.get_future();
    // The connection is made, used and closed inside the thread, because Qt allows a database
    // connection only in the thread that created it. The string is therefore read beforehand and
    // captured by value.
    std::thread workstation([&second, connectionString] {
        TDataConnection other(QStringLiteral("SecondWorkstation"));
        other.setConnectionString(connectionString);
        if (!other.Open()) {
            second.set_value(eUserWrite::uwFailed);
            return;
        }
        TRightsChange change;
        change.role = QStringLiteral("Reader");
        change.permissions = 4;
        change.clearGroups = true;
        second.set_value(changeUserRights(other, QStringLiteral("ed2"), change));
        other.Close();
    });
    // It waits for the first one's rows.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    ASSERT_TRUE(db.commit());
    // After the commit "adm1" is a Reader, so the second count finds "ed2" alone and the demotion
    // is refused.
    EXPECT_EQ(answer.get(), eUserWrite::uwLastAdministrator);
    workstation.join();

    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Role FROM Users WHERE UserID = 'ed2'")),
              QStringLiteral("Admin"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Users WHERE Role = 'Admin'")).toInt(),
              1);
}

// The users' statements on the server: the grid, Add with its id check, Remove, check-in.
TEST_F(UserAdministrationMariaDb, theUsersStatementsRunOnTheServer)
{
    TDataConnection &connection = fModule->PedigreeDBConnection;
    QSqlDatabase db = connection.database();

    // The id check ignores case: "ED2" collides with the fixture's "ed2".
    EXPECT_EQ(addUser(connection, QStringLiteral("ED2"), QStringLiteral("E"), QStringLiteral("h")),
              eUserWrite::uwIdTaken);
    EXPECT_EQ(addUser(connection,
                      QStringLiteral("jo"),
                      QStringLiteral("Jo O'Hare \\ x"),
                      QStringLiteral("h")),
              eUserWrite::uwDone);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Name FROM Users WHERE UserID = 'jo'")),
              QStringLiteral("Jo O'Hare \\ x"));
    EXPECT_EQ(removeUser(connection, QStringLiteral("jo")), eUserWrite::uwDone);
    // Removal keeps the row and sets Deleted to -1, so the grid's statement has to leave it out by
    // itself.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Deleted FROM Users WHERE UserID = 'jo'")).toInt(),
              -1);

    TStatementResult grid = connection.run(usersGridStatement(QStringLiteral("Name"), true));
    ASSERT_TRUE(grid.ok()) << grid.error.text().toStdString();
    QStringList ids;
    while (grid.query.next())
        ids << grid.query.value(0).toString();
    EXPECT_FALSE(ids.contains(QStringLiteral("jo")));
    EXPECT_TRUE(ids.contains(QStringLiteral("ed2")));

    QSqlQuery q(db);
    // There is no WHERE, so the whole table is checked out and the statement below has a first row
    // whichever family leads.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut = 1, CheckedOutBy = "
                                      "'ed2'")));
    TStatementResult checked = connection.run(checkedOutStatement());
    ASSERT_TRUE(checked.ok()) << checked.error.text().toStdString();
    ASSERT_TRUE(checked.query.next());
    const QString number = checked.query.value(0).toString();
    // Releases the result before the next statement runs on the same connection.
    checked.query.finish();
    EXPECT_TRUE(setCheckedIn(connection, number));
    EXPECT_EQ(scalar(db,
                     QStringLiteral("SELECT CheckedOut FROM Pedigrees WHERE UserPedigreeID "
                                    "= '%1'")
                         .arg(number))
                  .toInt(),
              0);
}

} // namespace
