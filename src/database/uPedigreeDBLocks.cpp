// Locks, check-points, sessions and the action log of the pedigree database source.
//
// Workstations coordinate only through the lock columns of a family's `Pedigrees` row. A lock
// is taken with an UPDATE that succeeds only while the row is still as it was read (free, stale
// or one's own), so two workstations opening a free family at the same instant cannot both get
// it. A lock belongs to the session that wrote it (computer, process and session row, kept in
// `LockSession`): two copies of the program run by one user are two sessions, and the second
// finds the family held by the first. Lock rows are read on a connection of their own, outside
// any open transaction, so that a check-point still sees what other workstations commit.

#include "database/uAccessFunctions.h"
#include "database/uConnectionTransaction.h"
#include "database/uFamilyAccess.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uStatementRunner.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uOpenPresentations.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTimeZone>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kReleasedBy = QStringLiteral("Nil");
const QString kLockSessionColumn = QStringLiteral("LockSession");
const QString kNothingWrittenBesideCheckPoint =
    QStringLiteral("The database is one file: nothing can be written to it until that "
                   "checkpoint is posted or cleared.");
const QString kReopenOnceReached = QStringLiteral("The pedigree stays read only. Close it, and "
                                                  "open it again once the database can be "
                                                  "reached.");

void leaveEventLoops()
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(1);
}

// The lock columns of one row, as read.
struct TLockRow
{
    bool found = false;
    QVariant isInUse;
    QVariant lockedBy;
    QVariant lockDateTime;
    QVariant lockSession; // null where the rows keep no session
};

bool isOwnUserID(const QVariant &lockedBy)
{
    const QString id = currentUser().userID();
    return !lockedBy.isNull() && !id.isEmpty()
           && lockedBy.toString().compare(id, Qt::CaseInsensitive) == 0;
}

// Keeps the lock-reading connection for as long as the source's timer lives.
class TLockReadConnection : public QObject
{
public:
    TLockReadConnection(QObject *parent, const QString &name)
        : QObject(parent)
        , fName(name)
    {}
    ~TLockReadConnection() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(fName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(fName);
    }
    TLockReadConnection(const TLockReadConnection &) = delete;
    TLockReadConnection &operator=(const TLockReadConnection &) = delete;

private:
    QString fName;
};

} // namespace

// ---- Times and liveness ----

QString sameAsRead(const QString &column, const QVariant &value, const QString &name)
{
    return value.isNull() ? column + QStringLiteral(" IS NULL")
                          : column + QStringLiteral(" = ") + name;
}

QString lockAsRead(const QVariant &isInUse,
                   const QVariant &lockedBy,
                   const QVariant &lockDateTime,
                   QVariantList &values)
{
    const QString condition =
        sameAsRead(QStringLiteral("IsInUse"), isInUse, QStringLiteral(":kind"))
        + QStringLiteral(" AND ")
        + sameAsRead(QStringLiteral("LockedBy"), lockedBy, QStringLiteral(":by"))
        + QStringLiteral(" AND ")
        + sameAsRead(QStringLiteral("LockDateTime"), lockDateTime, QStringLiteral(":time"));
    // Bound in the order of the marks; a value read as NULL has no mark.
    for (const QVariant *value : {&isInUse, &lockedBy, &lockDateTime})
        if (!value->isNull())
            values << *value;
    return condition;
}

QString lockTimeText(const QDateTime &time)
{
    return time.toUTC().toString(kStampFormat);
}

QDateTime lockTimeFromField(const QVariant &field)
{
    if (!field.isValid() || field.isNull())
        return {};
    if (field.typeId() == QMetaType::QDateTime) {
        const QDateTime value = field.toDateTime();
        if (!value.isValid())
            return {};
        return QDateTime(value.date(), value.time(), QTimeZone::utc());
    }
    const QString text = field.toString().trimmed();
    if (text.isEmpty())
        return {};
    const QDateTime stamped = QDateTime::fromString(text, kStampFormat);
    if (stamped.isValid())
        return QDateTime(stamped.date(), stamped.time(), QTimeZone::utc());
    // The older form: the workstation's own date and time text, in its local time.
    const QLocale locale;
    for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime local = locale.toDateTime(text, form);
        if (local.isValid())
            return local.toUTC();
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso.timeSpec() == Qt::LocalTime ? QDateTime(iso.date(), iso.time(), QTimeZone::utc())
                                               : iso.toUTC();
    return {};
}

bool isLockLive(int isInUse, const QDateTime &lockTime, const QDateTime &now)
{
    if (isInUse == ltNone || !lockTime.isValid())
        return false;
    const qint64 lifeSecs = isInUse == ltOrdinary ? kOrdinaryLockLifeSecs : kCheckPointLockLifeSecs;
    return lockTime.msecsTo(now) < lifeSecs * 1000;
}

bool isLockLive(int isInUse, const QVariant &lockDateTime, const QDateTime &now)
{
    return isLockLive(isInUse, lockTimeFromField(lockDateTime), now);
}

bool isLockLive(int isInUse, const QVariant &lockDateTime)
{
    return isLockLive(isInUse, lockDateTime, clockNow());
}

QString lockTimeShown(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    const QDateTime time = lockTimeFromField(stored);
    if (!time.isValid())
        return stored.toString();
    return shownDateTimeText(time.toLocalTime());
}

QString lockedWording(const QVariant &lockedBy, const QVariant &lockTime)
{
    return QStringLiteral("This pedigree is locked by ") + lockedBy.toString()
           + QStringLiteral(" on ") + lockTimeShown(lockTime);
}

QString localComputerName()
{
    return QSysInfo::machineHostName();
}

