// lineacor-server-setup: the server installation of a clinic.
//
//   lineacor-server-setup --host HOST [--port PORT] --user ACCOUNT [--app-user ACCOUNT]
//                         [--pedigree-database NAME] [--user-database NAME]
//     makes the pedigree and the user database on a MariaDB server (each must be new or empty),
//     with their tables, first rows and the first administrator, and the application account
//     (new) that the workstations use, with rights on the two databases only; then writes the
//     two named connections, as that account, into this computer's connections file. The
//     creating account's password is taken from LINEACOR_DB_PASSWORD, else from the first line
//     of standard input; the application account's from LINEACOR_APP_PASSWORD, else from the
//     next line; never from the command line.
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
#include <QCryptographicHash>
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

/** An account name the statements can carry: letters, digits and "_", at most 32. */
bool isPlainAccount(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,32}$"));
    return plain.match(name).hasMatch();
}

/**
 * What the workstations' account may do, on the two databases alone: read and write rows, and
 * what the program's own upgrades at opening run (new tables, columns and indexes).
 */
const char *const kApplicationRights = "SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX";

/**
 * The server's stored form of a password ("*" and the hexadecimal SHA-1 of its SHA-1), so that
 * the password itself never appears in a statement.
 */
QString storedPasswordForm(const QString &password)
{
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return QLatin1Char('*')
           + QString::fromLatin1(
               QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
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

int makeDatabases(const TServer &server,
                  const TServer &application,
                  const QString &pedigreeName,
                  const QString &userName)
{
    // The account's name was checked as a plain name: it may stand in the statements.
    const QString account = QStringLiteral("'%1'@'%'").arg(application.user);
    const QString connection =
        QStringLiteral("server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    int result = exOK;
    bool madeAccount = false;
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
        // A new account, so that no account already in use is given these databases or a new
        // password; made before the databases, so that a refusal leaves nothing made.
        if (result == exOK) {
            QSqlQuery create(db);
            if (!create.exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY PASSWORD '%2'")
                                 .arg(account, storedPasswordForm(application.password)))) {
                const bool exists = create.lastError().nativeErrorCode() == QLatin1String("1396");
                tell(exists ? QStringLiteral("The account %1 already exists; nothing was changed.")
                                  .arg(application.user)
                            : QStringLiteral("The account %1 could not be made: %2")
                                  .arg(application.user, create.lastError().text()));
                result = exists ? exRefused : exFailed;
            } else {
                madeAccount = true;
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
            QSqlQuery grant(db);
            if (result == exOK
                && !grant.exec(QStringLiteral("GRANT %1 ON `%2`.* TO %3")
                                   .arg(QLatin1String(kApplicationRights), name, account))) {
                tell(QStringLiteral("The account %1 could not be given %2: %3")
                         .arg(application.user, name, grant.lastError().text()));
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
    if (result != exOK && madeAccount) {
        // A failed installation takes its new account back, so that another attempt may make it.
        if (openServer(connection, server, QString(), &error)) {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery drop(db);
            if (!drop.exec(QStringLiteral("DROP USER ") + account))
                tell(QStringLiteral("The account %1 could not be taken back: %2")
                         .arg(application.user, drop.lastError().text()));
            db.close();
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
        "Makes the pedigree and user databases on a MariaDB server with the account the "
        "workstations use, and writes this computer's connections to them as that account. The "
        "passwords come from LINEACOR_DB_PASSWORD and LINEACOR_APP_PASSWORD, or from the first "
        "two lines of standard input."));
    parser.addHelpOption();
    const QCommandLineOption sqlFiles(QStringLiteral("sql-files"),
                                      QStringLiteral("Write the shipped SQL scripts into FOLDER."),
                                      QStringLiteral("FOLDER"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("The server."),
                                  QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Its port (3306)."),
                                  QStringLiteral("PORT"), QStringLiteral("3306"));
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("An account that may create databases and accounts "
                       "and grant rights."),
        QStringLiteral("ACCOUNT"));
    const QCommandLineOption application(
        QStringLiteral("app-user"),
        QStringLiteral("The new account the workstations use (lineacor_app)."),
        QStringLiteral("ACCOUNT"),
        QStringLiteral("lineacor_app"));
    const QCommandLineOption pedigree(QStringLiteral("pedigree-database"),
                                      QStringLiteral("The pedigree database (lineacor_pedigree)."),
                                      QStringLiteral("NAME"),
                                      QStringLiteral("lineacor_pedigree"));
    const QCommandLineOption users(QStringLiteral("user-database"),
                                   QStringLiteral("The user database (lineacor_user)."),
                                   QStringLiteral("NAME"),
                                   QStringLiteral("lineacor_user"));
    parser.addOptions({sqlFiles, host, port, user, application, pedigree, users});
    parser.process(app);

    if (parser.isSet(sqlFiles))
        return writeSqlFiles(parser.value(sqlFiles));

    TServer server;
    server.host = parser.value(host);
    server.user = parser.value(user);
    bool portOK = false;
    server.port = parser.value(port).toInt(&portOK);
    TServer workstation = server;
    workstation.user = parser.value(application);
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
    if (!isPlainAccount(workstation.user)
        || workstation.user.compare(server.user, Qt::CaseInsensitive) == 0) {
        tell(QStringLiteral("The application account must differ from --user and hold only "
                            "letters, digits and \"_\" (at most 32)."));
        return exUsage;
    }
    QTextStream in(stdin);
    const auto password = [&in](const char *variable) {
        return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : in.readLine();
    };
    server.password = password("LINEACOR_DB_PASSWORD");
    workstation.password = password("LINEACOR_APP_PASSWORD");
    if (workstation.password.isEmpty()) {
        tell(QStringLiteral("The application account needs a password (LINEACOR_APP_PASSWORD or "
                            "the next line of standard input)."));
        return exUsage;
    }

    // The installation's own settings (its cipher phrase) and folders, as the library has them.
    TSettingsFiles files;
    const TScopedInstance<TSettingsFiles> filesInPlace{files};
    int result = makeDatabases(server, workstation, pedigreeName, userName);
    // The workstations connect as the application account, never as the creating one.
    if (result == exOK)
        result = writeConnections(workstation, pedigreeName, userName);
    return result;
}
