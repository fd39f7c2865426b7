/*
 * Checks the way of a genetic test result from typed text to stored row and back. Typed numbers
 * and descriptions become bound values, testResults writes them, and a statement chosen by the
 * dialect reads them with a computed Result column. Fixed texts are compared word for word, while
 * the portable form runs on the SQLite fixture and must give the server form's columns. The last
 * tests cover the four columns of the test list that an older database gets when it is opened.
 */
#include "TSQLiteSource.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"
#include "database/uTestResultQueries.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>

// The statements behind an individual's genetic test results: the engines' texts, the rows they
// read, the values bound, and the test list's columns a database lacking them gets at opening.

namespace {

// Names are put in lower case because engines may report them in different spelling. The order of
// the columns is kept and compared too.
QStringList fieldNames(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    return names;
}

} // namespace

TEST(TestResultStatements, accessAndSqlServerTextsAreTheFixedOnes)
{
    // For a test of kind 2 the Result column is the stored number. For other kinds 1 reads "+ve"
    // and anything else "-ve".
    EXPECT_EQ(
        accessTestResultsStatement(),
        QStringLiteral(
            "SELECT Tests.Name, Tests.TestID, IIf([Tests]![TestKind]=2,"
            "[IndividualTestResults]![TestResult], IIf([IndividualTestResults]![TestResult]=1,"
            "\"+ve\",\"-ve\")) AS Result, IndividualTestResults.Description, "
            "IndividualTestResults.DateResultReceived, IndividualTestResults.TestDate, "
            "IndividualTestResults.Individual, Tests.TestKind, "
            "IndividualTestResults.IndividualTestID FROM Tests INNER JOIN "
            "IndividualTestResults ON Tests.TestID = IndividualTestResults.Test WHERE "
            "IndividualTestResults.Individual = :Param;"));
    const QStringList lines = sqlServerTestResultsStatement().split(QLatin1Char('\n'));
    // The lines below index the list up to 3, so a wrong count must end the test here.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("SELECT Tests.Name, Tests.TestID, "));
    // A missing result falls into the ELSE branch and reads "-ve" for a yes/no test, while for
    // kind 2 it stays NULL.
    EXPECT_EQ(lines[1],
              QStringLiteral("Result = CASE Tests.TestKind WHEN 2 THEN "
                             "CAST(IndividualTestResults.TestResult AS nvarchar)ELSE CASE "
                             "IndividualTestResults.TestResult WHEN 1 THEN '+ve' ELSE '-ve' END "
                             "END, "));
    // TestResult stands at the end as a tenth column, which the Access text does not have. It
    // gives readers the plain number beside the worded Result.
    EXPECT_EQ(lines[2],
              QStringLiteral("IndividualTestResults.Description,  "
                             "IndividualTestResults.DateResultReceived,  "
                             "IndividualTestResults.TestDate, IndividualTestResults.Individual, "
                             "Tests.TestKind, IndividualTestResults.IndividualTestID, "
                             "IndividualTestResults.TestResult "));
    EXPECT_EQ(lines[3],
              QStringLiteral("FROM Tests INNER JOIN IndividualTestResults ON (Tests.TestID = "
                             "IndividualTestResults.Test) WHERE IndividualTestResults.Individual "
                             "= :Param;"));
    EXPECT_EQ(testListStatement(), QStringLiteral("SELECT *\nFROM Tests\nORDER BY Name;"));
}

TEST(TestResultStatements, eachEngineGetsAFormItRuns)
{
    struct Case
    {
        const char *driver;
        QString statement;
    };
    // SQLite and MariaDB share the portable text, so a change to it has to run on both.
    const Case cases[] = {{"QSQLITE", portableTestResultsStatement()},
                          {"QMARIADB", portableTestResultsStatement()},
                          {"QODBC", sqlServerTestResultsStatement()}};
    for (const Case &c : cases) {
        const std::unique_ptr<TSqlDialect> dialect =
            TSqlDialect::forDriver(QString::fromLatin1(c.driver));
        ASSERT_TRUE(dialect) << c.driver;
        EXPECT_EQ(dialect->testResultsStatement(), c.statement) << c.driver;
    }
}

