// Workstations that want one family at the same moment, each a process of its own with its own
// connection to the loopback server. A transaction of the test's own holds the family's row
// while they try, so that each has read the row before any of them may write it: the lock
// must still go to one of them only.

#include "../TFixtureFamilies.h"
#include "../TWorkstationProcess.h"
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "database/uDatabaseSchema.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The one row that every test here competes for.
constexpr int kID = fixtures::kShowcaseID;
// Two connections are needed: kHolder keeps a transaction open on the row, while kSetup prepares,
// polls and reads outside it and therefore sees committed values only.
const QString kSetup = QStringLiteral("contentionSetup");
const QString kHolder = QStringLiteral("contentionHolder");

// Gives each test new tables with the fixture families and a connections file for the child
// processes. The test talks to these by text commands: send() starts one, answer() collects its
// reply, and ask() does both.
class PedigreeDBLockContentionMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.load()) << "the MariaDB fixture did not run";
        ASSERT_TRUE(fServer.open(kSetup));
        ASSERT_TRUE(fServer.open(kHolder));
        QSqlDatabase db = QSqlDatabase::database(kSetup);
        // Tables left by a run that broke off would make createSchema fail, so they go first.
        dropTables(db);
        QString error;
        ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error)) << error.toStdString();
        ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        ASSERT_TRUE(fDir.isValid());
        fCst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        ASSERT_TRUE(writeMariaDbConnectionsFile(fCst, fServer));
    }
    void TearDown() override
    {
        // The workstations go before the tables they work on are dropped.
        fWorkstations.clear();
        // kHolder has to come first: its rollback ends a transaction that a failed test may have
        // left open, and DROP TABLE on kSetup would wait for that transaction.
        for (const QString &name : {kHolder, kSetup}) {
            {
                // The `false` keeps Qt from opening a closed connection again. The inner block
                // ends this handle before removeDatabase, which requires that no handle is in use.
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (name == kHolder)
                    db.rollback();
                else
                    dropTables(db);
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    static void dropTables(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        for (const TTableDef &table : schemaTables())
            q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(table.name));
    }

    // Keeps each process behind a pointer, so the reference returned stays valid when a later call
    // makes the vector grow; tests hold two such references at once. A failed start is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    TWorkstationProcess &workstation(const QString &user, const QString &computer)
    {
        fWorkstations.push_back(std::make_unique<TWorkstationProcess>());
        TWorkstationProcess &ws = *fWorkstations.back();
        EXPECT_TRUE(ws.start(fCst, user, computer)) << user.toStdString();
        return ws;
    }
    // Runs outside any transaction, so the change is committed at once and the workstations see
    // it. A failed ASSERT leaves only this helper, not the test that called it.
    void run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(kSetup));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Writes a lock dated back by the server's clock: setLock(1, "ed3", 60) is an ordinary lock
    // that ed3 last stamped a minute ago, and setLock(0, "Nil", 0) a free family.
    void setLock(int kind, const QString &by, int ageSecs)
    {
        run(QStringLiteral("UPDATE Pedigrees SET IsInUse=%1, LockedBy='%2', LockDateTime = "
                           "UTC_TIMESTAMP() - INTERVAL %3 SECOND WHERE PedigreeID=%4")
                .arg(kind)
                .arg(by)
                .arg(ageSecs)
                .arg(kID));
    }
    // Gives kind and user as one text, such as "1|adm1". A failed query or a missing row gives
    // "?", which matches no expected value.
    QString holder()
    {
        QSqlQuery q(QSqlDatabase::database(kSetup));
        if (!q.exec(QStringLiteral("SELECT IsInUse, LockedBy FROM Pedigrees WHERE PedigreeID=%1")
                        .arg(kID))
            || !q.next())
            return QStringLiteral("?");
        return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    }
    // The test's own transaction holds the family's row; `sql` may change it meanwhile.
    void holdRow(const QString &sql = QString())
    {
        QSqlDatabase db = QSqlDatabase::database(kHolder);
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        // Either statement takes InnoDB's exclusive lock on the row until the transaction ends.
        // Plain reads by others still get the committed values, but their updates wait, which
        // brings every workstation past its read and up to its write.
        ASSERT_TRUE(q.exec(sql.isEmpty()
                               ? QStringLiteral("SELECT * FROM Pedigrees WHERE PedigreeID=%1 "
                                                "FOR UPDATE")
                                     .arg(kID)
                               : sql));
    }
    void releaseRow(bool commit)
    {
        QSqlDatabase db = QSqlDatabase::database(kHolder);
        // A rollback leaves the row as the waiting workstations read it; a commit makes the
        // holder's own change visible to them.
        ASSERT_TRUE(commit ? db.commit() : db.rollback());
    }
    // Waits until `count` sessions are inside their lock statement, which the held row stops;
    // false after thirty seconds (a workstation's statement comes late on a busy machine).
    bool sessionsWaiting(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            QSqlQuery q(QSqlDatabase::database(kSetup));
            // INFO holds the text of the running statement. The pattern is bound to its start, so
            // this SELECT does not count itself, but it also depends on the lock statement's exact
            // opening words: if those change, the wait runs out.
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "INFO LIKE 'UPDATE Pedigrees SET LockedBy%'"))
                && q.next() && q.value(0).toInt() >= count)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    TMariaDbServer fServer;
    QTemporaryDir fDir;
    QString fCst;
    std::vector<std::unique_ptr<TWorkstationProcess>> fWorkstations;
};

