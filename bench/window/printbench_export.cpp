// The drawing's files on generated families of 1,000 and 5,000 individuals, laid out by the
// built-in layout before anything is timed: the SVG export (BM_SvgExport; goal: the 5,000 in
// under a third of the 0.98 s it took through a recorded picture and Qt's generator; and
// BM_SvgExportOfRoyalHouses, a deep family of many loops, drawn after one measure), the PNG
// export (BM_PngExport), and beside it the PNG the run without the window writes
// (BM_PngWithoutWindow: the controller's banded PNG alone, no dialog, folder or log). Each run
// writes its file anew; the counters give the file's size and the drawing's.

#include "TGeneratedPedigree.h"
#include "TPrintBench.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPicture>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

/** A controller holding the generated family laid out, with the shared objects it draws with. */
class TLaidOutFamily
{
public:
    explicit TLaidOutFamily(int persons)
        : TLaidOutFamily(QStringLiteral("B%1").arg(persons), [persons](TPedigree &family) {
            TPedigreeGenerator::fill(family, TPedigreeGenerator::plan(persons, 20261214u));
        })
    {}

    TLaidOutFamily(const QString &number, const std::function<void(TPedigree &)> &fill)
    {
        // The built-in layout: an empty folder holds no graph program.
        QTemporaryDir noPrograms;
        settings().getAnalysis(eaDot).setLocation(noPrograms.path() + QLatin1Char('/'));
        TPedigree &family = controller.Pedigree();
        fill(family);
        family.setPedigreeNumber(number);
        family.setPositionsSetOnInput(false);
        bool useGraphWiz = false;
        controller.resetStructuredPedigree(true, useGraphWiz);
        family.minimizePositions();
    }

    TFreshInstance<TManifestations> key;
    TFreshInstance<TGeneticMarkerBox> markerBox;
    TFreshInstance<TIndRelsList> rels;
    TFreshInstance<TCrossingsList> crossings;
    TPedigreeObject controller;
};

void exportEach(benchmark::State &state,
                TLaidOutFamily &family,
                const char *suffix,
                bool (*save)(const TSaveOptions *, TPedigreeObject &, TCanvas &, QPicture &))
{
    const TDrawingOriginScope atZero(0, 0);
    QImage probe(1, 1, QImage::Format_RGB32);
    TPainterCanvas measure(&probe);
    QPicture metafile;
    const QString file = QDir(printbench::outputFolder())
                             .filePath(QStringLiteral("family%1.%2")
                                           .arg(family.controller.Pedigree().PedigreeNumber())
                                           .arg(QLatin1String(suffix)));
    printbench::presenterAnswers().file = file;
    bool written = true;
    for (auto _ : state)
        written = save(nullptr, family.controller, measure, metafile) && written;
    printbench::presenterAnswers().file.clear();
    if (!written)
        state.SkipWithError("the file was not written");
    state.counters["individuals"] = family.controller.Pedigree().numSymbols();
    state.counters["kB"] = double(QFileInfo(file).size()) / 1024.0;
    // Both files are written straight from the family: the SVG's size is its view box, the PNG's
    // its image's.
    const QSize drawn = QLatin1String(suffix) == QLatin1String("svg")
                            ? QSvgRenderer(file).viewBox().size()
                            : QImageReader(file).size();
    state.counters["width"] = drawn.width();
    state.counters["height"] = drawn.height();
}

void BM_SvgExport(benchmark::State &state)
{
    TLaidOutFamily family(int(state.range(0)));
    exportEach(state, family, "svg", &savePedigreeAsMetafileFile);
}
BENCHMARK(BM_SvgExport)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The SVG export of a family shaped as royal houses are: about 2,500 individuals over 36
// generations, cousins of three degrees marrying in each, many with two or three partners.
// Goal: the drawing measured once before it is drawn, not twice.
void BM_SvgExportOfRoyalHouses(benchmark::State &state)
{
    TLaidOutFamily family(QStringLiteral("ROYAL"), [](TPedigree &pedigree) {
        TPedigreeGenerator::fillDeepFamilyOfManyLoops(pedigree, 20261213u);
    });
    exportEach(state, family, "svg", &savePedigreeAsMetafileFile);
}
BENCHMARK(BM_SvgExportOfRoyalHouses)->Unit(benchmark::kMillisecond);

void BM_PngExport(benchmark::State &state)
{
    TLaidOutFamily family(int(state.range(0)));
    exportEach(state, family, "png", &savePedigreeAsPNG);
}
BENCHMARK(BM_PngExport)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PngWithoutWindow(benchmark::State &state)
{
    const int persons = int(state.range(0));
    TLaidOutFamily family(persons);
    const TDrawingOriginScope atZero(0, 0);
    QImage probe(1, 1, QImage::Format_RGB32);
    TPainterCanvas measure(&probe);
    const QString file =
        QDir(printbench::outputFolder()).filePath(QStringLiteral("plain%1.png").arg(persons));
    bool written = true;
    for (auto _ : state) {
        QString error;
        written = family.controller.copyToPngFile(file, measure, error) && written;
    }
    if (!written)
        state.SkipWithError("the file was not written");
    state.counters["individuals"] = family.controller.Pedigree().numSymbols();
    state.counters["kB"] = double(QFileInfo(file).size()) / 1024.0;
}
BENCHMARK(BM_PngWithoutWindow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
