#include "database/uUserTables.h"

#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uSaveOptions.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString dbVersion()
{
    return settings().DBVersion();
}

bool isMySql(TDataConnection &connection)
{
    return connection.dialect() && connection.dialect()->kind() == dbtMySql;
}

/** Runs a statement; false after reporting its error under `stepName`. */
bool runStep(TDataConnection &connection,
             QSqlQuery &query,
             const QString &stepName,
             const QString &sql,
             const QVariantList &values = {})
{
    if (connection.execBound(query, sql, values))
        return true;
    showDBErrors(connection.connection(), stepName);
    return false;
}

[[noreturn]] void reportAndThrow(TDataConnection &connection)
{
    showDBErrors(connection.connection());
    const auto &errors = connection.connection().errors();
    throw TDatabaseError(errors.isEmpty() ? std::string("The user's row could not be written")
                                          : errors.constLast().description.toStdString());
}

} // namespace

std::optional<TStoredUser> readUser(TDataConnection &connection, const QString &userID)
{
    QSqlQuery query(connection.database());
    if (!connection.execBound(
            query, QStringLiteral("SELECT * FROM Users WHERE (Users.UserID=:param0);"), {userID}))
        return std::nullopt;
    TStoredUser stored;
    QSqlRecord found;
    while (query.next()) {
        // A removed user counts as no user, so the answer does not tell which ids exist.
        if (TPedigreeDataModule::asBool(query.value(QStringLiteral("Deleted"))))
            continue;
        ++stored.matches;
        found = query.record();
    }
    query.finish();

    stored.password = found.value(QStringLiteral("Password")).toString();
    if (stored.matches != 1)
        return stored;
    TUserRow &row = stored.row;
    row.userID = found.value(QStringLiteral("UserID")).toString();
    row.fullName = found.value(QStringLiteral("Name")).toString();
    row.permissions =
        bitset::fromMask(quint32(found.value(QStringLiteral("Permissions")).toLongLong()));
    row.groupMembership =
        bitset::fromMask(quint32(found.value(QStringLiteral("GroupMembership")).toLongLong()));
    row.role = found.value(QStringLiteral("Role")).toString();
    row.diseaseList = found.value(QStringLiteral("diseaseList")).toString();
    if (dbVersion() > QLatin1String("1.20")) {
        row.checkInOutDBConnectionStr =
            found.value(QStringLiteral("CheckInOutDBConnectionString")).toString();
        row.checkInOutUserConnectionStr =
            found.value(QStringLiteral("CheckInOutUserConnectionString")).toString();
    }
    return stored;
}

bool storePasswordHash(TDataConnection &connection, const QString &userID, const QString &hash)
{
    // MySQL and MariaDB do not take Access's bracketed names, SQLite no table name before the
    // column that SET assigns.
    const QString sql =
        isMySql(connection)
            ? QStringLiteral("UPDATE Users SET Users.Password = :param0 WHERE (Users.UserID = "
                             ":param1);")
            : QStringLiteral("UPDATE Users SET [Password] = :param0 WHERE (Users.UserID = "
                             ":param1);");
    QSqlQuery query(connection.database());
    if (!connection.execBound(query, sql, {hash, userID})) {
        showDBErrors(connection.connection(), QStringLiteral("Password"));
        return false;
    }
    return true;
}

std::optional<QString> readDefaultDiseaseList(TDataConnection &connection,
                                              const QString &commonDataPath)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("DefaultDS"),
                 QStringLiteral("SELECT DefaultDSL FROM DatabaseInformation;")))
        return std::nullopt;
    if (query.next())
        return query.value(0).toString();
    const QString fallback = commonDataPath + QStringLiteral("RidozaRovoVudu.dsl");
    return QFileInfo::exists(fallback) ? fallback : QString();
}

std::optional<TOpenSession> latestOpenSession(TDataConnection &connection, const QString &userID)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("SessionLog"),
                 QStringLiteral("SELECT * FROM UserSessionLog WHERE (UserID=:param0) AND (Logoff "
                                "IS NULL);"),
                 {userID}))
        return std::nullopt;
    std::optional<TOpenSession> latest;
    while (query.next()) {
        const QDateTime logon = lockTimeFromField(query.value(QStringLiteral("Logon")));
        if (!latest || (logon.isValid() && (!latest->logon.isValid() || logon > latest->logon)))
            latest = TOpenSession{logon, query.value(QStringLiteral("ComputerName")).toString()};
    }
    return latest;
}

void readExclusiveGroups(TDataConnection &connection, std::array<bool, 32> &exclusive)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("UserGroups"),
                 QStringLiteral("SELECT * FROM UserGroups")))
        return;
    while (query.next()) {
        bool ok = false;
        const int group = query.value(QStringLiteral("GroupID")).toInt(&ok);
        if (ok && group >= 0 && group < 32)
            exclusive[std::size_t(group)] =
                TPedigreeDataModule::asBool(query.value(QStringLiteral("Exclusive")));
    }
}

