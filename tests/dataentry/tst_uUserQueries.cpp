/*
 * Checks how a saved query is turned into stored form and back. Column widths travel as text with
 * a semicolon after each, and the start positions are worked out from them on reading. The tests
 * of the first part need no database; the later ones call insert, replace and list on a fixture
 * connection and then read the table. A statement recorder, where used, sees the SQL and its bound
 * values first, and its return value decides whether the statement goes ahead.
 */
#include "TSavedQueries.h"
#include "dataentry/uUserQueries.h"
#include "dataentry/uWizardReport.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

// A saved query's widths as stored text, its layout for the report, and the statements that
// write, replace and list the table, on the fixture database and as the statement recorder sees
// them.

TEST(UserQueryWidths, storedTextReadsAsWidthsAndPositions)
{
    // Here read is false when at least one width could not be read. The columns are filled in even
    // then, so a caller can use the query and still report the problem.
    struct Case
    {
        const char *name;
        const char *text;
        QVector<int> widths;
        QVector<int> positions;
        bool read;
    };
    // A column starts 5 after the end of the one before: widths 30, 200 and 10 start at 0, 0 + 30
    // + 5 = 35 and 35 + 200 + 5 = 240. A width counts only once its semicolon is reached, so
    // "95;120" gives one column. An unreadable width becomes 95 and keeps its place, so later
    // columns do not move up.
    const Case cases[] = {
        {"two of 95", "95;95;", {95, 95}, {0, 100}, true},
        {"no final separator loses the last", "95;120", {95}, {0}, true},
        {"empty is no columns", "", {}, {}, true},
        {"positions follow each width", "30;200;10;", {30, 200, 10}, {0, 35, 240}, true},
        {"a word reads as 95", "120;wide;60;", {120, 95, 60}, {0, 125, 225}, false},
        {"an empty width reads as 95", ";40;", {95, 40}, {0, 100}, false},
        {"a fraction reads as 95", "12.5;", {95}, {0}, false},
    };
    for (const Case &c : cases) {
        TUserQuery query;
        query.NumCols = 7; // replaced by what the text holds
        EXPECT_EQ(query.colLengthsFromString(QLatin1String(c.text)), c.read) << c.name;
        EXPECT_EQ(query.NumCols, c.widths.size()) << c.name;
        EXPECT_EQ(query.ColLengths, c.widths) << c.name;
        EXPECT_EQ(query.ColStartPositions, c.positions) << c.name;
    }
}

TEST(UserQueryWidths, onlyTheCountedWidthsAreWritten)
{
    TUserQuery query;
    query.ColLengths = {10, 20, 30};
    // NumCols is still 0, so nothing is written although three widths are held. The number written
    // is the smaller of NumCols and the widths present.
    EXPECT_EQ(query.colLengthString(), QString());
    query.NumCols = 2;
    EXPECT_EQ(query.colLengthString(), QStringLiteral("10;20;"));
    query.NumCols = 5; // more than it holds: what it holds
    EXPECT_EQ(query.colLengthString(), QStringLiteral("10;20;30;"));

    TUserQuery back;
    // The round trip works because a semicolon is written after the last width too; without it the
    // reader would drop that column.
    EXPECT_TRUE(back.colLengthsFromString(query.colLengthString()));
    EXPECT_EQ(back.ColLengths, query.ColLengths);
}

