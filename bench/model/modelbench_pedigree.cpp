// Benchmarks of the family in memory on seeded generated pedigrees of 1,000 and 5,000
// individuals (second partners, twins, cousin marriages, database ids). Run by hand:
//   lineacor-model-bench --benchmark_filter=...
#include "../TBenchMain.h"
#include "TGeneratedPedigree.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uFolders.h"
#include "model/uDrawingStrings.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct TBenchFamily
{
    std::unique_ptr<TPedigree> pedigree;
    TGeneratedPedigree links;
};

// One family per size, made once: generating it is not what is measured.
TBenchFamily &family(int persons)
{
    static std::map<int, TBenchFamily> families;
    TBenchFamily &entry = families[persons];
    if (!entry.pedigree) {
        entry.pedigree = std::make_unique<TPedigree>();
        entry.links =
            TPedigreeGenerator::fill(*entry.pedigree, TPedigreeGenerator::plan(persons, 20261212));
    }
    return entry;
}

} // namespace

// The loader's linking: every individual finds its mother and father by their database ids.
static void BM_linkEveryIndividualByDatabaseID(benchmark::State &state)
{
    TBenchFamily &f = family(int(state.range(0)));
    TPedigree &pedigree = *f.pedigree;
    const int n = pedigree.numSymbols();
    int linked = 0;
    for (auto _ : state) {
        linked = 0;
        for (int i = 0; i < n; ++i) {
            const int self = pedigree.symbolIndexFromDBID(f.links.dbID[std::size_t(i)], true);
            const int mum =
                f.links.motherDBID[std::size_t(i)] >= 0
                    ? pedigree.symbolIndexFromDBID(f.links.motherDBID[std::size_t(i)], true)
                    : -1;
            const int dad =
                f.links.fatherDBID[std::size_t(i)] >= 0
                    ? pedigree.symbolIndexFromDBID(f.links.fatherDBID[std::size_t(i)], true)
                    : -1;
            TSymbol *sym = pedigree.getSymbol(self);
            sym->setMumID(mum);
            sym->setDadID(dad);
            linked += (mum >= 0) + (dad >= 0);
        }
        benchmark::DoNotOptimize(linked);
    }
    state.counters["individuals"] = n;
    state.counters["links"] = linked;
}
BENCHMARK(BM_linkEveryIndividualByDatabaseID)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The risk models' restriction: relatives within 50 degrees of the youngest individual.
static void BM_limitGenerationsOutputForAnalysis(benchmark::State &state)
{
    TPedigree &pedigree = *family(int(state.range(0))).pedigree;
    settings().setLimitToGenerationsOutput(true);
    std::vector<int> nums(std::size_t(pedigree.numSymbols()));
    TSymbol *youngest = pedigree.getSymbol(pedigree.numSymbols() - 1);
    for (auto _ : state) {
        pedigree.limitGenerationsOutput(youngest, nums, 50, true, spBoth);
        benchmark::DoNotOptimize(nums.data());
    }
    int marked = 0;
    for (int i : nums)
        marked += i >= 0;
    state.counters["marked"] = marked;
}
BENCHMARK(BM_limitGenerationsOutputForAnalysis)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// The text items of every individual, measured on an image canvas, as a drawing makes them.
static void BM_addStringsForAllIndividualsOnImage(benchmark::State &state)
{
    TPedigree &pedigree = *family(int(state.range(0))).pedigree;
    QImage image(2000, 1500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    std::vector<std::unique_ptr<TDrawingString>> items;
    for (auto _ : state) {
        items.clear();
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            pedigree.getSymbol(i)->addStrings(canvas, i, &items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = double(items.size());
}
BENCHMARK(BM_addStringsForAllIndividualsOnImage)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksWithSettings(argc, argv);
}
