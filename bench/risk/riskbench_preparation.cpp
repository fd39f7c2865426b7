// The shared preparation alone (goal: 200 ms in Release on one core), with the generation limit
// off and on, and the reading of the recorded BRCA results that several models add to it.

#include "TRiskBenchFamily.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "risk/uRiskPreparation.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void BM_RiskPreparation(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setLimitToGenerationsOutput(state.range(0) != 0);
    settings().setGenerationsLimit(3);
    TRiskPreparedFamily prepared;
    prepared.affectedRecs[0].tag = 301;
    prepared.affectedRecs[1].tag = 302;
    IRiskPreparationHooks hooks;
    bool affected = false;
    for (auto _ : state) {
        const bool prepared_ =
            prepareRiskFamily(family.pedigree, family.consultand, affected, prepared, hooks);
        benchmark::DoNotOptimize(prepared_);
    }
    state.counters["rows"] = double(prepared.RiskOutputRecs.size());
    state.counters["supplied"] = double(prepared.addedParents.size());
    state.counters["kept"] =
        double(std::count_if(prepared.RiskOutputRecs.begin(),
                             prepared.RiskOutputRecs.end(),
                             [](const TRiskOutputRec &row) { return row.ints[0] != -1; }));
}
BENCHMARK(BM_RiskPreparation)
    ->ArgName("generationLimit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_RiskTestResults(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    TPedigreeDataModule *module = PedigreeDataModule();
    static int pedigreeID = 700;
    if (!module
        || !riskbench::storeRiskBenchResults(
            module->PedigreeDBConnection.database(), family, ++pedigreeID)) {
        state.SkipWithError("no pedigree database");
        return;
    }
    std::vector<TRiskOutputRec> rows(std::size_t(family.pedigree.numSymbols()));
    const QStringList names{QStringLiteral("BRCA1"), QStringLiteral("BRCA2")};
    for (auto _ : state)
        addTestResults(family.pedigree, rows, 20, names);
    state.counters["results"] = double(family.brcaResults.size());
}
BENCHMARK(BM_RiskTestResults)->Unit(benchmark::kMillisecond);

} // namespace
