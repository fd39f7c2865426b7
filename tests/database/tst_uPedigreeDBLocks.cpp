/*
 * Checks how a pedigree source takes, refreshes, loses and releases the lock kept in a family's
 * row, and how check-points, session logs and action logs behave around it. The fixture tests use
 * two connections on one temporary SQLite file: the source writes through its data module, and the
 * test reads or changes rows through the other connection, which sees just what has been
 * committed. Time mostly comes from a fixed clock, and timer ticks are made by calling the handler
 * directly. Answers to messages are queued before the call that shows them, and a hook counts
 * program ends instead of carrying them out.
 */
#include "TEnvironmentOverride.h"
#include "TFixtureFamilies.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "TTestFiles.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"

#include "foundation/uDateDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The stamps expected below are worked out from this moment: 09:30:00 UTC is stored as it stands
// and shown as 15:00:00 in kZone.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0), QTimeZone::utc());
constexpr int kID = fixtures::kShowcaseID;
// Lock times are shown in the workstation's time: here five and a half hours ahead of UTC.
const QByteArray kZone("XST-5:30");

// A stamp as the workstation in kZone shows it.
QString shownInZone(const QTime &localTime)
{
    // The value carries no zone, so it is taken as local wall time. Callers add the five and a
    // half hours themselves: 09:29:57 UTC is passed as 14:59:57.
    return shownDateTimeText(QDateTime(kNow.date(), localTime));
}

// The id of a process that has ended.
qint64 endedProcessID()
{
    QProcess process;
    process.start(QStringLiteral("sleep"), {QStringLiteral("0")});
    // The caller asserts an id above zero, so a failed start stops that test instead of passing
    // for an ended process.
    if (!process.waitForStarted())
        return -1;
    // Read while the process is still known to QProcess; after it has finished, processId() gives
    // 0.
    const qint64 id = process.processId();
    // The wait also collects the ended child, so that its id no longer stands for a process the
    // system still lists.
    process.waitForFinished();
    return id;
}

// Sets the log-on shared by the whole process; an empty id makes an invalid row, which is how
// TearDown leaves it. A test with two sources has one log-on for both, so it must switch the user
// before it acts for the other workstation.
void logOnAs(const QString &userID, int sessionID = 0)
{
    TUserRow row;
    row.userID = userID;
    row.isValid = !userID.isEmpty();
    if (row.isValid)
        row.permissions = bitset{TUserDetails::kEditor};
    UserDetails().fillFromLogOn(row);
    UserDetails().setSessionID(sessionID);
}

