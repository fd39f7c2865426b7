// Merlin's files on a generated family with 20 typed markers each: the three input files
// written, and the haplotype file the stand-in program wrote for them read back.
#include "TGeneratedPedigree.h"
#include "model/uGeneticMarkers.h"
#include "model/uMerlin.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kMarkers = 20;

struct TMerlinFamily
{
    std::unique_ptr<TPedigree> pedigree;
    QStringList markers;
    QTemporaryDir folder;
    QStringList haplotypes;
};

// One family per size with its stand-in output, made once: neither is what is measured.
TMerlinFamily &family(int persons)
{
    static std::map<int, TMerlinFamily> families;
    TMerlinFamily &entry = families[persons];
    if (entry.pedigree)
        return entry;
    entry.pedigree = std::make_unique<TPedigree>();
    TPedigreeGenerator::fill(*entry.pedigree, TPedigreeGenerator::plan(persons, 20261214));
    entry.pedigree->setPedigreeNumber(QStringLiteral("BENCH-1"));
    for (int m = 1; m <= kMarkers; ++m)
        entry.markers << QStringLiteral("D7S%1").arg(m);
    QRandomGenerator random(7);
    for (int i = 0; i < entry.pedigree->numSymbols(); ++i)
        for (const QString &name : entry.markers)
            entry.pedigree->getSymbol(i)->Markers().AddMarker(name,
                                                              QStringLiteral("7"),
                                                              random.bounded(1, 12),
                                                              0,
                                                              0,
                                                              random.bounded(1, 12),
                                                              0,
                                                              0,
                                                              0,
                                                              0,
                                                              0,
                                                              0,
                                                              0,
                                                              0,
                                                              1,
                                                              true);
    const QString folder = entry.folder.path() + QLatin1Char('/');
    merlin::writeInputFiles(*entry.pedigree, entry.markers, QStringLiteral("7"), folder);
    QProcess standIn;
    standIn.setWorkingDirectory(folder);
    standIn.setStandardOutputFile(folder + merlin::kReportFile);
    standIn.start(QStringLiteral(LINEACOR_MERLIN_STANDIN), merlin::arguments(folder));
    standIn.waitForFinished(-1);
    entry.haplotypes = merlin::readLines(folder + merlin::kHaplotypeFile).value_or(QStringList());
    return entry;
}

} // namespace

static void BM_merlinFilesWrittenAndHaplotypesRead(benchmark::State &state)
{
    TMerlinFamily &f = family(int(state.range(0)));
    if (f.haplotypes.isEmpty()) {
        state.SkipWithError("the stand-in wrote no haplotype file");
        return;
    }
    const QString folder = f.folder.path() + QLatin1Char('/');
    for (auto _ : state) {
        merlin::writeInputFiles(*f.pedigree, f.markers, QStringLiteral("7"), folder);
        const QStringList lines = merlin::readLines(folder + merlin::kHaplotypeFile).value();
        benchmark::DoNotOptimize(merlin::readHaplotypes(*f.pedigree, f.markers, lines));
    }
    state.counters["individuals"] = f.pedigree->numSymbols();
    state.counters["haplotype lines"] = double(f.haplotypes.size());
}
BENCHMARK(BM_merlinFilesWrittenAndHaplotypesRead)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
