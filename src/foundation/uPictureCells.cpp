#include "foundation/uPictureCells.h"

#include "foundation/uBanding.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTextItem>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int kEndless = INT_MAX / 4;
// Picture pixels allowed beyond an operation's reckoned extent: a cell's edge falls between
// pixels once the picture is scaled for the printer, and anti-aliasing and round caps reach a
// little past a shape.
constexpr double kSpare = 4;

// What of the painter's state the cut-out parts are told again, each only once the picture has
// changed it (the player's own state holds until then, as it does for the whole picture).
enum TProperty {
    kPen,
    kBrush,
    kBrushOrigin,
    kFont,
    kBackground,
    kBackgroundMode,
    kTransform,
    kHints,
    kComposition,
    kOpacity,
    kClip,
    kPropertyCount
};

// One change of the clip, with the transform it was given under.
struct TClipStep
{
    enum Kind { enable, region, path } kind = enable;
    bool enabled = false;
    Qt::ClipOperation operation = Qt::NoClip;
    QRegion clipRegion;
    QPainterPath clipPath;
    QTransform transform;
};

// The flags a picture plays a justified text with: on one line, to the width it holds.
constexpr int kJustifiedText = Qt::TextSingleLine | Qt::TextDontClip | Qt::TextForceLeftToRight
                               | Qt::TextJustificationForced | Qt::AlignJustify;

/** A paint engine that only keeps the widths of the texts drawn on it. */
class TTextWidthEngine final : public QPaintEngine
{
public:
    TTextWidthEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        widths.push_back(item.width());
    }

    std::vector<double> widths;
};

/** A device of a resolution and without end, as a picture is played on. */
class TEndlessDevice : public QPaintDevice
{
public:
    TEndlessDevice(int dpiX, int dpiY)
        : fDpiX(dpiX)
        , fDpiY(dpiY)
    {}

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return kEndless;
        case PdmWidthMM:
            return int(kEndless / double(fDpiX) * 25.4);
        case PdmHeightMM:
            return int(kEndless / double(fDpiY) * 25.4);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return fDpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return fDpiY;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    int fDpiX;
    int fDpiY;
};

/** The device a text is laid out on, as a picture of that resolution lays it out to play it. */
class TTextWidthDevice final : public TEndlessDevice
{
public:
    TTextWidthDevice(int dpiX, int dpiY)
        : TEndlessDevice(dpiX, dpiY)
    {}
    QPaintEngine *paintEngine() const override { return &fEngine; }

    /**
     * The widths of the pieces the text comes out in when laid out in the font with the flags
     * in a box of that width, as a picture lays a recorded text out to play it.
     */
    std::vector<double> widths(const QFont &font, const QString &text, int flags, double width)
    {
        fEngine.widths.clear();
        QPainter painter(this);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, width, 1), flags, text);
        painter.end();
        return fEngine.widths;
    }

private:
    mutable TTextWidthEngine fEngine;
};

/**
 * The paint engine the whole picture is played on once: it hands each operation, with the
 * state it is drawn in, to the painters of the cells it may touch. Without cells to record into
 * it only marks the cells an operation may touch.
 */