// A new pedigree database with the fixture families, the data module over it, the source under
// test, and a second connection standing for another workstation.
class PedigreeDBLocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        {
            // The handle is dropped at the end of this block, while the connection stays open
            // under its name for other() to find.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("otherWorkstation"));
            db.setDatabaseName(file);
            // A statement from this side gives up after 100 ms when the source holds the file, so
            // a blocked write shows as a failure soon and not as a long wait.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(createSchema(db, eSchemaDatabase::sdPedigree, &error))
                << error.toStdString();
            ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        }
        const QString cst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        // The path must be set and the file written before openNamedConnection below, which is
        // given no more than the section name PedigreeDB.
        DBConnections().cstFile = cst;
        writeFile(cst,
                  "PedigreeDB\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.toUtf8()
                      + "\r\n");
        // Opened after the schema and the families are committed, so the module finds a complete
        // database.
        fModule = std::make_unique<TPedigreeDataModule>();
        ASSERT_TRUE(fModule->openNamedConnection(fModule->PedigreeDBConnection,
                                                 QStringLiteral("PedigreeDB")));
        fSource = std::make_unique<TPedigreeDBSource>(&fOwner, fModule.get());
        // The user and session that own the locks in most tests: adm1 is expected in LockedBy, and
        // 77 in the action log.
        logOnAs(QStringLiteral("adm1"), 77);
        // Counting takes the place of ending the program, so a test can go on after a failed lock
        // write and look at what was left behind.
        fExit.emplace([this] { ++fExits; });
        fPedigree.setDBPedigreeID(kID);
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order of use: the source holds a pointer to the module,
        // so it goes before the module, and the named connection is removed last.
        fExit.reset();
        fKeys.reset();
        fSource.reset();
        fModule.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("otherWorkstation"));
        logOnAs(QString());
    }

    QSqlDatabase other() { return QSqlDatabase::database(QStringLiteral("otherWorkstation")); }
    // A failed assertion leaves this helper but not the test that called it; the failure is still
    // recorded.
    void otherRuns(const QString &sql)
    {
        QSqlQuery q(other());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Gives the first column of the first row. A failed statement and an empty result both give an
    // invalid QVariant, by which a test can tell that a row is not yet visible from this
    // connection.
    QVariant otherReads(const QString &sql)
    {
        QSqlQuery q(other());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // The lock's session too, where the rows keep one.
    void setLock(int kind, const QString &by, const QDateTime &at, const QVariant &session = {})
    {
        // One test drops the LockSession column, so the statement is built for the table as it is.
        // The values are bound by position: the session must come between the time and the id, and
        // just when its placeholder is there. Without a session argument the column is set to
        // NULL.
        const bool withSession = keepsLockSessions(other());
        QSqlQuery q(other());
        q.prepare(QStringLiteral("UPDATE Pedigrees SET IsInUse=?, LockedBy=?, LockDateTime=?")
                  + (withSession ? QStringLiteral(", LockSession=?") : QString())
                  + QStringLiteral(" WHERE PedigreeID=?"));
        q.addBindValue(kind);
        q.addBindValue(by);
        q.addBindValue(lockTimeText(at));
        if (withSession)
            q.addBindValue(session);
        q.addBindValue(kID);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // The committed lock as kind, holder and time in one string, such as "1|adm1|2026-03-14
    // 09:30:00". The session is left out; tests that care about it read LockSession themselves.
    QString lockRow()
    {
        QSqlQuery q(other());
        q.exec(QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime FROM Pedigrees WHERE "
                              "PedigreeID=%1")
                   .arg(kID));
        if (!q.next())
            return QStringLiteral("no row");
        return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
               + q.value(2).toString();
    }
    QTimer &timer() { return *fSource->LockTimer(); }
    TScriptedPresenter &ui() { return scriptedPresenter(); }

    TFreshInstance<TDBConnections> fConnections;
    QTemporaryDir fDir;
    QObject fOwner;
    TViewAttributes fSettings{nullptr};
    // Refers to fSettings, so it is declared after it and is destroyed before it.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    std::unique_ptr<TPedigreeDataModule> fModule;
    std::unique_ptr<TPedigreeDBSource> fSource;
    // Optional, so that TearDown can end these replacements at a chosen point, before the source
    // and the module go.
    std::optional<TFreshInstance<TLockFailureExit>> fExit;
    std::optional<TFreshInstance<TRecordKeySource>> fKeys;
    int fExits = 0;
    TPedigree fPedigree;
};

// Walks both limits from each side. The end is exclusive: at kind 1 an age of 14999 ms is live and
// 15000 ms is not; at kind 2 the same step lies between 3599999 and 3600000 ms.
TEST(LockLiveness, ordinaryUnder15SecondsCheckPointUnderAnHour)
{
    struct Case
    {
        int kind;
        qint64 ageMs;
        bool live;
    };
    const Case cases[] = {
        {0, 0, false},
        {1, 0, true},
        {1, 14999, true},
        {1, 15000, false},
        {1, -60000, true}, // stamped by a clock a little ahead
        {2, 14999, true},
        {2, 3599999, true},
        {2, 3600000, false},
        {3, 60000, true}, // any kind other than 0 and 1 lives an hour
    };
    for (const Case &c : cases) {
        // The age is taken off the fixed time, so a negative one gives a stamp in the future:
        // -60000 ms becomes 09:31:00.
        const QDateTime stamp = kNow.addMSecs(-c.ageMs);
        EXPECT_EQ(isLockLive(c.kind, stamp, kNow), c.live) << c.kind << " " << c.ageMs;
    }
    // A null time, a null field and unreadable text all count as not live, so a damaged stamp
    // cannot keep a family locked.
    EXPECT_FALSE(isLockLive(1, QDateTime(), kNow));
    EXPECT_FALSE(isLockLive(1, QVariant(), kNow));
    EXPECT_FALSE(isLockLive(1, QVariant(QStringLiteral("not a time")), kNow));
}

TEST(LockLiveness, readsTheStoredFormsAsUtc)
{
    const QDateTime tenSecondsAgo = kNow.addSecs(-10);
    // The text we stamp, and a date-time value of the engine, both hold UTC.
    EXPECT_EQ(lockTimeText(tenSecondsAgo), QStringLiteral("2026-03-14 09:29:50"));
    EXPECT_EQ(lockTimeFromField(QStringLiteral("2026-03-14 09:29:50")), tenSecondsAgo);
    EXPECT_TRUE(isLockLive(1, QVariant(QStringLiteral("2026-03-14 09:29:50")), kNow));
    // Qt treats a value without a zone as local time. Its clock fields have to be taken over as
    // UTC unchanged; converting them would shift the stamp by the computer's offset.
    const QDateTime engineValue(QDate(2026, 3, 14), QTime(9, 29, 50)); // no zone: the UTC wall time
    EXPECT_EQ(lockTimeFromField(engineValue), tenSecondsAgo);
    // A local stamp is turned to UTC before it is written.
    EXPECT_EQ(lockTimeText(tenSecondsAgo.toLocalTime()), lockTimeText(tenSecondsAgo));
    {
        TFixedClock clock(kNow);
        // Without a third argument the age is measured against the clock, fixed here at 09:30:00:
        // 10 s is live, 20 s is past the limit.
        EXPECT_TRUE(isLockLive(1, QVariant(lockTimeText(tenSecondsAgo))));
        EXPECT_FALSE(isLockLive(1, QVariant(lockTimeText(kNow.addSecs(-20)))));
    }
}

TEST_F(PedigreeDBLocks, takesAFreeStaleOrOwnLockAndRefusesALiveOneOfAnotherUser)
{
    struct Case
    {
        const char *name;
        int kind;
        const char *by;
        qint64 ageSecs;
        bool taken;
    };
    // Ages of 14 and 15 s, and of 3599 and 3600 s, lie on either side of the two limits. The
    // user's own locks are taken though still live, and the check-point one becomes ordinary
    // because that is the kind asked for.
    const Case cases[] = {
        {"free", 0, "Nil", 2, true},
        {"own ordinary", 1, "adm1", 2, true},
        {"own check-point", 2, "adm1", 60, true},
        {"other, live ordinary", 1, "ed2", 14, false},
        {"other, stale ordinary", 1, "ed2", 15, true},
        {"other, live check-point", 2, "ed2", 3599, false},
        {"other, stale check-point", 2, "ed2", 3600, true},
    };
    TFixedClock clock(kNow);
    const TEnvironmentOverride zone("TZ", kZone);
    for (const Case &c : cases) {
        // Our own locks are this session's.
        setLock(c.kind,
                QString::fromLatin1(c.by),
                kNow.addSecs(-c.ageSecs),
                QString::fromLatin1(c.by) == QLatin1String("adm1") ? QVariant(lockSessionText())
                                                                   : QVariant());
        // Read after the row is set up, so that a refusal can be shown to leave kind, holder and
        // time untouched.
        const QString before = lockRow();
        // A case that took the lock leaves kID here; without the reset a refusal could not be told
        // from an earlier success.
        fSource->LockedPedigreeID = -1;
        ui().reset();
        // An answer is queued just for the refusals; a case that takes the lock must show no
        // message.
        if (!c.taken)
            ui().answerMessage(mrOk);
        EXPECT_EQ(fSource->updatePedigreeLock(kID, ltOrdinary), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00")) << c.name;
            EXPECT_TRUE(timer().isActive()) << c.name;
            // Refreshed every 5 s under a life of 15 s, a lock outlasts one late or missed tick.
            EXPECT_EQ(timer().interval(), 5000) << c.name;
            EXPECT_EQ(fSource->lockTimerKind(), ltOrdinary) << c.name;
            EXPECT_EQ(fSource->LockedPedigreeID, kID) << c.name;
            EXPECT_TRUE(ui().messages.empty()) << c.name;
        } else {
            EXPECT_EQ(lockRow(), before) << c.name;
            // The case before a refusal has started the timer, so the refusal itself must stop it;
            // a tick would otherwise go on for a lock this source does not hold.
            EXPECT_FALSE(timer().isActive()) << c.name;
            EXPECT_EQ(fSource->LockedPedigreeID, -1) << c.name;
            // The family opens read only, and the user is told by whom and since when, in the
            // workstation's own time.
            ASSERT_EQ(ui().messages.size(), 1u) << c.name;
            EXPECT_EQ(ui().messages[0].title, QStringLiteral("Opening pedigree"));
            // The time is that of the other user's stamp: for the 14 s old lock 15:00:00 less 14
            // s, so 14:59:46, and for the 3599 s old one 14:00:01.
            EXPECT_EQ(ui().messages[0].instruction,
                      QStringLiteral("This pedigree is locked by ed2 on ")
                          + shownInZone(QTime(15, 0).addSecs(-c.ageSecs))
                          + QStringLiteral("\r\nIt will be opened ReadOnly"))
                << c.name;
            EXPECT_EQ(ui().messages[0].icon, tiWarning);
        }
    }
    EXPECT_EQ(fExits, 0);
}

// The user's name alone does not make a live lock one's own. The stored session has three parts,
// computer, process and session number: the lock may be taken when the computer is this one and
// the process is either this one or has ended.
TEST_F(PedigreeDBLocks, aLiveLockOfTheSameUserBelongsToTheSessionThatWroteIt)
{
    const QString computer = localComputerName();
    const QString process = QString::number(getpid());
    const qint64 ended = endedProcessID();
    ASSERT_GT(ended, 0);
    struct Case
    {
        const char *name;
        QVariant session;
        bool taken;
    };
    // The row for another computer carries this process's own id and session 77, so nothing but
    // the computer's name differs: a process number says nothing about a process elsewhere.
    const Case cases[] = {
        {"this session", lockSessionText(), true},
        {"this process under an earlier session",
         computer + QLatin1Char('|') + process + QStringLiteral("|76"),
         true},
        {"a process of this computer that has ended",
         computer + QLatin1Char('|') + QString::number(ended) + QStringLiteral("|5"),
         true},
        // Process 1 runs as long as the computer does.
        {"another copy running on this computer", computer + QStringLiteral("|1|5"), false},
        {"another computer", QStringLiteral("elsewhere|") + process + QStringLiteral("|77"), false},
        {"no session (an earlier version wrote it)", QVariant(), false},
        {"a session that cannot be read", QStringLiteral("?"), false},
    };
    TFixedClock clock(kNow);
    const TEnvironmentOverride zone("TZ", kZone);
    for (const Case &c : cases) {
        // Three seconds old and in the user's own name, so neither age nor user can decide the
        // outcome, just the session.
        setLock(1, QStringLiteral("adm1"), kNow.addSecs(-3), c.session);
        fSource->LockedPedigreeID = -1;
        ui().reset();
        if (!c.taken)
            ui().answerMessage(mrOk);
        EXPECT_EQ(fSource->updatePedigreeLock(kID, ltOrdinary), c.taken) << c.name;
        // Taking the lock puts this session in place of the old one; a refusal leaves the column
        // as it was. A NULL session reads as empty text on both sides of the comparison.
        EXPECT_EQ(otherReads(QStringLiteral("SELECT LockSession FROM Pedigrees WHERE "
                                            "PedigreeID=%1")
                                 .arg(kID))
                      .toString(),
                  c.taken ? lockSessionText() : c.session.toString())
            << c.name;
        if (c.taken)
            continue;
        // Opened read only with the lock message, naming the user himself.
        ASSERT_EQ(ui().messages.size(), 1u) << c.name;
        EXPECT_EQ(ui().messages[0].instruction,
                  QStringLiteral("This pedigree is locked by adm1 on ")
                      + shownInZone(QTime(14, 59, 57))
                      + QStringLiteral("\r\nIt will be opened ReadOnly"))
            << c.name;
        // Nor is it released by this session.
        fSource->LockedPedigreeID = kID;
        fSource->clearPedigreeLock(kID);
        EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:29:57")) << c.name;
    }
}

TEST_F(PedigreeDBLocks, aDatabaseOfAnEarlierVersionGainsTheLockSessionAtOpening)
{
    // SetUp has already opened the database with the column, so dropping it now gives an open
    // connection over rows of the older form.
    otherRuns(QStringLiteral("ALTER TABLE Pedigrees DROP COLUMN LockSession"));
    {
        // Until it is opened again the rows keep no session: a lock of the user's that this
        // source did not write is nobody's to take over.
        TPedigreeDBSource source(&fOwner, fModule.get());
        TFixedClock clock(kNow);
        // With the column gone setLock writes no session either, so the row holds a live lock in
        // adm1's name that nothing ties to this source.
        setLock(1, QStringLiteral("adm1"), kNow.addSecs(-3));
        ui().answerMessage(mrOk);
        EXPECT_FALSE(source.updatePedigreeLock(kID, ltOrdinary));
        // Once the row is free the same source can lock it, and can release it again below,
        // without a session in the row to prove that the lock is its own.
        setLock(0, QStringLiteral("Nil"), kNow.addSecs(-3));
        EXPECT_TRUE(source.updatePedigreeLock(kID, ltOrdinary));
        EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00"));
        source.clearPedigreeLock(kID);
        EXPECT_EQ(lockRow(), QStringLiteral("0|Nil|2026-03-14 09:30:00"));
    }
    // Closed and opened on the same connection object, so fSource, which points to the module,
    // goes on with the upgraded table without being built anew.
    fModule->PedigreeDBConnection.Close();
    ASSERT_TRUE(
        fModule->openNamedConnection(fModule->PedigreeDBConnection, QStringLiteral("PedigreeDB")));
    EXPECT_TRUE(keepsLockSessions(other()));
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    EXPECT_EQ(
        otherReads(QStringLiteral("SELECT LockSession FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
            .toString(),
        lockSessionText());
    // The release must empty the session along with the holder, or a free row would still name a
    // process.
    fSource->clearPedigreeLock(kID);
    EXPECT_TRUE(
        otherReads(QStringLiteral("SELECT LockSession FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
            .isNull());
}

TEST_F(PedigreeDBLocks, aLockWithNullColumnsIsFree)
{
    // NULL needs care because in SQL a comparison with it is not true, not even NULL = NULL. The
    // row must still be found and written as if it were free.
    otherRuns(QStringLiteral("UPDATE Pedigrees SET IsInUse=NULL, LockedBy=NULL, "
                             "LockDateTime=NULL WHERE PedigreeID=%1")
                  .arg(kID));
    TFixedClock clock(kNow);
    EXPECT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00"));
}

TEST_F(PedigreeDBLocks, aLockTakenInsideAWritersTransactionJoinsIt)
{
    TFixedClock clock(kNow);
    // The result says whether this call began something, and the commit below needs it back, so a
    // writer that joined another's transaction does not end it.
    const bool began = fSource->beginTransaction();
    ASSERT_TRUE(began);
    // Runs on the module's own connection and so inside the transaction just begun; through
    // other() the row would be a separate write.
    QSqlQuery insert(fModule->PedigreeDBConnection.database());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID, "
                                           "IsInUse, LockedBy) VALUES (2001, '500', 0, 'nil')")));
    // The new row is seen though not yet committed, and the lock stays in the transaction.
    EXPECT_TRUE(fSource->updatePedigreeLock(2001, ltOrdinary));
    EXPECT_TRUE(fSource->transactionOpen());
    // No row at all is visible from outside, so the lock has not committed the transaction on its
    // own account.
    EXPECT_FALSE(otherReads(QStringLiteral("SELECT LockedBy FROM Pedigrees WHERE PedigreeID=2001"))
                     .isValid());
    ASSERT_TRUE(fSource->commitTransaction(began));
    EXPECT_EQ(otherReads(QStringLiteral("SELECT LockedBy FROM Pedigrees WHERE PedigreeID=2001"))
                  .toString(),
              QStringLiteral("adm1"));
}

TEST_F(PedigreeDBLocks, theTimerRefreshesTheLockEveryFiveSeconds)
{
    {
        TFixedClock clock(kNow);
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    }
    EXPECT_EQ(timer().interval(), 5000);
    TFixedClock later(kNow.addSecs(5));
    // The handler is called directly, so nothing depends on the event loop or on five real seconds
    // passing.
    fSource->lockTimerFired();
    // The stamp moves from 09:30:00 to 09:30:05, which gives the lock a new 15 s from there.
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:05"));
    EXPECT_TRUE(timer().isActive());
}

TEST_F(PedigreeDBLocks, aRefreshNeverOverwritesALockAnotherUserTookMeanwhile)
{
    {
        TFixedClock clock(kNow);
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    }
    // The workstation slept: our lock went stale and another user took the family.
    TFixedClock later(kNow.addSecs(60));
    fPedigree.setDBPedigreeID(kID);
    // The source needs the family on show in order to turn it read only when the lock is lost.
    fSource->setBasePedigree(&fPedigree);
    // One second old at the time of the tick, so the other user's lock is live and must be
    // respected.
    setLock(1, QStringLiteral("ed2"), kNow.addSecs(59));
    const QString theirs = lockRow();
    ui().answerMessage(mrOk);
    // The refresh has to look at who holds the row before it writes. Writing by pedigree id alone
    // would put adm1 back over ed2, and two users would then edit one family.
    fSource->lockTimerFired();
    EXPECT_EQ(lockRow(), theirs);
    EXPECT_FALSE(timer().isActive());
    // The user is told once, and the family shown turns read only.
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Another workstation has taken this pedigree."));
    EXPECT_TRUE(fPedigree.IsReadOnlyPedigree());
    EXPECT_TRUE(fSource->lockLost());
    // No second answer is queued and the count stays at one: after the loss a further tick has
    // nothing to refresh and nothing to tell.
    fSource->lockTimerFired();
    EXPECT_EQ(ui().messages.size(), 1u);
    // The source was given a plain pointer to the fixture's pedigree, so it is taken back before
    // either is destroyed.
    fSource->setBasePedigree(nullptr);
}

TEST_F(PedigreeDBLocks, aRefreshOnABusyDatabaseTriesAgainAtTheNextTickAndEndsNothing)
{
    {
        TFixedClock clock(kNow);
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    }
    // Another program's long save holds the embedded database's write lock.
    otherRuns(QStringLiteral("BEGIN IMMEDIATE"));
    otherRuns(QStringLiteral("UPDATE Individuals SET Forenames = Forenames"));
    TPauseRecorder pauses;
    TFixedClock later(kNow.addSecs(5));
    QElapsedTimer waited;
    waited.start();
    fSource->lockTimerFired();
    // Busy, not lost: a short wait, no message, no end, the lock still ours to refresh.
    EXPECT_LT(waited.elapsed(), 3000);
    // No pause is recorded, so a busy refresh does not go through the five second wait and second
    // try that a failed take goes through.
    EXPECT_TRUE(pauses.pauses.empty());
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fExits, 0);
    EXPECT_TRUE(timer().isActive());
    EXPECT_FALSE(fSource->lockLost());
    otherRuns(QStringLiteral("COMMIT"));
    // Ten seconds after the last stamp the lock is still within its 15 s, so one skipped tick
    // costs nothing and the next moves the stamp to 09:30:10.
    TFixedClock laterStill(kNow.addSecs(10));
    fSource->lockTimerFired();
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:10"));
    EXPECT_TRUE(timer().isActive());
}

TEST_F(PedigreeDBLocks, aWriteGoesInOnlyWhileThisWorkstationStillHoldsTheLock)
{
    fSource->setBasePedigree(&fPedigree);
    // Goes through writeStatement, where the lock is checked, and gives the number of rows
    // changed, so 1 means that the write went in.
    const auto rename = [this](const char *name) {
        return fSource->writeStatement(
            QStringLiteral("UPDATE Pedigrees SET PedigreeName = :param0 WHERE PedigreeID = "
                           ":param1;"),
            {QString::fromLatin1(name), kID});
    };
    const auto name = [this] {
        return otherReads(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1")
                              .arg(kID))
            .toString();
    };
    {
        TFixedClock clock(kNow);
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
        EXPECT_EQ(rename("ours"), 1);
    }
    {
        // Busy for 20 s without a refresh, but nobody took the family: the write goes in and
        // the lock is ours again from then on, in the same transaction.
        TFixedClock later(kNow.addSecs(20));
        EXPECT_EQ(rename("lapsed"), 1);
        EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:20"));
    }
    // Taken meanwhile by another workstation: nothing written, the user told once, read only.
    TFixedClock later(kNow.addSecs(40));
    // One second old when the write comes at 40 s. The own lock, last renewed at 20 s, would have
    // been past its 15 s by then.
    setLock(1, QStringLiteral("ed2"), kNow.addSecs(39));
    // One answer for two refused writes: the second still throws, so that no caller takes it for
    // stored, but shows nothing.
    ui().answerMessage(mrOk);
    EXPECT_THROW(rename("theirs"), TLockLostError);
    EXPECT_THROW(rename("again"), TLockLostError);
    // The name from the 20 s write still stands, which shows that both refused statements were
    // stopped before they reached the row.
    EXPECT_EQ(name(), QStringLiteral("lapsed"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Updating pedigree lock"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Another workstation has taken this pedigree."));
    EXPECT_TRUE(fPedigree.IsReadOnlyPedigree());
    EXPECT_FALSE(timer().isActive());
    // A lock lost to another user turns the family read only; ending the program is kept for a
    // lock that cannot be written.
    EXPECT_EQ(fExits, 0);
    fSource->setBasePedigree(nullptr);
}

TEST_F(PedigreeDBLocks, releasingClearsOnlyOurOwnLockOfThePedigreeLockedLast)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));

    // Another pedigree than the one locked last: nothing changes, the timer stays stopped.
    fSource->clearPedigreeLock(fixtures::kHighestID);
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00"));
    // Taking the lock started the timer, so it is the release call that stopped it, even though it
    // left the row alone.
    EXPECT_FALSE(timer().isActive());

    fSource->clearPedigreeLock(kID);
    EXPECT_EQ(lockRow(), QStringLiteral("0|Nil|2026-03-14 09:30:00"));
    EXPECT_FALSE(timer().isActive());

    // A lock another user holds is left alone.
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    setLock(1, QStringLiteral("ed2"), kNow);
    fSource->clearPedigreeLock(kID);
    EXPECT_EQ(lockRow(), QStringLiteral("1|ed2|2026-03-14 09:30:00"));
}

