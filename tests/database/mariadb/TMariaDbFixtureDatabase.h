#pragma once

// A database of its own on the loopback server holding the pedigree schema and the fixture
// families, for one MariaDB case.

#include "../TFixtureFamilies.h"
#include "TMariaDbServer.h"
#include "database/uDatabaseSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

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
 * Makes the database `name` afresh (UTF-8 throughout) with the pedigree schema and the fixture
 * families; `server.database` names it afterwards.
 */
inline ::testing::AssertionResult makeFixtureDatabase(TMariaDbServer &server, const QString &name)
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