TEST(UserQueryLayout, theWizardsLayoutGoesAndComesBack)
{
    TReportLayout wizard;
    // In this layout 1 is landscape: it becomes QueryOrientation true, the flag that is stored as
    // reportLandscape. Portrait is 0, as the last part of this test shows.
    wizard.PortraitMode = 1;
    wizard.showingSQL = 0;
    wizard.subHeading = QStringLiteral("not kept");
    wizard.numCols = 2;
    wizard.colLengths = {80, 150};
    wizard.tabPositions = {0, 85};
    const TUserQuery query = TUserQuery::fromWizard(
        QStringLiteral("SELECT *\n\nFROM Pedigrees\r\nWHERE Author='O''Brien'\n"), wizard);
    // The empty line, the carriage return and the final line break are gone, while single line
    // breaks remain. The doubled apostrophe is part of the SQL and has to stay doubled.
    EXPECT_EQ(query.QueryText, QStringLiteral("SELECT *\nFROM Pedigrees\nWHERE Author='O''Brien'"));
    EXPECT_TRUE(query.QueryOrientation);
    EXPECT_FALSE(query.ShowSQL);
    EXPECT_EQ(query.NumCols, 2);
    EXPECT_EQ(query.ColLengths, wizard.colLengths);
    EXPECT_EQ(query.ColStartPositions, wizard.tabPositions);

    const TReportLayout back = query.layout();
    EXPECT_EQ(back.PortraitMode, 1);
    EXPECT_EQ(back.showingSQL, 0);
    EXPECT_TRUE(back.subHeading.isEmpty());
    EXPECT_EQ(back.numCols, 2);
    EXPECT_EQ(back.colLengths, wizard.colLengths);
    EXPECT_EQ(back.tabPositions, wizard.tabPositions);

    // Portrait with the statement shown; only the counted columns reach the report.
    TUserQuery loaded;
    loaded.ShowSQL = true;
    ASSERT_TRUE(loaded.colLengthsFromString(QStringLiteral("40;50;")));
    // Lowered after two widths were read, so the query holds more columns than it counts. The
    // layout has to cut widths and positions alike, or the report would get lists of different
    // lengths.
    loaded.NumCols = 1;
    const TReportLayout portrait = loaded.layout();
    EXPECT_EQ(portrait.PortraitMode, 0);
    EXPECT_EQ(portrait.showingSQL, 1);
    EXPECT_EQ(portrait.colLengths, QVector<int>{40});
    EXPECT_EQ(portrait.tabPositions, QVector<int>{0});
}

namespace {

using SavedQueryRows = TSavedQueriesTest;

// A query whose texts hold apostrophes, semicolons, a line break and a comment mark, which would
// end or change a statement if they were pasted into it. The widths go in through
// colLengthsFromString so that NumCols and the positions are set along with them.
TUserQuery queryWithApostrophes()
{
    TUserQuery query;
    query.ID = 501;
    query.owner = QStringLiteral("tester");
    query.name = QStringLiteral("O'Brien's families");
    query.Description = QStringLiteral("Authored by 'O'Brien'; two; lines");
    query.QueryText = QStringLiteral("SELECT * FROM Pedigrees\nWHERE Author = 'O''Brien' -- ';");
    query.QueryOrientation = true;
    query.ShowSQL = false;
    EXPECT_TRUE(query.colLengthsFromString(QStringLiteral("95;120;30;")));
    return query;
}

} // namespace

TEST_F(SavedQueryRows, aNewQueryIsWrittenWithEveryValueBound)
{
    QStringList statements;
    QVariantList values;
    // The recorder sits in an optional so that it can be ended in the middle of the test.
    // Returning true lets the statement go on to the database, where the row is read afterwards.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &bound) {
            statements << sql;
            values = bound;
            return true;
        });
    const TUserQuery query = queryWithApostrophes();
    ASSERT_TRUE(userQueries::insert(fModule->PedigreeDBConnection, query));
    // Ends the recording before the checks, so that nothing done later can add to the captured
    // statement and values.
    recording.reset();
    EXPECT_EQ(statements,
              QStringList{QStringLiteral(
                  "INSERT INTO UserQueries (QueryID, UserID, QueryName, QueryDescription, Query, "
                  "reportLandscape, reportShowSQL, reportFieldPositions) VALUES (:param0, :param1, "
                  ":param2, :param3, :param4, :param5, :param6, :param7);")});
    // The values stand in the order of the column list, :param0 to :param7. The apostrophes appear
    // here undoubled, since a bound value needs no quoting.
    EXPECT_EQ(values,
              (QVariantList{501,
                            QStringLiteral("tester"),
                            query.name,
                            query.Description,
                            query.QueryText,
                            -1,
                            0,
                            QStringLiteral("95;120;30;")}));
    // Flags are stored as the table's other flags are: -1 and 0.
    EXPECT_EQ(field("reportLandscape", 501).toInt(), -1);
    EXPECT_EQ(field("reportShowSQL", 501).toInt(), 0);
    EXPECT_EQ(field("QueryName", 501).toString(), query.name);
}

