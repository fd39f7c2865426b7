#pragma once

#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

#include <optional>

/**
 * The three settings files, held in memory while the library is open and
 * written to disk whole when it closes:
 * - the user settings file "VantiroIniFile.ini" and the second per-user file
 *   "UserVantiroIniFile.ini", both in the per-user data folder (private to the
 *   user: the folder is 0700 and these files 0600);
 * - the global settings file "GlobalVantiroIniFile.ini" in the common data
 *   folder, or "Stirpex.ini" beside a library that runs from a network drive
 *   (it keeps the rights of its folder, since every user shares it).
 *
 * The pedigree window owns one of these; the settings object, the window
 * placement and the history lists read and write the in-memory copies.
 */
class TSettingsFiles
{
public:
    /** Makes the data folders when missing and reads the three files from their places. */
    explicit TSettingsFiles(bool libraryOnNetworkDrive = false,
                            const QString &libraryFolder = QString());
    /** Reads the three files from the names given (tests, the demonstration program). */
    TSettingsFiles(const QString &userFileName,
                   const QString &secondUserFileName,
                   const QString &globalFileName);

    TMemIniFile &userSettings() { return fUser; }
    TMemIniFile &secondUserSettings() { return fSecondUser; }
    TMemIniFile &globalSettings() { return fGlobal; }
    const TMemIniFile &userSettings() const { return fUser; }
    const TMemIniFile &secondUserSettings() const { return fSecondUser; }
    const TMemIniFile &globalSettings() const { return fGlobal; }

    /** Reads all three files again, dropping what memory held. */
    void reloadAll();
    /** Why files could not be read at the last reading (one line each); empty when all were. */
    QString readErrorString() const { return fReadError; }
    /**
     * Writes all three files (UTF-16 LE with byte-order mark, CRLF). Every file
     * is tried; false when any failed, with the reasons in errorString().
     */
    [[nodiscard]] bool writeAll();
    QString errorString() const { return fError; }
    /** The library runs from a network drive (its global file lies beside it). */
    bool libraryOnNetworkDrive() const { return fLibraryOnNetworkDrive; }

    static QString userSettingsFileName();
    static QString secondUserSettingsFileName();
    /** The global file: beside the library on a network drive, else in the common data folder. */
    static QString globalSettingsFileName(bool libraryOnNetworkDrive, const QString &libraryFolder);
    /** The library's own name; its settings file beside it is this + ".ini". */
    static const QString kLibraryName;

private:
    void noteReadErrors();

    TMemIniFile fUser;
    TMemIniFile fSecondUser;
    TMemIniFile fGlobal;
    QString fError;
    QString fReadError;
    bool fLibraryOnNetworkDrive = false;
};

/**
 * The open settings files of the process: the installed ones
 * (`TScopedInstance<TSettingsFiles>`, the pedigree window's while it is open, a test's for a
 * scope), else a stand-in of its own that reads no file and writes none, so everything read
 * from it takes its default.
 */
TSettingsFiles &settingsFiles();

/** Makes the per-user data folder (0700) and the common data folder when they are missing. */
bool makeDataFolders();
/**
 * Reads a side text file (UTF-16 with byte-order mark, UTF-8 or Windows-1252)
 * as lines; a last line without a line end is kept. Nothing when the file is
 * missing or cannot be read.
 */
std::optional<QStringList> readSideFileLines(const QString &fileName);
/**
 * Writes lines with CRLF ends through a temporary file, as UTF-8, or as UTF-16 LE
 * with a byte-order mark when `utf16`. A file in the per-user data folder gets
 * mode 0600. A file that already holds these bytes is left as it is. False
 * when it could not be written (the old file stays).
 */
bool writeSideFileLines(const QString &fileName, const QStringList &lines, bool utf16 = false);
