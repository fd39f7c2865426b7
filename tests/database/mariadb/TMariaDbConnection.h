#pragma once

#include "TMariaDbServer.h"

#include <QFile>
#include <QString>

// The MySQL-style connection string an installation would keep for the loopback server,
// each value quoted as the connections file quotes it.
inline QString mariaDbConnectionString(const TMariaDbServer &server)
{
    const auto quoted = [](QString value) {
        value.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    };
    return QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver};Server=%1;"
                          "Port=%2;Database=%3;Uid=%4;Pwd=%5;Option=3")
        .arg(server.host)
        .arg(server.port)
        .arg(quoted(server.database), quoted(server.user), quoted(server.password));
}

// A plain connections file whose pedigree database (and, with `withUserDB`, user database) is the
// loopback server.
inline bool writeMariaDbConnectionsFile(const QString &path,
                                        const TMariaDbServer &server,
                                        bool withUserDB = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text =
        QStringLiteral("PedigreeDB\r\n") + mariaDbConnectionString(server) + QStringLiteral("\r\n");
    if (withUserDB)
        text +=
            QStringLiteral("UserDB\r\n") + mariaDbConnectionString(server) + QStringLiteral("\r\n");
    return file.write(text.toUtf8()) >= 0;
}
