#include "foundation/uSvgWriter.h"

#include "foundation/uVectorDeviceMetrics.h"
#include "foundation/uWholeDigits.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextItem>
#include <QTransform>

#include <bitset>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Numbers that are not whole are written to six significant digits, as Qt's SVG generator writes
// them: the renderer then draws the same pixels.
constexpr int kSignificantDigits = 6;

// The document is built in a std::string: small appends to it cost a length check and a copy.
using TText = std::string;

void append(TText &out, const QByteArray &bytes)
{
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

/**
 * A number of at least 1 and below 1e6 to kSignificantDigits digits, as the standard library's
 * general format writes it, when its rounding is beyond doubt; false otherwise. The coordinates
 * of a large drawing are nearly all such numbers, and the library's conversion with a precision
 * takes several times as long.
 */
bool appendSixDigits(TText &out, double value)
{
    static_assert(kSignificantDigits == 6);
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1 && magnitude < 1e6))
        return false;
    int whole = 1; // digits before the point
    while (whole < 6 && magnitude >= kPowers[whole])
        ++whole;
    const int decimals = kSignificantDigits - whole;
    const double scaled = magnitude * kPowers[decimals];
    const double below = std::floor(scaled);
    const double fraction = scaled - below;
    // The product is within a ten-billionth of the exact one: a fraction that near a half could
    // round either way.
    if (std::abs(fraction - 0.5) < 1e-9)
        return false;
    const long long digits = static_cast<long long>(below) + (fraction > 0.5 ? 1 : 0);
    if (digits >= 1000000)
        return false; // rounded up to another power of ten
    long long integer = digits;
    long long decimalsValue = 0;
    int decimalsKept = decimals;
    if (decimals > 0) {
        const long long divisor = static_cast<long long>(kPowers[decimals]);
        integer = digits / divisor;
        decimalsValue = digits % divisor;
        while (decimalsKept > 0 && decimalsValue % 10 == 0) {
            decimalsValue /= 10;
            --decimalsKept;
        }
    }
    if (value < 0)
        out += '-';
    appendWholeNumber(out, integer);
    if (decimalsKept > 0) {
        char buffer[8];
        for (int i = decimalsKept - 1; i >= 0; --i) {
            buffer[i] = char('0' + decimalsValue % 10);
            decimalsValue /= 10;
        }
        out += '.';
        out.append(buffer, std::size_t(decimalsKept));
    }
    return true;
}

void appendNumber(TText &out, double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e15) {
        out += '0';
        return;
    }
    if (value == std::trunc(value)) {
        appendWholeNumber(out, static_cast<long long>(value));
        return;
    }
    if (appendSixDigits(out, value))
        return;
    char buffer[64];
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
    out.append(buffer, std::size_t(written.ptr - buffer));
}

void appendColour(TText &out, const QColor &colour)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const QRgb rgb = colour.rgb();
    const int parts[] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    out += '#';
    for (const int part : parts) {
        out += kHex[part >> 4];
        out += kHex[part & 15];
    }
}

/** Colour and, when it is not opaque, its opacity, as CSS declarations of `property`. */
void appendPaint(TText &out, const char *property, const QColor &colour)
{
    out += property;
    out += ':';
    appendColour(out, colour);
    if (colour.alpha() != 255) {
        out += ';';
        out += property;
        out += "-opacity:";
        appendNumber(out, colour.alphaF());
    }
}

