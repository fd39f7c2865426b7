// Showing a family without a window (code 6601) in process: the controller loads it by number
// through the pedigree database source (code 601), lays it out automatically, writes the
// positions, releases the lock and writes the PNG of the drawing, as the export does: band by
// band (BM_ShowWithoutWindow), or, for comparison, through one bitmap of the whole drawing and
// Qt's writer (BM_ShowWithoutWindowWholeBitmap). The families are seeded
// generated ones of 100, 1,000 and 5,000 individuals (second partners, twins, cousin marriages),
// a deep one of 80 generations full of first-cousin marriages (argument 0) and a deep one of 36
// generations where first, second and third cousins marry and men and women have two or three
// partners (argument 1),
// stored in an SQLite pedigree database without positions before anything is timed; every run
// starts from no positions again. No graph program is configured, as in a fresh installation;
// BM_ShowWithoutWindowDot shows the same families with the dot path set to the GraphViz on the
// search path (each family where someone has two partners then goes to dot). Beside the whole
// time, the
// counters give each step's share per run: load (the source's read), layout (from the read to the
// first position written), positions (writing them) and render (the drawing and the PNG); for
// the whole bitmap also its parts, drawing the bitmap (draw) and writing the PNG (png), and blank,
// outside the time, what a white bitmap of the drawing's size costs alone; widthPerPerson is the
// drawing's width in pixels over the number of individuals. Outside the time, the same drawing is
// written as SVG (svg_ms, svgMB), longestLine is the longest horizontal line drawn (a partner or
// sibship line, in pixels) and longestSibship the longest sibship line, sharedPixels the pairs of
// sibship lines whose pixels meet, and heightInPitches the drawing's height over its rows times the
// row pitch. peakMB is the process's peak resident memory so far: run one family alone
// (--benchmark_filter=.../5000$) for that family's figure. Run by hand, on one core:
//   taskset -c 0 lineacor-show-bench [--benchmark_filter=...]

#include "TDatabaseBench.h"
#include "TGeneratedPedigree.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeGraph.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPicture>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

/** The process's peak resident memory so far, in megabytes (the kernel counts kilobytes). */
double peakResidentMB()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? double(usage.ru_maxrss) / 1024.0 : 0.0;
}

using TClock = std::chrono::steady_clock;

TPedigreeDataModule *gModule = nullptr;

double millisecondsBetween(TClock::time_point from, TClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The pedigree database source, telling when its read of the family ended.
class TTimedDBSource final : public TPedigreeDBSource
{
public:
    using TPedigreeDBSource::TPedigreeDBSource;

    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override
    {
        const int result = TPedigreeDBSource::getPedigree(
            inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
        readEnded = TClock::now();
        return result;
    }

    TClock::time_point readEnded;
};

// Argument 0 stands for the deep family: about 2,400 individuals over 80 generations, a
// cousin marriage in most of them and 225 men with a second partner (goal: under 2 s a run).
constexpr int kDeepFamily = 0;
// Argument 1: about 2,500 individuals over 36 generations, cousins of three degrees marrying and
// men and women with several partners (goal: under 1 s a run).
constexpr int kManyLoops = 1;

QString numberFor(int persons)
{
    if (persons == kDeepFamily)
        return QStringLiteral("DEEP80");
    if (persons == kManyLoops)
        return QStringLiteral("LOOPS36");
    return QStringLiteral("B%1").arg(persons);
}

// The longest horizontal line the drawing holds of one kind (rlOther: of any), in pixels.
int longestHorizontalLine(const TPedigree &pedigree, eRelationshipLineTypes kind)
{
    int longest = 0;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &relationship = *pedigree.getRelationship(r);
        for (int i = 0; i < relationship.numLines(); ++i) {
            const TLine &line = *relationship.getLine(i);
            if (line.y0() == line.y1() && (kind == rlOther || line.lineRelationshipType() == kind))
                longest = std::max(longest, std::abs(line.x1() - line.x0()));
        }
    }
    return longest;
}

// Pairs of sibship lines, drawn with the pen's width, whose pixels meet.
int sibshipLinesSharingPixels(const TPedigree &pedigree)
{
    struct TSpan
    {
        int y;
        int left;
        int right;
    };
    std::vector<TSpan> lines;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &relationship = *pedigree.getRelationship(r);
        for (int i = 0; i < relationship.numLines(); ++i) {
            const TLine &line = *relationship.getLine(i);
            if (line.lineRelationshipType() == rlSib)
                lines.push_back(
                    {line.y0(), std::min(line.x0(), line.x1()), std::max(line.x0(), line.x1())});
        }
    }
    const int pen = std::max(1, settings().relLineWidth());
    std::sort(lines.begin(), lines.end(), [](const TSpan &a, const TSpan &b) { return a.y < b.y; });
    int shared = 0;
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size() && lines[b].y - lines[a].y < pen; ++b)
            shared +=
                lines[a].left <= lines[b].right + pen && lines[b].left <= lines[a].right + pen;
    return shared;
}

