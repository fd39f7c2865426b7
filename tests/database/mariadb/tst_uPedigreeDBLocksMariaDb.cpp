/*
 * Plays two workstations in one process against a single family row and checks who may hold its
 * lock, when a lock lapses, what a check-point hides and what is left after a deadlock. Each
 * workstation has its own connection and source, but the logged-on user and the clock are shared
 * by the process, so a TActing has to be made before a source is used. A third connection, kSetup,
 * stays outside their transactions: it reads what is committed and sets locks back in time.
 * Messages are answered in advance through the scripted presenter and counted afterwards.
 */
#include "../TFixtureFamilies.h"
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QFile>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Both workstations start from this fixed instant, which has nothing to do with the server's time,
// so a lock stamped from it would normally look far older or newer than secondsOld() allows.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0), QTimeZone::utc());
constexpr int kID = fixtures::kShowcaseID;
const QString kSetup = QStringLiteral("locksSetup");

void dropPedigreeTables(QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const TTableDef &table : schemaTables())
        q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(table.name));
}

// One workstation: its own data module and source; its user and clock are set while it acts.
struct TWorkstation
{
    // User and clock have no effect until a TActing puts them in place.
    QString user;
    QDateTime now;
    TPedigreeDataModule module;
    QObject owner;
    // Declared after the module and the owner, and so destroyed before them. It is made in SetUp,
    // once the module's connection is open.
    std::unique_ptr<TPedigreeDBSource> source;
    TPedigree pedigree;

    // Makes this workstation the one acting: its user logged on, its clock.
    struct TActing
    {
        explicit TActing(TWorkstation &ws)
            : clock(ws.now)
        {
            // The user is not put back when the TActing ends: it stays logged on until the next
            // one replaces it or TearDown logs on an empty row.
            TUserRow row;
            row.userID = ws.user;
            row.isValid = true;
            row.permissions = bitset{TUserDetails::kEditor};
            UserDetails().fillFromLogOn(row);
        }
        TFixedClock clock;
    };
};

