#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// On MariaDB an individual's texts keep their apostrophes and backslashes, and writing the
// pedigree row's values as they are already stored still counts the row as updated.
TEST(PedigreeDBUpdateMariaDb, textsKeptAndUnchangedValuesStillUpdateTheRow)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_update")));

    const TMariaDbInstallation installation(server, QStringLiteral("ed2"));
    ASSERT_TRUE(installation.ready());
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        TPedigree pedigree;
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);
        TSymbol &ind = *pedigree.addSymbol();
        ind.setDBID(PedigreeDB, QStringLiteral("10011"));
        const QString awkward = QStringLiteral("O'Brien \\' \\\\ \"Se\u00e1n\" \u0416");
        ind.setLastName(awkward);
        ind.setComment({awkward, QStringLiteral("second")});
        source.saveIndDetail({siSurname, siComment}, ind, pedigree);
        QSqlQuery q(dm.PedigreeDBConnection.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Surname, Comments FROM Individuals WHERE "
                                          "InternalIndividualID = 10011"))
                    && q.next());
        EXPECT_EQ(q.value(0).toString(), awkward);
        EXPECT_EQ(q.value(1).toString(), awkward + QStringLiteral("\r\nsecond\r\n"));

        // The stored name and group again: rows matched count, so the user is not told.
        source.refreshPedigreeData(
            pedigree, {piName, piGroup}, {QStringLiteral("O'Brien"), QStringLiteral("5")});
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_TRUE(pedigree.DBUpdated());
    }
    EXPECT_TRUE(onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_update")));
}

} // namespace
