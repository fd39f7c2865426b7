#pragma once

class TDataConnection;

// The connection the users' dialogs work on. Their operations check the administrator's right
// through the rights table (useradmin::checkRights), whatever their widgets show.

/**
 * The data module's pedigree database connection, opened by its label "PedigreeDB" when it is
 * not open; nothing when there is no data module or it cannot be opened (reported there).
 */
TDataConnection *pedigreeDBConnection();
