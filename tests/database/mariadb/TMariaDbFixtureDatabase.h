#pragma once

// A database of its own on the loopback server holding the pedigree schema and the fixture
// families, for one MariaDB case, and an installation whose pedigree database it is.

#include "../TFixtureFamilies.h"
#include "TMariaDbConnection.h"
#include "TMariaDbServer.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

/** Runs one statement on the server outside any database. */
inline ::testing::AssertionResult onMariaDbServer(const TMariaDbServer &server, const QString &sql)
{
    TMariaDbServer admin = server;
    admin.database.clear();
    const QString name = QStringLiteral("fixture-admin");
    bool ok = false;
    QString error;
    if (admin.open(name, &error)) {
        QSqlQuery q(QSqlDatabase::database(name));
        ok = q.exec(sql);
        error = q.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sql.toStdString() << ": " << error.toStdString();
}

/**
 * Makes the database `name` afresh (UTF-8 throughout) holding what `statements` make;
 * `server.database` names it afterwards.
 */
inline ::testing::AssertionResult makeMariaDbDatabase(
    TMariaDbServer &server, const QString &name, std::initializer_list<const char *> statements)
{
    ::testing::AssertionResult made =
        onMariaDbServer(server, QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    if (made)
        made = onMariaDbServer(server,
                               QStringLiteral("CREATE DATABASE ") + name
                                   + QStringLiteral(" CHARACTER SET utf8mb4"));
    if (!made)
        return made;
    server.database = name;
    const QString connection = QStringLiteral("fixture-statements");
    QString error;
    QString failed;
    if (server.open(connection, &error)) {
        QSqlQuery q(QSqlDatabase::database(connection));
        for (const char *sql : statements) {
            if (!q.exec(QString::fromUtf8(sql))) {
                failed = QString::fromUtf8(sql);
                error = q.lastError().text();
                break;
            }
        }
    } else {
        failed = name;
    }
    QSqlDatabase::removeDatabase(connection);
    if (failed.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failed.toStdString() << ": " << error.toStdString();
}

/**
 * Makes the database `name` afresh (UTF-8 throughout) with the pedigree schema and the fixture
 * families; `server.database` names it afterwards.
 */
inline ::testing::AssertionResult makeFixtureDatabase(TMariaDbServer &server, const QString &name)
{
    ::testing::AssertionResult made = makeMariaDbDatabase(server, name, {});
    if (!made)
        return made;
    const QString connection = QStringLiteral("fixture-setup");
    QString error;
    bool ok = server.open(connection, &error);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(connection);
        ok = createSchema(db, eSchemaDatabase::sdPedigree, &error)
             && fixtures::loadFixtureFamilies(db, &error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << ": " << error.toStdString();
}

/** Every row a query gives, its cells joined by "|" (a null cell as "NULL"). */
inline QStringList tableRows(TDataConnection &connection, const char *sql)
{
    QStringList found;
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec(QString::fromLatin1(sql))) << sql;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        found << cells.join(QLatin1Char('|'));
    }
    return found;
}

/**
 * For as long as it lives, an installation whose pedigree database is the one `server` names:
 * a temporary folder as the folder root holding a plain connections file for the server,
 * settings at database version 1.42 as the view attributes, the connections, the presenter, the
 * disease key and the marker box reset, and `userID` logged on with `permissions`. All of it is
 * put back when it goes. `ready()` tells whether the connections file was written.
 */
class TMariaDbInstallation
{
public:
    explicit TMariaDbInstallation(const TMariaDbServer &server,
                                  const QString &userID = QStringLiteral("adm1"),
                                  std::initializer_list<int> permissions = {TUserDetails::kEditor})
        : fFormerRoot(folders::folderRoot())
    {
        if (fDir.isValid())
            folders::setFolderRoot(fDir.path());
        scriptedPresenter().reset();
        const QString cst = fDir.filePath(QStringLiteral("Stirpex.cst"));
        DBConnections().cstFile = cst;
        fWritten = fDir.isValid() && writeMariaDbConnectionsFile(cst, server);
        settings.setDBVersion(QStringLiteral("1.42"));
        TUserRow row;
        row.userID = userID;
        for (const int permission : permissions)
            row.permissions += permission;
        row.isValid = true;
        UserDetails().fillFromLogOn(row);
    }
    ~TMariaDbInstallation()
    {
        UserDetails().fillFromLogOn(TUserRow{});
        folders::setFolderRoot(fFormerRoot);
        scriptedPresenter().reset();
    }
    TMariaDbInstallation(const TMariaDbInstallation &) = delete;
    TMariaDbInstallation &operator=(const TMariaDbInstallation &) = delete;

    ::testing::AssertionResult ready() const
    {
        if (fWritten)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no connections file in " << fDir.path().toStdString();
    }

    TViewAttributes settings{nullptr};

private:
    TFreshInstance<TDBConnections> fConnections;
    TFreshInstance<TManifestations> fKey;
    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    QTemporaryDir fDir;
    QString fFormerRoot;
    TScopedInstance<TViewAttributes> fSettingsInPlace{settings};
    bool fWritten = false;
};
