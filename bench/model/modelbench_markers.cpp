// Benchmarks of the genetic markers of a whole family. Run by hand:
//   lineacor-model-bench --benchmark_filter='BM_makeGeneralHaplotypes|BM_drawBoxedMarkers'
// Goals on one core, on a generated family of 1,000 (5,000 reported) with 20 markers each:
// haplotypes built with crossing over and the founder colours given, every write recorded,
// under 200 ms; one drawing with the markers boxed under 200 ms.
#include "TDrawingFixtures.h"
#include "TRecordingWriter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>

// The recording writer is a test unit; the benchmark records the writes with it.
#include "TRecordingWriter.cpp"

namespace {

constexpr int kMarkers = 20;

/** The fixtures' settings with the markers shown boxed, and an editor logged on, for one run. */
class TMarkerBenchSettings
{
public:
    TMarkerBenchSettings()
    {
        applyDrawingFixtureSettings(fSettings);
        fSettings.setShowGeneticMarkers(true);
        fSettings.setMarkerPrintType(mpBoxed);
        fSettings.setChromosomeOrSet(QStringLiteral("1"));
        setDrawingOrigin(0, 0);
        TUserRow editor;
        editor.userID = QStringLiteral("bench");
        editor.permissions.include(TUserDetails::kEditor);
        UserDetails().fillFromLogOn(editor);
    }
    ~TMarkerBenchSettings()
    {
        UserDetails().fillFromLogOn(TUserRow{});
        resetOriginColours();
        resetDrawingFixtureState();
    }
    TMarkerBenchSettings(const TMarkerBenchSettings &) = delete;
    TMarkerBenchSettings &operator=(const TMarkerBenchSettings &) = delete;

private:
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

void typedFamily(TPedigree &pedigree, int persons)
{
    buildGeneratedDrawing(pedigree, persons, 20261214u, 0);
    addGeneratedMarkers(pedigree, kMarkers, 20261214u, true);
}

} // namespace

// Every individual's haplotypes built from its parents, the founder haplotypes coloured and
// passed down, every individual written once, all recorded.
static void BM_makeGeneralHaplotypes(benchmark::State &state)
{
    TMarkerBenchSettings settings;
    TFixedRandomSeed seed(1214);
    TPedigree pedigree;
    typedFamily(pedigree, int(state.range(0)));
    TRecordingWriter writer;
    for (auto _ : state) {
        state.PauseTiming();
        writer.clear();
        resetOriginColours();
        state.ResumeTiming();
        pedigree.makeHaplotypes(ehGeneral);
    }
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["writes"] = writer.count(QStringLiteral("writeIndMarkers"));
}
BENCHMARK(BM_makeGeneralHaplotypes)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The typed family drawn once with its markers boxed onto an image as large as the drawing.
static void BM_drawBoxedMarkers(benchmark::State &state)
{
    TMarkerBenchSettings settings;
    TPedigree pedigree;
    typedFamily(pedigree, int(state.range(0)));
    QImage probe(16, 16, QImage::Format_RGB32);
    int oX = 0, oY = 0, width = 0, height = 0;
    {
        TPainterCanvas canvas(&probe);
        bool overlaps = false;
        pedigree.draw(canvas, false, oScreen, 0, overlaps);
        pedigree.getDimensions(canvas, oX, oY, width, height);
    }
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(96 / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    bool overlaps = false;
    for (auto _ : state) {
        pedigree.draw(canvas, false, oScreen, oX, overlaps);
        benchmark::ClobberMemory();
    }
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
}
BENCHMARK(BM_drawBoxedMarkers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