// Two workstations on the loopback server, "adm1" and "ed2", on the fixture families.
class PedigreeDBLocksMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        {
            ASSERT_TRUE(fServer.open(kSetup));
            QSqlDatabase db = QSqlDatabase::database(kSetup);
            dropPedigreeTables(db);
            QString error;
            ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
                << error.toStdString();
            ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        }
        ASSERT_TRUE(fDir.isValid());
        const QString cst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        // The path is set and the file written before the loop below, as the modules open their
        // connection by the name "PedigreeDB".
        DBConnections().cstFile = cst;
        ASSERT_TRUE(writeMariaDbConnectionsFile(cst, fServer));
        for (TWorkstation *ws : {&fA, &fB}) {
            ASSERT_TRUE(ws->module.openNamedConnection(ws->module.PedigreeDBConnection,
                                                       QStringLiteral("PedigreeDB")));
            ws->source = std::make_unique<TPedigreeDBSource>(&ws->owner, &ws->module);
            // Only the ID is set, nothing is loaded: the lock and check-point calls get a family
            // without symbols.
            ws->pedigree.setDBPedigreeID(kID);
            ws->now = kNow;
        }
        fA.user = QStringLiteral("adm1");
        fB.user = QStringLiteral("ed2");
    }
    void TearDown() override
    {
        // The sources go before the tables are dropped; the modules they use are members and last
        // until the fixture itself is destroyed.
        fA.source.reset();
        fB.source.reset();
        // SetUp may have stopped before this connection was made, for instance when the server did
        // not load.
        if (QSqlDatabase::contains(kSetup)) {
            {
                // The handle has to be gone before removeDatabase, hence the inner block.
                QSqlDatabase db = QSqlDatabase::database(kSetup);
                dropPedigreeTables(db);
            }
            QSqlDatabase::removeDatabase(kSetup);
        }
        UserDetails().fillFromLogOn(TUserRow());
    }

    // Reads over kSetup, so a change inside an open check-point does not appear here. "?" stands
    // for a failed query or a missing row.
    QString read(const QString &column)
    {
        QSqlQuery q(QSqlDatabase::database(kSetup));
        if (!q.exec(
                QStringLiteral("SELECT %1 FROM Pedigrees WHERE PedigreeID=%2").arg(column).arg(kID))
            || !q.next())
            return QStringLiteral("?");
        return q.value(0).toString();
    }
    // The lock written as many seconds before the server's now.
    void ageLock(int seconds)
    {
        // Changes the time alone and leaves kind and user as they are: ageLock(15) makes the
        // present holder's lock look 15 seconds old.
        QSqlQuery q(QSqlDatabase::database(kSetup));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET LockDateTime = UTC_TIMESTAMP() - "
                                          "INTERVAL %1 SECOND WHERE PedigreeID=%2")
                               .arg(seconds)
                               .arg(kID)));
    }
    int secondsOld()
    {
        QSqlQuery q(QSqlDatabase::database(kSetup));
        // ABS makes a stamp an hour ahead count as 3600; as -3600 it would pass a check for at
        // most 5.
        if (!q.exec(QStringLiteral("SELECT ABS(TIMESTAMPDIFF(SECOND, LockDateTime, "
                                   "UTC_TIMESTAMP())) FROM Pedigrees WHERE PedigreeID=%1")
                        .arg(kID))
            || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    QString holder()
    {
        return read(QStringLiteral("IsInUse")) + QLatin1Char('|')
               + read(QStringLiteral("LockedBy"));
    }

    TMariaDbServer fServer;
    TFreshInstance<TDBConnections> fConnections;
    QTemporaryDir fDir;
    TViewAttributes fSettings{nullptr};
    // Refers to fSettings, which is declared first and therefore outlives it.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    // The workstations are the last members, so they are destroyed first, while the server object,
    // the connections and the settings still exist.
    TWorkstation fA;
    TWorkstation fB;
};

TEST_F(PedigreeDBLocksMariaDb, aLiveLockIsRefusedAStaleOneTakenAndAnothersNeverCleared)
{
    // Ties the family to the source, which is how the loss of the lock can turn fA.pedigree read
    // only further down.
    fA.source->setBasePedigree(&fA.pedigree);
    {
        TWorkstation::TActing a(fA);
        ASSERT_TRUE(fA.source->updatePedigreeLock(kID, ltOrdinary));
        // A refresh in the same second changes no value: still counted as ours.
        EXPECT_TRUE(fA.source->updatePedigreeLock(kID, ltOrdinary));
        // Returns the number of rows written, here 1, as long as the lock is still held.
        EXPECT_EQ(fA.source->writeStatement(QStringLiteral("UPDATE Pedigrees SET PedigreeName = "
                                                           "'by A' WHERE PedigreeID = :param0"),
                                            {kID}),
                  1);
    }
    EXPECT_EQ(holder(), QStringLiteral("1|adm1"));
    // Stamped by the server's clock, whatever the workstation's says.
    EXPECT_LE(secondsOld(), 5);

    {
        TWorkstation::TActing b(fB);
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(fB.source->updatePedigreeLock(kID, ltOrdinary)); // read only
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_TRUE(scriptedPresenter().messages[0].instruction.startsWith(
            QStringLiteral("This pedigree is locked by adm1 on ")));
        EXPECT_FALSE(fB.source->LockTimer()->isActive());
        // Set by hand so that B believes it holds the family. The release then has to go by what
        // the row says, and A's lock survives.
        fB.source->LockedPedigreeID = kID;
        fB.source->clearPedigreeLock(kID);
    }
    EXPECT_EQ(holder(), QStringLiteral("1|adm1"));

    // A's refreshes stopped (its workstation was busy): after 15 s the lock is stale.
    ageLock(15);
    {
        TWorkstation::TActing b(fB);
        EXPECT_TRUE(fB.source->updatePedigreeLock(kID, ltOrdinary));
    }
    EXPECT_EQ(holder(), QStringLiteral("1|ed2"));

    // A wakes: its write finds the lock lost and writes nothing; A is told once and its family
    // turns read only; its refresh and its release leave B's lock alone.
    {
        TWorkstation::TActing a(fA);
        // Drops the message B received, so that the count below is A's alone.
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        // The same kind of call returned 1 while A held the lock; now it throws before anything is
        // stored, as the name check after the block confirms.
        EXPECT_THROW(fA.source->writeStatement(QStringLiteral("UPDATE Pedigrees SET PedigreeName "
                                                              "= 'late' WHERE PedigreeID = "
                                                              ":param0"),
                                               {kID}),
                     TLockLostError);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("Another workstation has taken this pedigree."));
        EXPECT_TRUE(fA.pedigree.IsReadOnlyPedigree());
        // Called directly, so the test need not wait for the timer. Finding the lock gone, the
        // refresh also stops the timer.
        fA.source->lockTimerFired();
        EXPECT_FALSE(fA.source->LockTimer()->isActive());
        fA.source->clearPedigreeLock(kID);
    }
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), QStringLiteral("by A"));
    EXPECT_EQ(holder(), QStringLiteral("1|ed2"));
    // The source keeps no pointer to the family beyond the test.
    fA.source->setBasePedigree(nullptr);
}

