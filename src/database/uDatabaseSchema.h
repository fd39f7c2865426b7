#pragma once

#include "foundation/uEnumerations.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TSqlDialect;

/**
 * The tables of the pedigree database and of the user database, declared once.
 * The DDL of every engine is generated from this one description: SQLite for
 * the embedded files, MariaDB for shared servers, and SQL Server as text for
 * an administrator to run.
 */

/** Which of the two databases a table belongs to. */
enum class eSchemaDatabase { sdPedigree, sdUser };

/** The value a column holds, as the program reads it. */
enum class eColumnType {
    ctInteger,  // whole number
    ctFlag,     // signed small integer: 0 false, any other value true (updates write -1)
    ctText,     // short text; width in characters (0: the default width)
    ctMemo,     // long text
    ctReal,     // floating-point number
    ctDateTime, // "yyyy-MM-dd HH:mm:ss" (text on SQLite)
    ctDateText, // a partial date as text in the database's date order
    ctBlob      // picture or file content
};

struct TColumnDef
{
    const char *name;
    eColumnType type;
    /** Width of a text column in characters; 0 takes the default width. */
    int width = 0;
    /** The record key of the table (primary key). */
    bool key = false;
    /** The database version that brought the column; empty: always there. */
    const char *addedIn = "";
    /**
     * A column of the older versions, which were asked whether they were above a version rather
     * than at least at one: the column exists in every version above this one.
     */
    const char *addedAfter = "";
};

struct TIndexDef
{
    const char *column;
    bool unique = false;
    /**
     * A text column searched by its beginning (LIKE 'text%') without regard to case: indexed
     * in the collation the engine's LIKE can use. Where the engine's own collation serves and
     * the column has another index, that one is used and none is added.
     */
    bool prefixSearch = false;
};

/**
 * Whose rows a table holds, as a check-point tells the check-pointed family's own rows (and the
 * list rows its edits add) from every other row.
 */
enum class eRowsOf {
    roInstallation, // the user's or the installation's: users, settings, logs, edited lists
    roFamily,       // one family's, named by the family's key in the owner column
    roIndividual,   // one family's, through the individual whose key is in the owner column
    roList          // a list to which a family's edit may add a row: a new disease, test, ...
};

struct TTableDef
{
    const char *name;
    eSchemaDatabase database;
    std::vector<TColumnDef> columns;
    std::vector<TIndexDef> indexes;
    eRowsOf rowsOf = eRowsOf::roInstallation;
    /** The column that names the family or the individual a row belongs to (roFamily,
     * roIndividual). */
    const char *ownerColumn = "";

    /** The column of that name (without regard to case), or null. */
    const TColumnDef *column(const QString &columnName) const;
};

/**
 * Whether an engine gets the index: a prefix-search index is left out where the engine's own
 * collation serves its LIKE and the column is indexed already.
 */
bool indexMadeOn(const TTableDef &table, const TIndexDef &index, const TSqlDialect &dialect);

/**
 * Whether the column exists in a database of that version. Versions compare as text, as the
 * program compares them everywhere; an empty version is older than any.
 */
bool columnPresentAt(const TColumnDef &column, const QString &version);
/** The column of that table, both named without regard to case; null when there is none. */
const TColumnDef *schemaColumn(const char *table, const char *column);
/** As above for a column named in a table; false for a column the schema does not know. */
bool columnPresentAt(const char *table, const char *column, const QString &version);

/**
 * A link between two tables of the pedigree database: the columns the family loader and the
 * searches join on. The tables declare no foreign keys; these stand in for them where a list of
 * a table's links is shown.
 */
struct TSchemaLink
{
    const char *primaryTable;
    const char *primaryColumn;
    const char *foreignTable;
    const char *foreignColumn;
};
/** Every link, by the key's table. */
const std::vector<TSchemaLink> &schemaLinks();

/** The version new databases are made at. */
inline constexpr const char *kNewDatabaseVersion = "1.42";

/** Every table of both databases, in creation order. */
const std::vector<TTableDef> &schemaTables();
/** The table of that name (without regard to case), or null. */
const TTableDef *schemaTable(const QString &tableName);

/** The type of a column as the engine declares it, e.g. "VARCHAR(50)", "LONGTEXT", "SMALLINT". */
QString columnTypeText(const TColumnDef &column, const TSqlDialect &dialect);

/**
 * The statements that create the tables and indexes of one database as they
 * stood at `version`: columns brought by a later version are left out.
 */
QStringList createStatements(const TSqlDialect &dialect,
                             eSchemaDatabase database,
                             const QString &version = QString::fromLatin1(kNewDatabaseVersion));

/**
 * For every index of the schema's tables of one database that is not unique, the statement that
 * makes it when the database has no index of that name: what an opening adds to a database made
 * before the index was defined. The columns stay as they are.
 */
QStringList missingIndexStatements(const TSqlDialect &dialect, eSchemaDatabase database);

/**
 * The CREATE TABLE statements of the schema's optional tables of one database (the import's
 * mappings) that an open database lacks: what an opening adds to a database made before them.
 */
QStringList missingTableStatements(const TSqlDialect &dialect,
                                   const QSqlDatabase &db,
                                   eSchemaDatabase database);

// ---- columns added at opening ----
/**
 * The ALTER TABLE statements that give an open pedigree database the optional columns it lacks
 * (those of the test list, the session of a lock, and the saved queries' owner, texts and report
 * settings); none when it has them all or lacks the table.
 */
