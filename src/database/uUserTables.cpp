/*
 * Reads and writes what the pedigree database keeps about its users: accounts, roles, groups,
 * sessions and action logs, with some database-wide settings and pedigree check-outs beside them.
 * Readers that return an optional give nothing when the read fails, which callers must keep apart
 * from an empty result. Changes that could take away the last administrator go through
 * guardedWrite, which counts and writes inside one transaction. For the user log, a TUserLogSpan
 * becomes a condition in the connection's dialect, userLogsStatement builds the query around it,
 * and readUserLogs runs it and takes the columns by position.
 */
#include "database/uUserTables.h"

#include "database/uConnectionTransaction.h"
#include "database/uDatabaseSchema.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uSaveOptions.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Versions are compared as text, character by character: "1.21" comes after "1.20", and "1.42"
// after both.
QString dbVersion()
{
    return settings().DBVersion();
}

/** The connection's dialect; Access's where it has none. */
const TSqlDialect &dialectOf(TDataConnection &connection)
{
    return connection.dialect() ? *connection.dialect() : TSqlDialect::ofKind(dbtMSAccess);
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

// The errors are shown before the throw, and the exception carries the last one's description. The
// fixed sentence serves when the connection has recorded none.
[[noreturn]] void reportAndThrow(TDataConnection &connection)
{
    showDBErrors(connection.connection());
    const auto &errors = connection.connection().errors();
    throw TDatabaseError(errors.isEmpty() ? std::string("The user's row could not be written")
                                          : errors.constLast().description.toStdString());
}

} // namespace

// Nothing means that the query failed. Otherwise `matches` tells the outcome: 0 for no such user,
// 1 for a filled `row`, and 2 or more for duplicate ids, where `row` keeps its defaults and the
// password is that of the last row read.
std::optional<TStoredUser> readUser(TDataConnection &connection, const QString &userID)
{
    QSqlQuery query(connection.database());
    if (!connection.execBound(
            query, QStringLiteral("SELECT * FROM Users WHERE (Users.UserID=:param0);"), {userID}))
        return std::nullopt;
    TStoredUser stored;
    // A copy of the row, since the query holds no current row once the loop has ended. With no
    // match it stays empty, and the password below becomes an empty string.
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
    // The mask is read as 64 bits and then cut to 32, so a column that stores it signed works too:
    // -1 becomes all 32 bits, and -2147483648 becomes bit 31 alone.
    row.permissions =
        bitset::fromMask(quint32(found.value(QStringLiteral("Permissions")).toLongLong()));
    row.groupMembership =
        bitset::fromMask(quint32(found.value(QStringLiteral("GroupMembership")).toLongLong()));
    row.role = found.value(QStringLiteral("Role")).toString();
    row.diseaseList = found.value(QStringLiteral("diseaseList")).toString();
    // For versions up to 1.20 the two connection strings are not looked up and keep their
    // defaults.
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
    // The dialect supplies the statement, but the order of the values is fixed: the hash first,
    // then the user's id. hashPlainPasswords binds them in the same order.
    const QString sql = dialectOf(connection).passwordHashUpdateStatement();
    QSqlQuery query(connection.database());
    if (!connection.execBound(query, sql, {hash, userID})) {
        // Held whole by another workstation's check-point: told in those words, not as a fault.
        TPedigreeDBSource *source = libraryDBSource();
        // The check-point message is tried only when this is the library source's own connection.
        // If there is no such source, or it does not recognise the error as that case, the
        // ordinary error report is shown instead.
        if (!source || source->pedigreeConnection() != &connection
            || !source->tellHeldByAnotherCheckPoint(query.lastError(),
                                                    QStringLiteral("Changing password")))
            showDBErrors(connection.connection(), QStringLiteral("Password"));
        return false;
    }
    return true;
}

// A failed read gives nothing. A row gives its value, even an empty one, so a cleared default
// stays cleared. The file under `commonDataPath` is tried only when DatabaseInformation has no
// row, and an empty string is the answer if that file does not exist.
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
        // A session with a readable log-on time beats one without, whatever order the rows come
        // in. Logons of none, 09:00 and 08:00 give 09:00; if none is readable the first row stays,
        // so an open session is still reported.
        if (!latest || (logon.isValid() && (!latest->logon.isValid() || logon > latest->logon)))
            latest = TOpenSession{logon, query.value(QStringLiteral("ComputerName")).toString()};
    }
    return latest;
}

