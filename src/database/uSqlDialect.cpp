#include "database/uSqlDialect.h"

#include "database/uAccessFunctions.h"
#include "database/uConnectionString.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeInfoQueries.h"
#include "database/uTestResultQueries.h"
#include "database/uUserTables.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <algorithm>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kMySqlDriver = QStringLiteral("QMYSQL");
// Qt's other name for the same MySQL and MariaDB client driver.
const QString kMariaDbDriver = QStringLiteral("QMARIADB");
const QString kOdbcDriver = QStringLiteral("QODBC");

int textWidth(const TColumnDef &column)
{
    return column.width > 0 ? column.width : kDefaultTextWidth;
}

// The server engines differ only in the names of their text, long text, real and binary types.
struct TServerTypes
{
    const char *text; // takes the width in parentheses
    const char *memo;
    const char *real;
    const char *blob;
};

QString serverColumnType(const TColumnDef &column, const TServerTypes &types)
{
    switch (column.type) {
    case eColumnType::ctInteger:
        return QStringLiteral("INT");
    case eColumnType::ctFlag:
        return QStringLiteral("SMALLINT");
    case eColumnType::ctText:
    case eColumnType::ctDateText:
        return QStringLiteral("%1(%2)").arg(QString::fromLatin1(types.text)).arg(textWidth(column));
    case eColumnType::ctMemo:
        return QString::fromLatin1(types.memo);
    case eColumnType::ctReal:
        return QString::fromLatin1(types.real);
    case eColumnType::ctDateTime:
        return QStringLiteral("DATETIME");
    case eColumnType::ctBlob:
        return QString::fromLatin1(types.blob);
    }
    return QString();
}

// "SELECT [DISTINCT] rest" split after its head, so that TOP can stand behind it.
qsizetype selectHeadLength(const QString &select)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*SELECT\s+(DISTINCT\s+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(select);
    return match.hasMatch() ? match.capturedEnd() : -1;
}

QString withoutSemicolon(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

QString whereClause(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// A name between two quote characters, each of them within it doubled.
QString quotedWith(const QString &name, QChar quote)
{
    return quote + QString(name).replace(quote, QString(2, quote)) + quote;
}

// The session mode in which a MariaDB server reads literals as the standard reads them: a
// backslash is text, never an escape that could end a literal early. The server's other modes
// stay.
const QString kStandardLiteralsMode =
    QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                   "'NO_BACKSLASH_ESCAPES')");

} // namespace

// ---- The factory ----

std::unique_ptr<TSqlDialect> TSqlDialect::forDriver(const QString &driver)
{
    if (driver == kSqliteDriver)
        return std::make_unique<TSqliteDialect>();
    if (driver == kMySqlDriver || driver == kMariaDbDriver)
        return std::make_unique<TMariaDbDialect>();
    if (driver == kOdbcDriver)
        return std::make_unique<TSqlServerDialect>();
    return nullptr;
}

std::unique_ptr<TSqlDialect> TSqlDialect::forDatabase(const QSqlDatabase &db)
{
    return forDriver(db.driverName());
}

const TSqlDialect &TSqlDialect::ofKind(eDBTypes kind)
{
    static const TSqliteDialect access;
    static const TMariaDbDialect mariaDb;
    static const TSqlServerDialect sqlServer;
    switch (kind) {
    case dbtMySql:
        return mariaDb;
    case dbtSQLServer:
        return sqlServer;
    case dbtMSAccess:
    case dbtOracle:
        break;
    }
    return access;
}

QString TSqlDialect::unknownDriverText(const QString &driver)
{
    return QStringLiteral("The database driver \"%1\" is not one this program can work with.")
        .arg(driver);
}

QString TSqlDialect::nameKey(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            key += c;
    }
    key = key.toCaseFolded();
    key.replace(QChar(0x00DF), QLatin1String("ss"));
    qsizetype end = key.size();
    while (end > 0 && key.at(end - 1) == QLatin1Char(' '))
        --end;
    key.truncate(end);
    return key;
}

bool TSqlDialect::sameDatabase(const QSqlDatabase &a, const QSqlDatabase &b)
{
    return a.driverName() == b.driverName() && a.databaseName() == b.databaseName()
           && a.hostName() == b.hostName() && a.port() == b.port();
}

// ---- What most engines share ----