class TCuttingEngine final : public QPaintEngine
{
public:
    TCuttingEngine(std::vector<QPicture> *cells,
                   std::vector<bool> &touched,
                   const std::vector<int> &lefts,
                   const std::vector<int> &tops,
                   int dpiX,
                   int dpiY)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , fCells(cells)
        , fTouched(touched)
        , fLefts(lefts)
        , fTops(tops)
        , fPainters(cells ? cells->size() : 0)
        , fSynced(fPainters.size(), 0)
        , fTextLayout(dpiX, dpiY)
    {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override
    {
        for (auto &painter : fPainters)
            if (painter)
                painter->end();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override;

    void drawRects(const QRect *rects, int count) override
    {
        QRectF bounds;
        for (int i = 0; i < count; ++i)
            bounds |= QRectF(rects[i]);
        forward(bounds, true, [&](QPainter &p) { p.drawRects(rects, count); });
    }
    void drawRects(const QRectF *rects, int count) override
    {
        QRectF bounds;
        for (int i = 0; i < count; ++i)
            bounds |= rects[i].normalized();
        forward(bounds, true, [&](QPainter &p) { p.drawRects(rects, count); });
    }
    void drawLines(const QLine *lines, int count) override
    {
        QPolygonF points;
        for (int i = 0; i < count; ++i)
            points << QPointF(lines[i].p1()) << QPointF(lines[i].p2());
        forward(points.boundingRect(), true, [&](QPainter &p) { p.drawLines(lines, count); });
    }
    void drawLines(const QLineF *lines, int count) override
    {
        QPolygonF points;
        for (int i = 0; i < count; ++i)
            points << lines[i].p1() << lines[i].p2();
        forward(points.boundingRect(), true, [&](QPainter &p) { p.drawLines(lines, count); });
    }
    void drawEllipse(const QRectF &r) override
    {
        forward(r.normalized(), true, [&](QPainter &p) { p.drawEllipse(r); });
    }
    void drawEllipse(const QRect &r) override
    {
        forward(QRectF(r).normalized(), true, [&](QPainter &p) { p.drawEllipse(r); });
    }
    void drawPath(const QPainterPath &path) override
    {
        forward(path.controlPointRect(), true, [&](QPainter &p) { p.drawPath(path); });
    }
    void drawPoints(const QPointF *points, int count) override
    {
        forward(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(),
                true,
                [&](QPainter &p) { p.drawPoints(points, count); });
    }
    void drawPoints(const QPoint *points, int count) override
    {
        QPolygonF all;
        for (int i = 0; i < count; ++i)
            all << QPointF(points[i]);
        forward(all.boundingRect(), true, [&](QPainter &p) { p.drawPoints(points, count); });
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        forward(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(),
                true,
                [&](QPainter &p) { drawPolygonOn(p, points, count, mode); });
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF all;
        for (int i = 0; i < count; ++i)
            all << QPointF(points[i]);
        forward(
            all.boundingRect(), true, [&](QPainter &p) { drawPolygonOn(p, points, count, mode); });
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        forward(r.normalized(), false, [&](QPainter &p) { p.drawPixmap(r, pixmap, source); });
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &offset) override
    {
        forward(r.normalized(), false, [&](QPainter &p) { p.drawTiledPixmap(r, pixmap, offset); });
    }
    void drawImage(const QRectF &r,
                   const QImage &image,
                   const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        forward(r.normalized(), false, [&](QPainter &p) { p.drawImage(r, image, source, flags); });
    }
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        // Room for slanted letters, marks stacked past the font's height and a fallback face's
        // taller letters, as the banded PNG writer allows.
        const QFontMetricsF metrics(item.font());
        const double height = std::max(item.ascent() + item.descent(), metrics.height());
        const double width = std::max(item.width(), metrics.horizontalAdvance(item.text()));
        const double room = height + 4;
        const QRectF bounds(at.x() - room,
                            at.y() - std::max(item.ascent(), metrics.ascent()) - room,
                            width + 2 * room,
                            height + 2 * room);
        // Playing a picture lays a text out with its line's top at the font's whole-pixel ascent
        // above the recorded point, and its baseline the line's ascent below that top: lower
        // than recorded by the difference. Played a second time, the part's text would move
        // down as much again, so it is recorded that much higher. The line's ascent is the
        // item's own, which is a fallback face's where that face stands taller than the font.
        const double shift = item.ascent() - QFontMetrics(item.font()).ascent();
        const QPointF recordedAt(at.x(), at.y() - shift);
        // Only a recorded part needs the width a justified line is written to.
        if (const std::optional<double> width =
                fCells ? recordedJustification(item) : std::optional<double>()) {
            // Written as the picture plays it, in a box of the width that records the line's
            // own: the part plays it as the whole picture does.
            const QRectF line(QPointF(recordedAt.x(), recordedAt.y() - item.ascent()),
                              QSizeF(*width, 1));
            forward(bounds, false, [&](QPainter &p) {
                const QFont former = p.font();
                p.setFont(item.font());
                p.drawText(line, kJustifiedText, item.text());
                p.setFont(former);
            });
            return;
        }
        forward(bounds, false, [&](QPainter &p) { p.drawTextItem(recordedAt, item); });
    }

private:
    /**
     * A line of justified text is recorded with the width its words are spread over, and laid
     * out again to that width each time the picture is played; for some texts the words come
     * out spread over a pixel less. Played on this engine the line came out so once already:
     * recorded as it is, a part would play it a pixel narrower again than the whole picture
     * plays it. For such a line: the width of the box that, written in it, records the width
     * the whole picture holds (one laying out more than that), so that a part plays it as the
     * whole picture does. None for a text laid out at its own width, or that keeps its width.
     */
    std::optional<double> recordedJustification(const QTextItem &item)
    {
        const QString text = item.text();
        const double played = item.width();
        constexpr int kOwnWidth =
            kJustifiedText & ~(Qt::TextJustificationForced | Qt::AlignJustify);
        const std::vector<double> natural = fTextLayout.widths(item.font(), text, kOwnWidth, 1);
        if (text.isEmpty() || natural.size() != 1 || !(natural.front() < played))
            return std::nullopt;
        const auto laidOutAt = [&](double width) -> std::optional<double> {
            const std::vector<double> widths =
                fTextLayout.widths(item.font(), text, kJustifiedText, width);
            if (widths.size() != 1)
                return std::nullopt;
            return widths.front();
        };
        // How much narrower a laying out comes out.
        const std::optional<double> again = laidOutAt(played);
        if (!again || *again == played)
            return std::nullopt;
        const double loss = played - *again;
        // Recorded: what the whole picture holds, which came out as this line.
        const std::optional<double> held = laidOutAt(played + loss);
        if (!held || *held != played)
            return std::nullopt;
        const std::optional<double> recorded = laidOutAt(played + 2 * loss);
        if (!recorded || *recorded != played + loss)
            return std::nullopt;
        return played + 2 * loss;
    }

    template <typename TPoint>
    static void
    drawPolygonOn(QPainter &painter, const TPoint *points, int count, PolygonDrawMode mode)
    {
        switch (mode) {
        case PolylineMode:
            painter.drawPolyline(points, count);
            break;
        case ConvexMode:
            painter.drawConvexPolygon(points, count);
            break;
        case WindingMode:
            painter.drawPolygon(points, count, Qt::WindingFill);
            break;
        default:
            painter.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        }
    }

    void changed(TProperty property) { fChanged[property] = ++fVersion; }

    // The pixels the operation may touch, in the picture's coordinates, with its pen.
    QRect reach(const QRectF &bounds, bool stroked) const
    {
        QRectF within = bounds;
        if (stroked && fPen.style() != Qt::NoPen) {
            // A miter join reaches past the corner by up to the pen's width.
            const double half = std::max(fPen.widthF(), 1.0);
            within.adjust(-half, -half, half, half);
        }
        const QRectF mapped = fTransform.mapRect(within);
        const auto clamp = [](double value) {
            return int(std::clamp(value, double(-kEndless), double(kEndless)));
        };
        return QRect(QPoint(clamp(std::floor(mapped.left() - kSpare)),
                            clamp(std::floor(mapped.top() - kSpare))),
                     QPoint(clamp(std::ceil(mapped.right() + kSpare)),
                            clamp(std::ceil(mapped.bottom() + kSpare))));
    }

    template <typename TDraw> void forward(const QRectF &bounds, bool stroked, const TDraw &draw)
    {
        const QRect touched = reach(bounds, stroked);
        const auto [firstColumn, lastColumn] =
            banding::meetingRange(touched.left(), touched.right(), fLefts, kEndless);
        const auto [firstRow, lastRow] =
            banding::meetingRange(touched.top(), touched.bottom(), fTops, kEndless);
        for (std::size_t row = firstRow; row < lastRow; ++row)
            for (std::size_t column = firstColumn; column < lastColumn; ++column) {
                const std::size_t cell = row * fLefts.size() + column;
                fTouched[cell] = true;
                if (fCells)
                    draw(painterOf(cell));
            }
    }

    // The cell's painter, told what of the state changed since it last drew.
    QPainter &painterOf(std::size_t cell);

    std::vector<QPicture> *fCells; // none: the cells touched are marked only
    std::vector<bool> &fTouched;
    const std::vector<int> &fLefts;
    const std::vector<int> &fTops;
    std::vector<std::unique_ptr<QPainter>> fPainters;
    std::vector<unsigned> fSynced;

    unsigned fVersion = 0;
    std::array<unsigned, kPropertyCount> fChanged{};
    QPen fPen;
    QBrush fBrush;
    QPointF fBrushOrigin;
    QFont fFont;
    QBrush fBackground;
    Qt::BGMode fBackgroundMode = Qt::TransparentMode;
    QTransform fTransform;
    QPainter::RenderHints fHints;
    QPainter::CompositionMode fComposition = QPainter::CompositionMode_SourceOver;
    double fOpacity = 1;
    // Since the clip was last replaced or taken away: replaying these gives the clip again.
    std::vector<TClipStep> fClipSteps;
    // Where justified texts are laid out as the picture lays them out.
    TTextWidthDevice fTextLayout;
};

void TCuttingEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags dirty = state.state();
    const auto has = [&](DirtyFlag flag) { return dirty.testFlag(flag); };
    if (has(DirtyPen)) {
        fPen = state.pen();
        changed(kPen);
    }
    if (has(DirtyBrush)) {
        fBrush = state.brush();
        changed(kBrush);
    }
    if (has(DirtyBrushOrigin)) {
        fBrushOrigin = state.brushOrigin();
        changed(kBrushOrigin);
    }
    if (has(DirtyBackground)) {
        fBackground = state.backgroundBrush();
        changed(kBackground);
    }
    if (has(DirtyBackgroundMode)) {
        fBackgroundMode = state.backgroundMode();
        changed(kBackgroundMode);
    }
    if (has(DirtyFont)) {
        fFont = state.font();
        changed(kFont);
    }
    if (has(DirtyTransform)) {
        fTransform = state.transform();
        changed(kTransform);
    }
    if (has(DirtyClipEnabled)) {
        TClipStep step;
        step.enabled = state.isClipEnabled();
        fClipSteps.push_back(std::move(step));
        changed(kClip);
    }
    for (const auto &[flag, kind] : {std::pair{DirtyClipRegion, TClipStep::region},
                                     std::pair{DirtyClipPath, TClipStep::path}}) {
        if (!has(flag))
            continue;
        TClipStep step;
        step.kind = kind;
        step.operation = state.clipOperation();
        if (kind == TClipStep::region)
            step.clipRegion = state.clipRegion();
        else
            step.clipPath = state.clipPath();
        step.transform = fTransform;
        // A clip that replaces the one before makes the steps before it of no account.
        if (step.operation == Qt::ReplaceClip || step.operation == Qt::NoClip)
            fClipSteps.clear();
        fClipSteps.push_back(std::move(step));
        changed(kClip);
    }
    if (has(DirtyHints)) {
        fHints = state.renderHints();
        changed(kHints);
    }
    if (has(DirtyCompositionMode)) {
        fComposition = state.compositionMode();
        changed(kComposition);
    }
    if (has(DirtyOpacity)) {
        fOpacity = state.opacity();
        changed(kOpacity);
    }
}