QString localLoginName()
{
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// ---- Sessions of a lock ----

QString lockSessionText()
{
    return localComputerName() + QLatin1Char('|') + QString::number(getpid()) + QLatin1Char('|')
           + QString::number(currentUser().sessionID());
}

bool lockSessionEnded(const QVariant &lockSession)
{
    if (lockSession.isNull())
        return false;
    const QStringList parts = lockSession.toString().split(QLatin1Char('|'));
    if (parts.size() != 3 || parts[0].compare(localComputerName(), Qt::CaseInsensitive) != 0)
        return false;
    bool isNumber = false;
    const qint64 process = parts[1].toLongLong(&isNumber);
    if (!isNumber || process <= 0 || process != pid_t(process))
        return false;
    if (process == getpid())
        return parts[2] != QString::number(currentUser().sessionID());
    // No such process on this computer any more (one of another account still runs).
    return kill(pid_t(process), 0) != 0 && errno == ESRCH;
}

bool keepsLockSessions(const QSqlDatabase &db)
{
    return db.isOpen() && db.record(QStringLiteral("Pedigrees")).contains(kLockSessionColumn);
}

// ---- Transactions ----

bool TPedigreeDBSource::beginTransaction()
{
    // Inside another store's transaction on the connection (another writer's, a list's) the
    // writer joins it. Directly inside a check-point it begins a store of its own, a savepoint
    // of the check-point: a failure takes back what it wrote and nothing before it.
    if (fTransactionOpen || !fPedigreeConnection
        || (fPedigreeConnection->transactionOpen() && !fPedigreeConnection->atCheckPoint()))
        return false;
    fTransactionOpen = fPedigreeConnection->beginTransaction();
    fLockConfirmed = false;
    return fTransactionOpen;
}

bool TPedigreeDBSource::commitTransaction(bool began)
{
    if (!began)
        return true;
    fTransactionOpen = false;
    fLockConfirmed = false;
    if (fPedigreeConnection->commitTransaction())
        return true;
    fPedigreeConnection->rollbackTransaction();
    endCheckPointTheDatabaseEnded();
    return false;
}

void TPedigreeDBSource::rollbackTransaction(bool began)
{
    if (!began) {
        // A store the connection would not begin in a check-point the database has ended.
        endCheckPointTheDatabaseEnded();
        return;
    }
    fTransactionOpen = false;
    fLockConfirmed = false;
    fPedigreeConnection->rollbackTransaction();
    endCheckPointTheDatabaseEnded();
}

// ---- Locks ----

namespace {

// The lock columns as read, or the error of the read.
struct TLockRead
{
    std::optional<TLockRow> row;
    QSqlError error;
};

TLockRead readLockRowOn(const QSqlDatabase &db,
                        int pedigreeID,
                        bool withSession,
                        const QString &suffix = QString())
{
    TStatementResult read =
        runStatement(db,
                     QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime")
                         + (withSession ? QStringLiteral(", ") + kLockSessionColumn : QString())
                         + QStringLiteral(" FROM Pedigrees WHERE Pedigrees.PedigreeID=")
                         + QString::number(pedigreeID) + suffix + QLatin1Char(';'));
    if (!read.ok())
        return {std::nullopt, read.error};
    TLockRow row;
    if (read.query.next()) {
        row.found = true;
        row.isInUse = read.query.value(0);
        row.lockedBy = read.query.value(1);
        row.lockDateTime = read.query.value(2);
        if (withSession)
            row.lockSession = read.query.value(3);
    }
    return {row, QSqlError()};
}

// Sets the wait of the lock statements on a connection for as long as it lives.
class TLockWait
{
public:
    TLockWait(const QSqlDatabase &db, const TSqlDialect *dialect, int milliseconds)
        : fDb(db)
        , fDialect(dialect)
    {
        if (fDialect && !fDialect->lockWaitStatement(milliseconds).isEmpty())
            fSet = runStatement(fDb, fDialect->lockWaitStatement(milliseconds)).ok();
    }
    ~TLockWait()
    {
        if (fSet && !fDialect->lockWaitResetStatement().isEmpty())
            runStatement(fDb, fDialect->lockWaitResetStatement());
    }
    TLockWait(const TLockWait &) = delete;
    TLockWait &operator=(const TLockWait &) = delete;

private:
    QSqlDatabase fDb;
    const TSqlDialect *fDialect;
    bool fSet = false;
};

QDateTime toWholeSeconds(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), QTimeZone::utc());
}

} // namespace

// What one attempt to write the lock came to.
struct TPedigreeDBSource::TLockAttempt
{
    enum eResult {
        lrTaken,     // written: the lock is ours
        lrElsewhere, // another workstation holds a live lock
        lrNoRow,     // no such family
        lrBusy,      // the row or the database stayed busy through the wait
        lrFailed     // the statement failed otherwise: the connection is presumably lost
    };
    eResult result = lrFailed;
    QDateTime now; // the database's, when it was read
    QVariant lockedBy;
    QVariant lockDateTime;
};

QSqlDatabase TPedigreeDBSource::lockReadDatabase()
{
    const QSqlDatabase main = fPedigreeConnection->database();
    if (!fLockReadName.isEmpty()) {
        QSqlDatabase reader = QSqlDatabase::database(fLockReadName, false);
        if (reader.isValid() && reader.isOpen() && TSqlDialect::sameDatabase(reader, main))
            return reader;
        // The source was bound to another database: read locks there.
        if (QObject *holder =
                fLockTimer ? fLockTimer->findChild<QObject *>(fLockReadName) : nullptr)
            delete holder;
        fLockReadName.clear();
    }
    static int serial = 0;
    const QString name =
        main.connectionName() + QStringLiteral("-locks-") + QString::number(++serial);
    bool opened = false;
    {
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(main, name);
        opened = reader.open();
        // The engine's own set-up (the embedded files' functions and journal among it).
        if (opened)
            if (const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(reader))
                opened = dialect->setUpConnection(reader);
    }
    if (!opened || !fLockTimer) {
        QSqlDatabase::removeDatabase(name);
        return main;
    }
    auto *holder = new TLockReadConnection(fLockTimer.data(), name);
    holder->setObjectName(name);
    fLockReadName = name;
    return QSqlDatabase::database(name, false);
}

