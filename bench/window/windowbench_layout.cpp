// The automatic layout alone on seeded generated families of 1,000 and 5,000 individuals
// (second partners, twins, cousin marriages) and on the deep family below, without stored
// positions and without a graph program, with the drawing's width per individual. Beside it, the
// layout through the graph program dot (when GraphViz is installed) on the deep family of about
// 2,500 individuals with a cousin marriage in every generation and 225 second partners: the DOT
// text, dot's run and the rows read back. BM_automaticLayoutManyLoops lays out the deeper knot of
// 36 generations where cousins of three degrees marry, some across two generations, and men and
// women have several partners. Run by hand:
//   lineacor-window-bench --benchmark_filter=...
#include "../TBenchMain.h"
#include "TGeneratedPedigree.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uPedigreeGraph.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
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

// The deep family of about 2,500 individuals, made once.
TPedigree &deepFamily()
{
    static TPedigree pedigree;
    if (pedigree.numSymbols() == 0)
        TPedigreeGenerator::fillDeepCousinFamily(pedigree, 20261213u);
    return pedigree;
}

// The 36-generation family of many loops, made once.
TPedigree &manyLoopsFamily()
{
    static TPedigree pedigree;
    if (pedigree.numSymbols() == 0)
        TPedigreeGenerator::fillDeepFamilyOfManyLoops(pedigree, 20261213u);
    return pedigree;
}

// The automatic layout timed on a family without a graph program (an empty folder holds no
// dot), with its counters: the rows' order after centring and the drawing's size in pixels.
void timeAutomaticLayout(benchmark::State &state, TPedigree &pedigree)
{
    QTemporaryDir noPrograms;
    settings().getAnalysis(eaDot).setLocation(noPrograms.path() + QLatin1Char('/'));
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
    // The drawing's extent from the columns and rows written to the symbols, in pixels at
    // the default scale (a grid unit is the separation unit, in tenths of a pixel).
    const TSymbolExtent extent = symbolExtent(pedigree);
    const double unit = settings().SeparationUnits() / 10.0;
    const double diameter = 2 * settings().symRadius() / 10.0;
    const double width = extent.isEmpty() ? 0 : extent.width() * unit + diameter;
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["generations"] = generations;
    state.counters["unplaced"] = unplaced;
    state.counters["outOfOrder"] = outOfOrder;
    state.counters["widthPerPerson"] = width / std::max(pedigree.numSymbols(), 1);
    state.counters["heightPx"] = extent.isEmpty() ? 0 : extent.height() * unit + diameter;
}

} // namespace

static void BM_automaticLayout(benchmark::State &state)
{
    timeAutomaticLayout(state, family(int(state.range(0))));
}
BENCHMARK(BM_automaticLayout)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_automaticLayoutDeepFamily(benchmark::State &state)
{
    timeAutomaticLayout(state, deepFamily());
}
BENCHMARK(BM_automaticLayoutDeepFamily)->Unit(benchmark::kMillisecond);

static void BM_automaticLayoutManyLoops(benchmark::State &state)
{
    timeAutomaticLayout(state, manyLoopsFamily());
}
BENCHMARK(BM_automaticLayoutManyLoops)->Unit(benchmark::kMillisecond);

static void BM_graphLayoutDeepFamily(benchmark::State &state)
{
    settings().getAnalysis(eaDot).setLocation(QStringLiteral("/usr/bin/"));
    if (!settings().getAnalysis(eaDot).isAvailable()) {
        state.SkipWithError("GraphViz is not installed");
        return;
    }
    TPedigree &pedigree = deepFamily();
    TFreshInstance<TStructuredPedigree::TPlainLayoutSource> dot(
        TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
    int generations = 0;
    bool usedGraph = false;
    for (auto _ : state) {
        usedGraph = true;
        const auto structure = TStructuredPedigree::Create(pedigree, false, usedGraph, false);
        generations = structure->generationList().Count();
        benchmark::DoNotOptimize(generations);
    }
    if (!usedGraph)
        state.SkipWithError(qPrintable(lastLayoutDotFailure().reason));
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["generations"] = generations;
}
BENCHMARK(BM_graphLayoutDeepFamily)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runBenchmarksWithSettings(argc, argv);
}