QPainter &TCuttingEngine::painterOf(std::size_t cell)
{
    std::unique_ptr<QPainter> &painter = fPainters[cell];
    if (!painter)
        painter = std::make_unique<QPainter>(&(*fCells)[cell]);
    QPainter &p = *painter;
    const unsigned synced = fSynced[cell];
    if (synced == fVersion)
        return p;
    const auto since = [&](TProperty property) { return fChanged[property] > synced; };
    if (since(kPen))
        p.setPen(fPen);
    if (since(kBrush))
        p.setBrush(fBrush);
    if (since(kBrushOrigin))
        p.setBrushOrigin(fBrushOrigin);
    if (since(kBackground))
        p.setBackground(fBackground);
    if (since(kBackgroundMode))
        p.setBackgroundMode(fBackgroundMode);
    if (since(kFont))
        p.setFont(fFont);
    if (since(kClip)) {
        // Intersecting with a clip it holds already leaves a cell's clip as it is, so the
        // steps are all told again.
        for (const TClipStep &step : fClipSteps) {
            if (step.kind == TClipStep::enable) {
                p.setClipping(step.enabled);
                continue;
            }
            p.setTransform(step.transform);
            if (step.kind == TClipStep::region)
                p.setClipRegion(step.clipRegion, step.operation);
            else
                p.setClipPath(step.clipPath, step.operation);
        }
        p.setTransform(fTransform);
    } else if (since(kTransform)) {
        p.setTransform(fTransform);
    }
    if (since(kHints)) {
        p.setRenderHints(p.renderHints() & ~fHints, false);
        p.setRenderHints(fHints, true);
    }
    if (since(kComposition))
        p.setCompositionMode(fComposition);
    if (since(kOpacity))
        p.setOpacity(fOpacity);
    fSynced[cell] = fVersion;
    return p;
}

