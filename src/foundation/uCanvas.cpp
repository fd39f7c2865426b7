#include "foundation/uCanvas.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uEveryScript.h"
#include "foundation/uTextWritingDevice.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Faces with the same widths as the stored names, so texts measured when a
// drawing was made still fit (Debian's fonts-crosextra-*, fonts-liberation2 and fonts-dejavu).
const struct
{
    const char *family;
    const char *substitute;
} kFontSubstitutions[] = {
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Constantia", "Caladea"},
    {"Tahoma", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    // Fixed-pitch faces of the text windows.
    {"Courier New", "Liberation Mono"},
    {"Consolas", "DejaVu Sans Mono"},
};

QPolygon toQPolygon(const std::vector<TPoint> &points)
{
    QPolygon polygon;
    polygon.reserve(int(points.size()));
    for (const TPoint &p : points)
        polygon.append(toQPoint(p));
    return polygon;
}

// Outlined figures: a one-pixel pen runs along the first and the last pixel
// inside the box, so the box handed to QPainter is one pixel smaller.
QRect figureRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

// Curved figures: the same box through the pixel centres, a hair wider, so the
// aliased curve reaches the first and the last pixel inside the box at every size.
QRectF curveBox(const TRect &r)
{
    return QRectF(r.Left + 0.5, r.Top + 0.5, r.Right - r.Left - 1, r.Bottom - r.Top - 1)
        .adjusted(-0.01, -0.01, 0.01, 0.01);
}

// The angle QPainter takes for the point of an ellipse that lies on the ray from
// the centre through p. QPainter's angles are those of the circle the ellipse is
// stretched from, not the directions from the centre, so the ray is stretched back.
double ellipseAngle(const QRectF &box, const TPoint &p)
{
    const QPointF centre = box.center();
    const double rx = box.width() / 2.0;
    const double ry = box.height() / 2.0;
    const double dx = p.X - centre.x();
    const double dyUp = centre.y() - p.Y;
    if (rx <= 0 || ry <= 0)
        return std::atan2(dyUp, dx) * 180.0 / std::numbers::pi;
    return std::atan2(dyUp * rx, dx * ry) * 180.0 / std::numbers::pi;
}

// Counter-clockwise span from start to end in (0, 360]; equal directions make a
// whole turn, as the platform draws them.
double counterClockwiseSpan(double start, double end)
{
    double span = std::fmod(end - start, 360.0);
    if (span <= 1e-9)
        span += 360.0;
    return span;
}

QVector<qreal> dashPattern(TPenStyle style)
{
    // The platform's dash lengths for thin pens, in pixels.
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

} // namespace

void installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto &entry : kFontSubstitutions) {
            const QString family = QString::fromLatin1(entry.family);
            const QString substitute = QString::fromLatin1(entry.substitute);
            if (!QFont::substitutes(family).contains(substitute, Qt::CaseInsensitive))
                QFont::insertSubstitution(family, substitute);
        }
    });
}

QFont toQFont(const TFont &font, int pixelsPerInch)
{
    const TFont f = font.forResolution(pixelsPerInch);
    QFont qfont(f.Name);
    int height = f.Height;
    if (height == 0)
        height = -mulDiv(8, pixelsPerInch > 0 ? pixelsPerInch : 96, 72);
    if (height < 0) {
        qfont.setPixelSize(-height);
    } else {
        // A positive height is the whole cell, letters plus leading: find the
        // letter size that gives that cell.
        qfont.setPixelSize(height);
        const QFontMetricsF metrics(qfont);
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            qfont.setPixelSize(std::max(1, roundHalfEven(height * height / cell)));
    }
    qfont.setBold((f.Style & fsBold) != 0);
    qfont.setItalic((f.Style & fsItalic) != 0);
    qfont.setUnderline((f.Style & fsUnderline) != 0);
    qfont.setStrikeOut((f.Style & fsStrikeOut) != 0);
    return qfont;
}

