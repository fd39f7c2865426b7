#pragma once

#include <QString>
#include <QStringList>

/**
 * An Access (Jet) database file read through its SQLite copy: this system reads no Jet file
 * itself. The copy is made with the mdbtools programs (mdb-tables, mdb-schema and mdb-export,
 * found on the PATH) and made again when the Jet file is newer than it.
 */
namespace jetcopy {

/** Whether the file begins as a Jet or ACE database does ("Standard Jet DB" at byte 4). */
bool isJetFile(const QString &path);

/** Where the copy of a Jet file lies in the folder: its base name with ".sqlite". */
QString copyFileName(const QString &jetFile, const QString &folder);

/** The three programs as they would be run for a Jet file and one of its tables. */
QStringList tablesArguments(const QString &jetFile);
QStringList schemaArguments(const QString &jetFile);
QStringList exportArguments(const QString &jetFile, const QString &table);

struct TCopy
{
    /** The SQLite copy; empty when none could be made. */
    QString file;
    /** The mdbtools programs are not installed. */
    bool toolsMissing = false;
    /** Why no copy could be made, for the user. */
    QString error;
};

/**
 * The SQLite copy of the Jet file in the folder: the one there when it is not older than the
 * Jet file, else a new one, built whole beside it and put in its place only when every table
 * was copied.
 */
TCopy sqliteCopy(const QString &jetFile, const QString &folder);

/** The message that asks for mdbtools to be installed. */
QString toolsMissingText();

} // namespace jetcopy
