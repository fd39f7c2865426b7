#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uPedigree.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TEST(PedigreeLoadMariaDb, theShowcaseOpensByNumberWithItsLock)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_load")));

    TMariaDbInstallation installation(
        server, QStringLiteral("adm1"), {TUserDetails::kEditor, TUserDetails::kAdministrator});
    ASSERT_TRUE(installation.ready());
    // No version in the settings: the loader reads it from the database.
    installation.settings.setDBVersion(QString());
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
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_load")));
}

} // namespace
