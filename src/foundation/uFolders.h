#pragma once

#include <QString>

// Where the program keeps its files. Every folder ends with "/".
//
// The per-user data folder holds the user's settings files and side files and
// is private to the user (mode 0700). The common data folder holds what the
// installation shares: the global settings, the connections file and the
// embedded databases, so it must survive a reboot.
namespace folders {

/** The user's application-data folder (the platform's generic data location). */
QString userAppDataFolder();
/** The per-user data folder: the user's application-data folder plus "Lineacor/". */
QString perUserDataFolder();
/**
 * The common data folder, always a folder named "Lineacor/" (the launcher finds
 * it as the folder that holds it plus "Lineacor/"): $LINEACOR_COMMON_DATA plus
 * "Lineacor/" when that variable is set; else /var/lib/Lineacor/ when it exists
 * and this user can write it; else the user's application-data folder plus
 * "Lineacor/Common/Lineacor/".
 */
QString commonDataFolder();
/** Replaces the installation's candidate "/var/lib/Lineacor/" (tests); empty restores it. */
void setSystemCommonDataCandidate(const QString &folder);

/** The user's home folder. */
QString homeFolder();

/**
 * Points every folder above below one root (tests and the demonstration
 * program): root/user/, root/user/Lineacor/, root/common/Lineacor/, root/home/.
 * An empty root goes back to the real folders.
 */
void setFolderRoot(const QString &root);
QString folderRoot();

/**
 * The folder of the main library that holds this code (the loaded shared
 * object, found with dladdr), with "/". Tests and programs may set it.
 */
QString libraryFolder();
void setLibraryFolder(const QString &folder);
/** The main library's own name, which names its side files ("Stirpex.ini", "Stirpex.help"). */
QString libraryName();

/** Makes a folder with its missing parents; private ones get mode 0700. */
bool makeFolder(const QString &folder, bool privateToUser);

/** Ends a folder name with "/". */
QString withSlash(const QString &folder);

} // namespace folders