QString TSqlDialect::columnOptions(const TColumnDef &) const
{
    return QString();
}

int TSqlDialect::declaredTextWidth(const QSqlDatabase &db,
                                   const QString &table,
                                   const QString &column) const
{
    return reportedTextWidth(db, table, column);
}

int TSqlDialect::reportedTextWidth(const QSqlDatabase &db,
                                   const QString &table,
                                   const QString &column)
{
    const QSqlRecord record = db.record(table);
    const int index = record.indexOf(column);
    return index >= 0 && record.field(index).length() > 0 ? record.field(index).length() : -1;
}

QString TSqlDialect::refusalBeforeOpen(const QString &) const
{
    return QString();
}

std::optional<QSqlError> TSqlDialect::probe(const QSqlDatabase &) const
{
    return std::nullopt;
}

bool TSqlDialect::setUpConnection(const QSqlDatabase &) const
{
    return true;
}

QString TSqlDialect::lockWaitStatement(int) const
{
    return QString();
}

bool TSqlDialect::isBusyError(const QSqlError &) const
{
    return false;
}

bool TSqlDialect::isConnectionLost(const QSqlError &) const
{
    return false;
}

QDateTime TSqlDialect::databaseNow(const QSqlDatabase &db)
{
    const std::unique_ptr<TSqlDialect> dialect = forDatabase(db);
    if (!dialect || !db.isOpen())
        return {};
    QSqlQuery query(db);
    if (!query.exec(dialect->currentTimeStatement()) || !query.next())
        return {};
    const QVariant value = query.value(0);
    QDateTime time;
    if (value.typeId() == QMetaType::QDateTime) {
        time = value.toDateTime();
    } else {
        // The stored text form: a time at midnight may be written as the date alone.
        const QString text = value.toString().trimmed();
        time = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!time.isValid())
            time = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                             QTime(0, 0));
    }
    if (!time.isValid())
        return {};
    // The engines answer a time without a zone: it is UTC by the statement.
    return QDateTime(time.date(), time.time(), QTimeZone::utc());
}

QString TSqlDialect::createIndexIfMissing(const QString &name,
                                          const QString &table,
                                          const QString &column,
                                          const QString &collation) const
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3%4)")
        .arg(quoted(name), quoted(table), quoted(column), collation);
}

