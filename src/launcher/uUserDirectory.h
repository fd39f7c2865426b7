#pragma once

#include <QString>

#include <stdexcept>

// Where the launcher keeps its files. The folders are the main library's own
// (foundation/uFolders.h): the user data folder plus "Lineacor/" is the
// library's per-user data folder, and the common data folder plus "Lineacor/"
// its common data folder. Every folder returned ends with "/" unless said.

/** A temporary file that could not be made. */
class ETempFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * A special folder by its number, without a trailing "/": 26 the user's
 * application-data folder, 35 the folder that holds the common data folder;
 * empty for any other number.
 */
QString getSpecialFolder(int folderId);

/**
 * The folder for the user's files: special folder 26; when that is empty, the
 * program's folder if it can be written, else the folder of a fresh temporary
 * file.
 */
QString getUserDataFolder();
/** getUserDataFolder's rule for a given application-data folder and program folder. */
QString userDataFolderFrom(const QString &appDataFolder, const QString &programFolder);

/** Special folder 35 with "/"; no fall-back. */
QString getCommonDataFolder();

/**
 * True when a file can be made (it must be new), written, flushed to disk and
 * closed in the folder. The file is removed again; a failed removal does not
 * count. Never raises.
 */
bool isFolderWritable(const QString &folder);

/**
 * The full name of a new temporary file ("PB" names in the system temporary
 * folder; the file is left in place). When that folder fails, a free "PB" name
 * in the user's home folder, checked with canCreateTempFile (its error passes
 * on).
 */
QString getTempFileName();
/** getTempFileName with the two folders given. */
QString getTempFileName(const QString &tempFolder, const QString &fallbackFolder);

/**
 * False when the file already exists; otherwise makes the file, closes and
 * removes it and answers true. Raises ETempFileError when the file cannot be
 * made.
 */
bool canCreateTempFile(const QString &fileName);
