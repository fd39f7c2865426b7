#pragma once

#include "foundation/uEnumerations.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSqlDatabase;
struct TColumnDef;
struct TBoundCondition;
struct TUserLogSpan;

/**
 * The text of a statement: Access and SQL Server as those engines take them (built and tested as
 * text), and the runnable forms of the engines the program opens: the embedded SQLite files
 * (kind Access) and MariaDB.
 */
enum class TStatementForm { Access, SqlServer, SQLite, MariaDb };

/** A link from a table (the key's table) to another: "PK_COLUMN=FK_COLUMN" as the note. */
struct TTableLink
{
    QString foreignTable;
    QString primaryColumn;
    QString foreignColumn;
    QString note() const { return primaryColumn + QLatin1Char('=') + foreignColumn; }
};

/**
 * Everything that differs between the database engines the program reaches: how identifiers
 * are quoted, how columns are declared, how a connection is set up, how literals, paging and
 * joined updates are written, and the few statements each engine spells its own way. One
 * subclass per engine overrides only what differs; the base holds what most engines share.
 *
 * The dialect is the one place that knows the Qt driver names. Everything else asks the
 * connection for its dialect, and the dialect for its kind (`eDBTypes`) where a kind is stored.
 */
class TSqlDialect
{
public:
    virtual ~TSqlDialect() = default;

    /**
     * The dialect of a Qt driver: "QSQLITE" (the embedded files that stand in for Access),
     * "QMYSQL" or "QMARIADB", "QODBC" (SQL Server through FreeTDS). Null for any other driver;
     * the connection reports that as an error when it opens.
     */
    static std::unique_ptr<TSqlDialect> forDriver(const QString &driver);
    /** The dialect of the driver an open or added connection uses; null as forDriver. */
    static std::unique_ptr<TSqlDialect> forDatabase(const QSqlDatabase &db);
    /**
     * The dialect kept for a kind of database, for statements written for the kind the data
     * module was told; a kind without a dialect of its own (Oracle) writes as Access does.
     */
    static const TSqlDialect &ofKind(eDBTypes kind);
    /** The text a connection reports for a driver that has no dialect. */
    static QString unknownDriverText(const QString &driver);
    /** The length the driver reports for a field; -1 for none, an unknown column or a failure. */
    static int
    reportedTextWidth(const QSqlDatabase &db, const QString &table, const QString &column);
    /** Whether two connections reach the same database, on the same host and port, alike. */
    static bool sameDatabase(const QSqlDatabase &a, const QSqlDatabase &b);
    /**
     * The key by which the names of a list (tests, markers, ethnicities, diseases) are told
     * apart, one rule on every engine: the server engines' columns compare texts without regard
     * to letter case, accents or trailing blanks, so two names of one key could never be told
     * apart there. The key is the name in its compatibility form without combining marks, case
     * folded ("ß" as "ss"), trailing blanks dropped. The embedded files compare texts exactly:
     * names are matched by this key in the program, never by the engine's "=".
     */
    static QString nameKey(const QString &name);
    /** Whether two names are one name of a list (the same nameKey). */
    static bool sameName(const QString &a, const QString &b) { return nameKey(a) == nameKey(b); }

    /** The kind of database, as the data module keeps it. */
    virtual eDBTypes kind() const = 0;
    /** The Qt driver that opens this engine. */
    virtual QString driverName() const = 0;
    /** Whether both dialects open their databases through the same Qt driver. */
    bool sameDriver(const TSqlDialect &other) const { return driverName() == other.driverName(); }
    /** A database that is one file, named by the connection's database name. */
    virtual bool isFileDatabase() const { return false; }
    /** Whether the program makes tables on this engine itself (else only as a script). */
    virtual bool makesTables() const { return true; }

    // ---- Identifiers and tables ----

