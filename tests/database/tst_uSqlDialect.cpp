/*
 * Compares the SQL texts and yes/no answers of the SQLite, MariaDB and SQL Server dialects with
 * one table of expected values, a row for an engine. A Qt driver name goes to
 * TSqlDialect::forDriver, and the object that comes back is asked for one answer after another.
 * Further tests hand the factory driver names it must refuse and run several SQLite texts on an
 * in-memory database, since a text can match the table and still fail in the engine. The last two
 * check the errors given when no dialect fits a connection or the dialect makes no tables.
 */
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The rows of kDialects fill these fields by position. Two neighbouring fields of the same type
// can change places without a compile error, so a new field must be put at the same place here and
// in the three rows. The run of flags at the end is the easiest to get wrong.
struct DialectCase
{
    const char *name;
    const char *driver;
    // The SQLite row expects dbtMSAccess, so code that knows a database by its kind sees SQLite as
    // Access.
    eDBTypes kind;
    bool file;
    bool makesTables;
    const char *quoted;    // of "Pedigrees"
    const char *shortText; // VARCHAR of 50
    const char *wideText;  // text without a width
    const char *memo;
    const char *dateTime;
    const char *blob;    // of the bytes 0x01 0xAB
    const char *limited; // the first 5 rows of "SELECT DISTINCT a FROM t;"
    // SQLite has the join condition and the filter in one WHERE, each in brackets so that an OR
    // inside either keeps its meaning. The other two engines join with INNER JOIN and filter
    // separately.
    const char *updateJoined;
    const char *sameDay;
    const char *order;
    const char *now;       // the database's own time, in UTC
    // An empty code marks an engine for which the test expects no busy answer.
    const char *busyCode;  // the native code of a row or file another session holds
    const char *lockWait;  // the lock statements' wait of 250 ms
    // SQLite shows the database text alone and MariaDB puts host and port before it. SQL Server
    // takes server and database out of the text itself, giving "s/d".
    const char *shown;     // the source of host "host", port 3307, database "SERVER=s;DATABASE=d"
    const char *scriptText;  // "O'Neil" in a setup script
    const char *resultsPart; // a part of the stored results' statement that computes
    const char *password;    // the statement that stores a password hash
    bool upgradesItself;
    bool firstAdministrator; // made with a pedigree database's tables
    bool computesResults;
    bool numbersOnServer; // the highest numbers read by server statements
    bool dateOrder;       // told before a new family's row is written
    bool authorNames;     // the family search joins the users table
    bool smallFlags;      // TINYINT and SMALLINT columns of user tables hold flags
};

// The name at the head of a row becomes part of a test name, so it must be unique and hold nothing
// but letters, digits and underscores.
const DialectCase kDialects[] = {
    {"sqlite",
     "QSQLITE",
     dbtMSAccess,
     true,
     true,
     "\"Pedigrees\"",
     "VARCHAR(50)",
     "TEXT",
     "TEXT",
     "TEXT",
     "X'01ab'",
     "SELECT DISTINCT a FROM t LIMIT 5",
     "UPDATE a SET x = b.y FROM b WHERE (a.id = b.id) AND (b.z = 1)",
     "DATE(TestDate) = :param2",
     " ORDER BY Clng(Individuals.IDNum);",
     "SELECT Now()",
     "5",
     "PRAGMA busy_timeout = 250",
     "SERVER=s;DATABASE=d",
     "'O''Neil'",
     "CDate([PedigreeObjects].[x1]+[PedigreeObjects].[pY]/10000000)",
     "UPDATE Users SET [Password] = :param0 WHERE (Users.UserID = :param1);",
     false,
     false,
     false,
     false,
     false,
     false,
     false},
    {"mariaDb",
     "QMYSQL",
     dbtMySql,
     false,
     true,
     "`Pedigrees`",
     "VARCHAR(50)",
     "VARCHAR(255)",
     "LONGTEXT",
     "DATETIME",
     "X'01ab'",
     "SELECT DISTINCT a FROM t LIMIT 5",
     "UPDATE a INNER JOIN b ON a.id = b.id SET x = b.y WHERE b.z = 1",
     "DATE(TestDate) = :param2",
     " ORDER BY CAST(Individuals.IDNum AS SIGNED INTEGER);",
     "SELECT UTC_TIMESTAMP()",
     "1205",
     "SET SESSION innodb_lock_wait_timeout = 1",
     "host:3307/SERVER=s;DATABASE=d",
     "'O''Neil'",
     "CDate([PedigreeObjects].[x1]+[PedigreeObjects].[pY]/10000000)",
     "UPDATE Users SET Users.Password = :param0 WHERE (Users.UserID = :param1);",
     true,
     true,
     false,
     false,
     false,
     true,
     true},
    {"sqlServer",
     "QODBC",
     dbtSQLServer,
     false,
     false,
     "[Pedigrees]",
     "NVARCHAR(50)",
     "NVARCHAR(255)",
     "NVARCHAR(MAX)",
     "DATETIME",
     "0x01ab",
     "SELECT DISTINCT TOP 5 a FROM t",
     "UPDATE a SET x = b.y FROM a INNER JOIN b ON a.id = b.id WHERE b.z = 1",
     "DATEDIFF(day, TestDate, :param2) = 0",
     " ORDER BY CAST(Individuals.IDNum AS INT);",
     "SELECT GETUTCDATE()",
     "",
     "",
     "s/d",
     "N'O''Neil'",
     "CAST([PedigreeObjects].[x1]-2+[PedigreeObjects].[pY]/10000000.0 AS DATETIME)",
     "UPDATE Users SET [Password] = :param0 WHERE (Users.UserID = :param1);",
     true,
     false,
     true,
     true,
     true,
     true,
     false},
};