namespace {

/** Whether the font's face in its style lacks the character that its upright face shows. */
bool lacksInItsStyle(const QFont &font, char32_t character)
{
    // Asked for each letter of each slanted text drawn: the answers are kept by font.
    thread_local QHash<QString, QHash<char32_t, bool>> known;
    if (known.size() > 256)
        known.clear();
    QHash<char32_t, bool> &ofFont = known[font.key()];
    if (const auto found = ofFont.constFind(character); found != ofFont.cend())
        return *found;
    QFont upright = font;
    upright.setStyle(QFont::StyleNormal);
    const bool lacks = !QFontMetricsF(font).inFontUcs4(uint(character))
                       && QFontMetricsF(upright).inFontUcs4(uint(character));
    ofFont.insert(character, lacks);
    return lacks;
}

/**
 * The parts of a text in a slanted font that its upright face is to show: runs of letters the
 * slanted face lacks, with the marks on them and the blanks and signs between them (so that a
 * name of several words is shaped as one). None for an upright font.
 */
QList<QTextLayout::FormatRange> uprightParts(const QString &text, const QFont &font)
{
    QList<QTextLayout::FormatRange> parts;
    // Every face has the Latin letters; the others are looked up.
    constexpr char16_t kLatin = 0x250;
    if (font.style() == QFont::StyleNormal
        || std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < kLatin; }))
        return parts;
    enum TKind : char { kKept, kBetween, kUpright };
    std::vector<TKind> kinds(std::size_t(text.size()), kKept);
    TKind previous = kKept;
    bool any = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t character = text.at(i).unicode();
        qsizetype units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        TKind kind = kKept;
        switch (QChar::script(character)) {
        case QChar::Script_Inherited: // a mark stays with its letter
            kind = previous;
            break;
        case QChar::Script_Common:
            kind = kBetween;
            break;
        default:
            if (character >= kLatin && lacksInItsStyle(font, character)) {
                kind = kUpright;
                any = true;
            }
            break;
        }
        for (qsizetype k = i; k < i + units; ++k)
            kinds[std::size_t(k)] = kind;
        previous = kind;
        i += units;
    }
    if (!any)
        return parts;
    for (qsizetype i = 0; i < text.size();) {
        if (kinds[std::size_t(i)] != kUpright) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        for (qsizetype j = i; j < text.size() && kinds[std::size_t(j)] != kKept; ++j)
            if (kinds[std::size_t(j)] == kUpright)
                end = j + 1;
        QTextLayout::FormatRange part;
        part.start = int(i);
        part.length = int(end - i);
        part.format.setFontItalic(false);
        parts.append(part);
        i = end;
    }
    return parts;
}

} // namespace

void layOutInEveryScript(QTextLayout &layout)
{
    layout.setFormats(uprightParts(layout.text(), layout.font()));
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(int(layout.text().size()));
    layout.endLayout();
}

void uprightWhereSlantedFacesLack(QTextDocument &document)
{
    // The runs are found first and changed after: a changed format may merge the fragments.
    QList<QTextLayout::FormatRange> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QFont font = fragment.charFormat().font().resolve(document.defaultFont());
            for (QTextLayout::FormatRange part : uprightParts(fragment.text(), font)) {
                part.start += fragment.position();
                runs.append(part);
            }
        }
    QTextCursor cursor(&document);
    for (const QTextLayout::FormatRange &run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(run.format);
    }
}

void drawTextInEveryScript(QPainter &painter, const QPointF &at, const QString &text)
{
    if (uprightParts(text, painter.font()).isEmpty()) {
        painter.drawText(at, text);
        return;
    }
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layOutInEveryScript(layout);
    layout.draw(&painter, QPointF(at.x(), at.y() - layout.lineAt(0).ascent()));
}

// ---- TCanvas ----

TCanvas::~TCanvas() = default;

void TCanvas::initialiseFont()
{
    fFont = TFont().forResolution(pixelsPerInchY());
}

void TCanvas::setFont(const TFont &font)
{
    fFont = font.forResolution(pixelsPerInchY());
}

int TCanvas::setBkMode(int mode)
{
    if (mode != bkTransparent && mode != bkOpaque)
        return 0;
    const int former = fBkMode;
    fBkMode = mode;
    return former;
}

unsigned TCanvas::setTextAlign(unsigned flags)
{
    const unsigned former = fTextAlign;
    fTextAlign = flags;
    return former;
}

void TCanvas::moveTo(int x, int y)
{
    fPenPos = {x, y};
}

void TCanvas::lineTo(int x, int y)
{
    const TPoint to{x, y};
    doLine(fPenPos, to);
    fPenPos = to;
}

void TCanvas::polyline(const std::vector<TPoint> &points)
{
    if (points.size() >= 2)
        doPolyline(points);
}

void TCanvas::polygon(const std::vector<TPoint> &points)
{
    if (points.size() >= 2)
        doPolygon(points);
}

void TCanvas::rectangle(int left, int top, int right, int bottom)
{
    doRectangle(normalizedRect({left, top, right, bottom}));
}

void TCanvas::fillRect(const TRect &r)
{
    if (!r.isEmpty())
        doFillRect(r);
}

void TCanvas::ellipse(int left, int top, int right, int bottom)
{
    doEllipse(normalizedRect({left, top, right, bottom}));
}

void TCanvas::pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    doPie(normalizedRect({left, top, right, bottom}), {x3, y3}, {x4, y4});
}

void TCanvas::arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    doArc(normalizedRect({left, top, right, bottom}), {x3, y3}, {x4, y4});
}

