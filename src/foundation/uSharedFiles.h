#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

// The rights of what the program makes. The common data folder is shared by the workstation
// users of a computer through its group: the folders made at or below it get mode 2770 and its
// group (the set-group bit hands that group on to what is made inside), the files 0660 and its
// group. The per-user files are 0600 in their 0700 folder. Other accounts get nothing.
namespace folders {

/**
 * The folders just made (outermost first): those at or below the common data folder get mode
 * 2770, and those below it the common data folder's group. False when a right could not be set.
 */
bool shareNewFolders(const QStringList &made);

/**
 * Gives a file that the program has just created (and still holds open) the rights of its
 * place: 0660 and the common data folder's group at or below the common data folder; 0600 in
 * the per-user data folder; elsewhere it is left as made. False when they could not be given.
 */
bool shareNewFile(QFileDevice &file, const QString &fileName);

} // namespace folders
