/*
 * Drives the marker grid and the marker-set dialog against a MariaDB server and reads the stored
 * rows back with plain SQL. A data module opens the fixture database, both forms work through one
 * TPedigreeDBSource on it, and a QSqlQuery on the same connection seeds and checks the rows. The
 * chromosome choice is set before the first FormShow, and the answers to questions are queued on
 * the scripted presenter before the click that asks for them.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uMarkerSetsForm.h"
#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"

#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// A null list gives an empty result, so a list box that is not found fails the comparison instead
// of crashing here.
QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// On the server: markers edited in the grid, a set made for "X" and filled, found again by its
// chromosome number and its id beside a same-named set of another chromosome.
TEST(MarkerSetsFormMariaDb, setsAndGridEditsReachTheServer)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_marker_sets")));
    TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    TPedigreeDataModule dm;
    ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    QObject owner;
    TPedigreeDBSource source(&owner, &dm);
    QSqlQuery q(dm.PedigreeDBConnection.database());
    // Marker 802 has rank 1 and 801 has rank 2, so the expected order differs from that of the ids
    // and of the names.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, Rank, NumAlleles) "
        "VALUES (801, 'DXS10', 'X', 2, 3), (802, 'DXS11', 'X', 1, 3)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO MarkerSets (MarkerSetID, Name, Description, "
                                      "Chromosome) VALUES (40, 'Panel', '', '17')")));
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO GeneticMarkersSets (MarkerAndSetID, MarkerID, SetID) VALUES (90, 601, 40)")));

    installation.settings.setChromosomeOrSet(QStringLiteral("X"));
    TGeneticMarkersForm markers(nullptr, &source);
    markers.FormShow();
    TBoundQueryModel &grid = markers.markers();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fieldValue(0, QStringLiteral("MarkerName")).toString(), QStringLiteral("DXS11"));
    // Column 3 is Provenance. The quote and the backslash come back unchanged only if the value
    // reaches the server as data, not as raw SQL text.
    EXPECT_TRUE(grid.setData(grid.index(0, 3), QStringLiteral("O'Hare \\ lab")));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Provenance FROM GeneticMarkers WHERE MarkerID=802")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("O'Hare \\ lab"));

    TMarkerSetsForm sets(nullptr, &source);
    sets.FormShow();
    // The first answer repeats the name of set 40, which belongs to chromosome 17 and so does not
    // stop a new set.
    scriptedPresenter().answerInput(QStringLiteral("Panel"));
    scriptedPresenter().answerInput(QStringLiteral("X's panel"));
    sets.NewSetBtnClick();
    const int xPanel = sets.chosenSetID();
    ASSERT_GT(xPanel, 0);
    auto *free = sets.findChild<QListWidget *>(QStringLiteral("MarkersLB"));
    free->setCurrentRow(0);
    sets.AddToSetBtnClick();

    // A second form has to find the set in the database, since it shares no members with the
    // first.
    TMarkerSetsForm again(nullptr, &source);
    again.FormShow();
    EXPECT_EQ(again.chosenSetID(), xPanel);
    EXPECT_EQ(itemTexts(again.findChild<QListWidget *>(QStringLiteral("SetMarkersLB"))),
              QStringList{QStringLiteral("DXS11")});
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Chromosome FROM MarkerSets WHERE MarkerSetID=")
                       + QString::number(xPanel)));
    ASSERT_TRUE(q.next());
    // The set's row holds the number 23 although X was chosen, while the marker rows above hold
    // the letter.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("23"));
    EXPECT_EQ(scriptedPresenter().pending(), 0u);
}

} // namespace
