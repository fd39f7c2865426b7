/*
 * Builds the search wizard's statements, runs them on an SQLite database and compares the rows
 * with what the inserted families should give. Most tests fill a set of page values, have a
 * builder turn them into a statement for the connection's target, then run it through the fixture
 * and check family codes, column names or cell texts. The expected codes AW1, AW2 and AW3 belong
 * to the families that the fixture inserts before each test, so a change to those families changes
 * the expectations here. Other tests cover refused writes, the query plan and the links between
 * tables.
 */
#include "TAdvancedSearchFamilies.h"
#include "TSQLiteSource.h"
#include "TYesNoReadings.h"
#include "dataentry/uAdvancedSearch.h"
#include "dataentry/uWizardReport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// The wizard's statements run on the embedded database of a new installation.
class AdvancedSearchStored : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        // The base class must run first, because the families go into the database that
        // pedigreeDB() returns.
        TSQLiteSourceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure())
            return;
        QSqlDatabase db = pedigreeDB();
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a failed insert shows
        // its own error instead of a row of wrong search results.
        ASSERT_TRUE(wizardfixtures::insertWizardFamilies(db, &error)) << error.toStdString();
    }

    // The target carries the date order as well as the engine, so a test on day-first dates passes
    // dtUK here or through families().
    TStatementTarget target(eDateTypes order = dtStandard) const
    {
        return wizardfixtures::targetOf(fModule->PedigreeDBConnection, order);
    }
    TWizardRows run(const TBuiltStatement &statement)
    {
        return wizardfixtures::runStatement(fModule->PedigreeDBConnection, statement);
    }
    /** The wizard's families among the rows found, in order. */
    QStringList families(int kind,
                         const std::function<void(TSearchPages &)> &fill,
                         eDateTypes order = dtStandard,
                         TasfRunType runType = asfSearch)
    {
        // The kind decides which page values count: the tests pair 0 with one, 1 with twoA and
        // twoB, and 2 with pedigree. The fill function must therefore set the values that belong
        // to its kind.
        return wizardfixtures::foundFamilies(
            fModule->PedigreeDBConnection, kind, fill, order, runType);
    }
    // Short form that keeps the case table readable. Number and age stay text, as an empty age
    // means that none was given. The upper age is no parameter here and is set separately on the
    // result.
    static TDiagnosisCountValues
    count(int sex, int ageType, const char *number, const char *age, const char *diagnosis)
    {
        return wizardfixtures::countValues(sex, ageType, number, age, diagnosis);
    }
};

TEST_F(AdvancedSearchStored, RunsAsTheEmbeddedEngine)
{
    // The expected plans and results below hold for SQLite, so this test shows at once when the
    // fixture's connection is taken for another engine.
    EXPECT_EQ(target().form, TStatementForm::SQLite);
}

TEST_F(AdvancedSearchStored, DiagnosisCountsFindTheirFamilies)
{
    struct Case
    {
        TDiagnosisCountValues values;
        // Kept apart from values because count() takes no upper age. It matters in the pair of
        // rows for 35 years: with "50" as upper age only AW1 is found, and with it empty AW3 is
        // found too.
        const char *upperAge;
        QStringList expected;
    };
    // The rows work as contrasts. Raising the number for Wz disease from 1 to 3 narrows three
    // families to AW1, while 0 gives the same three as 1. The name O'Brien syndrome proves that an
    // apostrophe reaches the database intact, and the shortened O'Brien finds nothing, so a
    // diagnosis has to match as a whole name.
    const Case cases[] = {
        {count(2, 1, "2", "50", "Wz disease"), "", {"AW1"}},
        {count(0, 0, "1", "", "Wz disease"), "", {"AW1", "AW2", "AW3"}},
        {count(0, 0, "0", "", "Wz disease"), "", {"AW1", "AW2", "AW3"}},
        {count(0, 0, "3", "", "Wz disease"), "", {"AW1"}},
        {count(1, 2, "1", "50", "Wz disease"), "", {"AW1", "AW3"}},
        {count(2, 3, "1", "35", "Wz disease"), "50", {"AW1"}},
        {count(0, 3, "1", "35", "Wz disease"), "", {"AW1", "AW3"}},
        {count(0, 3, "2", "35", "Wz disease"), "", {"AW1"}},
        {count(0, 0, "1", "", "O'Brien syndrome"), "", {"AW2", "AW3"}},
        // An onset not recorded never meets an age.
        {count(0, 1, "1", "0", "O'Brien syndrome"), "", {"AW3"}},
        {count(0, 0, "1", "", "O'Brien"), "", {}},
    };
    for (const Case &c : cases) {
        // The cases share one assertion, so the trace names the diagnosis, number, sex and age
        // type of the one that failed.
        SCOPED_TRACE(c.values.diagnosis.toStdString() + " " + c.values.number.toStdString() + " "
                     + std::to_string(c.values.sex) + std::to_string(c.values.ageType));
        EXPECT_EQ(families(0,
                           [&](TSearchPages &p) {
                               // The whole value set is assigned first and the upper age after it;
                               // the other way round the assignment would overwrite the age.
                               p.one = c.values;
                               p.one.upperAge = QString::fromLatin1(c.upperAge);
                           }),
                  c.expected);
    }
    // Both halves must hold for the same family. The second half alone finds AW2 and AW3 in the
    // table above, and joined with the first it leaves only AW2.
    EXPECT_EQ(families(1,
                       [&](TSearchPages &p) {
                           p.twoA = count(2, 0, "1", "", "Wz disease");
                           p.twoB = count(0, 0, "1", "", "O'Brien syndrome");
                       }),
              QStringList{"AW2"});
    EXPECT_EQ(families(1,
                       [&](TSearchPages &p) {
                           p.twoA = count(1, 2, "1", "50", "Wz disease");
                           p.twoB = count(1, 1, "1", "30", "O'Brien syndrome");
                       }),
              QStringList{"AW3"});
}

