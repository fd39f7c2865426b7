#include "database/interfaces.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uRegistration.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>
#include <exception>
#include <vector>

namespace {

/** The schema version the database says it has; empty when it cannot be read (reported). */
QString databaseVersion(TDataConnection &connection)
{
    TStatementResult version =
        connection.run(QStringLiteral("SELECT DBVersion FROM DatabaseInformation;"));
    if (!version) {
        showDBErrors(connection.connection());
        return QString();
    }
    return version.query.next() ? version.query.value(0).toString().trimmed() : QString();
}

/**
 * Writes the lines as the file, each statement ended by ";" on a line of its own, readable by
 * its owner only. False with the reason when it could not be written; an earlier file stays.
 */
bool saveLines(const QString &path, const QStringList &lines, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text;
    for (const QString &line : lines) {
        text += line.toUtf8();
        if (!line.startsWith(QLatin1String("--")) && !line.trimmed().endsWith(QLatin1Char(';')))
            text += ';';
        text += '\n';
    }
    if (file.write(text) != text.size() || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

/** An individual's ids in the databases other than the pedigree database. */
using TOtherSystemIDs = std::array<QString, enumCount<TDBs>>;

std::vector<TOtherSystemIDs> otherSystemIDs(const TPedigree &pedigree)
{
    std::vector<TOtherSystemIDs> ids(std::size_t(pedigree.numSymbols()));
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        for (std::size_t db = 0; db < enumCount<TDBs>; ++db)
            if (TDBs(db) != PedigreeDB && TDBs(db) != userDB)
                ids[std::size_t(i)][db] = pedigree.getSymbol(i)->getDBID(TDBs(db));
    return ids;
}

void restoreOtherSystemIDs(TPedigree &pedigree, const std::vector<TOtherSystemIDs> &ids)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        for (std::size_t db = 0; db < enumCount<TDBs>; ++db)
            if (!ids[std::size_t(i)][db].isEmpty())
                pedigree.getSymbol(i)->setDBID(TDBs(db), ids[std::size_t(i)][db]);
}

void tellReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

/**
 * Takes the name of the next copy of the number in the folder by making it, empty: the number
 * made safe for file names + ".sql" for the first, else that name with " (n)" before ".sql", n
 * one above the highest there. Empty with the reason when no file can be made there.
 */
QString takeNextCopyName(const QString &folder, const QString &number, QString *reason)
{
    const QDir dir(folder);
    const QString base = safeFileName(number);
    const QRegularExpression later(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(base) + QStringLiteral(" \\(([0-9]+)\\)\\.sql")));
    int highest = 0;
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name == base + QStringLiteral(".sql"))
            highest = qMax(highest, 1);
        else if (const QRegularExpressionMatch match = later.match(name); match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    for (int n = highest + 1;; ++n) {
        const QString path = dir.filePath(
            n == 1 ? base + QStringLiteral(".sql") : QStringLiteral("%1 (%2).sql").arg(base).arg(n));
        // Made only where no file has the name, so that two copies kept at once never share it.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists()) {
            tellReason(reason, file.errorString());
            return QString();
        }
    }
}