// The fixture keeps no state. Its parameter is one row of the table, so a failure on one engine
// does not stop the tests of the others.
class SqlDialect : public ::testing::TestWithParam<DialectCase>
{
};

TEST_P(SqlDialect, writesWhatDiffersForItsEngine)
{
    const DialectCase &c = GetParam();
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDriver(q(c.driver));
    // This has to be an ASSERT because the lines below dereference the pointer. They use EXPECT,
    // so that one run lists all the differences of an engine.
    ASSERT_NE(dialect, nullptr);
    EXPECT_EQ(dialect->kind(), c.kind);
    EXPECT_EQ(dialect->isFileDatabase(), c.file);
    EXPECT_EQ(dialect->makesTables(), c.makesTables);
    EXPECT_EQ(dialect->quoted(q("Pedigrees")), q(c.quoted));
    EXPECT_EQ(dialect->columnType({"Name", eColumnType::ctText, 50}), q(c.shortText));
    // The width is left out here, so the column definition's default applies: SQLite gives TEXT,
    // the two servers a width of 255.
    EXPECT_EQ(dialect->columnType({"Name", eColumnType::ctText}), q(c.wideText));
    EXPECT_EQ(dialect->columnType({"Comments", eColumnType::ctMemo}), q(c.memo));
    EXPECT_EQ(dialect->columnType({"LockDateTime", eColumnType::ctDateTime}), q(c.dateTime));
    EXPECT_EQ(dialect->blobLiteral(QByteArray::fromHex("01ab")), q(c.blob));
    // The statement goes in with a closing semicolon and comes back without it, as LIMIT could not
    // follow one. SQL Server's TOP has to stand after DISTINCT, not directly after SELECT.
    EXPECT_EQ(dialect->limitedSelect(q("SELECT DISTINCT a FROM t;"), 5), q(c.limited));
    // The arguments are the table to change, the table to read, the join condition, the
    // assignments and the filter.
    EXPECT_EQ(dialect->updateJoined(q("a"), q("b"), q("a.id = b.id"), q("x = b.y"), q("b.z = 1")),
              q(c.updateJoined));
    EXPECT_EQ(dialect->sameDayCondition(q("TestDate"), q(":param2")), q(c.sameDay));
    EXPECT_EQ(dialect->individualsByNumberOrder(), q(c.order));
    // A leap day with one-digit month, minute and second shows that the parts are padded with
    // zeros: 13, 5, 9 gives 13:05:09.
    EXPECT_EQ(dialect->dateTimeLiteral(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))),
              q("'2024-02-29 13:05:09'"));
    EXPECT_EQ(dialect->currentTimeStatement(), q(c.now));
    EXPECT_EQ(dialect->lockWaitStatement(250), q(c.lockWait));
    // Both message texts stay empty, so the native code is what tells one of these errors from
    // another.
    const auto errorOf = [](const char *code) {
        return QSqlError(QString(), QString(), QSqlError::StatementError, q(code));
    };
    EXPECT_EQ(dialect->isBusyError(errorOf(c.busyCode)), *c.busyCode != '\0');
    EXPECT_FALSE(dialect->isBusyError(errorOf("1146"))); // no such table: no busy row
    // Standard text literals on every engine: a backslash is text (MariaDB sessions say so).
    EXPECT_EQ(dialect->textLiteral(q("O'Neil \\ x\\")), q("'O''Neil \\ x\\'"));
    EXPECT_EQ(dialect->shownSource(q("host"), 3307, q("SERVER=s;DATABASE=d")), q(c.shown));
    EXPECT_EQ(dialect->scriptTextLiteral(q("O'Neil")), q(c.scriptText));
    // This statement is long, so the test looks for the part that computes the date instead of
    // comparing the whole.
    EXPECT_TRUE(dialect->computedStoredResultsStatement().contains(q(c.resultsPart)));
    EXPECT_EQ(dialect->passwordHashUpdateStatement(), q(c.password));
    EXPECT_EQ(dialect->upgradesSchemaItself(), c.upgradesItself);
    EXPECT_EQ(dialect->createsFirstAdministrator(), c.firstAdministrator);
    EXPECT_EQ(dialect->computesStoredResults(), c.computesResults);
    EXPECT_EQ(dialect->highestNumbersAreServerStatements(), c.numbersOnServer);
    EXPECT_EQ(dialect->setsDateOrderBeforeWriting(), c.dateOrder);
    EXPECT_EQ(dialect->joinsAuthorsToUsers(), c.authorNames);
    EXPECT_EQ(dialect->smallIntegersAreFlags(), c.smallFlags);
    // The kind the data module keeps leads back to the same statements.
    EXPECT_EQ(TSqlDialect::ofKind(c.kind).individualsByNumberOrder(), q(c.order));
    // The name a dialect reports must be one that forDriver accepts, because other connections are
    // opened with it.
    EXPECT_TRUE(TSqlDialect::forDriver(dialect->driverName())->sameDriver(*dialect));
}

