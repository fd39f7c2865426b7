/*
 * Checks the check-out queries on MariaDB: the look-up of families by number prefix and the test
 * for overdue check-outs. One test builds its own database with the fixture families, adds five
 * families with chosen numbers, and runs both queries against a fixed clock. The times it writes
 * are all counted from that clock's moment, so the outcome doesn't depend on when the test runs.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "database/uCheckInOutQueries.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uClock.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using namespace checkinout;

// On MariaDB the check-out look-up reads the escaped prefix as on the embedded database, and
// the overdue test compares the UTC bound with a DATETIME column.
TEST(CheckInOutQueriesMariaDb, PrefixAndOverdueReadAsOnTheEmbeddedDatabase)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_checkinout")));
    const TMariaDbInstallation installation(server, QStringLiteral("ed2"));
    ASSERT_TRUE(installation.ready());
    {
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
        const TFixedClock clock(now);
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        TDataConnection &connection = dm.PedigreeDBConnection;
        QSqlQuery q(connection.database());
        // The id is raised before it is bound, so the five rows get 9101 to 9105.
        int id = 9100;
        // The numbers are picked for the underscore, which LIKE reads as any one character:
        // unescaped, the prefix "991_" would match all five and not just 991_2.
        for (const char *number : {"9912", "99120", "991234", "991_2", "9913"}) {
            q.prepare(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, "
                                     "CheckedOut, IsInUse, LockDateTime) VALUES (?, ?, 0, 1, ?)"));
            q.addBindValue(++id);
            q.addBindValue(QString::fromLatin1(number));
            q.addBindValue(lockTimeText(now.addSecs(-5)));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        const auto numbersOf = [&connection](const char *prefix) {
            QStringList numbers;
            const auto families = familiesStartingWith(connection, QString::fromLatin1(prefix));
            EXPECT_TRUE(families) << prefix;
            // A failed look-up is reported by the EXPECT above, and the empty vector then keeps
            // the loop from reading an optional without a value.
            for (const TCentralFamily &family : families.value_or(std::vector<TCentralFamily>{})) {
                numbers << family.number;
                EXPECT_TRUE(family.locked) << "a lock of five seconds is live";
            }
            return numbers;
        };
        EXPECT_EQ(numbersOf("9912"),
                  (QStringList{
                      QStringLiteral("9912"), QStringLiteral("99120"), QStringLiteral("991234")}));
        EXPECT_EQ(numbersOf("991_"), QStringList{QStringLiteral("991_2")});

        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET CheckedOut=2, CheckedOutDate='")
                           + lockTimeText(now.addDays(-6))
                           + QStringLiteral("' WHERE UserPedigreeID='9913'")));
        // Six days out is not yet overdue and eight days is, so the two updates bracket the limit
        // without testing its exact edge. Comparing with a filled optional also fails the test if
        // the query gives no answer.
        EXPECT_EQ(hasOverduePedigrees(connection, now), std::optional<bool>(false));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET CheckedOutDate='")
                           + lockTimeText(now.addDays(-8))
                           + QStringLiteral("' WHERE UserPedigreeID='9913'")));
        EXPECT_EQ(hasOverduePedigrees(connection, now), std::optional<bool>(true));
    }
    // Dropped only after the block has closed the module and its connection to this database.
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_checkinout")));
}

} // namespace
