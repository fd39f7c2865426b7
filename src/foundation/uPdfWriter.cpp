#include "foundation/uPdfWriter.h"

#include "foundation/uVectorDeviceMetrics.h"
#include "foundation/uWholeDigits.h"

#include <QFileDevice>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QRawFont>
#include <QTextItem>
#include <QTextLayout>
#include <QTransform>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using TText = std::string;

// Compression of the page contents, fonts and images. zlib's fastest level: the content of a
// large drawing is a few megabytes, and the default level takes several times as long for a
// file a fifth smaller.
constexpr int kCompressionLevel = 1;

// The PDF's cosmetic lines of no width: the thinnest line the output device draws.
constexpr double kHairline = 0;

/**
 * A number in PDF's notation, which has no exponents: rounded to `decimals` places, trailing
 * zeros left out. A place is a tenth of a device pixel, two micrometres at the printer's 1200
 * dots per inch.
 */
void appendNumber(TText &out, double value, int decimals = 1)
{
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scale = kScales[std::clamp(decimals, 0, 6)];
    if (!std::isfinite(value) || std::abs(value) * scale > 9e15) {
        out += '0';
        return;
    }
    const long long scaled = std::llround(value * scale);
    const long long divisor = static_cast<long long>(scale);
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    if (scaled < 0)
        out += '-';
    appendWholeNumber(out, magnitude / divisor);
    long long fraction = magnitude % divisor;
    if (fraction == 0)
        return;
    int places = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    char digits[8];
    for (int i = places - 1; i >= 0; --i) {
        digits[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out += '.';
    out.append(digits, std::size_t(places));
}

/** A colour's part of 0..255 as PDF's 0..1. */
void appendPart(TText &out, int part)
{
    if (part <= 0) {
        out += '0';
    } else if (part >= 255) {
        out += '1';
    } else {
        // Three decimals tell the 256 values apart.
        const int thousandths = (part * 1000 + 127) / 255;
        out += "0.";
        out += char('0' + thousandths / 100);
        if (thousandths % 100 != 0) {
            out += char('0' + thousandths / 10 % 10);
            if (thousandths % 10 != 0)
                out += char('0' + thousandths % 10);
        }
    }
}

void appendRgb(TText &out, QRgb rgb)
{
    appendPart(out, qRed(rgb));
    out += ' ';
    appendPart(out, qGreen(rgb));
    out += ' ';
    appendPart(out, qBlue(rgb));
}

void appendHex4(TText &out, unsigned value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += kHex[(value >> 12) & 15];
    out += kHex[(value >> 8) & 15];
    out += kHex[(value >> 4) & 15];
    out += kHex[value & 15];
}

/** The bytes compressed as a zlib stream; empty when zlib failed. */
QByteArray deflated(const char *data, std::size_t size)
{
    z_stream stream{};
    if (deflateInit(&stream, kCompressionLevel) != Z_OK)
        return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(size))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

quint16 readU16(const QByteArray &table, qsizetype at)
{
    if (at < 0 || at + 2 > table.size())
        return 0;
    return qFromBigEndian<quint16>(table.constData() + at);
}

qint16 readS16(const QByteArray &table, qsizetype at)
{
    return qint16(readU16(table, at));
}

quint32 readU32(const QByteArray &table, qsizetype at)
{
    if (at < 0 || at + 4 > table.size())
        return 0;
    return qFromBigEndian<quint32>(table.constData() + at);
}

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 tableChecksum(const QByteArray &table)
{
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(table.constData() + i);
    if (whole < table.size()) {
        char last[4] = {0, 0, 0, 0};
        std::copy(table.constData() + whole, table.constData() + table.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

/** A PDF name of letters, digits and hyphens only. */
TText pdfName(const QString &text)
{
    TText name;
    for (const QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'-')
            name += char(c.unicode());
    return name.empty() ? TText("Font") : name;
}

/**
 * A TrueType font of the document: its tables as the font has them, and the glyphs the document
 * uses with the characters they stand for.
 */
struct TEmbeddedFont
{
    QRawFont raw;
    QByteArray glyf;
    QByteArray loca;
    QByteArray head;
    QByteArray hhea;
    QByteArray hmtx;
    QByteArray maxp;
    int glyphCount = 0;
    int unitsPerEm = 1000;
    bool longOffsets = false;
    int metricCount = 0;
    std::vector<bool> used;
    std::unordered_map<quint32, QString> characters;
    TText resource; // "F0", "F1", ...

    bool load(const QRawFont &font)
    {
        raw = font;
        glyf = font.fontTable("glyf");
        loca = font.fontTable("loca");
        head = font.fontTable("head");
        hhea = font.fontTable("hhea");
        hmtx = font.fontTable("hmtx");
        maxp = font.fontTable("maxp");
        if (glyf.isEmpty() || loca.isEmpty() || head.size() < 54 || hhea.size() < 36
            || hmtx.isEmpty() || maxp.size() < 6)
            return false;
        glyphCount = readU16(maxp, 4);
        unitsPerEm = std::max<int>(readU16(head, 18), 1);
        longOffsets = readS16(head, 50) != 0;
        metricCount = readU16(hhea, 34);
        const qsizetype needed = qsizetype(glyphCount + 1) * (longOffsets ? 4 : 2);
        if (glyphCount == 0 || loca.size() < needed || metricCount == 0)
            return false;
        used.assign(std::size_t(glyphCount), false);
        used[0] = true;
        return true;
    }

    bool has(quint32 glyph) const { return glyph < quint32(glyphCount); }

    qsizetype glyphStart(quint32 glyph) const
    {
        return longOffsets ? qsizetype(readU32(loca, qsizetype(glyph) * 4))
                           : qsizetype(readU16(loca, qsizetype(glyph) * 2)) * 2;
    }

    /** The glyph's advance in thousandths of the em. */
    double width(quint32 glyph) const
    {
        const int metric = std::min<int>(int(glyph), metricCount - 1);
        return readU16(hmtx, qsizetype(metric) * 4) * 1000.0 / unitsPerEm;
    }

    void use(quint32 glyph, const QString &text)
    {
        if (!has(glyph))
            return;
        if (!used[glyph]) {
            used[glyph] = true;
            characters.emplace(glyph, text);
        }
    }

    /** The glyphs a composite glyph is made of are used with it. */
    void addComponents()
    {
        std::vector<quint32> pending;
        for (quint32 g = 0; g < quint32(glyphCount); ++g)
            if (used[g])
                pending.push_back(g);
        while (!pending.empty()) {
            const quint32 g = pending.back();
            pending.pop_back();
            const qsizetype start = glyphStart(g);
            const qsizetype end = glyphStart(g + 1);
            if (end - start < 10 || readS16(glyf, start) >= 0)
                continue;
            qsizetype at = start + 10;
            for (;;) {
                if (at + 4 > end)
                    break;
                const quint16 flags = readU16(glyf, at);
                const quint16 component = readU16(glyf, at + 2);
                if (has(component) && !used[component]) {
                    used[component] = true;
                    pending.push_back(component);
                }
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
                if (!(flags & 0x0020))
                    break;
            }
        }
    }

    /** The glyph's outline, without its hinting instructions. */
    void appendWithoutInstructions(QByteArray &out, qsizetype start, qsizetype end) const
    {
        const qint16 contours = readS16(glyf, start);
        if (contours >= 0) {
            const qsizetype lengthAt = start + 10 + 2 * qsizetype(contours);
            const qsizetype after = lengthAt + 2 + readU16(glyf, lengthAt);
            if (after > end) {
                out.append(glyf.constData() + start, end - start);
                return;
            }
            out.append(glyf.constData() + start, lengthAt - start);
            putU16(out, 0);
            out.append(glyf.constData() + after, end - after);
            return;
        }
        // A composite: its last component says whether instructions follow.
        qsizetype at = start + 10;
        for (;;) {
            if (at + 4 > end) {
                out.append(glyf.constData() + start, end - start);
                return;
            }
            const quint16 flags = readU16(glyf, at);
            qsizetype next = at + 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                next += 2;
            else if (flags & 0x0040)
                next += 4;
            else if (flags & 0x0080)
                next += 8;
            if (!(flags & 0x0020)) {
                const qsizetype from = out.size();
                out.append(glyf.constData() + start, std::min(next, end) - start);
                qToBigEndian<quint16>(quint16(flags & ~0x0100), out.data() + from + (at - start));
                return;
            }
            at = next;
        }
    }

    /**
     * The font file: the tables of the outlines and their metrics, with the outlines of the used
     * glyphs only. Without the hinting programs, as Qt's writer embeds fonts: renderers then
     * draw the glyphs alike.
     */
    QByteArray fontFile()
    {
        addComponents();
        QByteArray newGlyf;
        QByteArray newLoca;
        newLoca.reserve(qsizetype(glyphCount + 1) * 4);
        for (quint32 g = 0; g < quint32(glyphCount); ++g) {
            putU32(newLoca, quint32(newGlyf.size()));
            if (!used[g])
                continue;
            const qsizetype start = glyphStart(g);
            const qsizetype end = std::min(glyphStart(g + 1), glyf.size());
            if (end > start && start >= 0) {
                appendWithoutInstructions(newGlyf, start, end);
                while (newGlyf.size() % 4 != 0)
                    newGlyf.append('\0');
            }
        }
        putU32(newLoca, quint32(newGlyf.size()));
        QByteArray newHead = head;
        qToBigEndian<quint32>(0, newHead.data() + 8); // checkSumAdjustment
        qToBigEndian<qint16>(1, newHead.data() + 50); // long offsets
        std::map<TText, QByteArray> tables = {{"glyf", newGlyf},
                                              {"head", newHead},
                                              {"hhea", hhea},
                                              {"hmtx", hmtx},
                                              {"loca", newLoca},
                                              {"maxp", maxp}};
        const auto count = quint16(tables.size());
        quint16 power = 1;
        quint16 selector = 0;
        while (power * 2 <= count) {
            power *= 2;
            ++selector;
        }
        QByteArray file;
        putU32(file, 0x00010000);
        putU16(file, count);
        putU16(file, quint16(power * 16));
        putU16(file, selector);
        putU16(file, quint16(count * 16 - power * 16));
        quint32 offset = 12 + 16 * quint32(count);
        for (const auto &[tag, table] : tables) {
            file.append(tag.data(), 4);
            putU32(file, tableChecksum(table));
            putU32(file, offset);
            putU32(file, quint32(table.size()));
            offset += quint32((table.size() + 3) / 4 * 4);
        }
        for (const auto &[tag, table] : tables) {
            file.append(table);
            while (file.size() % 4 != 0)
                file.append('\0');
        }
        return file;
    }
};

/** A font as a text is drawn in it: the embedded font, its size and its glyphs for Latin-1. */
struct TFontInstance
{
    QFont font;
    QRawFont raw;
    TEmbeddedFont *embedded = nullptr; // none: texts are drawn as outlines
    double size = 0;
    std::array<quint32, 256> latin{};
    std::array<double, 256> latinAdvance{};
    std::array<bool, 256> latinKnown{};
    std::unordered_map<quint32, double> kerning; // by the two characters
    QHash<QString, std::pair<std::vector<quint32>, std::vector<double>>> shaped;
};

/**
 * Printable characters of the Latin-1 range, except the small f, which begins the ligatures of
 * Latin fonts: the painter draws a text of them with one glyph per character, kerned.
 */
bool isPlainCharacter(char16_t c)
{
    return ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff && c != 0xad)) && c != u'f';
}

} // namespace

/** The engine behind TPdfWriter: one per device. */
class TPdfPaintEngine final : public QPaintEngine
{
public:
    TPdfPaintEngine(QIODevice *output, const QPageLayout &layout, int resolution)
        : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PerspectiveTransform)
                       & ~PaintEngineFeatures(LinearGradientFill)
                       & ~PaintEngineFeatures(RadialGradientFill)
                       & ~PaintEngineFeatures(ConicalGradientFill)
                       & ~PaintEngineFeatures(PorterDuff) & ~PaintEngineFeatures(BrushStroke))
        , fOutput(output)
        , fLayout(layout)
        , fResolution(resolution)
    {}

    void setPageLayout(const QPageLayout &layout) { fLayout = layout; }
    void setGrayscale(bool on) { fGrayscale = on; }
    void setPlacedAsPicture(bool on) { fPlacedAsPicture = on; }

    bool begin(QPaintDevice *) override
    {
        if (fOutput == nullptr || !fOutput->isWritable())
            return false;
        fFailed = false;
        fOffsets.assign(1, 0);
        fWritten = 0;
        fPages.clear();
        fFonts.clear();
        fInstances.clear();
        fCurrentFont = nullptr;
        fStates.clear();
        fPatterns.clear();
        fPatternObjects.clear();
        fImages.clear();
        fImageObjects.clear();
        fForms.clear();
        fEllipseForms.clear();
        fPen = QPen();
        fBrush = QBrush();
        fTransform = QTransform();
        fOpacity = 1;
        fHaveClip = false;
        fClipEnabled = false;
        fClip = QPainterPath();
        write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        fPagesObject = reserveObject();
        fResourcesObject = reserveObject();
        beginPage();
        return true;
    }

    bool end() override
    {
        finishPage();
        writeFonts();
        writePatterns();
        writeResources();
        std::vector<int> pageObjects;
        for (const TPage &page : fPages) {
            const int id = beginObject();
            TText text = "<<\n/Type /Page\n/Parent ";
            appendWholeNumber(text, fPagesObject);
            text += " 0 R\n/Contents ";
            appendWholeNumber(text, page.contents);
            text += " 0 R\n/Resources ";
            appendWholeNumber(text, fResourcesObject);
            text += " 0 R\n/MediaBox [0 0 ";
            appendNumber(text, page.width);
            text += ' ';
            appendNumber(text, page.height);
            text += "]\n>>\nendobj\n";
            write(text);
            pageObjects.push_back(id);
        }
        startObject(fPagesObject);
        TText pages = "<<\n/Type /Pages\n/Kids [";
        for (const int id : pageObjects) {
            appendWholeNumber(pages, id);
            pages += " 0 R ";
        }
        pages += "]\n/Count ";
        appendWholeNumber(pages, qint64(pageObjects.size()));
        pages += "\n>>\nendobj\n";
        write(pages);
        const int catalog = beginObject();
        TText text = "<<\n/Type /Catalog\n/Pages ";
        appendWholeNumber(text, fPagesObject);
        text += " 0 R\n>>\nendobj\n";
        write(text);
        const qint64 xref = fWritten;
        TText table = "xref\n0 ";
        appendWholeNumber(table, qint64(fOffsets.size()));
        table += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < fOffsets.size(); ++i) {
            char line[21];
            std::snprintf(
                line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(fOffsets[i]));
            table.append(line, 20);
        }
        table += "trailer\n<<\n/Size ";
        appendWholeNumber(table, qint64(fOffsets.size()));
        table += "\n/Root ";
        appendWholeNumber(table, catalog);
        table += " 0 R\n>>\nstartxref\n";
        appendWholeNumber(table, xref);
        table += "\n%%EOF\n";
        write(table);
        if (auto *file = qobject_cast<QFileDevice *>(fOutput); file && !file->flush())
            fFailed = true;
        fInstances.clear();
        fFonts.clear();
        fImages.clear();
        return !fFailed;
    }

    bool newPage()
    {
        if (!isActive())
            return false;
        finishPage();
        beginPage();
        return !fFailed;
    }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            fPen = state.pen();
        if (dirty & DirtyBrush)
            fBrush = state.brush();
        if (dirty & DirtyTransform)
            fTransform = state.transform();
        if (dirty & DirtyOpacity)
            fOpacity = state.opacity();
        if (dirty & DirtyClipPath)
            clip(fTransform.map(state.clipPath()), state.clipOperation());
        if (dirty & DirtyClipRegion) {
            QPainterPath region;
            region.addRegion(state.clipRegion());
            clip(fTransform.map(region), state.clipOperation());
        }
        if ((dirty & DirtyClipEnabled) && state.isClipEnabled() != fClipEnabled) {
            fClipEnabled = state.isClipEnabled();
            fClipDirty = true;
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (fTransform.type() > QTransform::TxScale || inUserSpace()) {
                QPainterPath path;
                path.addRect(rects[i]);
                drawPath(path);
                continue;
            }
            const QRectF r = fTransform.mapRect(rects[i].normalized());
            const char *paint = paintOperator(Qt::OddEvenFill, false);
            if (paint == nullptr)
                continue;
            appendNumber(fBody, r.x());
            fBody += ' ';
            appendNumber(fBody, r.y());
            fBody += ' ';
            appendNumber(fBody, r.width());
            fBody += ' ';
            appendNumber(fBody, r.height());
            fBody += " re\n";
            fBody += paint;
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (fPen.style() == Qt::NoPen)
            return;
        const bool user = inUserSpace();
        setStroke(user);
        const QTransform &m = beginSpace(user);
        for (int i = 0; i < count; ++i) {
            appendPoint(lines[i].p1(), m);
            fBody += " m\n";
            appendPoint(lines[i].p2(), m);
            fBody += " l\nS\n";
        }
        endSpace(user);
    }

    void drawEllipse(const QRectF &r) override
    {
        QPainterPath path;
        if (fTransform.type() > QTransform::TxScale || inUserSpace() || !formsFill()) {
            path.addEllipse(r);
            drawPath(path);
            return;
        }
        // The ellipses of a drawing are of a few sizes: each size's form is found by its size.
        const char *paint = paintOperator(path.fillRule(), false);
        if (paint == nullptr)
            return;
        const QRectF box = fTransform.mapRect(r.normalized());
        const double x = std::round(box.right() * 10) / 10;
        const double y = std::round(box.center().y() * 10) / 10;
        fKey = "E";
        appendNumber(fKey, box.width(), 2);
        fKey += ' ';
        appendNumber(fKey, box.height(), 2);
        fKey += paint;
        appendNumber(fKey, fWrittenWidth, 3);
        auto found = fEllipseForms.find(fKey);
        if (found == fEllipseForms.end()) {
            TText key = std::move(fKey);
            path.addEllipse(r);
            found = fEllipseForms.emplace(std::move(key), formFor(path, x, y, paint)).first;
        }
        placeForm(found->second, x, y);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        if (mode == PolylineMode) {
            // A polyline is not filled.
            const QBrush brush = fBrush;
            fBrush = QBrush();
            drawPolygonPath(points, count, Qt::OddEvenFill, false);
            fBrush = brush;
            return;
        }
        drawPolygonPath(
            points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill, true);
    }

    void drawPolygonPath(const QPointF *points, int count, Qt::FillRule rule, bool closed)
    {
        if (inUserSpace() || count + 1 >= kFormElements) {
            QPainterPath path(points[0]);
            for (int i = 1; i < count; ++i)
                path.lineTo(points[i]);
            if (closed)
                path.closeSubpath();
            path.setFillRule(rule);
            drawPath(path);
            return;
        }
        const char *paint = paintOperator(rule, false);
        if (paint == nullptr)
            return;
        if (closed && fTransform.type() <= QTransform::TxScale && isRectangle(points, count)) {
            const QRectF r = fTransform.mapRect(QRectF(points[0], points[2]).normalized());
            appendNumber(fBody, r.x());
            fBody += ' ';
            appendNumber(fBody, r.y());
            fBody += ' ';
            appendNumber(fBody, r.width());
            fBody += ' ';
            appendNumber(fBody, r.height());
            fBody += " re\n";
            fBody += paint;
            return;
        }
        for (int i = 0; i < count; ++i) {
            appendPoint(points[i], fTransform);
            fBody += i == 0 ? " m\n" : " l\n";
        }
        if (closed) {
            if (points[count - 1] != points[0]) {
                appendPoint(points[0], fTransform);
                fBody += " l\n";
            }
            fBody += "h\n";
        }
        fBody += paint;
    }

    /** Four corners (the first again or not) joined by lines across and down in turn. */
    static bool isRectangle(const QPointF *p, int count)
    {
        if (count != 4 && !(count == 5 && p[4] == p[0]))
            return false;
        const bool acrossFirst = p[0].y() == p[1].y() && p[1].x() == p[2].x()
                                 && p[2].y() == p[3].y() && p[3].x() == p[0].x();
        const bool downFirst = p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x()
                               && p[3].y() == p[0].y();
        return acrossFirst || downFirst;
    }

    /** Whether the brush can fill inside a form: patterns would tile from the form's corner. */
    bool formsFill() const
    {
        return fBrush.style() == Qt::NoBrush || fBrush.style() == Qt::SolidPattern;
    }

    void drawPath(const QPainterPath &path) override
    {
        if (path.isEmpty())
            return;
        const bool user = inUserSpace();
        const char *paint = paintOperator(path.fillRule(), user);
        if (paint == nullptr)
            return;
        if (!user && path.elementCount() >= kFormElements && formsFill()) {
            drawAsForm(path, paint);
            return;
        }
        appendPathElements(path, beginSpace(user));
        fBody += paint;
        endSpace(user);
    }

    /**
     * A path of many elements, such as a symbol's circle or a line's hop, is written once as a
     * form of its shape, which each place it is drawn at refers to: a large drawing repeats a
     * few shapes thousands of times.
     */
    void drawAsForm(const QPainterPath &path, const char *paint)
    {
        const QPainterPath::Element &first = path.elementAt(0);
        double x = 0;
        double y = 0;
        fTransform.map(first.x, first.y, &x, &y);
        // The place as written: the form's coordinates then add up as the path's would.
        x = std::round(x * 10) / 10;
        y = std::round(y * 10) / 10;
        placeForm(formFor(path, x, y, paint), x, y);
    }

    /** The form of the path drawn from (x, y) in device pixels, written the first time. */
    int formFor(const QPainterPath &path, double x, double y, const char *paint)
    {
        // Found by the path's elements in tenths of a device pixel from (x, y), as the form
        // writes them, its paint and the line's width.
        const QTransform m = fTransform * QTransform::fromTranslate(-x, -y);
        const int count = path.elementCount();
        fKeyNumbers.resize(std::size_t(count) * 3 + 2);
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element &e = path.elementAt(i);
            double ex = 0;
            double ey = 0;
            m.map(e.x, e.y, &ex, &ey);
            fKeyNumbers[std::size_t(i) * 3] = qint64(e.type);
            fKeyNumbers[std::size_t(i) * 3 + 1] = std::llround(ex * 10);
            fKeyNumbers[std::size_t(i) * 3 + 2] = std::llround(ey * 10);
        }
        fKeyNumbers[std::size_t(count) * 3] = qint64(reinterpret_cast<quintptr>(paint));
        fKeyNumbers[std::size_t(count) * 3 + 1] = std::llround(fWrittenWidth * 1000);
        fKey.assign(reinterpret_cast<const char *>(fKeyNumbers.data()),
                    fKeyNumbers.size() * sizeof(qint64));
        if (const auto found = fForms.find(fKey); found != fForms.end())
            return found->second;
        TText shape;
        appendPathElements(shape, path, m);
        shape += paint;
        const std::size_t length = shape.size();
        const QRectF bounds = fTransform.map(path).boundingRect().translated(-x, -y);
        const double margin = std::max(fWrittenWidth, 1.0) * std::max(fPen.miterLimit(), 2.0) + 2;
        const int id = beginObject();
        TText text = "<<\n/Type /XObject\n/Subtype /Form\n/BBox [";
        appendNumber(text, std::floor(bounds.left() - margin));
        text += ' ';
        appendNumber(text, std::floor(bounds.top() - margin));
        text += ' ';
        appendNumber(text, std::ceil(bounds.right() + margin));
        text += ' ';
        appendNumber(text, std::ceil(bounds.bottom() + margin));
        text += "]\n/Length ";
        appendWholeNumber(text, qint64(length));
        text += "\n>>\nstream\n";
        text += shape;
        text += "\nendstream\nendobj\n";
        write(text);
        fImageObjects.push_back(id);
        fForms.emplace(fKey, id);
        return id;
    }

    void placeForm(int id, double x, double y)
    {
        fBody += "q 1 0 0 1 ";
        appendNumber(fBody, x);
        fBody += ' ';
        appendNumber(fBody, y);
        fBody += " cm /I";
        appendWholeNumber(fBody, id);
        fBody += " Do Q\n";
    }

    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        if (fPen.style() == Qt::NoPen)
            return;
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const QPointF p = placedAsPicture(at, item.font());
        TFontInstance &font = instanceFor(item.font());
        std::vector<quint32> &glyphs = fGlyphs;
        std::vector<double> &xs = fXs;
        if (font.embedded == nullptr
            || !glyphsOf(
                font, text, item.renderFlags().testFlag(QTextItem::RightToLeft), glyphs, xs)) {
            drawTextOutline(p, text, item.font());
            return;
        }
        writeText(font, p, glyphs, xs);
    }

    /** Where a text asked for at `at` goes: as a played picture puts it, while that is asked. */
    QPointF placedAsPicture(const QPointF &at, const QFont &font)
    {
        if (!fPlacedAsPicture)
            return at;
        // A picture puts the line's top the font's ascent in whole pixels above the baseline,
        // then the baseline the exact ascent below that top.
        if (font != fDropFont) {
            fDropFont = font;
            fTextDrop = QFontMetricsF(font).ascent() - QFontMetrics(font).ascent();
        }
        return {at.x(), at.y() + fTextDrop};
    }

    /** As TPdfWriter::writeText. */
    bool writePlainText(QPainter &painter, const QPointF &at, const QString &text)
    {
        // Only while the clip and the rest a text does not take from the painter are as this
        // engine knows them: else the painter hands them over first, by way of drawText.
        constexpr DirtyFlags taken(DirtyPen | DirtyBrush | DirtyBrushOrigin | DirtyFont
                                   | DirtyTransform | DirtyOpacity | DirtyBackground
                                   | DirtyBackgroundMode | DirtyCompositionMode | DirtyHints);
        if (state == nullptr || (state->state() & ~taken) != 0)
            return false;
        const QFont &font = painter.font();
        if (text.isEmpty() || !drawsPlainRun(painter)
            || painter.combinedTransform().type() >= QTransform::TxProject)
            return false;
        TFontInstance &instance = instanceFor(font);
        if (instance.embedded == nullptr || !glyphsOf(instance, text, false, fGlyphs, fXs))
            return false;
        // The pen, transformation and opacity the painter would hand over to draw the text, for
        // this text only: the painter counts on the engine keeping those it was handed last (it
        // hands over none of these on restoring a state it never handed over).
        const QPen pen = std::exchange(fPen, painter.pen());
        const QTransform transform = std::exchange(fTransform, painter.combinedTransform());
        const double opacity = std::exchange(fOpacity, painter.opacity());
        writeText(instance, placedAsPicture(at, font), fGlyphs, fXs);
        fPen = pen;
        fTransform = transform;
        fOpacity = opacity;
        return true;
    }

    void drawImage(const QRectF &r,
                   const QImage &image,
                   const QRectF &source,
                   Qt::ImageConversionFlags) override
    {
        const QRect part = source.toAlignedRect() & image.rect();
        if (part.isEmpty() || r.isEmpty())
            return;
        const int object = imageObject(image, part);
        if (object == 0)
            return;
        prepare();
        setAlpha(255, fOpacity, 255, 1);
        // The image's unit square onto the target, its first row at the top.
        const QTransform placed =
            QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * fTransform;
        fBody += "q ";
        appendMatrix(placed);
        fBody += " cm /I";
        appendWholeNumber(fBody, object);
        fBody += " Do Q\n";
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
    }

    Type type() const override { return QPaintEngine::Pdf; }

