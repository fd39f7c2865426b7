// Benchmarks of drawing a family and of reading annotation RTF. Run by hand:
//   lineacor-model-bench --benchmark_filter='BM_draw|BM_redraw|BM_readRtf|BM_readHostileRtf'
//   lineacor-model-bench --benchmark_filter=BM_pictureOfLongNote
// Goals on one core: a generated family of 1,000 (several partners, twins, 5 annotations)
// drawn once onto a 96-dpi image at scale 1 under 60 ms; the annotated fixture drawn again
// under 15 ms; 1 MiB of RTF read under 50 ms, 4 MiB in about four times that; each hostile
// document (16 MiB of paragraph marks or of one font entry, a 1.8 MB font table) well under 1 s;
// a new annotation of 1.5 MB drawn under 1 s, and drawn again in a few milliseconds; the picture
// of a family with a 500 KB note, cut at 16,384 pixels, under 1 s.
#include "TDrawingFixtures.h"
#include "foundation/uAttributes.h"
#include "foundation/uBandedPng.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRtfReader.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kPixelsPerInch = 96;

/** The fixtures' settings in force while one benchmark runs; the former ones after. */
class TDrawingSettings
{
public:
    TDrawingSettings()
    {
        applyDrawingFixtureSettings(fSettings);
        setDrawingOrigin(0, 0);
    }
    ~TDrawingSettings() { resetDrawingFixtureState(); }
    TDrawingSettings(const TDrawingSettings &) = delete;
    TDrawingSettings &operator=(const TDrawingSettings &) = delete;

private:
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

QImage image96(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(kPixelsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

struct TExtent
{
    int oX = 0;
    int oY = 0;
    int width = 0;
    int height = 0;
};

/**
 * Draws the family once on the screen (as the window has before anything is measured, so the
 * annotations know their boxes) and answers the drawing's extent.
 */
TExtent prepare(TPedigree &pedigree)
{
    TExtent e;
    QImage scratch = image96(16, 16);
    {
        TPainterCanvas canvas(&scratch);
        pedigree.getDimensions(canvas, e.oX, e.oY, e.width, e.height);
    }
    QImage screen = image96(e.width + 1024, e.height + 1024);
    TPainterCanvas canvas(&screen);
    bool overlaps = false;
    pedigree.draw(canvas, false, oScreen, e.oX, overlaps);
    pedigree.getDimensions(canvas, e.oX, e.oY, e.width, e.height);
    return e;
}

void drawRepeatedly(benchmark::State &state, TPedigree &pedigree, int width, int height)
{
    const TExtent e = prepare(pedigree);
    QImage image = image96(width > 0 ? width : e.width, height > 0 ? height : e.height);
    TPainterCanvas canvas(&image);
    bool overlaps = false;
    for (auto _ : state) {
        pedigree.draw(canvas, false, oScreen, e.oX, overlaps);
        benchmark::ClobberMemory();
    }
    state.counters["individuals"] = pedigree.numSymbols();
    state.counters["annotations"] = pedigree.numAnnotations();
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
}

} // namespace

// The whole generated family drawn onto an image as large as the drawing (as for an export);
// with argument 1, onto a window-sized image, where individuals outside it are skipped.
static void BM_drawGeneratedFamily(benchmark::State &state)
{
    TDrawingSettings settings;
    TPedigree pedigree;
    buildGeneratedDrawing(pedigree, 1000, 20261212, 5);
    if (state.range(0) == 0)
        drawRepeatedly(state, pedigree, 0, 0);
    else
        drawRepeatedly(state, pedigree, 1920, 1080);
}
BENCHMARK(BM_drawGeneratedFamily)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The annotated fixture drawn again: the annotations' documents and fits are kept.
static void BM_drawAnnotatedFixture(benchmark::State &state)
{
    TDrawingSettings settings;
    TPedigree pedigree;
    buildAnnotatedFamily(pedigree);
    drawRepeatedly(state, pedigree, 0, 0);
}
BENCHMARK(BM_drawAnnotatedFixture)->Unit(benchmark::kMillisecond);

namespace {

/** RTF of about `bytes` bytes, in the forms annotations come in: formats, bullets, escapes. */
QByteArray generatedRtf(qsizetype bytes)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
        "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fnil Calibri;}}\r\n{\\colortbl ;\\red255"
        "\\green0\\blue0;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1";
    for (int n = 0; rtf.size() < bytes; ++n) {
        rtf += "\\pard\\qc\\b\\f0\\fs24 Heading " + QByteArray::number(n) + "\\b0\\par\r\n";
        rtf += "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
               "\\fi-360\\li720\\cf1\\fs20 Caf\\'e9 cr\\'e8me \\u8364? twelve\\par\r\n";
        rtf += "\\pard\\cf2\\i\\f2 Seen in clinic, letter sent to the GP\\i0\\cf0  and the "
               "\\ul family\\ulnone  told\\tab done\\line next\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

/** Reads rtf into a new document on every round, counting bytes and paragraphs. */
void readRepeatedly(benchmark::State &state, const QByteArray &rtf)
{
    int blocks = 0;
    for (auto _ : state) {
        QTextDocument document;
        readRtf(rtf, document);
        blocks = document.blockCount();
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * rtf.size());
    state.counters["paragraphs"] = blocks;
}

} // namespace

// Reading 1 MiB and 4 MiB of RTF into a new document.
static void BM_readRtf(benchmark::State &state)
{
    readRepeatedly(state, generatedRtf(qsizetype(state.range(0)) * 1024 * 1024));
}
BENCHMARK(BM_readRtf)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Reading the hostile documents of the fixtures, as the window's thread would.
static void BM_readHostileRtf(benchmark::State &state)
{
    const TRtfSample sample = hostileDocuments().at(std::size_t(state.range(0)));
    state.SetLabel(sample.name.toStdString());
    readRepeatedly(state, sample.rtf);
}
BENCHMARK(BM_readHostileRtf)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

namespace {

/** About `bytes` of RTF in one paragraph whose every word has a format of its own. */
QByteArray manyRunsInOneParagraph(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;} ";
    for (int n = 0; rtf.size() < bytes; ++n)
        rtf += (n % 2 == 0 ? "\\b\\cf1 " : "\\b0\\cf0 ") + QByteArray::number(n) + ' ';
    return rtf + "}";
}

/**
 * About `bytes` of RTF in one paragraph of short words, runs of about nine bytes each, in
 * turn bold, italic, underlined, in colour and plain: about 140,000 runs in 1.35 MB.
 */
QByteArray shortRunsInOneParagraph(qsizetype bytes)
{
    static constexpr const char *kTurns[] = {
        "\\b ", "\\b0\\i ", "\\i0\\ul ", "\\ulnone\\cf1 ", "\\cf0 "};
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;} ";
    for (int n = 0; rtf.size() < bytes; ++n)
        rtf += kTurns[n % 5] + QByteArray::number(n % 100) + ' ';
    return rtf + "}";
}

QByteArray largeAnnotation(std::int64_t form, qsizetype bytes)
{
    switch (form) {
    case 0:
        return generatedRtf(bytes);
    case 1:
        return manyRunsInOneParagraph(bytes);
    default:
        return shortRunsInOneParagraph(bytes);
    }
}

/** The annotation holds the RTF, placed where the benchmarks draw it. */
void placeAnnotation(TAnnotation &annotation, const QByteArray &rtf)
{
    annotation.stream() = rtf;
    annotation.setPosition({60, 60});
}

} // namespace

// A new annotation drawn once onto a window-sized image: its document read, laid out and
// painted. First argument 0: the generated annotation forms; 1: one paragraph of formatted
// words, a run each; 2: one paragraph of short runs. Second: kilobytes. Goal: 1.5 MB under
// 1 s, and a quarter of it in about a quarter of the time.
static void BM_drawLargeAnnotation(benchmark::State &state)
{
    TDrawingSettings settings;
    const QByteArray rtf = largeAnnotation(state.range(0), qsizetype(state.range(1)) * 1000);
    QImage image = image96(1920, 1080);
    for (auto _ : state) {
        TAnnotation annotation;
        placeAnnotation(annotation, rtf);
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
        benchmark::DoNotOptimize(annotation.objectRect());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_drawLargeAnnotation)
    ->ArgsProduct({{0, 1}, {250, 1000, 1500}})
    ->Args({2, 1500})
    ->Unit(benchmark::kMillisecond);

// The same annotation drawn again as the window scrolls over it: each round draws it at a
// drawing origin 40 pixels further down onto the window-sized image. Goal: a few
// milliseconds, whatever the annotation's size.
static void BM_redrawLargeAnnotation(benchmark::State &state)
{
    TDrawingSettings settings;
    const QByteArray rtf = largeAnnotation(state.range(0), qsizetype(state.range(1)) * 1000);
    TAnnotation annotation;
    placeAnnotation(annotation, rtf);
    QImage image = image96(1920, 1080);
    {
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
    }
    int scrolled = 0;
    for (auto _ : state) {
        scrolled = (scrolled + 40) % 20000;
        setDrawingOrigin(0, scrolled);
        TPainterCanvas canvas(&image);
        annotation.Draw(canvas, oScreen, false);
        benchmark::DoNotOptimize(annotation.objectRect());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_redrawLargeAnnotation)
    ->Args({1, 1500})
    ->Args({2, 1500})
    ->Unit(benchmark::kMillisecond);

// The same new annotation written into a PNG band by band, as the export and the run without the
// window write a family's picture: the annotation is handed to each band it meets. Goal: as the
// drawing onto one image, under 1 s for 1.5 MB.
static void BM_pngLargeAnnotation(benchmark::State &state)
{
    TDrawingSettings settings;
    const QByteArray rtf = largeAnnotation(state.range(0), qsizetype(state.range(1)) * 1000);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("annotation.png"));
    // The box the annotation takes, as the window's first drawing records it.
    TRect box;
    {
        TAnnotation annotation;
        placeAnnotation(annotation, rtf);
        QImage screen = image96(1920, 1080);
        TPainterCanvas canvas(&screen);
        annotation.Draw(canvas, oScreen, false);
        box = annotation.objectRect();
    }
    bool written = true;
    for (auto _ : state) {
        TAnnotation annotation;
        placeAnnotation(annotation, rtf);
        QString error;
        written =
            bandedpng::writePng(
                file,
                1920,
                std::max(box.Bottom + 60, 1),
                [&](TCanvas &, const std::function<void(bandedpng::TPainting)> &later) {
                    later([&annotation](TCanvas &band) { annotation.Draw(band, oBitmap, false); });
                },
                error)
            && written;
    }
    if (!written)
        state.SkipWithError("the PNG was not written");
    state.counters["height"] = box.Bottom + 60;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_pngLargeAnnotation)->Args({2, 1500})->Unit(benchmark::kMillisecond);

namespace {

// A picture is cut at this many pixels a side, as the family's picture without the window is.
constexpr int kPictureCut = 16384;

/**
 * About `bytes` of RTF in the forms a long note takes: headings, upright and slanted paragraphs
 * in Latin, and slanted Arabic and Greek in a face whose slanted style lacks the Arabic letters.
 */
QByteArray longNote(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}"
                     "{\\f1\\fnil Liberation Sans;}}\\viewkind4\\uc1";
    for (int n = 0; rtf.size() < bytes; ++n) {
        rtf += "\\pard\\b\\f0\\fs24 Visit " + QByteArray::number(n) + "\\b0\\fs20\\par\r\n";
        rtf += "Seen in clinic with both parents; letter sent to the GP and the family told. "
               "\\i Caf\\'e9 cr\\'e8me \\u8364? twelve, then the next appointment.\\i0\\par\r\n";
        rtf += "\\f1\\i \\u1605?\\u1585?\\u1610?\\u1590? \\u1575?\\u1604?\\u1593?\\u1610?"
               "\\u1575?\\u1583?\\u1577? \\u966?\\u945?\\u963?\\u951? "
               "and a summary\\i0\\f0\\par\r\n";
    }
    return rtf + "}";
}

} // namespace

// A long note in the family's picture made without the window, the note placed right of the
// family and the picture as large as the drawing, cut at 16,384 pixels a side, drawn as a bitmap.
// First argument: kilobytes of note. Second: 0, the note never shown (the family measured for the
// picture, the note laid out only down to its cut, then drawn); 1, the family shown first, as the
// window shows it before an export, on a screen as wide as the drawing with some room and no
// higher than the picture (the window lays the whole note out, for the box it keeps). Goal: time
// and peak memory as for the part of the note the cut picture shows, not growing with the rest of
// it where the note was never shown (a 500 KB note under 1 s, and the peak little above the
// picture's own 200 MB, or 380 MB where the note was shown in the screen's wider room); run one
// case alone under
// /usr/bin/time for the memory (its maximum resident size):
//   taskset -c 2 /usr/bin/time -v lineacor-model-bench --benchmark_filter=Note/500/0$
static void BM_pictureOfLongNote(benchmark::State &state)
{
    constexpr int kScreenRoom = 1024;
    TDrawingSettings settings;
    const QByteArray rtf = longNote(qsizetype(state.range(0)) * 1000);
    const bool shown = state.range(1) != 0;
    QSize size;
    for (auto _ : state) {
        // Each round draws the family as a fresh run does, the disease key not yet placed.
        resetDrawingFixtureState();
        TPedigree pedigree;
        buildShowcaseFamily(pedigree);
        addFreeAnnotation(pedigree, rtf, 0, 0, nullptr);
        // Measured for the picture: nothing below its cut is wanted.
        QImage scratch = image96(16, 16);
        TPainterCanvas scratchCanvas(&scratch);
        TBoundsCanvas measuring(scratchCanvas);
        measuring.setLowestWanted(kPictureCut);
        const auto measured = [&pedigree, &measuring] {
            TExtent e;
            pedigree.getDimensions(measuring, e.oX, e.oY, e.width, e.height);
            return e;
        };
        pedigree.checkAnnotationPositions(measuring);
        if (shown) {
            const TExtent first = measured();
            QImage screen = image96(first.width + kScreenRoom,
                                    std::min(first.height + kScreenRoom, kPictureCut));
            TPainterCanvas canvas(&screen);
            bool overlaps = false;
            pedigree.draw(canvas, false, oScreen, first.oX, overlaps);
        }
        const TExtent e = measured();
        QImage picture = image96(std::clamp(e.width, 1, kPictureCut),
                                 std::clamp(e.height, 1, kPictureCut));
        TPainterCanvas canvas(&picture);
        bool overlaps = false;
        pedigree.draw(canvas, false, oBitmap, e.oX, overlaps);
        size = picture.size();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_pictureOfLongNote)
    ->ArgsProduct({{500, 1500, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