QString TSqlDialect::textLiteral(const QString &text) const
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TSqlDialect::blobLiteral(const QByteArray &bytes) const
{
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

QString TSqlDialect::dateTimeLiteral(const QDateTime &value) const
{
    return QLatin1Char('\'') + accessSql::dateTimeText(value) + QLatin1Char('\'');
}

bool TSqlDialect::onlySetsSession(const QString &statement) const
{
    // A server's own settings and its users' passwords are kept beyond the session.
    static const QRegularExpression set(QStringLiteral("^SET\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression server(
        QStringLiteral("\\b(GLOBAL|PERSIST|PERSIST_ONLY|PASSWORD)\\b|@@GLOBAL\\s*\\."),
        QRegularExpression::CaseInsensitiveOption);
    return statement.contains(set) && !statement.contains(server);
}

QString TSqlDialect::savepointStatement(const QString &name) const
{
    return QStringLiteral("SAVEPOINT ") + name;
}

QString TSqlDialect::rollbackToSavepointStatement(const QString &name) const
{
    return QStringLiteral("ROLLBACK TO SAVEPOINT ") + name;
}

QString TSqlDialect::releaseSavepointStatement(const QString &name) const
{
    return QStringLiteral("RELEASE SAVEPOINT ") + name;
}

std::optional<bool> TSqlDialect::transactionStands(const QSqlDatabase &db) const
{
    const QString sql = transactionOpenStatement();
    if (sql.isEmpty() || !db.isOpen())
        return std::nullopt;
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return std::nullopt;
    bool isNumber = false;
    const int open = query.value(0).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return open != 0;
}

QString TSqlDialect::limitedSelect(const QString &select, int rows) const
{
    return withoutSemicolon(select) + QStringLiteral(" LIMIT ") + QString::number(rows);
}

QString TSqlDialect::updateJoined(const QString &table,
                                  const QString &joined,
                                  const QString &on,
                                  const QString &assignments,
                                  const QString &where) const
{
    return QStringLiteral("UPDATE %1 INNER JOIN %2 ON %3 SET %4")
               .arg(table, joined, on, assignments)
           + whereClause(where);
}

QString TSqlDialect::sameDayCondition(const QString &column, const QString &parameter) const
{
    return QStringLiteral("DATE(%1) = %2").arg(column, parameter);
}

QString TSqlDialect::shownSource(const QString &, int, const QString &databaseName) const
{
    return databaseName;
}

QString TSqlDialect::quotedOutsideName(const QString &name) const
{
    return quotedWith(name, QLatin1Char('"'));
}

QString TSqlDialect::quotedOutsideColumn(const QString &name) const
{
    if (name.contains(QLatin1Char(']')))
        return QString();
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QList<TTableLink> TSqlDialect::foreignKeysTo(const QSqlDatabase &, const QString &) const
{
    return {};
}

QList<TTableLink> TSqliteDialect::foreignKeysTo(const QSqlDatabase &db, const QString &table) const
{
    // Every table's foreign keys, kept where they refer to this table.
    QList<TTableLink> links;
    for (const QString &other : db.tables(QSql::Tables)) {
        QSqlQuery query(db);
        if (other.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            || !query.exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(other))))
            continue;
        while (query.next())
            if (query.value(QStringLiteral("table")).toString().compare(table, Qt::CaseInsensitive)
                == 0)
                links << TTableLink{other,
                                    query.value(QStringLiteral("to")).toString(),
                                    query.value(QStringLiteral("from")).toString()};
    }
    std::stable_sort(links.begin(), links.end(), [](const TTableLink &a, const TTableLink &b) {
        return a.foreignTable.compare(b.foreignTable, Qt::CaseInsensitive) < 0;
    });
    return links;
}

QList<TTableLink> TMariaDbDialect::foreignKeysTo(const QSqlDatabase &db, const QString &table) const
{
    QList<TTableLink> links;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT TABLE_NAME, REFERENCED_COLUMN_NAME, COLUMN_NAME FROM "
                       "INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
                       "REFERENCED_TABLE_NAME = ? ORDER BY TABLE_NAME, COLUMN_NAME"));
    query.addBindValue(table);
    if (query.exec())
        while (query.next())
            links << TTableLink{
                query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    return links;
}

QString TMariaDbDialect::quotedOutsideName(const QString &name) const
{
    return quotedWith(name, QLatin1Char('`'));
}

QString TMariaDbDialect::quotedOutsideColumn(const QString &name) const
{
    return quotedWith(name, QLatin1Char('`'));
}

QStringList TMariaDbDialect::scriptSessionStatements() const
{
    return {kStandardLiteralsMode + QLatin1Char(';')};
}

QString TSqliteDialect::statedColumnName(const QString &reported) const
{
    static const QRegularExpression suffix(QStringLiteral("^(.+):[0-9]+$"));
    const QRegularExpressionMatch match = suffix.match(reported);
    return match.hasMatch() ? match.captured(1) : reported;
}

// ---- SQLite, standing in for Access ----

QString TSqliteDialect::driverName() const
{
    return kSqliteDriver;
}

QString TSqliteDialect::quoted(const QString &identifier) const
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString TSqliteDialect::columnType(const TColumnDef &column) const
{
    switch (column.type) {
    case eColumnType::ctInteger:
        return QStringLiteral("INTEGER");
    case eColumnType::ctFlag:
        return QStringLiteral("SMALLINT");
    case eColumnType::ctText:
    case eColumnType::ctDateText:
        if (column.width <= 0)
            return QStringLiteral("TEXT");
        return QStringLiteral("VARCHAR(%1)").arg(column.width);
    case eColumnType::ctMemo:
    case eColumnType::ctDateTime:
        return QStringLiteral("TEXT");
    case eColumnType::ctReal:
        return QStringLiteral("REAL");
    case eColumnType::ctBlob:
        return QStringLiteral("BLOB");
    }
    return QString();
}

QString TSqliteDialect::columnOptions(const TColumnDef &column) const
{
    // User ids compare without regard to case, as the server engines compare every text.
    if (QString::fromLatin1(column.name).compare(QStringLiteral("UserID"), Qt::CaseInsensitive)
        == 0)
        return QStringLiteral(" COLLATE NOCASE");
    return QString();
}

