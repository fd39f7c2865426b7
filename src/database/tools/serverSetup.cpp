// lineacor-server-setup: the server installation of a clinic.
//
//   lineacor-server-setup --host HOST [--port PORT] --user ACCOUNT
//                         [--pedigree-database NAME] [--user-database NAME]
//     makes the pedigree and the user database on a MariaDB server (each must be new or empty),
//     with their tables, first rows and the first administrator, and writes the two named
//     connections into this computer's connections file. The account's password is taken from
//     LINEACOR_DB_PASSWORD, else from the first line of standard input; never from the command
//     line.
//   lineacor-server-setup --sql-files FOLDER
//     writes the shipped SQL scripts from the schema definition into FOLDER, keeping the
//     first administrator's hash that a script there holds already.

#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "foundation/uPasswordHash.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <iostream>
#include <optional>

namespace {

enum eExit { exOK = 0, exUsage = 2, exRefused = 3, exFailed = 4 };

void tell(const QString &text)
{
    std::cerr << text.toLocal8Bit().constData() << std::endl;
}

/** Messages of the program's own code (the connections file) go to the terminal. */
class TConsolePresenter : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        tell(QStringList{request.title, request.instruction, request.content}.join(
            QLatin1Char(' ')));
        return mrCancel;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

int writeSqlFiles(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        tell(QStringLiteral("The folder %1 could not be made.").arg(folder));
        return exFailed;
    }
    const auto kept = [&folder](const QString &fileName) {
        QFile file(QDir(folder).filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QString hash = storedPasswordIn(QString::fromUtf8(file.readAll()));
        return passwords::verifyPassword(QStringLiteral("tinkerel"), hash) ? hash : QString();
    };
    for (const TShippedScript &script : shippedScripts(kept)) {
        QFile file(QDir(folder).filePath(script.fileName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(script.text.toUtf8()) < 0) {
            tell(QStringLiteral("%1 could not be written.").arg(file.fileName()));
            return exFailed;
        }
    }
    return exOK;
}

/** A database name the statements can carry: letters, digits and "_", at most 64. */
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return plain.match(name).hasMatch();
}

struct TServer
{
    QString host;
    int port = 3306;
    QString user;
    QString password;
};

/** A connection to the server (and the database, when named); its error text on failure. */
bool openServer(const QString &connectionName,
                const TServer &server,
                const QString &database,
                QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    if (!database.isEmpty())
        db.setDatabaseName(database);
    if (db.open())
        return true;
    *error = db.lastError().text();
    return false;
}

/** The connection string a workstation keeps for one of the databases, values quoted. */
QString connectionString(const TServer &server, const QString &database)
{
    const auto quoted = [](QString value) {
        value.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    };
    return QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver};Server=%1;"
                          "Port=%2;Database=%3;Uid=%4;Pwd=%5;Option=3")
        .arg(quoted(server.host))
        .arg(server.port)
        .arg(quoted(database), quoted(server.user), quoted(server.password));
}

