#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

class TDataConnection;

// The statements behind an individual's genetic test results and the list of tests. Every value
// a user typed is bound; only the statement texts below are fixed.

/**
 * The results of one individual, one line, as an Access database runs it (":Param" the id). A
 * yes/no result reads "+ve" for exactly 1, as everywhere else; the page says "awaited" itself.
 */
QString accessTestResultsStatement();
/** The same for SQL Server, its four lines joined by line breaks. */
QString sqlServerTestResultsStatement();
/**
 * The same for the engines that read neither (SQLite, MariaDB): the SQL Server columns, with
 * "Result" "+ve" (exactly 1) or "-ve" for a yes/no test and the number as text for a measured
 * one.
 */
QString portableTestResultsStatement();
/** The list of tests, by name: "SELECT *", "FROM Tests", "ORDER BY Name;". */
QString testListStatement();

/** What one test result holds as the result dialog gives it. */
struct TTestResultEntry
{
    int testID = 0;
    QDateTime testDate;
    /** When the result came; invalid while none has. */
    QDateTime received;
    /** A double, or null for an empty value. */
    QVariant value;
    /** Null for an empty description. */
    QVariant description;
};

/**
 * A typed result as it is bound: a number in the locale given (the workstation's by default)
 * as a double, an empty text as NULL. Nothing when the text is not a number.
 */
std::optional<QVariant> boundResultValue(const QString &text, const QLocale &locale);
/**
 * A stored test date: a date-time value of the engine, the stored text or the older text in the
 * workstation's short format; invalid for NULL, for text that is none of these and for a day
 * before `firstTestDay` (day 0, 30 December 1899, which earlier stores wrote for a date not
 * given, and the days beside it).
 */
QDateTime storedTestDate(const QVariant &field);

/** A description as it is bound: empty is NULL. */
QVariant boundDescription(const QString &text);

class TPedigreeDataModule;
class TPedigreeDBSource;

/**
 * The statements of the results page and the test list. Those of the test list run on one
 * connection and answer whether they ran; the error stays on the connection for the error report.
 */

namespace testResults {

/** A new key for the column of the table; nothing without a module or after a reported failure. */
std::optional<int> newKey(TPedigreeDataModule *module, const QString &field, const QString &table);

/**
 * Inserts a result of the individual (its `PedigreeDB` id) under the key given. The writes of
 * results are rows of a family: they go through the source's lock-checked writer, so that none
 * goes in once another workstation has taken the family. Each answers whether it wrote; a
 * failure has been told.
 */
bool insertResult(TPedigreeDBSource &source,
                  int key,
                  const QString &individualID,
                  const TTestResultEntry &entry);
/** Rewrites the result of that key. */
bool updateResult(TPedigreeDBSource &source, int key, const TTestResultEntry &entry);
/** Deletes the result of that key. */
bool deleteResult(TPedigreeDBSource &source, int key);

/** How many results of individuals name the test; -1 when that cannot be read. */
int resultsOfTest(TDataConnection &connection, int testID);
/**
 * Adds a test of the kind given with sensitivity and specificity 0.9: the test administration
 * adds kind 1, an import the kind its file gives the test's results.
 */
bool insertTest(TDataConnection &connection,
                int testID,
                const QString &name,
                const QString &description,
                int kind = 1);
/** Deletes a test. */
bool deleteTest(TDataConnection &connection, int testID);

} // namespace testResults
