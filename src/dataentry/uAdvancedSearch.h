#pragma once

// The search wizard's statements without its widgets: the values of its pages in, the lines and
// the values of their parameters out, for the engine the statement runs on. Also the texts the
// wizard derives from the same values (a report's sub-heading), the general-SQL page's aids
// (the expressions a click puts on the clipboard, a table's links) and the read-only run every
// wizard statement goes through.

#include "database/uSqlDialect.h"
#include "foundation/uEnumerations.h"

#include <QDate>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

class QObject;
class QSqlDatabase;
class TDataConnection;

/** How the search wizard runs: reports, a search for the find dialog, the pedigree grid. */
enum TasfRunType { asfReport, asfSearch, asfEdit };

/** The form a connection runs: from its driver (SQLite, MariaDB, SQL Server through ODBC). */
TStatementForm statementFormOf(const TDataConnection &connection);

/** One diagnosis-count condition: page 1, or one half of page 2. */
struct TDiagnosisCountValues
{
    /** Item index: 0 any, 1 male(s), 2 female(s). */
    int sex = 0;
    /** Item index: 0 at any age, 1 before, 2 after, 3 aged between (page 1 only). */
    int ageType = 1;
    QString number = QStringLiteral("2");
    QString age = QStringLiteral("65");
    QString upperAge = QStringLiteral("65");
    QString diagnosis;
};

/** The kinds of page 3's fields, which every rule of the page goes by. */
enum class TPedFieldKind { Date, Groups, Size, Boolean, Text };

/** Page 3's 19 fields of `Pedigrees`, by index: "UserPedigreeID" ... "IsInUse". */
const std::array<QString, 19> &pedigreeFieldNames();
TPedFieldKind pedFieldKind(int fieldIndex);

/** Page 3: one field of the pedigree and what its contents should be. */
struct TPedigreeFieldValues
{
    /** Index into pedigreeFieldNames(). */
    int field = 0;
    /** "Contents": 0 equal to, 1 ranges from, 2 less than, 3 greater than, 4 like. */
    int contents = 0;
    /** Text fields: the two edits as typed. */
    QString text1, text2;
    /** Date fields: the two pickers' days (local days for the machine-written stamps). */
    QDate date1, date2;
    /** The size: the two spin values. */
    int size1 = 0, size2 = 0;
    /** Booleans: "True" chosen in the first and second group. */
    bool truth1 = false, truth2 = false;
    /** `GroupMembership`: the chosen group numbers (0..31) in list order. */
    QList<int> groups;
    /** The group list's texts of the chosen groups, for the sub-heading. */
    QStringList groupTexts;
};

/** Pages 4 and 6: which tests. */
struct TTestResultsValues
{
    /** `cbTestsSelected`: 0 any of these tests, 1 the following tests. */
    int testsChoice = 0;
    /** The chosen tests' names in list order. */
    QStringList chosenTests;
};

/** Everything the statements are built from. */
struct TSearchPages
{
    TDiagnosisCountValues one;
    TDiagnosisCountValues twoA;
    TDiagnosisCountValues twoB;
    TPedigreeFieldValues pedigree;
    TTestResultsValues tests;
    /** The general-SQL memo's lines. */
    QStringList generalSql;
};

/** Where a statement runs. */
struct TStatementTarget
{
    TStatementForm form = TStatementForm::SQLite;
    /** The order of the database's stored date texts (`OriginalDateFormat`). */
    eDateTypes storedDateOrder = dtStandard;
};

/** A built statement: its lines, and entry i the value of ":param" + i. */
struct TBuiltStatement
{
    QStringList lines;
    QStringList params;
};

/** Why a statement was not built. */
enum class TBuildRefusal {
    None,
    /** Kind 3: not a single SELECT (the "General SQL Query" message). */
    GeneralSqlRefused,
    /** Kind 3: a statement that may read the users' password hashes. */
    ReadsPasswords,
    /** Kinds 0 and 1: no diagnosis or no number (the "Advanced search" message). */
    MissingDiagnosisOrNumber,
    /** Kind 2 on `GroupMembership` with no group chosen: no message. */
    NoGroupChosen,
};

