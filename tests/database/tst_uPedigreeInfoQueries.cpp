/*
 * Exercises what the form reads at three levels: the SQL text built for each database kind, the
 * splitting of stored result text into lines, and the readers run on an SQLite test database. The
 * first two need no database and are plain tests. The others derive from the SQLite fixture and
 * pass its connection to the readers. They add rows with fixed ids on top of the fixture families,
 * so expected counts and order include rows the fixture already holds.
 */
#include "TSQLiteSource.h"
#include "database/uPedigreeInfoQueries.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// What the pedigree information form reads of a stored family: its snapshots by their key, its
// updates including the batch user's, and its stored results without the marker box's row.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(PedigreeInfoStatements, ResultsStatementFollowsTheDatabaseKind)
{
    struct Case
    {
        const char *name;
        eDBTypes kind;
        bool plain;
        QStringList holds;
    };
    // CHARINDEX and InStr count from 1: in "BRCAPRO--" the marks stand at 8, and taking 1 off
    // gives 7, the length of the type. In the date, x1 is a day number and pY a fraction of a day
    // in ten-millionths. The -2 bridges a count from 1899-12-30 to SQL Server's day zero,
    // 1900-01-01.
    const Case cases[] = {
        {"embedded and MariaDB read plain columns",
         dbtMySql,
         true,
         {q("SELECT x0, x1, pY, content FROM PedigreeObjects"), q(":PedID")}},
        {"SQL Server cuts the type before the marks",
         dbtSQLServer,
         false,
         {q("CHARINDEX('--', PedigreeObjects.content)-1"),
          q("(CHARINDEX('--', PedigreeObjects.content) > 0)"),
          q("[x0]/100000.0 AS CalculatedRisk"),
          q("CAST([PedigreeObjects].[x1]-2+[PedigreeObjects].[pY]/10000000.0 AS DATETIME)"),
          q(":PedID")}},
        {"Access keeps no \"-\" of the marks",
         dbtMSAccess,
         false,
         {q("InStr(1,PedigreeObjects!content,\"--\",0)-1)"),
          q("(InStr(1,PedigreeObjects!content,\"--\",0)>0)"),
          q("CDate("),
          q(":PedID")}},
    };
    for (const Case &c : cases) {
        const QString sql = storedResultsStatement(c.kind, c.plain);
        for (const QString &part : c.holds)
            EXPECT_TRUE(sql.contains(part)) << c.name << ": " << sql.toStdString();
        EXPECT_TRUE(sql.contains(q("objectType"))) << c.name;
    }
    EXPECT_FALSE(storedResultsStatement(dbtMSAccess, false).contains(q("SQLOLEDB")));
    // Both statements are asked for with the same flag, so a difference here shows that the
    // database kind picks the dialect, not the flag alone.
    EXPECT_NE(storedResultsStatement(dbtMSAccess, false),
              storedResultsStatement(dbtSQLServer, false));
}

