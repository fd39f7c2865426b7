// The BayesMendel request for the consultand of a family of 5,000 (goal: 250 ms in Release on
// one core): the relatives with their degrees, numbers and relationship codes, the SNOMED codes
// of the family's diseases read from the pedigree database, and the document's text.

#include "TRiskBenchFamily.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSnomedCodeQuery.h"
#include "foundation/uClock.h"
#include "risk/uBayesMendelRequest.h"

#include <benchmark/benchmark.h>

namespace {

/**
 * The rest of what the request carries, seeded: tumour markers, MSI and mismatch-repair results
 * for some of those with a cancer, heights and weights for some, and twins marked as identical.
 */
void addWebRiskInformation(riskbench::TRiskBenchFamily &family)
{
    TSeededDraws draws(0x7eb);
    const eMrkrValues values[] = {mvPositive, mvNegative};
    for (int i = 0; i < family.pedigree.numSymbols(); ++i) {
        TSymbol &symbol = *family.pedigree.getSymbol(i);
        TRiskInfoRec &risk = symbol.RiskInfoRec();
        if (symbol.numManifestations() > 0 && draws.below(4) == 0) {
            risk.setER(values[draws.below(2)]);
            risk.setPR(values[draws.below(2)]);
            risk.setHER2(values[draws.below(2)]);
        }
        if (symbol.numManifestations() > 0 && draws.below(10) == 0) {
            risk.setMSI(values[draws.below(2)]);
            risk.setMLH1(values[draws.below(2)]);
            risk.setMSH2(values[draws.below(2)]);
            risk.setMSH6(values[draws.below(2)]);
        }
        if (draws.below(5) == 0) {
            risk.setHeight(1.5f + float(draws.below(45)) / 100);
            risk.setWeight(50.0f + float(draws.below(60)));
        }
        if (symbol.TwinID() >= 0 && draws.coin())
            symbol.setPregnancyType(Identical_Twin);
    }
}

void BM_BayesMendelRequest(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family, int(state.range(0)));
    addWebRiskInformation(family);
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module) {
        state.SkipWithError("no pedigree database");
        return;
    }
    const TFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 5)));
    const int calculand = family.consultand;
    qsizetype size = 0;
    int relatives = 0;
    for (auto _ : state) {
        std::vector<TShortIndRec> records = buildRelativeList(family.pedigree, calculand);
        renumberRelatives(records, calculand);
        setRelationshipCodes(records, family.pedigree, calculand);
        TBayesMendelRequestInput input{QStringLiteral("Lineacor"), clockNow(), {}};
        QString error;
        if (!readSnomedCodes(module->PedigreeDBConnection,
                             familyDiseaseIDs(family.pedigree),
                             input.codes,
                             error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        const QString request = buildHL7Request(family.pedigree, calculand, records, input);
        benchmark::DoNotOptimize(request.constData());
        size = request.size();
        relatives = int(records.size());
    }
    state.counters["individuals"] = double(relatives);
    state.counters["characters"] = double(size);
}
// A clinic's family of some hundred beside the goal's 5,000.
BENCHMARK(BM_BayesMendelRequest)
    ->ArgName("persons")
    ->Arg(5000)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