// The generated family of `persons` stored whole once, without positions: its pedigree id, or
// nothing after a message.
std::optional<int> storedFamily(int persons)
{
    static std::map<int, std::optional<int>> stored;
    if (const auto found = stored.find(persons); found != stored.end())
        return found->second;
    // The key and the marker box the storing fills go with it.
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    TPedigree pedigree;
    if (persons == kDeepFamily)
        TPedigreeGenerator::fillDeepCousinFamily(pedigree, 20261213u);
    else if (persons == kManyLoops)
        TPedigreeGenerator::fillDeepFamilyOfManyLoops(pedigree, 20261213u);
    else
        TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, 20261213u));
    pedigree.ClearDBIDs(false);
    pedigree.setPedigreeNumber(numberFor(persons));
    std::optional<int> id;
    if (dbbench::storeNewFamily(gModule, pedigree))
        id = pedigree.DBPedigreeID();
    else
        std::fprintf(stderr, "cannot store the family of %d\n", persons);
    stored[persons] = id;
    return id;
}

// Everyone back to no position, as the family was stored.
bool forgetPositions(int pedigreeID)
{
    QSqlQuery query(gModule->PedigreeDBConnection.database());
    query.prepare(QStringLiteral("UPDATE Individuals SET pX=0, pY=0 WHERE PedigreeID=?"));
    query.addBindValue(pedigreeID);
    return query.exec();
}

enum class TLayoutBy { BuiltIn, Dot };