TEST(PedigreeInfoStatements, UpdatesListKeepsUpdatesWithoutAUserRow)
{
    const QString sql = pedigreeUpdatesStatement();
    // An inner join would drop an update whose user name has no row in Users.
    EXPECT_TRUE(sql.contains(q("LEFT JOIN Users"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(q(":param0")));
    EXPECT_TRUE(sql.contains(q("DESC")));
}

TEST(StoredResultLines, ReadsTheQuotedLinesAfterTheType)
{
    struct Case
    {
        const char *name;
        QString content;
        QStringList lines;
    };
    const QString n = QString(QChar(0x00AC));
    // Text up to "--" is the type and is dropped, commas part the lines, and a doubled ¬ inside
    // quotes stands for one. In the "say" case the last three marks are therefore one doubled mark
    // and the closing quote, which gives "say ¬hi¬". Content without a ¬ comes back whole, type
    // included.
    const Case cases[] = {
        {"quoted lines",
         q("BRCAPRO--¬Risk of carrying¬,¬BRCA1 0.12 %¬"),
         {q("Risk of carrying"), q("BRCA1 0.12 %")}},
        {"a first line that needed no quotes",
         q("Claus--Result:,¬Lifetime risk 20%¬"),
         {q("Result:"), q("Lifetime risk 20%")}},
        {"no quotes: the whole content", q("Manchester--Score 15"), {q("Manchester--Score 15")}},
        {"a quote inside a line", q("T--¬say ¬¬hi¬¬¬"), {q("say ") + n + q("hi") + n}},
        {"empty lines kept", q("T--¬a b¬,,¬c d¬"), {q("a b"), q(""), q("c d")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storedResultLines(c.content), c.lines) << c.name;
}

class PedigreeInfoQueries : public TSQLiteSourceTest
{
protected:
    TDataConnection &connection() { return fModule->PedigreeDBConnection; }
};

TEST_F(PedigreeInfoQueries, SnapshotsAreFoundByTheirKey)
{
    EXPECT_FALSE(pedigreeHasSnapshots(connection(), fixtures::kShowcaseID));
    // A row of another family must not count: the check has to filter by pedigree and not just
    // find the table filled.
    exec(q("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, Comment) "
           "VALUES (1, 'adm1', 1002, 'other family')"));
    EXPECT_FALSE(pedigreeHasSnapshots(connection(), fixtures::kShowcaseID));
    exec(q("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, userID, pedigreeID, Comment) "
           "VALUES (2, 'adm1', 1001, 'before the review')"));
    EXPECT_TRUE(pedigreeHasSnapshots(connection(), fixtures::kShowcaseID));
}

TEST_F(PedigreeInfoQueries, UpdatesListNamesUsersAndKeepsTheBatchUsersId)
{
    exec(q("INSERT INTO PedigreeUpdates (PedigreeUpdateID, PedigreeID, PedigreeUpdateDate, "
           "UpdateUserName) VALUES (803, 1001, '2020-03-01 12:00:00', 'GEDCOMuser')"));
    exec(q("INSERT INTO PedigreeUpdates (PedigreeUpdateID, PedigreeID, PedigreeUpdateDate, "
           "UpdateUserName) VALUES (804, 1002, '2020-04-01 12:00:00', 'adm1')"));
    const auto rows = readPedigreeUpdates(connection(), fixtures::kShowcaseID);
    ASSERT_TRUE(rows);
    // Two updates come from the fixture and one is 803; 804 belongs to family 1002 and stays out.
    // The newest comes first, and GEDCOMuser appears by its id because no user name is found for
    // it.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(rows->at(0).updatedBy, q("GEDCOMuser"));
    EXPECT_EQ(rows->at(1).updatedBy, q("Ed O'Neill"));
    EXPECT_EQ(rows->at(2).updatedBy, q("Ada Admin"));
    // Stored in UTC, listed in local time.
    EXPECT_EQ(rows->at(0).updated,
              QDateTime(QDate(2020, 3, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime());
}

TEST_F(PedigreeInfoQueries, StoredResultsLeaveTheMarkerBoxOut)
{
    // The marker box is a kind-4 row too, with or without text.
    exec(q("INSERT INTO PedigreeObjects (ObjectID, PedigreeID, objectType, x0, x1, pY, content) "
           "VALUES (945, 1001, 4, 0, 0, 0, 'D17S250,D13S260')"));
    const QDateTime calculated(QDate(2024, 5, 6), QTime(14, 30));
    {
        // The stored calculation time comes from this clock, so it must stay in place until
        // storeCalcResults has run.
        const TFixedClock clock(calculated);
        TPedigree pedigree;
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);
        fSource->storeCalcResults(
            pedigree, q("BRCAPRO"), {q("Risk of carrying"), q("BRCA1 12%")}, 12345);
    }
    const auto rows = readStoredResults(connection(), fixtures::kShowcaseID);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    const TStoredResultRow &fixture = rows->at(0);
    EXPECT_EQ(fixture.calculationType, q("Manchester"));
    EXPECT_DOUBLE_EQ(fixture.risk, 0.015);
    EXPECT_EQ(fixture.calculated, QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    const TStoredResultRow &stored = rows->at(1);
    EXPECT_EQ(stored.calculationType, q("BRCAPRO"));
    EXPECT_DOUBLE_EQ(stored.risk, 0.12345);
    // The time of day is kept as a rounded fraction, 14:30 being about 0.6041667, so reading it
    // back may miss the exact second.
    EXPECT_LE(qAbs(stored.calculated.secsTo(calculated)), 1);
    EXPECT_EQ(storedResultLines(stored.content),
              (QStringList{q("Risk of carrying"), q("BRCA1 12%")}));
    // Another family's results are not listed.
    const auto others = readStoredResults(connection(), fixtures::kNumbersID);
    ASSERT_TRUE(others);
    EXPECT_TRUE(others->empty());
}

TEST_F(PedigreeInfoQueries, FailuresAreKeptForTheReport)
{
    exec(q("DROP TABLE PedigreeUpdates"));
    // A failed read gives no value at all, unlike a family without rows, which gives an empty
    // list. The cause stays in the connection's error list.
    EXPECT_FALSE(readPedigreeUpdates(connection(), fixtures::kShowcaseID));
    EXPECT_FALSE(connection().connection().errors().isEmpty());
}

} // namespace