void TCanvas::textOut(int x, int y, const QString &text)
{
    const TPoint at = (fTextAlign & taUpdateCP) != 0 ? fPenPos : TPoint{x, y};
    if (!text.isEmpty())
        doTextOut(at, text);
    fPenPos = {at.X + (text.isEmpty() ? 0 : doTextExtent(text).cx), at.Y};
}

TSize TCanvas::textExtent(const QString &text)
{
    return doTextExtent(text);
}

void TCanvas::stretchDraw(const TRect &r, const QImage &image)
{
    if (!image.isNull() && !r.isEmpty())
        doStretchDraw(r, image);
}

// ---- TPainterCanvas ----

TPainterCanvas::TPainterCanvas(QPaintDevice *device)
    : fOwnPainter(std::make_unique<QPainter>())
{
    fPainter = fOwnPainter.get();
    if (device != nullptr)
        fPainter->begin(device);
    setUp();
}

TPainterCanvas::TPainterCanvas(QPainter *painter)
    : fPainter(painter)
{
    if (fPainter != nullptr && fPainter->isActive())
        fPainter->save();
    setUp();
}

TPainterCanvas::~TPainterCanvas()
{
    if (fOwnPainter) {
        if (fOwnPainter->isActive())
            fOwnPainter->end();
    } else if (fPainter != nullptr && fPainter->isActive()) {
        fPainter->restore();
    }
}

void TPainterCanvas::setUp()
{
    installFontSubstitutions();
    if (isActive()) {
        // Aliased, so figures cover whole pixels as their stored geometry expects,
        // and the erasing pen modes give back exactly what was there.
        fPainter->setRenderHint(QPainter::Antialiasing, false);
        fPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    initialiseFont();
}

bool TPainterCanvas::isActive() const
{
    return fPainter != nullptr && fPainter->isActive();
}

bool TPainterCanvas::isRaster() const
{
    return isActive() && fPainter->paintEngine() != nullptr
           && fPainter->paintEngine()->type() == QPaintEngine::Raster;
}

namespace {

// How the pen's mode combines with what is drawn over; only raster targets combine.
QPainter::CompositionMode compositionFor(const TPen &p, bool raster)
{
    if (raster && p.Mode == pmXor)
        return QPainter::RasterOp_SourceXorDestination;
    if (raster && p.Mode == pmNotXor)
        return QPainter::RasterOp_NotSourceXorDestination;
    return QPainter::CompositionMode_SourceOver;
}

} // namespace

void TPainterCanvas::applyPen()
{
    const TPen &p = pen();
    fPainter->setCompositionMode(compositionFor(p, isRaster()));
    // The ground of a broken line and of a hatching is the figure's own, pen or none.
    fPainter->setBackgroundMode(bkMode() == bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    fPainter->setBackground(QBrush(toQColor(brush().Color)));
    if (p.Style == psClear) {
        fPainter->setPen(Qt::NoPen);
        return;
    }
    const int width = std::max(1, p.Width);
    QPen qpen(toQColor(p.Color), width);
    if (width == 1) {
        // A thin line leaves out its end point, so joined lines meet without
        // painting a pixel twice.
        qpen.setCapStyle(Qt::FlatCap);
        qpen.setJoinStyle(Qt::MiterJoin);
        const QVector<qreal> dashes = dashPattern(p.Style);
        if (!dashes.isEmpty())
            qpen.setDashPattern(dashes);
    } else {
        // Wide pens are drawn solid with round ends and joins whatever their style.
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    fPainter->setPen(qpen);
}

void TPainterCanvas::applyBrush()
{
    const TBrush &b = brush();
    if (b.hasBitmap()) {
        fPainter->setBrush(QBrush(b.Bitmap));
        fPainter->setBrushOrigin(0, 0);
        return;
    }
    const QColor colour = toQColor(b.Color);
    switch (b.Style) {
    case bsClear:
        fPainter->setBrush(Qt::NoBrush);
        break;
    case bsHorizontal:
        fPainter->setBrush(QBrush(colour, Qt::HorPattern));
        break;
    case bsVertical:
        fPainter->setBrush(QBrush(colour, Qt::VerPattern));
        break;
    case bsFDiagonal:
        fPainter->setBrush(QBrush(colour, Qt::FDiagPattern));
        break;
    case bsBDiagonal:
        fPainter->setBrush(QBrush(colour, Qt::BDiagPattern));
        break;
    case bsCross:
        fPainter->setBrush(QBrush(colour, Qt::CrossPattern));
        break;
    case bsDiagCross:
        fPainter->setBrush(QBrush(colour, Qt::DiagCrossPattern));
        break;
    case bsSolid:
        fPainter->setBrush(QBrush(colour));
        break;
    }
}

namespace {

// More texts than these are not kept per font; past them the kept ones go. A drawing measures the
// names of every individual at least twice (its extent, then its drawing), so the widths and the
// letters' outlines kept reach past the largest families; the shaped glyphs, far larger each, are
// kept for fewer, still enough for the texts of a family of several thousand written again.
constexpr qsizetype kKeptWidths = 65536;
constexpr qsizetype kKeptTexts = 16384;

/** The hash of a text's characters for the kept widths, a plain one: they are looked up often. */
struct TTextHash
{
    std::size_t operator()(const QString &text) const
    {
        return std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                std::size_t(text.size())));
    }
};

/**
 * The widths of the texts measured in a font at a resolution, whatever the device: the same for
 * a picture, an SVG document or an image of that resolution. A drawing written to a new device
 * finds the widths its extent was measured with.
 */
struct TKeptWidths
{
    std::unordered_map<QString, int, TTextHash> widths;
    // The rectangle each text's letters cover, from the left end of its baseline.
    std::unordered_map<QString, QRectF, TTextHash> inks;
    // The text measured last, which a drawing mostly measures several times running.
    QString lastText;
    int lastWidth = 0;

    int width(const QString &text, const QFontMetricsF &metrics, const QFont &font)
    {
        if (text.size() == lastText.size()
            && (text.constData() == lastText.constData() || text == lastText))
            return lastWidth;
        int measured = 0;
        if (const auto found = widths.find(text); found != widths.end()) {
            measured = found->second;
        } else {
            if (qsizetype(widths.size()) > kKeptWidths)
                widths.clear();
            measured = int(std::lround(advance(text, metrics, font)));
            widths.emplace(text, measured);
        }
        lastText = text;
        lastWidth = measured;
        return measured;
    }

    /** How far the text takes the pen, some letters upright where the slanted face lacks them. */
    static qreal advance(const QString &text, const QFontMetricsF &metrics, const QFont &font)
    {
        if (uprightParts(text, font).isEmpty())
            return metrics.horizontalAdvance(text);
        QTextLayout layout(text, font);
        layOutInEveryScript(layout);
        return layout.lineAt(0).horizontalAdvance();
    }

    QRectF ink(const QString &text, const QFontMetricsF &metrics, const QFont &font)
    {
        if (const auto found = inks.find(text); found != inks.end())
            return found->second;
        if (qsizetype(inks.size()) > kKeptWidths)
            inks.clear();
        return inks.emplace(text, metrics.boundingRect(text).united(glyphsInk(text, font)))
            .first->second;
    }

    /**
     * The rectangle the text's glyphs cover as it is shaped to be drawn, each glyph in its own
     * face where it stands: a mark the font lacks comes from a fallback face and may stand
     * beyond the letters the font's metrics bound.
     */
    static QRectF glyphsInk(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        layOutInEveryScript(layout);
        const QTextLine line = layout.lineAt(0);
        QRectF ink;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < std::min(glyphs.size(), positions.size()); ++i) {
                const QRectF glyph = raw.boundingRect(glyphs[i]);
                if (!glyph.isEmpty())
                    ink = ink.united(glyph.translated(positions[i] - QPointF(0, line.ascent())));
            }
        }
        return ink;
    }
};

