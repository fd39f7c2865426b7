// The mismatch-repair predictions over the generated family, with the shared preparation they
// follow: the proband step for the consultand, the relative step and the Marsden counting for
// every prepared row with an individual, and the lines shown.

#include "TRiskBenchFamily.h"
#include "foundation/uKinship.h"
#include "risk/uHNPCCPredictions.h"
#include "risk/uRiskPreparation.h"

#include <benchmark/benchmark.h>

namespace {

// A Wijnen result as that model writes it.
const QString kWijnenText = QStringLiteral("age = 45.00; v2 =  1.00; v3 =  1.00; risk =  0.123456");

void BM_HNPCCPredictions(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    TPedigree &pedigree = family.pedigree;
    IRiskPreparationHooks hooks;
    THNPCCCalc calc;
    TCorvish corvish;
    int relatives = 0;
    for (auto _ : state) {
        TRiskPreparedFamily prepared;
        for (std::size_t i = 0; i < kHNPCCTags.size(); ++i)
            prepared.affectedRecs[i].tag = kHNPCCTags[i];
        prepared.numDiseases = int(kHNPCCTags.size());
        bool affected = false;
        if (!prepareRiskFamily(pedigree, family.consultand, affected, prepared, hooks)) {
            state.SkipWithError("the preparation refused the consultand");
            return;
        }
        TAffectedRecs &records = prepared.affectedRecs;
        corvish.reset();
        pedigree.getSymbol(family.consultand)
            ->analysedManifestations(records, prepared.numDiseases);
        calc.probandStep(*pedigree.getSymbol(family.consultand), records);
        relatives = 0;
        for (const TRiskOutputRec &row : prepared.RiskOutputRecs) {
            const int s = row.ints[49];
            if (row.ints[0] < 0 || s < 0 || s >= pedigree.numSymbols())
                continue;
            pedigree.getSymbol(s)->analysedManifestations(records, prepared.numDiseases);
            const int code =
                hnpccRelationCode(prepared.kinship->relationshipDegree(s, family.consultand));
            calc.relativeStep(code, records);
            corvish.count(records);
            ++relatives;
        }
        benchmark::DoNotOptimize(hnpccPredictionLines(calc, corvish, kWijnenText));
    }
    state.counters["rows"] = double(relatives);
}
BENCHMARK(BM_HNPCCPredictions)->Unit(benchmark::kMillisecond);

} // namespace
