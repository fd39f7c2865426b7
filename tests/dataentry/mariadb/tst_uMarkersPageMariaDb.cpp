/*
 * Pastes three rows of marker data into the markers page over a MariaDB database and reads the
 * stored alleles back with plain SQL. The page works through a source wrapped around the data
 * module, and the user's part is played by the clipboard and by answers queued in the scripted
 * presenter before paste() asks for them.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TMarkerSetsFixture.h"
#include "TScriptedPresenter.h"
#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uMarkersPage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// On the server, a paste of marker data is stored in one go: a remark column skipped, an
// unknown marker told, a record the individual has kept, a set found by its chromosome.
TEST(MarkersPageMariaDb, aPasteIsStoredOnTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_markers")));
    {
        // The block ends the life of the installation, the module and the page before the database
        // is dropped below.
        TMariaDbInstallation installation(server);
        ASSERT_TRUE(installation.ready());
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        QString error;
        ASSERT_TRUE(fixtures::insertMarkerSets(db, &error)) << error.toStdString();
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        ASSERT_TRUE(source.checkPedigreeConnection(false));

        TMarkersPage page;
        page.setSource(&source);
        page.showIndividual(QStringLiteral("10011"), true, false);
        // The entry is set before showPage(), which opens the page on it.
        installation.settings.setChromosomeOrSet(QStringLiteral("17"));
        page.showPage();
        ASSERT_EQ(page.chosenEntry(), QStringLiteral("17"));

        QGuiApplication::clipboard()->setText(
            QStringLiteral("D17S250\tkept\t9\t9\r\nD17S579\tnew\t4\t6\r\nD99\tx\t1\t1\r\n"));
        // Names the columns to take: the marker and the two alleles. Column 2, with kept, new and
        // x, is passed over, so D17S579 is read as 4 and 6.
        scriptedPresenter().answerInput(QStringLiteral("1,3,4"));
        scriptedPresenter().answerMessage(mrCancel);
        page.paste();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("Marker \"D99\" not recognised in the database."));

        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT MarkerID, Allele1, Allele2 FROM IndAlleles "
                                          "WHERE IndividualID=10011 AND MarkerID IN (601, 611) "
                                          "ORDER BY MarkerID")));
        QList<QList<int>> rows;
        while (q.next())
            rows << QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
        // Marker 601 keeps its 3 and 5 although the paste offers 9 and 9 for it, while 611 is new
        // with 4 and 6. Cancel at the message about D99 did not undo that.
        EXPECT_EQ(rows, (QList<QList<int>>{{601, 3, 5}, {611, 4, 6}}));
        EXPECT_EQ(page.model()->rowCount(), 2);

        // The X set stored by its number is found by its entry, and its markers are added.
        page.chooseEntry(QStringLiteral("X-Panel"));
        EXPECT_EQ(page.model()->rowCount(), 2);
    }
    onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_markers"));
}

} // namespace
