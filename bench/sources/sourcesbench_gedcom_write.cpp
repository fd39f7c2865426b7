// The GEDCOM dialect on a seeded family of 5,000 (cousin marriages, twins, two diagnoses on
// average, tests, ages and dates): the whole family written to its file (goal: under 200 ms).

#include "TGedcomFamily.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uGedcomWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>

namespace sourcesbench {

namespace {

// The family of 5,000 written to its file: numbering, the header's diseases, every record,
// the layout's families in set-up-only mode, the encoding and the save.
void BM_GedcomWriteFamily(benchmark::State &state)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigree pedigree;
    fillGeneratedGedcomFamily(pedigree, int(state.range(0)), 5000u);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("family.ged"));
    qint64 bytes = 0;
    for (auto _ : state) {
        try {
            gedcom::writeGedcomFile(pedigree, file, 0, false, false);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        state.PauseTiming();
        bytes = QFileInfo(file).size();
        state.ResumeTiming();
    }
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["bytes"] = double(bytes);
    resetManifestationState();
}
BENCHMARK(BM_GedcomWriteFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace sourcesbench