// Both workstations ask in every round, and exactly one must get the family, whether it was free
// or its lock had lapsed.
TEST_F(PedigreeDBLockContentionMariaDb, aFreeOrStaleFamilyWantedByTwoAtOnceGoesToOne)
{
    TWorkstationProcess &a = workstation(QStringLiteral("adm1"), QStringLiteral("WS-A"));
    TWorkstationProcess &b = workstation(QStringLiteral("ed2"), QStringLiteral("WS-B"));
    struct Case
    {
        const char *name;
        int kind;
        const char *by;
        int ageSecs;
        bool held; // both have read the row before either may write it
    };
    // The stale locks belong to ed3, who is neither of the two, so nobody can take one for its
    // own. A check-point lock gets a far greater age than an ordinary one, 7200 seconds against
    // 60, as it lives longer.
    const Case cases[] = {
        {"free, held", 0, "Nil", 0, true},
        {"stale ordinary of a third, held", 1, "ed3", 60, true},
        {"stale check-point of a third, held", 2, "ed3", 7200, true},
        {"free, as it comes", 0, "Nil", 0, false},
    };
    for (const Case &c : cases) {
        // With the row held, the overlap is forced and two rounds are enough; without that it is
        // left to chance, so there are ten.
        for (int round = 0; round < (c.held ? 2 : 10); ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            // Comes before holdRow, as this update from kSetup would otherwise wait for the row
            // the test itself holds.
            setLock(c.kind, QString::fromLatin1(c.by), c.ageSecs);
            if (c.held)
                holdRow();
            // send() does not wait for a reply, so both requests are under way before either
            // answer is read.
            a.send(QStringLiteral("lock %1").arg(kID));
            b.send(QStringLiteral("lock %1").arg(kID));
            if (c.held) {
                ASSERT_TRUE(sessionsWaiting(2))
                    << a.answer(100).toStdString() << " " << b.answer(100).toStdString();
                // Rolled back, so the row still shows what both have read. The first update to get
                // through changes it, and the second must notice.
                releaseRow(false);
            }
            const QString byA = a.answer();
            const QString byB = b.answer();
            // Comparing two booleans for inequality is an exclusive or: it fails when both took
            // the lock and also when neither did.
            ASSERT_NE(byA == QLatin1String("taken"), byB == QLatin1String("taken"))
                << byA.toStdString() << " " << byB.toStdString();
            const TWorkstationProcess &winner = byA == QLatin1String("taken") ? a : b;
            const TWorkstationProcess &loser = byA == QLatin1String("taken") ? b : a;
            // The kind is 1 even where a stale check-point lock of kind 2 was replaced.
            EXPECT_EQ(holder(), QStringLiteral("1|") + winner.user());
            // The one refused opens read only and is told by whom.
            ASSERT_FALSE(loser.messages.isEmpty());
            // The time after " on " varies, so the text is checked from its start and from its
            // end.
            EXPECT_TRUE(loser.messages.last().startsWith(
                QStringLiteral("Opening pedigree|This pedigree is locked by ") + winner.user()
                + QStringLiteral(" on ")))
                << loser.messages.last().toStdString();
            EXPECT_TRUE(
                loser.messages.last().endsWith(QStringLiteral(" It will be opened ReadOnly")));
            // Cleared so that last() in the next round cannot find a message of this one.
            a.messages.clear();
            b.messages.clear();
            EXPECT_EQ(a.ask(QStringLiteral("release %1").arg(kID)), QStringLiteral("released"));
            EXPECT_EQ(b.ask(QStringLiteral("release %1").arg(kID)), QStringLiteral("released"));
        }
    }
}