bool TPedigreeDBSource::lockRowsKeepSessions()
{
    if (!fPedigreeConnection)
        return false;
    const int generation = fPedigreeConnection->generation();
    if (generation != fLockSessionGeneration) {
        fLockSessionKept = keepsLockSessions(fPedigreeConnection->database());
        fLockSessionGeneration = generation;
    }
    return fLockSessionKept;
}

bool TPedigreeDBSource::ownsLockRow(int pedigreeID,
                                    const QVariant &lockedBy,
                                    const QVariant &lockDateTime,
                                    const QVariant &lockSession)
{
    // Ours is the lock this source wrote last: our id, our session and the very time we wrote.
    return fHeldLockID == pedigreeID && LockedPedigreeID == pedigreeID && isOwnUserID(lockedBy)
           && fLockStamp.isValid() && lockTimeFromField(lockDateTime) == fLockStamp
           && (!lockRowsKeepSessions() || lockSession.toString() == lockSessionText());
}

bool TPedigreeDBSource::lockHeldElsewhere(int pedigreeID,
                                          const QVariant &isInUse,
                                          const QVariant &lockedBy,
                                          const QVariant &lockDateTime,
                                          const QVariant &lockSession,
                                          const QDateTime &now)
{
    if (!isLockLive(isInUse.toInt(), lockDateTime, now))
        return false;
    if (!isOwnUserID(lockedBy))
        return true;
    if (ownsLockRow(pedigreeID, lockedBy, lockDateTime, lockSession))
        return false;
    // Our id on a lock this source did not write. Without a session on the row nobody can
    // tell whose copy of the program wrote it: held. Otherwise this session's own lock (written
    // by another source of this program) is taken again, and so is one of a session that has
    // ended on this computer; any other session holds it, on this computer or another.
    if (!lockRowsKeepSessions() || lockSession.isNull())
        return true;
    if (lockSession.toString() == lockSessionText())
        return false;
    return !lockSessionEnded(lockSession);
}

void TPedigreeDBSource::tellLockedReadOnly(const QString &lockedBy, const QVariant &lockTime)
{
    if (loadingWithoutWindow())
        return;
    showMessageDialog(QStringLiteral("Opening pedigree"),
                      lockedWording(lockedBy, lockTime)
                          + QStringLiteral("\r\nIt will be opened ReadOnly"),
                      QString(),
                      cbOK,
                      0,
                      tiWarning);
}

TPedigreeDBSource::TLockAttempt
TPedigreeDBSource::writeLockOnce(int pedigreeID, lockTypes lockType, bool refreshing)
{
    TLockAttempt attempt;
    if (!fPedigreeConnection || !fPedigreeConnection->Connected())
        return attempt;
    const TSqlDialect *dialect = fPedigreeConnection->dialect();
    // Inside a writer's transaction the row may be one it has just written: read it there.
    // Otherwise on a connection of our own, outside any transaction, and the write waits on a
    // busy row or database only briefly.
    const bool joined = fTransactionOpen;
    const QSqlDatabase db = joined ? fPedigreeConnection->database() : lockReadDatabase();
    std::optional<TLockWait> wait;
    if (!joined)
        wait.emplace(fPedigreeConnection->database(),
                     dialect,
                     refreshing ? kLockRefreshWaitMs : (dialect ? dialect->lockWaitMs() : 0));
    const auto failedWith = [&](const QSqlError &error) {
        attempt.result = dialect && dialect->isBusyError(error) ? TLockAttempt::lrBusy
                                                                : TLockAttempt::lrFailed;
        return attempt;
    };

    const QDateTime now = toWholeSeconds(TSqlDialect::databaseNow(db));
    if (!now.isValid())
        return failedWith(db.lastError());
    attempt.now = now;
    const bool withSession = lockRowsKeepSessions();
    const TLockRead read = readLockRowOn(db, pedigreeID, withSession);
    if (!read.row)
        return failedWith(read.error);
    const TLockRow &row = *read.row;
    attempt.lockedBy = row.lockedBy;
    attempt.lockDateTime = row.lockDateTime;
    if (!row.found) {
        attempt.result = TLockAttempt::lrNoRow;
        return attempt;
    }
    if (lockHeldElsewhere(
            pedigreeID, row.isInUse, row.lockedBy, row.lockDateTime, row.lockSession, now)) {
        attempt.result = TLockAttempt::lrElsewhere;
        return attempt;
    }

    // Taken only while the row is still as read: free, stale or one's own.
    QString sql = QStringLiteral("UPDATE Pedigrees SET LockedBy = :param0, IsInUse = ")
                  + QString::number(int(lockType)) + QStringLiteral(", LockDateTime = :param1");
    if (withSession)
        sql += QStringLiteral(", ") + kLockSessionColumn + QStringLiteral(" = :param2");
    // Bound in the order of the marks; a value read as NULL has no mark.
    QVariantList values{currentUser().userID(), lockTimeText(now)};
    if (withSession)
        values << lockSessionText();
    sql += QStringLiteral(" WHERE Pedigrees.PedigreeID=") + QString::number(pedigreeID)
           + QStringLiteral(" AND ")
           + lockAsRead(row.isInUse, row.lockedBy, row.lockDateTime, values);
    if (withSession) {
        sql += QStringLiteral(" AND ")
               + sameAsRead(kLockSessionColumn, row.lockSession, QStringLiteral(":session"));
        if (!row.lockSession.isNull())
            values << row.lockSession;
    }
    sql += QLatin1Char(';');
    const bool began = beginTransaction();
    TStatementResult update = fPedigreeConnection->run(sql, values);
    if (!update.ok()) {
        rollbackTransaction(began);
        return failedWith(update.error);
    }
    const bool matched = update.rowsAffected > 0;
    update.query.finish();
    if (!commitTransaction(began))
        return failedWith(fPedigreeConnection->database().lastError());
    if (!matched) {
        // Another workstation wrote the row between our reading and our writing.
        const TLockRead after = readLockRowOn(db, pedigreeID, withSession);
        if (after.row) {
            attempt.lockedBy = after.row->lockedBy;
            attempt.lockDateTime = after.row->lockDateTime;
        }
        attempt.result = TLockAttempt::lrElsewhere;
        return attempt;
    }
    attempt.result = TLockAttempt::lrTaken;
    LockedPedigreeID = pedigreeID;
    fHeldLockID = pedigreeID;
    fLockStamp = now;
    fLostLockID = -1;
    return attempt;
}