int TSqliteDialect::declaredTextWidth(const QSqlDatabase &db,
                                      const QString &table,
                                      const QString &column) const
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    q.addBindValue(column);
    if (!q.exec() || !q.next())
        return -1;
    static const QRegularExpression width(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    const QRegularExpressionMatch match = width.match(q.value(0).toString());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString TSqliteDialect::connectOptions(const QString &) const
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(accessSql::kBusyTimeoutMs);
}

QString TSqliteDialect::refusalBeforeOpen(const QString &databaseName) const
{
    // Opening a missing file would make an empty database.
    if (!QFileInfo(databaseName).isFile())
        return QStringLiteral("The database file \"%1\" does not exist.").arg(databaseName);
    return QString();
}

std::optional<QSqlError> TSqliteDialect::probe(const QSqlDatabase &db) const
{
    // SQLite opens any file lazily; a file that is no SQLite database (an Access file of an
    // older installation) fails here instead of later.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return probe.lastError();
    return std::nullopt;
}

bool TSqliteDialect::setUpConnection(const QSqlDatabase &db) const
{
    return accessSql::prepareEmbeddedConnection(db);
}

QString TSqliteDialect::lockWaitStatement(int milliseconds) const
{
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, milliseconds));
}

int TSqliteDialect::lockWaitMs() const
{
    // The embedded files keep the busy timeout of every connection.
    return accessSql::kBusyTimeoutMs;
}

QString TSqliteDialect::lockWaitResetStatement() const
{
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(accessSql::kBusyTimeoutMs);
}

