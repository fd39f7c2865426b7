/*
 * Runs the search wizard's statements on a MariaDB server and checks the families they find, the
 * words and values they list, the refusal of statements that write, and the server's plan for
 * reading the tables. The fixture loads the wizard's families and thousands of filler rows, then
 * has the server renew its table statistics. A test fills the search pages, builds a statement for
 * the connection's target and runs it; families() does all of this in one call and returns the
 * wizard's families alone. Expected words for yes/no results come from the shared table of cases.
 */
#include "../TAdvancedSearchFamilies.h"
#include "../TYesNoReadings.h"
#include "TPedigreeModuleMariaDb.h"
#include "dataentry/uAdvancedSearch.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The wizard's families on the server, with enough other diagnoses that its planner weighs an
// index against reading a table through.
class AdvancedSearchMariaDb : public TPedigreeModuleMariaDbTest
{
protected:
    void SetUp() override
    {
        TPedigreeModuleMariaDbTest::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, and the module
        // used next might then be missing.
        if (HasFatalFailure())
            return;
        QSqlDatabase db = fModule->PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(wizardfixtures::insertWizardFamilies(db, &error)) << error.toStdString();
        // One transaction holds all 6050 inserts (50 diseases, 3000 individuals, 3000 diagnoses),
        // so the server does not have to commit each row on its own.
        ASSERT_TRUE(db.transaction());
        QSqlQuery disease(db);
        ASSERT_TRUE(disease.prepare(
            QStringLiteral("INSERT INTO Manifestations (ManifestationID, Name) VALUES (?, ?)")));
        // The filler diseases have names of their own, so searches for the wizard's diagnoses do
        // not count them.
        for (int i = 0; i < 50; ++i) {
            disease.addBindValue(30000 + i);
            disease.addBindValue(QStringLiteral("Filler disease %1").arg(i));
            ASSERT_TRUE(disease.exec()) << disease.lastError().text().toStdString();
        }
        QSqlQuery person(db);
        ASSERT_TRUE(person.prepare(QStringLiteral(
            "INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum, IndividualGender) "
            "VALUES (?, 1001, ?, ?)")));
        QSqlQuery diagnosis(db);
        ASSERT_TRUE(
            diagnosis.prepare(QStringLiteral("INSERT INTO IndividualManifestations "
                                             "(IndividualManiestationsfID, InternalIndividualID, "
                                             "ManifestationID, AgeOfOnset1) VALUES (?, ?, ?, ?)")));
        // Gives each filler individual one diagnosis, with 60 individuals to each disease. For i =
        // 51 the rows are individual 20051 with IDNum 151 and gender 1, and diagnosis 40051 of
        // disease 30001 with AgeOfOnset1 563. Each individual is inserted before the diagnosis
        // that refers to it.
        for (int i = 0; i < 3000; ++i) {
            person.addBindValue(20000 + i);
            person.addBindValue(QString::number(100 + i));
            person.addBindValue(i % 2);
            ASSERT_TRUE(person.exec()) << person.lastError().text().toStdString();
            diagnosis.addBindValue(40000 + i);
            diagnosis.addBindValue(20000 + i);
            diagnosis.addBindValue(30000 + i % 50);
            diagnosis.addBindValue(512 + i % 90);
            ASSERT_TRUE(diagnosis.exec()) << diagnosis.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
        // The statistics are renewed after the commit, since ANALYZE TABLE would itself commit an
        // open transaction. The planner then weighs its choices on the filled tables, which the
        // test of the plan depends on.
        for (const char *table :
             {"Individuals", "Pedigrees", "IndividualManifestations", "Manifestations"})
            QSqlQuery(db).exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(table));
    }
    // The SQL dialect is taken from the connection, while the date order is the caller's choice.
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
        return wizardfixtures::foundFamilies(
            fModule->PedigreeDBConnection, kind, fill, order, runType);
    }
    // Number and age are passed as text; the calls below give an empty text where no age is set.
    static TDiagnosisCountValues
    count(int sex, int ageType, const char *number, const char *age, const char *diagnosis)
    {
        return wizardfixtures::countValues(sex, ageType, number, age, diagnosis);
    }
};