/** The glyphs of a text shaped once, laid out from the baseline's left end. */
struct TShapedText
{
    QList<QGlyphRun> runs;
    // Where the runs' positions put the baseline.
    qreal ascent = 0;
};

/**
 * A font as the painter uses it, with its metrics, the widths of the texts measured in it and the
 * glyphs of the texts drawn in it. Making a QFont looks its family up, and measuring or drawing a
 * text shapes it: a drawing writes thousands of short texts (the alleles of every individual) in a
 * handful of fonts, so all three are kept for the last few fonts used on a device. The colour is
 * not part of a QFont.
 */
struct TMadeFont
{
    TFont font;
    int pixelsPerInch = 0;
    const QPaintDevice *device = nullptr; // none for an image: images of one resolution share it
    int dpiX = 0;
    int dpiY = 0;
    QFont qfont;
    QFontMetricsF metrics;
    // Shared with the fonts made alike for other devices of the same resolution.
    std::shared_ptr<TKeptWidths> widths;
    QHash<QString, TShapedText> shaped;
    // The metrics' ascent and descent in whole pixels.
    int ascent = 0;
    int descent = 0;

    int width(const QString &text) { return widths->width(text, metrics, qfont); }
    QRectF ink(const QString &text) { return widths->ink(text, metrics, qfont); }