private:
    struct TPage
    {
        int contents = 0;
        double width = 0;
        double height = 0;
    };

    /** The page's device pixels onto PDF's points, y down, from the paint rectangle's corner. */
    QTransform pageMatrix() const
    {
        const double scale = 72.0 / fResolution;
        const QRect paint = fLayout.paintRectPixels(fResolution);
        return QTransform(scale,
                          0,
                          0,
                          -scale,
                          paint.x() * scale,
                          fLayout.fullRectPoints().height() - paint.y() * scale);
    }

    void beginPage()
    {
        fBody.clear();
        fPageMatrix = pageMatrix();
        fPageSize = fLayout.fullRectPoints().size();
        fBody.reserve(std::size_t(1) << 20);
        appendMatrix(fPageMatrix);
        fBody += " cm\nq\n";
        forgetWrittenState();
        fClipDirty = fHaveClip && fClipEnabled;
    }

    void finishPage()
    {
        fBody += "Q\n";
        const QByteArray packed = deflated(fBody.data(), fBody.size());
        if (packed.isEmpty())
            fFailed = true;
        const int id = beginObject();
        TText head = "<<\n/Length ";
        appendWholeNumber(head, packed.size());
        head += "\n/Filter /FlateDecode\n>>\nstream\n";
        write(head);
        write(packed.constData(), std::size_t(packed.size()));
        write("\nendstream\nendobj\n");
        fPages.push_back({id, double(fPageSize.width()), double(fPageSize.height())});
        fBody = TText();
    }

    /** What a new content stream or a restored state has: nothing of ours. */
    void forgetWrittenState()
    {
        fWrittenStroke = std::numeric_limits<QRgb>::max();
        fWrittenFill.clear();
        fWrittenWidth = -1;
        fWrittenCap = -1;
        fWrittenJoin = -1;
        fWrittenMiter = -1;
        fWrittenDash = "[] 0";
        fWrittenAlpha = kOpaque;
        fWrittenFont = nullptr;
        fWrittenFontSize = 0;
    }

    void clip(const QPainterPath &path, Qt::ClipOperation operation)
    {
        fClipDirty = true;
        switch (operation) {
        case Qt::NoClip:
            fHaveClip = false;
            fClip = QPainterPath();
            return;
        case Qt::ReplaceClip:
            fClip = path;
            break;
        case Qt::IntersectClip:
            fClip = fHaveClip ? fClip.intersected(path) : path;
            break;
        }
        fHaveClip = true;
        fClipEnabled = true;
    }

    /** The clip as it is to be, written before anything is drawn under it. */
    void prepare()
    {
        if (!fClipDirty)
            return;
        fClipDirty = false;
        fBody += "Q q\n";
        forgetWrittenState();
        if (!fHaveClip || !fClipEnabled)
            return;
        if (fClip.isEmpty()) {
            fBody += "0 0 0 0 re W n\n";
            return;
        }
        appendDevicePath(fClip);
        fBody += fClip.fillRule() == Qt::WindingFill ? "W n\n" : "W* n\n";
    }

    /**
     * Whether shapes are written in the painter's coordinates under its transformation: where a
     * pen of its own width is drawn under a transformation that scales one way more than the
     * other, or shears, and so draws lines wider one way. Other shapes are written in device
     * pixels, with the pen's width scaled.
     */
    bool inUserSpace() const
    {
        if (fPen.style() == Qt::NoPen || fPen.isCosmetic() || fPen.widthF() == 0)
            return false;
        return !similarity();
    }

    /** The transformation the coordinates are written through: none in the painter's space. */
    const QTransform &beginSpace(bool user)
    {
        if (!user)
            return fTransform;
        fBody += "q ";
        appendMatrix(fTransform);
        fBody += " cm\n";
        return fIdentity;
    }

    void endSpace(bool user)
    {
        if (user)
            fBody += "Q\n";
    }

    /** Whether the transformation scales both ways alike, without shearing, near enough. */
    bool similarity() const
    {
        const double a = fTransform.m11();
        const double b = fTransform.m12();
        const double c = fTransform.m21();
        const double d = fTransform.m22();
        const double across = a * a + b * b;
        const double down = c * c + d * d;
        // Within a per cent a line is as wide one way as the other to the eye: a drawing fitted
        // to a page is scaled by whole pixels each way, not quite alike.
        return std::abs(across - down) <= 1e-2 * std::max(across, down)
               && std::abs(a * c + b * d) <= 1e-2 * std::max(across, down);
    }

    /** The pen's width in device pixels, its dashes and caps, written where they change. */
    void setStroke(bool user)
    {
        prepare();
        const QColor colour = fPen.color();
        setAlpha(colour.alpha(), fOpacity, -1, 1);
        if (colour.rgb() != fWrittenStroke) {
            fWrittenStroke = colour.rgb();
            appendColour(fBody, colour.rgb());
            fBody += " RG\n";
        }
        double width = fPen.widthF();
        if (!fPen.isCosmetic() && width > 0 && !user)
            width *= std::sqrt(std::abs(fTransform.determinant()));
        if (width == 0)
            width = kHairline;
        if (width != fWrittenWidth) {
            fWrittenWidth = width;
            appendNumber(fBody, width, 3);
            fBody += " w\n";
        }
        const int cap = fPen.capStyle() == Qt::FlatCap    ? 0
                        : fPen.capStyle() == Qt::RoundCap ? 1
                                                          : 2;
        if (cap != fWrittenCap) {
            fWrittenCap = cap;
            appendWholeNumber(fBody, cap);
            fBody += " J\n";
        }
        const Qt::PenJoinStyle joinStyle = fPen.joinStyle();
        const int join = joinStyle == Qt::MiterJoin || joinStyle == Qt::SvgMiterJoin ? 0
                         : joinStyle == Qt::RoundJoin                                ? 1
                                                                                     : 2;
        if (join != fWrittenJoin) {
            fWrittenJoin = join;
            appendWholeNumber(fBody, join);
            fBody += " j\n";
        }
        if (join == 0 && fPen.miterLimit() != fWrittenMiter) {
            fWrittenMiter = fPen.miterLimit();
            appendNumber(fBody, std::max(1.0, fPen.miterLimit()), 3);
            fBody += " M\n";
        }
        TText dash = "[] 0";
        if (fPen.style() != Qt::SolidLine) {
            // The pen's dashes are multiples of its width, a width of 0 counting as 1.
            const double unit = width > 0 ? width : 1;
            dash = "[";
            const QList<qreal> pattern = fPen.dashPattern();
            for (qsizetype i = 0; i < pattern.size(); ++i) {
                if (i > 0)
                    dash += ' ';
                appendNumber(dash, pattern.at(i) * unit, 3);
            }
            dash += "] ";
            appendNumber(dash, fPen.dashOffset() * unit, 3);
        }
        if (dash != fWrittenDash) {
            fBody += dash;
            fBody += " d\n";
            fWrittenDash = std::move(dash);
        }
    }

    /** The brush as the fill, written where it changes; false when it fills nothing. */
    bool setFill(const QBrush &brush)
    {
        const Qt::BrushStyle style = brush.style();
        if (style == Qt::NoBrush)
            return false;
        prepare();
        const QColor colour = brush.color();
        setAlpha(-1, 1, colour.alpha(), fOpacity);
        TText wanted;
        if (style == Qt::SolidPattern || style == Qt::TexturePattern
            || style > Qt::DiagCrossPattern) {
            appendColour(wanted, colour.rgb());
            wanted += " rg\n";
        } else {
            wanted = "/PCS cs ";
            appendColour(wanted, colour.rgb());
            wanted += " /P";
            appendWholeNumber(wanted, patternFor(style));
            wanted += " scn\n";
        }
        if (wanted != fWrittenFill) {
            fBody += wanted;
            fWrittenFill = std::move(wanted);
        }
        return true;
    }

    /** The operator that paints the path just written with the brush and the pen; or none. */
    const char *paintOperator(Qt::FillRule rule, bool user)
    {
        prepare();
        const bool stroke = fPen.style() != Qt::NoPen;
        if (stroke)
            setStroke(user);
        const bool fill = setFill(fBrush);
        const bool evenOdd = rule == Qt::OddEvenFill;
        if (fill && stroke)
            return evenOdd ? "B*\n" : "B\n";
        if (fill)
            return evenOdd ? "f*\n" : "f\n";
        if (stroke)
            return "S\n";
        return nullptr;
    }

    /** The stroke's and the fill's opacity (-1: as it is), written through a state where it
     * changes. */
    void setAlpha(int strokeAlpha, double strokeOpacity, int fillAlpha, double fillOpacity)
    {
        const auto level = [](int alpha, double opacity) {
            return int(std::lround(std::clamp(alpha / 255.0 * opacity, 0.0, 1.0) * 1000));
        };
        int stroke = fWrittenAlpha >> 16;
        int fill = fWrittenAlpha & 0xffff;
        if (strokeAlpha >= 0)
            stroke = level(strokeAlpha, strokeOpacity);
        if (fillAlpha >= 0)
            fill = level(fillAlpha, fillOpacity);
        const int wanted = (stroke << 16) | fill;
        if (wanted == fWrittenAlpha)
            return;
        fWrittenAlpha = wanted;
        auto found = fStates.find(wanted);
        if (found == fStates.end())
            found = fStates.emplace(wanted, int(fStates.size())).first;
        fBody += "/G";
        appendWholeNumber(fBody, found->second);
        fBody += " gs\n";
    }

    /** The colour, or its grey. */
    void appendColour(TText &out, QRgb rgb) const
    {
        if (fGrayscale) {
            const int grey = qGray(rgb);
            rgb = qRgb(grey, grey, grey);
        }
        appendRgb(out, rgb);
    }

    void appendMatrix(const QTransform &m) { appendMatrix(fBody, m); }

    static void appendMatrix(TText &out, const QTransform &m)
    {
        const double entries[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                out += ' ';
            appendNumber(out, entries[i], i < 4 ? 6 : 2);
        }
    }

    void appendPoint(const QPointF &p, const QTransform &m)
    {
        double x = 0;
        double y = 0;
        m.map(p.x(), p.y(), &x, &y);
        appendNumber(fBody, x);
        fBody += ' ';
        appendNumber(fBody, y);
    }

    void appendDevicePath(const QPainterPath &path) { appendPathElements(fBody, path, fIdentity); }
    void appendPathElements(const QPainterPath &path, const QTransform &m)
    {
        appendPathElements(fBody, path, m);
    }

    /** The path's elements, each subpath that ends where it began closed. */
    static void appendPathElements(TText &out, const QPainterPath &path, const QTransform &m)
    {
        const int count = path.elementCount();
        double startX = 0;
        double startY = 0;
        double lastX = 0;
        double lastY = 0;
        bool open = false;
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element &e = path.elementAt(i);
            double x = 0;
            double y = 0;
            m.map(e.x, e.y, &x, &y);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                if (open && lastX == startX && lastY == startY)
                    out += "h\n";
                startX = x;
                startY = y;
                open = true;
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                out += " m\n";
                break;
            case QPainterPath::LineToElement:
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                out += " l\n";
                break;
            case QPainterPath::CurveToElement:
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                out += ' ';
                break;
            case QPainterPath::CurveToDataElement: {
                appendNumber(out, x);
                out += ' ';
                appendNumber(out, y);
                const bool last = i + 1 >= count
                                  || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement;
                out += last ? " c\n" : " ";
                break;
            }
            }
            lastX = x;
            lastY = y;
        }
        if (open && lastX == startX && lastY == startY && count > 1)
            out += "h\n";
    }

    /** The pattern of a hatched brush's style for this page, as the printer tiles it. */
    int patternFor(Qt::BrushStyle style)
    {
        TText key;
        appendWholeNumber(key, int(style));
        key += ' ';
        appendMatrix(key, fPageMatrix);
        if (const auto found = fPatterns.find(key); found != fPatterns.end())
            return found->second;
        const int id = int(fPatternObjects.size());
        TText strokes;
        switch (style) {
        case Qt::HorPattern:
            strokes = "1 w\n0 4 m\n8 4 l\nS\n";
            break;
        case Qt::VerPattern:
            strokes = "1 w\n4 0 m\n4 8 l\nS\n";
            break;
        case Qt::CrossPattern:
            strokes = "1 w\n4 0 m\n4 8 l\n0 4 m\n8 4 l\nS\n";
            break;
        case Qt::BDiagPattern:
            strokes = "1 w\n-1 5 m\n5 -1 l\n3 9 m\n9 3 l\nS\n";
            break;
        case Qt::FDiagPattern:
            strokes = "1 w\n-1 3 m\n5 9 l\n3 -1 m\n9 5 l\nS\n";
            break;
        case Qt::DiagCrossPattern:
            strokes = "1 w\n-1 3 m\n5 9 l\n3 -1 m\n9 5 l\n-1 5 m\n5 -1 l\n3 9 m\n9 3 l\nS\n";
            break;
        default: {
            // The dense patterns: their pixels.
            QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::transparent);
            {
                QPainter painter(&tile);
                painter.fillRect(tile.rect(), QBrush(Qt::black, style));
            }
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (qAlpha(tile.pixel(x, y)) != 0) {
                        appendWholeNumber(strokes, x);
                        strokes += ' ';
                        appendWholeNumber(strokes, y);
                        strokes += " 1 1 re\n";
                    }
            strokes += "f\n";
            break;
        }
        }
        TText object = "<<\n/Type /Pattern\n/PatternType 1\n/PaintType 2\n/TilingType 1\n"
                       "/BBox [0 0 8 8]\n/XStep 8\n/YStep 8\n/Matrix [";
        appendMatrix(object, fPageMatrix);
        object += "]\n/Resources << >>\n/Length ";
        appendWholeNumber(object, qint64(strokes.size()));
        object += "\n>>\nstream\n";
        object += strokes;
        object += "\nendstream\nendobj\n";
        fPatternObjects.push_back(std::move(object));
        fPatterns.emplace(std::move(key), id);
        return id;
    }

    /** The image's object, written the first time; 0 when it could not be. */
    int imageObject(const QImage &image, const QRect &part)
    {
        const std::pair<qint64, std::array<int, 4>> key{
            image.cacheKey(), {part.x(), part.y(), part.width(), part.height()}};
        if (const auto found = fImages.find(key); found != fImages.end())
            return found->second;
        QImage source = part == image.rect() ? image : image.copy(part);
        const bool alpha = source.hasAlphaChannel();
        if (fGrayscale) {
            const QImage alpha =
                source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_Alpha8) : QImage();
            source = source.convertToFormat(QImage::Format_Grayscale8)
                         .convertToFormat(QImage::Format_ARGB32);
            if (!alpha.isNull())
                for (int y = 0; y < source.height(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
                    const uchar *levels = alpha.constScanLine(y);
                    for (int x = 0; x < source.width(); ++x)
                        line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), levels[x]);
                }
        }
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        QByteArray mask;
        pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
        int maskObject = 0;
        if (alpha) {
            const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
            mask.reserve(qsizetype(argb.width()) * argb.height());
            for (int y = 0; y < argb.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                for (int x = 0; x < argb.width(); ++x)
                    mask.append(char(qAlpha(line[x])));
            }
            maskObject = writeImageStream(mask, source.size(), "/DeviceGray", 0);
        }
        const int id = writeImageStream(pixels, source.size(), "/DeviceRGB", maskObject);
        fImages.emplace(key, id);
        fImageObjects.push_back(id);
        return id;
    }

    int writeImageStream(const QByteArray &bytes, QSize size, const char *space, int mask)
    {
        const QByteArray packed = deflated(bytes.constData(), std::size_t(bytes.size()));
        if (packed.isEmpty()) {
            fFailed = true;
            return 0;
        }
        const int id = beginObject();
        TText head = "<<\n/Type /XObject\n/Subtype /Image\n/Width ";
        appendWholeNumber(head, size.width());
        head += "\n/Height ";
        appendWholeNumber(head, size.height());
        head += "\n/ColorSpace ";
        head += space;
        head += "\n/BitsPerComponent 8\n";
        if (mask != 0) {
            head += "/SMask ";
            appendWholeNumber(head, mask);
            head += " 0 R\n";
        }
        head += "/Filter /FlateDecode\n/Length ";
        appendWholeNumber(head, packed.size());
        head += "\n>>\nstream\n";
        write(head);
        write(packed.constData(), std::size_t(packed.size()));
        write("\nendstream\nendobj\n");
        return id;
    }

    /** The font as texts are drawn in it, found again for the same font. */
    TFontInstance &instanceFor(const QFont &font)
    {
        if (fCurrentFont != nullptr && fCurrentFont->font == font)
            return *fCurrentFont;
        for (const auto &instance : fInstances)
            if (instance->font == font) {
                fCurrentFont = instance.get();
                return *fCurrentFont;
            }
        auto instance = std::make_unique<TFontInstance>();
        instance->font = font;
        instance->raw = QRawFont::fromFont(font);
        instance->size = instance->raw.pixelSize();
        if (instance->raw.isValid() && instance->size > 0) {
            const QString family = instance->raw.familyName();
            const QString style = instance->raw.styleName();
            for (const auto &embedded : fFonts)
                if (embedded->raw.familyName() == family && embedded->raw.styleName() == style
                    && embedded->raw.weight() == instance->raw.weight()
                    && embedded->raw.style() == instance->raw.style()) {
                    instance->embedded = embedded.get();
                    break;
                }
            if (instance->embedded == nullptr) {
                auto embedded = std::make_unique<TEmbeddedFont>();
                if (embedded->load(instance->raw)) {
                    embedded->resource = "F";
                    appendWholeNumber(embedded->resource, qint64(fFonts.size()));
                    instance->embedded = embedded.get();
                    fFonts.push_back(std::move(embedded));
                }
            }
        }
        fInstances.push_back(std::move(instance));
        fCurrentFont = fInstances.back().get();
        return *fCurrentFont;
    }

    /**
     * The glyphs of the text in the font and where each begins along the baseline, as the painter
     * places them; false when the font lacks a character.
     */
    bool glyphsOf(TFontInstance &font,
                  const QString &text,
                  bool rightToLeft,
                  std::vector<quint32> &glyphs,
                  std::vector<double> &xs)
    {
        const qsizetype length = text.size();
        bool plain = !rightToLeft;
        for (qsizetype i = 0; i < length && plain; ++i)
            plain = isPlainCharacter(text.at(i).unicode());
        TEmbeddedFont &embedded = *font.embedded;
        if (plain) {
            glyphs.resize(std::size_t(length));
            xs.resize(std::size_t(length));
            double x = 0;
            for (qsizetype i = 0; i < length; ++i) {
                const char16_t c = text.at(i).unicode();
                if (!font.latinKnown[c]) {
                    quint32 glyph = 0;
                    int count = 1;
                    const QChar character(c);
                    QPointF advance;
                    if (!font.raw.glyphIndexesForChars(&character, 1, &glyph, &count) || count != 1
                        || !font.raw.advancesForGlyphIndexes(&glyph, &advance, 1))
                        glyph = 0;
                    font.latin[c] = glyph;
                    font.latinAdvance[c] = advance.x();
                    font.latinKnown[c] = true;
                }
                const quint32 glyph = font.latin[c];
                if ((glyph == 0 && c != u' ') || !embedded.has(glyph))
                    return false;
                glyphs[std::size_t(i)] = glyph;
                xs[std::size_t(i)] = x;
                x += font.latinAdvance[c];
                if (i + 1 < length)
                    x += kerning(font, c, text.at(i + 1).unicode());
                if (!embedded.used[glyph])
                    embedded.use(glyph, text.mid(i, 1));
            }
            return true;
        }
        auto found = font.shaped.find(text);
        if (found == font.shaped.end()) {
            std::pair<std::vector<quint32>, std::vector<double>> laid;
            if (!shape(font, text, laid.first, laid.second))
                return false;
            found = font.shaped.insert(text, std::move(laid));
        }
        glyphs = found->first;
        xs = found->second;
        return true;
    }

    /**
     * How much closer (below 0) or farther apart than their advances the painter sets the two
     * characters, found by laying the pair out the first time.
     */
    double kerning(TFontInstance &font, char16_t first, char16_t second)
    {
        const quint32 key = (quint32(first) << 16) | second;
        if (const auto found = font.kerning.find(key); found != font.kerning.end())
            return found->second;
        double shift = 0;
        const QChar pair[] = {QChar(first), QChar(second)};
        QTextLayout layout(QString(pair, 2), font.font, paintDevice());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() == 1 && runs.front().positions().size() == 2)
            shift = runs.front().positions().at(1).x() - runs.front().positions().at(0).x()
                    - font.latinAdvance[first];
        font.kerning.emplace(key, shift);
        return shift;
    }

    /** The text laid out as the painter lays it out, in this font only. */
    bool shape(TFontInstance &font,
               const QString &text,
               std::vector<quint32> &glyphs,
               std::vector<double> &xs)
    {
        QTextLayout layout(text, font.font, paintDevice());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return false;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            if (run.rawFont().familyName() != font.raw.familyName()
                || run.rawFont().styleName() != font.raw.styleName())
                return false;
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                if (!font.embedded->has(indexes.at(i)))
                    return false;
                glyphs.push_back(indexes.at(i));
                xs.push_back(positions.at(i).x());
            }
        }
        // The characters of each glyph: one each, or those a ligature stands for.
        QList<quint32> own(text.size());
        int count = int(text.size());
        font.raw.glyphIndexesForChars(text.constData(), int(text.size()), own.data(), &count);
        qsizetype c = 0;
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            qsizetype end = c + 1;
            if (c < count && own.at(c) != glyphs[g]) {
                const quint32 next = g + 1 < glyphs.size() ? glyphs[g + 1] : 0;
                while (end < count && own.at(end) != next)
                    ++end;
            }
            if (c < text.size())
                font.embedded->use(glyphs[g], text.mid(c, std::min(end, text.size()) - c));
            c = end;
        }
        // Glyphs drawn left to right, in the order of their places.
        std::vector<std::size_t> order(glyphs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return xs[a] < xs[b];
        });
        std::vector<quint32> sortedGlyphs;
        std::vector<double> sortedXs;
        for (const std::size_t i : order) {
            sortedGlyphs.push_back(glyphs[i]);
            sortedXs.push_back(xs[i]);
        }
        glyphs = std::move(sortedGlyphs);
        xs = std::move(sortedXs);
        return !glyphs.empty();
    }

    /** The glyphs at their places along the baseline from `p`, in the pen's colour. */
    void writeText(TFontInstance &font,
                   const QPointF &p,
                   const std::vector<quint32> &glyphs,
                   const std::vector<double> &xs)
    {
        prepare();
        const QColor colour = fPen.color();
        setAlpha(-1, 1, colour.alpha(), fOpacity);
        TText fill;
        appendColour(fill, colour.rgb());
        fill += " rg\n";
        if (fill != fWrittenFill) {
            fBody += fill;
            fWrittenFill = std::move(fill);
        }
        TEmbeddedFont &embedded = *font.embedded;
        fBody += "BT\n";
        if (fWrittenFont != font.embedded || fWrittenFontSize != font.size) {
            fWrittenFont = font.embedded;
            fWrittenFontSize = font.size;
            fBody += '/';
            fBody += embedded.resource;
            fBody += ' ';
            appendNumber(fBody, font.size, 3);
            fBody += " Tf\n";
        }
        // Glyph space upright on the device's downward axis.
        const QTransform text(
            fTransform.m11(), fTransform.m12(), -fTransform.m21(), -fTransform.m22(), 0, 0);
        double x = 0;
        double y = 0;
        fTransform.map(p.x() + (xs.empty() ? 0 : xs.front()), p.y(), &x, &y);
        appendMatrix(QTransform(text.m11(), text.m12(), text.m21(), text.m22(), x, y));
        fBody += " Tm\n[<";
        double expected = xs.empty() ? 0 : xs.front();
        const double perThousand = 1000 / font.size;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            // Where the glyph's place differs from where the font's widths put it.
            const double shift = (xs[i] - expected) * perThousand;
            if (std::abs(shift) > 0.1) {
                fBody += "> ";
                appendNumber(fBody, -shift, 2);
                fBody += " <";
            }
            appendHex4(fBody, glyphs[i]);
            expected = xs[i] + embedded.width(glyphs[i]) / perThousand;
        }
        fBody += ">] TJ\nET\n";
    }

    /** A text in a font that cannot be embedded, or with borrowed characters: its outlines. */
    void drawTextOutline(const QPointF &p, const QString &text, const QFont &font)
    {
        QPainterPath path;
        path.addText(p, font, text);
        path.setFillRule(Qt::WindingFill);
        prepare();
        if (!setFill(QBrush(fPen.color())))
            return;
        appendPathElements(path, fTransform);
        fBody += "f\n";
    }

    void writeFonts()
    {
        for (const auto &font : fFonts) {
            const QByteArray file = font->fontFile();
            const QByteArray packed = deflated(file.constData(), std::size_t(file.size()));
            if (packed.isEmpty()) {
                fFailed = true;
                continue;
            }
            const int fileObject = beginObject();
            TText text = "<<\n/Length1 ";
            appendWholeNumber(text, file.size());
            text += "\n/Length ";
            appendWholeNumber(text, packed.size());
            text += "\n/Filter /FlateDecode\n>>\nstream\n";
            write(text);
            write(packed.constData(), std::size_t(packed.size()));
            write("\nendstream\nendobj\n");

            const TEmbeddedFont &f = *font;
            TText name = "AAAAA";
            name += char('A' + fFontObjects.size() % 26);
            name += '+';
            name += pdfName(f.raw.familyName() + QLatin1Char('-') + f.raw.styleName());
            const double unit = 1000.0 / f.unitsPerEm;
            const int descriptor = beginObject();
            text = "<<\n/Type /FontDescriptor\n/FontName /" + name + "\n/Flags 4\n/FontBBox [";
            for (int i = 0; i < 4; ++i) {
                if (i > 0)
                    text += ' ';
                appendNumber(text, std::round(readS16(f.head, 36 + 2 * i) * unit));
            }
            text += "]\n/ItalicAngle 0\n/Ascent ";
            appendNumber(text, std::round(readS16(f.hhea, 4) * unit));
            text += "\n/Descent ";
            appendNumber(text, std::round(readS16(f.hhea, 6) * unit));
            text += "\n/CapHeight ";
            appendNumber(text, std::round(readS16(f.hhea, 4) * unit));
            text += "\n/StemV 80\n/FontFile2 ";
            appendWholeNumber(text, fileObject);
            text += " 0 R\n>>\nendobj\n";
            write(text);

            const int cidFont = beginObject();
            text = "<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + name
                   + "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                     "\n/FontDescriptor ";
            appendWholeNumber(text, descriptor);
            text += " 0 R\n/CIDToGIDMap /Identity\n/W [";
            for (quint32 g = 0; g < quint32(f.glyphCount); ++g)
                if (f.used[g]) {
                    appendWholeNumber(text, g);
                    text += " [";
                    appendNumber(text, f.width(g), 2);
                    text += "] ";
                }
            text += "]\n>>\nendobj\n";
            write(text);

            TText map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            std::vector<std::pair<quint32, QString>> pairs(f.characters.begin(),
                                                           f.characters.end());
            std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
                return a.first < b.first;
            });
            for (std::size_t start = 0; start < pairs.size(); start += 100) {
                const std::size_t end = std::min(pairs.size(), start + 100);
                appendWholeNumber(map, qint64(end - start));
                map += " beginbfchar\n";
                for (std::size_t i = start; i < end; ++i) {
                    map += '<';
                    appendHex4(map, pairs[i].first);
                    map += "> <";
                    for (const QChar c : pairs[i].second)
                        appendHex4(map, c.unicode());
                    map += ">\n";
                }
                map += "endbfchar\n";
            }
            map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            const int unicode = beginObject();
            text = "<<\n/Length ";
            appendWholeNumber(text, qint64(map.size()));
            text += "\n>>\nstream\n";
            write(text);
            write(map);
            write("\nendstream\nendobj\n");

            const int type0 = beginObject();
            text = "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + name
                   + "\n/Encoding /Identity-H\n/DescendantFonts [";
            appendWholeNumber(text, cidFont);
            text += " 0 R]\n/ToUnicode ";
            appendWholeNumber(text, unicode);
            text += " 0 R\n>>\nendobj\n";
            write(text);
            fFontObjects.emplace_back(f.resource, type0);
        }
    }

    void writePatterns()
    {
        fPatternIds.clear();
        for (const TText &object : fPatternObjects) {
            fPatternIds.push_back(beginObject());
            write(object);
        }
    }

    void writeResources()
    {
        std::vector<std::pair<int, int>> states;
        for (const auto &[alpha, number] : fStates) {
            const int id = beginObject();
            TText text = "<<\n/Type /ExtGState\n/CA ";
            appendNumber(text, (alpha >> 16) / 1000.0, 3);
            text += "\n/ca ";
            appendNumber(text, (alpha & 0xffff) / 1000.0, 3);
            text += "\n>>\nendobj\n";
            write(text);
            states.emplace_back(number, id);
        }
        startObject(fResourcesObject);
        TText text = "<<\n/ColorSpace << /PCS [/Pattern /DeviceRGB] >>\n/ExtGState <<";
        for (const auto &[number, id] : states) {
            text += " /G";
            appendWholeNumber(text, number);
            text += ' ';
            appendWholeNumber(text, id);
            text += " 0 R";
        }
        text += " >>\n/Pattern <<";
        for (std::size_t i = 0; i < fPatternIds.size(); ++i) {
            text += " /P";
            appendWholeNumber(text, qint64(i));
            text += ' ';
            appendWholeNumber(text, fPatternIds[i]);
            text += " 0 R";
        }
        text += " >>\n/Font <<";
        for (const auto &[resource, id] : fFontObjects) {
            text += " /";
            text += resource;
            text += ' ';
            appendWholeNumber(text, id);
            text += " 0 R";
        }
        text += " >>\n/XObject <<";
        for (const int id : fImageObjects) {
            text += " /I";
            appendWholeNumber(text, id);
            text += ' ';
            appendWholeNumber(text, id);
            text += " 0 R";
        }
        text += " >>\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
        write(text);
        fFontObjects.clear();
    }

    int reserveObject()
    {
        fOffsets.push_back(0);
        return int(fOffsets.size() - 1);
    }

    /** A new object, its number written. */
    int beginObject()
    {
        const int id = reserveObject();
        startObject(id);
        return id;
    }

    void startObject(int id)
    {
        fOffsets[std::size_t(id)] = fWritten;
        TText text;
        appendWholeNumber(text, id);
        text += " 0 obj\n";
        write(text);
    }

    void write(const TText &text) { write(text.data(), text.size()); }
    void write(const char *text) { write(text, std::strlen(text)); }

    void write(const char *data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size && !fFailed) {
            const qint64 wrote = fOutput->write(data + done, qint64(size - done));
            if (wrote <= 0)
                fFailed = true;
            else
                done += std::size_t(wrote);
        }
        fWritten += qint64(size);
    }

    QIODevice *fOutput;
    QPageLayout fLayout;
    int fResolution;
    bool fGrayscale = false;
    bool fPlacedAsPicture = false;
    // The font of the last text placed as a picture places it, and how far that moves it down.
    QFont fDropFont;
    double fTextDrop = 0;
    bool fFailed = false;
    qint64 fWritten = 0;
    std::vector<qint64> fOffsets;
    int fPagesObject = 0;
    int fResourcesObject = 0;
    std::vector<TPage> fPages;
    TText fBody;
    QTransform fPageMatrix;
    QSize fPageSize;

    std::vector<std::unique_ptr<TEmbeddedFont>> fFonts;
    std::vector<std::unique_ptr<TFontInstance>> fInstances;
    TFontInstance *fCurrentFont = nullptr;
    std::vector<std::pair<TText, int>> fFontObjects;
    std::vector<quint32> fGlyphs;
    std::vector<double> fXs;
    std::map<int, int> fStates; // stroke and fill alpha in thousandths -> number
    std::unordered_map<TText, int> fPatterns;
    std::vector<TText> fPatternObjects;
    std::vector<int> fPatternIds;
    std::map<std::pair<qint64, std::array<int, 4>>, int> fImages;
    std::vector<int> fImageObjects; // and forms
    std::unordered_map<TText, int> fForms;
    std::unordered_map<TText, int> fEllipseForms;
    std::vector<qint64> fKeyNumbers;
    TText fKey;

    // As the painter wants it.
    QPen fPen;
    QBrush fBrush;
    QTransform fTransform;
    const QTransform fIdentity;
    double fOpacity = 1;
    bool fHaveClip = false;
    bool fClipEnabled = false;
    bool fClipDirty = false;
    QPainterPath fClip; // in device pixels

    // As the content stream has it.
    QRgb fWrittenStroke = 0;
    TText fWrittenFill;
    double fWrittenWidth = -1;
    int fWrittenCap = -1;
    int fWrittenJoin = -1;
    double fWrittenMiter = -1;
    TText fWrittenDash;
    static constexpr int kOpaque = (1000 << 16) | 1000;
    // Paths of this many elements and more are written as forms.
    static constexpr int kFormElements = 7;
    int fWrittenAlpha = kOpaque;
    const TEmbeddedFont *fWrittenFont = nullptr;
    double fWrittenFontSize = 0;
};