TEST_F(SavedQueryRows, apostrophesAndWidthsComeBackAsSaved)
{
    const TUserQuery saved = queryWithApostrophes();
    ASSERT_TRUE(userQueries::insert(fModule->PedigreeDBConnection, saved));
    const userQueries::TListed listed =
        userQueries::list(fModule->PedigreeDBConnection, true, QStringLiteral("tester"));
    ASSERT_TRUE(listed.ok);
    ASSERT_EQ(listed.queries.size(), 1);
    const TUserQuery &read = listed.queries[0];
    EXPECT_EQ(read.ID, saved.ID);
    EXPECT_EQ(read.owner, saved.owner);
    EXPECT_EQ(read.name, saved.name);
    EXPECT_EQ(read.Description, saved.Description);
    EXPECT_EQ(read.QueryText, saved.QueryText);
    EXPECT_EQ(read.QueryOrientation, saved.QueryOrientation);
    EXPECT_EQ(read.ShowSQL, saved.ShowSQL);
    EXPECT_EQ(read.NumCols, 3);
    EXPECT_EQ(read.ColLengths, saved.ColLengths);
    // The table holds only the widths. The positions are worked out again on reading: 0, then 0 +
    // 95 + 5 = 100, then 100 + 120 + 5 = 225.
    EXPECT_EQ(read.ColStartPositions, (QVector<int>{0, 100, 225}));
    EXPECT_TRUE(listed.badWidths.isEmpty());
}

TEST_F(SavedQueryRows, replacingChangesOnlyTheStatementAndTheReport)
{
    storeFourQueries();
    TUserQuery replacement;
    // Name, description and owner are given values that must not reach the table; the checks at
    // the end look for the old ones.
    replacement.name = QStringLiteral("ignored name");
    replacement.Description = QStringLiteral("ignored description");
    replacement.owner = QStringLiteral("someone else");
    replacement.QueryText =
        QStringLiteral("SELECT Surname FROM Individuals WHERE Surname='D''Arcy'");
    replacement.ShowSQL = true;
    replacement.NumCols = 1;
    replacement.ColLengths = {250};

    QVariantList values;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &bound) {
            // This check runs for every statement that is recorded, so replace would also fail the
            // test by sending a second, different one.
            EXPECT_EQ(
                sql,
                QStringLiteral("UPDATE UserQueries  SET Query=:param0, reportLandscape=:param1, "
                               "reportShowSQL=:param2, reportFieldPositions=:param3 WHERE "
                               "QueryID=:param4;"));
            values = bound;
            return true;
        });
    // The row to change is named by the argument 12. The ID inside the replacement is not set here
    // and plays no part.
    ASSERT_TRUE(userQueries::replace(fModule->PedigreeDBConnection, 12, replacement));
    recording.reset();
    EXPECT_EQ(values, (QVariantList{replacement.QueryText, 0, -1, QStringLiteral("250;"), 12}));

    EXPECT_EQ(field("Query", 12).toString(), replacement.QueryText);
    EXPECT_EQ(field("reportLandscape", 12).toInt(), 0);
    EXPECT_EQ(field("reportShowSQL", 12).toInt(), -1);
    EXPECT_EQ(field("reportFieldPositions", 12).toString(), QStringLiteral("250;"));
    EXPECT_EQ(field("QueryName", 12).toString(), QStringLiteral("Breast"));
    EXPECT_EQ(field("QueryDescription", 12).toString(), QStringLiteral("Before 40"));
    EXPECT_EQ(field("UserID", 12).toString(), QStringLiteral("tester"));
    // The other three rows keep their widths and orientation, which shows that the WHERE clause
    // limits the update to one row.
    for (const int other : {11, 13, 14}) {
        EXPECT_EQ(field("reportFieldPositions", other).toString(), QStringLiteral("95;95;"));
        EXPECT_EQ(field("reportLandscape", other).toInt(), -1);
    }
    EXPECT_EQ(field("Query", 11).toString(), QStringLiteral("SELECT 2"));
}

TEST_F(SavedQueryRows, ownQueriesAreTheOwnersAndAllAreEveryonesByName)
{
    storeFourQueries();
    // Joins each name to its owner and keeps the order of the list, so one comparison checks the
    // selection, the ownership and the sorting by name.
    const auto names = [this](bool ownOnly, const QString &owner) {
        const userQueries::TListed listed =
            userQueries::list(fModule->PedigreeDBConnection, ownOnly, owner);
        EXPECT_TRUE(listed.ok);
        QStringList found;
        for (const TUserQuery &query : listed.queries)
            found << query.name + QLatin1Char('/') + query.owner;
        return found;
    };
    EXPECT_EQ(names(true, QStringLiteral("tester")),
              (QStringList{QStringLiteral("Breast/tester"),
                           QStringLiteral("Ovarian/tester"),
                           QStringLiteral("Prostate/tester")}));
    // User ids compare without regard to case, as the log-on takes them.
    EXPECT_EQ(names(true, QStringLiteral("OTHER")), QStringList{QStringLiteral("Colon/other")});
    EXPECT_TRUE(names(true, QStringLiteral("nobody")).isEmpty());
    // With ownOnly false the owner is ignored: a user without any query gets all four, sorted by
    // name across owners.
    EXPECT_EQ(names(false, QStringLiteral("nobody")),
              (QStringList{QStringLiteral("Breast/tester"),
                           QStringLiteral("Colon/other"),
                           QStringLiteral("Ovarian/tester"),
                           QStringLiteral("Prostate/tester")}));
}

