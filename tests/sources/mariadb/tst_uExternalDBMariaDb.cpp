#include "TMariaDbFixtureDatabase.h"
#include "TTestFiles.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "sources/uExternalDB.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

int count(TDataConnection &connection, const QString &sql)
{
    QSqlQuery q(connection.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// On a server a load's writes go in one transaction: a load that fails part way leaves no row
// of the family, and one that succeeds leaves all of them.
TEST(ExternalDBMariaDb, aFailedLoadLeavesNoRowAndAGoodOneStoresTheFamily)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_extdb")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule module;
    ASSERT_TRUE(
        module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource db(&owner, &module);
    const TScopedInstance<TPedigreeDBSource> dbInPlace(db);

    // The clinic's own database, an embedded file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clinic = dir.filePath(QStringLiteral("clinic.db"));
    {
        QSqlDatabase file =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("clinicSetup"));
        file.setDatabaseName(clinic);
        ASSERT_TRUE(file.open());
        QSqlQuery q(file);
        for (const char *sql :
             {"CREATE TABLE Families (FamNo TEXT, FamID INTEGER)",
              "INSERT INTO Families VALUES ('X-9', 90)",
              "CREATE TABLE People (PersonID INTEGER, FamID INTEGER, Father, Mother, Gender)",
              "INSERT INTO People VALUES (1, 90, NULL, NULL, 'M'), (2, 90, NULL, NULL, 'F'), "
              "(3, 90, 1, 2, 'F')"})
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clinicSetup"));
    DBConnections().Connections[std::size_t(ExternalDB)].connectionStr =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + clinic;

    const QByteArray pedigrees = "Clinic\nextPedigrees\n"
                                 "SELECT FamNo AS pedigreeNumber, FamID AS pedigreeDBID\n"
                                 "FROM Families WHERE FamNo = :famID\nORDER BY FamNo;\nend\n";
    struct Case
    {
        const char *name;
        const char *table;
        int result;
        int individuals;
    };
    const Case cases[] = {{"the individuals' query fails", "Nobody", -2, 0},
                          {"a good load", "People", 0, 3}};
    const int pedigreesBefore =
        count(module.PedigreeDBConnection, QStringLiteral("SELECT COUNT(*) FROM Pedigrees"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString linkFile = dir.filePath(QStringLiteral("clinic.sql"));
        writeFile(linkFile,
                  pedigrees
                      + "extIndividuals\nSELECT PersonID AS IndDBID, Father AS FatherID, "
                        "Mother AS MotherID, Gender AS Sex FROM "
                      + QByteArray(c.table) + " WHERE FamID = :pedID\nend\n");
        installation.settings.setExtDBQueryFileName(linkFile);
        module.ExternalPedigreeConnection.Close();
        TExternalSource source(
            &owner, &module, {[](QObject *, const QStringList &, TDataConnection &) {
                return std::optional<QString>(QStringLiteral("X-9"));
            }});
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(c.result == 0 ? mrOk : mrCancel);
        TPedigree pedigree;
        QString info;
        bool boxSet = false;
        EXPECT_EQ(source.getPedigree(577, pedigree, info, {}, boxSet, false), c.result);
        EXPECT_EQ(
            count(module.PedigreeDBConnection, QStringLiteral("SELECT COUNT(*) FROM Pedigrees")),
            pedigreesBefore + (c.result == 0 ? 1 : 0));
        EXPECT_EQ(count(module.PedigreeDBConnection,
                        QStringLiteral("SELECT COUNT(*) FROM Individuals i JOIN Pedigrees p ON "
                                       "p.PedigreeID = i.PedigreeID WHERE p.UserPedigreeID = "
                                       "'X-9'")),
                  c.individuals);
        if (c.result == 0) {
            ASSERT_EQ(pedigree.numSymbols(), 3);
            EXPECT_EQ(pedigree.getSymbol(2)->MumID(), 1);
        }
    }
    module.ExternalPedigreeConnection.Close();
}

} // namespace