QStringList missingColumnStatements(const TSqlDialect &dialect, const QSqlDatabase &db);
// ---- end of columns added at opening ----

/**
 * The statements and first rows of both databases as one script for SQL Server, the first
 * administrator with `storedAdminPassword` (the hash of the default password) as its password.
 */
QString sqlServerScript(const QString &storedAdminPassword);

/**
 * The statements and first rows of one database as a script for a MariaDB server, to run in the
 * database it is meant for; the pedigree database's first administrator has
 * `storedAdminPassword` (the hash of the default password) as its password.
 */
QString mariaDbScript(eSchemaDatabase database, const QString &storedAdminPassword);

/** The scripts shipped with the program, each under its file name (in the folder "sql/"). */
struct TShippedScript
{
    QString fileName;
    QString text;
};
/**
 * The shipped scripts as the schema definition gives them. `storedPasswordOf` gives, for a file
 * name, the hashed password the file holds already, so that writing them again changes nothing
 * while the schema stays the same; an empty answer takes a fresh hash of the default password.
 */
std::vector<TShippedScript>
shippedScripts(const std::function<QString(const QString &fileName)> &storedPasswordOf);

/** The first hashed password a script holds (the first administrator's); empty when none. */
QString storedPasswordIn(const QString &script);

/**
 * Creates the tables, indexes and seed rows of one database on an open
 * connection (SQLite or MariaDB, told by its dialect). False with the failing
 * statement's error in `error`; on SQLite nothing is left behind then.
 */
bool createSchema(QSqlDatabase &db, eSchemaDatabase database, QString *error = nullptr);

/** One row a new database starts with: its table, columns and values. */
struct TSeedRow
{
    const char *table;
    std::vector<const char *> columns;
    std::vector<QVariant> values;
};

/**
 * The rows a new database starts with: its version and date order, the
 * catch-all information source, the names of the user actions and of the
 * symbol marks (no analysis), and the four kinds of test the forms know.
 * None for the user database.
 */
std::vector<TSeedRow> seedRows(eSchemaDatabase database);

/**
 * The five roles of `UserRoles` (described by the text the administration shows for them) and
 * the names of the eight permission bits in `userPermissions` (1 to 128).
 */
std::vector<TSeedRow> userReferenceRows();

/**
 * The four kinds of test the forms know, rows of `TestKinds`: 1 "Positive or negative", 2
 * "Numeric value", 3 "Described outcome", 4 "Other positive or negative".
 */
std::vector<TSeedRow> testKindRows();

/**
 * The marker that holds haplotype bars: `GeneticMarkers` row -2, "HapBar", chromosome "0", rank
 * 0. The family loader reads bar alleles only through it, so a database without it loses bars.
 */
TSeedRow barMarkerRow();

/** The INSERT of one seed row, its values as "?" marks in the order of its columns. */
QString insertStatement(const TSeedRow &row);

/** Writes the rows of seedRows with bound values. */
bool writeSeedRows(QSqlDatabase &db, eSchemaDatabase database, QString *error = nullptr);

/**
 * The first administrator of a new pedigree database: "admin", "Administrator", role "Admin",
 * permissions 44, in no group, not removed, with `storedPassword` (the hash of the default
 * password) as its password. The password must be changed at the first log-on.
 */
TSeedRow firstAdministratorRow(const QString &storedPassword);
/** Writes the first administrator's row with bound values; false with the reason in `error`. */
bool addFirstAdministrator(QSqlDatabase &db,
                           const QString &storedPassword,
                           QString *error = nullptr);

/**
 * The width in characters a text column of an open database was declared
 * with (e.g. 50 for VARCHAR(50)); -1 for a column without a width, an unknown
 * column or a failure.
 */
int declaredTextWidth(const QSqlDatabase &db, const QString &table, const QString &column);

/** The characters a text column declared without a width takes on the server engines. */
inline constexpr int kDefaultTextWidth = 255;

/**
 * The characters a long-text column keeps on every engine. The engines' own limits lie far
 * apart (the embedded files take about a thousand million bytes, the server's LONGTEXT four
 * thousand million, but the server refuses a statement longer than its packet, 16 MiB by
 * default); at four bytes a character in utf8mb4 this many fit in a quarter of that packet, with
 * room for the row's other values.
 */
inline constexpr int kLongTextWidth = 1024 * 1024;

/**
 * The characters a text column keeps: the width the open database declares for it, else the
 * width this schema gives it (kDefaultTextWidth for a text column without one, kLongTextWidth
 * for a long-text column), so that a family stored on an engine that does not enforce widths
 * can go to one that does. -1 for a column that is not text of this schema and declares no
 * width.
 */
int keptTextWidth(const QSqlDatabase &db, const QString &table, const QString &column);

/** How a text cut to the width its column keeps is named: "label (to width characters)". */
QString cutFinding(const char *label, int width);
/**
 * Cuts the text to `width` characters at the end of a character (cutToWidth; a width of 0 or
 * less cuts nothing) and names the cut in `cut` (cutFinding), once however many texts of that
 * label were cut. True when the text was cut.
 */
bool cutToColumn(QString &value, int width, const char *label, QStringList &cut);

/** The description of a user-action kind as the action log names it. */
QString userActionDescription(int kind);

/**
 * The action-log code of a log-on through the launcher's open route, without a password; it
 * concerns no pedigree, and follows the codes of the pedigree actions.
 */
inline constexpr int kOpenWithoutPasswordAction = 18;
static_assert(kOpenWithoutPasswordAction >= enumCount<eUserActionKinds>);