void showWithoutWindow(benchmark::State &state,
                       bool banded,
                       TLayoutBy layoutBy = TLayoutBy::BuiltIn)
{
    // The built-in layout: an empty folder holds no graph program. With dot: the folder of the
    // GraphViz on the search path, and dot's layout in place as the open library puts it.
    QTemporaryDir noPrograms;
    settings().getAnalysis(eaDot).setLocation(noPrograms.path() + QLatin1Char('/'));
    std::optional<TFreshInstance<TStructuredPedigree::TPlainLayoutSource>> dotLayout;
    if (layoutBy == TLayoutBy::Dot) {
        const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
        if (dot.isEmpty()) {
            state.SkipWithError("GraphViz is not installed");
            return;
        }
        settings().getAnalysis(eaDot).setLocation(QFileInfo(dot).absolutePath() + QLatin1Char('/'));
        dotLayout.emplace(TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
        forgetLayoutDotFailure();
    }
    const int persons = int(state.range(0));
    const std::optional<int> pedigreeID = storedFamily(persons);
    if (!pedigreeID) {
        state.SkipWithError("the family could not be stored");
        return;
    }
    const QString png = folders::folderRoot() + QStringLiteral("/family%1.png").arg(persons);
    QImage measuring(1, 1, QImage::Format_RGB32);
    TPainterCanvas measure(&measuring);

    double load = 0;
    double layout = 0;
    double positions = 0;
    double draw = 0;
    double encode = 0;
    double fill = 0;
    double svg = 0;
    double svgBytes = 0;
    int longest = 0;
    int longestSibship = 0;
    int shared = 0;
    int rows = 0;
    int individuals = 0;
    int unplaced = 0;
    int positionsWritten = 0;
    bool laidOut = true;
    QSize image;
    // Each run shows the family with a fresh key, marker box and relation list.
    std::optional<TFreshInstance<TManifestations>> key;
    std::optional<TFreshInstance<TGeneticMarkerBox>> markerBox;
    std::optional<TFreshInstance<TIndRelsList>> rels;
    for (auto _ : state) {
        state.PauseTiming();
        if (!forgetPositions(*pedigreeID)) {
            state.SkipWithError("the positions could not be cleared");
            break;
        }
        key.emplace();
        markerBox.emplace();
        rels.emplace();
        QObject owner;
        TPedigreeObject::TSourceList sources;
        sources.push_back(std::make_unique<TTimedDBSource>(&owner, gModule));
        auto &source = static_cast<TTimedDBSource &>(*sources.front());
        TPedigreeDBWriter writer(source);
        std::optional<TScopedInstance<IPedigreeWriter>> writerInPlace(std::in_place, writer);
        auto controller = std::make_unique<TPedigreeObject>();
        std::optional<TClock::time_point> firstPosition;
        int written = 0;
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&](const QString &sql, const QVariantList &) {
                if (sql.startsWith(QLatin1String("UPDATE individuals SET pX"),
                                   Qt::CaseInsensitive)) {
                    if (!firstPosition)
                        firstPosition = TClock::now();
                    ++written;
                }
                return true;
            });
        state.ResumeTiming();

        const TClock::time_point start = TClock::now();
        QString addPedInfo = numberFor(persons);
        bool boxSet = false;
        const int result = controller->loadPedigree(
            numberFor(persons), -1, 601, addPedInfo, QString(), sources, 0, boxSet);
        const TClock::time_point loaded = TClock::now();
        source.clearPedigreeLock(controller->Pedigree().DBPedigreeID());
        const TClock::time_point renderStart = TClock::now();
        QImage bitmap;
        bool saved = false;
        TClock::time_point drawn = renderStart;
        if (banded) {
            QString error;
            saved = controller->copyToPngFile(png, measure, error);
            drawn = TClock::now();
        } else {
            controller->copyToBitmap(bitmap, measure);
            drawn = TClock::now();
            saved = bitmap.save(png, "PNG");
        }
        const TClock::time_point end = TClock::now();

        state.PauseTiming();
        recording.reset();
        if (result != 0 || !saved) {
            writerInPlace.reset();
            state.SkipWithError(result != 0 ? "the load failed" : "the PNG was not written");
            state.ResumeTiming();
            break;
        }
        const TClock::time_point layoutEnd = firstPosition.value_or(loaded);
        load += millisecondsBetween(start, source.readEnded);
        layout += millisecondsBetween(source.readEnded, layoutEnd);
        positions += millisecondsBetween(layoutEnd, loaded);
        draw += millisecondsBetween(renderStart, drawn);
        encode += millisecondsBetween(drawn, end);
        individuals = controller->Pedigree().numSymbols();
        laidOut = laidOut && !controller->Pedigree().PositionsSetOnInput();
        positionsWritten = written;
        unplaced = 0;
        for (int i = 0; i < individuals; ++i)
            unplaced += indRelsList().getIndRel(i)->GenPos < 0;
        image = banded ? QImageReader(png).size() : bitmap.size();
        longest = longestHorizontalLine(controller->Pedigree(), rlOther);
        longestSibship = longestHorizontalLine(controller->Pedigree(), rlSib);
        shared = sibshipLinesSharingPixels(controller->Pedigree());
        rows = controller->Pedigree().NumGenerations();
        {
            // The same drawing as SVG, as the snapshot is written.
            QPicture picture;
            const TClock::time_point svgStart = TClock::now();
            makePedigreeMetafile(sendToSnapshotFile, *controller, measure, false, picture);
            svg += millisecondsBetween(svgStart, TClock::now());
            svgBytes = double(QFileInfo(TPedigreeDBSource::snapshotFileName()).size());
        }
        if (!banded) {
            // What a white bitmap of that size costs alone, outside the time: the share of
            // the drawing that is the bitmap's memory rather than the family.
            const TClock::time_point fillStart = TClock::now();
            QImage blank(image, QImage::Format_RGB32);
            blank.fill(Qt::white);
            fill += millisecondsBetween(fillStart, TClock::now());
        }
        controller.reset();
        writerInPlace.reset();
        state.ResumeTiming();
    }
    if (!laidOut)
        state.SkipWithError("the family was read with positions");
    const auto perRun = benchmark::Counter::kAvgIterations;
    state.counters["load_ms"] = benchmark::Counter(load, perRun);
    state.counters["layout_ms"] = benchmark::Counter(layout, perRun);
    state.counters["positions_ms"] = benchmark::Counter(positions, perRun);
    state.counters["render_ms"] = benchmark::Counter(draw + encode, perRun);
    if (!banded) {
        state.counters["draw_ms"] = benchmark::Counter(draw, perRun);
        state.counters["png_ms"] = benchmark::Counter(encode, perRun);
        state.counters["blank_ms"] = benchmark::Counter(fill, perRun);
    }
    state.counters["svg_ms"] = benchmark::Counter(svg, perRun);
    state.counters["svgMB"] = svgBytes / (1024.0 * 1024.0);
    state.counters["longestLine"] = longest;
    state.counters["longestSibship"] = longestSibship;
    state.counters["sharedPixels"] = shared;
    const double pitch = settings().VerticalSeparation() * settings().SeparationUnits() / 10.0;
    state.counters["heightInPitches"] = rows > 0 ? image.height() / (rows * pitch) : 0.0;
    state.counters["individuals"] = individuals;
    state.counters["unplaced"] = unplaced;
    state.counters["written"] = positionsWritten;
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
    state.counters["widthPerPerson"] = individuals > 0 ? double(image.width()) / individuals : 0.0;
    if (layoutBy == TLayoutBy::Dot)
        state.counters["dotFailed"] = lastLayoutDotFailure().reason.isEmpty() ? 0 : 1;
    state.counters["pngKB"] = double(QFileInfo(png).size()) / 1024.0;
    state.counters["peakMB"] = peakResidentMB();
}

void BM_ShowWithoutWindow(benchmark::State &state)
{
    showWithoutWindow(state, true);
}
BENCHMARK(BM_ShowWithoutWindow)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(kDeepFamily)
    ->Arg(kManyLoops)
    ->Unit(benchmark::kMillisecond);

void BM_ShowWithoutWindowDot(benchmark::State &state)
{
    showWithoutWindow(state, true, TLayoutBy::Dot);
}
BENCHMARK(BM_ShowWithoutWindowDot)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(kDeepFamily)
    ->Arg(kManyLoops)
    ->Unit(benchmark::kMillisecond);

void BM_ShowWithoutWindowWholeBitmap(benchmark::State &state)
{
    showWithoutWindow(state, false);
}
BENCHMARK(BM_ShowWithoutWindowWholeBitmap)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int result =
        dbbench::runInTemporaryRoot(argc,
                                    argv,
                                    QString(),
                                    QStringLiteral("1.42"),
                                    dbbench::prepareWithReferenceRows,
                                    QStringLiteral("Showing without a window from SQLite"),
                                    gModule);
    return result;
}