    /** The identifier quoted for this engine ("x", `x`, [x]). */
    virtual QString quoted(const QString &identifier) const = 0;
    /**
     * A table or index name from outside the program quoted so that any text stands in it, its
     * quote character doubled: "x" by default, `x` on MariaDB.
     */
    virtual QString quotedOutsideName(const QString &name) const;
    /**
     * A column name from outside the program in a table the program makes: [x] by default, which
     * cannot hold "]" (empty then), `x` on MariaDB.
     */
    virtual QString quotedOutsideColumn(const QString &name) const;
    /**
     * The foreign keys of an open database that refer to a table, in the order of the tables
     * that hold them, as the engine's catalogue gives them; empty where the engine gives none.
     */
    virtual QList<TTableLink> foreignKeysTo(const QSqlDatabase &db, const QString &table) const;
    /** The type of a column as the engine declares it, e.g. "VARCHAR(50)", "LONGTEXT". */
    virtual QString columnType(const TColumnDef &column) const = 0;
    /** What follows the type of a column before its NULL or NOT NULL; empty for most. */
    virtual QString columnOptions(const TColumnDef &column) const;
    /** What follows the closing parenthesis of CREATE TABLE; empty for most. */
    virtual QString tableOptions() const { return QString(); }
    /**
     * The width in characters a text column of an open database was declared with; -1 for a
     * column without a width, an unknown column or a failure. By default reportedTextWidth.
     */
    virtual int
    declaredTextWidth(const QSqlDatabase &db, const QString &table, const QString &column) const;
    /**
     * The declared type of every column of a table of an open database, upper-cased, by the
     * column's upper-cased name ("BOOLEAN", "TINYINT", "LONGTEXT", ...); empty on a failure.
     * By default the standard INFORMATION_SCHEMA.COLUMNS.
     */
    virtual QHash<QString, QString> declaredColumnTypes(const QSqlDatabase &db,
                                                        const QString &table) const;

    // ---- Connections ----

    /** The Qt connect options: those the connection string asked for, or the engine's own. */
    virtual QString connectOptions(const QString &requested) const { return requested; }
    /**
     * Where a connection reaches, as the user is shown it: the database's name (a file) by
     * default, "host:port/database" on MariaDB, "server/database" of the ODBC text on SQL Server.
     * `port` is 0 or less for the engine's own.
     */
    virtual QString
    shownSource(const QString &hostName, int port, const QString &databaseName) const;
    /** Why the database cannot be opened before trying, e.g. a missing file; empty if it can. */
    virtual QString refusalBeforeOpen(const QString &databaseName) const;
    /** The error of a first statement on a just-opened database that turns out unusable. */
    virtual std::optional<QSqlError> probe(const QSqlDatabase &db) const;
    /** Sets up a just-opened connection (functions, journal, timeouts); false on a failure. */
    virtual bool setUpConnection(const QSqlDatabase &db) const;
    /**
     * The statement that bounds, for this session, the wait of a statement on a row or database
     * another session holds (a server engine waits whole seconds, at least one); empty for an
     * engine that keeps the wait of its connection.
     */
    virtual QString lockWaitStatement(int milliseconds) const;
    /** How long taking a lock waits on a row or database another session holds, in ms. */
    virtual int lockWaitMs() const { return 3000; }
    /** The statement that gives the session the server's own wait again; empty for none. */
    virtual QString lockWaitResetStatement() const { return QString(); }
    /**
     * Whether the error is that of a row or database another session holds (a wait that ran
     * out, a deadlock, a busy file), rather than a lost connection or a faulty statement.
     */
    virtual bool isBusyError(const QSqlError &error) const;
    /**
     * Whether the error says that the connection itself is gone (the server ended it or could
     * not be reached), so that the server has dropped whatever the session held, an open
     * transaction included. False by default: a file the program opens itself is not lost so.
     */
    virtual bool isConnectionLost(const QSqlError &error) const;
    /**
     * What follows a SELECT of one table's rows so that they stay as read until the
     * transaction ends; empty where a transaction's first write already holds them.
     */
    virtual QString lockingReadSuffix() const { return QString(); }
    /**
     * The statement that makes the session unable to change anything before a statement from
     * outside the program runs, and the one that ends that after it: two statements, or none
     * where the engine has no such mode.
     */
    virtual QStringList readOnlyRunStatements() const { return {}; }
    /**
     * Whether the first of readOnlyRunStatements ends a transaction open on the connection (it
     * commits it first): while one is open there, a run goes without them.
     */
    virtual bool readOnlyRunEndsTransaction() const { return false; }
    /**
     * The statements that mark a point inside the open transaction, take the transaction back
     * to it, and let it go once the work after it stands (empty where the engine keeps no
     * such step).
     */
    virtual QString savepointStatement(const QString &name) const;
    virtual QString rollbackToSavepointStatement(const QString &name) const;
    virtual QString releaseSavepointStatement(const QString &name) const;
    /**
     * Whether the transaction begun on the connection is still open, as the engine itself
     * answers: some failures inside a transaction (a full file, a deadlock's victim) end it on
     * the engine's side. Nothing when the engine cannot tell. By default the answer of
     * transactionOpenStatement, a number other than 0 meaning open.
     */
    virtual std::optional<bool> transactionStands(const QSqlDatabase &db) const;
    /** A SELECT of one number, other than 0 while a transaction is open; empty for none. */
    virtual QString transactionOpenStatement() const { return QString(); }
    /**
     * Whether a transaction that has written holds the whole database until it ends, so that no
     * other session can write anything meanwhile (a file with one writer at a time), rather
     * than only the rows it wrote.
     */
    virtual bool writesOneAtATime() const { return false; }
    /** A SELECT of the database's own date and time, in UTC, as one column. */
    virtual QString currentTimeStatement() const = 0;
    /**
     * A column's name as a query's record reports it, as the statement named it: SQLite adds
     * ":" and a number to a column of a join whose name another table shares.
     */
    virtual QString statedColumnName(const QString &reported) const { return reported; }
    /**
     * The database's date and time in UTC, read with the dialect of the connection's driver;
     * invalid when it cannot be read. Locks, check-points and sessions are stamped and aged
     * by it, so that every workstation goes by one clock.
     */
    static QDateTime databaseNow(const QSqlDatabase &db);

