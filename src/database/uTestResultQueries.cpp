/*
 * Supplies the SQL texts that read test results, converts values between their typed or stored
 * form and what the database takes, and runs the writes. An entry's dates become text or a typed
 * NULL on their way into a statement, and storedTestDate turns a stored field back into a date.
 * Changes to an individual's results go through writeFamilyRow on the source, while the statements
 * on the list of tests run directly on the connection. Keys are drawn with newKey before an
 * insert.
 */
#include "database/uTestResultQueries.h"

#include "database/uFamilyRowWrite.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uResultReading.h"

#include <QStringList>

QString accessTestResultsStatement()
{
    // Kind 2 gives the stored number itself; with another kind, 1 reads "+ve" and 0 reads "-ve".
    // The nine columns stand in the same order in the other two texts, which add the raw
    // TestResult as a tenth, so a reader that goes by position depends on this order.
    return QStringLiteral(
        "SELECT Tests.Name, Tests.TestID, IIf([Tests]![TestKind]=2,[IndividualTestResults]!["
        "TestResult], IIf([IndividualTestResults]![TestResult]=1,\"+ve\",\"-ve\")) AS Result, "
        "IndividualTestResults.Description, IndividualTestResults.DateResultReceived, "
        "IndividualTestResults.TestDate, IndividualTestResults.Individual, Tests.TestKind, "
        "IndividualTestResults.IndividualTestID FROM Tests INNER JOIN IndividualTestResults ON "
        "Tests.TestID = IndividualTestResults.Test WHERE IndividualTestResults.Individual = "
        ":Param;");
}

QString sqlServerTestResultsStatement()
{
    // The cast to nvarchar gives both branches of the outer CASE a text type. Without it SQL
    // Server would take the numeric type for the whole column and fail on converting '+ve'.
    return QStringList{
        QStringLiteral("SELECT Tests.Name, Tests.TestID, "),
        QStringLiteral("Result = CASE Tests.TestKind WHEN 2 THEN CAST(IndividualTestResults."
                       "TestResult AS nvarchar)ELSE CASE IndividualTestResults.TestResult WHEN 1 "
                       "THEN '+ve' ELSE '-ve' END END, "),
        QStringLiteral("IndividualTestResults.Description,  "
                       "IndividualTestResults.DateResultReceived,  IndividualTestResults.TestDate, "
                       "IndividualTestResults.Individual, Tests.TestKind, "
                       "IndividualTestResults.IndividualTestID, IndividualTestResults.TestResult "),
        QStringLiteral("FROM Tests INNER JOIN IndividualTestResults ON (Tests.TestID = "
                       "IndividualTestResults.Test) WHERE IndividualTestResults.Individual = "
                       ":Param;")}
        .join(QLatin1Char('\n'));
}

QString portableTestResultsStatement()
{
    // A NULL result of a yes/no test reads "-ve", as the Access text gives it.
    return QStringLiteral(
        "SELECT Tests.Name, Tests.TestID, CASE WHEN Tests.TestKind = 2 THEN "
        "CAST(IndividualTestResults.TestResult AS CHAR) WHEN IndividualTestResults.TestResult = "
        "1 THEN '+ve' ELSE '-ve' END AS Result, IndividualTestResults.Description, "
        "IndividualTestResults.DateResultReceived, IndividualTestResults.TestDate, "
        "IndividualTestResults.Individual, Tests.TestKind, IndividualTestResults.IndividualTestID, "
        "IndividualTestResults.TestResult FROM Tests INNER JOIN IndividualTestResults ON "
        "Tests.TestID = IndividualTestResults.Test WHERE IndividualTestResults.Individual = "
        ":Param;");
}

QString testListStatement()
{
    return QStringLiteral("SELECT *\nFROM Tests\nORDER BY Name;");
}

std::optional<QVariant> boundResultValue(const QString &text, const QLocale &locale)
{
    // Three outcomes: blanks give an engaged optional holding a NULL double, "2,5" in a German
    // locale gives 2.5, and "abc" gives nullopt. A caller must therefore tell "no optional"
    // (refuse the text) from "null inside" (store no value).
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    bool ok = false;
    const double number = locale.toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(number);
}