    /** The text shaped as the painter, whose font this is, shapes it to draw it on one line. */
    const TShapedText &shapedText(const QString &text, const QPainter &painter)
    {
        if (const auto found = shaped.constFind(text); found != shaped.cend())
            return *found;
        if (shaped.size() > kKeptTexts)
            shaped.clear();
        QTextLayout layout(text, painter.font(), painter.device());
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        layout.setTextOption(option);
        layOutInEveryScript(layout);
        const QTextLine line = layout.lineAt(0);
        return *shaped.insert(text, TShapedText{layout.glyphRuns(), line.ascent()});
    }
};

/**
 * Whether a text is drawn from its kept glyphs, which gives the very pixels drawText gives: on a
 * raster device, unturned, in a font without lines through or under it, and without characters
 * that break or control a line or combine with the one before (drawText places such marks a
 * pixel apart). Elsewhere it is shaped as it is drawn (a vector device keeps the text itself).
 */
bool drawnFromKeptGlyphs(const QString &text, const TFont &font, bool raster)
{
    if (!raster || font.Orientation != 0 || (font.Style & (fsUnderline | fsStrikeOut)) != 0)
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.category()) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return c.unicode() < 0x20;
        }
    });
}

TMadeFont &madeFont(const TFont &font, int pixelsPerInch, const QPaintDevice *device)
{
    thread_local std::array<std::optional<TMadeFont>, 8> made;
    thread_local std::size_t next = 0;
    // The font used last is asked for again mostly: it is tried first.
    thread_local std::size_t last = 0;
    TFont key = font;
    key.Color = 0;
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    // Images of one resolution measure and shape alike: the image a drawing is measured on and
    // the ones it is painted on share what was measured.
    const QPaintDevice *const sharedBy =
        device && device->devType() == QInternal::Image && device->devicePixelRatio() == 1 ? nullptr
                                                                                           : device;
    const auto fits = [&](const std::optional<TMadeFont> &entry) {
        return entry && entry->pixelsPerInch == pixelsPerInch && entry->device == sharedBy
               && entry->dpiX == dpiX && entry->dpiY == dpiY && entry->font == key;
    };
    if (fits(made[last]))
        return *made[last];
    for (std::size_t i = 0; i < made.size(); ++i)
        if (fits(made[i])) {
            last = i;
            return *made[i];
        }
    std::shared_ptr<TKeptWidths> widths;
    for (const std::optional<TMadeFont> &entry : made)
        if (entry && entry->pixelsPerInch == pixelsPerInch && entry->dpiX == dpiX
            && entry->dpiY == dpiY && entry->font == key)
            widths = entry->widths;
    if (!widths)
        widths = std::make_shared<TKeptWidths>();
    last = next;
    std::optional<TMadeFont> &slot = made[next];
    next = (next + 1) % made.size();
    const QFont qfont = toQFont(key, pixelsPerInch);
    slot.emplace(TMadeFont{key,
                           pixelsPerInch,
                           sharedBy,
                           dpiX,
                           dpiY,
                           qfont,
                           QFontMetricsF(qfont, const_cast<QPaintDevice *>(device)),
                           std::move(widths),
                           {},
                           0,
                           0});
    slot->ascent = int(std::lround(slot->metrics.ascent()));
    slot->descent = int(std::lround(slot->metrics.descent()));
    return *slot;
}

// Where a text of that width starts and has its baseline, from the point it is written at, by
// the canvas's alignment flags: {left, baseline}.
std::pair<int, int> alignedText(unsigned align, int width, int ascent, int descent)
{
    int left = 0;
    switch (align & kHorizontalAlignMask) {
    case taCenter:
        left = -width / 2;
        break;
    case taRight:
        left = -width;
        break;
    default:
        break;
    }
    int baseline = ascent;
    switch (align & kVerticalAlignMask) {
    case taBaseline:
        baseline = 0;
        break;
    case taBottom:
        baseline = -descent;
        break;
    default:
        break;
    }
    return {left, baseline};
}

} // namespace

void TPainterCanvas::doLine(const TPoint &from, const TPoint &to)
{
    if (!isActive() || from == to)
        return;
    applyPen();
    fPainter->drawLine(toQPoint(from), toQPoint(to));
}

void TPainterCanvas::doPolyline(const std::vector<TPoint> &points)
{
    if (!isActive())
        return;
    applyPen();
    fPainter->drawPolyline(toQPolygon(points));
}

void TPainterCanvas::doPolygon(const std::vector<TPoint> &points)
{
    if (!isActive())
        return;
    applyPen();
    applyBrush();
    fPainter->drawPolygon(toQPolygon(points), Qt::OddEvenFill);
}

void TPainterCanvas::doRectangle(const TRect &r)
{
    if (!isActive() || r.isEmpty())
        return;
    applyPen();
    applyBrush();
    fPainter->drawRect(figureRect(r));
}