// Only the groups found in the table are written. The rest of the array, or the whole of it after
// a failed read, keeps what the caller put there, so the caller must set it beforehand.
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
        // The id is used as an index into 32 places, so a group numbered 32 or above, or below 0,
        // is passed over.
        if (ok && group >= 0 && group < 32)
            exclusive[std::size_t(group)] =
                TPedigreeDataModule::asBool(query.value(QStringLiteral("Exclusive")));
    }
}

void readCloseOptions(TDataConnection &connection, TSaveOptions &options)
{
    // For versions before 1.42 these columns are not read, and the caller's options stay as they
    // are.
    if (dbVersion() < QLatin1String("1.42"))
        return;
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("CloseOptions"),
                 QStringLiteral("SELECT * FROM DatabaseInformation;"))
        || !query.next())
        return;
    // Gives a stored number only if it can be cast to the enumeration. With a count of 3, the
    // values 0 to 2 are taken, while 3, -1, null or a text that is no number leave the current
    // option in place.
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

// The enumerations are stored as their ordinals, which readCloseOptions checks against the number
// of values when it reads them back. Renumbering an enumeration would therefore change the meaning
// of what is already stored. The version is not looked at here: where the columns do not exist,
// the statement fails and is reported.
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

// A failure is shown to the user but not passed back, so the caller carries on as after a success.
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
    // The log row needs its own number before it can be inserted, and the module hands it out.
    // Without a data module there is no number, and nothing is recorded or shown.
    const int actionID =
        module->nextRecordID(QStringLiteral("UserActionID"), QStringLiteral("UserActionLog"));
    // Kept whatever becomes of a check-point open meanwhile: the user did it either way.
    if (connection
            .runApartFromCheckPoint(QStringLiteral("INSERT INTO UserActionLog (UserActionID, "
                                                   "UserSessionID, PedigreeID, PedigreeAction) "
                                                   "VALUES (:param0, :param1, NULL, :param2);"),
                                    {actionID, sessionID, actionKind})
            .ok())
        return true;
    showDBErrors(connection.connection(), QStringLiteral("LoginSession"));
    return false;
}

// Meant for display: no connection, a failed query and an unknown id all give nothing, and no
// error is shown. `Deleted` is not tested, so the name of a removed user is still found.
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

// Unlike storeUserDiseaseList, this one finds the connection itself, opens it when needed and
// reports failure by throwing TDatabaseError. An id that matches no row is not a failure, as the
// affected rows are not counted.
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

// The requested field is only looked up, and the spelling from `fields` goes into the statement,
// so a caller's text never becomes SQL. "name" with `descending` gives " ORDER BY Name DESC"; an
// unknown field gives the fallback, ascending whatever was asked.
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
    // Someone who is not an administrator cannot be the last one, so the count and its locks are
    // spared.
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
    // One row is the user's own; two or more mean that another administrator remains.
    return count <= 1;
}

/** Runs a guarded write: refused for the only administrator, else the statement, committed. */
eUserWrite guardedWrite(TDataConnection &connection,
                        const QString &userID,
                        bool demotes,
                        const QString &sql,
                        const QVariantList &values)
{
    // Opened before the count, so that the count and the write belong together. The returns for a
    // refusal, a failure or a missing row all leave before the commit.
    TConnectionTransaction transaction(connection);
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
    // The statement ran but matched no row, which means that the id is unknown. The caller gets
    // that as its own answer and not as a fault.
    if (written.rowsAffected == 0)
        return eUserWrite::uwNotFound;
    return transaction.commit() ? eUserWrite::uwDone : eUserWrite::uwFailed;
}

// Runs outside guardedWrite, so it suits columns that have no bearing on who is an administrator.
// True means that the statement ran, even if no row has the id.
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

// The list serves twice: it gives the columns and their order in the grid's SELECT, and it is the
// set of names by which the grid may be sorted.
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

// Sorting by "role", descending, ends the statement with " ORDER BY Role DESC;". Removed users are
// left out of the grid.
QString usersGridStatement(const QString &sortField, bool descending)
{
    return QStringLiteral("SELECT ") + usersGridFields().join(QStringLiteral(", "))
           + QStringLiteral(" FROM Users WHERE ") + kNotRemoved
           + sortClause(usersGridFields(), sortField, descending, QStringLiteral("Name"))
           + QLatin1Char(';');
}

