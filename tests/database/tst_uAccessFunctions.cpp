/*
 * Checks that SQL written for Access runs on an embedded SQLite database. Two parts work together:
 * functions such as CLng, DateSerial and Mid that are available on a prepared connection, and
 * rewriteAccessSql, which turns date literals and keyword-named calls into text SQLite accepts.
 * The fixture opens and prepares a database file, and eval sends single expressions through it.
 * The last test compares rewritten text only and needs no database.
 */
#include "database/uAccessFunctions.h"
#include "foundation/uClock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace accessSql;

namespace {

// One embedded database with the Access functions, shared by the cases of a test.
class AccessSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("accessSql"));
        // A file is needed because the write-ahead log checked below is not available to an
        // in-memory database.
        fDb.setDatabaseName(fDir.filePath(QStringLiteral("a.mdb")));
        ASSERT_TRUE(fDb.open());
        // The connection must be open before it is prepared, and each test relies on this step for
        // the functions and settings it checks.
        ASSERT_TRUE(prepareEmbeddedConnection(fDb));
    }
    void TearDown() override
    {
        fDb.close();
        // Assigning an empty handle releases the fixture's hold on the connection, which must
        // happen before its name is removed.
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("accessSql"));
    }

    // The value of one expression, or the error text prefixed by "error: ".
    QString eval(const QString &expression)
    {
        QSqlQuery q(fDb);
        if (!q.exec(QStringLiteral("SELECT ") + expression) || !q.next())
            return QStringLiteral("error: ") + q.lastError().text();
        const QVariant v = q.value(0);
        // A NULL is spelled out so that it differs from an empty text: Mid(NULL, 1, 1) gives
        // "NULL", while Mid('abc', 5, 1) gives "".
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

    QTemporaryDir fDir;
    QSqlDatabase fDb;
};

struct EvalCase
{
    const char *expression;
    const char *expected; // "error" for any error
};

TEST_F(AccessSql, functionsFollowAccess)
{
    // In DateSerial, month 0 is December of the year before, so month -13 of 2024 counts back to
    // November 2022, and day -1 of January 2023 is 30 December. Two-digit years split between 29,
    // which gives 2029, and 30, which gives 1930. CLng rounds before it checks the range:
    // 2147483647.4 becomes the largest 32-bit value, while 2147483648 is an error.
    const EvalCase cases[] = {
        // CLng: half to even, text read as a number, NULL passes, no number is an error.
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"CLng(-2.5)", "-2"},
        {"CLng(2.51)", "3"},
        {"CLng(' 42 ')", "42"},
        {"CLng('1e3')", "1000"},
        {"CLng('&H1F')", "31"},
        {"CLng(NULL)", "NULL"},
        {"CLng('12a')", "error"},
        {"CLng('')", "error"},
        {"CLng(2147483647.4)", "2147483647"},
        {"CLng(2147483648)", "error"},
        // IsNumeric: True is -1.
        {"IsNumeric('12')", "-1"},
        {"IsNumeric(' -1.5e2 ')", "-1"},
        {"IsNumeric(7)", "-1"},
        {"IsNumeric('12a')", "0"},
        {"IsNumeric('')", "0"},
        {"IsNumeric(NULL)", "0"},
        // DateSerial: months and days carry; two-digit years; NULL passes.
        {"DateSerial(2024, 2, 30)", "2024-03-01 00:00:00"},
        {"DateSerial(2024, 13, 1)", "2025-01-01 00:00:00"},
        {"DateSerial(2024, 0, 1)", "2023-12-01 00:00:00"},
        {"DateSerial(2024, 3, 0)", "2024-02-29 00:00:00"},
        {"DateSerial(2024, -13, 1)", "2022-11-01 00:00:00"},
        {"DateSerial(2023, 1, -1)", "2022-12-30 00:00:00"},
        {"DateSerial(29, 1, 1)", "2029-01-01 00:00:00"},
        {"DateSerial(30, 1, 1)", "1930-01-01 00:00:00"},
        {"DateSerial(NULL, 1, 1)", "NULL"},
        {"DateSerial('x', 1, 1)", "error"},
        // IIf: non-zero is true, NULL is false.
        {"IIf(-1, 'a', 'b')", "a"},
        {"IIf(0, 'a', 'b')", "b"},
        {"IIf(NULL, 'a', 'b')", "b"},
        {"IIf('True', 1, 2)", "1"},
        {"IIf(2 > 1, NULL, 'b')", "NULL"},
        // Mid, Left, Right: from 1, lengths past the end, NULL passes, bad arguments fail.
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', 4)", "def"},
        {"Mid('abc', 5, 1)", ""},
        {"Mid('abc', 0, 1)", "error"},
        {"Mid('abc', 1, -1)", "error"},
        {"Mid(NULL, 1, 1)", "NULL"},
        {"Mid('abc', 1, NULL)", "NULL"},
        {"Left('abc', 2)", "ab"},
        {"Left('abc', 9)", "abc"},
        {"Right('abc', 2)", "bc"},
        {"Right(NULL, 2)", "NULL"},
        {"Left('abc', -1)", "error"},
        {"Left(12345, 2)", "12"},
    };
    for (const EvalCase &c : cases) {
        // The rewrite comes first because LEFT and RIGHT are join keywords in SQLite, and the
        // calls need their names quoted.
        const QString got = eval(rewriteAccessSql(QString::fromUtf8(c.expression)));
        // Wrapping the text in QByteArray compares its characters, where == on two plain pointers
        // would compare addresses. Any error text is accepted.
        if (QByteArray(c.expected) == "error")
            EXPECT_TRUE(got.startsWith(QLatin1String("error")))
                << c.expression << " gave " << got.toStdString();
        else
            EXPECT_EQ(got.toStdString(), c.expected) << c.expression;
    }
}