TEST_F(PedigreeDBLocks, aFailedLockWriteIsTriedOnceMoreThenEndsTheProgramThroughTheHook)
{
    // The trigger refuses updates of Pedigrees and leaves reads working, so the lock can be
    // examined but not written.
    otherRuns(QStringLiteral("CREATE TRIGGER noLock BEFORE UPDATE ON Pedigrees BEGIN "
                             "SELECT RAISE(ABORT, 'disk gone'); END"));
    TPauseRecorder pauses;
    ui().answerMessage(mrOk);
    EXPECT_FALSE(fSource->updatePedigreeLock(kID, ltOrdinary));
    // One recorded pause of 5000 ms means two tries in all, with the wait between them.
    EXPECT_EQ(pauses.pauses, std::vector<int>{5000});
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Updating pedigree lock"));
    EXPECT_EQ(ui().messages[0].instruction, QStringLiteral("Unable to update pedigree lock"));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("Presumably the database connection has been lost. The program "
                             "will have to be terminated."));
    EXPECT_EQ(ui().messages[0].icon, tiError);
    // The hook returns here, so the code after it runs too: the call has to give false, with the
    // timer stopped and no transaction left open.
    EXPECT_EQ(fExits, 1);
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(fSource->transactionOpen());
}

// The timer reaches the source through the event loop of any open message. There a tick keeps
// the lock fresh but tells nothing and ends nothing; what it has to tell comes once the message
// is closed, and a tick never runs inside another.
TEST_F(PedigreeDBLocks, aTickUnderAnOpenMessageWaitsForItAndTicksNeverStack)
{
    const QString lockTitle = QStringLiteral("Updating pedigree lock");
    const QString editTitle = QStringLiteral("Storing the change");
    struct Case
    {
        const char *name;
        bool lockWriteFails;
        // The ticks come under a message of the edit; else under the lock's own message.
        bool underEditMessage;
        QStringList toldUnder; // titles told by the time the open message is answered
        QStringList toldAfter; // titles told once it is closed
        int exitsUnder;
        int exitsAfter;
        const char *lockAfter;
    };
    // The lists hold the titles told so far, the open message included. In the second case the
    // failure under the edit's message is kept back, so lockTitle appears and the exit count rises
    // to 1 just after it is closed.
    const Case cases[] = {
        {"the refresh goes on under a message",
         false,
         true,
         {editTitle},
         {editTitle},
         0,
         0,
         "1|adm1|2026-03-14 09:30:05"},
        {"a failed refresh ends the program only after the message",
         true,
         true,
         {editTitle},
         {editTitle, lockTitle},
         0,
         1,
         "1|adm1|2026-03-14 09:30:00"},
        {"ticks under the lock's own message do nothing",
         true,
         false,
         {lockTitle},
         {lockTitle},
         0,
         1,
         "1|adm1|2026-03-14 09:30:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        fExits = 0;
        {
            TFixedClock clock(kNow);
            ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
        }
        // Added after the lock is taken, so that the take succeeds and it is the refresh that
        // fails.
        if (c.lockWriteFails)
            otherRuns(QStringLiteral("CREATE TRIGGER noLock BEFORE UPDATE ON Pedigrees BEGIN "
                                     "SELECT RAISE(ABORT, 'disk gone'); END"));
        TPauseRecorder pauses;
        QStringList toldUnder;
        // Starts at a value no case expects, so a message that was never answered shows up as a
        // failure.
        int exitsUnder = -1;
        // The function runs while the message is being answered, so ticks made inside it arrive as
        // they would through the event loop of an open dialog.
        ui().answerMessage([&](const TMessageRequest &) {
            // Two ticks while the message is open.
            TFixedClock later(kNow.addSecs(5));
            fSource->lockTimerFired();
            fSource->lockTimerFired();
            for (const TMessageRequest &told : ui().messages)
                toldUnder << told.title;
            exitsUnder = fExits;
            return int(mrOk);
        });
        // Meant for the lock's own message where one follows the edit's. If it is not used, the
        // reset at the end of the round drops it.
        ui().answerMessage(mrOk);
        if (c.underEditMessage)
            showMessageDialog(editTitle,
                              QStringLiteral("The change could not be stored in the database."),
                              QString(),
                              cbOK,
                              0,
                              tiError);
        else
            fSource->lockTimerFired();
        EXPECT_EQ(toldUnder.join(QLatin1Char('|')).toStdString(),
                  c.toldUnder.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(exitsUnder, c.exitsUnder);
        // Lets whatever the ticks put off until later run before the second list and the exit
        // count are compared.
        QCoreApplication::processEvents();
        QStringList toldAfter;
        for (const TMessageRequest &told : ui().messages)
            toldAfter << told.title;
        EXPECT_EQ(toldAfter.join(QLatin1Char('|')).toStdString(),
                  c.toldAfter.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(fExits, c.exitsAfter);
        EXPECT_EQ(lockRow(), QString::fromLatin1(c.lockAfter));
        // The trigger has to go before the release below, which is itself an update of Pedigrees
        // and would be refused.
        if (c.lockWriteFails)
            otherRuns(QStringLiteral("DROP TRIGGER noLock"));
        ui().reset();
        fSource->clearPedigreeLock(kID);
    }
}

TEST_F(PedigreeDBLocks, aLockWriteThatSucceedsOnTheSecondTryGoesOnQuietly)
{
    otherRuns(QStringLiteral("CREATE TRIGGER noLock BEFORE UPDATE ON Pedigrees BEGIN "
                             "SELECT RAISE(ABORT, 'busy'); END"));
    TPauseRecorder pauses;
    // Removes the obstacle between the two tries. The drop comes from the other connection, so the
    // first try must have let go of the file; a write transaction left open would block it.
    pauses.onPause = [this] { otherRuns(QStringLiteral("DROP TRIGGER noLock")); };
    TFixedClock clock(kNow);
    EXPECT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    EXPECT_EQ(pauses.pauses.size(), 1u);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fExits, 0);
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00"));
}

TEST_F(PedigreeDBLocks, aCheckPointHoldsItsWritesUntilPostedThenLocksOrdinarilyAgain)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Creating checkpoint"));
    EXPECT_TRUE(fSource->PedigreeIsCheckPointed());
    // Read from the other connection while the check-point's transaction is open, so the kind 2
    // lock was committed before that transaction began. Written inside it, the lock would stay
    // hidden from other workstations.
    EXPECT_EQ(lockRow(), QStringLiteral("2|adm1|2026-03-14 09:30:00"));
    // Ten minutes between ticks, since a check-point lock lives for an hour and needs no refresh
    // every five seconds.
    EXPECT_EQ(timer().interval(), 600000);
    EXPECT_EQ(fSource->lockTimerKind(), ltCheckPointed);
    EXPECT_TRUE(timer().isActive());
    EXPECT_TRUE(fSource->transactionOpen());

    QSqlQuery write(fModule->PedigreeDBConnection.database());
    ASSERT_TRUE(
        write.exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName='Checked' WHERE PedigreeID=%1")
                       .arg(kID)));
    EXPECT_NE(otherReads(
                  QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
                  .toString(),
              QStringLiteral("Checked"));
    // A writer begins a store of its own inside it: rolled back, it takes back only its rows.
    const bool began = fSource->beginTransaction();
    EXPECT_TRUE(began);
    ASSERT_TRUE(
        write.exec(QStringLiteral("UPDATE Pedigrees SET PedigreeName='Taken back' WHERE "
                                  "PedigreeID=%1")
                       .arg(kID)));
    fSource->rollbackTransaction(began);
    ASSERT_TRUE(write.exec(
        QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID)));
    ASSERT_TRUE(write.next());
    EXPECT_EQ(write.value(0).toString(), QStringLiteral("Checked"));
    // Ends the open SELECT, so that the connection has no read in progress when the check-point is
    // posted.
    write.finish();
    EXPECT_TRUE(fSource->PedigreeIsCheckPointed());

    ASSERT_TRUE(fSource->PostFromCheckPoint());
    EXPECT_FALSE(fSource->PedigreeIsCheckPointed());
    EXPECT_EQ(otherReads(
                  QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
                  .toString(),
              QStringLiteral("Checked"));
    // Posting does not give the family up: the lock goes from kind 2 straight back to kind 1, and
    // the timer back to 5 s.
    EXPECT_EQ(lockRow(), QStringLiteral("1|adm1|2026-03-14 09:30:00"));
    EXPECT_EQ(timer().interval(), 5000);
    EXPECT_EQ(fSource->lockTimerKind(), ltOrdinary);
    EXPECT_TRUE(timer().isActive());
    EXPECT_FALSE(fSource->transactionOpen());
}

TEST_F(PedigreeDBLocks, clearingACheckPointLosesItsWritesAndReleasesTheFamily)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    QSqlQuery write(fModule->PedigreeDBConnection.database());
    ASSERT_TRUE(write.exec(
        QStringLiteral("UPDATE Pedigrees SET PedigreeName='Lost' WHERE PedigreeID=%1").arg(kID)));
    write.finish();
    // The writes are rolled back and the family is released. The release has to stand outside the
    // transaction rolled back, or it would be undone with the rest and the row would stay at kind
    // 2.
    fSource->ClearCheckPoint(fPedigree);
    EXPECT_FALSE(fSource->PedigreeIsCheckPointed());
    EXPECT_NE(otherReads(
                  QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
                  .toString(),
              QStringLiteral("Lost"));
    EXPECT_EQ(lockRow(), QStringLiteral("0|Nil|2026-03-14 09:30:00"));
    EXPECT_FALSE(timer().isActive());
}

TEST_F(PedigreeDBLocks, aPostThatFailsTakesTheCheckPointBackAndSaysSo)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    QSqlQuery write(fModule->PedigreeDBConnection.database());
    // A key checked only at the commit, broken inside the check-point: the database refuses
    // the commit, as it refuses one whose connection is lost.
    ASSERT_TRUE(write.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    ASSERT_TRUE(write.exec(
        QStringLiteral("UPDATE Pedigrees SET PedigreeName='Lost' WHERE PedigreeID=%1").arg(kID)));
    ASSERT_TRUE(write.exec(QStringLiteral("CREATE TABLE CommitRefused (Ref INTEGER REFERENCES "
                                          "Pedigrees(PedigreeID) DEFERRABLE INITIALLY DEFERRED)")));
    // No pedigree has the id -77, but the key is deferred, so the insert succeeds and the commit
    // is the first step to fail.
    ASSERT_TRUE(write.exec(QStringLiteral("INSERT INTO CommitRefused VALUES (-77)")));
    write.finish();
    ui().answerMessage(mrOk); // the database's report
    ui().answerMessage(mrOk);
    EXPECT_FALSE(fSource->PostFromCheckPoint());
    EXPECT_FALSE(fSource->PedigreeIsCheckPointed());
    // SQLite keeps a transaction open when a deferred key stops its commit. The source must
    // therefore roll it back itself, or later writes would go on inside the failed check-point.
    EXPECT_FALSE(fSource->transactionOpen());
    EXPECT_FALSE(fModule->PedigreeDBConnection.transactionOpen());
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages.back().title, QStringLiteral("Posting changes"));
    EXPECT_EQ(ui().messages.back().instruction,
              QStringLiteral("The changes could not be posted: nothing since the checkpoint was "
                             "kept."));
    EXPECT_NE(otherReads(
                  QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
                  .toString(),
              QStringLiteral("Lost"));
    // The connection takes the next family's rows in a transaction of their own, and keeps them.
    ASSERT_TRUE(write.exec(
        QStringLiteral("UPDATE Pedigrees SET PedigreeName='Kept' WHERE PedigreeID=%1").arg(kID)));
    // Visible from the other connection straight away, so the update did not land in a transaction
    // left over from the failed post.
    EXPECT_EQ(otherReads(
                  QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID))
                  .toString(),
              QStringLiteral("Kept"));
}