// The last argument names the tests after their rows, as in
// Engines/SqlDialect.writesWhatDiffersForItsEngine/mariaDb. Without it they would be numbered, and
// a failure would not say which engine it concerns.
INSTANTIATE_TEST_SUITE_P(Engines, SqlDialect, ::testing::ValuesIn(kDialects), [](const auto &info) {
    return std::string(info.param.name);
});

TEST(SqlDialectFactory, bothNamesOfTheMySqlDriverGiveTheMariaDbDialect)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDriver(q("QMARIADB"));
    ASSERT_NE(dialect, nullptr);
    EXPECT_EQ(dialect->kind(), dbtMySql);
    EXPECT_EQ(dialect->quoted(q("a")), q("`a`"));
}

TEST(SqlDialectFactory, knowsNoOtherDriver)
{
    // Names are matched whole and with their case: "QSQLITE2" and "qsqlite" are as unknown as a
    // foreign driver. The answer is a null pointer, which callers have to check.
    for (const char *driver : {"QPSQL", "QOCI", "QSQLITE2", "qsqlite", ""})
        EXPECT_EQ(TSqlDialect::forDriver(q(driver)), nullptr) << driver;
    // A kind without a dialect of its own writes as Access does.
    EXPECT_EQ(TSqlDialect::ofKind(dbtOracle).kind(), dbtMSAccess);
    EXPECT_TRUE(TSqlDialect::unknownDriverText(q("QPSQL")).contains(q("\"QPSQL\"")));
}

TEST(SqlDialectFactory, limitedSelectWithoutSelectHeadStaysAsWritten)
{
    // The limit goes in where the statement begins with SELECT. This one begins with WITH, so it
    // comes back unlimited, and the SELECT inside the brackets is left alone too.
    EXPECT_EQ(TSqlServerDialect().limitedSelect(q("WITH x AS (SELECT 1) SELECT * FROM x"), 3),
              q("WITH x AS (SELECT 1) SELECT * FROM x"));
    // The keyword is found in lower case as well and keeps its spelling.
    EXPECT_EQ(TSqlServerDialect().limitedSelect(q("select a from t"), 1),
              q("select TOP 1 a from t"));
}

// An in-memory SQLite database lives as long as its connection, and the connection name is a new
// UUID, so the tests share no tables.
class SqliteDialectRuns : public ::testing::Test
{
protected:
    SqliteDialectRuns()
        : fName(QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(fDialect.driverName(), fName);
        db.setDatabaseName(q(":memory:"));
        db.open();
    }
    // Qt wants no handle or query of a connection alive when it is removed. The queries are locals
    // of the test bodies, which have ended by then.
    ~SqliteDialectRuns() override { QSqlDatabase::removeDatabase(fName); }

    // The false keeps Qt from opening the connection here. Handles from repeated calls share one
    // connection and therefore one in-memory database.
    QSqlDatabase db() const { return QSqlDatabase::database(fName, false); }
    bool run(const QString &sql)
    {
        QSqlQuery query(db());
        return query.exec(sql);
    }

    const TSqliteDialect fDialect;
    QString fName;
};