TEST_F(PedigreeDBLocksMariaDb, aWorkstationsClockNeitherAgesALockNorStampsASession)
{
    // A's clock runs an hour ahead, B's thirty seconds: both go by the server's.
    fA.now = QDateTime::currentDateTimeUtc().addSecs(3600);
    // Thirty seconds is more than the 15 after which an ordinary lock counts as stale. Judged by
    // B's clock, the lock A has just taken would look lapsed and B would get it.
    fB.now = QDateTime::currentDateTimeUtc().addSecs(30);
    {
        TWorkstation::TActing a(fA);
        ASSERT_TRUE(fA.source->updatePedigreeLock(kID, ltOrdinary));
        const int session = fA.source->LogUserIn(QStringLiteral("adm1"),
                                                 QStringLiteral("WS-A"),
                                                 QStringLiteral("clinic"));
        QSqlQuery q(QSqlDatabase::database(kSetup));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ABS(TIMESTAMPDIFF(SECOND, Logon, "
                                          "UTC_TIMESTAMP())) FROM UserSessionLog WHERE "
                                          "UserSessionID=%1")
                               .arg(session)));
        ASSERT_TRUE(q.next());
        EXPECT_LE(q.value(0).toInt(), 5);
    }
    EXPECT_LE(secondsOld(), 5);
    {
        TWorkstation::TActing b(fB);
        scriptedPresenter().answerMessage(mrOk);
        // Refused, so the age was not worked out from B's own time.
        EXPECT_FALSE(fB.source->updatePedigreeLock(kID, ltOrdinary));
    }
    EXPECT_EQ(holder(), QStringLiteral("1|adm1"));
}

TEST_F(PedigreeDBLocksMariaDb, aCheckPointsWritesStayUnseenUntilPostedAndAreGoneAfterClearing)
{
    TWorkstation::TActing b(fB);
    ASSERT_TRUE(fB.source->updatePedigreeLock(kID, ltOrdinary));
    // Writes over B's own connection and therefore inside its check-point's transaction, while
    // read() looks from outside.
    auto write = [this](const QString &name) {
        QSqlQuery q(fB.module.PedigreeDBConnection.database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName='%1' WHERE "
                                          "PedigreeID=%2")
                               .arg(name)
                               .arg(kID)))
            << q.lastError().text().toStdString();
    };
    const QString original = read(QStringLiteral("PedigreeName"));

    // Creating a check-point shows a message, so an answer has to be queued before each call.
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(fB.source->CreateCheckPoint(fB.pedigree));
    // kSetup sees kind 2 although the check-point is open, so the lock was committed apart from
    // the transaction that holds the family's changes.
    EXPECT_EQ(holder(), QStringLiteral("2|ed2"));
    write(QStringLiteral("Posted"));
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), original);
    // Posting commits the changes and turns the lock back to kind 1. The family stays held, so the
    // next check-point needs no new lock.
    ASSERT_TRUE(fB.source->PostFromCheckPoint());
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), QStringLiteral("Posted"));
    EXPECT_EQ(holder(), QStringLiteral("1|ed2"));

    scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(fB.source->CreateCheckPoint(fB.pedigree));
    write(QStringLiteral("Cleared"));
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), QStringLiteral("Posted"));
    // Clearing throws away what was written since the check-point and, unlike posting, gives up
    // the lock altogether.
    fB.source->ClearCheckPoint(fB.pedigree);
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), QStringLiteral("Posted"));
    EXPECT_EQ(holder(), QStringLiteral("0|Nil"));
}