/** Writes the family of the number as the file of statements at the path. */
bool writeFamilyFile(TDataConnection &pedigreeConnection,
                     const QString &number,
                     const QString &path,
                     QString *reason)
{
    // The schema version heads the file as a comment, so that the file runs as it is.
    QStringList lines{QStringLiteral("-- DBVersion ") + databaseVersion(pedigreeConnection)};
    // The server's statements are written for sessions that read a backslash in a literal as
    // text, as the library's own sessions do; the file says so for the session that runs it.
    if (pedigreeConnection.dialect())
        lines << pedigreeConnection.dialect()->scriptSessionStatements();

    // Bound to another database, the source tells the module its kind until the file is done.
    const TPedigreeDataModule::TToldKindKept kindKept(PedigreeDataModule());
    QObject owner;
    TPedigreeDBSource source(&owner);
    source.SetPedigreeConnection(pedigreeConnection);
    TTemporaryPedigree pedigree;
    pedigree->setPedigreeNumber(number);
    // Read only, so that reading it takes no lock: writing the file changes no database.
    pedigree->setIsReadOnlyPedigree(true);
    try {
        QString info = number;
        bool boxSet = false;
        if (source.getPedigree(601, *pedigree, info, TCheckDBPedigree(), boxSet, false) != 0
            || pedigree->DBPedigreeID() < 0) {
            tellReason(reason,
                       QStringLiteral("Pedigree ") + number
                           + QStringLiteral(" could not be read from the database."));
            return false;
        }
        // Only written out, never stored here: a family open elsewhere is written all the same.
        pedigree->setIsReadOnlyPedigree(false);
        // The drawn partnerships, which the statements write, come from a layout of the family.
        const TCopyWindowServices *window = TScopedInstance<TCopyWindowServices>::installed();
        if (!window || !window->rebuildLayout) {
            tellReason(reason,
                       QStringLiteral("The family's partnerships cannot be laid out without the "
                                      "pedigree window."));
            return false;
        }
        window->rebuildLayout(*pedigree);
        // Every row is written as a new one: the statements rebuild the family elsewhere. The
        // individuals' links to the records of the other systems stay.
        const std::vector<TOtherSystemIDs> links = otherSystemIDs(*pedigree);
        const int storedID = pedigree->DBPedigreeID();
        QStringList storedIDs;
        for (int i = 0; i < pedigree->numSymbols(); ++i)
            storedIDs << pedigree->getSymbol(i)->getDBID(PedigreeDB).trimmed();
        pedigree->ClearDBIDs(false);
        restoreOtherSystemIDs(*pedigree, links);
        QStringList statements;
        if (source.createPedigreeInDB(*pedigree, true, true, &statements, true) != cpOK
            || statements.isEmpty()) {
            tellReason(reason, QStringLiteral("The pedigree's row could not be written out."));
            return false;
        }
        statements.removeFirst(); // the new family's id, no statement
        lines += statements;
        pedigree->PrepareForCopy();
        statements.clear();
        bool collected = source.saveSQLPedigree(*pedigree, statements);
        lines += statements;
        // The pass writes the family as the loader gives it, which is not always as it is
        // stored (the family's row with its comment's marks, an empty note, a partnership of a
        // hidden partner, an empty value): the rows follow as the database holds them, so that
        // the file gives the family back whole.
        if (collected) {
            QHash<QString, QString> individual;
            for (int i = 0; i < pedigree->numSymbols() && i < storedIDs.size(); ++i) {
                const QString rebuilt = pedigree->getSymbol(i)->getDBID(PedigreeDB).trimmed();
                if (!storedIDs[i].isEmpty() && !rebuilt.isEmpty())
                    individual.insert(storedIDs[i], rebuilt);
            }
            statements.clear();
            try {
                appendFamilyRowsAsStored(pedigreeConnection,
                                         source,
                                         storedID,
                                         pedigree->DBPedigreeID(),
                                         individual,
                                         statements);
                lines += statements;
            } catch (const TDatabaseError &) {
                collected = false; // reported
            }
        }
        if (!collected) {
            tellReason(reason, QStringLiteral("The family could not be written out."));
            return false;
        }
    } catch (const std::exception &) {
        // What was collected so far is kept for the user to see; the failure goes on.
        saveLines(path, lines, nullptr);
        throw;
    }
    return saveLines(path, lines, reason);
}

} // namespace

bool writePedigreeSQLFile(TDataConnection &pedigreeConnection,
                          const QString &number,
                          const QString &folder,
                          QString *fileName,
                          QString *reason)
{
    const QString path = QDir(folder).filePath(safeFileName(number) + QStringLiteral(".sql"));
    if (fileName)
        *fileName = path;
    return writeFamilyFile(pedigreeConnection, number, path, reason);
}

bool keepPedigreeSQLCopy(TDataConnection &pedigreeConnection,
                         const QString &number,
                         const QString &folder,
                         QString *fileName,
                         QString *reason)
{
    const QString path = takeNextCopyName(folder, number, reason);
    if (fileName)
        *fileName = path;
    if (path.isEmpty())
        return false;
    bool written = false;
    try {
        written = writeFamilyFile(pedigreeConnection, number, path, reason);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    if (!written)
        QFile::remove(path);
    return written;
}
