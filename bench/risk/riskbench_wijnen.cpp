// The Wijnen estimate on the generated family: the whole calculation (the shared preparation and
// the walk over every individual) and the estimate alone.

#include "TRiskBenchFamily.h"
#include "foundation/uAttributes.h"
#include "risk/uWijsnen.h"

#include <QAction>

#include <benchmark/benchmark.h>

namespace {

void BM_Wijnen(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setLimitToGenerationsOutput(false);
    TWijnenRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    bool affected = false;
    QString results;
    for (auto _ : state) {
        const bool estimated = model.calculateRisk(family.consultand, affected, results);
        benchmark::DoNotOptimize(estimated);
    }
    if (results.isEmpty())
        state.SkipWithError("nobody with colorectal cancer");
}
BENCHMARK(BM_Wijnen)->Unit(benchmark::kMillisecond);

void BM_WijnenEstimate(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    for (auto _ : state) {
        const std::optional<TWijnenEstimate> estimate = wijnenEstimate(family.pedigree);
        benchmark::DoNotOptimize(estimate);
    }
}
BENCHMARK(BM_WijnenEstimate)->Unit(benchmark::kMillisecond);

} // namespace
