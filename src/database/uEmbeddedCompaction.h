#pragma once

#include <QString>

/** How the compaction of an embedded database file ended. */
struct TCompactionResult
{
    enum Outcome {
        /** Checked, compacted and written back. */
        Done,
        /** The file is no embedded (SQLite) database: nothing was touched. */
        NotEmbedded,
        /** The file is busy, damaged or could not be compacted: nothing was changed. */
        Failed,
    };
    Outcome outcome = Failed;
    /** With Failed: SQLite's first findings or its error text. */
    QString error;
    /** The compacted copy beside the file (".mcb"); it is removed in every case. */
    QString copyFile;
};

/** Whether the file starts with the header of an SQLite database. */
bool isEmbeddedDatabaseFile(const QString &fileName);

/**
 * Compacts and checks an embedded database in place: the file's integrity is checked on a
 * connection of its own that waits `busyWaitMs` for other sessions, a compacted copy is made
 * beside it (".mcb") and checked in turn, and the copy's pages go back into the file through
 * SQLite's backup, under SQLite's locks, so that other connections to the file stay valid. The
 * file is never renamed or deleted; the copy is removed whatever happens.
 */
TCompactionResult compactEmbeddedDatabase(const QString &fileName, int busyWaitMs = 2000);
