// The automatic layout alone on seeded generated families of 1,000 and 5,000 individuals
// (second partners, twins, cousin marriages), without stored positions and without a graph
// program. Run by hand:
//   lineacor-window-bench --benchmark_filter=...
#include "../TBenchMain.h"
#include "TGeneratedPedigree.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uPedigree.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One family per size, made once: generating it is not what is measured.
TPedigree &family(int persons)
{
    static std::map<int, std::unique_ptr<TPedigree>> families;
    auto &entry = families[persons];
    if (!entry) {
        entry = std::make_unique<TPedigree>();
        TPedigreeGenerator::fill(*entry, TPedigreeGenerator::plan(persons, 20261212));
    }
    return *entry;
}

} // namespace

static void BM_automaticLayout(benchmark::State &state)
{
    TPedigree &pedigree = family(int(state.range(0)));
    int generations = 0;
    int outOfOrder = 0;
    for (auto _ : state) {
        bool useGraph = false;
        const auto structure = TStructuredPedigree::Create(pedigree, false, useGraph, false);
        generations = structure->generationList().Count();
        benchmark::DoNotOptimize(generations);
        state.PauseTiming();
        // Neighbours whose columns came out of order (or on one column) after centring.
        outOfOrder = 0;
        for (int g = 0; g < generations; ++g) {
            const TIndList &row = structure->generationList().GetItems(g)->inds;
            for (int p = 1; p < row.Count(); ++p)
                outOfOrder += row.GetItems(p - 1)->X >= row.GetItems(p)->X;
        }
        state.ResumeTiming();
    }
    // Everyone the layout could not place (0 in these families: each hangs from a founder).
    int unplaced = 0;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        unplaced += indRelsList().getIndRel(i)->GenPos < 0;
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["generations"] = generations;
    state.counters["unplaced"] = unplaced;
    state.counters["outOfOrder"] = outOfOrder;
}
BENCHMARK(BM_automaticLayout)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksWithSettings(argc, argv);
}
