// The GEDCOM reader on a seeded family of 5,000 individuals in the pedigree program's dialect
// (first-cousin marriages, twins, two diagnoses on average, tests): the file's bytes read into
// the family in memory, decoding, records, handlers and links included (goal: under 250 ms).
// Nothing is stored: the source stores the family afterwards.

#include "TGedcomFamily.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uGedcomReader.h"
#include "sources/uGedcomWriter.h"

#include <QByteArray>
#include <QDate>

#include <benchmark/benchmark.h>

namespace {

/** The dialect file of the benchmarks' seeded GEDCOM family, as the writer writes it. */
QByteArray generatedGedcom(int persons, std::uint32_t seed)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigree pedigree;
    fillGeneratedGedcomFamily(pedigree, persons, seed);
    gedcom::TWriteOptions options;
    options.today = QDate(2024, 1, 1);
    QByteArray bytes = gedcom::gedcomBytes(pedigree, options).bytes;
    // The reader starts the disease key from the file's own header.
    resetManifestationState();
    return bytes;
}

void BM_GedcomReadToFamily(benchmark::State &state)
{
    const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u);
    int individuals = 0;
    for (auto _ : state) {
        TPedigree pedigree;
        gedcom::TGedcomExtras extras;
        gedcom::TReadReport report;
        if (gedcom::readGedcom(bytes, pedigree, extras, report) != gedcom::TReadOutcome::read
            || report.anythingSkipped()) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        individuals = pedigree.numSymbols();
        benchmark::DoNotOptimize(individuals);
    }
    state.counters["individuals"] = individuals;
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_GedcomReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
