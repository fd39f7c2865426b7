#pragma once

#include "admin/uUserDetails.h"
#include "foundation/uEnumerations.h"

#include <QString>

class QWidget;
class TUserDetails;

// The logged-on user's work that needs a form or the users' table of the pedigree database.

/**
 * The groups a new pedigree of the user gets: none for a user outside every group or without
 * the right to write; an editor is asked first; a single group as it is; from several groups
 * the user chooses in the groups dialog (Cancel: none).
 */
bitset getGroupsForPedigree(const TUserDetails &user, QWidget *parent = nullptr);

/**
 * Whether the user may check pedigrees in and out: logged on, with the right to copy pedigrees
 * and a laptop database (`CanCopyPedigrees`), and with a right to write pedigrees.
 */
bool mayCheckPedigreesInOut(const TUserDetails &user);

/**
 * The check-in and check-out of pedigrees, for a user who may (mayCheckPedigreesInOut; anyone
 * else is told and nothing opens): the settings are read again from their files, the dialog is
 * shown, asking the rights again before each action writes, and the settings are written back.
 */
void checkPedigreesInOut(QWidget *parent = nullptr);

/**
 * Shows the user-administration form and answers its modal result: 55 asks for a batch load of
 * the earlier program's family files in `folder`, 57 for one of its version-3 database.
 */
int showUserAdministration(QString &folder, QWidget *parent = nullptr);

/**
 * The hooks through which the user unit reaches the `Users` table over the pedigree database
 * connection (names, disease lists); the open library puts them in place.
 */
TUserTableHooks userTableHooksOfTheDatabase();