void TPedigreeDBSource::noteLockLost(int pedigreeID)
{
    if (fLockTimer)
        fLockTimer->stop();
    fLockTimerKind = ltNone;
    fHeldLockID = -1;
    fLockStamp = QDateTime();
    if (fLostLockID == pedigreeID)
        return;
    fLostLockID = pedigreeID;
    if (TPedigree *shown = basePedigree(); shown && shown->DBPedigreeID() == pedigreeID)
        shown->setIsReadOnlyPedigree(true);
    showMessageDialog(QStringLiteral("Updating pedigree lock"),
                      QStringLiteral("Another workstation has taken this pedigree."),
                      QStringLiteral("The pedigree is now read only here: changes made from now "
                                     "on cannot be saved."),
                      cbOK,
                      0,
                      tiWarning);
}

bool TPedigreeDBSource::takeOrRefreshLock(int pedigreeID, lockTypes lockType)
{
    const bool refreshing = fHeldLockID == pedigreeID && LockedPedigreeID == pedigreeID;
    TLockAttempt attempt = writeLockOnce(pedigreeID, lockType, refreshing);
    if (attempt.result == TLockAttempt::lrFailed) {
        // Another writer may hold the database a moment longer: once more after the wait.
        clockPause(accessSql::kBusyTimeoutMs);
        attempt = writeLockOnce(pedigreeID, lockType, refreshing);
    }
    switch (attempt.result) {
    case TLockAttempt::lrTaken:
        return true;
    case TLockAttempt::lrBusy:
        if (refreshing) {
            // Still ours as far as we know: the next tick tries again, and every write checks.
            fLockTimer->start();
            return true;
        }
        fLockTimerKind = ltNone;
        // Held whole by another workstation's check-point: no family is locked by anyone.
        if (const QString held = anotherWorkstationsCheckPoint(); !held.isEmpty()) {
            if (!loadingWithoutWindow())
                showMessageDialog(QStringLiteral("Opening pedigree"),
                                  held + QStringLiteral("\r\nIt will be opened ReadOnly"),
                                  kNothingWrittenBesideCheckPoint,
                                  cbOK,
                                  0,
                                  tiWarning);
            return false;
        }
        {
            // The row as last committed may name nobody yet: the writer holding it is unknown.
            const QString by = attempt.lockedBy.toString();
            const bool named = !by.isEmpty() && !isOwnUserID(attempt.lockedBy)
                               && by.compare(kReleasedBy, Qt::CaseInsensitive) != 0;
            tellLockedReadOnly(named ? by : QStringLiteral("another workstation"),
                               named ? attempt.lockDateTime : QVariant(attempt.now));
        }
        return false;
    case TLockAttempt::lrElsewhere:
        if (refreshing) {
            noteLockLost(pedigreeID);
            return false;
        }
        fLockTimerKind = ltNone;
        tellLockedReadOnly(attempt.lockedBy.toString(), attempt.lockDateTime);
        return false;
    case TLockAttempt::lrNoRow:
        fLockTimerKind = ltNone;
        return false;
    case TLockAttempt::lrFailed:
        break;
    }
    fLockTimerKind = ltNone;
    showMessageDialog(QStringLiteral("Updating pedigree lock"),
                      QStringLiteral("Unable to update pedigree lock"),
                      QStringLiteral("Presumably the database connection has been lost. "
                                     "The program will have to be terminated."),
                      cbOK,
                      0,
                      tiError);
    if (const auto *hook = TScopedInstance<TLockFailureExit>::installed(); hook && hook->exit)
        hook->exit();
    else
        leaveEventLoops();
    return false;
}

bool TPedigreeDBSource::updatePedigreeLock(int pedigreeID, lockTypes lockType)
{
    if (!fLockTimer)
        return false;
    if (!fLockTimerConnected) {
        QObject::connect(
            fLockTimer.data(), &QTimer::timeout, fLockTimer.data(), [this] { lockTimerFired(); });
        fLockTimerConnected = true;
    }
    fLockTimer->stop();
    if (!fHasCheckPoint) {
        const bool wasHeld = fHeldLockID == pedigreeID && LockedPedigreeID == pedigreeID;
        if (!takeOrRefreshLock(pedigreeID, lockType))
            return false;
        if (wasHeld && fLockTimer->isActive())
            return true; // a busy refresh: the timer goes on as it was
        if (lockType == ltOrdinary) {
            fLockTimer->setInterval(kLockRefreshMs);
            fLockTimerKind = ltOrdinary;
        } else if (lockType == ltCheckPointed) {
            fLockTimer->setInterval(kCheckPointReminderMs);
            fLockTimerKind = ltCheckPointed;
        }
    } else if (!fHasBeenAccessed) {
        checkForOtherUser();
    }
    fLockTimer->start();
    return true;
}

bool TPedigreeDBSource::refreshHeldLock()
{
    if (fLostLockID != -1)
        return false;
    if (fHeldLockID == -1 || fLockTimerKind != ltOrdinary || fHasCheckPoint || fTransactionOpen)
        return true;
    updatePedigreeLock(fHeldLockID, ltOrdinary);
    return fLostLockID == -1;
}