int makeDatabases(const TServer &server, const QString &pedigreeName, const QString &userName)
{
    const QString connection =
        QStringLiteral("server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    int result = exOK;
    {
        if (!openServer(connection, server, QString(), &error)) {
            tell(QStringLiteral("The server could not be reached: %1").arg(error));
            result = exFailed;
        }
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        // Nothing is made before both names are known to be new or empty.
        for (const QString &name : {pedigreeName, userName}) {
            if (result != exOK)
                break;
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                         "table_schema = ?"));
            query.addBindValue(name);
            if (!query.exec() || !query.next()) {
                tell(QStringLiteral("The server could not be asked about %1: %2")
                         .arg(name, query.lastError().text()));
                result = exFailed;
            } else if (query.value(0).toInt() > 0) {
                tell(QStringLiteral("The database %1 already holds tables; nothing was changed.")
                         .arg(name));
                result = exRefused;
            }
        }
        for (const QString &name : {pedigreeName, userName}) {
            if (result != exOK)
                break;
            QSqlQuery create(db);
            if (!create.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET "
                                            "utf8mb4")
                                 .arg(name))) {
                tell(QStringLiteral("The database %1 could not be made: %2")
                         .arg(name, create.lastError().text()));
                result = exFailed;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);

    const std::pair<QString, eSchemaDatabase> databases[] = {
        {pedigreeName, eSchemaDatabase::sdPedigree}, {userName, eSchemaDatabase::sdUser}};
    for (const auto &[name, kind] : databases) {
        if (result != exOK)
            break;
        {
            if (!openServer(connection, server, name, &error)) {
                tell(QStringLiteral("The database %1 could not be opened: %2").arg(name, error));
                result = exFailed;
            } else {
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                if (!createSchema(db, kind, &error)) {
                    tell(QStringLiteral("The tables of %1 could not be made: %2").arg(name, error));
                    result = exFailed;
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return result;
}

int writeConnections(const TServer &server, const QString &pedigreeName, const QString &userName)
{
    TDBConnections &connections = DBConnections();
    try {
        connections.firstUse();
    } catch (const TConnectionsFileError &error) {
        tell(QStringLiteral("The connections file %1 could not be read: %2")
                 .arg(connections.connectionsFile(), QString::fromLocal8Bit(error.what())));
        return exFailed;
    }
    connections.Connections[PedigreeDB].connectionStr = connectionString(server, pedigreeName);
    connections.Connections[userDB].connectionStr = connectionString(server, userName);
    if (!connections.Save())
        return exFailed;
    std::cout << "The connections were written to "
              << connections.connectionsFile().toLocal8Bit().constData() << std::endl;
    return exOK;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TConsolePresenter console;
    const TScopedInstance<TPresenter> consoleInPlace{console};

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the pedigree and user databases on a MariaDB server and writes this computer's "
        "connections to them. The password comes from LINEACOR_DB_PASSWORD or standard input."));
    parser.addHelpOption();
    const QCommandLineOption sqlFiles(QStringLiteral("sql-files"),
                                      QStringLiteral("Write the shipped SQL scripts into FOLDER."),
                                      QStringLiteral("FOLDER"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("The server."),
                                  QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Its port (3306)."),
                                  QStringLiteral("PORT"), QStringLiteral("3306"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("An account that may create databases."),
                                  QStringLiteral("ACCOUNT"));
    const QCommandLineOption pedigree(QStringLiteral("pedigree-database"),
                                      QStringLiteral("The pedigree database (lineacor_pedigree)."),
                                      QStringLiteral("NAME"),
                                      QStringLiteral("lineacor_pedigree"));
    const QCommandLineOption users(QStringLiteral("user-database"),
                                   QStringLiteral("The user database (lineacor_user)."),
                                   QStringLiteral("NAME"),
                                   QStringLiteral("lineacor_user"));
    parser.addOptions({sqlFiles, host, port, user, pedigree, users});
    parser.process(app);

    if (parser.isSet(sqlFiles))
        return writeSqlFiles(parser.value(sqlFiles));

    TServer server;
    server.host = parser.value(host);
    server.user = parser.value(user);
    bool portOK = false;
    server.port = parser.value(port).toInt(&portOK);
    const QString pedigreeName = parser.value(pedigree);
    const QString userName = parser.value(users);
    if (server.host.isEmpty() || server.user.isEmpty() || !portOK || server.port <= 0
        || server.port > 65535) {
        tell(QStringLiteral("--host, --user and a port from 1 to 65535 are needed."));
        return exUsage;
    }
    if (!isPlainName(pedigreeName) || !isPlainName(userName)
        || pedigreeName.compare(userName, Qt::CaseInsensitive) == 0) {
        tell(QStringLiteral("The database names must differ and hold only letters, digits and "
                            "\"_\" (at most 64)."));
        return exUsage;
    }
    if (qEnvironmentVariableIsSet("LINEACOR_DB_PASSWORD")) {
        server.password = qEnvironmentVariable("LINEACOR_DB_PASSWORD");
    } else {
        QTextStream in(stdin);
        server.password = in.readLine();
    }

    // The installation's own settings (its cipher phrase) and folders, as the library has them.
    TSettingsFiles files;
    const TScopedInstance<TSettingsFiles> filesInPlace{files};
    int result = makeDatabases(server, pedigreeName, userName);
    if (result == exOK)
        result = writeConnections(server, pedigreeName, userName);
    return result;
}