/** The device the whole picture is played on: of the picture's resolution, and without end. */
class TCuttingDevice final : public TEndlessDevice
{
public:
    TCuttingDevice(TCuttingEngine &engine, int dpiX, int dpiY)
        : TEndlessDevice(dpiX, dpiY)
        , fEngine(engine)
    {}
    QPaintEngine *paintEngine() const override { return &fEngine; }

private:
    TCuttingEngine &fEngine;
};

/** Plays the picture once on the cutting engine, recording into `cells` where there are any. */
std::vector<bool> cutPicture(const QPicture &picture,
                             std::vector<QPicture> *cells,
                             const std::vector<int> &lefts,
                             const std::vector<int> &tops)
{
    std::vector<bool> touched(lefts.size() * tops.size(), false);
    if (touched.empty())
        return touched;
    TCuttingEngine engine(cells, touched, lefts, tops, picture.logicalDpiX(), picture.logicalDpiY());
    // At the picture's own resolution the player adds no scale of its own, so the operations
    // come in the picture's coordinates.
    TCuttingDevice device(engine, picture.logicalDpiX(), picture.logicalDpiY());
    QPainter painter(&device);
    QPicture played = picture; // shares the recording; playing it is not const
    played.play(&painter);
    painter.end();
    return touched;
}

} // namespace

TPictureCells::TPictureCells(const QPicture &picture, std::vector<int> lefts, std::vector<int> tops)
    : fLefts(std::move(lefts))
    , fTops(std::move(tops))
    , fCells(fLefts.size() * fTops.size())
{
    cutPicture(picture, &fCells, fLefts, fTops);
}

const QPicture &TPictureCells::cell(std::size_t column, std::size_t row) const
{
    return fCells[row * fLefts.size() + column];
}

std::vector<bool> TPictureCells::touchedCells(const QPicture &picture,
                                              const std::vector<int> &lefts,
                                              const std::vector<int> &tops)
{
    return cutPicture(picture, nullptr, lefts, tops);
}