TEST_F(PedigreeDBLocks, aReadOnlyFamilyGetsNoCheckPoint)
{
    fPedigree.setIsReadOnlyPedigree(true);
    // Refused without a message; no answer is queued for one.
    EXPECT_FALSE(fSource->CreateCheckPoint(fPedigree));
    EXPECT_FALSE(fSource->PedigreeIsCheckPointed());
    EXPECT_TRUE(ui().messages.empty());
}

// When the database itself ends the check-point's transaction (the file full under a store), the
// user is told at once that nothing since it was kept; the check-point is over, its family is
// released and read only until the window shows it as stored, and nothing is written outside a
// transaction. The end is found by the store that fails, or else by the next store, which
// begins nothing in the transaction that is gone and is refused whole.
TEST_F(PedigreeDBLocks, aCheckPointTheDatabaseEndsIsToldAndNothingAfterItStandsUnseen)
{
    TFixedClock clock(kNow);
    TDataConnection &connection = fModule->PedigreeDBConnection;
    const QString nameRead =
        QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1").arg(kID);
    // Kept for two uses: to show that nothing from the check-point reached the file, and to put
    // the name back for the next case.
    const QString stored = otherReads(nameRead).toString();
    const QString rename =
        QStringLiteral("UPDATE Pedigrees SET PedigreeName=:param0 WHERE PedigreeID=%1").arg(kID);
    const QString comment =
        QStringLiteral("UPDATE Pedigrees SET Comments=:param0 WHERE PedigreeID=%1").arg(kID);
    // At SQLite's usual page size of 4096 bytes this text takes about ten pages, so it cannot be
    // stored once the file may not grow.
    const QString tooLong(40000, QLatin1Char('x'));
    // One store of the family's statements, as a writer makes it.
    const auto store = [this](const std::vector<std::pair<QString, QString>> &statements) {
        // A statement that throws leaves this scope before commit() is reached, so a store is kept
        // whole or not at all.
        TWriteTransaction transaction(*fSource);
        for (const auto &[sql, value] : statements)
            fSource->writeStatement(sql, {value});
        return transaction.commit();
    };
    // The file takes no page more on the connection; `pages` 0 gives it room again.
    const auto fileFull = [&connection](bool full) {
        QSqlQuery pragma(connection.database());
        // The present number of pages becomes the limit, so changes that fit into existing pages
        // still work while anything larger fails.
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA page_count")) && pragma.next());
        const QString pages = full ? pragma.value(0).toString() : QStringLiteral("1073741823");
        ASSERT_TRUE(pragma.exec(QStringLiteral("PRAGMA max_page_count = ") + pages));
    };
    struct Case
    {
        const char *name;
        bool endedUnseen; // a statement beside the source fills the file first
        std::vector<std::pair<QString, QString>> statements;
        int reports; // the database's reports before the end is told
    };
    // In the first case the short name fits and the long comment fails, so the database's report
    // comes before the notice. In the second the store has a short name that would fit, but it
    // must be refused because its check-point is already gone.
    const Case cases[] = {
        {"the store that fills the file",
         false,
         {{rename, QStringLiteral("After")}, {comment, tooLong}},
         1},
        {"the store after a statement that filled the file",
         true,
         {{rename, QStringLiteral("After")}},
         0},
    };
    otherRuns(QStringLiteral("CREATE TABLE Padding (id INTEGER PRIMARY KEY, filler TEXT)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // The case before left the family read only, and a read-only family gets no check-point.
        fPedigree.setIsReadOnlyPedigree(false);
        fSource->setBasePedigree(&fPedigree);
        int shownAsStored = 0;
        // Stands in for the window that shows the family as stored, and counts how often it is
        // called on.
        TFreshInstance<TCheckPointEndedHook> hook(
            TCheckPointEndedHook{[&shownAsStored] { ++shownAsStored; }});
        ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
        ui().answerMessage(mrOk);
        ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
        ASSERT_TRUE(store({{rename, QStringLiteral("In the checkpoint")}}));
        ASSERT_NO_FATAL_FAILURE(fileFull(true));
        // Drops the check-point's own notice, so that the messages counted below come from the end
        // of it alone.
        ui().reset();
        // The insert goes to the connection directly and not through the source, which therefore
        // still takes the check-point for open although SQLite has already rolled it back.
        if (c.endedUnseen) {
            // A row of its own the file has no room for: the engine takes the whole
            // transaction back.
            QSqlQuery beside(connection.database());
            EXPECT_FALSE(
                beside.exec(QStringLiteral("INSERT INTO Padding VALUES (1, '%1')").arg(tooLong)));
            EXPECT_TRUE(fSource->PedigreeIsCheckPointed()) << "nothing seen yet";
        }
        // One answer for each report of the database and one for the notice that the check-point
        // ended: two in the first case, one in the second.
        for (int i = 0; i <= c.reports; ++i)
            ui().answerMessage(mrOk);

        // Here the source must notice that its transaction is gone. A begin that merely trusted
        // its own record would let the name be written outside any transaction and stand in the
        // file at once.
        EXPECT_THROW(store(c.statements), TDatabaseError);

        ASSERT_EQ(ui().messages.size(), std::size_t(c.reports) + 1);
        EXPECT_EQ(ui().messages.back().title, QStringLiteral("Checkpoint ended"));
        EXPECT_EQ(ui().messages.back().instruction,
                  QStringLiteral("The database ended the checkpoint: nothing since the "
                                 "checkpoint was kept."));
        EXPECT_EQ(shownAsStored, 1);
        EXPECT_FALSE(fSource->PedigreeIsCheckPointed());
        EXPECT_FALSE(connection.transactionOpen());
        // The dialect is asked about the database handle itself, besides the connection's own
        // record above; the two must agree that nothing is open.
        EXPECT_EQ(connection.dialect()->transactionStands(connection.database()), false);
        EXPECT_TRUE(fPedigree.IsReadOnlyPedigree()) << "until it is shown as stored";
        EXPECT_EQ(otherReads(nameRead).toString(), stored);
        // The release goes in although the file is full, as it changes a row in place. The time is
        // cut off and just kind and holder are compared.
        EXPECT_EQ(lockRow().section(QLatin1Char('|'), 0, 1), QStringLiteral("0|Nil"));
        ASSERT_NO_FATAL_FAILURE(fileFull(false));

        // From now on a store stands on its own, at once.
        ui().reset();
        ASSERT_TRUE(store({{rename, QStringLiteral("Later")}}));
        EXPECT_EQ(otherReads(nameRead).toString(), QStringLiteral("Later"));
        EXPECT_EQ(connection.dialect()->transactionStands(connection.database()), false);
        EXPECT_TRUE(ui().messages.empty());
        // Puts the first name back through the other connection, so that both cases start from the
        // same row.
        QSqlQuery restore(other());
        restore.prepare(QString(rename).replace(QStringLiteral(":param0"), QStringLiteral("?")));
        restore.addBindValue(stored);
        ASSERT_TRUE(restore.exec()) << restore.lastError().text().toStdString();
    }
}

// On the embedded database a check-point holds the whole file until it is posted or cleared:
// its notice says that other workstations can write nothing meanwhile, and they are told that
// the database is held by the check-point, not that a family nobody holds is locked; the family
// check-pointed is locked by its holder, and they are told that. A write of theirs is told the
// same, and a log-on, a log-off, a password and an action logged on a writable family are told
// so in plain words, once each; an action logged on a family opened read only (told at its
// opening) is not told again. Once the check-point is cleared they write again.
TEST_F(PedigreeDBLocks, aCheckPointHoldsTheWholeFileAndTheOthersAreToldSo)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.endsWith(
        QStringLiteral("This database is one file: until the checkpoint is posted or cleared, "
                       "other workstations can write nothing to it, and open every pedigree "
                       "read only.")))
        << ui().messages[0].content.toStdString();
    // A write inside it holds the file.
    {
        QSqlQuery write(fModule->PedigreeDBConnection.database());
        ASSERT_TRUE(write.exec(
            QStringLiteral("UPDATE Pedigrees SET PedigreeName='Held' WHERE PedigreeID=%1")
                .arg(kID)));
    }
    ui().reset();

    // Another workstation on the same file.
    logOnAs(QStringLiteral("ed2"), 78);
    TPedigreeDataModule otherModule;
    // Opening has to succeed while the check-point holds the file, so it may not depend on a
    // write.
    ASSERT_TRUE(otherModule.openNamedConnection(otherModule.PedigreeDBConnection,
                                                QStringLiteral("PedigreeDB")));
    TPedigreeDBSource otherSource(&fOwner, &otherModule);
    const QString heldBy = QStringLiteral("The database is held by a checkpoint of adm1 on "
                                          "pedigree 10 since ")
                           + lockTimeShown(lockTimeText(kNow));
    struct Opening
    {
        const char *number;
        QString told;
    };
    // Nobody holds 99, so its message speaks of the held database; 10 is the check-pointed family
    // itself, so its message is the usual one about a lock.
    const Opening openings[] = {
        {"99", heldBy + QStringLiteral("\r\nIt will be opened ReadOnly")},
        {"10",
         QStringLiteral("This pedigree is locked by adm1 on ") + lockTimeShown(lockTimeText(kNow))
             + QStringLiteral("\r\nIt will be opened ReadOnly")},
    };
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.number);
        TPedigree opened;
        QString number = QString::fromLatin1(o.number);
        bool boxSet = false;
        ui().answerMessage(mrOk);
        ASSERT_EQ(otherSource.getPedigree(601, opened, number, TCheckDBPedigree(), boxSet, false),
                  0);
        // The pedigree belongs to this turn of the loop, so the source must let go of it before it
        // is destroyed.
        otherSource.setBasePedigree(nullptr);
        EXPECT_TRUE(opened.IsReadOnlyPedigree());
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QStringLiteral("Opening pedigree"));
        EXPECT_EQ(ui().messages[0].instruction, o.told);
        ui().reset();
    }

    // Its writes and its log-on wait a little here, and are told the same.
    {
        QSqlQuery wait(otherModule.PedigreeDBConnection.database());
        ASSERT_TRUE(wait.exec(QStringLiteral("PRAGMA busy_timeout = 200")));
    }
    const QString rename = QStringLiteral("UPDATE Pedigrees SET PedigreeName=:param0 WHERE "
                                          "PedigreeID=%1")
                               .arg(fixtures::kHighestID);
    const QString nothingWritten = QStringLiteral("The database is one file: nothing can be "
                                                  "written to it until that checkpoint is posted "
                                                  "or cleared.");
    // Its write is refused in the database's report, which says why.
    ui().answerMessage(mrOk);
    EXPECT_THROW(otherSource.writeStatement(rename, {QStringLiteral("Elsewhere")}), TDatabaseError);
    ASSERT_EQ(ui().messages.size(), 1u);
    // Looked for inside the content, since the database's own report stands around the
    // explanation.
    EXPECT_TRUE(ui().messages[0].content.contains(heldBy + QStringLiteral(". ") + nothingWritten))
        << ui().messages[0].content.toStdString();
    ui().reset();

    TPedigree writable;
    writable.setDBPedigreeID(fixtures::kHighestID);
    // The same stored family as the one above, differing just in the read-only mark, so that mark
    // decides whether the refusal is told.
    TPedigree readOnly;
    readOnly.setDBPedigreeID(fixtures::kHighestID);
    readOnly.setIsReadOnlyPedigree(true);
    const TScopedInstance<TPedigreeDBSource> libraryOf(otherSource);
    struct Refused
    {
        const char *name;
        const char *title; // nullptr: nothing told
        std::function<void()> run;
    };
    // The writes are refused in two ways: the password call returns false, while the log-on, the
    // log-off and both actions throw TDatabaseHeldError, the silent one included, so a caller
    // still learns that nothing was logged.
    const Refused refused[] = {
        {"a log-on",
         "Logging on",
         [&] {
             EXPECT_THROW(
                 otherSource.LogUserIn(QStringLiteral("ed2"), QStringLiteral("WS-B"), QString()),
                 TDatabaseHeldError);
         }},
        {"a log-off",
         "Logging off",
         [&] { EXPECT_THROW(otherSource.LogUserOff(78, QString()), TDatabaseHeldError); }},
        {"a password",
         "Changing password",
         [&] {
             EXPECT_FALSE(storePasswordHash(
                 otherModule.PedigreeDBConnection, QStringLiteral("ed2"), QStringLiteral("x")));
         }},
        {"an action on a writable family",
         "Recording the action",
         [&] {
             EXPECT_THROW(otherSource.recordUserAction(uaPrintPed, writable), TDatabaseHeldError);
         }},
        {"an action on a family opened read only",
         nullptr,
         [&] {
             EXPECT_THROW(otherSource.recordUserAction(uaPrintPed, readOnly), TDatabaseHeldError);
         }},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        // Queued in the silent case too, so that an unwanted message would be answered and
        // counted; the reset then drops the answer.
        ui().answerMessage(mrOk);
        r.run();
        if (!r.title) {
            EXPECT_TRUE(ui().messages.empty());
            ui().reset();
            continue;
        }
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title, QString::fromLatin1(r.title));
        EXPECT_EQ(ui().messages[0].instruction, heldBy + QLatin1Char('.'));
        EXPECT_EQ(ui().messages[0].content, nothingWritten);
        ui().reset();
    }
    // Neither of the two refused actions left a row behind.
    EXPECT_EQ(otherReads(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeID=%1")
                             .arg(fixtures::kHighestID))
                  .toInt(),
              0);

    // The check-point's lock is in adm1's name, so the log-on goes back to that user before it is
    // cleared, and then to ed2 for the write that was refused before.
    logOnAs(QStringLiteral("adm1"), 77);
    fSource->ClearCheckPoint(fPedigree);
    logOnAs(QStringLiteral("ed2"), 78);
    EXPECT_NO_THROW(otherSource.writeStatement(rename, {QStringLiteral("Elsewhere")}));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(otherReads(QStringLiteral("SELECT PedigreeName FROM Pedigrees WHERE PedigreeID=%1")
                             .arg(fixtures::kHighestID))
                  .toString(),
              QStringLiteral("Elsewhere"));
}

