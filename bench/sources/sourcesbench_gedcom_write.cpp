// The GEDCOM dialect on a seeded family of 5,000 (cousin marriages, twins, two diagnoses on
// average, tests, ages and dates): the whole family written to its file (goal: under 200 ms).

#include "TGeneratedPedigree.h"
#include "TSourcesBench.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uGedcomWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>
#include <iterator>
#include <memory>

namespace sourcesbench {

namespace {

const char *const kGedcomDiseases[] = {"Breast cancer",
                                       "Ovarian cancer (i.e. epithelial origin)",
                                       "Colorectal cancer",
                                       "Prostate cancer",
                                       "Endometrial cancer",
                                       "Melanoma",
                                       "Pancreatic cancer",
                                       "Gastric cancer"};

} // namespace

void fillGedcomFamily(TPedigree &pedigree, int persons, std::uint32_t seed)
{
    resetManifestationState();
    int dbID = 0;
    for (const char *name : kGedcomDiseases)
        Manifestations().addManifestation(QString::fromLatin1(name), 1, 0, ++dbID, QString());
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, seed));

    TSeededDraws draws(seed ^ 0x6ed0u);
    const int diseases = int(std::size(kGedcomDiseases));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &symbol = *pedigree.getSymbol(i);
        auto born = std::make_unique<TRezuzDate>();
        born->setAsDateTime(QDate(1900 + draws.below(110), 1 + draws.below(12), 1 + draws.below(28)));
        if (draws.below(4) == 0)
            born->setCertainty(TDateCertainties{dcNoDay});
        symbol.setDOB(std::move(born));
        symbol.setAge((20 + draws.below(70)) | (draws.below(5) == 0 ? kAgeAbout : 0));
        if (draws.below(6) == 0)
            symbol.setIndState(Deceased);
        // 0 to 4 diagnoses of different diseases: two on average.
        const int count = draws.below(5);
        const int first = draws.below(diseases);
        for (int d = 0; d < count; ++d) {
            int index = -1;
            bool changed = false;
            symbol.addManifestation((first + d) % diseases, 30 + draws.below(40),
                                    draws.coin() ? 0 : 50 + draws.below(20), 0, 0, index,
                                    changed, -1);
        }
        if (draws.below(5) == 0) {
            auto test = std::make_unique<TTestResult>();
            test->ttKind = 1 + draws.below(3);
            test->ttTest = QStringLiteral("BRCA%1").arg(1 + draws.below(2));
            test->ttDate = qDateToDateTime(QDate(2000 + draws.below(25), 1 + draws.below(12), 1));
            test->ttResult = draws.below(1000) / 10.0;
            test->ttDetail = QStringLiteral("c.%1del").arg(draws.below(5000));
            symbol.testResults().push_back(std::move(test));
        }
        symbol.setCol(10 * (i % 200));
        symbol.setRow(40 * (i / 200));
    }
}

namespace {

// The family of 5,000 written to its file: numbering, the header's diseases, every record,
// the layout's families in set-up-only mode, the encoding and the save.
void BM_GedcomWriteFamily(benchmark::State &state)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigree pedigree;
    fillGedcomFamily(pedigree, int(state.range(0)), 5000u);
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
