#include "TMariaDbServer.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An ADO value in double quotes, its own double quotes doubled.
QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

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
    resetDBConnectionsForTests();
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    {
        QFile f(cst);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text =
            QStringLiteral("PedigreeDB\r\nProvider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode "
                           "Driver};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;Option=3\r\n")
                .arg(server.host)
                .arg(server.port)
                .arg(quoted(server.database), quoted(server.user), quoted(server.password));
        f.write(text.toUtf8());
    }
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
    resetDBConnectionsForTests();
}

} // namespace