TEST_F(PedigreeDBLocks, theReminderTellsOfAnotherUserOnceAndOurOwnLockNever)
{
    TFixedClock clock(kNow);
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(fPedigree));

    // Our own check-point lock is no other user: only the reminder.
    ui().answerMessage(mrOk);
    // A tick during a check-point reminds the user instead of refreshing. It also looks at the
    // row's holder, and has to know its own kind 2 lock as its own.
    fSource->lockTimerFired();
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[1].title, QStringLiteral("CheckPointed pedigree"));
    EXPECT_EQ(ui().messages[1].commonButtons, TCommonButtons(cbOK));
    EXPECT_FALSE(fSource->PedigreeHasBeenLocked());

    // An hour on, another workstation takes the stale check-point lock and commits.
    setLock(1, QStringLiteral("ed2"), kNow.addSecs(3700));
    // Two answers, since this tick first warns of the other user and then gives the reminder.
    ui().answerMessage(mrOk);
    ui().answerMessage(mrOk);
    fSource->lockTimerFired();
    ASSERT_EQ(ui().messages.size(), 4u);
    EXPECT_EQ(ui().messages[2].title, QStringLiteral("Checking pedigree locks"));
    EXPECT_EQ(ui().messages[2].instruction,
              QStringLiteral("Another user has accessed the pedigree."));
    EXPECT_EQ(ui().messages[3].title, QStringLiteral("CheckPointed pedigree"));
    EXPECT_TRUE(fSource->PedigreeHasBeenLocked());

    // Told once: later ticks and lock checks only remind.
    ui().answerMessage(mrOk);
    fSource->lockTimerFired();
    // Inside a check-point the call succeeds without writing or telling anything, although the row
    // now names ed2; the one new message comes from the tick.
    EXPECT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    ASSERT_EQ(ui().messages.size(), 5u);
    EXPECT_EQ(ui().messages[4].title, QStringLiteral("CheckPointed pedigree"));
    // Inside the check-point nothing is written: the other user's lock stands.
    EXPECT_EQ(lockRow().section(QLatin1Char('|'), 0, 1), QStringLiteral("1|ed2"));
    // The clearing must check the holder as an ordinary release does, or it would free a family
    // that ed2 is working on.
    fSource->ClearCheckPoint(fPedigree);
    EXPECT_EQ(lockRow().section(QLatin1Char('|'), 0, 1), QStringLiteral("1|ed2"));
}