void TPedigreeDBSource::confirmHeldLock()
{
    if (fLostLockID != -1)
        throw TLockLostError("Another workstation has taken the pedigree.");
    if (fHeldLockID == -1 || fHasCheckPoint || fLockConfirmed || !fPedigreeConnection)
        return;
    // In the writer's transaction: the row stays as read until it ends.
    const QSqlDatabase db = fPedigreeConnection->database();
    const TSqlDialect *dialect = fPedigreeConnection->dialect();
    TLockRead read;
    QDateTime now;
    {
        const TLockWait wait(db, dialect, dialect ? dialect->lockWaitMs() : 0);
        now = toWholeSeconds(TSqlDialect::databaseNow(db));
        read = readLockRowOn(db,
                             fHeldLockID,
                             lockRowsKeepSessions(),
                             dialect ? dialect->lockingReadSuffix() : QString());
    }
    if (!now.isValid() || !read.row) {
        fPedigreeConnection->connection().setLastError(read.row ? db.lastError() : read.error);
        showDBErrors(fPedigreeConnection->connection());
        throw TDatabaseError("The pedigree lock could not be read.");
    }
    const TLockRow &row = *read.row;
    if (!row.found || row.isInUse.toInt() == ltNone
        || !ownsLockRow(fHeldLockID, row.lockedBy, row.lockDateTime, row.lockSession)) {
        noteLockLost(fHeldLockID);
        throw TLockLostError("Another workstation has taken the pedigree.");
    }
    if (!isLockLive(row.isInUse.toInt(), row.lockDateTime, now)) {
        // Lapsed while this workstation was busy, but nobody took it: ours again from now, in
        // this transaction, so that a workstation taking it over meanwhile finds it changed.
        const TStatementResult renew = fPedigreeConnection->run(
            QStringLiteral("UPDATE Pedigrees SET LockDateTime = :param0 WHERE "
                           "Pedigrees.PedigreeID=")
                + QString::number(fHeldLockID) + QLatin1Char(';'),
            {lockTimeText(now)});
        if (!renew.ok()) {
            fPedigreeConnection->connection().setLastError(renew.error);
            showDBErrors(fPedigreeConnection->connection());
            throw TDatabaseError(renew.error.text().toStdString());
        }
        fLockStamp = now;
    }
    fLockConfirmed = true;
}

std::optional<TFamilyLockHolder> familyLockHolder(TPedigreeDBSource &source, int pedigreeID)
{
    TDataConnection *connection = source.pedigreeConnection();
    if (!connection)
        return TFamilyLockHolder{};
    const QSqlDatabase db = connection->database();
    const TSqlDialect *dialect = connection->dialect();
    const bool withSession = keepsLockSessions(db);
    TLockRead read;
    QDateTime now;
    {
        const TLockWait wait(db, dialect, dialect ? dialect->lockWaitMs() : 0);
        now = toWholeSeconds(TSqlDialect::databaseNow(db));
        read = readLockRowOn(
            db, pedigreeID, withSession, dialect ? dialect->lockingReadSuffix() : QString());
    }
    // The row stayed busy through the wait: another workstation is writing the family now. The
    // row as last committed names it, as opening the family tells it.
    const bool beingWritten = !read.row && dialect && dialect->isBusyError(read.error);
    if (beingWritten)
        read = readLockRowOn(db, pedigreeID, withSession);
    if (!now.isValid() || !read.row) {
        connection->connection().setLastError(read.row ? db.lastError() : read.error);
        showDBErrors(connection->connection());
        return std::nullopt;
    }
    const TLockRow &row = *read.row;
    TFamilyLockHolder holder;
    if (beingWritten) {
        const QString by = row.lockedBy.toString();
        const bool named = row.found && !by.isEmpty() && !isOwnUserID(row.lockedBy)
                           && by.compare(kReleasedBy, Qt::CaseInsensitive) != 0;
        holder.held = true;
        holder.by = named ? by : QStringLiteral("another workstation");
        holder.since = named ? row.lockDateTime : QVariant(now);
    } else if (row.found
               && source.lockHeldElsewhere(pedigreeID,
                                           row.isInUse,
                                           row.lockedBy,
                                           row.lockDateTime,
                                           row.lockSession,
                                           now)) {
        holder.held = true;
        holder.by = row.lockedBy.toString();
        holder.since = row.lockDateTime;
    }
    return holder;
}

bool TPedigreeDBSource::tellFamilyHeldElsewhere(int pedigreeID, const QString &title)
{
    // In the writer's transaction: a workstation opening the family meanwhile waits for what is
    // written here.
    const std::optional<TFamilyLockHolder> holder = familyLockHolder(*this, pedigreeID);
    if (!holder)
        throw TDatabaseError("The pedigree lock could not be read.");
    if (!holder->held)
        return false;
    showMessageDialog(title,
                      lockedWording(holder->by, holder->since),
                      QStringLiteral("Nothing has been added to it. Please try again once it "
                                     "has been closed."),
                      cbOK,
                      0,
                      tiWarning);
    return true;
}

void TPedigreeDBSource::checkForOtherUser()
{
    if (fHasBeenAccessed || !fPedigreeConnection || !fPedigreeConnection->Connected())
        return;
    const bool withSession = lockRowsKeepSessions();
    const std::optional<TLockRow> row =
        readLockRowOn(lockReadDatabase(), LockedPedigreeID, withSession).row;
    if (!row || !row->found)
        return;
    // Our check-point lock keeps our id and session on the row until we clear it: any other
    // name there (another user's, or the release mark another user left), or another session
    // of this user, means someone has been here.
    if (isOwnUserID(row->lockedBy)
        && (!withSession || row->lockSession.toString() == lockSessionText()))
        return;
    fHasBeenAccessed = true;
    showMessageDialog(QStringLiteral("Checking pedigree locks"),
                      QStringLiteral("Another user has accessed the pedigree."),
                      QStringLiteral("Any changes you have made since the checkpoint will be lost"),
                      cbOK,
                      0,
                      tiInformation);
}