// The server chooses the check-point as a deadlock's victim and rolls its whole transaction
// back: the user is told at once that nothing since the check-point was kept, and the family
// read again is the one stored, as another connection reads it. No later store stands in part:
// one whose second statement is refused keeps nothing of its first.
TEST_F(PedigreeDBLocksMariaDb, aCheckPointChosenAsADeadlocksVictimIsToldAndNothingStandsUnseen)
{
    const QString original = read(QStringLiteral("PedigreeName"));
    TWorkstation::TActing a(fA);
    fA.source->setBasePedigree(&fA.pedigree);
    // Declared before the hook, whose function keeps a reference to it.
    int shownAsStored = 0;
    TFreshInstance<TCheckPointEndedHook> hook(
        TCheckPointEndedHook{[&shownAsStored] { ++shownAsStored; }});
    // Runs the statements as one store. If one of them throws, commit() is not reached and the
    // transaction object is destroyed with its work uncommitted.
    const auto store = [this](const QStringList &statements) {
        TWriteTransaction transaction(*fA.source);
        for (const QString &sql : statements)
            fA.source->writeStatement(sql);
        return transaction.commit();
    };
    const auto rename = [](const char *name) {
        return QStringLiteral("UPDATE Pedigrees SET PedigreeName='%1' WHERE PedigreeID=%2")
            .arg(QLatin1String(name))
            .arg(kID);
    };
    // Touches an individual and not the family's row; the deadlock needs two rows that are locked
    // in opposite order.
    const QString forename =
        QStringLiteral("UPDATE Individuals SET Forenames='Won' WHERE InternalIndividualID=10011");

    ASSERT_TRUE(fA.source->updatePedigreeLock(kID, ltOrdinary));
    scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(fA.source->CreateCheckPoint(fA.pedigree));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_FALSE(scriptedPresenter().messages[0].content.contains(QStringLiteral("one file")))
        << "the server locks rows only";
    // This write gives the check-point's transaction the lock on the family's row, which the
    // second connection will wait for.
    ASSERT_TRUE(store({rename("In the checkpoint")}));
    scriptedPresenter().reset();

    // A second connection, heavier in rows, holds the individual and waits for the family's row.
    const QString serverName = QSqlDatabase::database(kSetup).connectionName();
    std::thread second([serverName] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(serverName, QStringLiteral("crosswise"));
            if (db.open()) {
                QSqlQuery q(db);
                // The explicit transaction keeps the row locks of all three updates until the
                // ROLLBACK.
                q.exec(QStringLiteral("START TRANSACTION"));
                // Without a WHERE it changes every individual. InnoDB tends to roll back the
                // transaction that has changed fewer rows, so this weight makes the check-point
                // the victim.
                q.exec(QStringLiteral("UPDATE Individuals SET Comments = 'held'"));
                q.exec(QStringLiteral("UPDATE IndividualManifestations SET Comments = 'held'"));
                // Stops here until A's transaction is rolled back. The ROLLBACK then takes back
                // all the 'held' comments, so none of them reaches the checks below.
                q.exec(QStringLiteral("UPDATE Pedigrees SET Comments = 'held' WHERE "
                                      "PedigreeID=%1")
                           .arg(kID));
                q.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crosswise"));
    });
    // Its statement on the family's row is under way: it waits for the check-point's lock.
    const auto waiting = [this] {
        // Looks for the running statement from its first words on, so this query does not find
        // itself. The doubled quotes are single ones within the SQL text.
        QSqlQuery q(QSqlDatabase::database(kSetup));
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                     "INFO LIKE 'UPDATE Pedigrees SET Comments = ''held''%'"))
               && q.next() && q.value(0).toInt() > 0;
    };
    const auto began = std::chrono::steady_clock::now();
    while (!waiting() && std::chrono::steady_clock::now() - began < std::chrono::seconds(30))
        QThread::msleep(20);
    if (!waiting()) {
        // Joined before FAIL leaves the test, as destroying a thread that can still be joined ends
        // the whole program.
        second.join();
        FAIL() << "the second connection never waited";
    }

    scriptedPresenter().answerMessage(mrOk); // the server's report of the deadlock
    scriptedPresenter().answerMessage(mrOk);
    // Closes the circle: A holds the family's row and wants individual 10011, while the second
    // connection holds that individual and wants the family's row.
    EXPECT_THROW(store({forename}), TDatabaseError);
    // Joined before the first ASSERT, which could otherwise return with the thread still to be
    // joined.
    second.join();

    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    // The first letter is left out so that "Deadlock" and "deadlock" both match.
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("eadlock")))
        << scriptedPresenter().messages[0].content.toStdString();
    EXPECT_EQ(scriptedPresenter().messages[1].title, QStringLiteral("Checkpoint ended"));
    EXPECT_EQ(scriptedPresenter().messages[1].instruction,
              QStringLiteral("The database ended the checkpoint: nothing since the checkpoint "
                             "was kept."));
    // The hook has run exactly once, so the family is shown as stored a single time.
    EXPECT_EQ(shownAsStored, 1);
    TDataConnection &connection = fA.module.PedigreeDBConnection;
    // The end of the check-point is checked at three levels: the source's own state, the
    // connection's, and what the dialect finds for the database connection.
    EXPECT_FALSE(fA.source->PedigreeIsCheckPointed());
    EXPECT_FALSE(connection.transactionOpen());
    EXPECT_EQ(connection.dialect()->transactionStands(connection.database()), false);
    EXPECT_TRUE(fA.pedigree.IsReadOnlyPedigree());
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), original);
    // The lock is given up along with the check-point, so the load below has to take it again.
    EXPECT_EQ(holder(), QStringLiteral("0|Nil"));

    // Shown as stored: the family read again is what another connection reads.
    TPedigree again;
    QString number = QStringLiteral("10");
    bool boxSet = false;
    scriptedPresenter().reset();
    ASSERT_EQ(fA.source->getPedigree(601, again, number, TCheckDBPedigree(), boxSet, false), 0);
    EXPECT_EQ(again.name(), original);
    // Keyed by ID, so the comparison does not depend on the order in which the symbols were
    // loaded.
    std::map<QString, QString> stored;
    {
        QSqlQuery q(QSqlDatabase::database(kSetup));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT InternalIndividualID, Forenames FROM "
                                          "Individuals WHERE PedigreeID=%1")
                               .arg(kID)));
        while (q.next())
            stored[q.value(0).toString()] = q.value(1).toString();
    }
    // The counts are compared first, as the lookup below walks the loaded symbols only and would
    // miss a stored individual that was not loaded.
    ASSERT_EQ(std::size_t(again.numSymbols()), stored.size());
    for (int i = 0; i < again.numSymbols(); ++i)
        EXPECT_EQ(again.getSymbol(i)->FirstName(), stored[again.getSymbol(i)->getDBID(PedigreeDB)]);
    // Writable again, as this load took the lock anew; the object from before the deadlock stays
    // read only.
    EXPECT_FALSE(again.IsReadOnlyPedigree());
    // The source now follows the newly read family. That is a local object, so the pointer is
    // cleared at the end of the test, before it goes.
    fA.source->setBasePedigree(&again);

    // A later store is one transaction of its own: refused in part, it keeps nothing.
    {
        // Answers false for any statement that mentions Forenames, which refuses it. Of the two in
        // the store, the rename passes and the second is stopped. The block ends the refusal
        // before the next store.
        TFreshInstance<TStatementRecorder> refuseForenames(
            TStatementRecorder{[](const QString &sql, const QVariantList &) {
                return !sql.contains(QStringLiteral("Forenames"));
            }});
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_THROW(store({rename("Later"), forename}), TDatabaseError);
    }
    // The rename had already been carried out when the second statement was refused, so the old
    // name shows that it was undone.
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), original);
    scriptedPresenter().reset();
    // The same rename on its own is kept, so it was the refused partner that undid it before.
    EXPECT_TRUE(store({rename("Later")}));
    EXPECT_EQ(read(QStringLiteral("PedigreeName")), QStringLiteral("Later"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    fA.source->clearPedigreeLock(kID);
    fA.source->setBasePedigree(nullptr);
}

TEST_F(PedigreeDBLocksMariaDb, theCheckPointSeesAnotherWorkstationsCommittedLock)
{
    {
        TWorkstation::TActing b(fB);
        ASSERT_TRUE(fB.source->updatePedigreeLock(kID, ltOrdinary));
        scriptedPresenter().answerMessage(mrOk);
        ASSERT_TRUE(fB.source->CreateCheckPoint(fB.pedigree));
        // A read inside the check-point's transaction fixes what it sees from then on.
        QSqlQuery q(fB.module.PedigreeDBConnection.database());
        // Under InnoDB's default isolation, later plain reads in this transaction go on returning
        // ed2, even after A has committed its own name. The refresh must still find out.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT LockedBy FROM Pedigrees")));
    }
    // An hour on, the check-point lock is stale and A takes the family.
    ageLock(3600);
    {
        TWorkstation::TActing a(fA);
        ASSERT_TRUE(fA.source->updatePedigreeLock(kID, ltOrdinary));
    }
    // Moves B's clock on by the same hour that the lock was aged.
    fB.now = kNow.addSecs(3600);
    {
        TWorkstation::TActing b(fB);
        scriptedPresenter().answerMessage(mrOk);
        scriptedPresenter().answerMessage(mrOk);
        // Two answers are queued for two new messages. With the one from creating the check-point,
        // which was not reset, that makes three, and index 1 is the first of the new ones.
        fB.source->lockTimerFired();
        ASSERT_EQ(scriptedPresenter().messages.size(), 3u);
        EXPECT_EQ(scriptedPresenter().messages[1].instruction,
                  QStringLiteral("Another user has accessed the pedigree."));
        EXPECT_TRUE(fB.source->PedigreeHasBeenLocked());
        // Clearing would normally free the family, but the row now names A, so its lock has to be
        // left alone.
        fB.source->ClearCheckPoint(fB.pedigree);
    }
    EXPECT_EQ(holder(), QStringLiteral("1|adm1"));
}

} // namespace
