#pragma once

// What the database benchmarks share: the connection string of the loopback MariaDB server a
// script started or of a new SQLite file, the connections file naming the pedigree database,
// the user they run as, and the run of the benchmarks on the database opened.

#include "TFixtureFamilies.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace dbbench {

/** The server folder a "--mariadb=DIR" argument names; empty without one. */
inline QString mariaDbDirArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--mariadb=", 10) == 0)
            return QString::fromLocal8Bit(argv[i] + 10);
    return QString();
}

/**
 * Stores the family whole as a new one in one transaction of the pedigree database and releases
 * its lock; false when a step failed.
 */
inline bool storeNewFamily(TPedigreeDataModule *module, TPedigree &pedigree)
{
    QObject owner;
    TPedigreeDBSource source(&owner, module);
    const bool began = source.beginTransaction();
    bool ok = source.createPedigreeInDB(pedigree, true, true, nullptr, false) == cpOK
              && source.savePedigree(pedigree, false);
    ok = source.commitTransaction(began) && ok;
    source.clearPedigreeLock(pedigree.DBPedigreeID());
    return ok;
}

/** The values of the server.env of the server started in `dir`; none when unreadable. */
inline QMap<QString, QString> mariaDbValues(const QString &dir)
{
    QFile file(dir + QStringLiteral("/server.env"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0)
            values.insert(line.left(at), line.mid(at + 1));
    }
    return values;
}

/** The MySQL-style connection string of the server started in `dir`; empty when unreadable. */
inline QString mariaDbConnection(const QString &dir)
{
    const QMap<QString, QString> values = mariaDbValues(dir);
    if (values.isEmpty())
        return QString();
    return QStringLiteral("Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver};Server=%1;"
                          "Port=%2;Database=%3;Uid=%4;Pwd=%5;Option=3")
        .arg(values.value(QStringLiteral("LINEACOR_MYSQL_HOST")),
             values.value(QStringLiteral("LINEACOR_MYSQL_PORT")),
             values.value(QStringLiteral("LINEACOR_MYSQL_DATABASE")),
             values.value(QStringLiteral("LINEACOR_MYSQL_USER")),
             values.value(QStringLiteral("LINEACOR_MYSQL_PASSWORD")));
}

/** Logs on "adm1", an editor and administrator. */
inline void logOnAdministrator()
{
    TUserRow user;
    user.userID = QStringLiteral("adm1");
    user.fullName = QStringLiteral("adm1");
    user.permissions.include(TUserDetails::kEditor);
    user.permissions.include(TUserDetails::kAdministrator);
    user.isValid = true;
    UserDetails().fillFromLogOn(user);
}

/**
 * Makes `cst` the connections file whose pedigree database the connection string names (then
 * `moreConnections`, label and connection lines ending in CRLF), and logs on an editor and
 * administrator "adm1"; false when the file cannot be written.
 */
