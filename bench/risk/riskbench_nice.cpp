// The NICE referral guidance as the menu runs it, on the generated family of 5,000: the shared
// preparation, the analysis of every relative, the mutation statement on the pedigree database
// and the flowchart. With the family's BRCA results stored, a positive one ends the flowchart at
// its first step; without them every step runs, the unusual cancers over all blood relatives.

#include "TRiskBenchFamily.h"
#include "database/uPedigreeDataModule.h"
#include "risk/uNiceGuidelines.h"

#include <QAction>

#include <benchmark/benchmark.h>

namespace {

void BM_NiceGuidelines(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module) {
        state.SkipWithError("no pedigree database");
        return;
    }
    // Ids of their own, apart from the other models' cases, so that each run stores afresh.
    static int pedigreeID = 800;
    ++pedigreeID;
    const bool withResults = state.range(0) != 0;
    if (withResults) {
        if (!riskbench::storeRiskBenchResults(
                module->PedigreeDBConnection.database(), family, pedigreeID)) {
            state.SkipWithError("the results could not be stored");
            return;
        }
    } else {
        family.pedigree.setDBPedigreeID(pedigreeID);
    }

    TNiceGuidelines model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    QString recommendation;
    for (auto _ : state) {
        recommendation.clear();
        bool affected = false;
        const bool done = model.calculateRisk(family.consultand, affected, recommendation);
        benchmark::DoNotOptimize(done);
    }
    state.counters["genetics"] =
        recommendation.contains(QLatin1String("Clinical Genetics")) ? 1 : 0;
    state.counters["results"] = withResults ? double(family.brcaResults.size()) : 0;
}
BENCHMARK(BM_NiceGuidelines)
    ->ArgName("storedResults")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
