#pragma once

// What the database benchmarks share: the connection string of the loopback MariaDB server a
// script started, the connections file naming the pedigree database, and the user they run as.

#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"

#include <QFile>
#include <QMap>
#include <QString>

namespace dbbench {

/** The MySQL-style connection string of the server started in `dir`; empty when unreadable. */
inline QString mariaDbConnection(const QString &dir)
{
    QFile file(dir + QStringLiteral("/server.env"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QMap<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            values.insert(line.left(at), line.mid(at + 1));
    }
    return QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver};Server=%1;"
                          "Port=%2;Database=%3;Uid=%4;Pwd=%5;Option=3")
        .arg(values.value(QStringLiteral("LINEACOR_MYSQL_HOST")),
             values.value(QStringLiteral("LINEACOR_MYSQL_PORT")),
             values.value(QStringLiteral("LINEACOR_MYSQL_DATABASE")),
             values.value(QStringLiteral("LINEACOR_MYSQL_USER")),
             values.value(QStringLiteral("LINEACOR_MYSQL_PASSWORD")));
}

/**
 * Makes `cst` the connections file whose pedigree database the connection string names, and
 * logs on an editor and administrator "adm1"; false when the file cannot be written.
 */
inline bool useConnectionAsAdministrator(const QString &cst, const QString &connection)
{
    resetDBConnectionsForTests();
    DBConnections().cstFile = cst;
    QFile out(cst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("PedigreeDB\r\n" + connection.toUtf8() + "\r\n");
    out.close();
    TUserRow user;
    user.userID = QStringLiteral("adm1");
    user.fullName = QStringLiteral("adm1");
    user.permissions.include(TUserDetails::kEditor);
    user.permissions.include(TUserDetails::kAdministrator);
    user.isValid = true;
    UserDetails().fillFromLogOn(user);
    return true;
}

} // namespace dbbench