void TPainterCanvas::doFillRect(const TRect &r)
{
    if (!isActive())
        return;
    const TBrush &b = brush();
    if (b.Style == bsSolid && !b.hasBitmap() && isRaster()
        && fPainter->transform().type() <= QTransform::TxTranslate) {
        // On a raster target, unscaled, a solid fill covers the very pixels a rectangle without a
        // pen covers, without the painter's pen and brush set and set back for it.
        fPainter->setCompositionMode(compositionFor(pen(), true));
        fPainter->fillRect(toQRect(r), toQColor(b.Color));
        return;
    }
    applyPen();
    applyBrush();
    fPainter->setPen(Qt::NoPen);
    fPainter->drawRect(toQRect(r));
}

void TPainterCanvas::doEllipse(const TRect &r)
{
    if (!isActive() || r.isEmpty())
        return;
    applyPen();
    applyBrush();
    fPainter->drawEllipse(curveBox(r));
}

void TPainterCanvas::doPie(const TRect &r, const TPoint &start, const TPoint &end)
{
    if (!isActive() || r.isEmpty())
        return;
    const QRectF box = curveBox(r);
    const double from = ellipseAngle(box, start);
    const double span = counterClockwiseSpan(from, ellipseAngle(box, end));
    QPainterPath path(box.center());
    path.arcTo(box, from, span);
    path.closeSubpath();
    applyPen();
    applyBrush();
    fPainter->drawPath(path);
}

void TPainterCanvas::doArc(const TRect &r, const TPoint &start, const TPoint &end)
{
    if (!isActive() || r.isEmpty())
        return;
    const QRectF box = curveBox(r);
    const double from = ellipseAngle(box, start);
    const double span = counterClockwiseSpan(from, ellipseAngle(box, end));
    QPainterPath path;
    path.arcMoveTo(box, from);
    path.arcTo(box, from, span);
    applyPen();
    fPainter->setBrush(Qt::NoBrush);
    fPainter->drawPath(path);
}

void TPainterCanvas::doTextOut(const TPoint &at, const QString &text)
{
    if (!isActive())
        return;
    textOutMeasured(at, text, madeFont(font(), pixelsPerInchY(), fPainter->device()).width(text));
}

void TPainterCanvas::textOutMeasured(const TPoint &at, const QString &text, int width)
{
    if (!isActive())
        return;
    TMadeFont &made = madeFont(font(), pixelsPerInchY(), fPainter->device());
    if (fPainter->font() != made.qfont)
        fPainter->setFont(made.qfont);
    const int ascent = made.ascent;
    const int descent = made.descent;
    const auto [left, baseline] = alignedText(textAlign(), width, ascent, descent);
    fPainter->save();
    fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    fPainter->setBackgroundMode(Qt::TransparentMode);
    fPainter->translate(at.X, at.Y);
    if (font().Orientation != 0)
        fPainter->rotate(-font().Orientation / 10.0);
    if (bkMode() == bkOpaque && brush().Style != bsClear)
        fPainter->fillRect(QRect(left, baseline - ascent, width, ascent + descent),
                           toQColor(brush().Color));
    fPainter->setPen(toQColor(font().Color));
    if (drawnFromKeptGlyphs(text, font(), isRaster())) {
        // The glyphs are put where drawText puts them: the baseline's left end at (left, baseline).
        const TShapedText &shapedText = made.shapedText(text, *fPainter);
        const QPointF origin(left, baseline - shapedText.ascent);
        for (const QGlyphRun &run : shapedText.runs)
            fPainter->drawGlyphRun(origin, run);
    } else if (auto *writing = dynamic_cast<ITextWritingDevice *>(fPainter->device());
               !writing || !writing->writeText(*fPainter, QPointF(left, baseline), text)) {
        drawTextInEveryScript(*fPainter, QPointF(left, baseline), text);
    }
    fPainter->restore();
}

QRectF TPainterCanvas::textInk(const QString &text)
{
    if (!isActive())
        return {};
    return madeFont(font(), pixelsPerInchY(), fPainter->device()).ink(text);
}

TSize TPainterCanvas::doTextExtent(const QString &text)
{
    if (!isActive())
        return {};
    TMadeFont &made = madeFont(font(), pixelsPerInchY(), fPainter->device());
    return {made.width(text), made.ascent + made.descent};
}

void TPainterCanvas::doStretchDraw(const TRect &r, const QImage &image)
{
    if (!isActive())
        return;
    fPainter->save();
    fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    fPainter->drawImage(toQRect(r), image);
    fPainter->restore();
}

bool TPainterCanvas::fontHasGlyph(char32_t character)
{
    // The font itself, not the fallback faces QPainter would borrow from.
    const QRawFont raw = QRawFont::fromFont(toQFont(font(), pixelsPerInchY()));
    return raw.isValid() && raw.supportsCharacter(uint(character));
}