bool TSqliteDialect::isBusyError(const QSqlError &error) const
{
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

QStringList TSqliteDialect::readOnlyRunStatements() const
{
    return {QStringLiteral("PRAGMA query_only = 1"), QStringLiteral("PRAGMA query_only = 0")};
}

namespace {

// The PRAGMAs whose value holds for the connection that sets it: the file keeps none of them.
const QStringList kSessionPragmas{QStringLiteral("analysis_limit"),
                                  QStringLiteral("automatic_index"),
                                  QStringLiteral("busy_timeout"),
                                  QStringLiteral("cache_size"),
                                  QStringLiteral("cache_spill"),
                                  QStringLiteral("case_sensitive_like"),
                                  QStringLiteral("cell_size_check"),
                                  QStringLiteral("checkpoint_fullfsync"),
                                  QStringLiteral("count_changes"),
                                  QStringLiteral("defer_foreign_keys"),
                                  QStringLiteral("empty_result_callbacks"),
                                  QStringLiteral("foreign_keys"),
                                  QStringLiteral("full_column_names"),
                                  QStringLiteral("fullfsync"),
                                  QStringLiteral("hard_heap_limit"),
                                  QStringLiteral("ignore_check_constraints"),
                                  QStringLiteral("journal_size_limit"),
                                  QStringLiteral("legacy_alter_table"),
                                  QStringLiteral("locking_mode"),
                                  QStringLiteral("max_page_count"),
                                  QStringLiteral("mmap_size"),
                                  QStringLiteral("query_only"),
                                  QStringLiteral("read_uncommitted"),
                                  QStringLiteral("recursive_triggers"),
                                  QStringLiteral("reverse_unordered_selects"),
                                  QStringLiteral("secure_delete"),
                                  QStringLiteral("short_column_names"),
                                  QStringLiteral("shrink_memory"),
                                  QStringLiteral("soft_heap_limit"),
                                  QStringLiteral("synchronous"),
                                  QStringLiteral("temp_store"),
                                  QStringLiteral("threads"),
                                  QStringLiteral("trusted_schema"),
                                  QStringLiteral("wal_autocheckpoint")};
// The PRAGMAs that read the schema's description or check the file, given what to read.
const QStringList kReadingPragmas{QStringLiteral("foreign_key_check"),
                                  QStringLiteral("foreign_key_list"),
                                  QStringLiteral("index_info"),
                                  QStringLiteral("index_list"),
                                  QStringLiteral("index_xinfo"),
                                  QStringLiteral("integrity_check"),
                                  QStringLiteral("quick_check"),
                                  QStringLiteral("table_info"),
                                  QStringLiteral("table_list"),
                                  QStringLiteral("table_xinfo")};
// The PRAGMAs that work on the file when they are merely named.
const QStringList kActingPragmas{QStringLiteral("incremental_vacuum"),
                                 QStringLiteral("optimize"),
                                 QStringLiteral("wal_checkpoint")};

} // namespace

bool TSqliteDialect::onlySetsSession(const QString &statement) const
{
    static const QRegularExpression pragma(
        QStringLiteral("^PRAGMA\\s+(?:\\w+\\s*\\.\\s*)?(\\w+)\\s*(.?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pragma.match(statement);
    if (!match.hasMatch())
        return TSqlDialect::onlySetsSession(statement);
    const QString name = match.captured(1).toLower();
    const QString given = match.captured(2);
    if (kSessionPragmas.contains(name))
        return true;
    // Named alone, a PRAGMA answers its value; given one ("= 7" or "(7)") it keeps it.
    if (given.isEmpty())
        return !kActingPragmas.contains(name);
    return given == QLatin1String("(") && kReadingPragmas.contains(name);
}

std::optional<bool> TSqliteDialect::transactionStands(const QSqlDatabase &db) const
{
    return accessSql::embeddedTransactionOpen(db);
}

QString TSqliteDialect::currentTimeStatement() const
{
    // One computer: the program's own clock, which the registered Now() reads, in UTC.
    return QStringLiteral("SELECT Now()");
}

QString TSqliteDialect::statementText(const QString &accessSql) const
{
    return accessSql::rewriteAccessSql(accessSql);
}

QString TSqliteDialect::updateJoined(const QString &table,
                                     const QString &joined,
                                     const QString &on,
                                     const QString &assignments,
                                     const QString &where) const
{
    const QString condition = where.isEmpty() ? on : QStringLiteral("(%1) AND (%2)").arg(on, where);
    return QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4")
        .arg(table, assignments, joined, condition);
}

QString TSqliteDialect::individualsByNumberOrder() const
{
    return QStringLiteral(" ORDER BY Clng(Individuals.IDNum);");
}

QString TSqliteDialect::highestCaseNumberStatement() const
{
    return QStringLiteral("SELECT MAX(CAST(UserPedigreeID AS INTEGER)) as MaxPedNum FROM "
                          "Pedigrees WHERE UserPedigreeID <> '' AND UserPedigreeID NOT GLOB "
                          "'*[^0-9]*';");
}

QString TSqliteDialect::individualNumberExpression() const
{
    return QStringLiteral("clng(IDNum)");
}

// ---- MariaDB ----

QString TMariaDbDialect::driverName() const
{
    return kMySqlDriver;
}

QString TMariaDbDialect::quoted(const QString &identifier) const
{
    return QLatin1Char('`') + identifier + QLatin1Char('`');
}

QString TMariaDbDialect::columnType(const TColumnDef &column) const
{
    return serverColumnType(column, {"VARCHAR", "LONGTEXT", "DOUBLE", "LONGBLOB"});
}

QString TMariaDbDialect::tableOptions() const
{
    return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

int TMariaDbDialect::declaredTextWidth(const QSqlDatabase &db,
                                       const QString &table,
                                       const QString &column) const
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM "
                             "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = ? AND COLUMN_NAME = ?"));
    q.addBindValue(table);
    q.addBindValue(column);
    if (!q.exec() || !q.next())
        return -1;
    const QString type = q.value(0).toString().toLower();
    const bool sized = type == QLatin1String("varchar") || type == QLatin1String("char");
    return sized ? q.value(1).toInt() : -1;
}

bool TMariaDbDialect::setUpConnection(const QSqlDatabase &db) const
{
    // Literals are read as the standard reads them, as on every other engine.
    QSqlQuery query(db);
    return query.exec(kStandardLiteralsMode);
}

QString TMariaDbDialect::lockWaitStatement(int milliseconds) const
{
    return QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1")
        .arg(qMax(1, (milliseconds + 999) / 1000));
}

QString TMariaDbDialect::lockWaitResetStatement() const
{
    return QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

bool TMariaDbDialect::isBusyError(const QSqlError &error) const
{
    // ER_LOCK_WAIT_TIMEOUT and ER_LOCK_DEADLOCK.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("1205") || code == QLatin1String("1213");
}

bool TMariaDbDialect::isConnectionLost(const QSqlError &error) const
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED and ER_CONNECTION_KILLED.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013")
           || code == QLatin1String("2055") || code == QLatin1String("1927");
}

QString TMariaDbDialect::lockingReadSuffix() const
{
    return QStringLiteral(" FOR UPDATE");
}

QStringList TMariaDbDialect::readOnlyRunStatements() const
{
    // A statement that writes fails in a read-only transaction.
    return {QStringLiteral("START TRANSACTION READ ONLY"), QStringLiteral("COMMIT")};
}

QString TMariaDbDialect::transactionOpenStatement() const
{
    // The server's own flag: a deadlock's victim, for one, has its whole transaction rolled back.
    return QStringLiteral("SELECT @@in_transaction");
}

QString TMariaDbDialect::currentTimeStatement() const
{
    return QStringLiteral("SELECT UTC_TIMESTAMP()");
}

QString TMariaDbDialect::individualsByNumberOrder() const
{
    return QStringLiteral(" ORDER BY CAST(Individuals.IDNum AS SIGNED INTEGER);");
}

QString TMariaDbDialect::highestCaseNumberStatement() const
{
    return QStringLiteral("SELECT MAX(CAST(UserPedigreeID AS SIGNED INTEGER)) as MaxPedNum "
                          "FROM Pedigrees WHERE UserPedigreeID REGEXP '^[0-9]+$';");
}

QString TMariaDbDialect::individualNumberExpression() const
{
    return QStringLiteral("CAST(IDNum as SIGNED INTEGER)");
}

QString
TMariaDbDialect::shownSource(const QString &hostName, int port, const QString &databaseName) const
{
    QString shown = hostName;
    if (port > 0)
        shown += QLatin1Char(':') + QString::number(port);
    return shown.isEmpty() ? databaseName : shown + QLatin1Char('/') + databaseName;
}

QString TMariaDbDialect::scriptTextLiteral(const QString &text) const
{
    // MariaDB reads a backslash in a literal as an escape unless told otherwise; no first row
    // holds one, and none may be shipped that would read differently under some server mode.
    Q_ASSERT(!text.contains(QLatin1Char('\\')));
    return textLiteral(text);
}

// ---- SQL Server ----

QString TSqlServerDialect::driverName() const
{
    return kOdbcDriver;
}

QString TSqlServerDialect::quoted(const QString &identifier) const
{
    return QLatin1Char('[') + identifier + QLatin1Char(']');
}

QString TSqlServerDialect::columnType(const TColumnDef &column) const
{
    return serverColumnType(column, {"NVARCHAR", "NVARCHAR(MAX)", "FLOAT", "VARBINARY(MAX)"});
}

QString TSqlServerDialect::currentTimeStatement() const
{
    return QStringLiteral("SELECT GETUTCDATE()");
}

QString TSqlServerDialect::createIndexIfMissing(const QString &name,
                                                const QString &table,
                                                const QString &column,
                                                const QString &collation) const
{
    // The name is the schema's own, never outside input.
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = '%1' AND "
                          "object_id = OBJECT_ID('%2')) CREATE INDEX %3 ON %4 (%5%6)")
        .arg(name, table, quoted(name), quoted(table), quoted(column), collation);
}

