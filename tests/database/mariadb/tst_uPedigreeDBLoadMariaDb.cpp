#include "../TFixtureFamilies.h"
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QFile>
#include <QObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs one statement on the server outside any database.
void onServer(const TMariaDbServer &server, const QString &sql)
{
    TMariaDbServer admin = server;
    admin.database.clear();
    const QString name = QStringLiteral("load-admin");
    {
        ASSERT_TRUE(admin.open(name));
        QSqlQuery q(QSqlDatabase::database(name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(PedigreeLoadMariaDb, theShowcaseOpensByNumberWithItsLock)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    server.database = QStringLiteral("lineacor_load");
    onServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load"));
    onServer(server, QStringLiteral("CREATE DATABASE lineacor_load"));
    {
        ASSERT_TRUE(server.open(QStringLiteral("loadSetup")));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("loadSetup"));
        QString error;
        ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error)) << error.toStdString();
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("loadSetup"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    resetDBConnectionsForTests();
    scriptedPresenter().reset();
    Manifestations().resetForTests();
    geneticMarkerBox().resetForTests();
    const QString cst = dir.filePath(QStringLiteral("Stirpex.cst"));
    DBConnections().cstFile = cst;
    ASSERT_TRUE(writeMariaDbConnectionsFile(cst, server));
    TViewAttributes settings(nullptr);
    TViewAttributes *former = ViewAttributes;
    ViewAttributes = &settings;
    TUserRow row;
    row.userID = QStringLiteral("adm1");
    row.permissions += TUserDetails::kEditor;
    row.permissions += TUserDetails::kAdministrator;
    row.isValid = true;
    UserDetails().fillFromLogOn(row);
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        TPedigree pedigree;
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false), 0);
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        QStringList ids;
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            ids << pedigree.getSymbol(i)->getDBID(PedigreeDB);
        EXPECT_EQ(ids.join(','), QStringLiteral("10011,10012,10015,10013,10014,10016,10017"));
        EXPECT_EQ(pedigree.Comment(), QStringLiteral("Taken at clinic"));
        EXPECT_EQ(pedigree.famAttributes().number(), 3);
        EXPECT_EQ(pedigree.numAnnotations(), 1);
        EXPECT_EQ(pedigree.getSymbol(0)->numManifestations(), 1);
        EXPECT_EQ(pedigree.numUpdates(), 2);
        QSqlQuery q(dm.PedigreeDBConnection.database());
        ASSERT_TRUE(q.exec(QStringLiteral(
                        "SELECT IsInUse, LockedBy FROM Pedigrees WHERE PedigreeID = 1001"))
                    && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("adm1"));
        source.disableLocking();
    }
    UserDetails().fillFromLogOn(TUserRow{});
    Manifestations().resetForTests();
    geneticMarkerBox().resetForTests();
    ViewAttributes = former;
    resetDBConnectionsForTests();
    onServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load"));
}

} // namespace