TEST_F(AdvancedSearchStored, AuthorsWithoutUsersAreKept)
{
    TSearchPages pages;
    pages.one = count(0, 0, "1", "", "Wz disease");
    const TWizardRows rows = run(buildQuery(0, pages, asfSearch, target()).statement);
    // Fatal, because reading position 10 of a shorter list would stop the whole test program.
    ASSERT_EQ(rows.fieldNames.size(), 11);
    EXPECT_EQ(rows.fieldNames.at(10), QStringLiteral("Author"));
    EXPECT_EQ(rows.fieldNames.at(8), QStringLiteral("Groups"));
    // Without this flag the test would pass when AW2 is missing from the rows, which is the very
    // loss it guards against: a family dropped because its author has no user entry.
    bool seen = false;
    for (const QVariantList &row : rows.rows)
        if (row.at(0).toString() == QLatin1String("AW2")) {
            EXPECT_EQ(row.at(10).toString(), QStringLiteral("nobody"));
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(AdvancedSearchStored, PedigreeFieldsFindTheirFamilies)
{
    // Runs a search of kind 2 and hands the fill function only the pedigree part of the pages, so
    // each case below states just the field, the comparison and its values.
    const auto field = [&](const std::function<void(TPedigreeFieldValues &)> &fill,
                           eDateTypes order = dtStandard) {
        return families(
            2, [&](TSearchPages &p) { fill(p.pedigree); }, order);
    };
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 8;
                  v.groups = {31};
              }),
              QStringList{"AW1"});
    // Several groups go into one search; this pair finds AW2 and AW3 and leaves out AW1, which the
    // search for group 31 found.
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 8;
                  v.groups = {0, 3};
              }),
              (QStringList{"AW2", "AW3"}));
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 11;
                  v.truth1 = true;
              }),
              QStringList{"AW3"});
    // The true and false cases together cover the three families with no overlap, so a family is
    // found by exactly one of them.
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 11;
                  v.truth1 = false;
              }),
              (QStringList{"AW1", "AW2"}));
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 1;
                  v.contents = 4;
                  v.text1 = QStringLiteral("ly AW");
              }),
              (QStringList{"AW1", "AW2", "AW3"}));
    // Day-first dates compare by their year, month and day.
    EXPECT_EQ(field(
                  [](TPedigreeFieldValues &v) {
                      v.field = 2;
                      v.contents = 3;
                      v.date1 = QDate(2020, 6, 1);
                  },
                  dtUK),
              (QStringList{"AW1", "AW2"}));
    // Comparing the dates as day-first text would go wrong here: 03/01/2021 sorts before
    // 15/06/2019 as text, though it is the later date. AW2 carries that date, lies past the end of
    // the range and must stay out.
    EXPECT_EQ(field(
                  [](TPedigreeFieldValues &v) {
                      v.field = 2;
                      v.contents = 1;
                      v.date1 = QDate(2019, 6, 15);
                      v.date2 = QDate(2020, 12, 25);
                  },
                  dtUK),
              (QStringList{"AW1", "AW3"}));
    EXPECT_EQ(field(
                  [](TPedigreeFieldValues &v) {
                      v.field = 2;
                      v.contents = 0;
                      // Day and month are both below 13 on purpose: read month first, 03/01/2021
                      // would still be a valid date, 1 March, and the mistake would show only as a
                      // missing family.
                      v.date1 = QDate(2021, 1, 3);
                  },
                  dtUK),
              QStringList{"AW2"});
    // A lock stamp matches the local day it was taken on.
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 13;
                  v.contents = 0;
                  v.date1 = QDate(2026, 3, 14);
              }),
              QStringList{"AW1"});
    // The last day of a range counts. AW3 is not found for 14 March alone, so its stamp falls on
    // the 15th, the end of this range.
    EXPECT_EQ(field([](TPedigreeFieldValues &v) {
                  v.field = 13;
                  v.contents = 1;
                  v.date1 = QDate(2026, 3, 14);
                  v.date2 = QDate(2026, 3, 15);
              }),
              (QStringList{"AW1", "AW3"}));
}

