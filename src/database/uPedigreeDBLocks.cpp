// Locks, check-points, sessions and the action log of the pedigree database source.
//
// Workstations coordinate only through the lock columns of a family's `Pedigrees` row. A lock
// is taken with an UPDATE that succeeds only while the row is still as it was read (free, stale
// or one's own), so two workstations opening a free family at the same instant cannot both get
// it. Lock rows are read on a connection of their own, outside any open transaction, so that a
// check-point still sees what other workstations commit.

#include "database/uAccessFunctions.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uStatementRunner.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"
#include "model/uPedigree.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimeZone>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kReleasedBy = QStringLiteral("Nil");

TLockFailureExit &lockFailureExit()
{
    static TLockFailureExit hook;
    return hook;
}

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
};

std::optional<TLockRow> readLockRow(const QSqlDatabase &db, int pedigreeID)
{
    TStatementResult read =
        runStatement(db,
                     QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime FROM Pedigrees "
                                    "WHERE Pedigrees.PedigreeID=")
                         + QString::number(pedigreeID) + QLatin1Char(';'));
    if (!read.ok())
        return std::nullopt;
    QSqlQuery &query = read.query;
    TLockRow row;
    if (query.next()) {
        row.found = true;
        row.isInUse = query.value(0);
        row.lockedBy = query.value(1);
        row.lockDateTime = query.value(2);
    }
    return row;
}

// "column = :name" for a value read, "column IS NULL" for a NULL read.
QString sameAsRead(const QString &column, const QVariant &value, const QString &name)
{
    return value.isNull() ? column + QStringLiteral(" IS NULL")
                          : column + QStringLiteral(" = ") + name;
}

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

TLockFailureExit setLockFailureExit(TLockFailureExit hook)
{
    TLockFailureExit former = std::move(lockFailureExit());
    lockFailureExit() = std::move(hook);
    return former;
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

// ---- Transactions ----

bool TPedigreeDBSource::beginTransaction()
{
    if (transactionOpen() || !fPedigreeConnection)
        return false;
    QSqlDatabase db = fPedigreeConnection->database();
    fTransactionOpen = db.transaction();
    return fTransactionOpen;
}

bool TPedigreeDBSource::commitTransaction(bool began)
{
    if (!began)
        return true;
    fTransactionOpen = false;
    QSqlDatabase db = fPedigreeConnection->database();
    if (db.commit())
        return true;
    fPedigreeConnection->connection().setLastError(db.lastError());
    db.rollback();
    return false;
}

void TPedigreeDBSource::rollbackTransaction(bool began)
{
    if (!began)
        return;
    fTransactionOpen = false;
    fPedigreeConnection->database().rollback();
}

// ---- Locks ----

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

bool TPedigreeDBSource::writeLockOnce(int pedigreeID, lockTypes lockType, bool &taken)
{
    taken = false;
    if (!fPedigreeConnection || !fPedigreeConnection->Connected())
        return false;
    // Inside a writer's transaction the row may be one it has just written: read it there.
    const std::optional<TLockRow> row = readLockRow(
        fTransactionOpen ? fPedigreeConnection->database() : lockReadDatabase(), pedigreeID);
    if (!row)
        return false;
    if (!row->found)
        return true;
    const QDateTime now = clockNow();
    if (!isOwnUserID(row->lockedBy) && isLockLive(row->isInUse.toInt(), row->lockDateTime, now))
        return true;

    QSqlDatabase db = fPedigreeConnection->database();
    if (const TSqlDialect *dialect = fPedigreeConnection->dialect();
        dialect && !dialect->lockWaitStatement().isEmpty()) {
        runStatement(db, dialect->lockWaitStatement());
    }
    const bool began = beginTransaction();
    // Taken only while the row is still as read: free, stale or one's own.
    const QString sql =
        QStringLiteral("UPDATE Pedigrees SET LockedBy = :param0, IsInUse = ")
        + QString::number(int(lockType))
        + QStringLiteral(", LockDateTime = :param1 WHERE Pedigrees.PedigreeID=")
        + QString::number(pedigreeID) + QStringLiteral(" AND ")
        + sameAsRead(QStringLiteral("IsInUse"), row->isInUse, QStringLiteral(":kind"))
        + QStringLiteral(" AND ")
        + sameAsRead(QStringLiteral("LockedBy"), row->lockedBy, QStringLiteral(":by"))
        + QStringLiteral(" AND ")
        + sameAsRead(QStringLiteral("LockDateTime"), row->lockDateTime, QStringLiteral(":time"))
        + QLatin1Char(';');
    // Bound in the order of the marks; a value read as NULL has no mark.
    QVariantList values{currentUser().userID(), lockTimeText(now)};
    for (const QVariant *read : {&row->isInUse, &row->lockedBy, &row->lockDateTime}) {
        if (!read->isNull())
            values << *read;
    }
    TStatementResult update = fPedigreeConnection->run(sql, values);
    if (!update.ok()) {
        rollbackTransaction(began);
        return false;
    }
    const bool matched = update.rowsAffected > 0;
    update.query.finish();
    if (!commitTransaction(began))
        return false;
    taken = matched;
    if (taken)
        LockedPedigreeID = pedigreeID;
    return true;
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
        bool taken = false;
        bool written = writeLockOnce(pedigreeID, lockType, taken);
        if (!written) {
            // Another writer may hold the database a moment longer: once more after the wait.
            clockPause(accessSql::kBusyTimeoutMs);
            written = writeLockOnce(pedigreeID, lockType, taken);
        }
        if (!written) {
            fLockTimerKind = ltNone;
            showMessageDialog(QStringLiteral("Updating pedigree lock"),
                              QStringLiteral("Unable to update pedigree lock"),
                              QStringLiteral("Presumably the database connection has been lost. "
                                             "The program will have to be terminated."),
                              cbOK,
                              0,
                              tiError);
            if (lockFailureExit())
                lockFailureExit()();
            else
                leaveEventLoops();
            return false;
        }
        if (!taken) {
            fLockTimerKind = ltNone;
            return false;
        }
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

void TPedigreeDBSource::checkForOtherUser()
{
    if (fHasBeenAccessed || !fPedigreeConnection || !fPedigreeConnection->Connected())
        return;
    const std::optional<TLockRow> row = readLockRow(lockReadDatabase(), LockedPedigreeID);
    if (!row || !row->found)
        return;
    // Our check-point lock keeps our id on the row until we clear it: any other name there
    // (another user's, or the release mark another user left) means someone has been here.
    if (isOwnUserID(row->lockedBy))
        return;
    fHasBeenAccessed = true;
    showMessageDialog(QStringLiteral("Checking pedigree locks"),
                      QStringLiteral("Another user has accessed the pedigree."),
                      QStringLiteral("Any changes you have made since the checkpoint will be lost"),
                      cbOK,
                      0,
                      tiInformation);
}

void TPedigreeDBSource::lockTimerFired()
{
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
    if (pedigreeID != LockedPedigreeID || !fPedigreeConnection || !fPedigreeConnection->Connected())
        return;
    const bool began = beginTransaction();
    TStatementResult update =
        fPedigreeConnection->run(QStringLiteral("UPDATE Pedigrees SET IsInUse = 0, LockedBy = "
                                                "'Nil'  WHERE (Pedigrees.PedigreeID = ")
                                     + QString::number(pedigreeID)
                                     + QStringLiteral(") AND (Pedigrees.LockedBy=:lockedby);"),
                                 {currentUser().userID()});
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
                       "checkpoint\" buttons before closing the pedigree"),
        cbOK,
        0,
        tiInformation);
    // Our own lock becomes the check-point lock in one write; the family is never free between.
    if (!updatePedigreeLock(pedigree.DBPedigreeID(), ltCheckPointed))
        return false;
    QSqlDatabase db = fPedigreeConnection->database();
    if (!db.transaction()) {
        fPedigreeConnection->connection().setLastError(db.lastError());
        showDBErrors(fPedigreeConnection->connection());
        updatePedigreeLock(pedigree.DBPedigreeID(), ltOrdinary);
        return false;
    }
    fHasCheckPoint = true;
    fHasBeenAccessed = false;
    return true;
}