TEST_F(AdvancedSearchMariaDb, StatementsFindTheirFamilies)
{
    // Checked first, so that the searches below are known to use the MariaDB form of the
    // statements.
    EXPECT_EQ(target().form, TStatementForm::MariaDb);
    EXPECT_EQ(families(0, [](TSearchPages &p) { p.one = count(2, 1, "2", "50", "Wz disease"); }),
              QStringList{"AW1"});
    EXPECT_EQ(families(0,
                       [](TSearchPages &p) {
                           p.one = count(0, 3, "1", "35", "Wz disease");
                           // Cleared after the assignment, because count() replaces the whole page
                           // and would undo an earlier change.
                           p.one.upperAge.clear();
                       }),
              (QStringList{"AW1", "AW3"}));
    EXPECT_EQ(
        families(0, [](TSearchPages &p) { p.one = count(0, 1, "1", "", "O'Brien syndrome"); }),
        QStringList{"AW3"});
    EXPECT_EQ(families(1,
                       [](TSearchPages &p) {
                           // This kind of search reads two counts, and a family has to meet both;
                           // AW2 is the only one expected.
                           p.twoA = count(2, 0, "1", "", "Wz disease");
                           p.twoB = count(0, 0, "1", "", "O'Brien syndrome");
                       }),
              QStringList{"AW2"});
    EXPECT_EQ(families(2,
                       [](TSearchPages &p) {
                           p.pedigree.field = 8;
                           p.pedigree.groups = {31};
                       }),
              QStringList{"AW1"});
    EXPECT_EQ(families(2,
                       [](TSearchPages &p) {
                           p.pedigree.field = 8;
                           p.pedigree.groups = {0, 3};
                       }),
              (QStringList{"AW2", "AW3"}));
    EXPECT_EQ(families(2,
                       [](TSearchPages &p) {
                           p.pedigree.field = 11;
                           p.pedigree.truth1 = false;
                       }),
              (QStringList{"AW1", "AW2"}));
    EXPECT_EQ(families(
                  2,
                  [](TSearchPages &p) {
                      p.pedigree.field = 2;
                      p.pedigree.contents = 3;
                      // Day and month are both below 13, so a date written in the wrong order
                      // would still be valid, as 6 January, and could give a wrong list without an
                      // error. The UK order is passed to try this.
                      p.pedigree.date1 = QDate(2020, 6, 1);
                  },
                  dtUK),
              (QStringList{"AW1", "AW2"}));
    EXPECT_EQ(families(2,
                       [](TSearchPages &p) {
                           p.pedigree.field = 13;
                           p.pedigree.contents = 0;
                           p.pedigree.date1 = QDate(2026, 3, 14);
                       }),
              QStringList{"AW1"});

    TSearchPages pages;
    pages.one = count(0, 0, "1", "", "Wz disease");
    const TWizardRows rows = run(buildQuery(0, pages, asfSearch, target()).statement);
    // Records that AW2's row was met. Without it the loop would pass when the search did not
    // return that family at all.
    bool seen = false;
    for (const QVariantList &row : rows.rows)
        if (row.at(0).toString() == QLatin1String("AW2")) {
            EXPECT_EQ(row.at(10).toString(), QStringLiteral("nobody"));
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(AdvancedSearchMariaDb, TestResultsShowValuesAndSigns)
{
    TTestResultsValues tests;
    tests.testsChoice = 1;
    tests.chosenTests = {QStringLiteral("Wz level"), QStringLiteral("Wz gene")};
    const TWizardRows rows = run(buildTestResultsQuery(tests, target()));
    ASSERT_EQ(rows.rows.size(), 2u);
    // The column is looked up by name. indexOf gives -1 for a missing name, which the next check
    // stops before it is used as an index.
    const int result = int(rows.fieldNames.indexOf(QStringLiteral("Result")));
    ASSERT_GE(result, 0);
    // One column serves both kinds of test: a yes/no result lists as its sign, a measured one as
    // its number.
    EXPECT_EQ(rows.rows[0].at(result).toString(), QStringLiteral("+ve"));
    EXPECT_EQ(rows.rows[1].at(result).toString(), QStringLiteral("2.5"));
}

// A yes/no result not received lists as awaited, never as negative; received, as negative.
TEST_F(AdvancedSearchMariaDb, AYesNoResultNotReceivedListsAsAwaited)
{
    EXPECT_EQ(wizardfixtures::listedResults(run(wizardfixtures::screenResultsStatement(target()))),
              wizardfixtures::kScreenListed);
}

// Each stored value of a yes/no test against each received date, 31 December 1899 included,
// lists the word the drawing and the data form read for it.
TEST_F(AdvancedSearchMariaDb, EveryYesNoResultListsTheWordItReadsEverywhere)
{
    QSqlDatabase db = fModule->PedigreeDBConnection.database();
    QString error;
    // The 24 cases are dealt to the three individuals in turn, eight each: YN01 goes to 9601, YN02
    // to 9604, YN03 to 9606 and YN04 to 9601 again.
    ASSERT_TRUE(yesno::insertCases(db, {9601, 9604, 9606}, &error)) << error.toStdString();
    // Words are matched by test name, so a case missing from the report reads as an empty word and
    // fails too.
    yesno::expectWords("report", wizardfixtures::reportedResults(fModule->PedigreeDBConnection));
}

TEST_F(AdvancedSearchMariaDb, AWriteThatGetsThroughChangesNothing)
{
    const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toLongLong();
    // The last statement begins with a SELECT and carries its write behind a semicolon, so looking
    // at the first word would not be enough to refuse it.
    for (const char *sql : {"DELETE FROM Pedigrees",
                            "UPDATE Pedigrees SET PedigreeName='x'",
                            "INSERT INTO Pedigrees (PedigreeID) VALUES (1)",
                            "SELECT 1; DELETE FROM Pedigrees"}) {
        TBuiltStatement s;
        // The lines are set by hand, since the aim is to try the runner with statements that
        // buildQuery is not asked for.
        s.lines = {QString::fromLatin1(sql)};
        TWizardRows rows;
        QSqlError error;
        EXPECT_FALSE(runWizardStatement(fModule->PedigreeDBConnection, s, rows, &error)) << sql;
    }
    // The count shows a delete or an insert that took effect; an update leaves the count alone, so
    // the next check looks for the name it would have written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees")).toLongLong(), before);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE PedigreeName='x'")).toInt(), 0);
    // The connection must accept writes again afterwards. A read-only transaction left open by a
    // refused statement would make this update fail.
    QSqlQuery q(fModule->PedigreeDBConnection.database());
    EXPECT_TRUE(
        q.exec(QStringLiteral("UPDATE Pedigrees SET PedigreeSize=4 WHERE UserPedigreeID='AW1'")))
        << q.lastError().text().toStdString();
}

// The server's plan: the one-diagnosis statement reads the individuals and their diagnoses
// through indexes, never through the whole table.
TEST_F(AdvancedSearchMariaDb, OneDiagnosisReadsThroughIndexes)
{
    TSearchPages pages;
    pages.one = count(2, 1, "2", "50", "Wz disease");
    TBuiltStatement plan = buildQuery(0, pages, asfSearch, target()).statement;
    // With EXPLAIN in front, the server returns its plan, one row for each table it reads, in
    // place of the families.
    plan.lines.prepend(QStringLiteral("EXPLAIN"));
    const TWizardRows rows = run(plan);
    const int table = int(rows.fieldNames.indexOf(QStringLiteral("table")));
    const int type = int(rows.fieldNames.indexOf(QStringLiteral("type")));
    const int key = int(rows.fieldNames.indexOf(QStringLiteral("key")));
    ASSERT_GE(key, 0);
    QStringList steps;
    for (const QVariantList &row : rows.rows)
        steps << row.at(table).toString() + QLatin1Char(':') + row.at(type).toString()
                     + QLatin1Char(':') + row.at(key).toString();
    // The whole plan goes into each failure message, each step as table:type:key, so a changed
    // plan can be read from the test's output.
    const std::string all = steps.join(QStringLiteral(" / ")).toStdString();
    for (const char *name : {"Individuals", "IndividualManifestations"}) {
        bool read = false;
        for (const QVariantList &row : rows.rows) {
            // Case is ignored because the server may keep table names in small letters.
            if (row.at(table).toString().compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
                continue;
            read = true;
            // ALL reads the whole table and "index" reads a whole index from end to end, so both
            // would grow with the filler rows.
            EXPECT_NE(row.at(type).toString(), QStringLiteral("ALL")) << all;
            EXPECT_NE(row.at(type).toString(), QStringLiteral("index")) << all;
            EXPECT_FALSE(row.at(key).toString().isEmpty()) << all;
        }
        // A table absent from the plan would skip every check in the loop, so its presence is
        // required separately.
        EXPECT_TRUE(read) << name << ": " << all;
    }
}

TEST_F(AdvancedSearchMariaDb, LinksFallBackToTheSchema)
{
    const QSqlDatabase db = fModule->PedigreeDBConnection.database();
    QStringList foreign;
    for (const TTableLink &link : tableLinks(db, QStringLiteral("Tests")))
        foreign << link.foreignTable + QLatin1Char(':') + link.note();
    // Exactly one link is expected. Its note puts the field of Tests on the left and the field of
    // the linked table on the right: TestID is matched by Test in IndividualTestResults.
    EXPECT_EQ(foreign, QStringList{"IndividualTestResults:TestID=Test"});
    EXPECT_TRUE(userTableNames(db).contains(QStringLiteral("pedigrees"), Qt::CaseInsensitive));
    // Field names are compared with their case, unlike the table names above, because MariaDB
    // keeps column names as they were declared.
    EXPECT_TRUE(tableFieldNames(db, QStringLiteral("Tests")).contains(QStringLiteral("TestKind")));
}

} // namespace