namespace {

/** A stored date that stands for none (day 0, which earlier stores wrote, or near it) is none. */
QDateTime givenDate(const QDateTime &stored)
{
    return isTestDate(stored.date()) ? stored : QDateTime();
}

QDateTime readTestDate(const QVariant &field)
{
    // The order matters: NULL first, then the engine's own date types, and text parsing for the
    // rest. A plain date gets midnight as its time.
    if (field.isNull())
        return {};
    if (field.metaType().id() == QMetaType::QDateTime)
        return field.toDateTime();
    if (field.metaType().id() == QMetaType::QDate)
        return QDateTime(field.toDate(), QTime(0, 0));
    const QString text = field.toString().trimmed();
    // The pattern is 19 characters long, so "2020-03-05 14:30:00.000" is read without its
    // fraction. Text that fails here is tried as ISO, then by its first 10 characters as a date at
    // midnight.
    QDateTime stored = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!stored.isValid())
        stored = QDateTime::fromString(text, Qt::ISODate);
    if (!stored.isValid())
        stored =
            QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (stored.isValid())
        return stored;
    // The workstation's format comes last, so its order of day and month cannot change how a text
    // in one of the fixed forms is read.
    const QLocale locale;
    QDateTime read = locale.toDateTime(text, QLocale::ShortFormat);
    // A date that cannot be parsed makes the QDateTime invalid even with a valid time, so the
    // check below covers both attempts.
    if (!read.isValid())
        read = QDateTime(locale.toDate(text, QLocale::ShortFormat), QTime(0, 0));
    return read.isValid() ? read : QDateTime();
}

} // namespace

QDateTime storedTestDate(const QVariant &field)
{
    return givenDate(readTestDate(field));
}

QVariant boundDescription(const QString &text)
{
    // The text is not trimmed: a description of blanks is stored as typed, unlike a result of
    // blanks, which becomes NULL.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

namespace testResults {

namespace {

QVariant dateValue(const QDateTime &when)
{
    // An invalid date becomes a NULL of string type, matching the text that a valid one is bound
    // as.
    return when.isValid() ? QVariant(TPedigreeDBSource::dbDateTimeText(when))
                          : QVariant(QMetaType::fromType<QString>());
}

} // namespace

std::optional<int> newKey(TPedigreeDataModule *module, const QString &field, const QString &table)
{
    if (!module)
        return std::nullopt;
    try {
        // Only TDatabaseError is turned into an empty answer; another exception passes on to the
        // caller.
        return module->nextRecordID(field, table);
    } catch (const TDatabaseError &) {
        return std::nullopt; // reported where the key was drawn
    }
}

bool insertResult(TPedigreeDBSource &source,
                  int key,
                  const QString &individualID,
                  const TTestResultEntry &entry)
{
    // The values follow the numbering :param0 to :param6, so a change to the column list must be
    // made in both places. Value and description go in as the entry holds them; boundResultValue
    // and boundDescription belong before this call.
    return writeFamilyRow(
        source,
        QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, Test, "
                       "TestDate, TestResult, Description, DateResultReceived) VALUES (:param0, "
                       ":param1, :param2, :param3, :param4, :param5, :param6);"),
        {key,
         individualID,
         entry.testID,
         dateValue(entry.testDate),
         entry.value,
         entry.description,
         dateValue(entry.received)});
}

bool updateResult(TPedigreeDBSource &source, int key, const TTestResultEntry &entry)
{
    // The date received comes before the value here, unlike in the insert, and the key is last.
    // The Individual column is left alone, so a result stays with its individual.
    return writeFamilyRow(
        source,
        QStringLiteral("UPDATE IndividualTestResults SET Test = :param0, TestDate = :param1, "
                       "DateResultReceived = :param2, TestResult = :param3, Description = "
                       ":param4 WHERE IndividualTestID = :param5;"),
        {entry.testID,
         dateValue(entry.testDate),
         dateValue(entry.received),
         entry.value,
         entry.description,
         key});
}

bool deleteResult(TPedigreeDBSource &source, int key)
{
    return writeFamilyRow(
        source,
        QStringLiteral("DELETE FROM IndividualTestResults WHERE IndividualTestID = :param0;"),
        {key});
}

int resultsOfTest(TDataConnection &connection, int testID)
{
    TStatementResult read = connection.run(
        QStringLiteral("SELECT COUNT(*) FROM IndividualTestResults WHERE Test = :param0;"),
        {testID},
        eStatementUse::suForwardOnly);
    // A failed run and a missing row both give -1, which keeps "unknown" apart from 0, a test that
    // no result names.
    if (!read || !read.query.next())
        return -1;
    return read.query.value(0).toInt();
}

bool insertTest(TDataConnection &connection,
                int testID,
                const QString &name,
                const QString &description,
                int kind)
{
    // The kind precedes the description in the values, following the column list and not the
    // parameters. No transaction is opened here: a caller adding several tests as one unit, as
    // addTests does, must hold its own.
    return connection
        .run(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind, Description, "
                            "Sensitivity, Specificity) VALUES (:param0, :param1, :param2, "
                            ":param3, :param4, :param5);"),
             {testID, name, kind, boundDescription(description), 0.9, 0.9})
        .ok();
}

bool deleteTest(TDataConnection &connection, int testID)
{
    // A key that matches no row still answers true, since a DELETE that removes nothing is no
    // error.
    return connection.run(QStringLiteral("DELETE FROM Tests WHERE TestID = :param0;"), {testID})
        .ok();
}

} // namespace testResults
