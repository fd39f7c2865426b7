#pragma once

#include "foundation/uEnumerations.h"

#include <QString>
#include <QVariant>

#include <array>

// The rules of the user administration that need no widget and no database: the roles and the
// values they stand for, the role that follows from a set of permissions, the text a bit set
// shows in the users grid, the check of a new user id, and who may do what.
namespace useradmin {

/** One item of the roles combo: its text, the `Role` it writes and the permissions. */
struct TRole
{
    QString text;
    QString role;
    int permissions = 0;
};

/** The combo's five roles, in the combo's order. */
const std::array<TRole, 5> &roles();
/** The role of a combo item; an item out of range (nothing chosen) stands for "Editor". */
TRole roleOfItem(int item);
/** The combo item that shows a stored `Role`; -1 for a text no item has. */
int itemOfRole(const QString &role);

/** The stored role name of administrators. */
inline QString administratorRole()
{
    return QStringLiteral("Admin");
}

/**
 * The role that follows from ticked permissions, the first match winning (administrator,
 * editor, reader, group editor, group reader, none); the bits the role implies are added to
 * `permissions`.
 */
QString roleForPermissions(bitset &permissions);

/** Whether a user with these permissions keeps `GroupMembership` (only the two group roles). */
bool keepsGroups(int permissions);
/** Whether a user of the stored `Role` keeps `GroupMembership` ("Group editor", "Group reader"). */
bool roleKeepsGroups(const QString &role);

/** A stored bit set as the grid shows it: the set bits joined by ","; 0 and null show nothing. */
QString bitListText(const QVariant &value);

/** Whether `id` may be a user id: 1 to 8 ASCII letters or digits. */
bool isValidUserID(const QString &id);

/** The kinds of operation the rights are asked for. */
enum class eAdminOperation {
    aoChangeUser, // add, remove, reset, role, permissions, groups, disease list, name, description
    aoTool        // every tool, group definitions, the memo, connections, logs, grids
};

/** Whether a user holding `permissions` may run the operation. */
bool mayRun(eAdminOperation operation, bitset permissions);

/**
 * The check each operation makes first, for the logged-on user: true when allowed; otherwise
 * "User administration" / "You do not have the rights for this operation." is shown and false
 * answered, and the operation changes nothing.
 */
bool checkRights(eAdminOperation operation);

} // namespace useradmin
