// The VAZERA source on a generated patient with 2,000 relatives and 4,000 diagnoses among them,
// kept in an SQLite VAZERA file: the whole load from getPedigree to its result, reading the
// patient, the relatives and their diagnoses, linking them and storing every row (goal into
// SQLite: under 1 s).

#include "TSourcesBench.h"
#include "TVAZERAFixture.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"
#include "sources/uVAZERA.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

const QString kPatient = QStringLiteral("BIG1");

/** The file number of the n-th load: each load stores a family of a number not taken yet. */
QString fileNumber(int load)
{
    return QStringLiteral("BIG-%1").arg(load);
}

/** Answers the patient's VAZERA ID. */
class TBenchIDForm final : public IVAZERAIDForm
{
public:
    bool ask(QObject *, QString &vazeraID, QString &) override
    {
        vazeraID = kPatient;
        return true;
    }
};

/**
 * The VAZERA file of the generated patient in a temporary folder, named by the "VAZERADB"
 * connection while it lives, and the VAZERA source over it and the bench's pedigree database.
 */
class TVAZERABench final : public sourcesbench::TClinicBench
{
public:
    explicit TVAZERABench(int relatives)
    {
        fIndividuals = relatives + 1;
        fFile = fFolder.filePath(QStringLiteral("vazera.mdb"));
        const QString name = QStringLiteral("vazera-bench");
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(fFile);
            fReady = fFolder.isValid() && db.open() && vazerafixture::makeTables(db, &error)
                     && vazerafixture::addLargePatient(db, kPatient, relatives, 2 * relatives,
                                                       &error)
                     && renumber(db, QStringLiteral("BIG"), fileNumber(1));
        }
        QSqlDatabase::removeDatabase(name);
        if (!fReady)
            std::fprintf(stderr, "cannot make the VAZERA file: %s\n", qPrintable(error));
        setConnection(vazerafixture::jetConnection(fFile));
        TPedigreeDBSource *database = &fDatabase;
        fSource.emplace(&fOwner, sourcesbench::gModule, [database] { return database; });
    }
    ~TVAZERABench() { setConnection(QString()); }

    sourcesbench::TBenchLoad load() { return sourcesbench::sourceLoad(*fSource, 335); }
    /** Gives the patient the next file number, which the pedigree database has not stored. */
    bool readyNext()
    {
        const QString name = QStringLiteral("vazera-bench-next");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(fFile);
            done = db.open() && renumber(db, fileNumber(fLoad), fileNumber(fLoad + 1));
        }
        QSqlDatabase::removeDatabase(name);
        ++fLoad;
        return done;
    }

private:
    static bool renumber(const QSqlDatabase &db, const QString &from, const QString &to)
    {
        QSqlQuery update(db);
        if (!update.prepare(QStringLiteral("UPDATE MasterPatientTable SET FileNo = ? WHERE "
                                           "FileNo = ?")))
            return false;
        update.addBindValue(to);
        update.addBindValue(from);
        return update.exec();
    }
    static void setConnection(const QString &text)
    {
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))]
            .connectionStr = text;
    }

    QString fFile;
    int fLoad = 1;
    TBenchIDForm fForm;
    TScopedInstance<IVAZERAIDForm> fFormInPlace{fForm};
    std::optional<TVAZERASource> fSource;
};

// The whole load: the connection, the patient, the relatives and their diagnoses walked
// together, the family linked and every row stored in the pedigree database in one
// transaction.
void BM_VAZERALoadStored(benchmark::State &state)
{
    sourcesbench::timeNewLoadsOf<TVAZERABench>(state);
}
BENCHMARK(BM_VAZERALoadStored)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