/** The declarations of a pen. */
void appendStroke(TText &out, const QPen &pen)
{
    if (pen.style() == Qt::NoPen) {
        out += "stroke:none";
        return;
    }
    appendPaint(out, "stroke", pen.color());
    const double width = pen.widthF() == 0 ? 1.0 : pen.widthF();
    if (pen.style() != Qt::SolidLine) {
        // SVG's dashes are lengths; the pen's are multiples of its width.
        out += ";stroke-dasharray:";
        const QList<qreal> pattern = pen.dashPattern();
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            // Blanks between the lengths: Qt's style sheet reader misreads "18,6".
            if (i > 0)
                out += ' ';
            appendNumber(out, pattern.at(i) * width);
        }
        out += ";stroke-dashoffset:";
        appendNumber(out, pen.dashOffset() * width);
    }
    out += ";stroke-width:";
    appendNumber(out, width);
    switch (pen.capStyle()) {
    case Qt::FlatCap:
        out += ";stroke-linecap:butt";
        break;
    case Qt::RoundCap:
        out += ";stroke-linecap:round";
        break;
    default:
        out += ";stroke-linecap:square";
        break;
    }
    switch (pen.joinStyle()) {
    case Qt::MiterJoin:
    case Qt::SvgMiterJoin:
        out += ";stroke-linejoin:miter;stroke-miterlimit:";
        appendNumber(out, pen.miterLimit());
        break;
    case Qt::RoundJoin:
        out += ";stroke-linejoin:round";
        break;
    default:
        out += ";stroke-linejoin:bevel";
        break;
    }
    if (pen.isCosmetic())
        out += ";vector-effect:non-scaling-stroke";
}

/**
 * A font family as a CSS value: quoted unless it is one plain word. Qt's own SVG renderer, which
 * the program reads its snapshots with, takes an unquoted family of several words for another.
 */
void appendFamily(TText &out, const QString &family)
{
    QByteArray name;
    bool plain = !family.isEmpty() && !family.at(0).isDigit();
    for (const QChar c : family) {
        // Nothing that would end the value, the rule or the style element.
        if (c == u'"' || c == u'\'' || c == u'\\' || c == u';' || c == u'{' || c == u'}'
            || c == u'<' || c == u'>' || c == u'&' || c.unicode() < 0x20)
            continue;
        plain = plain && (c.isLetterOrNumber() || c == u'-');
        name += QString(c).toUtf8();
    }
    if (plain) {
        append(out, name);
    } else {
        out += '\'';
        append(out, name);
        out += '\'';
    }
}

/** The text as XML character data: markup characters escaped, characters XML lacks left out. */
void appendText(TText &out, const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || c.unicode() == 0xfffe || c.unicode() == 0xffff
            || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'))
            continue;
        kept += c;
    }
    append(out, kept.toHtmlEscaped().toUtf8());
}

/**
 * The path's points, moved by `shift`, as the data of a path element: "M", "L" and "C" before the
 * points they begin, each point as "<x>,<y>".
 */
void appendPathData(TText &out, const QPainterPath &path, QPointF shift)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out += 'M';
            break;
        case QPainterPath::LineToElement:
            out += 'L';
            break;
        case QPainterPath::CurveToElement:
            out += 'C';
            break;
        case QPainterPath::CurveToDataElement:
            out += ' ';
            break;
        }
        const QPointF p = QPointF(e.x, e.y) + shift;
        appendNumber(out, p.x());
        out += ',';
        appendNumber(out, p.y());
    }
}

} // namespace