void readCloseOptions(TDataConnection &connection, TSaveOptions &options)
{
    if (dbVersion() < QLatin1String("1.42"))
        return;
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("CloseOptions"),
                 QStringLiteral("SELECT * FROM DatabaseInformation;"))
        || !query.next())
        return;
    const auto ordinal = [&query](const char *column, int count, int current) {
        const QVariant field = query.value(QLatin1String(column));
        bool ok = false;
        const int value = field.toInt(&ok);
        return !field.isNull() && ok && value >= 0 && value < count ? value : current;
    };
    // A column never filled in keeps the option as it is.
    const auto text = [&query](const char *column, const QString &current) {
        const QVariant value = query.value(QLatin1String(column));
        return value.isNull() ? current : value.toString();
    };
    options.useNameOrNumber = eSaveOptionsName(
        ordinal("OnClosePedNumOrName", enumCount<eSaveOptionsName>, options.useNameOrNumber));
    options.spacer = text("OnCloseSpacer", options.spacer);
    options.dateFormat = text("OnCloseDateFormat", options.dateFormat);
    options.useFileType = eSaveOptionsFileType(
        ordinal("OnCloseFileType", enumCount<eSaveOptionsFileType>, options.useFileType));
    options.fileLocation = text("OnCloseLocation", options.fileLocation);
    options.saveOption = eSaveOptionsClose(
        ordinal("OnCloseOption", enumCount<eSaveOptionsClose>, options.saveOption));
}

bool storeCloseOptions(TDataConnection &connection, const TSaveOptions &options)
{
    QSqlQuery query(connection.database());
    return runStep(connection,
                   query,
                   QStringLiteral("CloseOptions"),
                   QStringLiteral("UPDATE DatabaseInformation SET OnClosePedNumOrName = :param0, "
                                  "OnCloseSpacer = :param1, OnCloseDateFormat = :param2, "
                                  "OnCloseFileType = :param3, OnCloseLocation = :param4, "
                                  "OnCloseOption = :param5;"),
                   {int(options.useNameOrNumber),
                    options.spacer,
                    options.dateFormat,
                    int(options.useFileType),
                    options.fileLocation,
                    int(options.saveOption)});
}

void recordUserComputer(TDataConnection &connection,
                        const QString &userID,
                        const QString &windowsUserName,
                        const QString &computerName)
{
    QSqlQuery query(connection.database());
    if (!connection.execBound(
            query,
            QStringLiteral("UPDATE Users SET WindowsUserName = :param0, ComputerName = :param1 "
                           "WHERE (UserID = :param2);"),
            {windowsUserName, computerName, userID}))
        showDBErrors(connection.connection(), QStringLiteral("LoginSession"));
}

bool recordSessionAction(TDataConnection &connection, int sessionID, int actionKind)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return false;
    const int actionID =
        module->nextRecordID(QStringLiteral("UserActionID"), QStringLiteral("UserActionLog"));
    QSqlQuery query(connection.database());
    if (connection.execBound(query,
                             QStringLiteral("INSERT INTO UserActionLog (UserActionID, "
                                            "UserSessionID, PedigreeID, PedigreeAction) VALUES "
                                            "(:param0, :param1, NULL, :param2);"),
                             {actionID, sessionID, actionKind}))
        return true;
    showDBErrors(connection.connection(), QStringLiteral("LoginSession"));
    return false;
}

std::optional<QString> lookUpUserName(const QString &userID)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !module->PedigreeDBConnection.Connected())
        return std::nullopt;
    TDataConnection &connection = module->PedigreeDBConnection;
    QSqlQuery query(connection.database());
    // Ids compare without regard to case on every engine, older files included.
    if (!connection.execBound(query,
                              QStringLiteral("SELECT Name FROM Users WHERE UPPER(UserID) = "
                                             "UPPER(:param0);"),
                              {userID}))
        return std::nullopt;
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void storeDiseaseList(const QString &userID, const QString &fileName)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        throw TDatabaseError("No pedigree database connection");
    TDataConnection &connection = module->PedigreeDBConnection;
    if (!connection.Connected()
        && !module->openNamedConnection(connection, QStringLiteral("PedigreeDB")))
        reportAndThrow(connection);
    QSqlQuery query(connection.database());
    if (!connection.execBound(
            query,
            QStringLiteral("UPDATE users SET diseaseList = :param0 WHERE userID = :param1;"),
            {fileName, userID}))
        reportAndThrow(connection);
}

// ---- users, roles, permissions and checked-out pedigrees ----