bool TPedigreeDBSource::refreshLockQuietly()
{
    // Only the refresh of the ordinary lock this source holds, outside any transaction.
    if (fLockTimerKind != ltOrdinary || fHasCheckPoint || fTransactionOpen || fHeldLockID == -1
        || fHeldLockID != LockedPedigreeID)
        return false;
    const TLockAttempt attempt = writeLockOnce(fHeldLockID, ltOrdinary, true);
    // Busy: still ours as far as we know; the next tick tries again.
    return attempt.result == TLockAttempt::lrTaken || attempt.result == TLockAttempt::lrBusy;
}

void TPedigreeDBSource::lockTimerFired()
{
    // The timer reaches us through any event loop, that of a message or form too: a tick never
    // runs inside another, and under an open message or form it tells nothing and ends
    // nothing. There it only refreshes the lock, so that the family stays held while the user
    // reads or types; what else is due waits until the last message or form has closed.
    if (fTickRunning || fTickPutOff)
        return;
    if (presentationOpen()) {
        if (refreshLockQuietly() || !fLockTimer)
            return;
        fTickPutOff = true;
        whenNoPresentationOpen(fLockTimer.data(), [this] {
            fTickPutOff = false;
            lockTimerFired();
        });
        return;
    }
    const QScopedValueRollback<bool> running(fTickRunning, true);
    switch (fLockTimerKind) {
    case ltOrdinary:
        if (!fHasCheckPoint)
            updatePedigreeLock(LockedPedigreeID, ltOrdinary);
        break;
    case ltCheckPointed:
        if (!fHasCheckPoint)
            break;
        checkForOtherUser();
        showMessageDialog(
            QStringLiteral("CheckPointed pedigree"),
            QStringLiteral(
                "Ten minutes has gone by. Are you sure you want to continue with this checkPoint?"),
            QStringLiteral("Please click on the post or clear buttons on the database ribbon if "
                           "not. This clears the pedigree for other users"),
            cbOK,
            0,
            tiInformation);
        break;
    case ltNone:
        break;
    }
}

void TPedigreeDBSource::clearPedigreeLock(int pedigreeID)
{
    if (fLockTimer)
        fLockTimer->stop();
    fLockTimerKind = ltNone;
    if (pedigreeID == fHeldLockID || pedigreeID == fLostLockID) {
        fHeldLockID = -1;
        fLockStamp = QDateTime();
        fLostLockID = -1;
    }
    if (pedigreeID != LockedPedigreeID || !fPedigreeConnection || !fPedigreeConnection->Connected())
        return;
    // Only this session's lock: another copy of the program run by the same user keeps its own.
    const bool withSession = lockRowsKeepSessions();
    QString sql = QStringLiteral("UPDATE Pedigrees SET IsInUse = 0, LockedBy = 'Nil'");
    QVariantList values{currentUser().userID()};
    if (withSession)
        sql += QStringLiteral(", LockSession = NULL");
    sql += QStringLiteral("  WHERE (Pedigrees.PedigreeID = ") + QString::number(pedigreeID)
           + QStringLiteral(") AND (Pedigrees.LockedBy=:lockedby)");
    if (withSession) {
        sql += QStringLiteral(" AND (Pedigrees.LockSession=:session)");
        values << lockSessionText();
    }
    sql += QLatin1Char(';');
    const bool began = beginTransaction();
    TStatementResult update = fPedigreeConnection->run(sql, values);
    if (!update.ok()) {
        rollbackTransaction(began);
        return;
    }
    update.query.finish();
    commitTransaction(began);
}

void TPedigreeDBSource::disableLocking()
{
    if (fLockTimer)
        fLockTimer->stop();
}

// ---- Check-points ----

bool TPedigreeDBSource::CreateCheckPoint(TPedigree &pedigree)
{
    if (pedigree.IsReadOnlyPedigree() || fHasCheckPoint || fTransactionOpen || !fPedigreeConnection)
        return false;
    showMessageDialog(
        QStringLiteral("Creating checkpoint"),
        QStringLiteral("Please note that while this checkpoint is in place, any changes you make "
                       "to the pedigree will be lost if the network goes down or your computer "
                       "crashes."),
        QStringLiteral("A checkpoint will now be created. Use the \"Post changes\" or \"Clear "
                       "checkpoint\" buttons before closing the pedigree")
            + (fPedigreeConnection->dialect() && fPedigreeConnection->dialect()->writesOneAtATime()
                   ? QStringLiteral("\r\n\r\nThis database is one file: until the checkpoint is "
                                    "posted or cleared, other workstations can write nothing to "
                                    "it, and open every pedigree read only.")
                   : QString()),
        cbOK,
        0,
        tiInformation);
    // Our own lock becomes the check-point lock in one write; the family is never free between.
    if (!updatePedigreeLock(pedigree.DBPedigreeID(), ltCheckPointed))
        return false;
    if (!fPedigreeConnection->beginCheckPoint(pedigree.DBPedigreeID())) {
        showDBErrors(fPedigreeConnection->connection());
        updatePedigreeLock(pedigree.DBPedigreeID(), ltOrdinary);
        return false;
    }
    fHasCheckPoint = true;
    fHasBeenAccessed = false;
    fCheckPointedID = pedigree.DBPedigreeID();
    return true;
}

bool TPedigreeDBSource::refuseAndTellAnotherFamily(int pedigreeID, const QString &title)
{
    return fHasCheckPoint && fPedigreeConnection && pedigreeID != fCheckPointedID
           && fPedigreeConnection->refuseAndTellWrite(title);
}

