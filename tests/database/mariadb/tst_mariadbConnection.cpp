/*
 * Runs the application's connection layer against a live loopback MariaDB server and checks what a
 * session opened from a MySQL-style connection string looks like. Each test first prepares its
 * tables over a plain Qt connection, drops that connection, and then connects through the
 * application's own classes. One test goes through a connections file and the data module, the
 * other sets the string directly on a data connection. The tables live in the database the server
 * fixture names, so each test clears leftovers before it starts and drops its tables at the end.
 */
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "database/uDBConnections.h"
#include "database/uInsertCommand.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An ADO value in double quotes, its own double quotes doubled.
TEST(MariaDbConnection, opensFromAMySqlStyleStringAndCountsMatchedRows)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    {
        ASSERT_TRUE(server.open(QStringLiteral("setup")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("setup")));
        // Dropping first lets the test start cleanly after a run that stopped before its own drop
        // at the end. The single TestKinds row is what the module's list is compared with later.
        for (const char *sql :
             {"DROP TABLE IF EXISTS Ethnicities, Manifestations, TestKinds, FoundRows",
              "CREATE TABLE Ethnicities (EthnicitiesID INT, EthnicityDescription TEXT, "
              "Provenance TEXT, ExternalCode TEXT)",
              "CREATE TABLE Manifestations (ManifestationID INT, Name TEXT, Colour INT)",
              "CREATE TABLE TestKinds (TestKindID INT, TestDescription TEXT)",
              "INSERT INTO TestKinds VALUES (1, 'Screening')",
              "CREATE TABLE FoundRows (a INT)",
              "INSERT INTO FoundRows VALUES (1)"}) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
    }
    // Qt wants no query or database handle alive when a connection is removed, hence the inner
    // block that ends before this call.
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fresh instance has to stand before cstFile is set, so that the path goes into this
    // test's connections and not into those used elsewhere in the process.
    const TFreshInstance<TDBConnections> connections;
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, server));
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        EXPECT_EQ(dm.PedigreeDBConnection.database().driverName(), QStringLiteral("QMYSQL"));
        EXPECT_EQ(dm.pedigreeDBType, dbtMySql);
        EXPECT_FALSE(dm.isSQLServer());
        // Nothing here asks for the list: opening the connection has already filled it from the
        // table, which holds only 'Screening'.
        EXPECT_EQ(dm.TestKinds, QStringList{QStringLiteral("Screening")});
        // A row set to the value it holds counts as affected.
        QSqlQuery q(dm.PedigreeDBConnection.database());
        // The row already holds 1. MySQL's default is to count changed rows, which would give 0;
        // counting matched rows gives 1, so an update that alters nothing can be told from one
        // that found no row.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE FoundRows SET a = 1")));
        EXPECT_EQ(q.numRowsAffected(), 1);
        ASSERT_TRUE(
            q.exec(QStringLiteral("DROP TABLE Ethnicities, Manifestations, TestKinds, FoundRows")));
    }
}

TEST(MariaDbConnection, aBackslashInALiteralIsTextAndTheBuilderRefusesOneWrittenIn)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    QStringList serverModes;
    {
        ASSERT_TRUE(server.open(QStringLiteral("plainSession")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("plainSession")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS BackslashRows")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TABLE BackslashRows (A VARCHAR(40), B VARCHAR(40))")));
        // Read over the plain connection, these are the modes the server gives by itself, the
        // baseline for the application's session below. Empty parts are skipped, so a server with
        // no modes yields an empty list and the later loop has nothing to check.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && q.next());
        serverModes = q.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plainSession"));

    TDataConnection connection(QStringLiteral("backslashConnection"));
    connection.setConnectionString(mariaDbConnectionString(server));
    ASSERT_TRUE(connection.Open());
    // Gives each row as "A|B", sorted by A so that the comparisons don't depend on storage order.
    // It uses EXPECT because gtest's ASSERT macros need a function returning void.
    const auto rows = [&connection] {
        QStringList found;
        TStatementResult read =
            connection.run(QStringLiteral("SELECT A, B FROM BackslashRows ORDER BY A"));
        EXPECT_TRUE(read.ok()) << read.error.text().toStdString();
        while (read.query.next())
            found << read.query.value(0).toString() + QLatin1Char('|')
                         + read.query.value(1).toString();
        return found;
    };

    // The session reads literals as the standard does; the server's own modes stay.
    TStatementResult mode = connection.run(QStringLiteral("SELECT @@SESSION.sql_mode"));
    ASSERT_TRUE(mode.ok() && mode.query.next());
    const QStringList modes = mode.query.value(0).toString().split(QLatin1Char(','));
    EXPECT_TRUE(modes.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")))
        << modes.join(',').toStdString();
    // The mode must be added to the server's list; a session that replaced the list would lose
    // strict mode or whatever else is set there.
    for (const QString &kept : serverModes)
        EXPECT_TRUE(modes.contains(kept)) << kept.toStdString();

    // So a backslash before the closing quote is text: the literal ends where it seems to.
    ASSERT_TRUE(
        connection.run(QStringLiteral("INSERT INTO BackslashRows (A, B) VALUES ('a\\', 'b')"))
            .ok());
    // The C++ text 'a\\' reaches the server as 'a\'. Were the backslash an escape, the quote after
    // it would not close the literal and the statement would break.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("a\\|b")});

    // Two written-in values that would make a sub-select of a session with backslash escapes:
    // the builder refuses them, and nothing reaches the server.
    TDBCommand command;
    // Joined by a comma, the two values read 'x\', ', (SELECT USER())) -- '. With backslash
    // escapes the first literal would run on to the quote that opens the second, leaving the
    // sub-select as live SQL and the rest as a comment.
    command.addStrings(QStringLiteral("A"), QStringLiteral("'x\\'"), false, false);
    command.addStrings(
        QStringLiteral("B"), QStringLiteral("', (SELECT USER())) -- '"), false, false);
    EXPECT_FALSE(command.InsertCommand(QStringLiteral("BackslashRows"), connection).ok());
    // The message has to quote the refused value, and the count of one shows that only the earlier
    // row is there.
    EXPECT_TRUE(command.errorString().contains(QStringLiteral("'x\\'")));
    EXPECT_EQ(rows().size(), 1);

    // Bound, or written in as the collecting form writes values, a backslash and an apostrophe
    // are stored as typed.
    command.resetStrings();
    // The value is three characters: c, a backslash and an apostrophe. Passing true binds it, so
    // it needs no quoting, unlike the pair above.
    command.addStrings(QStringLiteral("A"), QStringLiteral("c\\'"), true, false);
    command.addStrings(QStringLiteral("B"), QStringLiteral("d"), true, false);
    ASSERT_TRUE(command.InsertCommand(QStringLiteral("BackslashRows"), connection).ok());
    ASSERT_NE(connection.dialect(), nullptr);
    // The literal comes with its own quotes, which is why %1 stands bare in the statement while
    // 'f' is quoted.
    const QString literal = connection.dialect()->textLiteral(QStringLiteral("e\\'"));
    ASSERT_TRUE(
        connection
            .run(QStringLiteral("INSERT INTO BackslashRows (A, B) VALUES (%1, 'f')").arg(literal))
            .ok())
        << literal.toStdString();
    EXPECT_EQ(
        rows(),
        (QStringList{QStringLiteral("a\\|b"), QStringLiteral("c\\'|d"), QStringLiteral("e\\'|f")}));
    EXPECT_TRUE(connection.run(QStringLiteral("DROP TABLE BackslashRows")).ok());
}

} // namespace