namespace {

// A removed user has -1 in `Deleted`; rows written before the column was filled hold null.
const QLatin1String kNotRemoved("((Deleted IS NULL) OR (Deleted = 0))");

QString sortClause(const QStringList &fields,
                   const QString &field,
                   bool descending,
                   const QString &fallback)
{
    for (const QString &known : fields)
        if (known.compare(field, Qt::CaseInsensitive) == 0)
            return QStringLiteral(" ORDER BY %1 %2").arg(known, descending ? "DESC" : "ASC");
    return QStringLiteral(" ORDER BY %1 ASC").arg(fallback);
}

/** A transaction that is rolled back unless committed. */
class TUserTransaction
{
public:
    explicit TUserTransaction(TDataConnection &connection)
        : fDb(connection.database())
    {
        fOpen = fDb.transaction();
    }
    ~TUserTransaction()
    {
        if (fOpen)
            fDb.rollback();
    }
    TUserTransaction(const TUserTransaction &) = delete;
    TUserTransaction &operator=(const TUserTransaction &) = delete;
    bool commit()
    {
        if (!fOpen)
            return true;
        fOpen = false;
        return fDb.commit();
    }

private:
    QSqlDatabase fDb;
    bool fOpen = false;
};

/** The `Role` of the id's row; nothing when no row has it or the read fails. */
std::optional<QString> storedRole(TDataConnection &connection, const QString &userID, bool *failed)
{
    TStatementResult found = connection.run(
        QStringLiteral("SELECT Role FROM Users WHERE (UserID = :param0);"), {userID});
    *failed = !found.ok();
    if (!found.ok() || !found.query.next())
        return std::nullopt;
    return found.query.value(0).toString();
}

/**
 * Whether the id's row is the only administrator not removed; the administrators' rows are read
 * with the dialect's locking suffix, so that inside a transaction a second workstation counts
 * after this one has written. Nothing when the count fails.
 */
std::optional<bool> soleAdministrator(TDataConnection &connection, const QString &userID)
{
    bool failed = false;
    const std::optional<QString> role = storedRole(connection, userID, &failed);
    if (failed)
        return std::nullopt;
    if (!role || role->compare(QStringLiteral("Admin"), Qt::CaseInsensitive) != 0)
        return false;
    const QString suffix =
        connection.dialect() ? connection.dialect()->lockingReadSuffix() : QString();
    TStatementResult admins =
        connection.run(QStringLiteral("SELECT UserID FROM Users WHERE (Role = :param0) AND ")
                           + kNotRemoved + suffix,
                       {QStringLiteral("Admin")},
                       eStatementUse::suForwardOnly);
    if (!admins.ok())
        return std::nullopt;
    int count = 0;
    while (admins.query.next())
        ++count;
    return count <= 1;
}

/** Runs a guarded write: refused for the only administrator, else the statement, committed. */
eUserWrite guardedWrite(TDataConnection &connection,
                        const QString &userID,
                        bool demotes,
                        const QString &sql,
                        const QVariantList &values)
{
    TUserTransaction transaction(connection);
    if (demotes) {
        const std::optional<bool> sole = soleAdministrator(connection, userID);
        if (!sole)
            return eUserWrite::uwFailed;
        if (*sole)
            return eUserWrite::uwLastAdministrator;
    }
    const TStatementResult written = connection.run(sql, values);
    if (!written.ok())
        return eUserWrite::uwFailed;
    if (written.rowsAffected == 0)
        return eUserWrite::uwNotFound;
    return transaction.commit() ? eUserWrite::uwDone : eUserWrite::uwFailed;
}

bool updateUserField(TDataConnection &connection,
                     const QString &userID,
                     const QString &column,
                     const QVariant &value)
{
    // The column comes from this unit's own names, never from outside.
    return connection
        .run(QStringLiteral("UPDATE Users SET %1 = :param0 WHERE (UserID = :param1);").arg(column),
             {value, userID})
        .ok();
}

} // namespace

const QStringList &usersGridFields()
{
    static const QStringList kFields{QStringLiteral("UserID"),
                                     QStringLiteral("Name"),
                                     QStringLiteral("Role"),
                                     QStringLiteral("Permissions"),
                                     QStringLiteral("Description"),
                                     QStringLiteral("GroupMembership"),
                                     QStringLiteral("diseaseList")};
    return kFields;
}

QString usersGridStatement(const QString &sortField, bool descending)
{
    return QStringLiteral("SELECT ") + usersGridFields().join(QStringLiteral(", "))
           + QStringLiteral(" FROM Users WHERE ") + kNotRemoved
           + sortClause(usersGridFields(), sortField, descending, QStringLiteral("Name"))
           + QLatin1Char(';');
}

