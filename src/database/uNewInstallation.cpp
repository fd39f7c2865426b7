#include "uNewInstallation.h"

#include "database/uConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <utility>

bool createEmbeddedDatabase(const QString &file, eSchemaDatabase database, QString *error)
{
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("The database file %1 exists already.").arg(file);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder of %1 could not be made.").arg(file);
        return false;
    }
    const QString name =
        QStringLiteral("newDatabase-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = createSchema(db, database, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(file);
    return ok;
}

bool createNewInstallation(const QString &pedigreeFile, const QString &userFile, QString *error)
{
    if (!QFileInfo::exists(pedigreeFile)
        && !createEmbeddedDatabase(pedigreeFile, eSchemaDatabase::sdPedigree, error)) {
        return false;
    }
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
        if (spec.driver != QLatin1String("QSQLITE") || spec.databaseName.isEmpty()
            || QFileInfo::exists(spec.databaseName)) {
            continue;
        }
        if (!createEmbeddedDatabase(spec.databaseName, database, error))
            return false;
    }
    return true;
}
