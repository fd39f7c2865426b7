/*
 * Checks which writes a check-point lets through, and how a statement is judged as one that may
 * change rows or one that cannot. The fixture builds an embedded database in a temporary folder,
 * opens a connection on it, then loads the fixture families and the rows of another family. Its
 * two tests hand that connection to the shared checks in checkpointrule, where the expectations
 * are kept. The last test needs no database: it runs a table of statements through changesRows
 * with an embedded dialect, a server dialect and none.
 */
#include "TCheckPointRuleCases.h"
#include "TFixtureFamilies.h"
#include "database/uCheckPointRule.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A connection to an embedded file holding the fixture families and the rows of another family
// beside them.
class CheckPointRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each step depends on the one before it, so all are fatal assertions: after a fatal
        // failure in SetUp, GoogleTest skips the test body.
        ASSERT_TRUE(fDir.isValid());
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        // The schema has to exist before the connection opens the file, since the loaders below
        // insert into its tables.
        ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
        // A Jet provider with an .mdb file leads to the embedded engine; the connection string
        // tests expect QSQLITE for this form.
        fConnection.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        ASSERT_TRUE(fConnection.Open());
        QSqlDatabase db = fConnection.database();
        QString error;
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        ASSERT_TRUE(checkpointrule::addRowsBesideTheFamily(db));
    }

    // Declared before fConnection, so it is destroyed after it: the connection goes first and the
    // folder with its file is removed last.
    QTemporaryDir fDir;
    TDataConnection fConnection{QStringLiteral("PedigreeDBConnection")};
};

TEST_F(CheckPointRule, takesTheFamilysRowsAndNewListRowsAndRefusesEveryOtherWrite)
{
    checkpointrule::expectTheRuleOfTheTable(fConnection);
}

TEST_F(CheckPointRule, readsAndSettingsOfTheSessionRunInsideIt)
{
    checkpointrule::expectReadsRunInsideACheckPoint(fConnection, false);
}

// Whether a statement may change a row, as each engine's dialect reads it: what changes none
// runs beside a check-point; what may, or what cannot be read, is judged by its rows.
TEST(StatementEffects, readsAndSessionSettingsChangeNoRowAndEverythingElseMay)
{
    // The same text can be harmless on one engine and unknown to the other, so both dialects judge
    // each row of the table.
    const std::unique_ptr<TSqlDialect> embedded = TSqlDialect::forDriver(QStringLiteral("QSQLITE"));
    const std::unique_ptr<TSqlDialect> server = TSqlDialect::forDriver(QStringLiteral("QMYSQL"));
    ASSERT_TRUE(embedded && server);
    struct Case
    {
        const char *sql;
        bool changesOnEmbedded;
        bool changesOnServer;
    };
    const Case cases[] = {
        {"SELECT * FROM Pedigrees", false, false},
        {"-- the families\nSELECT * FROM Pedigrees", false, false},
        {"/* first */ /* second */ SELECT 1;", false, false},
        {"(SELECT 1) UNION (SELECT 2)", false, false},
        {"SELECT 'DELETE FROM Users' AS Words", false, false},
        {"SELECT * FROM Pedigrees FOR UPDATE", false, false},
        {"WITH f AS (SELECT 1 AS n) SELECT n FROM f", false, false},
        {"WITH RECURSIVE f(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM f WHERE n < 3) SELECT n "
         "FROM f",
         false,
         false},
        {"SHOW TABLES", false, false},
        {"EXPLAIN SELECT 1", false, false},
        {"PRAGMA query_only = 1", false, true},
        {"pragma busy_timeout=3000", false, true},
        {"PRAGMA table_info(Individuals)", false, true},
        {"PRAGMA user_version", false, true},
        {"PRAGMA user_version = 7", true, true},
        {"PRAGMA user_version(7)", true, true},
        {"PRAGMA main.user_version = 7", true, true},
        {"PRAGMA journal_mode = DELETE", true, true},
        {"PRAGMA optimize", true, true},
        {"SET SESSION innodb_lock_wait_timeout = 3", false, false},
        {"SET GLOBAL innodb_lock_wait_timeout = 3", true, true},
        {"SET PASSWORD = PASSWORD('secret')", true, true},
        {"WITH f AS (SELECT 10011 AS id) DELETE FROM Individuals WHERE InternalIndividualID IN "
         "(SELECT id FROM f)",
         true,
         true},
        {"WITH f AS (SELECT 552 AS id) INSERT INTO Ethnicities (EthnicitiesID) SELECT id FROM f",
         true,
         true},
        {"SELECT * INTO Copied FROM Pedigrees", true, true},
        {"SELECT 1; DELETE FROM Users", true, true},
        {"/*! DELETE FROM Users */ SELECT 1", true, true},
        {"START TRANSACTION READ ONLY", true, true},
        {"COMMIT", true, true},
        {"  update Individuals SET Surname = 'Other'", true, true},
        {"CREATE TABLE Extra (Value INTEGER)", true, true},
    };
    for (const Case &c : cases) {
        // Adds the statement to the message of a failure in either expectation below.
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(changesRows(sql, embedded.get()), c.changesOnEmbedded);
        EXPECT_EQ(changesRows(sql, server.get()), c.changesOnServer);
    }
    // Without an engine only the reads are known.
    EXPECT_TRUE(changesRows(QStringLiteral("PRAGMA query_only = 1"), nullptr));
    EXPECT_FALSE(changesRows(QStringLiteral("SELECT 1"), nullptr));
}

} // namespace