TEST(TestResultValues, typedValuesAreBoundAsNumbersOrNull)
{
    struct Case
    {
        const char *locale;
        const char *text;
        bool accepted;
        bool isNull;
        double value;
    };
    // The locale decides the decimal sign: "12,5" is 12.5 in German. Blank text is accepted and
    // means no value, while text that is no number is refused.
    const Case cases[] = {
        {"en_GB", "12.5", true, false, 12.5},
        {"de_DE", "12,5", true, false, 12.5},
        {"de_DE", "", true, true, 0},
        {"en_GB", "  ", true, true, 0},
        {"en_GB", "12,5x", false, false, 0},
        {"en_GB", "'; DROP TABLE Tests; --", false, false, 0},
    };
    for (const Case &c : cases) {
        const std::optional<QVariant> bound =
            boundResultValue(QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)));
        // There are three outcomes: an empty optional for refused text, a null value for blank
        // text, and a number. Callers must test the optional before using the value.
        ASSERT_EQ(bound.has_value(), c.accepted) << c.locale << " " << c.text;
        if (!bound)
            continue;
        EXPECT_EQ(bound->isNull(), c.isNull) << c.text;
        // A null value still has the type double, so the database gets a typed NULL and not an
        // empty text.
        EXPECT_EQ(bound->typeId(), QMetaType::Double) << c.text;
        if (!c.isNull) {
            EXPECT_DOUBLE_EQ(bound->toDouble(), c.value) << c.text;
        }
    }
    EXPECT_TRUE(boundDescription(QString()).isNull());
    // The apostrophe is not doubled, since the text is bound and never becomes part of the SQL.
    EXPECT_EQ(boundDescription(QStringLiteral("O'Brien")).toString(), QStringLiteral("O'Brien"));
}

TEST(TestResultValues, storedDatesAreReadInEachForm)
{
    const QDateTime march(QDate(2019, 3, 1), QTime(0, 0));
    // A stored date may come back as text with or without a time, or as a date value from the
    // driver. The three forms must give the same midnight.
    EXPECT_EQ(storedTestDate(QStringLiteral("2019-03-01 00:00:00")), march);
    EXPECT_EQ(storedTestDate(QStringLiteral("2019-03-01")), march);
    EXPECT_EQ(storedTestDate(march), march);
    EXPECT_FALSE(storedTestDate(QVariant(QMetaType::fromType<QString>())).isValid());
    EXPECT_FALSE(storedTestDate(QStringLiteral("no date")).isValid());
    // Day 0 is what earlier stores wrote for a date not given, as text or as the engine's value;
    // every day before 1900 reads as none with it.
    EXPECT_FALSE(storedTestDate(QStringLiteral("1899-12-30 00:00:00")).isValid());
    EXPECT_FALSE(storedTestDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))).isValid());
    EXPECT_FALSE(storedTestDate(QStringLiteral("1899-12-31 00:00:00")).isValid());
    // The last minutes of 1899 still count as no date, and the next check has the first moment
    // that is accepted. The limit lies between the two.
    EXPECT_FALSE(storedTestDate(QDateTime(QDate(1899, 12, 31), QTime(23, 59))).isValid());
    EXPECT_EQ(storedTestDate(QStringLiteral("1900-01-01 00:00:00")),
              QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

// The fixture's module owns the connection, so these tests read and write through the same
// connection as the data source that testResults is given.
class TestResultRows : public TSQLiteSourceTest
{
protected:
    TDataConnection &connection() { return fModule->PedigreeDBConnection; }
};

TEST_F(TestResultRows, theEngineFormReadsTheColumnsOfTheServerForm)
{
    // The statement has one parameter, the individual, and 10013 has a single result in the
    // fixture, number 911.
    TStatementResult read =
        connection().run(connection().dialect()->testResultsStatement(), {10013});
    ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
    // These are the ten columns of the SQL Server text in its order, so code reading by name or by
    // position can work with either form.
    EXPECT_EQ(fieldNames(read.query.record()),
              (QStringList{"name",
                           "testid",
                           "result",
                           "description",
                           "dateresultreceived",
                           "testdate",
                           "individual",
                           "testkind",
                           "individualtestid",
                           "testresult"}));
    ASSERT_TRUE(read.query.next());
    // The fixture's BRCA1 screen holds 12.5: only 1 is positive.
    EXPECT_EQ(read.query.value(QStringLiteral("Result")).toString(), QStringLiteral("-ve"));
    EXPECT_EQ(read.query.value(QStringLiteral("IndividualTestID")).toInt(), 911);
    EXPECT_FALSE(read.query.next());

    // A measured result reads its number; a yes/no result of 0 reads "-ve".
    exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                        "TestResult) VALUES (913, 10013, 702, 3.25), (914, 10013, 701, 0)"));
    read = connection().run(connection().dialect()->testResultsStatement(), {10013});
    ASSERT_TRUE(read.ok());
    // The statement has no ORDER BY, so the rows are looked up by their number and not by their
    // place.
    QHash<int, QString> results;
    while (read.query.next())
        results.insert(read.query.value(QStringLiteral("IndividualTestID")).toInt(),
                       read.query.value(QStringLiteral("Result")).toString());
    // Test 702 is a measured one and gives its number as text. Test 701 is the yes/no screen,
    // where 0 is not 1 and so reads "-ve".
    EXPECT_EQ(results.value(913), QStringLiteral("3.25"));
    EXPECT_EQ(results.value(914), QStringLiteral("-ve"));
}

