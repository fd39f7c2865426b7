/*
 * Compacts an SQLite file through a checked temporary copy. The original is checked, vacuumed into
 * the copy, and overwritten from it only after the copy has passed the same check. A failure in
 * any step before the backup therefore leaves the original's pages as they were. Handles and the
 * copy are cleaned up by destructors, so the early returns need no cleanup of their own.
 */
#include "database/uEmbeddedCompaction.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

/** Closes the handle it holds when it goes. */
class TSqliteHandle
{
public:
    TSqliteHandle() = default;
    ~TSqliteHandle()
    {
        // SQLite usually hands out a handle even when opening fails, and that one has to be closed
        // too.
        if (fDb)
            sqlite3_close_v2(fDb);
    }
    // A copied handle would be closed twice.
    TSqliteHandle(const TSqliteHandle &) = delete;
    TSqliteHandle &operator=(const TSqliteHandle &) = delete;

    bool open(const QString &fileName, int flags, int busyWaitMs)
    {
        const QByteArray name = QFile::encodeName(fileName);
        if (sqlite3_open_v2(name.constData(), &fDb, flags, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(fDb, busyWaitMs);
        return true;
    }
    sqlite3 *get() const { return fDb; }
    QString error() const
    {
        // The handle is null after a failed open only when SQLite could not allocate it, hence the
        // fixed text.
        return fDb ? QString::fromUtf8(sqlite3_errmsg(fDb)) : QStringLiteral("out of memory");
    }

private:
    sqlite3 *fDb = nullptr;
};

/** Removes the file when it goes. */
struct TRemovedFile
{
    QString name;
    ~TRemovedFile() { QFile::remove(name); }
};

/**
 * Runs the integrity check: an empty text when the database is sound, else the first findings
 * (or the error that stopped the check).
 */
QString integrityFindings(TSqliteHandle &db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check(10);", -1, &statement, nullptr)
        != SQLITE_OK)
        return db.error();
    QStringList findings;
    int step = SQLITE_ROW;
    // A sound database gives the single row "ok"; a damaged one gives up to ten rows of findings.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        findings << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    QString answer;
    // The error text is taken before the statement is finalized, while it still belongs to the
    // failed step.
    if (step != SQLITE_DONE)
        answer = db.error();
    else if (findings != QStringList{QStringLiteral("ok")})
        answer = findings.join(QStringLiteral("\r\n"));
    sqlite3_finalize(statement);
    return answer;
}

TCompactionResult failed(TCompactionResult result, const QString &error)
{
    result.outcome = TCompactionResult::Failed;
    result.error = error;
    return result;
}

} // namespace

bool isEmbeddedDatabaseFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the header's sixteenth byte is a NUL, at which a plain C string
    // would end, leaving 15 bytes that could not equal the 16 read.
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(16) == header;
}

TCompactionResult compactEmbeddedDatabase(const QString &fileName, int busyWaitMs)
{
    TCompactionResult result;
    const QFileInfo info(fileName);
    // Only the last suffix is replaced: "family.old.db" gives "family.old.mcb" in the same folder.
    result.copyFile =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mcb");
    if (!isEmbeddedDatabaseFile(fileName)) {
        result.outcome = TCompactionResult::NotEmbedded;
        return result;
    }
    // A copy left by an earlier run is no part of this one.
    QFile::remove(result.copyFile);
    // Declared before the two handles so that it is destroyed after them: the copy is closed
    // before it is removed, which Windows requires.
    const TRemovedFile copyGoes{result.copyFile};

    TSqliteHandle original;
    if (!original.open(fileName, SQLITE_OPEN_READWRITE, busyWaitMs))
        return failed(result, original.error());
    if (const QString findings = integrityFindings(original); !findings.isEmpty())
        return failed(result, findings);

    // The target's name is bound as a parameter, so quotes in the path need no escaping. VACUUM
    // INTO refuses a target that already has content, which is why an old copy is removed first.
    sqlite3_stmt *vacuum = nullptr;
    if (sqlite3_prepare_v2(original.get(), "VACUUM INTO ?1;", -1, &vacuum, nullptr) != SQLITE_OK)
        return failed(result, original.error());
    const QByteArray copyName = result.copyFile.toUtf8();
    sqlite3_bind_text(vacuum, 1, copyName.constData(), int(copyName.size()), SQLITE_TRANSIENT);
    const int vacuumed = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (vacuumed != SQLITE_DONE)
        return failed(result, original.error());

    TSqliteHandle copy;
    if (!copy.open(result.copyFile, SQLITE_OPEN_READONLY, busyWaitMs))
        return failed(result, copy.error());
    if (const QString findings = integrityFindings(copy); !findings.isEmpty())
        return failed(result, findings);

    // The backup takes the original's write lock for the whole copy, so other sessions see
    // either the old pages or the new ones.
    sqlite3_backup *backup = sqlite3_backup_init(original.get(), "main", copy.get(), "main");
    // SQLite leaves the error of a failed start in the destination, which here is the original.
    if (!backup)
        return failed(result, original.error());
    // -1 copies all pages in a single step; success is SQLITE_DONE, not SQLITE_OK.
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        return failed(result, original.error());
    result.outcome = TCompactionResult::Done;
    return result;
}