// Rows marked as removed are compared as well, so the id of a removed user stays taken and cannot
// be given to someone else.
std::optional<bool> userIDTaken(TDataConnection &connection, const QString &userID)
{
    // Ids compare without regard to case, as the log-on compares them, on every engine.
    TStatementResult ids = connection.run(
        QStringLiteral("SELECT UserID FROM Users;"), {}, eStatementUse::suForwardOnly);
    if (!ids.ok())
        return std::nullopt;
    while (ids.query.next())
        if (ids.query.value(0).toString().compare(userID, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

eUserWrite addUser(TDataConnection &connection,
                   const QString &userID,
                   const QString &name,
                   const QString &passwordHash)
{
    // The id is looked up inside the same transaction as the insert, and a taken id returns before
    // anything is written.
    TConnectionTransaction transaction(connection);
    const std::optional<bool> taken = userIDTaken(connection, userID);
    if (!taken)
        return eUserWrite::uwFailed;
    if (*taken)
        return eUserWrite::uwIdTaken;
    // A new user starts as an Editor with permission mask 12, which is bits 2 and 3 (4 + 8).
    // `Deleted` is written as 0, so the row passes kNotRemoved at once.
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
    // The id takes the next free number and so must be appended after its name is formed. Without
    // connection strings two values are waiting and the condition uses :param2; with them there
    // are four, and it uses :param4.
    sql += QStringLiteral(" WHERE (UserID = :param%1);").arg(values.size());
    values << userID;
    // This asks for the check whenever the new role is not Admin, even if the user never was one.
    // soleAdministrator then finds the old role and lets the write through without counting.
    const bool demotes = change.role.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) != 0;
    return guardedWrite(connection, userID, demotes, sql, values);
}

// The row is kept and only marked with -1, so readUser and the grid skip it while the logs can
// still refer to it. Removal always takes an administrator away if the user was one, hence the
// fixed `true`.
eUserWrite removeUser(TDataConnection &connection, const QString &userID)
{
    return guardedWrite(
        connection,
        userID,
        true,
        QStringLiteral("UPDATE Users SET Deleted = :param0 WHERE (UserID = :param1);"),
        {-1, userID});
}

// A failed count answers false here, so the result can guide a display but does not decide a
// write. guardedWrite counts again for itself and turns the same failure into uwFailed.
bool isSoleAdministrator(TDataConnection &connection, const QString &userID)
{
    return soleAdministrator(connection, userID).value_or(false);
}

// The mask is stored as a signed 32-bit number: bit 31 alone becomes -2147483648. The cast to
// quint32 in readUser turns it back into the same bits.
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

// The inner join shows a pedigree only if its CheckedOutBy matches a row of Users. Name is
// qualified in the select list, and the condition is fixed, so the sort order is the only part
// that varies.
QString checkedOutStatement(const QString &sortField, bool descending)
{
    return QStringLiteral("SELECT UserPedigreeID, PedigreeName, CheckedOutDate, Users.Name, "
                          "CheckedOut FROM Pedigrees INNER JOIN Users ON "
                          "Pedigrees.CheckedOutBy = Users.UserID WHERE Pedigrees.CheckedOut = 1")
           + sortClause(checkedOutFields(), sortField, descending, QStringLiteral("UserPedigreeID"))
           + QLatin1Char(';');
}

// Only the flag is cleared; the date and the user of the last check-out stay in the row. A number
// that matches no pedigree still gives true.
bool setCheckedIn(TDataConnection &connection, const QString &pedigreeNumber)
{
    return connection
        .run(
            QStringLiteral("UPDATE Pedigrees SET CheckedOut = 0 WHERE (UserPedigreeID = :param0);"),
            {pedigreeNumber})
        .ok();
}

// Fills UserRoles and userPermissions only where they are wholly empty. A table with even one row
// is left as it is, so entries changed or taken out there are not brought back.
void addMissingUserReferenceRows(TDataConnection &connection)
{
    for (const char *table : {"UserRoles", "userPermissions"}) {
        TStatementResult any =
            connection.run(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table)));
        if (!any.ok() || !any.query.next() || any.query.value(0).toInt() != 0) {
            // A table that cannot be read is passed over quietly. The errors are cleared so that a
            // later report on this connection does not show them as its own.
            connection.connection().clearErrors();
            continue;
        }
        // Ends the count's result set before the inserts run on the same connection.
        any.query.finish();
        for (const TSeedRow &row : userReferenceRows()) {
            // Compares the letters of the two names, not their addresses.
            if (qstrcmp(row.table, table) != 0)
                continue;
            if (!connection
                     .run(insertStatement(row), QVariantList(row.values.begin(), row.values.end()))
                     .ok()) {
                connection.connection().clearErrors();
                // The first failed insert ends the work on this table only; the outer loop still
                // goes on to the next one.
                break;
            }
        }
    }
}

