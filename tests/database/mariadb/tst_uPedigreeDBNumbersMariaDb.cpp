#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"

#include <QFile>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// On MariaDB the next number counts only numbers made of digits, and an ethnicity with a
// backslash and an apostrophe is found because it reaches the server bound.
TEST(PedigreeDBNumbersMariaDb, nextNumberAndEthnicity)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    {
        ASSERT_TRUE(server.open(QStringLiteral("numbersSetup")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("numbersSetup")));
        for (const char *sql :
             {"DROP TABLE IF EXISTS Ethnicities, Manifestations, TestKinds, DatabaseInformation, "
              "Pedigrees",
              "CREATE TABLE Ethnicities (EthnicitiesID INT, EthnicityDescription TEXT, "
              "Provenance TEXT, ExternalCode TEXT)",
              "INSERT INTO Ethnicities VALUES (5, 'O''Brien\\\\''s', '', '')",
              "CREATE TABLE Manifestations (ManifestationID INT, Name TEXT, Colour INT)",
              "CREATE TABLE TestKinds (TestKindID INT, TestDescription TEXT)",
              "CREATE TABLE DatabaseInformation (DBVersion TEXT, OriginalDateFormat INT)",
              "INSERT INTO DatabaseInformation VALUES ('1.42', 4)",
              "CREATE TABLE Pedigrees (PedigreeID INT, UserPedigreeID VARCHAR(50))",
              "INSERT INTO Pedigrees VALUES (1, '41'), (2, '1e5'), (3, '$3'), (4, '99x'), "
              "(5, '-60'), (6, ' 50')"}) {
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("numbersSetup"));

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
    TViewAttributes settings(nullptr);
    TViewAttributes *former = ViewAttributes;
    ViewAttributes = &settings;
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        ASSERT_EQ(dm.pedigreeDBType, dbtMySql);
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        EXPECT_EQ(source.getNextCaseNumberFromDB(), QStringLiteral("42"));
        EXPECT_EQ(source.checkEthnicity(QStringLiteral("O'Brien\\'s")), 5);
        EXPECT_TRUE(scriptedPresenter().messages.empty());

        QSqlQuery q(dm.PedigreeDBConnection.database());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "DROP TABLE Ethnicities, Manifestations, TestKinds, DatabaseInformation, Pedigrees")));
    }
    ViewAttributes = former;
    resetDBConnectionsForTests();
}

} // namespace