TColor TPainterCanvas::pixel(int x, int y)
{
    if (!isActive())
        return clNone;
    const QPoint device = fPainter->deviceTransform().map(QPoint(x, y));
    QPaintDevice *target = fPainter->device();
    QColor colour;
    if (target->devType() == QInternal::Image) {
        const QImage *image = static_cast<const QImage *>(target);
        if (!image->valid(device))
            return clNone;
        colour = image->pixelColor(device);
    } else if (target->devType() == QInternal::Pixmap) {
        const QPixmap *pixmap = static_cast<const QPixmap *>(target);
        if (!pixmap->rect().contains(device))
            return clNone;
        colour = pixmap->copy(QRect(device, QSize(1, 1))).toImage().pixelColor(0, 0);
    } else {
        return clNone;
    }
    // The stored colours have no transparency: read the colour whatever its alpha.
    return rgbColour(colour.red(), colour.green(), colour.blue());
}

TRect TPainterCanvas::clipRect() const
{
    if (!isActive())
        return {};
    if (fPainter->hasClipping())
        return fromQRect(fPainter->clipBoundingRect().toAlignedRect());
    // The painter's own transformation, not the device's: a widget inside a window paints into
    // the window's buffer, and the device transformation holds the widget's place in it.
    const QRect device(0, 0, fPainter->device()->width(), fPainter->device()->height());
    return fromQRect(fPainter->combinedTransform().inverted().mapRect(device));
}

void TPainterCanvas::setClipRect(const TRect &r)
{
    if (isActive())
        fPainter->setClipRect(toQRect(r), Qt::ReplaceClip);
}

void TPainterCanvas::resetClipRect()
{
    if (isActive())
        fPainter->setClipping(false);
}

int TPainterCanvas::pixelsPerInchX() const
{
    if (fPainter == nullptr || fPainter->device() == nullptr)
        return 96;
    return fPainter->device()->logicalDpiX();
}

int TPainterCanvas::pixelsPerInchY() const
{
    if (fPainter == nullptr || fPainter->device() == nullptr)
        return 96;
    return fPainter->device()->logicalDpiY();
}

// ---- TBoundsCanvas ----

TBoundsCanvas::TBoundsCanvas(TCanvas &measured)
    : fMeasured(measured)
{
    if (const auto *within = dynamic_cast<const TBoundsCanvas *>(&measured))
        fLowestWanted = within->fLowestWanted;
    initialiseFont();
}

bool TBoundsCanvas::fontHasGlyph(char32_t character)
{
    const TFont kept = fMeasured.font();
    fMeasured.font() = font();
    const bool has = fMeasured.fontHasGlyph(character);
    fMeasured.font() = kept;
    return has;
}

int TBoundsCanvas::penReach() const
{
    return pen().Style == psClear ? 0 : std::max(1, pen().Width) / 2 + 1;
}

void TBoundsCanvas::take(const TRect &r, int reach)
{
    const TRect grown{std::min(r.Left, r.Right) - reach,
                      std::min(r.Top, r.Bottom) - reach,
                      std::max(r.Left, r.Right) + reach,
                      std::max(r.Top, r.Bottom) + reach};
    if (!fAny) {
        fBounds = grown;
        fAny = true;
        return;
    }
    fBounds = {std::min(fBounds.Left, grown.Left),
               std::min(fBounds.Top, grown.Top),
               std::max(fBounds.Right, grown.Right),
               std::max(fBounds.Bottom, grown.Bottom)};
}

void TBoundsCanvas::doLine(const TPoint &from, const TPoint &to)
{
    take({from.X, from.Y, to.X, to.Y}, penReach());
}

void TBoundsCanvas::doPolyline(const std::vector<TPoint> &points)
{
    for (const TPoint &p : points)
        take({p.X, p.Y, p.X, p.Y}, penReach());
}

void TBoundsCanvas::doPolygon(const std::vector<TPoint> &points)
{
    doPolyline(points);
}

void TBoundsCanvas::doRectangle(const TRect &r)
{
    take(r, penReach());
}

void TBoundsCanvas::doFillRect(const TRect &r)
{
    take(r, 0);
}

void TBoundsCanvas::doEllipse(const TRect &r)
{
    take(r, penReach());
}

