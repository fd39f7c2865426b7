#include "TMariaDbServer.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

bool TMariaDbServer::load()
{
    const QString dir = QStringLiteral(LINEACOR_TEST_MARIADB_DIR);
    QFile file(dir + QStringLiteral("/server.env"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at < 0)
            continue;
        const QString key = line.left(at);
        const QString value = line.mid(at + 1);
        if (key == QLatin1String("LINEACOR_MYSQL_HOST"))
            host = value;
        else if (key == QLatin1String("LINEACOR_MYSQL_PORT"))
            port = value.toInt();
        else if (key == QLatin1String("LINEACOR_MYSQL_USER"))
            user = value;
        else if (key == QLatin1String("LINEACOR_MYSQL_PASSWORD"))
            password = value;
        else if (key == QLatin1String("LINEACOR_MYSQL_DATABASE"))
            database = value;
    }
    return !host.isEmpty() && port > 0;
}

bool TMariaDbServer::open(const QString &connectionName, QString *error) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(database);
    if (db.open())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}