struct TBuildResult
{
    TBuildRefusal refusal = TBuildRefusal::None;
    TBuiltStatement statement;
    bool ok() const { return refusal == TBuildRefusal::None; }
};

/**
 * `buildQuery`: kind 0 one diagnosis, 1 two diagnoses, 2 pedigree characteristics, 3 general SQL.
 * Kind 3 keeps `keptParams` (the values of the statement moved into the memo). It writes no
 * file: after a build the wizard keeps the statement with writeStatementFiles.
 */
TBuildResult buildQuery(int kind,
                        const TSearchPages &pages,
                        TasfRunType runType,
                        const TStatementTarget &target,
                        const QStringList &keptParams = {});
/** `buildTestResultsQuery`: the statement of page 4. */
TBuiltStatement buildTestResultsQuery(const TTestResultsValues &tests, const TStatementTarget &target);
/** "Select all pedigrees" with `asfSearch` or `asfEdit`, "ORDER BY UserPedigreeID;" last. */
QStringList selectAllPedigreesStatement(TasfRunType runType);
/** Some line holds the word, without regard to case, as a whole word between blanks. */
bool containsWord(const QStringList &lines, const QString &word);
/**
 * Shows the message of a refusal (none for NoGroupChosen) through the presenter. The owner is a
 * QObject: this unit holds no widgets, and a form passes itself.
 */
void reportBuildRefusal(TBuildRefusal refusal, QObject *parent);
/**
 * Writes "sql.txt" and "params.txt" in the per-user data folder, owner-only, replacing earlier
 * copies; false when either cannot be written.
 */
bool writeStatementFiles(const TBuiltStatement &statement);

/** A report's sub-heading for the search of a page (1, 2, 3, or 4 and 6 for the tests). */
QString searchSubHeading(int page, const TSearchPages &pages);

// ---- the general-SQL page's aids ----

/** What a click on a field of a table puts on the clipboard. */
QString fieldClipboardExpression(const QString &table, const QString &field, TStatementForm form);
/**
 * The links of a table as the key's table: the engine's foreign-key catalogue, or, where it has
 * none, the links of the schema definition.
 */
QList<TTableLink> tableLinks(const QSqlDatabase &db, const QString &table);
/** What a click on a link puts on the clipboard: "T LEFT JOIN F ON T.a=F.b". */
QString linkClipboardText(const QString &currentTable, const TTableLink &link);
/** The database's tables, sorted, without the engine's own. */
QStringList userTableNames(const QSqlDatabase &db);
/** A table's field names, sorted. */
QStringList tableFieldNames(const QSqlDatabase &db, const QString &table);

// ---- running ----

/** The rows of a statement, read whole. */
struct TWizardRows
{
    QStringList fieldNames;
    std::vector<QVariantList> rows;
};

/**
 * Keeps the rows the logged-on user may see, as the find dialog does: an administrator every
 * row, anyone else the rows of families whose groups admit him. A row's groups are its
 * "Groups" or "GroupMembership" column, else those of the family its "Pedigree" or
 * "UserPedigreeID" column numbers; a row that has none of them is not kept, nor is any when the
 * families' groups cannot be read.
 */
void keepRowsUserMaySee(TDataConnection &connection, TWizardRows &rows);

/**
 * Runs a wizard statement read only (the engine's read-only mode around it), every ":paramN"
 * bound by name to entry N; a write that gets through fails. False with the error on a failure.
 * `transactionOpen` says that the connection holds an open transaction (a check-point's); where
 * the engine's read-only mode would end it, the statement runs without that mode.
 */
bool runWizardStatement(TDataConnection &connection,
                        const TBuiltStatement &statement,
                        TWizardRows &rows,
                        QSqlError *error = nullptr,
                        bool transactionOpen = false);
