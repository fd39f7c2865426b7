// The Manchester and PAT scores on the generated family: the whole calculation of the menu
// action (the shared preparation, the affected relatives, their kinships, the sets and the
// scores) and the report, and the scoring alone on a family already prepared.

#include "TRiskBenchFamily.h"
#include "foundation/uAttributes.h"
#include "foundation/uKinship.h"
#include "risk/uManchester.h"

#include <QAction>

#include <benchmark/benchmark.h>

namespace {

void BM_Manchester(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setLimitToGenerationsOutput(false);
    settings().setDCISTreatment(dtAdd10);
    TManchesterRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    bool affected = false;
    for (auto _ : state) {
        QString results;
        const bool scored = model.calculateRisk(family.consultand, affected, results);
        const QStringList lines =
            manchesterReport(family.pedigree, model.scores(), family.consultand);
        benchmark::DoNotOptimize(scored);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["affected"] = double(model.scores().affectedInds.size());
    state.counters["sets"] = double(model.scores().relatedSets.size());
}
BENCHMARK(BM_Manchester)->Unit(benchmark::kMillisecond);

// The scoring alone, each time with a fresh kinship calculator (as each calculation has).
void BM_ManchesterScoring(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setDCISTreatment(dtAdd10);
    TManchesterScores scores;
    for (auto _ : state) {
        TKinshipCalculator kinship(family.pedigree);
        scores = scoreManchester(family.pedigree, family.consultand, kinship);
        benchmark::DoNotOptimize(scores.scores.data());
    }
    state.counters["affected"] = double(scores.affectedInds.size());
    state.counters["sets"] = double(scores.relatedSets.size());
}
BENCHMARK(BM_ManchesterScoring)->Unit(benchmark::kMillisecond);

} // namespace