bool TPedigreeDBSource::PostFromCheckPoint()
{
    if (!fHasCheckPoint)
        return false;
    if (!fPedigreeConnection->commitTransaction()) {
        // What the database would not keep whole is not kept at all: the check-point is taken
        // back and the family released, as a clear does, so that no transaction stays open
        // behind the window and the user knows what the database holds. Over a lost connection
        // that is all there is to tell, and the family cannot be read again.
        const bool lost = fPedigreeConnection->checkPointLost();
        showDBErrors(fPedigreeConnection->connection());
        fPedigreeConnection->rollbackTransaction();
        fHasCheckPoint = false;
        fHasBeenAccessed = false;
        if (lost)
            leaveShownFamilyReadOnly(true);
        showMessageDialog(QStringLiteral("Posting changes"),
                          lost ? checkPointEndedText(true)
                               : QStringLiteral("The changes could not be posted: nothing since "
                                                "the checkpoint was kept."),
                          lost ? kReopenOnceReached
                               : QStringLiteral("The pedigree is as it was when the checkpoint "
                                                "was created."),
                          cbOK,
                          0,
                          tiWarning);
        clearPedigreeLock(LockedPedigreeID);
        return false;
    }
    fHasCheckPoint = false;
    fHasBeenAccessed = false;
    // Back to an ordinary lock, refreshed, so the family stays ours after the posting.
    updatePedigreeLock(LockedPedigreeID, ltOrdinary);
    return true;
}

void TPedigreeDBSource::ClearCheckPoint(TPedigree &pedigree)
{
    if (fHasCheckPoint) {
        fPedigreeConnection->rollbackTransaction();
        fHasCheckPoint = false;
    }
    clearPedigreeLock(pedigree.DBPedigreeID());
}

void TPedigreeDBSource::endCheckPointTheDatabaseEnded()
{
    // Not while a store or an edit of this source is still unwinding: until its writers are
    // done the connection refuses whatever they run, which after the end would stand at once.
    if (!fHasCheckPoint || fTransactionOpen || fEditsOpen > 0 || !fPedigreeConnection
        || !fPedigreeConnection->checkPointEnded() || !fPedigreeConnection->atCheckPoint())
        return;
    // Over a lost connection the family cannot be read again: it stays as shown, read only.
    const bool lost = fPedigreeConnection->checkPointLost();
    fPedigreeConnection->rollbackTransaction();
    fHasCheckPoint = false;
    fHasBeenAccessed = false;
    leaveShownFamilyReadOnly(lost);
    showMessageDialog(QStringLiteral("Checkpoint ended"),
                      checkPointEndedText(lost),
                      lost ? kReopenOnceReached
                           : QStringLiteral("The pedigree is shown as it is stored. From now on "
                                            "each change is stored as it is made."),
                      cbOK,
                      0,
                      tiWarning);
    clearPedigreeLock(LockedPedigreeID);
    if (const auto *hook = TScopedInstance<TCheckPointEndedHook>::installed();
        !lost && hook && hook->showFamilyAsStored)
        hook->showFamilyAsStored();
}

void TPedigreeDBSource::leaveShownFamilyReadOnly(bool lost)
{
    // What the window shows of the check-point is no longer stored: nothing is written from it
    // before the family is shown as stored.
    TPedigree *shown = basePedigree();
    if (!shown || shown->DBPedigreeID() != LockedPedigreeID)
        return;
    shown->setIsReadOnlyPedigree(true);
    fShownAsEnded = shown;
    fShownAsEndedLost = lost;
}

void TPedigreeDBSource::refuseEditBeforeShownAsStored(const TPedigree &pedigree)
{
    if (&pedigree != fShownAsEnded || &pedigree != basePedigree() || !pedigree.IsReadOnlyPedigree())
        return;
    if (fShownAsEndedLost)
        showMessageDialog(QStringLiteral("Checkpoint ended"),
                          QStringLiteral("The connection to the database was lost, so this "
                                         "change cannot be stored."),
                          kReopenOnceReached,
                          cbOK,
                          0,
                          tiWarning);
    else
        showMessageDialog(QStringLiteral("Checkpoint ended"),
                          QStringLiteral("The pedigree is about to be shown as it is stored, so "
                                         "this change was not kept."),
                          QStringLiteral("Make the change again once the pedigree is shown."),
                          cbOK,
                          0,
                          tiWarning);
    throw TLockLostError("The change was not stored: the checkpoint has ended.");
}

bool TPedigreeDBSource::tellHeldByAnotherCheckPoint(const QSqlError &error, const QString &title)
{
    if (!explainHeldByCheckPoint(error))
        return false;
    TDBConnection &errors = fPedigreeConnection->connection();
    const QString held = errors.errors().constLast().description;
    errors.addToldDescription(held);
    // The holder and the time in the instruction, what it means below.
    const qsizetype meaning = held.lastIndexOf(kNothingWrittenBesideCheckPoint);
    showMessageDialog(title,
                      meaning > 0 ? held.left(meaning).trimmed() : held,
                      kNothingWrittenBesideCheckPoint,
                      cbOK,
                      0,
                      tiWarning);
    return true;
}

QString TPedigreeDBSource::anotherWorkstationsCheckPoint()
{
    if (!fPedigreeConnection || !fPedigreeConnection->dialect()
        || !fPedigreeConnection->dialect()->writesOneAtATime())
        return QString();
    // Apart from any transaction: the rows as the holder committed them before it began.
    const QSqlDatabase db = lockReadDatabase();
    const bool withSession = lockRowsKeepSessions();
    const QDateTime now = toWholeSeconds(TSqlDialect::databaseNow(db));
    TStatementResult read =
        runStatement(db,
                     QStringLiteral("SELECT PedigreeID, IsInUse, LockedBy, LockDateTime, "
                                    "UserPedigreeID")
                         + (withSession ? QStringLiteral(", ") + kLockSessionColumn : QString())
                         + QStringLiteral(" FROM Pedigrees WHERE IsInUse = ")
                         + QString::number(int(ltCheckPointed)) + QLatin1Char(';'));
    if (!now.isValid() || !read.ok())
        return QString();
    while (read.query.next()) {
        const QVariant by = read.query.value(2);
        const QVariant time = read.query.value(3);
        // Held as a family's lock is held: our own check-point holds nothing against us.
        if (!lockHeldElsewhere(read.query.value(0).toInt(),
                               read.query.value(1),
                               by,
                               time,
                               withSession ? read.query.value(5) : QVariant(),
                               now))
            continue;
        return QStringLiteral("The database is held by a checkpoint of ") + by.toString()
               + QStringLiteral(" on pedigree ") + read.query.value(4).toString()
               + QStringLiteral(" since ") + lockTimeShown(time);
    }
    return QString();
}

