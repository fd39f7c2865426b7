#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"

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
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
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
        EXPECT_EQ(dm.TestKinds, QStringList{QStringLiteral("Screening")});
        // A row set to the value it holds counts as affected.
        QSqlQuery q(dm.PedigreeDBConnection.database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE FoundRows SET a = 1")));
        EXPECT_EQ(q.numRowsAffected(), 1);
        ASSERT_TRUE(
            q.exec(QStringLiteral("DROP TABLE Ethnicities, Manifestations, TestKinds, FoundRows")));
    }
}

} // namespace
