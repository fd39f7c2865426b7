/*
 * Drives the saving, collecting, restoring and removing of partnerships, and the bulk writing of
 * positions, against a fixture database on a running MariaDB server. One pedigree and one source
 * are used throughout, and the steps build on each other: rows added early are part of the id
 * lists compared later, and the message count covers the whole run up to that point. Record keys
 * come from a counter held by the test, so a new row's id is known beforehand. Results are read
 * with plain queries on the module's own connection, not through the source.
 */
#include "TMariaDbFixtureDatabase.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// Gives an empty record both when the query fails and when there is no such row. A value taken
// from it is invalid and reads as an empty string, so a missing row fails a text comparison
// instead of crashing, and isEmpty() can stand for "removed".
QSqlRecord relationshipRow(const QSqlDatabase &db, int id)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM Relationships WHERE RelationshipID=")
                + QString::number(id))
        || !q.next())
        return {};
    return q.record();
}

// Sorted, so that two lists taken at different moments can be compared directly.
QList<int> relationshipIDs(const QSqlDatabase &db)
{
    QList<int> ids;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT RelationshipID FROM Relationships ORDER BY RelationshipID"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// On MariaDB, where a backslash escapes inside a literal: partnerships keep their texts bound
// and collected, a partner alone finds the row without another partner, a refused insert
// leaves the rows written again as they were, a removed partnership takes its children's
// parents with it, and the positions of many individuals are written together.
TEST(PedigreeDBRelationshipsMariaDb, partnershipsReachTheServerAsTyped)
{
    TMariaDbServer server;
    ASSERT_TRUE(server.load()) << "the MariaDB fixture did not run";
    ASSERT_TRUE(makeFixtureDatabase(server, QStringLiteral("lineacor_relationships")));
    {
        const QString setup = QStringLiteral("relationshipsSetup");
        ASSERT_TRUE(server.open(setup));
        // Row 960 names only Spouse1. It is the row that saving 10013 without a partner has to
        // find further down.
        QSqlQuery lone(QSqlDatabase::database(setup));
        EXPECT_TRUE(lone.exec(QStringLiteral("INSERT INTO Relationships (RelationshipID, "
                                             "pedigreeID, Spouse1) VALUES (960, 1001, 10013)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("relationshipsSetup"));

    const TMariaDbInstallation installation(server);
    ASSERT_TRUE(installation.ready());
    int nextKey = 7001;
    // The lambda refers to nextKey, which is therefore declared first. The optional lets the test
    // end the replacement itself, before the database is dropped.
    std::optional<TFreshInstance<TRecordKeySource>> keys(std::in_place,
                                                         [&nextKey] { return nextKey++; });
    {
        TPedigreeDataModule dm;
        ASSERT_TRUE(dm.openNamedConnection(dm.PedigreeDBConnection, QStringLiteral("PedigreeDB")));
        QObject owner;
        TPedigreeDBSource source(&owner, &dm);
        const QSqlDatabase db = dm.PedigreeDBConnection.database();
        TPedigree pedigree;
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);
        for (int id = 10011; id <= 10017; ++id)
            pedigree.addSymbol()->setDBID(PedigreeDB, QString::number(id));
        // Symbols are found by position, so this holds only because 10011 to 10017 were added in
        // order to an empty pedigree: 10016 gives index 5. Symbols added later go behind them and
        // do not disturb it.
        const auto sym = [&pedigree](int id) { return pedigree.getSymbol(id - 10011); };

        // Bound texts, and a partner alone.
        const QString name = QStringLiteral("O'Brien \\' Ünal");
        TRelationship added;
        added.setMum(sym(10016));
        added.setDad(sym(10014));
        added.setName(name);
        // A backslash followed by the letter n, not a line break; a server that interpreted
        // escapes would turn it into one.
        added.setComments(QStringLiteral("a\\nb\r\nΤαυτότητα"));
        // The colour is stored behind the comment in the same column, separated by two bars, so
        // 255 comes back as the ending ||255.
        added.setLineColour(255);
        // A null list means the statement runs at once; passing a list, as below, gathers the SQL
        // text instead.
        source.saveRelationship(setRelInfo{}, added, pedigree, nullptr);
        ASSERT_EQ(added.PedigreeDBID(), 7001);
        QSqlRecord row = relationshipRow(db, 7001);
        EXPECT_EQ(row.value(QStringLiteral("UserMarriageID")).toString(), name);
        EXPECT_EQ(row.value(QStringLiteral("Comments")).toString(),
                  QStringLiteral("a\\nb\r\nΤαυτότητα||255"));
        TRelationship alone;
        alone.setDad(sym(10013));
        source.saveRelationship(setRelInfo{}, alone, pedigree, nullptr);
        // Id 960 rather than a fresh key shows that the existing row was taken over and no second
        // one was added.
        EXPECT_EQ(alone.PedigreeDBID(), 960);

        // Collected statements change nothing until they run, and then store the texts.
        const QList<int> before = relationshipIDs(db);
        TRelationship collected;
        collected.setMum(sym(10015));
        collected.setDad(sym(10017));
        // The text ends in a backslash, which in a literal with escapes would swallow the closing
        // quote and break the whole statement.
        collected.setNoIssueReason(QStringLiteral("It\\'s \\"));
        TRelationship stored;
        // This one already has a key and names the changed field, so it updates row 932, while the
        // other has no key and becomes a new row.
        stored.setPedigreeDBID(932);
        stored.setName(name);
        QStringList list;
        source.saveRelationship(setRelInfo{}, collected, pedigree, &list);
        source.saveRelationship(setRelInfo{riUserMarriageID}, stored, pedigree, &list);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(relationshipIDs(db), before);
        for (const QString &statement : list) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        // The key was given to the object when its statement was collected, before the row
        // existed, so it can be used to find the row now.
        EXPECT_EQ(relationshipRow(db, collected.PedigreeDBID())
                      .value(QStringLiteral("NoIssueReason"))
                      .toString(),
                  QStringLiteral("It\\'s \\"));
        EXPECT_EQ(relationshipRow(db, 932).value(QStringLiteral("UserMarriageID")).toString(),
                  name);

        // Written again as new, refused at the second insert: the rows stay as they were.
        for (const auto &couple : {std::pair{10012, 10011}, std::pair{10013, 10017}}) {
            // Ownership passes to the pedigree, which is what restoreRelationships walks through;
            // two partnerships are needed for a second insert to occur.
            auto relationship = std::make_unique<TRelationship>();
            relationship->setMum(sym(couple.first));
            relationship->setDad(sym(couple.second));
            ASSERT_NE(pedigree.addRelationship(std::move(relationship)), nullptr);
        }
        const QList<int> rows = relationshipIDs(db);
        int inserts = 0;
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&inserts](const QString &sql, const QVariantList &) {
                // Returning false refuses a statement. Anything but an INSERT passes uncounted;
                // the first INSERT makes the count 1 and passes, the second makes it 2 and is
                // refused.
                return !sql.startsWith(QLatin1String("INSERT")) || ++inserts < 2;
            });
        // The failure is reported to the user before the exception arrives, so an answer has to be
        // waiting.
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_THROW(source.restoreRelationships(pedigree), TDatabaseError);
        // Ends the refusals; with the count already at 2, each further INSERT it saw would be
        // turned down too.
        recording.reset();
        EXPECT_EQ(relationshipIDs(db), rows);

        // Removed with its child's parents.
        TRelationship first;
        first.setPedigreeDBID(931);
        first.setMum(sym(10012));
        first.setDad(sym(10011));
        first.addChild(sym(10013));
        source.removeRelationship(pedigree, first);
        EXPECT_TRUE(relationshipRow(db, 931).isEmpty());
        QSqlQuery parents(db);
        ASSERT_TRUE(parents.exec(QStringLiteral(
            "SELECT MumID, DadID FROM Individuals WHERE InternalIndividualID=10013")));
        ASSERT_TRUE(parents.next());
        // No parent is written as -1. A NULL would read as 0 here, so the check tells the two
        // apart.
        EXPECT_EQ(parents.value(0).toInt(), -1);
        EXPECT_EQ(parents.value(1).toInt(), -1);
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u); // the refused insert's report only

        // The positions of more individuals than one CASE lists, written by runs of their ids.
        constexpr int kMoved = 60;
        QStringList newRows;
        for (int i = 0; i < kMoved; ++i)
            newRows << QStringLiteral("(%1, %2)").arg(20000 + i).arg(fixtures::kShowcaseID);
        QSqlQuery positions(db);
        ASSERT_TRUE(positions.exec(
            QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID) VALUES ")
            + newRows.join(QStringLiteral(", "))));
        // Grid cell and drawing position differ on purpose: for i = 10 the cell is column 10, row
        // 3, and the position is 200, 60. The pX and pY columns must hold the cell, 10 and 3.
        for (int i = 0; i < kMoved; ++i) {
            TSymbol &moved = *pedigree.addSymbol();
            moved.setDBID(PedigreeDB, QString::number(20000 + i));
            moved.setCol(i);
            moved.setRow(i % 7);
            moved.setPosition({i * 20, (i % 7) * 20});
        }
        saveFamilyPositions(source, pedigree);
        ASSERT_TRUE(positions.exec(QStringLiteral("SELECT InternalIndividualID, pX, pY FROM "
                                                  "Individuals WHERE InternalIndividualID >= "
                                                  "20000 ORDER BY InternalIndividualID")));
        int read = 0;
        for (; positions.next(); ++read) {
            EXPECT_EQ(positions.value(0).toInt(), 20000 + read);
            EXPECT_EQ(positions.value(1).toInt(), read);
            EXPECT_EQ(positions.value(2).toInt(), read % 7);
        }
        // Without this count a result that ended early, or was empty, would pass the loop
        // unnoticed.
        EXPECT_EQ(read, kMoved);
    }
    keys.reset();
    EXPECT_TRUE(
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS lineacor_relationships")));
}

} // namespace