TEST_F(PedigreeDBLockContentionMariaDb, aRowHeldInAnotherTransactionOpensReadOnlyWithinTheWait)
{
    TWorkstationProcess &a = workstation(QStringLiteral("adm1"), QStringLiteral("WS-A"));
    struct Case
    {
        const char *name;
        bool commitsInTime;
        const char *told; // who the message names
    };
    // Another workstation's transaction has written the row: it takes the lock itself (and
    // ends in time), or saves for longer than the wait.
    const Case cases[] = {
        {"taken meanwhile", true, "ed3"},
        {"busy past the wait", false, "another workstation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The free state is committed before the row is held, so the workstation's read finds a
        // free family and only its update meets the other transaction.
        setLock(0, QStringLiteral("Nil"), 0);
        holdRow(QStringLiteral("UPDATE Pedigrees SET IsInUse=1, LockedBy='ed3', LockDateTime = "
                               "UTC_TIMESTAMP() WHERE PedigreeID=%1")
                    .arg(kID));
        QElapsedTimer clock;
        clock.start();
        a.send(QStringLiteral("lock %1").arg(kID));
        // In the first case the commit comes once the update is waiting, which then finds 1|ed3 in
        // place. In the second the row stays held until the workstation has given up.
        if (c.commitsInTime) {
            ASSERT_TRUE(sessionsWaiting(1))
                << a.answer(100).toStdString() << " " << a.messages.join(u'/').toStdString();
            releaseRow(true);
        }
        EXPECT_EQ(a.answer(), QStringLiteral("refused"));
        // The short wait, not InnoDB's own, and never twice.
        EXPECT_LT(clock.elapsed(), 6000);
        ASSERT_EQ(a.messages.size(), 1);
        EXPECT_TRUE(a.messages[0].startsWith(QStringLiteral("Opening pedigree|This pedigree is "
                                                            "locked by ")
                                             + QLatin1String(c.told)))
            << a.messages[0].toStdString();
        // Commits late in the second case, so that the check below reads 1|ed3 in both; until then
        // kSetup would still read 0|Nil.
        if (!c.commitsInTime)
            releaseRow(true);
        EXPECT_EQ(holder(), QStringLiteral("1|ed3"));
        // The program goes on.
        EXPECT_EQ(a.ask(QStringLiteral("ping")), QStringLiteral("pong"));
        a.messages.clear();
    }
}

// Both computers log on as ed2, so the user name in the row cannot tell them apart.
TEST_F(PedigreeDBLockContentionMariaDb, oneUserOnTwoComputersHoldsAFamilyOnce)
{
    TWorkstationProcess &first = workstation(QStringLiteral("ed2"), QStringLiteral("WS-A"));
    ASSERT_EQ(first.ask(QStringLiteral("lock %1").arg(kID)), QStringLiteral("taken"));
    TWorkstationProcess &second = workstation(QStringLiteral("ed2"), QStringLiteral("WS-B"));
    EXPECT_EQ(second.ask(QStringLiteral("lock %1").arg(kID)), QStringLiteral("refused"));
    ASSERT_EQ(second.messages.size(), 1);
    EXPECT_TRUE(second.messages[0].startsWith(
        QStringLiteral("Opening pedigree|This pedigree is locked by ed2 on ")));
    // The first keeps the family and writes; once its lock has lapsed (its refresh stopped) the
    // second may take it, and the first is then told and writes nothing.
    EXPECT_EQ(first.ask(QStringLiteral("write %1").arg(kID)), QStringLiteral("written"));
    // Same user and kind, only older: 20 seconds is enough for an ordinary lock to lapse.
    setLock(1, QStringLiteral("ed2"), 20);
    // Locks are stamped to the second: the take-over comes at least a second after.
    QThread::msleep(1100);
    // A known name written from outside, so that a write by the first workstation after its loss
    // would show.
    run(QStringLiteral("UPDATE Pedigrees SET PedigreeName='before' WHERE PedigreeID=%1").arg(kID));
    EXPECT_EQ(second.ask(QStringLiteral("lock %1").arg(kID)), QStringLiteral("taken"));
    EXPECT_EQ(first.ask(QStringLiteral("write %1").arg(kID)), QStringLiteral("lost"));
    ASSERT_EQ(first.messages.size(), 1);
    EXPECT_EQ(first.messages[0],
              QStringLiteral("Updating pedigree lock|Another workstation has taken this "
                             "pedigree."));
    QSqlQuery q(QSqlDatabase::database(kSetup));
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("before"));
}

TEST_F(PedigreeDBLockContentionMariaDb, oneUserInTwoCopiesOnOneComputerHoldsAFamilyOnce)
{
    // Hides the fixture's holder() within this test; this one reads the columns through
    // lockHolderColumns instead.
    const auto holder = [] {
        return lockHolderColumns(kSetup, kID);
    };
    for (const int apartMs : {0, 2000}) {
        SCOPED_TRACE(apartMs);
        setLock(0, QStringLiteral("Nil"), 0);
        expectTwoCopiesOfOneUser(fCst, kID, QStringLiteral("10"), apartMs, holder);
    }
}

} // namespace