TEST_F(AdvancedSearchStored, EditRunTypeReadsThePedigreeRows)
{
    TSearchPages pages;
    pages.pedigree.field = 8;
    pages.pedigree.groups = {31};
    const TWizardRows rows = run(buildQuery(2, pages, asfEdit, target()).statement);
    // The edit run type returns a wider row than the search run type, 19 columns against 11 in the
    // author test, and column 8 is GroupMembership instead of Groups. Code that reads by position
    // has to know the run type.
    ASSERT_EQ(rows.fieldNames.size(), 19);
    EXPECT_EQ(rows.fieldNames.at(8), QStringLiteral("GroupMembership"));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows.front().at(0).toString(), QStringLiteral("AW1"));

    TBuiltStatement all;
    // This statement comes as bare lines with no page values, so it is placed in a TBuiltStatement
    // by hand to go through the same run().
    all.lines = selectAllPedigreesStatement(asfSearch);
    const TWizardRows every = run(all);
    // Comparing with the table's own count catches joins that drop or repeat a pedigree. The cast
    // avoids comparing a signed with an unsigned number.
    EXPECT_EQ(qint64(every.rows.size()),
              scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toLongLong());
}

TEST_F(AdvancedSearchStored, TestResultsShowValuesAndSigns)
{
    TTestResultsValues tests;
    tests.testsChoice = 1;
    tests.chosenTests = {QStringLiteral("Wz level"), QStringLiteral("Wz gene")};
    const TWizardRows rows = run(buildTestResultsQuery(tests, target()));
    ASSERT_EQ(rows.rows.size(), 2u);
    // Columns are looked up by name, and indexOf gives -1 for a missing one, so the position is
    // checked before cells are read with it.
    const int result = int(rows.fieldNames.indexOf(QStringLiteral("Result")));
    const int name = int(rows.fieldNames.indexOf(QStringLiteral("TestName")));
    const int age = int(rows.fieldNames.indexOf(QStringLiteral("Age")));
    ASSERT_GE(result, 0);
    // The report's headings, in words: the last column is the result's description, under its
    // own name.
    EXPECT_EQ(rows.fieldNames.last(), QStringLiteral("Description"));
    QStringList headings;
    for (const QString &field : rows.fieldNames)
        headings << reportHeading(field);
    EXPECT_EQ(headings,
              QStringList({"Pedigree",
                           "Forenames",
                           "Surname",
                           "Age",
                           "Date of birth",
                           "Test",
                           "Test date",
                           "Result",
                           "Description"}));
    // Wz gene was chosen second but is listed first, so the rows do not follow the order of
    // chosenTests.
    EXPECT_EQ(rows.rows[0].at(name).toString(), QStringLiteral("Wz gene"));
    // One text column serves both kinds of result: a sign for the gene test and a plain number for
    // the other row.
    EXPECT_EQ(rows.rows[0].at(result).toString(), QStringLiteral("+ve"));
    EXPECT_EQ(rows.rows[1].at(result).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(rows.rows[0].at(age).toInt(), 50);
    // The chosen names stay filled in while the choice changes to 0, and the list must still hold
    // at least the two rows found before.
    tests.testsChoice = 0;
    EXPECT_GE(run(buildTestResultsQuery(tests, target())).rows.size(), 2u);
}

// A yes/no result not received lists as awaited, never as negative; received, as negative.
TEST_F(AdvancedSearchStored, AYesNoResultNotReceivedListsAsAwaited)
{
    EXPECT_EQ(wizardfixtures::listedResults(run(wizardfixtures::screenResultsStatement(target()))),
              wizardfixtures::kScreenListed);
}

// Each stored value of a yes/no test against each received date, 31 December 1899 included,
// lists the word the drawing and the data form read for it.
TEST_F(AdvancedSearchStored, EveryYesNoResultListsTheWordItReadsEverywhere)
{
    QSqlDatabase db = pedigreeDB();
    QString error;
    // Stops here if the cases could not be stored, since the comparison of words needs their rows.
    ASSERT_TRUE(yesno::insertCases(db, {9601, 9604, 9606}, &error)) << error.toStdString();
    yesno::expectWords("report", wizardfixtures::reportedResults(fModule->PedigreeDBConnection));
}

TEST_F(AdvancedSearchStored, FreeStatementsRunWithTheirKeptValues)
{
    TSearchPages pages;
    // The placeholders stand in the reverse of their numbering, so values must be tied to them by
    // name and not by place in the text. The statement also keeps its closing semicolon.
    pages.generalSql = {QStringLiteral("SELECT UserPedigreeID FROM Pedigrees"),
                        QStringLiteral("WHERE UserPedigreeID=:param1 OR UserPedigreeID=:param0"),
                        QStringLiteral("ORDER BY UserPedigreeID;")};
    const TBuildResult built =
        buildQuery(3, pages, asfReport, target(), {QStringLiteral("AW3"), QStringLiteral("AW1")});
    // The build can fail, so its statement is used only after this check.
    ASSERT_TRUE(built.ok());
    const TWizardRows rows = run(built.statement);
    ASSERT_EQ(rows.rows.size(), 2u);
    // AW3 was passed first, but the rows follow the statement's own ORDER BY, which puts AW1 on
    // top.
    EXPECT_EQ(rows.rows[0].at(0).toString(), QStringLiteral("AW1"));
    EXPECT_EQ(rows.rows[1].at(0).toString(), QStringLiteral("AW3"));
}

TEST_F(AdvancedSearchStored, AWriteThatGetsThroughChangesNothing)
{
    const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toLongLong();
    const char *writes[] = {"DELETE FROM Pedigrees",
                            "UPDATE Pedigrees SET PedigreeName='x'",
                            "INSERT INTO Pedigrees (PedigreeID) VALUES (1)",
                            "CREATE TABLE Leak AS SELECT * FROM Pedigrees"};
    for (const char *sql : writes) {
        // The statement is put together by hand and skips buildQuery, so the refusal has to come
        // from runWizardStatement itself.
        TBuiltStatement s;
        s.lines = {QString::fromLatin1(sql)};
        TWizardRows rows;
        QSqlError error;
        EXPECT_FALSE(runWizardStatement(fModule->PedigreeDBConnection, s, rows, &error)) << sql;
        // A refusal must also fill in the error; a bare false would leave the caller nothing to
        // show.
        EXPECT_NE(error.type(), QSqlError::NoError) << sql;
    }
    // Each check covers a different write: the count shows a delete or an insert, the search for
    // the name x shows the update, and the table list shows the created table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toLongLong(), before);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE PedigreeName='x'")).toInt(), 0);
    EXPECT_FALSE(pedigreeDB().tables().contains(QStringLiteral("Leak"), Qt::CaseInsensitive));
    // The connection writes again afterwards.
    exec(QStringLiteral("UPDATE Pedigrees SET PedigreeSize=4 WHERE UserPedigreeID='AW1'"));
}

TEST_F(AdvancedSearchStored, OneDiagnosisReadsThroughIndexes)
{
    TSearchPages pages;
    pages.one = count(2, 1, "2", "50", "Wz disease");
    const TBuiltStatement s = buildQuery(0, pages, asfSearch, target()).statement;
    TBuiltStatement plan = s;
    // Put before a copy of the full statement, this makes SQLite return its plan instead of the
    // data, one step per row with its text in the detail column. The copy keeps whatever values
    // the statement carries.
    plan.lines.prepend(QStringLiteral("EXPLAIN QUERY PLAN"));
    const TWizardRows rows = run(plan);
    QStringList steps;
    const int detail = int(rows.fieldNames.indexOf(QStringLiteral("detail")));
    ASSERT_GE(detail, 0);
    for (const QVariantList &row : rows.rows)
        steps << row.at(detail).toString();
    const QString all = steps.join(QStringLiteral(" / "));
    for (const char *table : {"Individuals", "IndividualManifestations"}) {
        // Guards against an empty pass: if no step names the table, the expectations inside the
        // loop never run.
        bool searched = false;
        for (const QString &step : steps) {
            // A step reads like "SEARCH Individuals USING INDEX ...", so word 0 is the kind of
            // access and word 1 the table. A step starting with SCAN walks the whole table and
            // fails the test.
            const QStringList words = step.split(u' ');
            if (words.size() < 2 || words.at(1) != QLatin1String(table))
                continue;
            EXPECT_EQ(words.at(0), QStringLiteral("SEARCH")) << all.toStdString();
            EXPECT_TRUE(step.contains(QStringLiteral(" USING "))) << all.toStdString();
            searched = true;
        }
        EXPECT_TRUE(searched) << table << ": " << all.toStdString();
    }
}

TEST_F(AdvancedSearchStored, LinksAndFieldsOfTheSchema)
{
    const QStringList tables = userTableNames(pedigreeDB());
    EXPECT_TRUE(tables.contains(QStringLiteral("Pedigrees")));
    // SQLite reserves the prefix sqlite_ for its internal tables, which must not be offered as
    // tables of the user.
    EXPECT_FALSE(tables.filter(QStringLiteral("sqlite_")).size());
    QStringList sorted = tables;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The expected order ignores case, so a plain sort, which puts capitals before small letters,
    // would not do.
    EXPECT_EQ(tables, sorted);
    const QStringList fields = tableFieldNames(pedigreeDB(), QStringLiteral("Tests"));
    EXPECT_EQ(fields.first(), QStringLiteral("Description"));
    EXPECT_TRUE(fields.contains(QStringLiteral("TestKind")));

    // The tables declare no foreign keys: the schema's links stand in.
    const QList<TTableLink> links = tableLinks(pedigreeDB(), QStringLiteral("individuals"));
    QStringList notes;
    for (const TTableLink &link : links)
        notes << link.foreignTable + QLatin1Char(':') + link.note();
    EXPECT_TRUE(notes.contains(
        QStringLiteral("IndividualManifestations:InternalIndividualID=InternalIndividualID")))
        << notes.join(u',').toStdString();
    EXPECT_TRUE(
        notes.contains(QStringLiteral("IndividualTestResults:InternalIndividualID=Individual")));
    // A table without links gives an empty list, not an error.
    EXPECT_TRUE(tableLinks(pedigreeDB(), QStringLiteral("Symbols")).isEmpty());
    // Every link names columns of the schema.
    for (const QString &table : tables)
        for (const TTableLink &link : tableLinks(pedigreeDB(), table)) {
            // Both ends are checked, the primary column in the table asked for and the foreign
            // column in the table linked to. Case is ignored because SQLite ignores it in column
            // names.
            EXPECT_TRUE(tableFieldNames(pedigreeDB(), table)
                            .contains(link.primaryColumn, Qt::CaseInsensitive))
                << table.toStdString() << " " << link.primaryColumn.toStdString();
            EXPECT_TRUE(tableFieldNames(pedigreeDB(), link.foreignTable)
                            .contains(link.foreignColumn, Qt::CaseInsensitive))
                << link.foreignTable.toStdString() << " " << link.foreignColumn.toStdString();
        }
}

TEST_F(AdvancedSearchStored, DeclaredForeignKeysComeFromTheEngine)
{
    exec(QStringLiteral("CREATE TABLE Visits (VisitID INTEGER PRIMARY KEY, Family INTEGER "
                        "REFERENCES Pedigrees(PedigreeID))"));
    const QList<TTableLink> links = tableLinks(pedigreeDB(), QStringLiteral("Pedigrees"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().foreignTable, QStringLiteral("Visits"));
    // The note puts the referenced column first and the referring one second, here PedigreeID of
    // Pedigrees and Family of Visits.
    EXPECT_EQ(links.first().note(), QStringLiteral("PedigreeID=Family"));
}

} // namespace