bool TPedigreeDBSource::explainHeldByCheckPoint(const QSqlError &error)
{
    const TSqlDialect *dialect = fPedigreeConnection ? fPedigreeConnection->dialect() : nullptr;
    if (!dialect || !dialect->isBusyError(error))
        return false;
    const QString held = anotherWorkstationsCheckPoint();
    if (held.isEmpty())
        return false;
    TDBConnection &errors = fPedigreeConnection->connection();
    errors.clearErrors();
    errors.addError(fPedigreeConnection->name(),
                    held + QStringLiteral(". ") + kNothingWrittenBesideCheckPoint);
    return true;
}

// ---- Sessions and the action log ----

namespace {

// The database's time; the workstation's own when the database cannot tell (the statement that
// follows reports what went wrong).
QDateTime databaseOrOwnNow(const QSqlDatabase &db)
{
    const QDateTime now = TSqlDialect::databaseNow(db);
    return now.isValid() ? now : clockNow();
}

[[noreturn]] void reportAndThrow(TDataConnection &connection,
                                 const QSqlError &error,
                                 const QString &source = QString())
{
    connection.connection().setLastError(error, source);
    showDBErrors(connection.connection());
    throw TDatabaseError(error.text().toStdString());
}

} // namespace

int TPedigreeDBSource::LogUserIn(const QString &UserID,
                                 const QString &compName,
                                 const QString &WinUserName)
{
    if (!fModule || !fPedigreeConnection)
        throw TDatabaseError("No pedigree database connection");
    const QString logon = lockTimeText(databaseOrOwnNow(fPedigreeConnection->database()));
    const int sessionID =
        fModule->nextRecordID(QStringLiteral("UserSessionID"), QStringLiteral("UserSessionLog"));
    const TStatementResult insert =
        fPedigreeConnection->run(QStringLiteral("INSERT INTO UserSessionLog (UserSessionID, "
                                                "UserID, Logon, ComputerName, WindowsUserName) "
                                                "VALUES(")
                                     + QString::number(sessionID)
                                     + QStringLiteral(", :param0, :param1, :param2, :param3);"),
                                 {UserID, logon, compName, WinUserName});
    if (!insert.ok()) {
        if (tellHeldByAnotherCheckPoint(insert.error, QStringLiteral("Logging on")))
            throw TDatabaseHeldError(
                fPedigreeConnection->connection().errors().constLast().description.toStdString());
        reportAndThrow(*fPedigreeConnection, insert.error, QStringLiteral("LoginSession"));
    }
    return sessionID;
}

void TPedigreeDBSource::LogUserOff(int SessionID, const QString & /*UserID*/)
{
    if (!fPedigreeConnection)
        throw TDatabaseError("No pedigree database connection");
    const TStatementResult update = fPedigreeConnection->run(
        QStringLiteral("UPDATE UserSessionLog  SET Logoff = :param0 WHERE UserSessionID = ")
            + QString::number(SessionID) + QLatin1Char(';'),
        {lockTimeText(databaseOrOwnNow(fPedigreeConnection->database()))});
    if (!update.ok()) {
        if (tellHeldByAnotherCheckPoint(update.error, QStringLiteral("Logging off")))
            throw TDatabaseHeldError(
                fPedigreeConnection->connection().errors().constLast().description.toStdString());
        reportAndThrow(*fPedigreeConnection, update.error);
    }
}

void TPedigreeDBSource::recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree)
{
    if (pedigree.DBPedigreeID() == -1 || !fModule || !fPedigreeConnection)
        return;
    const int actionID =
        fModule->nextRecordID(QStringLiteral("UserActionID"), QStringLiteral("UserActionLog"));
    // The log says what the user did, which happened whether a check-point is posted or not.
    const auto insertAction = [&] {
        return fPedigreeConnection->runApartFromCheckPoint(
            QStringLiteral("INSERT INTO UserActionLog (UserActionID, UserSessionID, PedigreeID, "
                           "PedigreeAction) VALUES(")
                + QString::number(actionID) + QStringLiteral(", ")
                + QString::number(currentUser().sessionID())
                + QStringLiteral(", :param0, :param1);"),
            {QString::number(pedigree.DBPedigreeID()), QString::number(int(actionKind))});
    };
    TStatementResult inserted = insertAction();
    if (inserted.ok())
        return;
    if (actionKind == uaCreatePed) {
        // The look-up row of this kind may be missing from an older database.
        fPedigreeConnection->runApartFromCheckPoint(
            QStringLiteral("INSERT INTO UserPedigreeActions(PedigreeActionID, Description) "
                           "VALUES(9, 'Created pedigree');"));
        inserted = insertAction();
        if (inserted.ok())
            return;
    }
    fPedigreeConnection->connection().setLastError(inserted.error);
    // Another workstation's check-point holding the file keeps the row out. A family opened
    // read only was opened so because of it, and the user was told then.
    bool held = false;
    if (pedigree.IsReadOnlyPedigree()) {
        held = explainHeldByCheckPoint(inserted.error);
        if (held)
            fPedigreeConnection->connection().addToldDescription(
                fPedigreeConnection->connection().errors().constLast().description);
    } else {
        held = tellHeldByAnotherCheckPoint(inserted.error, QStringLiteral("Recording the action"));
    }
    if (!held)
        showDBErrors(fPedigreeConnection->connection());
    if (actionKind == uaCopiedOut)
        return;
    if (held)
        throw TDatabaseHeldError(inserted.error.text().toStdString());
    throw TDatabaseError(inserted.error.text().toStdString());
}