bool TPedigreeDBSource::PostFromCheckPoint()
{
    if (!fHasCheckPoint)
        return false;
    QSqlDatabase db = fPedigreeConnection->database();
    if (!db.commit()) {
        // The check-point stays open: the user may post again or clear it.
        fPedigreeConnection->connection().setLastError(db.lastError());
        showDBErrors(fPedigreeConnection->connection());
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
        fPedigreeConnection->database().rollback();
        fHasCheckPoint = false;
    }
    clearPedigreeLock(pedigree.DBPedigreeID());
}

// ---- Sessions and the action log ----

namespace {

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
    const QString logon = lockTimeText(clockNow());
    const int sessionID =
        fModule->nextRecordID(QStringLiteral("UserSessionID"), QStringLiteral("UserSessionLog"));
    const TStatementResult insert =
        fPedigreeConnection->run(QStringLiteral("INSERT INTO UserSessionLog (UserSessionID, "
                                                "UserID, Logon, ComputerName, WindowsUserName) "
                                                "VALUES(")
                                     + QString::number(sessionID)
                                     + QStringLiteral(", :param0, :param1, :param2, :param3);"),
                                 {UserID, logon, compName, WinUserName});
    if (!insert.ok())
        reportAndThrow(*fPedigreeConnection, insert.error, QStringLiteral("LoginSession"));
    return sessionID;
}

void TPedigreeDBSource::LogUserOff(int SessionID, const QString & /*UserID*/)
{
    if (!fPedigreeConnection)
        throw TDatabaseError("No pedigree database connection");
    const TStatementResult update = fPedigreeConnection->run(
        QStringLiteral("UPDATE UserSessionLog  SET Logoff = :param0 WHERE UserSessionID = ")
            + QString::number(SessionID) + QLatin1Char(';'),
        {lockTimeText(clockNow())});
    if (!update.ok())
        reportAndThrow(*fPedigreeConnection, update.error);
}

void TPedigreeDBSource::recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree)
{
    if (pedigree.DBPedigreeID() == -1 || !fModule || !fPedigreeConnection)
        return;
    const int actionID =
        fModule->nextRecordID(QStringLiteral("UserActionID"), QStringLiteral("UserActionLog"));
    const auto insertAction = [&] {
        return fPedigreeConnection->run(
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
        fPedigreeConnection->run(QStringLiteral("INSERT INTO UserPedigreeActions(PedigreeActionID, "
                                                "Description) VALUES(9, 'Created pedigree');"));
        inserted = insertAction();
        if (inserted.ok())
            return;
    }
    fPedigreeConnection->connection().setLastError(inserted.error);
    showDBErrors(fPedigreeConnection->connection());
    if (actionKind == uaCopiedOut)
        return;
    throw TDatabaseError(inserted.error.text().toStdString());
}
