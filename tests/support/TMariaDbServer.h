#pragma once

#include <QString>

/** The loopback MariaDB server that CTest starts for the database tests. */
struct TMariaDbServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;

    /** Reads the server's details; false when no server was started for this test. */
    bool load();
    /**
     * Opens a QMYSQL connection under the given name; the error text on failure.
     * The caller removes the connection with QSqlDatabase::removeDatabase.
     */
    bool open(const QString &connectionName, QString *error = nullptr) const;
};
