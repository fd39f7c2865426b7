/*
 * Creates embedded SQLite database files, either a single one on request or the pair an
 * installation needs at its first start. Every path ends in createDatabaseFile, which claims the
 * path with an empty file, builds the schema over a temporary connection and deletes the file
 * again if a later step fails. The first-start functions pass over files that exist, so calling
 * them again makes only what is still lacking.
 */
#include "uNewInstallation.h"

#include "database/uConnectionString.h"
#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"
#include "foundation/uFolders.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <memory>
#include <utility>

namespace {

/** The new file's tables and first rows; the first start adds the first administrator. */
bool createDatabaseFile(const QString &file,
                        eSchemaDatabase database,
                        bool firstStart,
                        QString *error)
{
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("The database file %1 exists already.").arg(file);
        return false;
    }
    if (!folders::makeFolder(QFileInfo(file).absolutePath(), false)) {
        if (error)
            *error = QStringLiteral("The folder of %1 could not be made.").arg(file);
        return false;
    }
    // The file is made empty first, with the rights of its place, so that no other account
    // can read it for a moment; SQLite takes an empty file as a new database, and its journals
    // take the database's rights.
    {
        QFile empty(file);
        // NewOnly makes the open fail if another process created the file after the exists() check
        // above, so a foreign database is not truncated.
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup)
            || !folders::shareNewFile(empty, file)) {
            if (error)
                *error = QStringLiteral("The database file %1 could not be made: %2")
                             .arg(file, empty.errorString());
            // Open here means this call made the file and only sharing it failed, so it may be
            // removed. If the open itself failed, the path may hold someone else's file and is
            // left alone.
            if (empty.isOpen()) {
                empty.close();
                QFile::remove(file);
            }
            return false;
        }
    }
    // A unique name is needed because addDatabase replaces a connection already registered under
    // the same name.
    const QString name =
        QStringLiteral("newDatabase-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(TSqliteDialect().driverName(), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = createSchema(db, database, error);
            if (ok && firstStart && database == eSchemaDatabase::sdPedigree) {
                const QString hash = passwords::hashPassword(passwords::defaultPassword());
                // An empty hash counts as a failure, so the file is removed below rather than left
                // without an administrator who can log on.
                if (hash.isEmpty()) {
                    ok = false;
                    if (error)
                        *error = QStringLiteral("The first administrator's password could not "
                                                "be hashed.");
                } else {
                    ok = addFirstAdministrator(db, hash, error);
                }
            }
            db.close();
        }
    }
    // Runs after the inner block so that db is already destroyed; Qt warns that a connection is
    // still in use if a QSqlDatabase copy outlives this call.
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(file);
    return ok;
}

} // namespace

bool createEmbeddedDatabase(const QString &file, eSchemaDatabase database, QString *error)
{
    return createDatabaseFile(file, database, false, error);
}

bool createNewInstallation(const QString &pedigreeFile, const QString &userFile, QString *error)
{
    if (!QFileInfo::exists(pedigreeFile)
        && !createDatabaseFile(pedigreeFile, eSchemaDatabase::sdPedigree, true, error)) {
        return false;
    }
    // If this second file fails, the pedigree file stays; the next call finds it and tries only
    // the user file.
    if (!QFileInfo::exists(userFile)
        && !createEmbeddedDatabase(userFile, eSchemaDatabase::sdUser, error)) {
        return false;
    }
    return true;
}

bool createNewInstallationFor(const QString &pedigreeConnection,
                              const QString &userConnection,
                              QString *error)
{
    const std::pair<const QString *, eSchemaDatabase> wanted[] = {
        {&pedigreeConnection, eSchemaDatabase::sdPedigree},
        {&userConnection, eSchemaDatabase::sdUser}};
    for (const auto &[text, database] : wanted) {
        const TQtConnectionSpec spec = qtConnectionFor(*text);
        const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDriver(spec.driver);
        // Skipping is not a failure: with a server string for the pedigree and a new file path for
        // the users, only the user file is made and the result is true. Existing files must be
        // skipped here because createDatabaseFile reports them as errors.
        if (!dialect || !dialect->isFileDatabase() || spec.databaseName.isEmpty()
            || QFileInfo::exists(spec.databaseName)) {
            continue;
        }
        if (!createDatabaseFile(spec.databaseName, database, true, error))
            return false;
    }
    return true;
}