TEST_F(SavedQueryRows, unreadableWidthsAreNamedAndReadAs95)
{
    storeRow(21,
             QStringLiteral("tester"),
             QStringLiteral("Good"),
             QStringLiteral("d"),
             QStringLiteral("SELECT 1"),
             QStringLiteral("40;"));
    storeRow(22,
             QStringLiteral("tester"),
             QStringLiteral("Typed by hand"),
             QStringLiteral("d"),
             QStringLiteral("SELECT 1"),
             QStringLiteral("40;forty;"));
    // No width text at all is a query without columns, not a fault: it has to stay out of
    // badWidths and read as NumCols 0.
    storeRow(23,
             QStringLiteral("tester"),
             QStringLiteral("Unset"),
             QStringLiteral("d"),
             QStringLiteral("SELECT 1"),
             QString());
    const userQueries::TListed listed =
        userQueries::list(fModule->PedigreeDBConnection, false, QString());
    ASSERT_TRUE(listed.ok);
    ASSERT_EQ(listed.queries.size(), 3);
    EXPECT_EQ(listed.badWidths, QStringList{QStringLiteral("Typed by hand")});
    // The list is sorted by name, which puts "Typed by hand" second. Its good width 40 is kept and
    // only "forty" is replaced by 95.
    EXPECT_EQ(listed.queries[1].ColLengths, (QVector<int>{40, 95}));
    EXPECT_EQ(listed.queries[2].NumCols, 0);
}

TEST_F(SavedQueryRows, anOlderTableOfKeysAloneTakesTheColumnsAtOpening)
{
    exec(QStringLiteral("DROP TABLE UserQueries"));
    exec(QStringLiteral("CREATE TABLE UserQueries (QueryID INTEGER PRIMARY KEY)"));
    // The missing columns are added while a connection is being opened, so the changed table has
    // to be closed and opened again before it can be checked.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(
        fModule->openNamedConnection(fModule->PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    const QSqlRecord record = pedigreeDB().record(QStringLiteral("UserQueries"));
    for (const char *column : {"UserID",
                               "QueryName",
                               "QueryDescription",
                               "Query",
                               "reportLandscape",
                               "reportShowSQL",
                               "reportFieldPositions"})
        EXPECT_TRUE(record.contains(QLatin1String(column))) << column;
    // Insert writes to all eight columns, so its success shows that the added ones can be used and
    // not merely that they exist.
    ASSERT_TRUE(userQueries::insert(fModule->PedigreeDBConnection, queryWithApostrophes()));
    // The added owner compares as a new table's does.
    EXPECT_EQ(userQueries::list(fModule->PedigreeDBConnection, true, QStringLiteral("TESTER"))
                  .queries.size(),
              1);
}

TEST_F(SavedQueryRows, aFailedStatementIsLeftForTheErrorReport)
{
    // A recorder that returns false makes the statement fail without touching the database, so the
    // three calls can be tested for failure on a sound table.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &, const QVariantList &) { return false; });
    EXPECT_FALSE(userQueries::insert(fModule->PedigreeDBConnection, queryWithApostrophes()));
    EXPECT_FALSE(userQueries::replace(fModule->PedigreeDBConnection, 1, queryWithApostrophes()));
    EXPECT_FALSE(userQueries::list(fModule->PedigreeDBConnection, false, QString()).ok);
    // The recorder has to go before rows() is called, so that the count itself is not refused. The
    // errors stay with the connection after the failed calls, where a report can pick them up.
    recording.reset();
    EXPECT_FALSE(fModule->PedigreeDBConnection.connection().errors().isEmpty());
    EXPECT_EQ(rows(), 0);
}