inline bool useConnectionAsAdministrator(const QString &cst,
                                         const QString &connection,
                                         const QByteArray &moreConnections = {})
{
    DBConnections().cstFile = cst;
    QFile out(cst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("PedigreeDB\r\n" + connection.toUtf8() + "\r\n" + moreConnections);
    out.close();
    logOnAdministrator();
    return true;
}

/** Makes a database ready for a benchmark; false after a message when it cannot. */
using TPrepareDatabase = std::function<bool(QSqlDatabase &)>;

/** The schema and the reference rows of the fixture families, which generated families name. */
inline bool prepareWithReferenceRows(QSqlDatabase &db)
{
    QString error;
    const bool ok = createSchema(db, eSchemaDatabase::sdPedigree, &error)
                    && fixtures::loadFixtureFamilies(db, &error);
    if (!ok)
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
    return ok;
}

/**
 * The connection string of the pedigree database: the server started in `mariaDbDir`, or when
 * that is empty a new SQLite database in `file` made ready by `prepare`; empty after a message
 * when neither can be had.
 */
inline QString
benchConnection(const QString &mariaDbDir, const QString &file, const TPrepareDatabase &prepare)
{
    if (!mariaDbDir.isEmpty()) {
        const QString connection = mariaDbConnection(mariaDbDir);
        if (connection.isEmpty())
            std::fprintf(stderr, "no server.env in %s\n", qPrintable(mariaDbDir));
        return connection;
    }
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchMaker"));
        db.setDatabaseName(file);
        ok = db.open() && prepare(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchMaker"));
    if (!ok)
        return QString();
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

/**
 * Makes the database of the server started in `dir` ready with `prepare`, through a connection
 * of its own, before the pedigree database is opened: the opening adds tables of its own, which
 * the schema would then find there already. False after a message when it cannot.
 */
inline bool prepareServer(const QString &dir, const TPrepareDatabase &prepare)
{
    const QMap<QString, QString> values = mariaDbValues(dir);
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("benchServer"));
        db.setHostName(values.value(QStringLiteral("LINEACOR_MYSQL_HOST")));
        db.setPort(values.value(QStringLiteral("LINEACOR_MYSQL_PORT")).toInt());
        db.setDatabaseName(values.value(QStringLiteral("LINEACOR_MYSQL_DATABASE")));
        db.setUserName(values.value(QStringLiteral("LINEACOR_MYSQL_USER")));
        db.setPassword(values.value(QStringLiteral("LINEACOR_MYSQL_PASSWORD")));
        ok = db.open();
        if (!ok)
            std::fprintf(stderr, "cannot reach the server of %s\n", qPrintable(dir));
        ok = ok && prepare(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchServer"));
    return ok;
}

/**
 * Opens the pedigree database the connections file names (made ready before), prints `banner`
 * and runs the benchmarks the command line names with `current` set to the data module; 1 when
 * the database cannot be opened, else 0.
 */
inline int
runBenchmarks(int &argc, char **argv, const QString &banner, TPedigreeDataModule *&current)
{
    TPedigreeDataModule module;
    if (!module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB"))) {
        std::fprintf(stderr, "cannot open the pedigree database\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(banner));
    current = &module;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current = nullptr;
    return 0;
}

/**
 * More lines of the connections file for the folder root and the pedigree database's connection
 * string; it may also make the user's folders (the log-on follows it).
 */
using TMoreConnections = std::function<QByteArray(const QString &root, const QString &connection)>;

/**
 * A database benchmark program's run: offscreen, in a temporary folder root with settings of
 * their own (at `dbVersion` when it is given), on the server started in `mariaDbDir` or a new
 * SQLite file made ready by `prepare`, as an administrator; then as runBenchmarks. 1 when the
 * folder, the connections file or the database cannot be had. `App` is the application object
 * (QApplication for benchmarks of forms); `more` adds connections.
 */
template <class App = QGuiApplication>
inline int runInTemporaryRoot(int &argc,
                              char **argv,
                              const QString &mariaDbDir,
                              const QString &dbVersion,
                              const TPrepareDatabase &prepare,
                              const QString &banner,
                              TPedigreeDataModule *&current,
                              const TMoreConnections &more = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    folders::setFolderRoot(root.path());
    TViewAttributes settings(nullptr);
    if (!dbVersion.isEmpty())
        settings.setDBVersion(dbVersion);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    const TFreshInstance<TDBConnections> connections;
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;

    const QString connection =
        benchConnection(mariaDbDir, root.filePath(QStringLiteral("PedigreeDatabase.mdb")), prepare);
    int result = 1;
    if (!connection.isEmpty() && (mariaDbDir.isEmpty() || prepareServer(mariaDbDir, prepare))
        && useConnectionAsAdministrator(root.filePath(QStringLiteral("Stirpex.cst")),
                                        connection,
                                        more ? more(root.path(), connection) : QByteArray()))
        result = runBenchmarks(argc, argv, banner, current);
    UserDetails().fillFromLogOn(TUserRow{});
    return result;
}

} // namespace dbbench
