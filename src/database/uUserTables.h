#pragma once

#include "foundation/uUserRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class TDataConnection;
class TSaveOptions;
class TSqlDialect;

// The statements on the users' tables of the pedigree database (`Users`, `UserSessionLog`,
// `UserGroups` and the user's part of `DatabaseInformation`) that the log-on and the users'
// forms run. Every value is bound. A failing statement is reported under its own name, as
// each function says; the caller decides what follows.

/** What the `Users` table holds for one id. */
struct TStoredUser
{
    /** The rows of the id that are not removed. */
    int matches = 0;
    /** `Password` of the last of them: a hash, or an older plain password. */
    QString password;
    /**
     * With exactly one such row, its values: id, name, permissions, groups, role, disease list,
     * and from version 1.21 on the check-in and check-out connections.
     */
    TUserRow row;
};

/** The `Users` rows of the id; nothing when the statement fails (not reported). */
std::optional<TStoredUser> readUser(TDataConnection &connection, const QString &userID);

/**
 * Stores `hash` as the user's password. False when it could not be written (reported as
 * "Password").
 */
bool storePasswordHash(TDataConnection &connection, const QString &userID, const QString &hash);

/**
 * The installation's default disease list: `DatabaseInformation.DefaultDSL`; without a row,
 * "RidozaRovoVudu.dsl" in `commonDataPath` when that file exists, else empty. Nothing when
 * the statement fails (reported as "DefaultDS").
 */
std::optional<QString> readDefaultDiseaseList(TDataConnection &connection,
                                              const QString &commonDataPath);

/** The user's latest open session row: when it began and on which computer. */
struct TOpenSession
{
    /** Invalid when the row's time cannot be read. */
    QDateTime logon;
    QString computerName;
};

/**
 * The open session row of the user with the latest `Logon` (rows come in no order). Nothing
 * without an open row, or when the statement fails (reported as "SessionLog").
 */
std::optional<TOpenSession> latestOpenSession(TDataConnection &connection, const QString &userID);

/**
 * Marks the groups (0..31) whose `UserGroups.Exclusive` is set in `exclusive`; other groups
 * stay as they are. A failure (reported as "UserGroups") changes nothing.
 */
void readExclusiveGroups(TDataConnection &connection, std::array<bool, 32> &exclusive);

/**
 * The close-drawing options of a database of version 1.42 or later, read into `options`: a
 * column never filled in, or out of range, keeps its option. An older database, or a failure
 * (reported as "CloseOptions"), changes nothing.
 */
void readCloseOptions(TDataConnection &connection, TSaveOptions &options);

/**
 * Stores the close-drawing options on the database's information row, every value bound (a
 * spacer or folder may hold a quote). False after the error is reported under "CloseOptions".
 */
bool storeCloseOptions(TDataConnection &connection, const TSaveOptions &options);

/**
 * Records on the user's row the computer and the OS user of the session (reported as
 * "LoginSession" when it cannot be written).
 */
void recordUserComputer(TDataConnection &connection,
                        const QString &userID,
                        const QString &windowsUserName,
                        const QString &computerName);

/**
 * Writes an action-log row of the session that concerns no pedigree (`PedigreeID` null), such as
 * a log-on without a password; the session row names its computer and OS user. Reported as
 * "LoginSession" when it cannot be written; false then.
 */
bool recordSessionAction(TDataConnection &connection, int sessionID, int actionKind);

/**
 * The `Name` of the id's row, ids compared without regard to case; nothing when no row has it,
 * the pedigree database is not connected or the table cannot be read.
 */
std::optional<QString> lookUpUserName(const QString &userID);

/**
 * Stores the user's disease list on the user's row, opening the pedigree database if need
 * be. Reports and throws TDatabaseError when it cannot.
 */
void storeDiseaseList(const QString &userID, const QString &fileName);

// ---- users, roles, permissions and checked-out pedigrees ----

/**
 * The fields of the users grid, in its column order. The grid reads these and no other (never
 * `Password`), and sorts only by one of them.
 */
const QStringList &usersGridFields();

/**
 * The users grid's statement: the users not removed (`Deleted` null or 0), sorted by `sortField`
 * ascending or descending. A field not in usersGridFields sorts by `Name` ascending.
 */
QString usersGridStatement(const QString &sortField = QString(), bool descending = false);

/** The outcome of a write to a `Users` row that may be refused. */
enum class eUserWrite {
    uwDone,
    uwIdTaken,           // Add: the id is held by another row (removed ones too), in any case
    uwLastAdministrator, // the only administrator not removed would lose the role
    uwNotFound,          // no row has the id
    uwFailed             // the database refused; its error is kept on the connection
};