    // ---- Schema ----

    /**
     * The statement that makes an index of one column (in the collation given, empty for the
     * column's own) unless the table has an index of that name: "CREATE INDEX IF NOT EXISTS" by
     * default (SQLite, MariaDB).
     */
    virtual QString createIndexIfMissing(const QString &name,
                                         const QString &table,
                                         const QString &column,
                                         const QString &collation = QString()) const;
    /**
     * What follows a column of an index so that a LIKE without regard to case can use it for a
     * prefix; empty where the column's own collation serves (the server engines compare texts
     * without regard to case).
     */
    virtual QString prefixSearchCollation() const { return QString(); }
    /**
     * Whether the program brings a database older than it needs up to date itself, by the
     * numbered upgrade steps (the server engines); on Access and the embedded files that stand
     * in for it the system manager runs the update.
     */
    virtual bool upgradesSchemaItself() const { return true; }
    /**
     * Whether making a pedigree database's tables also writes the first administrator, as the
     * shipped script does: a server database is made by its administrator (MariaDB).
     */
    virtual bool createsFirstAdministrator() const { return false; }
    /** Text as a literal of a setup script: textLiteral by default. */
    virtual QString scriptTextLiteral(const QString &text) const { return textLiteral(text); }
    /**
     * The statements a file of statements begins with, so that the session that runs it reads
     * literals as the program's own sessions do: none by default.
     */
    virtual QStringList scriptSessionStatements() const { return {}; }

    // ---- What a statement does ----

    /**
     * Whether a statement of the engine's own (one that begins neither with a read nor with a
     * standard write: SET, PRAGMA, ...) leaves every stored row and the schema as they are: it
     * reads a setting, or sets one that holds for this session only. `statement` begins at its
     * first word. By default a SET of the session's own does (not one of the server's, nor a
     * password); anything else counts as a write.
     */
    virtual bool onlySetsSession(const QString &statement) const;

    // ---- Texts within statements ----

    /** A statement written in the Access dialect as this engine runs it. */
    virtual QString statementText(const QString &accessSql) const { return accessSql; }
    /** The form in which statements written by hand for this engine are built. */
    virtual TStatementForm statementForm() const { return TStatementForm::SQLite; }
    /**
     * Text as a quoted literal: its apostrophes doubled, every other character as it is (the
     * standard form, which MariaDB sessions read too since they run with NO_BACKSLASH_ESCAPES;
     * a driver's own form would double each backslash).
     */
    QString textLiteral(const QString &text) const;
    /** Bytes as a hexadecimal literal: X'..' by default. */
    virtual QString blobLiteral(const QByteArray &bytes) const;
    /** A date-time as a quoted literal of its stored text ("yyyy-MM-dd HH:mm:ss"). */
    virtual QString dateTimeLiteral(const QDateTime &value) const;
    /** A SELECT statement cut to its first rows: LIMIT by default, TOP on SQL Server. */
    virtual QString limitedSelect(const QString &select, int rows) const;
    /**
     * An UPDATE of `table` from the rows of `joined` matched by `on`: the join before SET by
     * default (Access, MariaDB), a FROM clause after SET on SQLite and SQL Server. `where` may be
     * empty.
     */
    virtual QString updateJoined(const QString &table,
                                 const QString &joined,
                                 const QString &on,
                                 const QString &assignments,
                                 const QString &where) const;

    // ---- Statements each engine spells its own way ----

