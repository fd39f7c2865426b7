// Haplotypes of a stored family built and written to the pedigree database. Run by hand:
//   lineacor-markers-bench [--mariadb=DIR] [--benchmark_filter=...]
// Goal on one core: a generated family of 1,000 with 20 markers each built with crossing over,
// the founder colours given and every individual's alleles written, in one transaction of a new
// SQLite database, under 1 s (5,000 reported). With --mariadb the family is stored on the
// loopback MariaDB server that tests/support/mariadb-test-server.sh started in DIR instead.

#include "TDatabaseBench.h"
#include "TDrawingFixtures.h"
#include "TGeneratedPedigree.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uClock.h"
#include "model/uGeneticMarkers.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TPedigreeDataModule *gModule = nullptr;
int gStored = 0;
constexpr int kMarkers = 20;

/** The reference rows, and the generated markers' own rows (ids 1 to 20). */
bool prepareWithMarkers(QSqlDatabase &db)
{
    if (!dbbench::prepareWithReferenceRows(db))
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, "
                                  "Rank, NumAlleles) VALUES (?, ?, '1', ?, 8)"));
    for (int m = 1; m <= kMarkers; ++m) {
        insert.addBindValue(m);
        insert.addBindValue(QStringLiteral("G1S%1").arg(m));
        insert.addBindValue(m);
        if (!insert.exec())
            return false;
    }
    return true;
}

} // namespace

static void BM_makeGeneralHaplotypesStored(benchmark::State &state)
{
    const int persons = int(state.range(0));
    TFreshInstance<TManifestations> key;
    TPedigree pedigree;
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, 20261214u));
    pedigree.ClearDBIDs(false);
    addGeneratedMarkers(pedigree, kMarkers, 20261214u, false);
    pedigree.setPedigreeNumber(QStringLiteral("M%1-%2").arg(persons).arg(++gStored));
    if (!dbbench::storeNewFamily(gModule, pedigree)) {
        state.SkipWithError("the family could not be stored");
        return;
    }
    settings().setChromosomeOrSet(QStringLiteral("1"));
    QObject owner;
    TPedigreeDBSource source(&owner, gModule);
    TPedigreeDBWriter writer(source);
    TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    pedigree.loadCurrentMarkers();
    TFixedRandomSeed seed(1214);
    for (auto _ : state) {
        state.PauseTiming();
        resetOriginColours();
        state.ResumeTiming();
        pedigree.makeHaplotypes(ehGeneral);
    }
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["markers shown"] = pedigree.CurrentMarkers().size();
}
BENCHMARK(BM_makeGeneralHaplotypesStored)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        prepareWithMarkers,
        QStringLiteral("Haplotypes written to %1").arg(mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
        gModule);
}