eUserWrite addUser(TDataConnection &connection,
                   const QString &userID,
                   const QString &name,
                   const QString &passwordHash)
{
    TUserTransaction transaction(connection);
    // Ids compare without regard to case, as the log-on compares them, on every engine.
    TStatementResult ids = connection.run(
        QStringLiteral("SELECT UserID FROM Users;"), {}, eStatementUse::suForwardOnly);
    if (!ids.ok())
        return eUserWrite::uwFailed;
    while (ids.query.next())
        if (ids.query.value(0).toString().compare(userID, Qt::CaseInsensitive) == 0)
            return eUserWrite::uwIdTaken;
    ids.query.finish();
    const TStatementResult added = connection.run(
        QStringLiteral("INSERT INTO Users (UserID, Name, Role, Permissions, Deleted, Password) "
                       "VALUES (:param0, :param1, :param2, :param3, :param4, :param5);"),
        {userID, name, QStringLiteral("Editor"), 12, 0, passwordHash});
    if (!added.ok())
        return eUserWrite::uwFailed;
    return transaction.commit() ? eUserWrite::uwDone : eUserWrite::uwFailed;
}

eUserWrite
changeUserRights(TDataConnection &connection, const QString &userID, const TRightsChange &change)
{
    QString sql = QStringLiteral("UPDATE Users SET Role = :param0, Permissions = :param1");
    QVariantList values{change.role, change.permissions};
    if (change.clearGroups)
        sql += QStringLiteral(", GroupMembership = NULL");
    if (change.connectionsChanged) {
        sql += QStringLiteral(", CheckInOutDBConnectionString = :param2, "
                              "CheckInOutUserConnectionString = :param3");
        values << change.dbConnectionStr << change.userConnectionStr;
    }
    sql += QStringLiteral(" WHERE (UserID = :param%1);").arg(values.size());
    values << userID;
    const bool demotes = change.role.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) != 0;
    return guardedWrite(connection, userID, demotes, sql, values);
}

eUserWrite removeUser(TDataConnection &connection, const QString &userID)
{
    return guardedWrite(
        connection,
        userID,
        true,
        QStringLiteral("UPDATE Users SET Deleted = :param0 WHERE (UserID = :param1);"),
        {-1, userID});
}

bool isSoleAdministrator(TDataConnection &connection, const QString &userID)
{
    return soleAdministrator(connection, userID).value_or(false);
}

bool storeUserGroups(TDataConnection &connection, const QString &userID, bitset groups)
{
    return updateUserField(
        connection, userID, QStringLiteral("GroupMembership"), qint64(qint32(groups.mask())));
}

bool storeUserDiseaseList(TDataConnection &connection,
                          const QString &userID,
                          const QString &fileName)
{
    return updateUserField(connection, userID, QStringLiteral("diseaseList"), fileName);
}

const QStringList &checkedOutFields()
{
    static const QStringList kFields{QStringLiteral("UserPedigreeID"),
                                     QStringLiteral("PedigreeName"),
                                     QStringLiteral("CheckedOutDate"),
                                     QStringLiteral("Name"),
                                     QStringLiteral("CheckedOut")};
    return kFields;
}

QString checkedOutStatement(const QString &sortField, bool descending)
{
    return QStringLiteral("SELECT UserPedigreeID, PedigreeName, CheckedOutDate, Users.Name, "
                          "CheckedOut FROM Pedigrees INNER JOIN Users ON "
                          "Pedigrees.CheckedOutBy = Users.UserID WHERE Pedigrees.CheckedOut = 1")
           + sortClause(checkedOutFields(), sortField, descending, QStringLiteral("UserPedigreeID"))
           + QLatin1Char(';');
}

bool setCheckedIn(TDataConnection &connection, const QString &pedigreeNumber)
{
    return connection
        .run(
            QStringLiteral("UPDATE Pedigrees SET CheckedOut = 0 WHERE (UserPedigreeID = :param0);"),
            {pedigreeNumber})
        .ok();
}

void addMissingUserReferenceRows(TDataConnection &connection)
{
    for (const char *table : {"UserRoles", "userPermissions"}) {
        TStatementResult any =
            connection.run(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table)));
        if (!any.ok() || !any.query.next() || any.query.value(0).toInt() != 0) {
            connection.connection().clearErrors();
            continue;
        }
        any.query.finish();
        for (const TSeedRow &row : userReferenceRows()) {
            if (qstrcmp(row.table, table) != 0)
                continue;
            if (!connection
                     .run(insertStatement(row), QVariantList(row.values.begin(), row.values.end()))
                     .ok()) {
                connection.connection().clearErrors();
                break;
            }
        }
    }
}

// ---- end of users, roles, permissions and checked-out pedigrees ----

// ---- administration tools and connections ----
// ---- end of administration tools and connections ----

// ---- groups, permissions dialog and log-in memo ----
// ---- end of groups, permissions dialog and log-in memo ----

// ---- user logs and pedigree details ----
// ---- end of user logs and pedigree details ----
