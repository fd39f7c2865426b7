#pragma once

class TDataConnection;

// The administrator's right as the users' dialogs check it in their operations, whatever their
// widgets show, and the connection those dialogs work on.

/**
 * True when the logged-on user holds the administrator bit. Otherwise shows "User
 * administration" / "You do not have the rights for this operation." (error, OK) and answers
 * false: the caller then changes nothing.
 */
bool checkAdministratorRight();

/**
 * The data module's pedigree database connection, opened by its label "PedigreeDB" when it is
 * not open; nothing when there is no data module or it cannot be opened (reported there).
 */
TDataConnection *pedigreeDBConnection();