QString TSqlServerDialect::blobLiteral(const QByteArray &bytes) const
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
}

QString TSqlServerDialect::limitedSelect(const QString &select, int rows) const
{
    const QString text = withoutSemicolon(select);
    const qsizetype head = selectHeadLength(text);
    if (head < 0)
        return text;
    return text.left(head) + QStringLiteral("TOP %1 ").arg(rows) + text.mid(head);
}

QString TSqlServerDialect::updateJoined(const QString &table,
                                        const QString &joined,
                                        const QString &on,
                                        const QString &assignments,
                                        const QString &where) const
{
    return QStringLiteral("UPDATE %1 SET %2 FROM %1 INNER JOIN %3 ON %4")
               .arg(table, assignments, joined, on)
           + whereClause(where);
}

QString TSqlServerDialect::individualsByNumberOrder() const
{
    return QStringLiteral(" ORDER BY CAST(Individuals.IDNum AS INT);");
}

QString TSqlServerDialect::highestCaseNumberStatement() const
{
    return QStringLiteral("SELECT MAX(CAST(UserPedigreeID AS INT)) as MaxPedNum FROM Pedigrees "
                          "WHERE UserPedigreeID <> '' AND UserPedigreeID NOT LIKE '%[^0-9]%';");
}

QString TSqlServerDialect::individualNumberExpression() const
{
    return QStringLiteral("CAST(IDNum as Int)");
}