TEST_F(PedigreeDBLocks, disablingLockingStopsTheTimer)
{
    // Runs on the real clock: the stamp is not looked at, just whether the timer still runs.
    ASSERT_TRUE(fSource->updatePedigreeLock(kID, ltOrdinary));
    fSource->disableLocking();
    EXPECT_FALSE(timer().isActive());
}

TEST_F(PedigreeDBLocks, sessionsAreLoggedOnAndOffInUtc)
{
    int key = 4100;
    // Keys are handed out from 4100 upwards, so the new row's id is known in advance and can be
    // compared with the session returned.
    fKeys.emplace([&key] { return key++; });
    TFixedClock clock(kNow);
    const int session =
        fSource->LogUserIn(QStringLiteral("adm1"), QStringLiteral("ws-7"), QStringLiteral("ada"));
    EXPECT_EQ(session, 4100);
    // One joined string checks four columns at once. In SQL, joining with NULL gives NULL, so a
    // column left empty in that way would fail the comparison too.
    EXPECT_EQ(otherReads(QStringLiteral("SELECT UserID || '|' || Logon || '|' || ComputerName || "
                                        "'|' || WindowsUserName FROM UserSessionLog WHERE "
                                        "UserSessionID=4100"))
                  .toString(),
              QStringLiteral("adm1|2026-03-14 09:30:00|ws-7|ada"));
    TFixedClock later(kNow.addSecs(3600));
    // The row is found by the session's id, and its Logoff is written in UTC like the log-on: an
    // hour after 09:30:00, so 10:30:00.
    fSource->LogUserOff(session, QString());
    EXPECT_EQ(otherReads(QStringLiteral("SELECT Logoff FROM UserSessionLog WHERE "
                                        "UserSessionID=4100"))
                  .toString(),
              QStringLiteral("2026-03-14 10:30:00"));
    EXPECT_FALSE(localComputerName().isEmpty());
    EXPECT_FALSE(localLoginName().isEmpty());
}