/** The engine behind TSvgWriter: one per device. */
class TSvgPaintEngine final : public QPaintEngine
{
public:
    /**
     * `pixelsPerInch` lays the pixels out on paper; `fontPixelsPerInch` is the resolution of the
     * device drawn on, which gives a font sized in points its pixels, as it gave them to what was
     * laid out in it.
     */
    TSvgPaintEngine(QIODevice *output, QSize size, int pixelsPerInch, int fontPixelsPerInch)
        : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PerspectiveTransform)
                       & ~PaintEngineFeatures(ConicalGradientFill)
                       & ~PaintEngineFeatures(PorterDuff))
        , fOutput(output)
        , fSize(size)
        , fPixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96)
        , fFontPixelsPerInch(fontPixelsPerInch > 0 ? fontPixelsPerInch : 96)
    {}

    void setPlacedAsPicture(bool on) { fPlacedAsPicture = on; }

    bool begin(QPaintDevice *) override
    {
        if (fOutput == nullptr || !fOutput->isWritable())
            return false;
        fBody.clear();
        fPieces.clear();
        fStyles.clear();
        fDefinitions.clear();
        fClasses.clear();
        fPatterns.clear();
        invalidateClasses();
        fTextClass.clear();
        fPen = QPen();
        fBrush = QBrush();
        fTransform = QTransform();
        fOpacity = 1;
        fSmoothImages = false;
        fClips.clear();
        fClipEnabled = false;
        fClipChanged = false;
        fOpenClips.clear();
        fClipIds.clear();
        return true;
    }

    bool end() override
    {
        TText head =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"";
        appendNumber(head, fSize.width() * 25.4 / fPixelsPerInch);
        head += "mm\" height=\"";
        appendNumber(head, fSize.height() * 25.4 / fPixelsPerInch);
        head += "mm\"\n viewBox=\"0 0 ";
        appendWholeNumber(head, fSize.width());
        head += ' ';
        appendWholeNumber(head, fSize.height());
        head +=
            "\"\n xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
            " version=\"1.2\" baseProfile=\"tiny\">\n";
        if (!fDefinitions.empty()) {
            head += "<defs>\n";
            head += fDefinitions;
            head += "</defs>\n";
        }
        head += "<style type=\"text/css\">\n";
        head += fStyles;
        head +=
            "</style>\n<g fill=\"none\" stroke=\"black\" stroke-width=\"1\" fill-rule=\"evenodd\""
            " stroke-linecap=\"square\" stroke-linejoin=\"bevel\" xml:space=\"preserve\">\n";
        // The clipped groups still open end before the document's own group.
        for (; !fOpenClips.empty(); fOpenClips.pop_back())
            fBody += "</g>\n";
        const TText tail = "</g>\n</svg>\n";
        bool written = writeAll(head);
        for (const TText &piece : fPieces)
            written = written && writeAll(piece);
        written = written && writeAll(fBody) && writeAll(tail);
        fBody = TText();
        fPieces.clear();
        fStyles = TText();
        fDefinitions = TText();
        fClasses.clear();
        fPatterns.clear();
        fClipIds.clear();
        return written;
    }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        // The painter marks the pen and brush changed whenever they are set, mostly to what
        // they were: the classes are looked up again only for a real change.
        if ((dirty & DirtyPen) && state.pen() != fPen) {
            fPen = state.pen();
            invalidateClasses();
        }
        if ((dirty & DirtyBrush) && state.brush() != fBrush) {
            fBrush = state.brush();
            invalidateClasses();
        }
        if (dirty & DirtyTransform)
            fTransform = state.transform();
        if (dirty & DirtyOpacity)
            fOpacity = state.opacity();
        if (dirty & DirtyHints)
            fSmoothImages = state.renderHints().testFlag(QPainter::SmoothPixmapTransform);
        // A clip is given in the coordinates of the transformation it was set under, which the
        // painter hands over with it (also when it sets the clips again after a restore).
        if (dirty & DirtyClipPath) {
            updateClip(state.clipPath(), state.clipOperation(), state.transform());
        } else if (dirty & DirtyClipRegion) {
            QPainterPath path;
            for (const QRect &rect : state.clipRegion())
                path.addRect(rect);
            updateClip(path, state.clipOperation(), state.transform());
        } else if ((dirty & DirtyClipEnabled) && state.isClipEnabled() != fClipEnabled) {
            fClipEnabled = state.isClipEnabled();
            fClipChanged = true;
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r = rects[i].normalized();
            if (fPlacedAsPicture) {
                const QPointF corners[] = {
                    r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
                drawClosed(corners, 4);
                continue;
            }
            openShape("<rect");
            appendPoint(" x=\"", r.topLeft(), "\" y=\"");
            fBody += "\" width=\"";
            appendNumber(fBody, r.width());
            fBody += "\" height=\"";
            appendNumber(fBody, r.height());
            closeElement();
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPointF points[] = {lines[i].p1(), lines[i].p2()};
            drawPolygon(points, 2, PolylineMode);
        }
    }

    void drawEllipse(const QRectF &r) override
    {
        const bool circle = r.width() == r.height();
        openShape(circle ? "<circle" : "<ellipse");
        appendPoint(" cx=\"", r.center(), "\" cy=\"");
        if (circle) {
            fBody += "\" r=\"";
            appendNumber(fBody, r.width() / 2);
        } else {
            fBody += "\" rx=\"";
            appendNumber(fBody, r.width() / 2);
            fBody += "\" ry=\"";
            appendNumber(fBody, r.height() / 2);
        }
        closeElement();
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        if (mode != PolylineMode) {
            drawClosed(points, count);
            return;
        }
        openElement("<polyline", lineClass());
        fBody += " points=\"";
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                fBody += ' ';
            appendPoint("", points[i], ",");
        }
        closeElement();
    }

    /**
     * A closed shape as a path back to its first point, as QPainterPath makes it; written
     * straight, without the path, when no point is where the one before it is.
     */
    void drawClosed(const QPointF *points, int count)
    {
        bool apart = true;
        for (int i = 0; i < count && apart; ++i) {
            const QPointF step = points[(i + 1) % count] - points[i];
            apart = std::abs(step.x()) > kApart || std::abs(step.y()) > kApart;
        }
        if (!apart) {
            QPainterPath path(points[0]);
            for (int i = 1; i < count; ++i)
                path.lineTo(points[i]);
            path.closeSubpath();
            drawPath(path);
            return;
        }
        openShape("<path");
        fBody += " d=\"";
        for (int i = 0; i <= count; ++i) {
            fBody += i == 0 ? 'M' : 'L';
            appendPoint("", points[i % count], ",");
        }
        closeElement();
    }

    void drawPath(const QPainterPath &path) override
    {
        openShape("<path");
        if (path.fillRule() == Qt::WindingFill)
            fBody += " fill-rule=\"nonzero\"";
        fBody += " d=\"";
        appendPathData(
            fBody, path, movesOnly() ? QPointF(fTransform.dx(), fTransform.dy()) : QPointF());
        closeElement();
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        if (fPen.style() == Qt::NoPen)
            return;
        const QString text = item.text();
        if (text.isEmpty()) {
            // Glyphs without their characters: drawn as their outlines.
            QPaintEngine::drawTextItem(p, item);
            return;
        }
        appendTextElement(p, text, item.font(), fPen.color(), fTransform, fOpacity);
    }

    /** As TSvgWriter::writeText. */
    bool writeText(QPainter &painter, const QPointF &p, const QString &text)
    {
        const QFont &font = painter.font();
        if (text.isEmpty() || text.size() > kMaxPlainText || !drawsPlainRun(painter))
            return false;
        for (const QChar c : text)
            if (!isPlainCharacter(c.unicode()) || !hasOwnGlyph(font, c.unicode()))
                return false;
        // The painter's colour, transformation and opacity as it would hand them over to draw
        // the text; the state it handed over last stays as it knows it.
        appendTextElement(
            p, text, font, painter.pen().color(), painter.combinedTransform(), painter.opacity());
        return true;
    }

    void drawImage(const QRectF &r,
                   const QImage &image,
                   const QRectF &source,
                   Qt::ImageConversionFlags) override
    {
        const QRect whole = image.rect();
        const QRect part = source.toAlignedRect() & whole;
        const QByteArray png = pngOf(part.isEmpty() || part == whole ? image : image.copy(part));
        followClip();
        fBody += "<image";
        appendTransform();
        appendOpacity();
        appendPoint(" x=\"", r.topLeft(), "\" y=\"");
        fBody += "\" width=\"";
        appendNumber(fBody, r.width());
        fBody += "\" height=\"";
        appendNumber(fBody, r.height());
        fBody += "\" preserveAspectRatio=\"none\"";
        // Scaled pixel by pixel unless the painter smooths images.
        if (!fSmoothImages)
            fBody += " image-rendering=\"optimizeSpeed\"";
        fBody += " xlink:href=\"data:image/png;base64,";
        append(fBody, png.toBase64());
        fBody += "\"/>\n";
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
    }

    Type type() const override { return QPaintEngine::SVG; }

