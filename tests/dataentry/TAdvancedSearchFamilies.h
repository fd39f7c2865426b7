#pragma once

// Three families beside the fixture's for the search wizard's statements, under the numbers
// "AW1", "AW2" and "AW3", with diagnoses of their own ("Wz disease", "O'Brien syndrome"):
//   AW1: two females with Wz at 40 and 45, a male with Wz at 70; groups: bit 31; not locked;
//        created 25/12/2020; locked at 23:30 local on 14 March 2026.
//   AW2: a female with Wz at 30, a female with O'Brien with no onset recorded; group 3; an author
//        without a user row; created 03/01/2021.
//   AW3: a male with Wz at 60, a male with O'Brien at 20; group 0; locked (-1); created
//        15/06/2019; locked at 00:10 local on 15 March 2026.
// Creation dates are stored day first. Ages are age codes: the low byte the number.
// Individual 9601 of AW1 has two test results: kind 2 (a value, 2.5) and kind 1 (positive); the
// fixture holds the test kinds 1 and 2. The yes/no screen "Wz screen" has three results, one
// received negative and two not received.

#include "TFixtureFamilies.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/uAdvancedSearch.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace wizardfixtures {

inline QString stamp(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

inline bool insertWizardFamilies(QSqlDatabase &db, QString *error)
{
    using fixtures::insertRow;
    const auto family = [&](int id,
                            const char *number,
                            qint64 groups,
                            const char *author,
                            const char *created,
                            int locked,
                            const QDateTime &lockTime) {
        return insertRow(
            db,
            "Pedigrees",
            {{"PedigreeID", id},
             {"UserPedigreeID", QString::fromLatin1(number)},
             {"PedigreeName", QStringLiteral("Family ") + QLatin1String(number)},
             // Stored as the 32-bit value the program writes.
             {"GroupMembership", qint64(qint32(quint32(groups)))},
             {"PedigreeSize", 3},
             {"Author", QString::fromLatin1(author)},
             {"DateCreated", QString::fromLatin1(created)},
             {"IsLocked", locked ? QVariant(locked) : QVariant()},
             {"LockDateTime", lockTime.isValid() ? QVariant(stamp(lockTime)) : QVariant()},
             {"IsInUse", 0},
             {"CheckedOut", 0}},
            error);
    };
    const auto person = [&](int id, int pedigree, int sex, const char *surname) {
        return insertRow(db,
                         "Individuals",
                         {{"InternalIndividualID", id},
                          {"PedigreeID", pedigree},
                          {"IDNum", QString::number(id)},
                          {"IndividualGender", sex},
                          {"Age", 256 * 3 + 50},
                          {"Surname", QString::fromLatin1(surname)},
                          {"Forenames", QStringLiteral("F") + QString::number(id)}},
                         error);
    };
    int diagnosisRow = 9700;
    const auto diagnosis = [&](int individual, int disease, int onset) {
        // The high byte holds the unit; only the low byte is the age.
        return insertRow(db,
                         "IndividualManifestations",
                         {{"IndividualManiestationsfID", ++diagnosisRow},
                          {"InternalIndividualID", individual},
                          {"ManifestationID", disease},
                          {"AgeOfOnset1", onset ? 512 + onset : 0}},
                         error);
    };
    const QDateTime lock1(QDate(2026, 3, 14), QTime(23, 30));
    const QDateTime lock3(QDate(2026, 3, 15), QTime(0, 10));
    return family(9501, "AW1", qint64(1) << 31, "tester", "25/12/2020", 0, lock1)
           && family(9502, "AW2", 8, "nobody", "03/01/2021", 0, QDateTime())
           && family(9503, "AW3", 1, "tester", "15/06/2019", -1, lock3)
           && insertRow(db,
                        "Manifestations",
                        {{"ManifestationID", 9801}, {"Name", QStringLiteral("Wz disease")}},
                        error)
           && insertRow(db,
                        "Manifestations",
                        {{"ManifestationID", 9802}, {"Name", QStringLiteral("O'Brien syndrome")}},
                        error)
           && person(9601, 9501, 1, "Ames") && person(9602, 9501, 1, "Ames")
           && person(9603, 9501, 0, "Ames") && person(9604, 9502, 1, "Bell")
           && person(9605, 9502, 1, "Bell") && person(9606, 9503, 0, "Cole")
           && person(9607, 9503, 0, "Cole") && diagnosis(9601, 9801, 40)
           && diagnosis(9602, 9801, 45) && diagnosis(9603, 9801, 70) && diagnosis(9604, 9801, 30)
           && diagnosis(9605, 9802, 0) && diagnosis(9606, 9801, 60) && diagnosis(9607, 9802, 20)
           && insertRow(db,
                        "Tests",
                        {{"TestID", 9901}, {"Name", QStringLiteral("Wz level")}, {"TestKind", 2}},
                        error)
           && insertRow(db,
                        "Tests",
                        {{"TestID", 9902}, {"Name", QStringLiteral("Wz gene")}, {"TestKind", 1}},
                        error)
           && insertRow(db,
                        "IndividualTestResults",
                        {{"IndividualTestID", 9951},
                         {"Individual", 9601},
                         {"Test", 9901},
                         {"TestResult", 2.5}},
                        error)
           && insertRow(db,
                        "IndividualTestResults",
                        {{"IndividualTestID", 9952},
                         {"Individual", 9601},
                         {"Test", 9902},
                         {"TestResult", 1}},
                        error)
           // A yes/no screen: not received for Bell 9604 and (day 0, as earlier stores wrote
           // none) for Cole 9606, received negative for Bell 9605.
           && insertRow(db,
                        "Tests",
                        {{"TestID", 9903}, {"Name", QStringLiteral("Wz screen")}, {"TestKind", 1}},
                        error)
           && insertRow(db,
                        "IndividualTestResults",
                        {{"IndividualTestID", 9953},
                         {"Individual", 9604},
                         {"Test", 9903},
                         {"TestResult", 0}},
                        error)
           && insertRow(db,
                        "IndividualTestResults",
                        {{"IndividualTestID", 9954},
                         {"Individual", 9605},
                         {"Test", 9903},
                         {"TestResult", 0},
                         {"DateResultReceived", QStringLiteral("2024-03-01 00:00:00")}},
                        error)
           && insertRow(db,
                        "IndividualTestResults",
                        {{"IndividualTestID", 9955},
                         {"Individual", 9606},
                         {"Test", 9903},
                         {"TestResult", 0},
                         {"DateResultReceived", QStringLiteral("1899-12-30 00:00:00")}},
                        error);
}

/** Where the wizard's statements run on the connection, dates stored in `order`. */
inline TStatementTarget targetOf(const TDataConnection &connection, eDateTypes order = dtStandard)
{
    TStatementTarget t;
    t.form = statementFormOf(connection);
    t.storedDateOrder = order;
    return t;
}

/** Runs a built statement as the wizard does; a failure fails the test with the statement. */
inline TWizardRows runStatement(TDataConnection &connection, const TBuiltStatement &statement)
{
    TWizardRows rows;
    QSqlError error;
    EXPECT_TRUE(runWizardStatement(connection, statement, rows, &error))
        << error.text().toStdString() << "\n"
        << statement.lines.join(u'\n').toStdString();
    return rows;
}

/** The wizard's families ("AW...") among the rows the built statement of `kind` finds, in order. */
inline QStringList foundFamilies(TDataConnection &connection,
                                 int kind,
                                 const std::function<void(TSearchPages &)> &fill,
                                 eDateTypes order = dtStandard,
                                 TasfRunType runType = asfSearch)
{
    TSearchPages pages;
    fill(pages);
    const TBuildResult built = buildQuery(kind, pages, runType, targetOf(connection, order));
    EXPECT_TRUE(built.ok());
    const TWizardRows rows = runStatement(connection, built.statement);
    QStringList found;
    const int column = int(rows.fieldNames.indexOf(QStringLiteral("UserPedigreeID")));
    EXPECT_GE(column, 0);
    for (const QVariantList &row : rows.rows)
        if (row.value(column).toString().startsWith(QStringLiteral("AW")))
            found << row.value(column).toString();
    return found;
}

/** One diagnosis-count condition. */
inline TDiagnosisCountValues
countValues(int sex, int ageType, const char *number, const char *age, const char *diagnosis)
{
    TDiagnosisCountValues v;
    v.sex = sex;
    v.ageType = ageType;
    v.number = QString::fromLatin1(number);
    v.age = QString::fromLatin1(age);
    v.diagnosis = QString::fromLatin1(diagnosis);
    return v;
}

/** The statement of the report of test results for the yes/no screen "Wz screen" alone. */
inline TBuiltStatement screenResultsStatement(const TStatementTarget &target)
{
    TTestResultsValues tests;
    tests.testsChoice = 1;
    tests.chosenTests = {QStringLiteral("Wz screen")};
    return buildTestResultsQuery(tests, target);
}

/** The rows' "Result" column, sorted. */
inline QStringList listedResults(const TWizardRows &rows)
{
    const qsizetype result = rows.fieldNames.indexOf(QStringLiteral("Result"));
    EXPECT_GE(result, 0);
    QStringList listed;
    for (const QVariantList &row : rows.rows)
        listed << (result >= 0 ? row.at(result).toString() : QString());
    listed.sort();
    return listed;
}

/** The "Result" of each test the report of every test lists, by test name. */
inline QMap<QString, QString> reportedResults(TDataConnection &connection)
{
    TTestResultsValues tests;
    tests.testsChoice = 0;
    const TWizardRows rows =
        runStatement(connection, buildTestResultsQuery(tests, targetOf(connection)));
    const qsizetype name = rows.fieldNames.indexOf(QStringLiteral("TestName"));
    const qsizetype result = rows.fieldNames.indexOf(QStringLiteral("Result"));
    EXPECT_GE(name, 0);
    EXPECT_GE(result, 0);
    QMap<QString, QString> listed;
    if (name >= 0 && result >= 0)
        for (const QVariantList &row : rows.rows)
            listed.insert(row.at(name).toString(), row.at(result).toString());
    return listed;
}

/** What the report lists for "Wz screen": one received negative, two not received. */
inline const QStringList kScreenListed{"-ve", "awaited", "awaited"};

} // namespace wizardfixtures