    /** The order of a family's individuals by their number, ending the statement. */
    virtual QString individualsByNumberOrder() const = 0;
    /** The highest pedigree number made of digits only, as "MaxPedNum". */
    virtual QString highestCaseNumberStatement() const = 0;
    /** The individual number as a whole number, inside MAX(...). */
    virtual QString individualNumberExpression() const = 0;
    /** The condition that a date-time column falls on the day of a bound date text. */
    virtual QString sameDayCondition(const QString &column, const QString &parameter) const;
    /**
     * The genetic test results of one individual, its id bound as ":Param": the Access text by
     * default, the portable form where Access's own cannot run.
     */
    virtual QString testResultsStatement() const;
    /**
     * Whether the stored results' statement computes risk, date and type itself (SQL Server),
     * rather than the plain columns being read and computed in code.
     */
    virtual bool computesStoredResults() const { return false; }
    /** The stored results' statement that computes risk, date and type: Access's by default. */
    virtual QString computedStoredResultsStatement() const;
    /**
     * Whether the highest case and individual numbers are read by statements meant for the
     * server, which the data module's statement hook takes while one is set (SQL Server),
     * rather than on the connection.
     */
    virtual bool highestNumbersAreServerStatements() const { return false; }
    /**
     * Whether the session is told the date order (year, month, day) before a new family's row,
     * with its date-time texts, is written (SQL Server).
     */
    virtual bool setsDateOrderBeforeWriting() const { return false; }
    /**
     * Whether the family search names a family's author from the users table, rather than by
     * the user id stored (Access and the embedded files that stand in for it).
     */
    virtual bool joinsAuthorsToUsers() const { return true; }
    /**
     * Whether a user table's small whole-number columns (TINYINT, SMALLINT) hold flags:
     * MariaDB declares its Boolean columns as TINYINT(1).
     */
    virtual bool smallIntegersAreFlags() const { return false; }
    // ---- user administration: per-engine forms (users, tools, dialogs, logs; one block each) ----
    // user logs and pedigree details
    /**
     * The condition on `Logon` for a span of the user logs, its parameters named from ":param"
     * + `firstParameter` on: the span's bounds bound as UTC stamps by default.
     */
    virtual TBoundCondition
    userLogCondition(const TUserLogSpan &span, int firstParameter, int serverVersion) const;
    // end of user logs and pedigree details
    // users
    /**
     * The statement that stores a user's password hash (":param0") for a user id (":param1"):
     * the Access text with the column bracketed by default.
     */
    virtual QString passwordHashUpdateStatement() const;
    // end of users
    // ---- end of user administration ----
};

/** The embedded SQLite files that stand in for Access: Access functions and "#date#" literals. */
class TSqliteDialect final : public TSqlDialect
{
public:
    eDBTypes kind() const override { return dbtMSAccess; }
    QString driverName() const override;
    bool isFileDatabase() const override { return true; }
    QString quoted(const QString &identifier) const override;
    QString columnType(const TColumnDef &column) const override;
    QString columnOptions(const TColumnDef &column) const override;
    int declaredTextWidth(const QSqlDatabase &db,
                          const QString &table,
                          const QString &column) const override;
    QHash<QString, QString> declaredColumnTypes(const QSqlDatabase &db,
                                                const QString &table) const override;
    QString connectOptions(const QString &requested) const override;
    QString refusalBeforeOpen(const QString &databaseName) const override;
    std::optional<QSqlError> probe(const QSqlDatabase &db) const override;
    bool setUpConnection(const QSqlDatabase &db) const override;
    QString lockWaitStatement(int milliseconds) const override;
    QString lockWaitResetStatement() const override;
    int lockWaitMs() const override;
    bool isBusyError(const QSqlError &error) const override;
    QStringList readOnlyRunStatements() const override;
    /**
     * A PRAGMA that reads a setting or a table's description, or sets one that the file does not
     * keep (query_only, busy_timeout, foreign_keys, ...); one that the file keeps
     * (user_version, journal_mode, ...) or that works on it (optimize, incremental_vacuum)
     * writes.
     */
    bool onlySetsSession(const QString &statement) const override;
    /** The handle's own answer: whether it has left autocommit mode. */
    std::optional<bool> transactionStands(const QSqlDatabase &db) const override;
    bool writesOneAtATime() const override { return true; }
    /** SQLite's LIKE uses only an index in the NOCASE collation. */
    QString prefixSearchCollation() const override { return QStringLiteral(" COLLATE NOCASE"); }
    bool upgradesSchemaItself() const override { return false; }
    bool joinsAuthorsToUsers() const override { return false; }
    QString currentTimeStatement() const override;
    QString statedColumnName(const QString &reported) const override;
    QList<TTableLink> foreignKeysTo(const QSqlDatabase &db, const QString &table) const override;
    QString statementText(const QString &accessSql) const override;
    QString updateJoined(const QString &table,
                         const QString &joined,
                         const QString &on,
                         const QString &assignments,
                         const QString &where) const override;
    QString individualsByNumberOrder() const override;
    QString highestCaseNumberStatement() const override;
    QString individualNumberExpression() const override;
    QString testResultsStatement() const override;
};