// Replaces passwords stored as plain text by their hashes. It can be run again at no harm: hashed
// and empty ones are skipped, so a second run finds nothing to do and returns true.
bool hashPlainPasswords(TDataConnection &connection, int iterations)
{
    TConnectionTransaction transaction(connection);
    // Failures stay silent: the errors are cleared and the caller learns of them only through the
    // false.
    const auto failed = [&connection] {
        connection.connection().clearErrors();
        return false;
    };
    // Every row, removed users' included; read with the dialect's locking suffix, so that a
    // password changed meanwhile on another workstation is not overwritten by the old one's hash.
    std::vector<std::pair<QString, QString>> plain;
    {
        TStatementResult rows = connection.run(QStringLiteral("SELECT UserID, Password FROM Users")
                                                   + dialectOf(connection).lockingReadSuffix(),
                                               {},
                                               eStatementUse::suForwardOnly);
        if (!rows.ok())
            return failed();
        while (rows.query.next()) {
            const QString stored = rows.query.value(1).toString();
            if (!stored.isEmpty() && !passwords::isHashed(stored))
                plain.emplace_back(rows.query.value(0).toString(), stored);
        }
    }
    if (plain.empty())
        return true;
    const QString update = dialectOf(connection).passwordHashUpdateStatement();
    for (const auto &[userID, stored] : plain) {
        const QString hash = passwords::hashPassword(stored, iterations);
        // An empty hash counts as a failure: storing it would wipe the user's password. The return
        // comes before the commit, as it does for a failed update.
        if (hash.isEmpty() || !connection.run(update, {hash, userID}).ok())
            return failed();
    }
    return transaction.commit() || failed();
}

// ---- end of users, roles, permissions and checked-out pedigrees ----

// ---- administration tools and connections ----

bool storeDefaultDiseaseList(TDataConnection &connection, const QString &fileName)
{
    // Writes the value that readDefaultDiseaseList reads first. With no WHERE it sets the column
    // in every row of DatabaseInformation, and an empty `fileName` is stored as such.
    QSqlQuery query(connection.database());
    return runStep(connection,
                   query,
                   QStringLiteral("DefaultDSL"),
                   QStringLiteral("UPDATE DatabaseInformation SET DefaultDSL = :param0;"),
                   {fileName});
}

// Looks the family up by its UserPedigreeID and leaves the decision to the caller through
// `matches`: 0 for an unknown number, 1 for a clear case, more when several rows share the number.
// Then the id and the name come from the last row read.
std::optional<TFamilyToErase>
readFamilyToErase(TDataConnection &connection, const QString &number, const QDateTime &now)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("Pedigrees"),
                 QStringLiteral("SELECT * FROM Pedigrees WHERE UserPedigreeID = :param0;"),
                 {number}))
        return std::nullopt;
    TFamilyToErase family;
    while (query.next()) {
        ++family.matches;
        const QSqlRecord row = query.record();
        family.pedigreeID = row.value(QStringLiteral("PedigreeID")).toInt();
        family.name = row.value(QStringLiteral("PedigreeName")).toString();
        // The lock is judged against the caller's `now`, by isLockLive, and not by the IsInUse
        // column alone.
        const bool locked = isLockLive(row.value(QStringLiteral("IsInUse")).toInt(),
                                       row.value(QStringLiteral("LockDateTime")),
                                       now);
        // Older databases have no check-out column: the record answers an invalid value.
        const bool checkedOut = row.value(QStringLiteral("CheckedOut")).toInt() != 0;
        // Gathered over all the rows found, so one row that is locked or checked out marks the
        // result as in use, even if a later row is free.
        family.inUse = family.inUse || locked || checkedOut;
    }
    return family;
}

// ---- end of administration tools and connections ----