/**
 * Whether a row holds the id, removed users' rows included, ids compared without regard to case.
 * Nothing when the table cannot be read (the error stays on the connection).
 */
std::optional<bool> userIDTaken(TDataConnection &connection, const QString &userID);

/**
 * Adds a user with role "Editor", permissions 12, not removed, and `passwordHash` as password.
 * The id's check against every row (without regard to case) and the insert run in one
 * transaction.
 */
eUserWrite addUser(TDataConnection &connection,
                   const QString &userID,
                   const QString &name,
                   const QString &passwordHash);

/** A change of the role and permissions of a user; the optional parts are written when set. */
struct TRightsChange
{
    QString role;
    int permissions = 0;
    /** `GroupMembership` becomes null. */
    bool clearGroups = false;
    /** The check-in/out connection strings, written when `connectionsChanged`. */
    bool connectionsChanged = false;
    QString dbConnectionStr{};
    QString userConnectionStr{};
};

/**
 * Writes a new role and permissions. When the user is an administrator and the new role is not,
 * the administrators not removed are counted first, in the same transaction (their rows held on
 * servers that need it), and the change is refused when the user is the only one.
 */
eUserWrite
changeUserRights(TDataConnection &connection, const QString &userID, const TRightsChange &change);

/** Marks the user removed (`Deleted` -1), refused for the only administrator as above. */
eUserWrite removeUser(TDataConnection &connection, const QString &userID);

/**
 * Whether the user is the only administrator not removed; false for a user who is no
 * administrator, or when the count cannot be read.
 */
bool isSoleAdministrator(TDataConnection &connection, const QString &userID);

/** Writes the user's groups (`GroupMembership`); an empty set is stored as 0. */
bool storeUserGroups(TDataConnection &connection, const QString &userID, bitset groups);

/** Writes the user's disease list (`diseaseList`). */
bool storeUserDiseaseList(TDataConnection &connection,
                          const QString &userID,
                          const QString &fileName);

/** The fields of the checked-out pedigrees' list, in its column order. */
const QStringList &checkedOutFields();

/**
 * The checked-out pedigrees with the name of the user holding each, sorted by one of
 * checkedOutFields (else by the pedigree number), ascending or descending.
 */
QString checkedOutStatement(const QString &sortField = QString(), bool descending = false);

/** Marks the pedigree checked in (`CheckedOut` 0); the pedigree's data are not touched. */
bool setCheckedIn(TDataConnection &connection, const QString &pedigreeNumber);

/**
 * Gives a pedigree database whose `UserRoles` or `userPermissions` table is empty the rows a
 * new database starts with. A database that may not take them goes on without (nothing shown).
 */
void addMissingUserReferenceRows(TDataConnection &connection);

/**
 * Replaces every plain password of the `Users` table, removed users' included, by its hash with
 * `iterations`, in one transaction: every such row or none. A row without a password (null or
 * empty) stays so. False, with nothing changed and nothing shown, when the table cannot be read
 * or a row cannot be written (a database opened read only).
 */
bool hashPlainPasswords(TDataConnection &connection, int iterations);

// ---- end of users, roles, permissions and checked-out pedigrees ----

// ---- administration tools and connections ----

/**
 * Stores the installation's default disease list in `DatabaseInformation.DefaultDSL`, the
 * value bound. False after the error is reported under "DefaultDSL".
 */
bool storeDefaultDiseaseList(TDataConnection &connection, const QString &fileName);

/** A family as the erasing tools see it before they touch it. */
struct TFamilyToErase
{
    /** The rows that carry the number. */
    int matches = 0;
    int pedigreeID = -1;
    QString name;
    /** Another session holds a live lock on it, or it is checked out. */
    bool inUse = false;
};

/**
 * The family with the number (bound), its lock judged at `now`. Nothing when the statement
 * fails (reported under "Pedigrees").
 */
std::optional<TFamilyToErase>
readFamilyToErase(TDataConnection &connection, const QString &number, const QDateTime &now);

// ---- end of administration tools and connections ----

// ---- groups, permissions dialog and log-in memo ----

/** One `UserGroups` row as the groups dialog reads and writes it. */
struct TUserGroupRow
{
    /** `GroupID`; the dialog lists 0..31 only. */
    qint64 groupID = 0;
    QString name;
    bool exclusive = false;
    /** Empty for a row without a description. */
    QString description;
};