TEST_F(PedigreeDBLocks, aSessionThatCannotBeLoggedIsReportedAndPassedOn)
{
    // No key source is put in place here, so the key has to be looked up in the table that is now
    // gone.
    otherRuns(QStringLiteral("DROP TABLE UserSessionLog"));
    ui().answerMessage(mrOk);
    EXPECT_THROW(fSource->LogUserIn(QStringLiteral("adm1"), QString(), QString()), TDatabaseError);
    // The key look-up reports the missing table first.
    ASSERT_FALSE(ui().messages.empty());
}

TEST_F(PedigreeDBLocks, actionsAreLoggedForFamiliesInTheDatabaseOnly)
{
    fKeys.emplace([] { return 880; });
    // The row is tied to session 77 from SetUp's log-on, to the family's database id and to action
    // number 1.
    fSource->recordUserAction(uaOpenPed, fPedigree);
    EXPECT_EQ(otherReads(QStringLiteral("SELECT UserSessionID || '|' || PedigreeID || '|' || "
                                        "PedigreeAction FROM UserActionLog WHERE UserActionID=880"))
                  .toString(),
              QStringLiteral("77|%1|1").arg(kID));
    // This pedigree was given no database id, so there is no row an action could belong to; the
    // call logs nothing and the count stays at one.
    TPedigree notStored;
    fSource->recordUserAction(uaPrintPed, notStored);
    EXPECT_EQ(otherReads(QStringLiteral("SELECT count(*) FROM UserActionLog")).toInt(), 1);
}