TEST_F(AccessSql, nowIsTheClockInUtcText)
{
    // The clock stays fixed while this object lives. At this moment British clocks have just gone
    // forward, so local time there would read 02:30 and not 01:30.
    const TFixedClock clock(QDateTime(QDate(2026, 3, 29), QTime(1, 30, 5), Qt::UTC));
    EXPECT_EQ(eval(QStringLiteral("Now()")), QStringLiteral("2026-03-29 01:30:05"));
}

TEST_F(AccessSql, busyTimeoutAndWriteAheadLog)
{
    QSqlQuery q(fDb);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), kBusyTimeoutMs);
}

TEST_F(AccessSql, rewrittenLiteralsCompareWithStoredTimes)
{
    QSqlQuery q(fDb);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (d TEXT, note TEXT)")));
    // Times are stored as text, so a literal matches only if it is rewritten to the same form,
    // with midnight filled in when it has no time. The note holds the literal's own characters to
    // test that quoted text is left alone.
    ASSERT_TRUE(
        q.exec(QStringLiteral("INSERT INTO t VALUES ('2024-01-15 00:00:00', 'on #1/15/2024#')")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES ('2024-01-16 09:00:00', 'later')")));
    // The first literal becomes '2024-01-15 00:00:00' and matches d. The one inside the LIKE
    // pattern must stay as it is, or the pattern would no longer match the note.
    ASSERT_TRUE(q.exec(rewriteAccessSql(
        QStringLiteral("SELECT note FROM t WHERE d = #1/15/2024# AND note LIKE '%#1/15/2024#%'"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("on #1/15/2024#"));
    EXPECT_FALSE(q.next());
}

struct RewriteCase
{
    const char *sql;
    const char *expected;
};

TEST(AccessSqlRewrite, literalsAndKeywordCallsOutsideQuotedTextOnly)
{
    // Dates are read month first, so #1/2/99 1:05:09 PM# is 2 January 1999 at 13:05:09, and a time
    // alone falls on 1899-12-30. Left and RIGHT are quoted only before a bracket, even with a
    // space between, so LEFT JOIN and Lefty(1) stay. An impossible date such as 2/30, a missing
    // closing mark and marks around something other than a date are passed through unchanged. An
    // unclosed quote makes the rest of the text count as quoted.
    const RewriteCase cases[] = {
        {"WHERE d < #1/15/2024#", "WHERE d < '2024-01-15 00:00:00'"},
        {"WHERE d = #2024-01-15 13:05#", "WHERE d = '2024-01-15 13:05:00'"},
        {"WHERE d = #1/2/99 1:05:09 PM#", "WHERE d = '1999-01-02 13:05:09'"},
        {"WHERE d = #12:00:00 AM#", "WHERE d = '1899-12-30 00:00:00'"},
        {"WHERE d = #5-Mar-2024#", "WHERE d = '2024-03-05 00:00:00'"},
        {"x = '#1/1/2024#' OR y = #1/1/2024#", "x = '#1/1/2024#' OR y = '2024-01-01 00:00:00'"},
        {"SELECT Left(a, 2), RIGHT (b,1), 'Left(x' FROM t LEFT JOIN u ON Lefty(1)",
         "SELECT \"Left\"(a, 2), \"RIGHT\" (b,1), 'Left(x' FROM t LEFT JOIN u ON Lefty(1)"},
        {"x = 'it''s #1/1/2024#'", "x = 'it''s #1/1/2024#'"},
        {"SELECT [Date #1/1/2024#] FROM t", "SELECT [Date #1/1/2024#] FROM t"},
        {"SELECT \"a#1/1/2024#\"", "SELECT \"a#1/1/2024#\""},
        {"WHERE n = '#' AND d = #1/1/2024#", "WHERE n = '#' AND d = '2024-01-01 00:00:00'"},
        {"WHERE d = #2/30/2024#", "WHERE d = #2/30/2024#"},
        {"WHERE a # b # c", "WHERE a # b # c"},
        {"WHERE d = #1/1/2024", "WHERE d = #1/1/2024"},
        {"x = 'unterminated #1/1/2024#", "x = 'unterminated #1/1/2024#"},
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewriteAccessSql(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
}

} // namespace