/**
 * The `UserGroups` rows in `GroupID` order. Nothing when the statement fails (reported with an
 * empty step name).
 */
std::optional<QList<TUserGroupRow>> readUserGroups(TDataConnection &connection);

/**
 * Writes one group: an update of its row when one exists, else an insert. The name and the
 * description are bound; the tick is written inline as -1 or 0. False after the error is
 * reported.
 */
bool storeUserGroup(TDataConnection &connection, const TUserGroupRow &group);

/** One `userPermissions` row: the bit pattern and the permission's name. */
struct TPermissionName
{
    qint64 permissionsID = 0;
    QString description;
};

/**
 * The `userPermissions` rows in `PermissionsID` order. Nothing when the statement fails
 * (reported).
 */
std::optional<QList<TPermissionName>> readPermissionNames(TDataConnection &connection);

/**
 * The stored log-in memo, `DatabaseInformation.Settings`, as its 8-bit text; empty without a
 * memo. Nothing when the statement fails (reported).
 */
std::optional<QByteArray> readStoredLoginMemo(TDataConnection &connection);

/**
 * Stores the log-in memo (bound); an empty text deletes it. False after the error is reported.
 */
bool storeLoginMemo(TDataConnection &connection, const QByteArray &memo);

// ---- end of groups, permissions dialog and log-in memo ----

// ---- user logs and pedigree details ----

/** The time spans the user logs offer, in the order of their buttons. */
enum eUserLogSpan : int { lsLast24Hours, lsLastWeek, lsLastMonth, lsLastQuarter, lsInterval };

/**
 * A span of the user logs: the choice, today's date and, for an interval, its first and last
 * day (both whole days), in the workstation's time zone.
 */
struct TUserLogSpan
{
    eUserLogSpan choice = lsLast24Hours;
    QDate today;
    QDate from;
    QDate to;
    QTimeZone zone = QTimeZone::systemTimeZone();

    /** The first day of the span: its sessions began at or after that day's midnight. */
    QDate firstDay() const;
    /** The day after the span's last day: its sessions began before that day's midnight. */
    QDate dayAfter() const;
};

/** A condition of a statement with the values of its parameters, in order. */
struct TBoundCondition
{
    QString text;
    QVariantList values;
};

/**
 * The condition on `Logon` in the Access dialect, with the bounds written as DateSerial(y,m,d)
 * of local dates. Kept as text: no Access engine runs here.
 */
QString accessUserLogCondition(const TUserLogSpan &span);
/**
 * The condition on `Logon` on SQL Server of the major version; an interval's dates are written
 * 'yyyymmdd', which the server reads whatever its date order.
 */
QString sqlServerUserLogCondition(const TUserLogSpan &span, int serverVersion);
/**
 * The condition on `Logon` with the span's bounds bound as UTC stamps (the local midnights
 * converted), the parameters named from ":param" + `firstParameter` on.
 */
TBoundCondition boundUserLogCondition(const TUserLogSpan &span, int firstParameter);

/**
 * The user logs' statement: sessions with their logged pedigree actions in the span, for one
 * user (the id bound) or, without an id, for all.
 */
TBoundCondition userLogsStatement(const TSqlDialect &dialect,
                                  int serverVersion,
                                  const TUserLogSpan &span,
                                  const std::optional<QString> &userID);

/** One row of the user logs. */
struct TUserLogRow
{
    QVariant sessionID;
    QVariant logon;
    QString userID;
    QVariant logoff;
    QString pedigreeNumber;
    QString pedigreeName;
    QString action;
    int actionKind = 0;
};

/** The user logs' rows in their order; nothing when the statement fails (reported). */
std::optional<std::vector<TUserLogRow>> readUserLogs(TDataConnection &connection,
                                                     int serverVersion,
                                                     const TUserLogSpan &span,
                                                     const std::optional<QString> &userID);

/** A user as the user lists show one. */
struct TUserListEntry
{
    QString userID;
    QString name;
};

/**
 * The users by name (`UserID`, `Name`; never the password); nothing when the statement fails
 * (reported).
 */
std::optional<std::vector<TUserListEntry>> readUsersByName(TDataConnection &connection);
/** Every user id in order; nothing when the statement fails (reported). */
std::optional<QStringList> readUserIDs(TDataConnection &connection);

/** A defined group. */
/** The groups by number (`readUserGroups` as a vector); nothing when the statement fails. */
std::optional<std::vector<TUserGroupRow>> readUserGroupRows(TDataConnection &connection);

// ---- end of user logs and pedigree details ----
