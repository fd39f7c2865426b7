#include "sources/uJetCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

namespace jetcopy {

namespace {

constexpr int kToolTimeoutMs = 120000;

struct TRun
{
    bool ok = false;
    QByteArray output;
    QString error;
};

TRun runTool(const QString &program, const QStringList &arguments)
{
    TRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted()) {
        run.error = program + QStringLiteral(" could not be started.");
        return run;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.error = program + QStringLiteral(" did not finish.");
        return run;
    }
    run.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.error = program + QStringLiteral(" failed: ")
                    + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return run;
    }
    run.ok = true;
    return run;
}

/** Runs SQL text of many statements on the SQLite file; an empty text when all ran. */
QString runScript(sqlite3 *db, const QByteArray &script)
{
    char *message = nullptr;
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return QString();
    const QString error = message ? QString::fromUtf8(message) : QStringLiteral("unknown error");
    sqlite3_free(message);
    return error;
}

} // namespace

bool isJetFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(19);
    return head.size() == 19
           && (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

QString copyFileName(const QString &jetFile, const QString &folder)
{
    return QDir(folder).filePath(QFileInfo(jetFile).completeBaseName() + QStringLiteral(".sqlite"));
}

QStringList tablesArguments(const QString &jetFile)
{
    return {QStringLiteral("-1"), jetFile};
}

QStringList schemaArguments(const QString &jetFile)
{
    return {jetFile, QStringLiteral("sqlite")};
}

QStringList exportArguments(const QString &jetFile, const QString &table)
{
    return {QStringLiteral("-I"), QStringLiteral("sqlite"), jetFile, table};
}

QString toolsMissingText()
{
    return QStringLiteral("Please install mdbtools (the programs mdb-tables, mdb-schema and "
                          "mdb-export), through which the Access database is read.");
}

TCopy sqliteCopy(const QString &jetFile, const QString &folder)
{
    TCopy copy;
    const QString target = copyFileName(jetFile, folder);
    const QFileInfo jet(jetFile);
    const QFileInfo made(target);
    if (made.isFile() && made.lastModified() >= jet.lastModified()) {
        copy.file = target;
        return copy;
    }
    const QString tables = QStandardPaths::findExecutable(QStringLiteral("mdb-tables"));
    const QString schema = QStandardPaths::findExecutable(QStringLiteral("mdb-schema"));
    const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (tables.isEmpty() || schema.isEmpty() || exporter.isEmpty()) {
        copy.toolsMissing = true;
        copy.error = toolsMissingText();
        return copy;
    }
    const TRun names = runTool(tables, tablesArguments(jetFile));
    if (!names.ok) {
        copy.error = names.error;
        return copy;
    }
    const TRun ddl = runTool(schema, schemaArguments(jetFile));
    if (!ddl.ok) {
        copy.error = ddl.error;
        return copy;
    }

    QDir().mkpath(folder);
    const QString building = target + QStringLiteral(".new");
    QFile::remove(building);
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(building);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        copy.error = QStringLiteral("The copy \"%1\" could not be made.").arg(building);
        sqlite3_close_v2(db);
        return copy;
    }
    QString error = runScript(db, "BEGIN;");
    if (error.isEmpty())
        error = runScript(db, ddl.output);
    for (const QByteArray &line : names.output.split('\n')) {
        const QString table = QString::fromUtf8(line).trimmed();
        if (!error.isEmpty())
            break;
        if (table.isEmpty())
            continue;
        const TRun rows = runTool(exporter, exportArguments(jetFile, table));
        error = rows.ok ? runScript(db, rows.output) : rows.error;
    }
    if (error.isEmpty())
        error = runScript(db, "COMMIT;");
    sqlite3_close_v2(db);
    if (!error.isEmpty()) {
        QFile::remove(building);
        copy.error = QStringLiteral("The Access database could not be copied: ") + error;
        return copy;
    }
    QFile::remove(target);
    if (!QFile::rename(building, target)) {
        QFile::remove(building);
        copy.error = QStringLiteral("The copy \"%1\" could not be put in place.").arg(target);
        return copy;
    }
    copy.file = target;
    return copy;
}

} // namespace jetcopy