QString TSqlServerDialect::sameDayCondition(const QString &column, const QString &parameter) const
{
    return QStringLiteral("DATEDIFF(day, %1, %2) = 0").arg(column, parameter);
}

QString TSqlServerDialect::shownSource(const QString &, int, const QString &databaseName) const
{
    // The database name is the ODBC text the connection string was turned into.
    // Another make's driver may name a data source, or only a database file.
    const TConnectionItems odbc = TConnectionItems::parse(databaseName);
    const QString server = odbc.valueOf({"SERVER", "DSN"});
    const QString database = odbc.valueOf({"DATABASE"});
    if (server.isEmpty())
        return database;
    return database.isEmpty() ? server : server + QLatin1Char('/') + database;
}

QString TSqlServerDialect::savepointStatement(const QString &name) const
{
    return QStringLiteral("SAVE TRANSACTION ") + name;
}

QString TSqlServerDialect::rollbackToSavepointStatement(const QString &name) const
{
    return QStringLiteral("ROLLBACK TRANSACTION ") + name;
}

QString TSqlServerDialect::transactionOpenStatement() const
{
    return QStringLiteral("SELECT @@TRANCOUNT");
}

QString TSqlServerDialect::scriptTextLiteral(const QString &text) const
{
    return QLatin1Char('N') + textLiteral(text);
}

namespace {

// The rows of a statement bound with the table's name, read as (column, type) pairs.
QHash<QString, QString>
columnTypesFrom(const QSqlDatabase &db, const QString &sql, const QString &table)
{
    QHash<QString, QString> types;
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return types;
    q.addBindValue(table);
    if (!q.exec())
        return types;
    while (q.next())
        types.insert(q.value(0).toString().toUpper(), q.value(1).toString().trimmed().toUpper());
    return types;
}

} // namespace

QHash<QString, QString> TSqlDialect::declaredColumnTypes(const QSqlDatabase &db,
                                                         const QString &table) const
{
    return columnTypesFrom(db,
                           QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM "
                                          "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?"),
                           table);
}

QHash<QString, QString> TSqliteDialect::declaredColumnTypes(const QSqlDatabase &db,
                                                            const QString &table) const
{
    return columnTypesFrom(
        db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), table);
}

QHash<QString, QString> TMariaDbDialect::declaredColumnTypes(const QSqlDatabase &db,
                                                             const QString &table) const
{
    return columnTypesFrom(db,
                           QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM "
                                          "information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND TABLE_NAME = ?"),
                           table);
}

// ---- statements of genetic test results ----

QString TSqlDialect::testResultsStatement() const
{
    return accessTestResultsStatement();
}

QString TSqliteDialect::testResultsStatement() const
{
    return portableTestResultsStatement();
}

QString TMariaDbDialect::testResultsStatement() const
{
    return portableTestResultsStatement();
}

QString TSqlServerDialect::testResultsStatement() const
{
    return sqlServerTestResultsStatement();
}

// ---- end of statements of genetic test results ----

// ---- statements of stored results ----

QString TSqlDialect::computedStoredResultsStatement() const
{
    return accessStoredResultsStatement();
}

QString TSqlServerDialect::computedStoredResultsStatement() const
{
    return sqlServerStoredResultsStatement();
}

// ---- end of statements of stored results ----

// ---- user logs and pedigree details ----

TBoundCondition TSqlDialect::userLogCondition(const TUserLogSpan &span,
                                              int firstParameter,
                                              int /*serverVersion*/) const
{
    return boundUserLogCondition(span, firstParameter);
}

TBoundCondition TSqlServerDialect::userLogCondition(const TUserLogSpan &span,
                                                    int /*firstParameter*/,
                                                    int serverVersion) const
{
    return {sqlServerUserLogCondition(span, serverVersion), {}};
}

// ---- end of user logs and pedigree details ----

// ---- users ----

QString TSqlDialect::passwordHashUpdateStatement() const
{
    // SQLite takes no table name before the column that SET assigns.
    return QStringLiteral("UPDATE Users SET [Password] = :param0 WHERE (Users.UserID = :param1);");
}

QString TMariaDbDialect::passwordHashUpdateStatement() const
{
    // MySQL and MariaDB do not take Access's bracketed names.
    return QStringLiteral("UPDATE Users SET Users.Password = :param0 WHERE (Users.UserID = "
                          ":param1);");
}

// ---- end of users ----
