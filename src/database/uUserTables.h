#pragma once

#include "foundation/uUserRow.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class TDataConnection;
class TSaveOptions;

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
// ---- end of groups, permissions dialog and log-in memo ----

// ---- user logs and pedigree details ----
// ---- end of user logs and pedigree details ----