// ---- groups, permissions dialog and log-in memo ----

std::optional<QList<TUserGroupRow>> readUserGroups(TDataConnection &connection)
{
    // The rows come in the order of their ids, and a failed read gives nothing where an empty
    // table gives an empty list.
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QString(),
                 QStringLiteral("SELECT * FROM UserGroups ORDER BY GroupID;")))
        return std::nullopt;
    QList<TUserGroupRow> rows;
    while (query.next()) {
        TUserGroupRow row;
        row.groupID = query.value(QStringLiteral("GroupID")).toLongLong();
        row.name = query.value(QStringLiteral("Name")).toString();
        row.exclusive = TPedigreeDataModule::asBool(query.value(QStringLiteral("Exclusive")));
        row.description = query.value(QStringLiteral("GroupDescription")).toString();
        rows.append(row);
    }
    return rows;
}

// Looks for the id first and then updates or inserts, so the same call serves a new group and a
// changed one. A failure in either step is reported and gives false.
bool storeUserGroup(TDataConnection &connection, const TUserGroupRow &group)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QString(),
                 QStringLiteral("SELECT * FROM UserGroups WHERE GroupID=:param0;"),
                 {group.groupID}))
        return false;
    const bool exists = query.next();
    // The same query object runs the second statement, so its first result is closed here, after
    // the answer has been taken from it.
    query.finish();
    // The tick is no typed text: it goes into the statement as the number the column holds.
    const QString tick = group.exclusive ? QStringLiteral("-1") : QStringLiteral("0");
    // The id is a number and cannot carry other text, so it may stand in the statement directly.
    // This leaves the name and the description as the only bound values.
    const QString number = QString::number(group.groupID);
    const QString sql =
        exists
            ? QStringLiteral("UPDATE UserGroups SET Name=:param0, Exclusive=") + tick
                  + QStringLiteral(", GroupDescription=:param1 WHERE GroupID=") + number
                  + QStringLiteral(";")
            : QStringLiteral("INSERT INTO UserGroups (GroupID, Name, Exclusive, "
                             "GroupDescription) VALUES(")
                  + number + QStringLiteral(", :param0, ") + tick + QStringLiteral(", :param1);");
    // Both forms use :param0 for the name and :param1 for the description, so one list of values
    // fits either.
    return runStep(connection, query, QString(), sql, {group.name, group.description});
}

std::optional<QList<TPermissionName>> readPermissionNames(TDataConnection &connection)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QString(),
                 QStringLiteral("SELECT * FROM userPermissions ORDER BY PermissionsID;")))
        return std::nullopt;
    QList<TPermissionName> rows;
    while (query.next())
        rows.append({query.value(QStringLiteral("PermissionsID")).toLongLong(),
                     query.value(QStringLiteral("Description")).toString()});
    return rows;
}

// A failed read gives nothing, while a missing row or a null column gives an empty array: no memo
// has been stored yet.
std::optional<QByteArray> readStoredLoginMemo(TDataConnection &connection)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QString(),
                 QStringLiteral("SELECT Settings FROM DatabaseInformation;")))
        return std::nullopt;
    if (!query.next())
        return QByteArray();
    const QVariant value = query.value(0);
    if (value.isNull())
        return QByteArray();
    // A memo column comes back as text; a binary one as the stored bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // The text is turned back into bytes by the reverse of the conversion that storeLoginMemo
    // applies. The two must keep the same code page, or the bytes would not come back as they were
    // saved.
    return toWindows1252(value.toString());
}

bool storeLoginMemo(TDataConnection &connection, const QByteArray &memo)
{
    QSqlQuery query(connection.database());
    return runStep(connection,
                   query,
                   QString(),
                   QStringLiteral("UPDATE DatabaseInformation SET Settings = :param0;"),
                   {fromWindows1252(memo)});
}
// ---- end of groups, permissions dialog and log-in memo ----

// ---- user logs and pedigree details ----

namespace {

// Built from the numbers of the date, so no regional date format comes into it: 5 March 2024 gives
// DateSerial(2024,3,5).
QString dateSerial(const QDate &date)
{
    return QStringLiteral("DateSerial(%1,%2,%3)")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day());
}

QString parameterName(int index)
{
    return QStringLiteral(":param") + QString::number(index);
}

