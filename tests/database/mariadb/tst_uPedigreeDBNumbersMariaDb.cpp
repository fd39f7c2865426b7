/*
 * Checks two lookups of TPedigreeDBSource on a running MariaDB server: the next free case number
 * and the id of an ethnicity. As the server's own text-to-number conversion is lenient, the
 * pedigree rows hold numbers that look numeric but must not count. A setup connection creates the
 * rows and is removed, then the data module connects through a freshly written connections file
 * and the source is questioned.
 */
#include "TMariaDbConnection.h"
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

// On MariaDB the next number counts only numbers made of digits, and an ethnicity with a
// backslash and an apostrophe is found because it reaches the server bound.
TEST(PedigreeDBNumbersMariaDb, nextNumberAndEthnicity)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    {
        ASSERT_TRUE(server.open(QStringLiteral("numbersSetup")));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("numbersSetup")));
        // Of the six case numbers only 41 consists purely of digits. A plain numeric cast would
        // read 99x as 99 and the one with a leading space as 50, and either would push the result
        // past 42. The ethnicity is stored as O'Brien\'s, since C++ and then the server each halve
        // the backslashes.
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
    // The query above has gone out of scope by now, so nothing holds the connection when it is
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("numbersSetup"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TFreshInstance<TDBConnections> connections;
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, server));
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        // Fatal on purpose: the results below say something about MariaDB only if the module has
        // recognised this kind of server.
        ASSERT_EQ(dm.pedigreeDBType, dbtMySql);
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        // The highest all-digit number is 41, so the next is 42.
        EXPECT_EQ(source.getNextCaseNumberFromDB(), QStringLiteral("42"));
        EXPECT_EQ(source.checkEthnicity(QStringLiteral("O'Brien\\'s")), 5);
        // Neither lookup may have told the user anything; a reported database error would appear
        // here even if the values happened to match.
        EXPECT_TRUE(scriptedPresenter().messages.empty());

        QSqlQuery q(dm.PedigreeDBConnection.database());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "DROP TABLE Ethnicities, Manifestations, TestKinds, DatabaseInformation, Pedigrees")));
    }
}

} // namespace