TEST_F(TestResultRows, writesBindEveryValueAndReadBack)
{
    // Declared before the recorder, which holds a reference to it, so that the list outlives it.
    QList<QVariantList> bound;
    const TFreshInstance<TStatementRecorder> recording(
        [&bound](const QString &, const QVariantList &values) {
            bound << values;
            // Answering true lets the statements run, so the recorder merely listens here.
            return true;
        });
    TTestResultEntry entry;
    entry.testID = 702;
    entry.testDate = QDateTime(QDate(2021, 5, 4), QTime(0, 0));
    entry.value = 7.5;
    // Pasted into the SQL, this text would end the literal and delete the tests. As a bound value
    // it is stored letter for letter, and the two rows of Tests remain.
    entry.description = QStringLiteral("x'); DELETE FROM Tests; --");
    ASSERT_TRUE(testResults::insertResult(*fSource, 920, QStringLiteral("10011"), entry));
    // One call sends one statement. The seven values are all bound, including the one that is
    // null.
    ASSERT_EQ(bound.size(), 1);
    EXPECT_EQ(bound[0].size(), 7);
    EXPECT_TRUE(bound[0][6].isNull()); // no result received yet
    EXPECT_EQ(scalar(QStringLiteral("SELECT Description FROM IndividualTestResults WHERE "
                                    "IndividualTestID=920"))
                  .toString(),
              entry.description.toString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Tests")).toInt(), 2);
    // SQLite keeps the date as text, with midnight written out. storedTestDate reads this form
    // back.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestDate FROM IndividualTestResults WHERE "
                                    "IndividualTestID=920"))
                  .toString(),
              QStringLiteral("2021-05-04 00:00:00"));

    // A null double clears the result. The update has to write NULL over the 7.5 and not skip the
    // field because it has no value.
    entry.value = QVariant(QMetaType::fromType<double>());
    entry.received = QDateTime(QDate(2021, 6, 1), QTime(0, 0));
    // The same entry is used again, so fields that were not changed are written with their earlier
    // values.
    ASSERT_TRUE(testResults::updateResult(*fSource, 920, entry));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TestResult FROM IndividualTestResults WHERE "
                                      "IndividualTestID=920"))
                    .isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DateResultReceived FROM IndividualTestResults WHERE "
                                    "IndividualTestID=920"))
                  .toString(),
              QStringLiteral("2021-06-01 00:00:00"));
    // The two are the new row 920 and one from the fixture. This count drops to 1 when 920 is
    // deleted.
    EXPECT_EQ(testResults::resultsOfTest(connection(), 702), 2);
    ASSERT_TRUE(testResults::deleteResult(*fSource, 920));
    EXPECT_EQ(testResults::resultsOfTest(connection(), 702), 1);
}

TEST_F(TestResultRows, aDatabaseWithoutTheTestColumnsGetsThemAtOpening)
{
    // A test list of an older database: only the name and the kind.
    exec(QStringLiteral("DROP TABLE Tests"));
    exec(QStringLiteral("CREATE TABLE Tests (TestID INTEGER PRIMARY KEY, Name VARCHAR(50), "
                        "TestKind INTEGER)"));
    exec(QStringLiteral("INSERT INTO Tests VALUES (701, 'BRCA1 screen', 1)"));
    // Asked before closing, while the old table is still as it was made above. The check compares
    // the tables with the schema and gives one statement for a missing column.
    const QStringList statements = missingColumnStatements(*connection().dialect(), pedigreeDB());
    EXPECT_EQ(statements.size(), 4);
    connection().Close();
    // Opening through the module is what adds the columns. No upgrade is called here.
    ASSERT_TRUE(fModule->openNamedConnection(connection(), QStringLiteral("PedigreeDB")));
    const QSqlRecord record = pedigreeDB().record(QStringLiteral("Tests"));
    for (const char *column : {"Description", "Units", "Sensitivity", "Specificity"})
        EXPECT_TRUE(record.contains(QLatin1String(column))) << column;
    // The row from before is still there, so the columns were added to the table and it was not
    // made anew.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Tests WHERE TestID=701")).toString(),
              QStringLiteral("BRCA1 screen"));
    // Nothing is missing any more, so opening the database again changes nothing.
    EXPECT_TRUE(missingColumnStatements(*connection().dialect(), pedigreeDB()).isEmpty());
}

// The counterpart of the test above: the schema that new databases are made from must name the
// same four columns.
TEST(TestResultSchema, newDatabasesHaveTheTestColumns)
{
    const TTableDef *tests = schemaTable(QStringLiteral("Tests"));
    ASSERT_TRUE(tests);
    for (const char *column : {"Description", "Units", "Sensitivity", "Specificity"}) {
        const TColumnDef *def = tests->column(QLatin1String(column));
        ASSERT_TRUE(def) << column;
        // A column can be tied to a database version, so being in the definition is not enough. It
        // must also be present at the version that new databases get.
        EXPECT_TRUE(columnPresentAt(*def, QString::fromLatin1(kNewDatabaseVersion))) << column;
    }
}