/** The stamp a local midnight is compared as: the UTC text sessions are stamped with. */
QString utcStampOfMidnight(const QDate &date, const QTimeZone &zone)
{
    // The zone matters here: for a zone two hours ahead of UTC, midnight on 5 March is 22:00 on 4
    // March in UTC.
    return lockTimeText(QDateTime(date, QTime(0, 0), zone));
}

} // namespace

// The spans go by whole days, so the last 24 hours start from yesterday's date and not from the
// present hour. addMonths keeps within the month: one month before 31 March is the last day of
// February.
QDate TUserLogSpan::firstDay() const
{
    switch (choice) {
    case lsLast24Hours:
        return today.addDays(-1);
    case lsLastWeek:
        return today.addDays(-7);
    case lsLastMonth:
        return today.addMonths(-1);
    case lsLastQuarter:
        return today.addMonths(-3);
    case lsInterval:
        break;
    }
    return from;
}

QDate TUserLogSpan::dayAfter() const
{
    // The last day of an interval counts in full: with `to` at 10 March the bound is "before 11
    // March", which takes in a log-on at 23:59. The other spans have no upper bound and get a null
    // date.
    return choice == lsInterval ? to.addDays(1) : QDate();
}

// The spaces at both ends are part of the result, since userLogsStatement joins it directly
// between its WHERE and ORDER BY. An interval from 1 to 3 March 2024 runs from
// DateSerial(2024,3,1) up to, but not including, DateSerial(2024,3,4).
QString accessUserLogCondition(const TUserLogSpan &span)
{
    if (span.choice != lsInterval)
        return QStringLiteral(" (Logon > ") + dateSerial(span.firstDay()) + QStringLiteral(") ");
    return QStringLiteral(" ((Logon >= ") + dateSerial(span.firstDay())
           + QStringLiteral(") AND (Logon < ") + dateSerial(span.dayAfter())
           + QStringLiteral(")) ");
}

QString sqlServerUserLogCondition(const TUserLogSpan &span, int serverVersion)
{
    // The form yyyyMMdd is read by SQL Server in the same way whatever its language and date
    // settings are.
    if (span.choice == lsInterval)
        return QStringLiteral(" ((Logon >='") + span.firstDay().toString(QStringLiteral("yyyyMMdd"))
               + QStringLiteral("'  ) AND (Logon<'")
               + span.dayAfter().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("'  ))");
    struct TStep
    {
        const char *unit;
        int count;
        const char *olderDayName; // the day part's name of the older servers' form
    };
    // Indexed by the value of `choice`, so the rows must stand in the order of the enumerators and
    // lsInterval must not reach this point. Value 1, for example, takes the second row and steps
    // back seven days.
    static const TStep kSteps[] = {
        {"D", -1, "D"}, {"D", -7, "day"}, {"M", -1, "D"}, {"M", -3, "day"}};
    const TStep &step = kSteps[int(span.choice)];
    // Both forms give today without its time, by the server's clock and not by span.today. The
    // type `date` exists from version 10 on; before that, DATEDIFF counts the days since day zero,
    // which DateAdd accepts as a date.
    const QString today =
        serverVersion < 10
            ? QStringLiteral("DATEDIFF(%1, 0, GETDATE())").arg(QLatin1String(step.olderDayName))
            : QStringLiteral("CONVERT (date, GETDATE())");
    return QStringLiteral(" (Logon > DateAdd(%1, %2, %3) ) ")
        .arg(QLatin1String(step.unit))
        .arg(step.count)
        .arg(today);
}

// The caller says which parameter number is free, and the values are added in the order in which
// the text names them. With `firstParameter` 1, an interval uses :param1 and :param2, and an open
// span only :param1.
TBoundCondition boundUserLogCondition(const TUserLogSpan &span, int firstParameter)
{
    TBoundCondition condition;
    condition.values << utcStampOfMidnight(span.firstDay(), span.zone);
    if (span.choice != lsInterval) {
        condition.text =
            QStringLiteral(" (Logon > ") + parameterName(firstParameter) + QStringLiteral(") ");
        return condition;
    }
    condition.values << utcStampOfMidnight(span.dayAfter(), span.zone);
    condition.text = QStringLiteral(" ((Logon >= ") + parameterName(firstParameter)
                     + QStringLiteral(") AND (Logon < ") + parameterName(firstParameter + 1)
                     + QStringLiteral(")) ");
    return condition;
}