TEST_F(PedigreeDBLocks, aCreatedPedigreeActionAddsItsMissingLookUpRowAndIsLogged)
{
    // An older database refuses actions of kinds it has no row for.
    otherRuns(QStringLiteral("DELETE FROM UserPedigreeActions WHERE PedigreeActionID=9"));
    otherRuns(QStringLiteral(
        "CREATE TRIGGER knownKinds BEFORE INSERT ON UserActionLog WHEN NOT EXISTS (SELECT 1 FROM "
        "UserPedigreeActions WHERE PedigreeActionID = NEW.PedigreeAction) BEGIN SELECT "
        "RAISE(ABORT, 'unknown action'); END"));
    int key = 881;
    fKeys.emplace([&key] { return key++; });
    // With the trigger in place the action can be stored just after its look-up row is there, so
    // the row for kind 9 has to be added first, and without a message.
    fSource->recordUserAction(uaCreatePed, fPedigree);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(otherReads(QStringLiteral("SELECT Description FROM UserPedigreeActions WHERE "
                                        "PedigreeActionID=9"))
                  .toString(),
              QStringLiteral("Created pedigree"));
    // The action stands under 881, the first key handed out.
    EXPECT_EQ(otherReads(QStringLiteral("SELECT PedigreeAction FROM UserActionLog WHERE "
                                        "UserActionID=881"))
                  .toInt(),
              9);

    // Other kinds are reported and passed on; a copy out is only reported.
    otherRuns(QStringLiteral("DELETE FROM UserPedigreeActions WHERE PedigreeActionID IN (7, 12)"));
    ui().answerMessage(mrOk);
    // The missing row is added for a created pedigree but not for this kind, so the trigger's
    // refusal reaches the caller after one message.
    EXPECT_THROW(fSource->recordUserAction(uaUpdatePed, fPedigree), TDatabaseError);
    EXPECT_EQ(ui().messages.size(), 1u);
    ui().answerMessage(mrOk);
    // A copy out goes on although it could not be logged: the user gets a message, but no
    // exception reaches the caller.
    EXPECT_NO_THROW(fSource->recordUserAction(uaCopiedOut, fPedigree));
    EXPECT_EQ(ui().messages.size(), 2u);
    // Still the one row of the created pedigree; neither of the refused actions was stored.
    EXPECT_EQ(otherReads(QStringLiteral("SELECT count(*) FROM UserActionLog")).toInt(), 1);
}

} // namespace