/** MariaDB and MySQL servers. */
class TMariaDbDialect final : public TSqlDialect
{
public:
    eDBTypes kind() const override { return dbtMySql; }
    QString driverName() const override;
    QString quoted(const QString &identifier) const override;
    QString quotedOutsideName(const QString &name) const override;
    QString quotedOutsideColumn(const QString &name) const override;
    QList<TTableLink> foreignKeysTo(const QSqlDatabase &db, const QString &table) const override;
    TStatementForm statementForm() const override { return TStatementForm::MariaDb; }
    QString columnType(const TColumnDef &column) const override;
    QString tableOptions() const override;
    int declaredTextWidth(const QSqlDatabase &db,
                          const QString &table,
                          const QString &column) const override;
    QHash<QString, QString> declaredColumnTypes(const QSqlDatabase &db,
                                                const QString &table) const override;
    QString lockWaitStatement(int milliseconds) const override;
    QString lockWaitResetStatement() const override;
    bool isBusyError(const QSqlError &error) const override;
    bool isConnectionLost(const QSqlError &error) const override;
    QString lockingReadSuffix() const override;
    QStringList readOnlyRunStatements() const override;
    /** START TRANSACTION commits the transaction open on the session. */
    bool readOnlyRunEndsTransaction() const override { return true; }
    QString transactionOpenStatement() const override;
    QString currentTimeStatement() const override;
    QString
    shownSource(const QString &hostName, int port, const QString &databaseName) const override;
    bool createsFirstAdministrator() const override { return true; }
    /** No first row holds a backslash, which a server mode could read as an escape. */
    QString scriptTextLiteral(const QString &text) const override;
    /** The session's sql_mode of setUpConnection. */
    QStringList scriptSessionStatements() const override;
    bool smallIntegersAreFlags() const override { return true; }
    QString passwordHashUpdateStatement() const override;
    /** Adds NO_BACKSLASH_ESCAPES to the session's sql_mode: a backslash in a literal is text. */
    bool setUpConnection(const QSqlDatabase &db) const override;
    QString individualsByNumberOrder() const override;
    QString highestCaseNumberStatement() const override;
    QString individualNumberExpression() const override;
    QString testResultsStatement() const override;
};

/** SQL Server through ODBC and FreeTDS; its tables are made by script. */
class TSqlServerDialect final : public TSqlDialect
{
public:
    eDBTypes kind() const override { return dbtSQLServer; }
    QString driverName() const override;
    bool makesTables() const override { return false; }
    QString quoted(const QString &identifier) const override;
    TStatementForm statementForm() const override { return TStatementForm::SqlServer; }
    QString columnType(const TColumnDef &column) const override;
    QString currentTimeStatement() const override;
    QString
    shownSource(const QString &hostName, int port, const QString &databaseName) const override;
    QString createIndexIfMissing(const QString &name,
                                 const QString &table,
                                 const QString &column,
                                 const QString &collation = QString()) const override;
    QString blobLiteral(const QByteArray &bytes) const override;
    QString limitedSelect(const QString &select, int rows) const override;
    QString updateJoined(const QString &table,
                         const QString &joined,
                         const QString &on,
                         const QString &assignments,
                         const QString &where) const override;
    QString individualsByNumberOrder() const override;
    QString highestCaseNumberStatement() const override;
    QString individualNumberExpression() const override;
    QString sameDayCondition(const QString &column, const QString &parameter) const override;
    QString testResultsStatement() const override;
    /** SQL Server divides whole numbers as whole numbers and counts days from 1 January 1900. */
    bool computesStoredResults() const override { return true; }
    QString computedStoredResultsStatement() const override;
    bool highestNumbersAreServerStatements() const override { return true; }
    bool setsDateOrderBeforeWriting() const override { return true; }
    /** Unicode texts: the literal after an N. */
    QString scriptTextLiteral(const QString &text) const override;
    QString savepointStatement(const QString &name) const override;
    QString rollbackToSavepointStatement(const QString &name) const override;
    QString releaseSavepointStatement(const QString &) const override { return QString(); }
    QString transactionOpenStatement() const override;
    // user logs and pedigree details: the server's own date functions
    TBoundCondition userLogCondition(const TUserLogSpan &span,
                                     int firstParameter,
                                     int serverVersion) const override;
};
