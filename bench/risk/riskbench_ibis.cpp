// The IBIS calculator's family file for the consultand of the generated family, with the shared
// preparation it runs first (the generation limit off, as the hand-over has it), in both layouts.
// The calculator is not started.

#include "TRiskBenchFamily.h"
#include "foundation/uAttributes.h"
#include "risk/uIBIS.h"
#include "risk/uRiskPreparation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_IBISFile(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setLimitToGenerationsOutput(false);
    settings().setDCISTreatment(dtAdd10);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("VantiroFamily.txt"));
    TIBISFileOptions options;
    options.version = int(state.range(0));
    options.dcisTreatment = dtAdd10;
    options.isAshkenazi = [](int ethnicity) { return ethnicity == riskbench::kAshkenaziEthnicity; };
    IRiskPreparationHooks hooks;
    qint64 bytes = 0;
    for (auto _ : state) {
        TRiskPreparedFamily prepared;
        prepared.affectedRecs[0].tag = 301;
        prepared.affectedRecs[1].tag = 302;
        prepared.affectedRecs[2].tag = 304;
        prepared.numDiseases = 3;
        bool affected = false;
        if (!prepareRiskFamily(family.pedigree, family.consultand, affected, prepared, hooks)) {
            state.SkipWithError("the preparation refused the consultand");
            return;
        }
        const QByteArray file = ibisFamilyFile(family.pedigree, family.consultand, options);
        if (!writeIBISFamilyFile(fileName, file)) {
            state.SkipWithError("the file could not be written");
            return;
        }
        bytes = file.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_IBISFile)->ArgName("layout")->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace
