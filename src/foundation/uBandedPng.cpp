#include "foundation/uBandedPng.h"

#include "foundation/uBanding.h"
#include "foundation/uCanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bandedpng {
namespace {

// What a drawing operation needs of the canvas: the pen, brush, font and text settings.
struct TState
{
    TPen pen;
    TBrush brush;
    TFont font;
    int bkMode = bkOpaque;
    unsigned textAlign = taLeft | taTop;
    std::optional<TRect> clip;

    friend bool operator==(const TState &, const TState &) = default;
};

enum class TOp {
    line,
    polyline,
    polygon,
    rectangle,
    fillRect,
    ellipse,
    pie,
    arc,
    text,
    image,
    later
};

constexpr int kEverywhere = INT_MAX / 4;

// Room around a text's letters for their smoothed edges, and around a turned one's, whose
// glyphs are placed by their turned positions rounded.
constexpr double kTextRoom = 2;
constexpr double kTurnedTextRoom = 3;
// Letters larger than this many pixels are never cut by a band: the raster painter fills the
// outlines of letters past 64 pixels, which come out a shade apart where a band's edge cuts
// them. The bound keeps clear of that size.
constexpr int kLargestCutText = 48;

// One operation as the canvas received it, with the pixels it may touch (left to right and top
// to bottom, all included): its pen's width and a font's overhang are allowed for generously.
struct TEntry
{
    TOp op = TOp::line;
    int state = 0;
    int left = -kEverywhere;
    int top = -kEverywhere;
    int right = kEverywhere;
    int bottom = kEverywhere;
    TRect rect;
    TPoint from;
    TPoint to;
    int item = -1; // into the points, texts, images or paintings
    // A thin line that is broken or runs aslant, or a thin curve: where a band cuts it, its
    // dashes would start afresh or its steps fall a pixel apart; a turned or large text, whose
    // smoothed edges would come out a shade apart: no band cuts it.
    bool whole = false;
};

// Columns left to right - 1 of a band that something may have been drawn on.
struct TSpan
{
    int left = 0;
    int right = 0;
};

using TRowSpans = std::vector<std::vector<TSpan>>;

class TRecorder;
class TPlayer;

/** A figure's pixels as drawn alone: runs along its rows, each with its colours. */
class TStamp
{
public:
    /** Copies the pixels onto the image, the stamp's first pixel at column x, row y. */
    void copyOnto(QImage &image, int x, int y) const;

private:
    friend class TStamps;
    struct TRun
    {
        int x = 0;
        int y = 0;
        int count = 0;
        std::size_t colours = 0; // into fColours
    };
    std::vector<TRun> fRuns;
    std::vector<std::uint32_t> fColours;
};

/**
 * A figure drawn with the same pen, brush and shape as one before, as the hops of a line over
 * others or the symbols of one size, comes out as the same pixels moved: the second time such a
 * figure is met it is drawn once alone, on a black and on a white ground, the pixels that came
 * out the same on both are kept, and from then on they are copied rather than drawn. Kept are
 * only figures up to kStampPixels in a pen that covers what it draws, without a clip or a
 * brush's own bitmap. A figure with a hatching or a broken line starts its stamp at a multiple
 * of 8 pixels, so that the pattern keeps its place; one drawn solid starts it anywhere, so that
 * one stamp serves it wherever it stands.
 */
class TStamps
{
public:
    TStamps();
    ~TStamps();
    /** The stamp of the entry's figure, made now if it was met before; else nullptr. */
    const TStamp *stampOf(const TRecorder &record, const TEntry &entry);
    /** Where the entry's stamp starts: its first column and row in the picture. */
    static TPoint origin(const TRecorder &record, const TEntry &entry);

private:
    /** The entry's stamp, made now if it is the second entry of its figure; else kNever. */
    int lookUp(const TRecorder &record, const TEntry &entry);

    using TKey = std::array<int, 19>;
    struct THash
    {
        std::size_t operator()(const TKey &key) const noexcept
        {
            std::uint64_t hash = 1469598103934665603ULL;
            for (const int value : key)
                hash = (hash ^ std::uint32_t(value)) * 1099511628211ULL;
            return std::size_t(hash);
        }
    };
    // Per figure: its stamp, or kUnsettled while only one entry drew it.
    std::unordered_map<TKey, int, THash> fIndex;
    // Per entry: its stamp, kNever for one that is drawn, or kUnsettled.
    static constexpr int kUnsettled = -1;
    static constexpr int kNever = -2;
    std::vector<int> fSettled;
    std::vector<TStamp> fStamps;
    // The two grounds, drawn on again for each stamp, made when the first is.
    QImage fDark;
    QImage fLight;
    std::unique_ptr<TPlayer> fOnDark;
    std::unique_ptr<TPlayer> fOnLight;
};

int clampedAdd(int value, long long delta)
{
    return int(std::clamp<long long>(value + delta, -kEverywhere, kEverywhere));
}

/**
 * The canvas a drawing is recorded on: it measures texts as an image of the same resolution
 * would, answers the whole picture as its clip, and reads a pixel by playing back what was
 * recorded so far.
 */
class TRecorder final : public TCanvas
{
public:
    TRecorder(int width, int height)
        : fWidth(width)
        , fHeight(height)
        , fMeasuringImage(1, 1, QImage::Format_RGB32)
        , fMeasure(&fMeasuringImage)
    {
        initialiseFont();
    }

    bool fontHasGlyph(char32_t character) override
    {
        fMeasure.font() = font();
        return fMeasure.fontHasGlyph(character);
    }
    TColor pixel(int x, int y) override;
    TRect clipRect() const override { return fClip.value_or(TRect{0, 0, fWidth, fHeight}); }
    void setClipRect(const TRect &r) override { fClip = r; }
    void resetClipRect() override { fClip.reset(); }
    int pixelsPerInchX() const override { return fMeasure.pixelsPerInchX(); }
    int pixelsPerInchY() const override { return fMeasure.pixelsPerInchY(); }

    /** A painting of unknown extent: played on every band, over the whole width. */
    void paintLater(TPainting painting)
    {
        TEntry entry;
        entry.op = TOp::later;
        entry.item = int(fPaintings.size());
        fPaintings.push_back(std::move(painting));
        add(entry);
    }

    /**
     * Plays back onto the band what meets its rows from `top` down; spans gets, for each of
     * its rows, the columns that may have been drawn on, in order and apart. Those columns
     * are made white first; the others keep whatever they held.
     */
    void playBand(QImage &band, int top, int rows, TRowSpans &spans) const;
    /** The entries that meet rows top .. top + rows - 1, in the drawing's order. */
    std::vector<int> meeting(int top, int rows) const;
    /**
     * For each band (from its top to the next one's, the last to the picture's bottom), the
     * entries that meet it, in the drawing's order: what meeting gives, for all bands at once.
     */
    std::vector<std::vector<int>> meetingBands(const std::vector<int> &tops) const;
    /**
     * For rows top .. top + rows - 1, spans from spans[at] on get the columns that may have
     * been drawn on, in order and apart, as playBand gives them; entries holds at least those
     * that meet the rows.
     */
    void rowSpans(
        const std::vector<int> &entries, int top, int rows, TRowSpans &spans, std::size_t at) const;
    /**
     * Plays back onto the image the entries, which meet its rows, the first of which is the
     * picture's row `top`; the pixels are left as they are before.
     */
    void playRows(const std::vector<int> &entries, QImage &image, int top) const;
    /**
     * The first row of each band: at most maxRows apart and, where the picture allows, where
     * the fewest texts and figures are cut, which would be drawn on both bands. The rows are
     * multiples of 8, as the brushes' patterns are 8 pixels. No band cuts an entry kept whole:
     * a band grows beyond maxRows rather.
     */
    std::vector<int> bandTops(int maxRows) const;

protected:
    void doLine(const TPoint &from, const TPoint &to) override
    {
        TEntry entry;
        entry.op = TOp::line;
        entry.from = from;
        entry.to = to;
        addWithin(entry,
                  {std::min(from.X, to.X),
                   std::min(from.Y, to.Y),
                   std::max(from.X, to.X),
                   std::max(from.Y, to.Y)},
                  penReach());
    }
    void doPolyline(const std::vector<TPoint> &points) override
    {
        addPoints(TOp::polyline, points);
    }
    void doPolygon(const std::vector<TPoint> &points) override { addPoints(TOp::polygon, points); }
    void doRectangle(const TRect &r) override { addRect(TOp::rectangle, r); }
    void doFillRect(const TRect &r) override { addRect(TOp::fillRect, r); }
    void doEllipse(const TRect &r) override { addRect(TOp::ellipse, r); }
    void doPie(const TRect &r, const TPoint &start, const TPoint &end) override
    {
        addRect(TOp::pie, r, start, end);
    }
    void doArc(const TRect &r, const TPoint &start, const TPoint &end) override
    {
        addRect(TOp::arc, r, start, end);
    }
    void doTextOut(const TPoint &at, const QString &text) override;
    /**
     * As the image's canvas measures, which keeps the widths of the texts it measured for the
     * bands to draw them with.
     */
    TSize doTextExtent(const QString &text) override
    {
        fMeasure.font() = font();
        return fMeasure.textExtent(text);
    }
    void doStretchDraw(const TRect &r, const QImage &image) override
    {
        TEntry entry;
        entry.op = TOp::image;
        entry.rect = r;
        entry.item = int(fImages.size());
        fImages.push_back(image);
        addWithin(entry, r, 2);
    }

private:
    const QFontMetricsF &metricsOfFont()
    {
        if (!fMetrics || !(fMetricsFont == font())) {
            fMetricsFont = font();
            const QFont qfont = toQFont(font(), pixelsPerInchY());
            fMetricsPixels = qfont.pixelSize();
            fMetrics.emplace(qfont, &fMeasuringImage);
        }
        return *fMetrics;
    }

    // Whether the operation's thin line or text must stay whole on one band (see TEntry::whole).
    bool keptWhole(const TEntry &entry) const
    {
        // The smoothed edges of a turned or large text come out a shade apart where a band's
        // edge cuts it: its halves would not meet as drawn whole.
        if (entry.op == TOp::text)
            return font().Orientation != 0 || fMetricsPixels > kLargestCutText;
        if (pen().Style == psClear || pen().Width > 1)
            return false;
        const TPenStyle style = pen().Style;
        const bool broken =
            style == psDash || style == psDot || style == psDashDot || style == psDashDotDot;
        const auto aslant = [](const TPoint &a, const TPoint &b) {
            return a.X != b.X && a.Y != b.Y;
        };
        switch (entry.op) {
        case TOp::line:
            return broken || aslant(entry.from, entry.to);
        case TOp::polyline:
        case TOp::polygon: {
            if (broken)
                return true;
            const std::vector<TPoint> &points = fPoints[std::size_t(entry.item)];
            for (std::size_t i = 0; i < points.size(); ++i)
                if (aslant(points[i], points[(i + 1) % points.size()]))
                    return true;
            return false;
        }
        case TOp::rectangle:
            return broken;
        case TOp::ellipse:
        case TOp::pie:
        case TOp::arc:
            return true;
        default:
            return false;
        }
    }

    // How far a pen's line reaches beside its path: half its width, and a pixel to spare.
    // Every pixel within an entry's reach is made white and read for the file, so it is kept
    // close: the widest lines of a family run the whole picture's width.
    int penReach() const { return std::max(1, pen().Width) / 2 + 1; }

    void add(TEntry &entry)
    {
        TState state{pen(), brush(), font(), bkMode(), textAlign(), fClip};
        if (fStates.empty() || !(fStates.back() == state))
            fStates.push_back(std::move(state));
        entry.state = int(fStates.size()) - 1;
        entry.whole = keptWhole(entry);
        if (fClip) {
            // Nothing is drawn beyond the clip.
            entry.left = std::max(entry.left, fClip->Left);
            entry.top = std::max(entry.top, fClip->Top);
            entry.right = std::min(entry.right, fClip->Right);
            entry.bottom = std::min(entry.bottom, fClip->Bottom);
        }
        fEntries.push_back(entry);
    }
    void addWithin(TEntry &entry, const TRect &bounds, long long reach)
    {
        entry.left = clampedAdd(bounds.Left, -reach);
        entry.top = clampedAdd(bounds.Top, -reach);
        entry.right = clampedAdd(bounds.Right, reach);
        entry.bottom = clampedAdd(bounds.Bottom, reach);
        add(entry);
    }
    void addPoints(TOp op, const std::vector<TPoint> &points)
    {
        TEntry entry;
        entry.op = op;
        entry.item = int(fPoints.size());
        fPoints.push_back(points);
        TRect bounds{points.front().X, points.front().Y, points.front().X, points.front().Y};
        for (const TPoint &p : points) {
            bounds.Left = std::min(bounds.Left, p.X);
            bounds.Top = std::min(bounds.Top, p.Y);
            bounds.Right = std::max(bounds.Right, p.X);
            bounds.Bottom = std::max(bounds.Bottom, p.Y);
        }
        addWithin(entry, bounds, penReach());
    }
    void addRect(TOp op, const TRect &r, const TPoint &from = {}, const TPoint &to = {})
    {
        TEntry entry;
        entry.op = op;
        entry.rect = r;
        entry.from = from;
        entry.to = to;
        addWithin(entry, r, penReach());
    }

    int fWidth;
    int fHeight;
    std::optional<TRect> fClip;
    QImage fMeasuringImage;
    TPainterCanvas fMeasure;
    // The text font's metrics, kept while the font stays.
    TFont fMetricsFont;
    std::optional<QFontMetricsF> fMetrics;
    int fMetricsPixels = 0; // the font's letter size in pixels
    std::vector<TState> fStates;
    std::vector<TEntry> fEntries;
    std::vector<std::vector<TPoint>> fPoints;
    std::vector<QString> fTexts;
    std::vector<int> fTextWidths; // of each text, as the image's canvas measures it
    std::vector<QImage> fImages;
    std::vector<TPainting> fPaintings;
    mutable TStamps fStamps;

    friend class TPlayer;
    friend class TStamps;
};

/**
 * The canvas of a band: the picture's coordinates, moved to the band's first column and row.
 * Figures kept as stamps are copied onto it rather than drawn again.
 */
class TPlayer final : public TPainterCanvas
{
public:
    TPlayer(QImage &band, int left, int top, TStamps *stamps = nullptr)
        : TPainterCanvas(&band)
        , fBand(band)
        , fLeft(left)
        , fTop(top)
        , fStamps(stamps)
    {
        painter()->translate(-left, -top);
    }

    /** The picture's coordinates moved to the column and row given instead. */
    void moveTo(int left, int top)
    {
        fLeft = left;
        fTop = top;
        painter()->resetTransform();
        painter()->translate(-left, -top);
    }

private:
    QImage &fBand;
    int fLeft;
    int fTop;
    TStamps *fStamps;
    std::optional<TRect> fClip;

public:
    void play(const TRecorder &record, const TEntry &entry)
    {
        const TState &state = record.fStates[std::size_t(entry.state)];
        if (fStamps != nullptr) {
            if (const TStamp *stamp = fStamps->stampOf(record, entry)) {
                const TPoint at = TStamps::origin(record, entry);
                stamp->copyOnto(fBand, at.X - fLeft, at.Y - fTop);
                return;
            }
        }
        pen() = state.pen;
        brush() = state.brush;
        font() = state.font;
        setBkMode(state.bkMode);
        setTextAlign(state.textAlign);
        if (state.clip != fClip) {
            fClip = state.clip;
            if (fClip)
                setClipRect(*fClip);
            else
                resetClipRect();
        }
        switch (entry.op) {
        case TOp::line:
            doLine(entry.from, entry.to);
            break;
        case TOp::polyline:
            doPolyline(record.fPoints[std::size_t(entry.item)]);
            break;
        case TOp::polygon:
            doPolygon(record.fPoints[std::size_t(entry.item)]);
            break;
        case TOp::rectangle:
            doRectangle(entry.rect);
            break;
        case TOp::fillRect:
            doFillRect(entry.rect);
            break;
        case TOp::ellipse:
            doEllipse(entry.rect);
            break;
        case TOp::pie:
            doPie(entry.rect, entry.from, entry.to);
            break;
        case TOp::arc:
            doArc(entry.rect, entry.from, entry.to);
            break;
        case TOp::text:
            textOutMeasured(entry.from,
                            record.fTexts[std::size_t(entry.item)],
                            record.fTextWidths[std::size_t(entry.item)]);
            break;
        case TOp::image:
            doStretchDraw(entry.rect, record.fImages[std::size_t(entry.item)]);
            break;
        case TOp::later:
            record.fPaintings[std::size_t(entry.item)](*this);
            break;
        }
    }
};

// Figures up to this many pixels, and as many rows or columns as a ground has, with room
// around them, are kept as stamps.
constexpr long long kStampPixels = 1 << 14;
constexpr int kGroundSide = 256;
// Room kept around a figure's own reach.
constexpr int kStampRoom = 4;

// Runs of a stamp up to this many pixels are copied pixel by pixel.
constexpr int kShortCopy = 8;

void TStamp::copyOnto(QImage &image, int x, int y) const
{
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const TRun &run : fRuns) {
        const int row = y + run.y;
        if (row < 0 || row >= image.height())
            continue;
        const int from = std::max(x + run.x, 0);
        const int to = std::min(x + run.x + run.count, image.width());
        if (from >= to)
            continue;
        auto *const target = reinterpret_cast<std::uint32_t *>(bits + row * stride) + from;
        const std::uint32_t *const source = fColours.data() + run.colours + (from - x - run.x);
        // Most runs are a line's few pixels across: copied in place rather than by a call.
        if (to - from <= kShortCopy) {
            for (int i = 0; i < to - from; ++i)
                target[i] = source[i];
        } else {
            std::memcpy(target, source, std::size_t(to - from) * sizeof(std::uint32_t));
        }
    }
}

TStamps::TStamps() = default;
// The players go before the grounds they paint on.
TStamps::~TStamps()
{
    fOnDark.reset();
    fOnLight.reset();
}

TPoint TStamps::origin(const TRecorder &record, const TEntry &entry)
{
    const TState &state = record.fStates[std::size_t(entry.state)];
    // A wide pen is drawn solid whatever its style.
    const bool solidPen =
        state.pen.Style == psSolid || state.pen.Style == psClear || state.pen.Width > 1;
    const bool solidBrush = state.brush.Style == bsSolid || state.brush.Style == bsClear;
    const int step = solidPen && solidBrush ? 1 : 8;
    const auto down = [step](int value) { return value - ((value % step) + step) % step; };
    return {down(entry.left - kStampRoom), down(entry.top - kStampRoom)};
}

const TStamp *TStamps::stampOf(const TRecorder &record, const TEntry &entry)
{
    // What was settled for the entry on a band before.
    const auto index = std::size_t(&entry - record.fEntries.data());
    // A drawing that reads its pixels meets entries while it is recorded.
    fSettled.resize(record.fEntries.size(), kUnsettled);
    int &settled = fSettled[index];
    if (settled == kNever)
        return nullptr;
    if (settled == kUnsettled)
        settled = lookUp(record, entry);
    return settled >= 0 ? &fStamps[std::size_t(settled)] : nullptr;
}

int TStamps::lookUp(const TRecorder &record, const TEntry &entry)
{
    switch (entry.op) {
    case TOp::line:
    case TOp::rectangle:
    case TOp::fillRect:
    case TOp::ellipse:
    case TOp::pie:
    case TOp::arc:
        break;
    default:
        return kNever;
    }
    const TState &state = record.fStates[std::size_t(entry.state)];
    if (state.clip || state.pen.Mode != pmCopy || state.brush.hasBitmap())
        return kNever;
    const TPoint at = origin(record, entry);
    const long long width = (long long)entry.right + kStampRoom - at.X + 1;
    const long long height = (long long)entry.bottom + kStampRoom - at.Y + 1;
    if (width * height > kStampPixels || width > kGroundSide || height > kGroundSide)
        return kNever;
    const bool line = entry.op == TOp::line;
    const TRect shape =
        line ? TRect{entry.from.X, entry.from.Y, entry.to.X, entry.to.Y} : entry.rect;
    const bool ends = entry.op == TOp::pie || entry.op == TOp::arc;
    const TKey key{int(entry.op),
                   int(state.pen.Color),
                   state.pen.Width,
                   int(state.pen.Style),
                   int(state.brush.Color),
                   int(state.brush.Style),
                   state.bkMode,
                   shape.Left - at.X,
                   shape.Top - at.Y,
                   shape.Right - at.X,
                   shape.Bottom - at.Y,
                   ends ? entry.from.X - at.X : 0,
                   ends ? entry.from.Y - at.Y : 0,
                   ends ? entry.to.X - at.X : 0,
                   ends ? entry.to.Y - at.Y : 0,
                   entry.left - at.X,
                   entry.top - at.Y,
                   int(width),
                   int(height)};
    // The first entry of a figure is drawn, on each band it meets: only another one with the
    // same figure makes it worth a stamp.
    const auto [found, first] = fIndex.try_emplace(key, kUnsettled);
    if (found->second >= 0)
        return found->second;
    if (first)
        return kNever;

    // What the figure covers is what it leaves alike on both grounds.
    if (!fOnDark) {
        fDark = QImage(kGroundSide, kGroundSide, QImage::Format_RGB32);
        fLight = QImage(kGroundSide, kGroundSide, QImage::Format_RGB32);
        if (fDark.isNull() || fLight.isNull())
            return kNever;
        fOnDark = std::make_unique<TPlayer>(fDark, 0, 0);
        fOnLight = std::make_unique<TPlayer>(fLight, 0, 0);
    }
    // Only the stamp's own corner of each ground is read, and so laid anew.
    for (int y = 0; y < int(height); ++y) {
        std::fill_n(reinterpret_cast<std::uint32_t *>(fDark.scanLine(y)), width, 0xff000000u);
        std::fill_n(reinterpret_cast<std::uint32_t *>(fLight.scanLine(y)), width, 0xffffffffu);
    }
    for (TPlayer *player : {fOnDark.get(), fOnLight.get()}) {
        player->moveTo(at.X, at.Y);
        player->play(record, entry);
    }
    TStamp stamp;
    for (int y = 0; y < int(height); ++y) {
        const auto *a = reinterpret_cast<const std::uint32_t *>(fDark.constScanLine(y));
        const auto *b = reinterpret_cast<const std::uint32_t *>(fLight.constScanLine(y));
        for (int x = 0; x < int(width);) {
            if (a[x] != b[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < int(width) && a[x] == b[x])
                ++x;
            stamp.fRuns.push_back({start, y, x - start, stamp.fColours.size()});
            stamp.fColours.insert(stamp.fColours.end(), a + start, a + x);
        }
    }
    found->second = int(fStamps.size());
    fStamps.push_back(std::move(stamp));
    return found->second;
}

void TRecorder::doTextOut(const TPoint &at, const QString &text)
{
    TEntry entry;
    entry.op = TOp::text;
    entry.from = at;
    entry.item = int(fTexts.size());
    fTexts.push_back(text);
    // Each band writes it with the width measured here.
    const int width = doTextExtent(text).cx;
    fTextWidths.push_back(width);
    // Where its alignment puts it, or its letters' ink reaches (slanted letters, letters of a
    // fallback face that stand taller than the font's own, marks stacked beyond them), turned
    // about its anchor as it is drawn, with a little room for their smoothed edges.
    const QFontMetricsF &metrics = metricsOfFont();
    const double ascent = std::min(metrics.ascent(), 1e9);
    const double descent = std::min(metrics.descent(), 1e9);
    const bool turned = font().Orientation != 0;
    const double room = turned ? kTurnedTextRoom : kTextRoom;
    // Placed as the image's canvas places it.
    const unsigned across = textAlign() & kHorizontalAlignMask;
    const double advance = width;
    const double left = across == taCenter ? -advance / 2 : across == taRight ? -advance : 0;
    const unsigned down = textAlign() & kVerticalAlignMask;
    const double baseline = down == taBaseline ? 0 : down == taBottom ? -descent : ascent;
    fMeasure.font() = font();
    const QRectF ink = fMeasure.textInk(text);
    const auto within = [](double value) { return std::clamp(value, -1e9, 1e9); };
    QRectF reach(QPointF(left + std::min(0.0, within(ink.left())),
                         baseline + std::min(-ascent, within(ink.top()))),
                 QPointF(left + std::max(advance, within(ink.right())),
                         baseline + std::max(descent, within(ink.bottom()))));
    if (turned)
        reach = QTransform().rotate(-font().Orientation / 10.0).mapRect(reach);
    entry.left = clampedAdd(at.X, std::llround(std::floor(reach.left() - room)));
    entry.right = clampedAdd(at.X, std::llround(std::ceil(reach.right() + room)));
    entry.top = clampedAdd(at.Y, std::llround(std::floor(reach.top() - room)));
    entry.bottom = clampedAdd(at.Y, std::llround(std::ceil(reach.bottom() + room)));
    add(entry);
}

std::vector<int> TRecorder::meeting(int top, int rows) const
{
    std::vector<int> entries;
    for (std::size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].bottom >= top && fEntries[i].top <= top + rows - 1)
            entries.push_back(int(i));
    return entries;
}

std::vector<std::vector<int>> TRecorder::meetingBands(const std::vector<int> &tops) const
{
    std::vector<std::vector<int>> bands(tops.size());
    for (std::size_t e = 0; e < fEntries.size(); ++e) {
        const auto [first, last] =
            banding::meetingRange(fEntries[e].top, fEntries[e].bottom, tops, fHeight);
        for (std::size_t i = first; i < last; ++i)
            bands[i].push_back(int(e));
    }
    return bands;
}

void TRecorder::rowSpans(
    const std::vector<int> &entries, int top, int rows, TRowSpans &spans, std::size_t at) const
{
    // By their left edges, each row's spans come out in order.
    std::vector<const TEntry *> byLeft;
    byLeft.reserve(entries.size());
    for (const int i : entries)
        byLeft.push_back(&fEntries[std::size_t(i)]);
    std::stable_sort(byLeft.begin(), byLeft.end(), [](const TEntry *a, const TEntry *b) {
        return a->left < b->left;
    });
    for (int y = 0; y < rows; ++y)
        spans[at + std::size_t(y)].clear();
    // Each entry on the rows it meets.
    for (const TEntry *entry : byLeft) {
        const int left = std::max(entry->left, 0);
        const int right = std::min(entry->right, fWidth - 1) + 1;
        const int first = std::max(entry->top, top) - top;
        const int last = std::min(entry->bottom, top + rows - 1) - top;
        if (left >= right)
            continue;
        for (int y = first; y <= last; ++y) {
            std::vector<TSpan> &row = spans[at + std::size_t(y)];
            if (!row.empty() && left <= row.back().right)
                row.back().right = std::max(row.back().right, right);
            else
                row.push_back({left, right});
        }
    }
}

void TRecorder::playRows(const std::vector<int> &entries, QImage &image, int top) const
{
    TPlayer player(image, 0, top, &fStamps);
    for (const int i : entries)
        player.play(*this, fEntries[std::size_t(i)]);
}

// Only within the spans is anything drawn, and only there is the image read: the rest of it
// is never touched.
void whiten(QImage &image, const TRowSpans &spans, int rows)
{
    for (int y = 0; y < rows; ++y) {
        auto *pixels = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (const TSpan &span : spans[std::size_t(y)])
            std::fill(pixels + span.left, pixels + span.right, 0xffffffffu);
    }
}

void TRecorder::playBand(QImage &band, int top, int rows, TRowSpans &spans) const
{
    const std::vector<int> entries = meeting(top, rows);
    spans.resize(std::size_t(rows));
    rowSpans(entries, top, rows, spans, 0);
    whiten(band, spans, rows);
    playRows(entries, band, top);
}

std::vector<int> TRecorder::bandTops(int maxRows) const
{
    // How much a cut above each row cuts: a text counts as much as a few figures; an entry
    // kept whole forbids it.
    std::vector<long long> cut(std::size_t(fHeight) + 2, 0);
    std::vector<int> forbidden(std::size_t(fHeight) + 2, 0);
    for (const TEntry &entry : fEntries) {
        const int from = std::clamp(entry.top + 1, 0, fHeight + 1);
        const int to = std::clamp(entry.bottom + 1, 0, fHeight + 1);
        if (from >= to)
            continue;
        const int weight = entry.op == TOp::text ? 4 : 1;
        cut[std::size_t(from)] += weight;
        cut[std::size_t(to)] -= weight;
        if (entry.whole) {
            ++forbidden[std::size_t(from)];
            --forbidden[std::size_t(to)];
        }
    }
    for (std::size_t y = 1; y < cut.size(); ++y) {
        cut[y] += cut[y - 1];
        forbidden[y] += forbidden[y - 1];
    }
    const int step = std::max(8, maxRows / 8 * 8);
    std::vector<int> tops;
    for (int top = 0; top < fHeight;) {
        tops.push_back(top);
        int next = -1;
        for (int y = top + std::max(8, step / 2 / 8 * 8); y < fHeight; y += 8) {
            if (y > top + step && next >= 0)
                break;
            if (forbidden[std::size_t(y)] == 0
                && (next < 0 || cut[std::size_t(y)] < cut[std::size_t(next)]))
                next = y;
        }
        top = next >= 0 ? next : fHeight;
    }
    return tops;
}

TColor TRecorder::pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return clNone;
    // The rows of the pattern brushes' cell that holds the pixel, and of every entry kept
    // whole that meets them, drawn as a band holding them would be.
    int top = y - y % 8;
    int bottom = std::min(top + 8, fHeight); // past the last row
    for (bool grown = true; grown;) {
        grown = false;
        for (const TEntry &entry : fEntries) {
            if (!entry.whole || entry.bottom < top || entry.top >= bottom)
                continue;
            const int from = std::max(entry.top, 0) / 8 * 8;
            const int to = std::min(entry.bottom + 1, fHeight);
            if (from < top || to > bottom) {
                top = std::min(top, from);
                bottom = std::max(bottom, to);
                grown = true;
            }
        }
    }
    QImage rows(fWidth, bottom - top, QImage::Format_RGB32);
    TRowSpans spans;
    playBand(rows, top, rows.height(), spans);
    const std::vector<TSpan> &row = spans[std::size_t(y - top)];
    if (std::none_of(
            row.begin(), row.end(), [x](const TSpan &s) { return s.left <= x && x < s.right; }))
        return rgbColour(255, 255, 255);
    const QColor colour = rows.pixelColor(x, y - top);
    return rgbColour(colour.red(), colour.green(), colour.blue());
}

// ---- the file ----

constexpr std::uint32_t kWhite = 0xffffffu;
constexpr std::uint32_t kAdlerBase = 65521;
// Runs of up to this many pixels are added to the checksum pixel by pixel.
constexpr int kShortRun = 16;
// Rows up to this many pixels have the checksum's sums taken modulo once, at their end.
constexpr std::uint64_t kUnreducedWidth = 1 << 24;
// Pixels that bring a block of the file to its end: the bands of a narrow picture are joined, so
// that each block's codes are worth making.
constexpr long long kBlockPixels = 1 << 20;
// Compressed bytes per IDAT chunk.
constexpr std::size_t kChunkBytes = 1 << 18;

// A Huffman code, the bits of each symbol as they are written (first bit lowest) and their
// count.
struct TCode
{
    std::uint32_t bits = 0;
    int count = 0;
};

std::uint32_t reversed(std::uint32_t code, int count)
{
    std::uint32_t result = 0;
    for (int i = 0; i < count; ++i)
        result |= ((code >> i) & 1u) << (count - 1 - i);
    return result;
}

/**
 * Code lengths of a Huffman code for the frequencies, none longer than maxBits (the
 * frequencies are halved until it fits); unused symbols get 0.
 */
std::vector<int> codeLengths(std::vector<std::uint64_t> frequencies, int maxBits)
{
    const std::size_t n = frequencies.size();
    std::vector<int> lengths(n, 0);
    // The lightest two of what is left are joined, the first made before on equal weights:
    // the symbols sorted once, and the joined nodes, which come out in that order by
    // themselves, in a queue of their own.
    struct TNode
    {
        std::uint64_t weight;
        int parent;
    };
    std::vector<TNode> nodes;
    std::vector<int> leaves;
    std::vector<int> depth;
    for (;;) {
        nodes.clear();
        leaves.clear();
        std::vector<int> leafOf(n, -1);
        for (std::size_t s = 0; s < n; ++s)
            if (frequencies[s] > 0) {
                leafOf[s] = int(nodes.size());
                leaves.push_back(int(nodes.size()));
                nodes.push_back({frequencies[s], -1});
            }
        if (nodes.size() <= 1) {
            for (std::size_t s = 0; s < n; ++s)
                lengths[s] = leafOf[s] >= 0 ? 1 : 0;
            return lengths;
        }
        std::stable_sort(leaves.begin(), leaves.end(), [&nodes](int a, int b) {
            return nodes[std::size_t(a)].weight < nodes[std::size_t(b)].weight;
        });
        const std::size_t leafCount = leaves.size();
        std::size_t nextLeaf = 0;
        std::size_t nextJoined = leafCount;
        const auto lightest = [&]() {
            const bool leaf =
                nextLeaf < leafCount
                && (nextJoined >= nodes.size()
                    || nodes[std::size_t(leaves[nextLeaf])].weight <= nodes[nextJoined].weight);
            return leaf ? leaves[nextLeaf++] : int(nextJoined++);
        };
        for (std::size_t joins = 1; joins < leafCount; ++joins) {
            const int a = lightest();
            const int b = lightest();
            const int parent = int(nodes.size());
            nodes.push_back({nodes[std::size_t(a)].weight + nodes[std::size_t(b)].weight, -1});
            nodes[std::size_t(a)].parent = parent;
            nodes[std::size_t(b)].parent = parent;
        }
        // Each node is made after its children: depths from the root down.
        depth.assign(nodes.size(), 0);
        for (std::size_t i = nodes.size() - 1; i-- > 0;)
            depth[i] = depth[std::size_t(nodes[i].parent)] + 1;
        int longest = 0;
        for (std::size_t s = 0; s < n; ++s) {
            lengths[s] = leafOf[s] >= 0 ? depth[std::size_t(leafOf[s])] : 0;
            longest = std::max(longest, lengths[s]);
        }
        if (longest <= maxBits)
            return lengths;
        for (std::uint64_t &f : frequencies)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

/** The canonical codes of the lengths, as deflate assigns them. */
std::vector<TCode> canonicalCodes(const std::vector<int> &lengths)
{
    std::array<int, 16> perLength{};
    for (const int l : lengths)
        ++perLength[std::size_t(l)];
    perLength[0] = 0;
    std::array<std::uint32_t, 16> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < 16; ++bits) {
        code = (code + std::uint32_t(perLength[bits - 1])) << 1;
        next[bits] = code;
    }
    std::vector<TCode> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] > 0)
            codes[s] = {reversed(next[std::size_t(lengths[s])]++, lengths[s]), lengths[s]};
    return codes;
}

// Lengths of copies: the symbol (257 on) holding each, and its extra bits.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

int lengthIndex(int length)
{
    int i = 28;
    while (kLengthBase[i] > length)
        --i;
    return i;
}

constexpr int kEndOfBlock = 256;
constexpr int kLiteralSymbols = 286;
// Every copy is of the pixel before, three bytes back: distance code 2, the only one used.
constexpr int kDistanceCode = 2;

/**
 * A PNG of 8-bit RGB rows, compressed by hand: a run of equal pixels is its first pixel and
 * copies of the three bytes before, so the white of a drawing costs a few bits per 86 pixels
 * and nothing to look at where nothing was drawn. A deflate block, with Huffman codes of its
 * own, ends with the band that brings it to kBlockPixels, and with the last.
 */
class TPngStream
{
public:
    explicit TPngStream(QSaveFile &file)
        : fFile(file)
    {
        fData.reserve(kChunkBytes + 64);
        fLengthSymbol.resize(259);
        for (int length = 3; length <= 258; ++length)
            fLengthSymbol[std::size_t(length)] = lengthIndex(length);
    }

    bool failed() const { return fFailed; }

    void start(int width, int height, int dotsPerMeterX, int dotsPerMeterY)
    {
        fWide = std::uint64_t(width) > kUnreducedWidth;
        write("\x89PNG\r\n\x1a\n", 8);
        std::vector<unsigned char> header;
        putBigEndian(header, std::uint32_t(width));
        putBigEndian(header, std::uint32_t(height));
        // 8 bits, RGB, deflate, filtered rows, no interlace.
        for (const unsigned char b : {8, 2, 0, 0, 0})
            header.push_back(b);
        chunk("IHDR", header.data(), header.size());
        if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
            std::vector<unsigned char> physical;
            putBigEndian(physical, std::uint32_t(dotsPerMeterX));
            putBigEndian(physical, std::uint32_t(dotsPerMeterY));
            physical.push_back(1); // per metre
            chunk("pHYs", physical.data(), physical.size());
        }
        // zlib's header: deflate, 32K window, no dictionary.
        fData.push_back(0x78);
        fData.push_back(0x01);
    }

    /** The first column from `from` on, before limit, whose colour differs; else limit. */
    static int
    sameColourUpTo(const std::uint32_t *pixels, int from, int limit, std::uint32_t colour)
    {
        // Two pixels at a time, four pairs a step, the spare bytes left out; in the pair that
        // differs, its lowest differing bit tells which of the two pixels it is.
        const std::uint64_t pair = (std::uint64_t(colour) << 32) | colour;
        const std::uint64_t mask = (std::uint64_t(kWhite) << 32) | kWhite;
        const auto differing = [](std::uint64_t difference) {
            const bool first = (difference & 0xffffffffu) != 0;
            return std::endian::native == std::endian::little ? (first ? 0 : 1) : (first ? 1 : 0);
        };
        int x = from;
        for (; x + 8 <= limit; x += 8) {
            // Loaded one by one, so that they stay in registers.
            std::uint64_t p0;
            std::uint64_t p1;
            std::uint64_t p2;
            std::uint64_t p3;
            std::memcpy(&p0, pixels + x, sizeof p0);
            std::memcpy(&p1, pixels + x + 2, sizeof p1);
            std::memcpy(&p2, pixels + x + 4, sizeof p2);
            std::memcpy(&p3, pixels + x + 6, sizeof p3);
            const std::uint64_t d0 = (p0 ^ pair) & mask;
            const std::uint64_t d1 = (p1 ^ pair) & mask;
            const std::uint64_t d2 = (p2 ^ pair) & mask;
            const std::uint64_t d3 = (p3 ^ pair) & mask;
            if ((d0 | d1 | d2 | d3) != 0) {
                if (d0 != 0)
                    return x + differing(d0);
                if (d1 != 0)
                    return x + 2 + differing(d1);
                if (d2 != 0)
                    return x + 4 + differing(d2);
                return x + 6 + differing(d3);
            }
        }
        while (x < limit && (pixels[x] & kWhite) == colour)
            ++x;
        return x;
    }

    /** One row: the columns outside spans are white whatever the pixels say. */
    void row(const std::uint32_t *pixels, int width, const std::vector<TSpan> &spans)
    {
        makeRoomForRow(width);
        // The filter, none.
        fTokens[fTokenCount++] = 0;
        ++fFrequencies[0];
        fAdlerB += fAdlerA;
        int x = 0;
        std::size_t next = 0; // the first span not yet left behind
        while (x < width) {
            while (next < spans.size() && spans[next].right <= x)
                ++next;
            const bool drawn = next < spans.size() && spans[next].left <= x;
            if (drawn && !fWide)
                x = singlePixels(pixels, x, spans[next].right);
            const std::uint32_t colour = drawn ? pixels[x] & kWhite : kWhite;
            int end = x + 1;
            for (;;) {
                while (next < spans.size() && spans[next].right <= end)
                    ++next;
                if (end >= width)
                    break;
                if (next < spans.size() && spans[next].left <= end) {
                    const int limit = spans[next].right;
                    end = sameColourUpTo(pixels, end, limit, colour);
                    if (end < limit)
                        break;
                } else if (colour == kWhite) {
                    end = next < spans.size() ? spans[next].left : width;
                } else {
                    break;
                }
            }
            run(colour, end - x);
            x = end;
        }
        fAdlerA %= kAdlerBase;
        fAdlerB %= kAdlerBase;
    }

    /**
     * The pixels from x on, before limit, that each differ from the one after them, as runs of
     * one pixel: the edges of smoothed letters are mostly such pixels. Returns the first pixel
     * left, which is the same as the one after it or the last before limit.
     */
    int singlePixels(const std::uint32_t *pixels, int x, int limit)
    {
        std::uint16_t *tokens = fTokens.get() + fTokenCount;
        // Held apart from the counts, which the compiler would otherwise take to change them.
        std::uint64_t adlerA = fAdlerA;
        std::uint64_t adlerB = fAdlerB;
        std::uint32_t colour = pixels[x] & kWhite;
        for (; x + 1 < limit; ++x) {
            const std::uint32_t following = pixels[x + 1] & kWhite;
            if (following == colour)
                break;
            const std::uint32_t red = colour >> 16;
            const std::uint32_t green = (colour >> 8) & 0xffu;
            const std::uint32_t blue = colour & 0xffu;
            tokens[0] = std::uint16_t(red);
            tokens[1] = std::uint16_t(green);
            tokens[2] = std::uint16_t(blue);
            tokens += 3;
            ++fChannelFrequencies[0][red];
            ++fChannelFrequencies[1][green];
            ++fChannelFrequencies[2][blue];
            // As run() adds a pixel to the checksum.
            adlerB += 3 * adlerA + 3 * red + 2 * green + blue;
            adlerA += red + green + blue;
            colour = following;
        }
        fTokenCount = std::size_t(tokens - fTokens.get());
        fAdlerA = adlerA;
        fAdlerB = adlerB;
        return x;
    }

    /** Writes the rows since the last block as one block with codes of their own. */
    void endBlock(bool last)
    {
        for (std::size_t byte = 0; byte < 256; ++byte)
            for (auto &channel : fChannelFrequencies)
                fFrequencies[byte] += std::exchange(channel[byte], 0);
        fFrequencies[kEndOfBlock] = 1;
        const std::vector<int> literalLengths =
            codeLengths(std::vector<std::uint64_t>(fFrequencies.begin(), fFrequencies.end()), 15);
        const std::vector<TCode> literalCodes = canonicalCodes(literalLengths);
        int literalCount = kLiteralSymbols;
        while (literalCount > 257 && literalLengths[std::size_t(literalCount - 1)] == 0)
            --literalCount;
        std::vector<int> distanceLengths(kDistanceCode + 1, 0);
        distanceLengths[kDistanceCode] = 1;

        // The code lengths, runs of zeros shortened (17: 3 to 10, 18: 11 to 138).
        std::vector<int> all(literalLengths.begin(), literalLengths.begin() + literalCount);
        all.insert(all.end(), distanceLengths.begin(), distanceLengths.end());
        std::vector<std::pair<int, int>> lengthSymbols; // symbol, extra value
        for (std::size_t i = 0; i < all.size();) {
            std::size_t zeros = 0;
            while (i + zeros < all.size() && all[i + zeros] == 0 && zeros < 138)
                ++zeros;
            if (zeros >= 11) {
                lengthSymbols.push_back({18, int(zeros) - 11});
                i += zeros;
            } else if (zeros >= 3) {
                lengthSymbols.push_back({17, int(zeros) - 3});
                i += zeros;
            } else {
                lengthSymbols.push_back({all[i], 0});
                ++i;
            }
        }
        std::vector<std::uint64_t> lengthFrequencies(19, 0);
        for (const auto &[symbol, extra] : lengthSymbols)
            ++lengthFrequencies[std::size_t(symbol)];
        // That code must be complete: two symbols at least.
        if (std::count_if(lengthFrequencies.begin(),
                          lengthFrequencies.end(),
                          [](std::uint64_t f) { return f > 0; })
            < 2)
            ++lengthFrequencies[lengthFrequencies[0] > 0 ? 1 : 0];
        const std::vector<int> lengthLengths = codeLengths(lengthFrequencies, 7);
        const std::vector<TCode> lengthCodes = canonicalCodes(lengthLengths);
        static const int order[] = {
            16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int orderCount = 19;
        while (orderCount > 4 && lengthLengths[std::size_t(order[orderCount - 1])] == 0)
            --orderCount;

        put(last ? 1u : 0u, 1);
        put(2, 2); // dynamic Huffman codes
        put(std::uint32_t(literalCount - 257), 5);
        put(std::uint32_t(distanceLengths.size() - 1), 5);
        put(std::uint32_t(orderCount - 4), 4);
        for (int i = 0; i < orderCount; ++i)
            put(std::uint32_t(lengthLengths[std::size_t(order[i])]), 3);
        for (const auto &[symbol, extra] : lengthSymbols) {
            const TCode &code = lengthCodes[std::size_t(symbol)];
            put(code.bits, code.count);
            if (symbol == 17)
                put(std::uint32_t(extra), 3);
            else if (symbol == 18)
                put(std::uint32_t(extra), 7);
        }

        // Each copy's length code, extra bits and distance code at once.
        const TCode distance = canonicalCodes(distanceLengths)[kDistanceCode];
        std::array<TCode, 259> copies{};
        for (int length = 3; length <= 258; ++length) {
            const int i = fLengthSymbol[std::size_t(length)];
            const TCode &code = literalCodes[std::size_t(257 + i)];
            if (code.count == 0)
                continue;
            copies[std::size_t(length)] = {
                code.bits | (std::uint32_t(length - kLengthBase[i]) << code.count)
                    | (distance.bits << (code.count + kLengthExtra[i])),
                code.count + kLengthExtra[i] + distance.count};
        }
        std::array<TCode, 256 + 259> codes{};
        std::copy(literalCodes.begin(), literalCodes.begin() + 256, codes.begin());
        std::copy(copies.begin(), copies.end(), codes.begin() + 256);
        // The tokens' codes: each is added to the bits held, which are then stored whole and
        // the bytes they filled left behind; none is longer than 21 bits. The copies of 258
        // bytes in a row go as many at a time as fill 32 bits.
        std::uint64_t bits = fBits;
        int count = fBitCount;
        const std::size_t most = 4 * (fTokenCount + fLongCopiesInRows) + 8;
        if (most > fCodedCapacity) {
            fCoded = std::make_unique_for_overwrite<unsigned char[]>(most);
            fCodedCapacity = most;
        }
        unsigned char *const first = fCoded.get();
        unsigned char *out = first;
        const auto add = [&](std::uint64_t code, int length) {
            bits |= code << count;
            count += length;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(out, &bits, sizeof bits);
            } else {
                for (int i = 0; i < 8; ++i)
                    out[i] = static_cast<unsigned char>(bits >> (8 * i));
            }
            out += count >> 3;
            bits >>= count & ~7;
            count &= 7;
        };
        const TCode &longCopy = codes[256 + 258];
        const int perWord = longCopy.count > 0 ? 32 / longCopy.count : 0;
        std::uint64_t longCopies = 0; // perWord of them
        for (int i = 0; i < perWord; ++i)
            longCopies |= std::uint64_t(longCopy.bits) << (i * longCopy.count);
        const std::uint16_t *const tokens = fTokens.get();
        const std::size_t tokenCount = fTokenCount;
        for (std::size_t t = 0; t < tokenCount; ++t) {
            const std::uint16_t token = tokens[t];
            if (token != kLongCopiesInRow) {
                const TCode &code = codes[token];
                // Two codes at once where two follow: together no longer than 42 bits.
                if (t + 1 < tokenCount && tokens[t + 1] != kLongCopiesInRow) {
                    const TCode &second = codes[tokens[++t]];
                    add(code.bits | (std::uint64_t(second.bits) << code.count),
                        code.count + second.count);
                } else {
                    add(code.bits, code.count);
                }
                continue;
            }
            int left = tokens[++t];
            for (; perWord > 0 && left >= perWord; left -= perWord)
                add(longCopies, perWord * longCopy.count);
            for (; left > 0; --left)
                add(longCopy.bits, longCopy.count);
        }
        fData.insert(fData.end(), first, out);
        fBits = bits;
        fBitCount = count;
        const TCode &end = literalCodes[kEndOfBlock];
        put(end.bits, end.count);
        fTokenCount = 0;
        fLongCopiesInRows = 0;
        fFrequencies.fill(0);
        if (fData.size() >= kChunkBytes)
            flushData();
    }

    void finish()
    {
        if (fBitCount > 0)
            fData.push_back(static_cast<unsigned char>(fBits));
        fBits = 0;
        fBitCount = 0;
        putBigEndian(fData, (std::uint32_t(fAdlerB) << 16) | std::uint32_t(fAdlerA));
        flushData();
        chunk("IEND", nullptr, 0);
    }

private:
    static void putBigEndian(std::vector<unsigned char> &out, std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(value >> shift));
    }

    void write(const char *data, std::size_t size)
    {
        if (!fFailed && fFile.write(data, qint64(size)) != qint64(size))
            fFailed = true;
    }

    void chunk(const char *type, const unsigned char *data, std::size_t size)
    {
        std::vector<unsigned char> head;
        putBigEndian(head, std::uint32_t(size));
        write(reinterpret_cast<const char *>(head.data()), 4);
        write(type, 4);
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
        if (size > 0) {
            write(reinterpret_cast<const char *>(data), size);
            crc = crc32(crc, data, uInt(size));
        }
        std::vector<unsigned char> tail;
        putBigEndian(tail, std::uint32_t(crc));
        write(reinterpret_cast<const char *>(tail.data()), 4);
    }

    void flushData()
    {
        if (!fData.empty())
            chunk("IDAT", fData.data(), fData.size());
        fData.clear();
    }

    void put(std::uint32_t bits, int count)
    {
        fBits |= std::uint64_t(bits) << fBitCount;
        fBitCount += count;
        while (fBitCount >= 8) {
            fData.push_back(static_cast<unsigned char>(fBits));
            fBits >>= 8;
            fBitCount -= 8;
        }
    }

    // Room for the tokens of a row of `width` pixels after those held: a run takes its three
    // bytes, one copy of 258 bytes or two tokens for each 65,535 of them, and the rest.
    void makeRoomForRow(int width)
    {
        const std::size_t most = fTokenCount + 6 * std::size_t(width) + 8;
        if (most <= fTokenCapacity)
            return;
        const std::size_t capacity = std::max(most, 2 * fTokenCapacity);
        auto tokens = std::make_unique_for_overwrite<std::uint16_t[]>(capacity);
        std::copy_n(fTokens.get(), fTokenCount, tokens.get());
        fTokens = std::move(tokens);
        fTokenCapacity = capacity;
    }

    // `count` pixels of one colour: the first as its bytes, the rest as copies of them.
    void run(std::uint32_t colour, int count)
    {
        const unsigned char red = static_cast<unsigned char>(colour >> 16);
        const unsigned char green = static_cast<unsigned char>(colour >> 8);
        const unsigned char blue = static_cast<unsigned char>(colour);
        std::uint16_t *tokens = fTokens.get() + fTokenCount;
        tokens[0] = red;
        tokens[1] = green;
        tokens[2] = blue;
        tokens += 3;
        // Counted apart, so that the three bytes of a grey do not wait on each other.
        ++fChannelFrequencies[0][red];
        ++fChannelFrequencies[1][green];
        ++fChannelFrequencies[2][blue];
        // Copies of 258 bytes, then what remains: 258 is a multiple of 3, so that is never 1
        // or 2 bytes.
        const long long copied = 3LL * (count - 1);
        const auto longest = std::size_t(copied / 258);
        if (longest < 2) {
            if (longest == 1)
                *tokens++ = std::uint16_t(256 + 258);
        } else {
            fLongCopiesInRows += longest;
            for (std::size_t left = longest; left > 0;) {
                const std::size_t part = std::min<std::size_t>(left, UINT16_MAX);
                *tokens++ = kLongCopiesInRow;
                *tokens++ = std::uint16_t(part);
                left -= part;
            }
        }
        fFrequencies[std::size_t(257 + fLengthSymbol[258])] += longest;
        if (const int rest = int(copied % 258); rest > 0) {
            *tokens++ = std::uint16_t(256 + rest);
            ++fFrequencies[std::size_t(257 + fLengthSymbol[std::size_t(rest)])];
        }
        fTokenCount = std::size_t(tokens - fTokens.get());
        // The checksum: a short run pixel by pixel, a long one at once, where byte j of the m adds
        // (m - j + 1) times itself to the second sum. The sums are taken modulo at the end of
        // each row, as 64 bits hold them along a row of up to kUnreducedWidth pixels; a wider
        // row has them taken after each run, and each part of a longer one.
        if (count <= kShortRun) {
            // A pixel's three bytes at once: the second sum gains three times the first and
            // the bytes weighed 3, 2 and 1.
            const std::uint64_t sum = std::uint64_t(red) + green + blue;
            const std::uint64_t weighed = 3 * std::uint64_t(red) + 2 * green + blue;
            for (int i = 0; i < count; ++i) {
                fAdlerB += 3 * fAdlerA + weighed;
                fAdlerA += sum;
            }
        } else {
            const std::uint64_t sum = std::uint64_t(red) + green + blue;
            const std::uint64_t less = std::uint64_t(green) + 2 * blue;
            for (auto left = std::uint64_t(count); left > 0;) {
                const std::uint64_t n = std::min<std::uint64_t>(left, kUnreducedWidth);
                const std::uint64_t m = 3 * n;
                fAdlerB += m * fAdlerA + sum * (n * m - 3 * n * (n - 1) / 2) - n * less;
                fAdlerA += n * sum;
                left -= n;
                if (fWide && left > 0) {
                    fAdlerA %= kAdlerBase;
                    fAdlerB %= kAdlerBase;
                }
            }
        }
        if (fWide) {
            fAdlerA %= kAdlerBase;
            fAdlerB %= kAdlerBase;
        }
    }

    QSaveFile &fFile;
    std::vector<int> fLengthSymbol;     // per copy length, its index in kLengthBase
    // A byte, or 256 + the length of a copy, or kLongCopiesInRow and how many.
    std::unique_ptr<std::uint16_t[]> fTokens;
    std::size_t fTokenCount = 0;
    std::size_t fTokenCapacity = 0;
    static constexpr std::uint16_t kLongCopiesInRow = 256 + 259;
    std::size_t fLongCopiesInRows = 0; // how many copies of 258 bytes those stand for
    std::array<std::uint64_t, kLiteralSymbols> fFrequencies{};
    // The pixels' bytes, red, green and blue apart, added to fFrequencies at each block's end.
    std::array<std::array<std::uint64_t, 256>, 3> fChannelFrequencies{};
    std::vector<unsigned char> fData;
    // A block's codes, written here before they join fData.
    std::unique_ptr<unsigned char[]> fCoded;
    std::size_t fCodedCapacity = 0;
    std::uint64_t fBits = 0;
    int fBitCount = 0;
    std::uint64_t fAdlerA = 1;
    std::uint64_t fAdlerB = 0;
    bool fWide = false; // rows too wide to leave the checksum's sums alone along them
    bool fFailed = false;
};

} // namespace

bool writePng(const QString &fileName,
              int width,
              int height,
              const TDrawing &drawing,
              QString &error,
              int bandRows,
              long long paintedPixels)
{
    const auto fail = [&](const QString &reason) {
        error = fileName + QStringLiteral(": ") + reason;
        return false;
    };
    width = std::max(width, 1);
    height = std::max(height, 1);

    QSaveFile file(fileName);
    // In a folder that takes no new files, a file there that may be written is written in
    // place, as any other writer would.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot open device for writing: ") + file.errorString());

    TRecorder record(width, height);
    drawing(record, [&record](TPainting painting) { record.paintLater(std::move(painting)); });

    const std::vector<int> tops = record.bandTops(bandRows);
    const std::vector<std::vector<int>> bands = record.meetingBands(tops);
    // Consecutive bands are painted together while their pixels stay within paintedPixels:
    // what meets several of them (a text a cut passes through, a note's page) is drawn once.
    // The blocks of the file follow the bands, so it is the same however they are painted.
    const auto bottomOf = [&](std::size_t i) { return i + 1 < tops.size() ? tops[i + 1] : height; };
    std::vector<std::size_t> firsts; // the first band of each painting
    int tallest = 1;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (firsts.empty()
            || (long long)(bottomOf(i) - tops[firsts.back()]) * width > paintedPixels)
            firsts.push_back(i);
        tallest = std::max(tallest, bottomOf(i) - tops[firsts.back()]);
    }
    QImage image(width, tallest, QImage::Format_RGB32);
    if (image.isNull())
        return fail(QStringLiteral("Not enough memory for a band of the drawing"));
    TPngStream png(file);
    png.start(width, height, image.dotsPerMeterX(), image.dotsPerMeterY());
    TRowSpans spans;
    long long blockPixels = 0; // written since the last block ended
    for (std::size_t f = 0; f < firsts.size() && !png.failed(); ++f) {
        const std::size_t first = firsts[f];
        const std::size_t last = f + 1 < firsts.size() ? firsts[f + 1] : tops.size();
        const int top = tops[first];
        const int rows = bottomOf(last - 1) - top;
        spans.resize(std::size_t(rows));
        std::vector<int> entries;
        for (std::size_t i = first; i < last; ++i) {
            record.rowSpans(
                bands[i], tops[i], bottomOf(i) - tops[i], spans, std::size_t(tops[i] - top));
            entries.insert(entries.end(), bands[i].begin(), bands[i].end());
        }
        // Once each, in the drawing's order.
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        whiten(image, spans, rows);
        // Painted on exactly its rows: a slanted line leaving the last of them is cut where the
        // picture's bottom cuts it in the bitmap of the whole, and steps as it does there.
        QImage painted(image.bits(), width, rows, image.bytesPerLine(), image.format());
        record.playRows(entries, painted, top);
        for (std::size_t i = first; i < last && !png.failed(); ++i) {
            for (int y = tops[i] - top; y < bottomOf(i) - top; ++y)
                png.row(reinterpret_cast<const std::uint32_t *>(image.constScanLine(y)),
                        width,
                        spans[std::size_t(y)]);
            blockPixels += (long long)(bottomOf(i) - tops[i]) * width;
            const bool lastBand = i + 1 == tops.size();
            if (lastBand || blockPixels >= kBlockPixels) {
                png.endBlock(lastBand);
                blockPixels = 0;
            }
        }
    }
    if (!png.failed())
        png.finish();
    if (png.failed() || !file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace bandedpng