namespace {

// What the text covers when written at (0, 0) on the canvas as its textOut writes it: placed by
// the alignment flags, its letters' ink where it reaches past the line, turned by the font's
// orientation.
QRectF textReach(TPainterCanvas &canvas, const QString &text)
{
    TMadeFont &made =
        madeFont(canvas.font(), canvas.pixelsPerInchY(), canvas.painter()->device());
    // Placed as textOutMeasured places it.
    const int width = made.width(text);
    const auto [left, baseline] = alignedText(canvas.textAlign(), width, made.ascent, made.descent);
    const QRectF ink = made.ink(text);
    const auto within = [](double value) { return std::clamp(value, -1e9, 1e9); };
    QRectF reach(QPointF(left + std::min(0.0, within(ink.left())),
                         baseline + std::min(double(-made.ascent), within(ink.top()))),
                 QPointF(left + std::max(double(width), within(ink.right())),
                         baseline + std::max(double(made.descent), within(ink.bottom()))));
    if (canvas.font().Orientation != 0)
        reach = QTransform().rotate(-canvas.font().Orientation / 10.0).mapRect(reach);
    return reach;
}

// The points of the ellipse in the box that a pie or an arc from the ray through `start`
// counter-clockwise to the ray through `end` runs through: its two ends and the ellipse's
// outermost points on the way.
std::vector<QPointF> arcPoints(const TRect &r, const TPoint &start, const TPoint &end)
{
    const double cx = (r.Left + r.Right) / 2.0;
    const double cy = (r.Top + r.Bottom) / 2.0;
    const double rx = std::abs(r.Right - r.Left) / 2.0;
    const double ry = std::abs(r.Bottom - r.Top) / 2.0;
    // The angle of the ellipse's point on the ray through p, counter-clockwise from the right
    // with y growing downwards.
    const auto angleOf = [&](const TPoint &p) {
        return std::atan2(-(p.Y - cy) * rx, (p.X - cx) * ry);
    };
    const auto pointAt = [&](double angle) {
        return QPointF(cx + rx * std::cos(angle), cy - ry * std::sin(angle));
    };
    constexpr double kTurn = 2 * std::numbers::pi;
    const double from = angleOf(start);
    double sweep = angleOf(end) - from;
    while (sweep <= 0)
        sweep += kTurn;
    std::vector<QPointF> points{pointAt(from), pointAt(from + sweep)};
    for (int quarter = 0; quarter < 4; ++quarter) {
        double at = quarter * kTurn / 4 - from;
        while (at < 0)
            at += kTurn;
        if (at <= sweep)
            points.push_back(pointAt(from + at));
    }
    return points;
}

} // namespace

void TBoundsCanvas::doPie(const TRect &r, const TPoint &start, const TPoint &end)
{
    doArc(r, start, end);
    const int reach = penReach();
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    take({cx, cy, cx + 1, cy + 1}, reach);
}

void TBoundsCanvas::doArc(const TRect &r, const TPoint &start, const TPoint &end)
{
    const int reach = penReach();
    for (const QPointF &p : arcPoints(r, start, end))
        take({int(std::floor(p.x())),
              int(std::floor(p.y())),
              int(std::ceil(p.x())),
              int(std::ceil(p.y()))},
             reach);
}

void TBoundsCanvas::doTextOut(const TPoint &at, const QString &text)
{
    const TFont kept = fMeasured.font();
    const unsigned keptAlign = fMeasured.setTextAlign(textAlign());
    fMeasured.font() = font();
    QRectF reach;
    if (auto *painterCanvas = dynamic_cast<TPainterCanvas *>(&fMeasured);
        painterCanvas != nullptr && painterCanvas->isActive()) {
        reach = textReach(*painterCanvas, text);
    } else {
        // Without the letters' own measures: the text's box, from its baseline up and down by
        // its whole height where the baseline is the anchor.
        const TSize size = fMeasured.textExtent(text);
        const unsigned across = textAlign() & kHorizontalAlignMask;
        const double left = across == taCenter ? -size.cx / 2 : across == taRight ? -size.cx : 0;
        const unsigned down = textAlign() & kVerticalAlignMask;
        const double top = down == taBottom || down == taBaseline ? -size.cy : 0;
        const double bottom = down == taBottom ? 0 : size.cy;
        reach = QRectF(QPointF(left, top), QPointF(left + size.cx, bottom));
        if (font().Orientation != 0)
            reach = QTransform().rotate(-font().Orientation / 10.0).mapRect(reach);
    }
    fMeasured.setTextAlign(keptAlign);
    fMeasured.font() = kept;
    // A pixel more for the letters' smoothed edges.
    take({at.X + int(std::floor(reach.left())),
          at.Y + int(std::floor(reach.top())),
          at.X + int(std::ceil(reach.right())),
          at.Y + int(std::ceil(reach.bottom()))},
         1);
}

TSize TBoundsCanvas::doTextExtent(const QString &text)
{
    const TFont kept = fMeasured.font();
    fMeasured.font() = font();
    const TSize size = fMeasured.textExtent(text);
    fMeasured.font() = kept;
    return size;
}