namespace {

int validResolution(int resolution)
{
    return resolution > 0 ? resolution : 1200;
}

} // namespace

TPdfWriter::TPdfWriter(QIODevice *output, const QPageLayout &layout, int resolution)
    : fEngine(std::make_unique<TPdfPaintEngine>(output, layout, validResolution(resolution)))
    , fLayout(layout)
    , fResolution(validResolution(resolution))
    , fPaintRect(layout.paintRectPixels(fResolution))
{}

TPdfWriter::~TPdfWriter() = default;

void TPdfWriter::setPageLayout(const QPageLayout &layout)
{
    fLayout = layout;
    fPaintRect = layout.paintRectPixels(fResolution);
    fEngine->setPageLayout(layout);
}

void TPdfWriter::setGrayscale(bool on)
{
    fEngine->setGrayscale(on);
}

bool TPdfWriter::newPage()
{
    return fEngine->newPage();
}

bool TPdfWriter::writeText(QPainter &painter, const QPointF &at, const QString &text)
{
    return fEngine->writePlainText(painter, at, text);
}

QPaintEngine *TPdfWriter::paintEngine() const
{
    return fEngine.get();
}

TPdfWriter::TDrawnAt::TDrawnAt(TPdfWriter &writer, QSize dotsPerInch)
    : fWriter(writer)
    , fHeld(writer.fDrawnAt)
{
    fWriter.fDrawnAt = dotsPerInch;
    fWriter.fEngine->setPlacedAsPicture(true);
}

TPdfWriter::TDrawnAt::~TDrawnAt()
{
    fWriter.fDrawnAt = fHeld;
    fWriter.fEngine->setPlacedAsPicture(!fHeld.isEmpty());
}

int TPdfWriter::metric(PaintDeviceMetric metric) const
{
    return vectorDeviceMetric(metric,
                              fPaintRect.size(),
                              fDrawnAt.isEmpty() ? QSize(fResolution, fResolution) : fDrawnAt,
                              fResolution);
}
