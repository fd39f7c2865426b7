#pragma once

#include "foundation/uScopedInstance.h"
#include "model/uSymbols.h" // TDBs

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <stdexcept>

/** A connections file that cannot be read, deciphered or understood. */
class TConnectionsFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** One named connection: its label, what it is, and its connection string (empty: not set up). */
struct TConnection
{
    QString cLabel;
    QString description;
    QString connectionStr;
};

/**
 * The named connections of the installation, kept in one connections file that
 * every workstation shares: pairs of lines, a label and its connection string,
 * stored enciphered and read-only. A plain file (first line exactly
 * "PedigreeDB", Windows-1252) written by an administrator is read as it is and
 * enciphered the next time it is saved.
 */
class TDBConnections
{
public:
    TDBConnections();

    /** The six entries, indexed by TDBs. */
    std::array<TConnection, enumCount<TDBs>> Connections;
    /** The file has been read (or the defaults made) in this process. */
    bool hasBeenLoaded = false;
    /** The full path of the connections file; empty until worked out. */
    QString cstFile;
    /** The lines of the file as read. */
    QStringList connectionStrings;

    /** The first entry whose label equals the text exactly; ExternalDB when none does. */
    TDBs connectionID(const QString &label) const;

    /**
     * With false, reads the file into connectionStrings (deciphering it when it
     * is not plain); with true, takes connectionStrings as filled. Then fills
     * every entry's string from the line after its label (labels matched without
     * regard to case). Throws TConnectionsFileError.
     */
    void LoadFromFile(bool alreadyFilled);

    /**
     * Writes the entries that have a string, enciphered, through a new temporary
     * file renamed over the connections file, which is left without write bits.
     * The plain text never reaches the disk. False (after telling the user) when
     * the file could not be written.
     */
    bool Save();

    /**
     * The first use in this process: works out the file, reads it, or makes the
     * two default Access connections when it does not exist. True when the
     * defaults were made, so the list must be saved once the opening is done.
     * Throws TConnectionsFileError.
     */
    bool firstUse();

    /** Works out cstFile when it is still empty, and returns it. */
    QString connectionsFile();
    /** The connections file exists and has no write bits, or this user may not write it. */
    bool fileIsReadOnly();

    /**
     * Where the connections file lies: beside a library that runs from a network
     * drive; "Laptop.cst" in the laptop folder when the library runs from there;
     * else in the common data folder. Folders end with "/".
     */
    static QString connectionsFileFor(bool libraryOnNetworkDrive,
                                      const QString &libraryFolder,
                                      const QString &laptopFolder,
                                      const QString &commonDataFolder);
    /** The connection string of a default Access database in the common data folder. */
    static QString defaultAccessConnection(const QString &fileName);

    /** The cipher phrase: global settings, section "Cipher", key "Connections phrase". */
    static QString cipherPhrase();
    static const QString kDefaultCipherPhrase;

    /**
     * Called with the temporary file once it is written and before it replaces the target,
     * while one is installed (`TScopedInstance<TBeforeRename>`: tests).
     */
    struct TBeforeRename
    {
        std::function<void(const QString &)> hook;
    };
};

/**
 * The connections of the process: the installed ones (`TScopedInstance<TDBConnections>`, a
 * test's fresh ones have nothing loaded and no file worked out), else its own made on first use.
 */
TDBConnections &DBConnections();