TBoundCondition userLogsStatement(const TSqlDialect &dialect,
                                  int serverVersion,
                                  const TUserLogSpan &span,
                                  const std::optional<QString> &userID)
{
    TBoundCondition statement;
    // The joins are all inner ones, so a session appears only through its logged actions, and an
    // action only if its pedigree and its description are found. The order of the selected columns
    // is the order readUserLogs counts on.
    statement.text = QStringLiteral(
        "SELECT UserSessionLog.UserSessionID, UserSessionLog.Logon, UserSessionLog.UserID, "
        "UserSessionLog.Logoff, Pedigrees.UserPedigreeID, Pedigrees.PedigreeName, "
        "UserPedigreeActions.Description, UserActionLog.PedigreeAction "
        "FROM Pedigrees INNER JOIN (UserPedigreeActions INNER JOIN (UserSessionLog INNER JOIN "
        "UserActionLog ON UserSessionLog.UserSessionID = UserActionLog.UserSessionID) ON "
        "UserPedigreeActions.PedigreeActionID = UserActionLog.PedigreeAction) ON "
        "Pedigrees.PedigreeID = UserActionLog.PedigreeID WHERE ");
    if (userID) {
        statement.text += QStringLiteral("(UserSessionLog.UserID = :param0) AND ");
        statement.values << *userID;
    }
    // The number of values bound so far is the next free parameter number: 1 when a user is asked
    // for, otherwise 0. The user's condition must therefore be added before this call.
    const TBoundCondition time =
        dialect.userLogCondition(span, int(statement.values.size()), serverVersion);
    statement.text += time.text;
    statement.values += time.values;
    statement.text += QStringLiteral(
        "ORDER BY UserSessionLog.Logon, Pedigrees.UserPedigreeID, UserActionLog.PedigreeAction; ");
    return statement;
}

std::optional<std::vector<TUserLogRow>> readUserLogs(TDataConnection &connection,
                                                     int serverVersion,
                                                     const TUserLogSpan &span,
                                                     const std::optional<QString> &userID)
{
    const TBoundCondition statement =
        userLogsStatement(dialectOf(connection), serverVersion, span, userID);
    QSqlQuery query(connection.database());
    if (!runStep(connection, query, QStringLiteral("UserLogs"), statement.text, statement.values))
        return std::nullopt;
    std::vector<TUserLogRow> rows;
    while (query.next()) {
        TUserLogRow row;
        // Columns are taken by their place in the SELECT of userLogsStatement, 0 to 7, so a change
        // there must be repeated here. The session id and both times stay variants, so a session
        // that is still open keeps its null Logoff.
        row.sessionID = query.value(0);
        row.logon = query.value(1);
        row.userID = query.value(2).toString();
        row.logoff = query.value(3);
        row.pedigreeNumber = query.value(4).toString();
        row.pedigreeName = query.value(5).toString();
        row.action = query.value(6).toString();
        row.actionKind = query.value(7).toInt();
        rows.push_back(row);
    }
    return rows;
}

// `Deleted` is not tested, so removed users are listed too.
std::optional<std::vector<TUserListEntry>> readUsersByName(TDataConnection &connection)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("Users"),
                 QStringLiteral("SELECT UserID, Name FROM Users ORDER BY Name")))
        return std::nullopt;
    std::vector<TUserListEntry> users;
    while (query.next())
        users.push_back({query.value(0).toString(), query.value(1).toString()});
    return users;
}

// The ids include those of removed users, as in readUsersByName, but here they are sorted by id.
// Nothing is returned if the read fails, and an empty list if there are no users.
std::optional<QStringList> readUserIDs(TDataConnection &connection)
{
    QSqlQuery query(connection.database());
    if (!runStep(connection,
                 query,
                 QStringLiteral("Users"),
                 QStringLiteral("SELECT UserID FROM Users ORDER BY UserID;")))
        return std::nullopt;
    QStringList ids;
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

std::optional<std::vector<TUserGroupRow>> readUserGroupRows(TDataConnection &connection)
{
    // The same rows as from readUserGroups, copied into a vector; a failure has been shown there
    // and is only passed on here.
    const std::optional<QList<TUserGroupRow>> rows = readUserGroups(connection);
    if (!rows)
        return std::nullopt;
    return std::vector<TUserGroupRow>(rows->begin(), rows->end());
}

// ---- end of user logs and pedigree details ----
