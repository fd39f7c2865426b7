#pragma once

#include "foundation/uScopedInstance.h"

#include <QString>

class TUserDetails;
struct TUserRow;

// The log-on of the main library: how the user proves who they are, the check of one user
// against the `Users` table, the session rows and the change of password. Its statements are
// those of the users' tables (database/uUserTables.h), run over the data module's "PedigreeDB"
// connection with their values bound. The session rows are written through the open library's
// pedigree source (libraryDBSource()); without one, a source over the data module is made for
// each write.

/**
 * How the launcher's name reached the log-on. The open and batch routes are decided by the
 * export from the launcher's exact texts; nothing a user types can select them.
 */
enum class TLogOnRoute {
    /** A plain name (the dialog asks for the password) or "name|password". */
    lrName,
    /** The launcher's open mode: the named user, without a password. */
    lrOpen,
    /** The launcher's batch mode: the built-in batch user. */
    lrBatch,
};

/** The batch user's id. */
inline const QString kBatchUserID = QStringLiteral("GEDCOMuser");
/** The content of the invalid-characters messages. */
inline const QString kLettersAndDigitsOnly =
    QStringLiteral("The user name and password must contain only letters (upper and lower case) "
                   "or numbers");

/** True for a non-empty text of ASCII letters and digits only. */
bool isLettersAndDigits(const QString &text);

/** The batch user's fixed values: editor rights, no groups, valid, no `Users` row. */
TUserRow batchUserRow();

/**
 * Logs the user on and answers the administrator reply (permission bit 4 or 5; false unless
 * the log-on succeeded). `userName` comes back as the stored user id (or the batch user's id);
 * `validUser` tells whether the log-on succeeded, `cancelled` whether the user gave up or the
 * pedigree database could not be opened. On the name route a name holding "|" is split into
 * the name and a password; any other name opens the log-on dialog. A log-on with the default
 * password completes only after the password was changed. May throw TDatabaseError when the
 * session row cannot be written (already reported).
 */
bool logOnUser(bool &validUser,
               QString &userName,
               bool &cancelled,
               TLogOnRoute route = TLogOnRoute::lrName);

/**
 * Checks one user against the `Users` table and fills the logged-on user from its row. On the
 * name route the password is verified; an older plain password that matches is replaced by its
 * hash. `adminFlag` receives the administrator reply. False for an invalid name or password,
 * an unknown, removed or doubled id, a session held on another computer within the hour, or a
 * failure reading the user; `cancelled` is set when the database cannot be opened.
 */
bool validateUser(QString &userName,
                  const QString &password,
                  TLogOnRoute route,
                  bool &adminFlag,
                  bool &cancelled);

/**
 * Opens the session row and records this computer and OS user on the user's row. Throws
 * TDatabaseError (after the report) when the session row cannot be written.
 */
void logIn(TUserDetails &user);
/** Closes the session row of a valid user other than the batch user. Throws TDatabaseError. */
void loggingOff(TUserDetails &user);
/**
 * Lets the logged-on user set a new password through the change-password dialog and stores its
 * hash. True when a new password was stored; Cancel or a failure changes nothing.
 */
bool changePassword(TUserDetails &user);

/** The administrator's log-in memo; shown only to a user who logged on successfully. */
void showAdministratorMemo();

/**
 * The iteration count of the hashes the log-on stores while one is installed
 * (`TScopedInstance<TPasswordIterations>`: tests lower it); 0 or none: the standard count.
 */
struct TPasswordIterations
{
    int iterations = 0;
};
