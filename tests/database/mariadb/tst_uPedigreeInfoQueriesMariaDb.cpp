/*
 * Runs the pedigree information queries against a MariaDB server and compares the update list, the
 * stored results and the snapshot check with fixed values. A fixture database is made and the
 * installation set up before the data module opens its named connection. The test's own rows and
 * the queries under test then share that one connection.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "database/uPedigreeDataModule.h"
#include "database/uPedigreeInfoQueries.h"

#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// On MariaDB the pedigree information form's lists read as on the embedded database: the batch
// user's update under its id, the stored result with its risk, date and type, and no marker box.
TEST(PedigreeInfoQueriesMariaDb, UpdatesAndResultsReadAsOnTheEmbeddedDatabase)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_pedinfo")));
    const TMariaDbInstallation installation(server, QStringLiteral("ed2"));
    ASSERT_TRUE(installation.ready());
    {
        // This block ends the lives of the data module and the query before the database is
        // dropped below.
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        TDataConnection &connection = dm.PedigreeDBConnection;
        QSqlQuery q(connection.database());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO PedigreeUpdates (PedigreeUpdateID, PedigreeID, PedigreeUpdateDate, "
            "UpdateUserName) VALUES (803, 1001, '2020-03-01 12:00:00', 'GEDCOMuser')")));
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, x1, pY, content) "
            "VALUES (945, 1001, 4, 0, 0, 0, 'D17S250,D13S260')")));

        const auto updates = readPedigreeUpdates(connection, fixtures::kShowcaseID);
        ASSERT_TRUE(updates);
        // The row inserted above joins two that the fixture already holds, and it is expected at
        // the front of the list.
        ASSERT_EQ(updates->size(), 3u);
        EXPECT_EQ(updates->at(0).updatedBy, QStringLiteral("GEDCOMuser"));
        // The stored 12:00 is taken as UTC and handed out in local time. The calculation date
        // further down is compared as 12:00 with no shift, so the two lists treat times
        // differently.
        EXPECT_EQ(updates->at(0).updated,
                  QDateTime(QDate(2020, 3, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime());
        EXPECT_EQ(updates->at(2).updatedBy, QStringLiteral("Ada Admin"));

        const auto results = readStoredResults(connection, fixtures::kShowcaseID);
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 1u);
        EXPECT_EQ(results->at(0).calculationType, QStringLiteral("Manchester"));
        EXPECT_DOUBLE_EQ(results->at(0).risk, 0.015);
        EXPECT_EQ(results->at(0).calculated, QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
        // The family does own the type 4 object inserted above, so this shows that such a row does
        // not count as a snapshot.
        EXPECT_FALSE(pedigreeHasSnapshots(connection, fixtures::kShowcaseID));
    }
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_pedinfo")));
}

} // namespace