private:
    // Points this far apart or more are apart for a painter path as well, which takes points
    // nearer than a millionth of a millionth for the same.
    static constexpr double kApart = 1e-9;

    // Texts as long as a run of the painter's text layout at most.
    static constexpr qsizetype kMaxPlainText = 256;

    /**
     * Printable characters of the Latin-1 range: the painter lays out a text of them as one run
     * of one script, left to right unless told otherwise (none of them goes right to left).
     */
    static bool isPlainCharacter(char16_t c)
    {
        return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff && c != 0xad);
    }

    /** Whether the font draws the character itself, where the painter would borrow none. */
    bool hasOwnGlyph(const QFont &font, char16_t c)
    {
        if (!fGlyphsFont || font != *fGlyphsFont) {
            fGlyphsFont = font;
            fGlyphsOf = QRawFont::fromFont(font);
            fGlyphKnown.reset();
        }
        if (!fGlyphKnown.test(c)) {
            fGlyphKnown.set(c);
            fGlyphOwn.set(c, fGlyphsOf.isValid() && fGlyphsOf.supportsCharacter(QChar(c)));
        }
        return fGlyphOwn.test(c);
    }

    void appendTextElement(const QPointF &p,
                           const QString &text,
                           const QFont &font,
                           const QColor &colour,
                           const QTransform &transform,
                           double opacity)
    {
        followClip();
        // Qt's renderer places the letters of a text at another pixel when its offset is part of
        // its coordinates rather than a transformation: the offset stays one.
        fBody += "<text class=\"";
        fBody += textClass(font, colour);
        fBody += '"';
        if (movesOnly(transform) && transform.type() != QTransform::TxNone) {
            fBody += " transform=\"translate(";
            appendNumber(fBody, transform.dx());
            fBody += ',';
            appendNumber(fBody, transform.dy());
            fBody += ")\"";
        } else {
            appendTransform(transform);
        }
        appendOpacity(opacity);
        fBody += " x=\"";
        appendNumber(fBody, p.x());
        fBody += "\" y=\"";
        appendNumber(fBody, fPlacedAsPicture ? p.y() + fTextDrop : p.y());
        fBody += '"';
        fBody += '>';
        appendText(fBody, text);
        fBody += "</text>\n";
        elementEnded();
    }

    /**
     * A clip set (ReplaceClip), added to those in force (IntersectClip) or taken away (NoClip),
     * as the painter gives it: `path` in the coordinates of `transform`. Setting or adding one
     * turns clipping on.
     */
    void
    updateClip(const QPainterPath &path, Qt::ClipOperation operation, const QTransform &transform)
    {
        fClipChanged = true;
        if (operation == Qt::NoClip) {
            fClips.clear();
            fClipEnabled = false;
            return;
        }
        if (operation == Qt::ReplaceClip)
            fClips.clear();
        fClips.push_back(clipPathFor(transform.map(path)));
        fClipEnabled = true;
    }

    /** The id of the clip path of the outline in pixels, defined the first time. */
    TText clipPathFor(const QPainterPath &outline)
    {
        TText data = outline.fillRule() == Qt::WindingFill ? "nonzero\" d=\"" : "evenodd\" d=\"";
        appendPathData(data, outline, QPointF());
        if (const auto found = fClipIds.find(data); found != fClipIds.end())
            return found->second;
        TText id = "k";
        appendWholeNumber(id, static_cast<long long>(fClipIds.size()));
        fDefinitions += "<clipPath id=\"" + id
                        + "\" clipPathUnits=\"userSpaceOnUse\">\n<path clip-rule=\"" + data
                        + "\"/>\n</clipPath>\n";
        fClipIds.emplace(std::move(data), id);
        return id;
    }

    /**
     * Before an element is written: the groups open in the body become those of the clips in
     * force, one group within the other for clips that intersect. A group already open for
     * the same clip stays open, so that a clip set again as it was (as the painter does after
     * a restore) starts no group.
     */
    void followClip()
    {
        if (!fClipChanged)
            return;
        fClipChanged = false;
        const std::size_t wanted = fClipEnabled ? fClips.size() : 0;
        std::size_t kept = 0;
        while (kept < wanted && kept < fOpenClips.size() && fOpenClips[kept] == fClips[kept])
            ++kept;
        for (; fOpenClips.size() > kept; fOpenClips.pop_back())
            fBody += "</g>\n";
        for (; kept < wanted; ++kept) {
            fBody += "<g clip-path=\"url(#";
            fBody += fClips[kept];
            fBody += ")\">\n";
            fOpenClips.push_back(fClips[kept]);
        }
    }

    bool writeAll(const TText &bytes)
    {
        // Large writes, each in pieces the device takes.
        qint64 done = 0;
        const qint64 size = qint64(bytes.size());
        while (done < size) {
            const qint64 wrote = fOutput->write(bytes.data() + done, size - done);
            if (wrote <= 0)
                return false;
            done += wrote;
        }
        return true;
    }

    /** The shapes' and lines' classes are looked up again; the texts' keeps its own watch. */
    void invalidateClasses()
    {
        fShapeClass.clear();
        fLineClass.clear();
    }

    /** The class of the declarations, added to the style sheet the first time. */
    TText classFor(const TText &declarations)
    {
        if (const auto found = fClasses.find(declarations); found != fClasses.end())
            return found->second;
        TText name = "c";
        appendWholeNumber(name, static_cast<long long>(fClasses.size()));
        fStyles += '.';
        fStyles += name;
        fStyles += '{';
        fStyles += declarations;
        fStyles += "}\n";
        fClasses.emplace(declarations, name);
        return name;
    }

    const TText &shapeClass()
    {
        if (fShapeClass.empty()) {
            TText declarations;
            fShapeFill.clear();
            if (fBrush.style() == Qt::SolidPattern) {
                appendPaint(declarations, "fill", fBrush.color());
                declarations += ';';
            } else if (const TText pattern = patternFor(fBrush); !pattern.empty()) {
                // A pattern is named on the shape itself, where every renderer looks it up.
                fShapeFill = " fill=\"url(#" + pattern + ")\"";
            } else {
                declarations += "fill:none;";
            }
            appendStroke(declarations, fPen);
            fShapeClass = classFor(declarations);
        }
        return fShapeClass;
    }

    const TText &lineClass()
    {
        if (fLineClass.empty()) {
            TText declarations = "fill:none;";
            appendStroke(declarations, fPen);
            fLineClass = classFor(declarations);
        }
        return fLineClass;
    }

    /** The class of texts in the font and the colour; kept while neither changes. */
    const TText &textClass(const QFont &font, const QColor &colour)
    {
        if (fTextClass.empty() || colour != fTextColour || font != fTextFont) {
            TText declarations;
            appendPaint(declarations, "fill", colour);
            declarations += ";stroke:none;font-family:";
            appendFamily(declarations, font.family());
            declarations += ";font-size:";
            if (font.pixelSize() == -1)
                appendNumber(declarations, font.pointSizeF() * fFontPixelsPerInch / 72);
            else
                appendWholeNumber(declarations, font.pixelSize());
            // With its unit: browsers take no bare number for a font's size in a style sheet.
            declarations += "px";
            declarations += ";font-weight:";
            const int weight = font.weight();
            appendWholeNumber(declarations, weight == QFont::Light ? 100 : weight);
            declarations += font.italic() ? ";font-style:italic" : ";font-style:normal";
            fTextFont = font;
            fTextColour = colour;
            fTextClass = classFor(declarations);
            // A picture puts the line's top the font's ascent in whole pixels above the
            // baseline, then the baseline the exact ascent below that top.
            fTextDrop = QFontMetricsF(font).ascent() - QFontMetrics(font).ascent();
        }
        return fTextClass;
    }

    void openShape(const char *tag)
    {
        openElement(tag, shapeClass());
        fBody += fShapeFill;
    }

    /**
     * The pattern of a hatched brush, defined the first time as Qt's generator defines it: an
     * 8 x 8 tile of the brush's colour through a mask of the pattern's pixels. Empty for any
     * other brush.
     */
    TText patternFor(const QBrush &brush)
    {
        if (brush.style() == Qt::TexturePattern)
            return texturePatternFor(brush);
        if (brush.style() < Qt::Dense1Pattern || brush.style() > Qt::DiagCrossPattern)
            return TText();
        TText key;
        appendWholeNumber(key, int(brush.style()));
        key += '_';
        appendColour(key, brush.color());
        if (const auto found = fPatterns.find(key); found != fPatterns.end())
            return found->second;
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        {
            QPainter painter(&tile);
            painter.fillRect(tile.rect(), QBrush(Qt::black, brush.style()));
        }
        TText name = "p";
        appendWholeNumber(name, static_cast<long long>(fPatterns.size()));
        fDefinitions += "<mask id=\"" + name
                        + "m\" x=\"0\" y=\"0\" width=\"8\" height=\"8\""
                          " stroke=\"none\" fill=\"#ffffff\" patternUnits=\"userSpaceOnUse\">\n";
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (qAlpha(tile.pixel(x, y)) != 0) {
                    fDefinitions += "<rect x=\"";
                    appendWholeNumber(fDefinitions, x);
                    fDefinitions += "\" y=\"";
                    appendWholeNumber(fDefinitions, y);
                    fDefinitions += "\" width=\"1\" height=\"1\"/>\n";
                }
        fDefinitions +=
            "</mask>\n<pattern id=\"" + name
            + "\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">\n"
              "<rect x=\"0\" y=\"0\" width=\"8\" height=\"8\" stroke=\"none\" fill=\"";
        appendColour(fDefinitions, brush.color());
        fDefinitions += "\" mask=\"url(#" + name + "m)\"/>\n</pattern>\n";
        fPatterns.emplace(key, name);
        return name;
    }

    /** The pattern of a bitmap brush: its image, tiled from the origin. */
    TText texturePatternFor(const QBrush &brush)
    {
        const QImage tile = brush.textureImage();
        if (tile.isNull())
            return TText();
        TText key = "t";
        appendWholeNumber(key, tile.cacheKey());
        if (const auto found = fPatterns.find(key); found != fPatterns.end())
            return found->second;
        TText name = "p";
        appendWholeNumber(name, static_cast<long long>(fPatterns.size()));
        fDefinitions += "<pattern id=\"" + name + "\" x=\"0\" y=\"0\" width=\"";
        appendWholeNumber(fDefinitions, tile.width());
        fDefinitions += "\" height=\"";
        appendWholeNumber(fDefinitions, tile.height());
        fDefinitions += "\" patternUnits=\"userSpaceOnUse\">\n<image x=\"0\" y=\"0\" width=\"";
        appendWholeNumber(fDefinitions, tile.width());
        fDefinitions += "\" height=\"";
        appendWholeNumber(fDefinitions, tile.height());
        fDefinitions += "\" xlink:href=\"data:image/png;base64,";
        append(fDefinitions, pngOf(tile).toBase64());
        fDefinitions += "\"/>\n</pattern>\n";
        fPatterns.emplace(key, name);
        return name;
    }

    static QByteArray pngOf(const QImage &image)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    void openElement(const char *tag, const TText &className)
    {
        followClip();
        fBody += tag;
        fBody += " class=\"";
        fBody += className;
        fBody += '"';
        appendTransform();
        appendOpacity();
    }

    /** Ends an element whose last attribute's value is still open. */
    void closeElement()
    {
        fBody += "\"/>\n";
        elementEnded();
    }

    /**
     * Past kPieceBytes the body written so far is put aside whole and a new piece begun: a body
     * grown in one string would be copied again each time it outgrew its room.
     */
    void elementEnded()
    {
        if (fBody.size() < kPieceBytes)
            return;
        fPieces.push_back(std::move(fBody));
        fBody = TText();
        fBody.reserve(kPieceBytes + kPieceBytes / 4);
    }

    /** A transformation that only moves is added to the coordinates; any other is written. */
    static bool movesOnly(const QTransform &transform)
    {
        return transform.type() <= QTransform::TxTranslate;
    }
    bool movesOnly() const { return movesOnly(fTransform); }

    void appendTransform() { appendTransform(fTransform); }

    void appendTransform(const QTransform &transform)
    {
        if (movesOnly(transform))
            return;
        fBody += " transform=\"matrix(";
        const double entries[] = {transform.m11(),
                                  transform.m12(),
                                  transform.m21(),
                                  transform.m22(),
                                  transform.dx(),
                                  transform.dy()};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                fBody += ',';
            appendNumber(fBody, entries[i]);
        }
        fBody += ")\"";
    }

    void appendOpacity() { appendOpacity(fOpacity); }

    void appendOpacity(double opacity)
    {
        if (std::abs(opacity - 1) < 1e-9)
            return;
        fBody += " opacity=\"";
        appendNumber(fBody, opacity);
        fBody += '"';
    }

    /** The point, moved by the transformation when it only moves, as "<x><between><y>". */
    void appendPoint(const char *before, QPointF p, const char *between)
    {
        if (movesOnly())
            p += QPointF(fTransform.dx(), fTransform.dy());
        fBody += before;
        appendNumber(fBody, p.x());
        fBody += between;
        appendNumber(fBody, p.y());
    }

    QIODevice *fOutput;
    QSize fSize;
    int fPixelsPerInch;
    int fFontPixelsPerInch;

    static constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

    // The body: the pieces put aside, then the one being written.
    std::vector<TText> fPieces;
    TText fBody;
    TText fStyles;
    std::unordered_map<TText, TText> fClasses;
    TText fShapeClass;
    TText fShapeFill;
    TText fDefinitions;
    std::unordered_map<TText, TText> fPatterns;
    TText fLineClass;
    TText fTextClass;
    QFont fTextFont;
    QColor fTextColour;
    std::optional<QFont> fGlyphsFont;
    QRawFont fGlyphsOf;
    std::bitset<256> fGlyphKnown;
    std::bitset<256> fGlyphOwn;
    double fTextDrop = 0;
    bool fPlacedAsPicture = false;

    // The clips in force, each within those before it, by the ids of their clip paths; the
    // clipped groups open in the body; the clip paths defined, by their rule and outline.
    std::vector<TText> fClips;
    bool fClipEnabled = false;
    bool fClipChanged = false;
    std::vector<TText> fOpenClips;
    std::unordered_map<TText, TText> fClipIds;

    QPen fPen;
    QBrush fBrush;
    QTransform fTransform;
    double fOpacity = 1;
    bool fSmoothImages = false;
};

