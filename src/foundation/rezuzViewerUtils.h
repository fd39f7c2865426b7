#pragma once

#include <QString>

class TMemIniFile;

// Folders of the user and the installation. Every folder ends with "/".

/**
 * The path of a special folder by the platform's folder numbers, without a
 * trailing "/": 5 the documents folder, 26 the user's application-data folder,
 * 35 the folder holding the common data folder; "" for any other number.
 */
QString specialFolder(int folderNumber);
/** The size of a file in bytes, or -1 when it does not exist. */
qint64 fileSize(const QString &name);
/** The folder the user picks (through the presenter), without a trailing "/"; "" when cancelled. */
QString browseForFolder(const QString &title);

/** The user's application-data folder (the per-user data folder is this + "Lineacor/"). */
QString userDataFolder();
/**
 * The folder that holds the common data folder. The common data folder itself
 * comes whole from folders::commonDataFolder(); never append "Lineacor/" to this.
 */
QString commonDataFolder();
/** The user's documents folder; the program's folder when writable, else the temporary folder. */
QString personalFolder();
/**
 * The folder a file dialog starts in, with "/": the last one used for that kind of file while it
 * is still there, else the user's documents folder, else the home folder. A dialog given a folder
 * that does not exist would open wherever the program was started.
 */
QString fileDialogFolder(const QString &lastUsed);
/** True when a small file could be made, written and removed in the folder. */
bool isWritableFolder(const QString &folder);
/** The system temporary folder. */
QString tempFolder();

/**
 * The laptop installation folder: global settings file, section "Laptop", key
 * "Folder", default "~/Lineacor/" ("~" is the home folder). Without a global
 * file the open settings files' one is used, and without those the default.
 */
QString laptopFolder(const TMemIniFile *globalSettings);
QString laptopFolder();
