#pragma once

// What the benchmarks on a family with a user database share: a presenter that answers the
// forms, the user tables of the family and the user database beside the pedigree database.

#include "database/uNewInstallation.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uDatabaseSchema.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigreeWriter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

namespace dbbench {

/** Answers every modal form with what the running benchmark wants done in it. */
class TBenchPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrOk; }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &dialog) override { return answer ? answer(dialog) : mrCancel; }

    std::function<int(QDialog &)> answer;
};

/**
 * A stored family loaded as the window loads it, with its writer in place, a disease key and a
 * marker box of its own; its lock is released when it goes.
 */
class TLoadedFamily
{
public:
    explicit TLoadedFamily(TPedigreeDataModule *module)
        : source(&owner, module)
    {}
    ~TLoadedFamily()
    {
        source.clearPedigreeLock(pedigree.DBPedigreeID());
        pedigree.FreeObjects();
    }
    /** Loads the family of that number; false when it could not be loaded. */
    bool load(const QString &number)
    {
        QString info = number;
        bool boxSet = false;
        return source.getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false) == 0;
    }

    QObject owner;
    TPedigreeDBSource source;
    TPedigreeDBWriter writer{source};
    TScopedInstance<IPedigreeWriter> writerInPlace{writer};
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    TPedigree pedigree;
};

/** User tables of five fields each, one row per stored individual of the family. */
inline bool fillUserTables(QSqlDatabase db, const TPedigree &pedigree, const QStringList &tables)
{
    QSqlQuery q(db);
    const QString text = db.driverName() == QLatin1String("QMYSQL") ? QStringLiteral("VARCHAR(60)")
                                                                    : QStringLiteral("TEXT");
    if (!db.transaction())
        return false;
    for (const QString &table : tables) {
        const QString name = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (AccessionNo INTEGER, PedigreeID INTEGER, "
                                   "VisitNote %2, Grade INTEGER, Outcome %2, Clinician %2, "
                                   "Measure DOUBLE PRECISION)")
                        .arg(name, text))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
        q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?)").arg(name));
        for (int s = 0; s < pedigree.numSymbols(); ++s) {
            q.addBindValue(pedigree.getSymbol(s)->getDBID(PedigreeDB).toInt());
            q.addBindValue(pedigree.DBPedigreeID());
            q.addBindValue(QStringLiteral("seen in clinic %1").arg(s % 40));
            q.addBindValue(s % 5);
            q.addBindValue(s % 3 == 0 ? QStringLiteral("stable") : QStringLiteral("follow-up"));
            q.addBindValue(QStringLiteral("Dr %1").arg(s % 17));
            q.addBindValue(1.5 * (s % 90));
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
    }
    return db.commit();
}

/**
 * The connections-file lines of the user database: a file of its own beside the pedigree
 * database, or the server's database for both. The user's folders are made first.
 */
inline QByteArray userDatabaseBeside(const QString &root, const QString &connection)
{
    UserDetails().Create();
    QString userConnection = connection;
    if (!connection.contains(QLatin1String("MSDASQL"))) {
        const QString file = root + QStringLiteral("/userPedigreeData.mdb");
        if (!createEmbeddedDatabase(file, eSchemaDatabase::sdUser))
            std::fprintf(stderr, "cannot make the user database\n");
        userConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    }
    return QByteArray("UserDB\r\n") + userConnection.toUtf8() + "\r\n";
}

} // namespace dbbench