namespace {

int validResolution(int pixelsPerInch)
{
    return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

} // namespace

TSvgWriter::TSvgWriter(QIODevice *output, QSize size, int pixelsPerInch)
    : TSvgWriter(output, size, QSize(pixelsPerInch, pixelsPerInch), pixelsPerInch)
{}

TSvgWriter::TSvgWriter(QIODevice *output, QSize size, QSize pixelsPerInch, int paperPixelsPerInch)
    : fEngine(std::make_unique<TSvgPaintEngine>(
        output, size, validResolution(paperPixelsPerInch), validResolution(pixelsPerInch.height())))
    , fSize(size)
    , fPixelsPerInch(validResolution(pixelsPerInch.width()),
                     validResolution(pixelsPerInch.height()))
    , fPaperPixelsPerInch(validResolution(paperPixelsPerInch))
{}

TSvgWriter::~TSvgWriter() = default;

void TSvgWriter::setPlacedAsPicture(bool on)
{
    fEngine->setPlacedAsPicture(on);
}

bool TSvgWriter::writeText(QPainter &painter, const QPointF &at, const QString &text)
{
    return painter.isActive() && painter.paintEngine() == fEngine.get()
           && fEngine->writeText(painter, at, text);
}

QPaintEngine *TSvgWriter::paintEngine() const
{
    return fEngine.get();
}

int TSvgWriter::metric(PaintDeviceMetric metric) const
{
    return vectorDeviceMetric(metric, fSize, fPixelsPerInch, fPaperPixelsPerInch);
}