// The texts above are only worth their table if SQLite runs them as written.
TEST_F(SqliteDialectRuns, joinedUpdateAndLimitRunAsWritten)
{
    ASSERT_TRUE(db().isOpen());
    ASSERT_TRUE(run(q("CREATE TABLE a (id INTEGER, x TEXT)")));
    ASSERT_TRUE(run(q("CREATE TABLE b (id INTEGER, y TEXT, z INTEGER)")));
    ASSERT_TRUE(run(q("INSERT INTO a VALUES (1, 'old'), (2, 'old'), (3, 'old')")));
    ASSERT_TRUE(run(q("INSERT INTO b VALUES (1, 'one', 1), (2, 'two', 0)")));
    // Row 1 matches with z = 1 and changes, row 2 matches but has z = 0, and row 3 has no partner.
    // The first two rows then read "one" and "old".
    ASSERT_TRUE(
        run(fDialect.updateJoined(q("a"), q("b"), q("a.id = b.id"), q("x = b.y"), q("b.z = 1"))));
    QSqlQuery rows(db());
    ASSERT_TRUE(rows.exec(fDialect.limitedSelect(q("SELECT x FROM a ORDER BY id;"), 2)));
    QStringList read;
    while (rows.next())
        read << rows.value(0).toString();
    EXPECT_EQ(read, (QStringList{q("one"), q("old")}));
}

// The handle answers whether the transaction still stands: a refused statement leaves it open,
// a full file ends it whole.
TEST_F(SqliteDialectRuns, theHandleTellsWhetherTheTransactionStands)
{
    ASSERT_TRUE(run(q("CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT)")));
    ASSERT_TRUE(run(q("INSERT INTO t VALUES (1, 'kept')")));
    // The answer is an optional bool. An empty one is unequal to false, so this also checks that
    // the handle gave an answer.
    EXPECT_EQ(fDialect.transactionStands(db()), false);
    ASSERT_TRUE(run(q("BEGIN")));
    EXPECT_EQ(fDialect.transactionStands(db()), true);
    ASSERT_TRUE(run(q("UPDATE t SET x = 'in the transaction'")));
    // The key 1 is taken. SQLite undoes just the failing statement on such a conflict, so the
    // transaction goes on.
    EXPECT_FALSE(run(q("INSERT INTO t VALUES (1, 'twice')")));
    EXPECT_EQ(fDialect.transactionStands(db()), true);
    QSqlQuery pages(db());
    ASSERT_TRUE(pages.exec(q("PRAGMA page_count")) && pages.next());
    // Setting the highest page count to the present one keeps the database from growing, which
    // imitates a full disk.
    ASSERT_TRUE(run(q("PRAGMA max_page_count = ") + pages.value(0).toString()));
    pages.finish();
    // 40000 characters fill about ten pages of 4096 bytes, more than is free. SQLite answers a
    // full database by rolling back the transaction, so the UPDATE above is lost as well and
    // "kept" is read again.
    EXPECT_FALSE(run(q("INSERT INTO t VALUES (2, '") + QString(40000, QLatin1Char('x')) + q("')")));
    EXPECT_EQ(fDialect.transactionStands(db()), false);
    QSqlQuery read(db());
    ASSERT_TRUE(read.exec(q("SELECT x FROM t")) && read.next());
    EXPECT_EQ(read.value(0).toString(), q("kept"));
    // A handle without a connection gives no answer, which is not the same as the answer that no
    // transaction is open.
    EXPECT_FALSE(TSqliteDialect().transactionStands(QSqlDatabase()).has_value());
}

TEST_F(SqliteDialectRuns, declaredWidthIsReadBackFromTheTable)
{
    ASSERT_TRUE(run(q("CREATE TABLE t (Name VARCHAR(50), Notes TEXT)")));
    // The column was declared as "Name", so the lookup ignores case.
    EXPECT_EQ(fDialect.declaredTextWidth(db(), q("t"), q("name")), 50);
    EXPECT_EQ(fDialect.declaredTextWidth(db(), q("t"), q("Notes")), -1);
    // A missing column gives -1 just like a column without a width, so -1 does not prove that the
    // column exists.
    EXPECT_EQ(fDialect.declaredTextWidth(db(), q("t"), q("Missing")), -1);
}

TEST(SqlDialectConnection, anEngineWithoutDialectIsAClearErrorWhenOpening)
{
    TDataConnection connection(q("DialectConnection"));
    connection.setConnectionString(q("Provider=OraOLEDB.Oracle;Data Source=orcl"));
    EXPECT_FALSE(connection.Open());
    // constFirst below needs a filled list, hence the ASSERT. The exact count also shows that the
    // failure is reported once.
    ASSERT_EQ(connection.connection().errors().size(), 1);
    EXPECT_EQ(connection.connection().errors().constFirst().description,
              q("The connection string names no database that this program can open."));
}

TEST(SqlDialectConnection, tablesAreMadeOnlyWhereTheDialectMakesThem)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The handle lives in an inner block so that it is gone before removeDatabase. It is never
        // opened: the refusal comes from the dialect and needs no server.
        QSqlDatabase db = QSqlDatabase::addDatabase(TSqlServerDialect().driverName(), name);
        QString error;
        EXPECT_FALSE(createSchema(db, eSchemaDatabase::sdPedigree, &error));
        EXPECT_EQ(error,
                  q("Tables can only be made on SQLite or MariaDB, not through ")
                      + TSqlServerDialect().driverName());
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
