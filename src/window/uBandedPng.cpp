#include "window/uBandedPng.h"

#include "foundation/uCanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
};

// Columns left to right - 1 of a band that something may have been drawn on.
struct TSpan
{
    int left = 0;
    int right = 0;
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
    TRect clipRect() const override { return {0, 0, fWidth, fHeight}; }
    void setClipRect(const TRect &) override {}
    void resetClipRect() override {}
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
     * Plays back onto the band, which must be white, what meets its rows from `top` down;
     * spans gets the columns that may have been drawn on, in order and apart.
     */
    void playBand(QImage &band, int top, std::vector<TSpan> &spans) const;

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
    // How far a pen's line reaches beside its path, with pixels to spare.
    int penReach() const { return std::max(1, pen().Width) + 2; }

    void add(TEntry &entry)
    {
        TState state{pen(), brush(), font(), bkMode(), textAlign()};
        if (fStates.empty() || !(fStates.back() == state))
            fStates.push_back(std::move(state));
        entry.state = int(fStates.size()) - 1;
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
    QImage fMeasuringImage;
    TPainterCanvas fMeasure;
    // The text font's metrics, kept while the font stays.
    TFont fMetricsFont;
    std::optional<QFontMetricsF> fMetrics;
    std::vector<TState> fStates;
    std::vector<TEntry> fEntries;
    std::vector<std::vector<TPoint>> fPoints;
    std::vector<QString> fTexts;
    std::vector<QImage> fImages;
    std::vector<TPainting> fPaintings;

    friend class TPlayer;
};

/** The canvas of a band: the picture's coordinates, moved up to the band's top row. */
class TPlayer final : public TPainterCanvas
{
public:
    TPlayer(QImage &band, int top)
        : TPainterCanvas(&band)
    {
        painter()->translate(0, -top);
    }

    void play(const TRecorder &record, const TEntry &entry)
    {
        const TState &state = record.fStates[std::size_t(entry.state)];
        pen() = state.pen;
        brush() = state.brush;
        font() = state.font;
        setBkMode(state.bkMode);
        setTextAlign(state.textAlign);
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
            doTextOut(entry.from, record.fTexts[std::size_t(entry.item)]);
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

void TRecorder::doTextOut(const TPoint &at, const QString &text)
{
    TEntry entry;
    entry.op = TOp::text;
    entry.from = at;
    entry.item = int(fTexts.size());
    fTexts.push_back(text);
    // A turned text may lie anywhere; a level one within its width and a few heights of its
    // font around the anchor, whatever the alignment (letters of a fallback face may stand
    // taller than the font's own).
    if (font().Orientation % 3600 != 0) {
        add(entry);
        return;
    }
    if (!fMetrics || !(fMetricsFont == font())) {
        fMetricsFont = font();
        fMetrics.emplace(toQFont(font(), pixelsPerInchY()), &fMeasuringImage);
    }
    const double width = fMetrics->horizontalAdvance(text);
    const double height = fMetrics->height();
    const long long reachX = std::llround(std::min(width + 3 * height, 1e9)) + 8;
    const long long reachY = std::llround(std::min(3 * height, 1e9)) + 8;
    entry.left = clampedAdd(at.X, -reachX);
    entry.right = clampedAdd(at.X, reachX);
    entry.top = clampedAdd(at.Y, -reachY);
    entry.bottom = clampedAdd(at.Y, reachY);
    add(entry);
}

void TRecorder::playBand(QImage &band, int top, std::vector<TSpan> &spans) const
{
    spans.clear();
    const int bottom = top + band.height() - 1;
    TPlayer player(band, top);
    for (const TEntry &entry : fEntries) {
        if (entry.bottom < top || entry.top > bottom)
            continue;
        player.play(*this, entry);
        const int left = std::max(entry.left, 0);
        const int right = std::min(entry.right, fWidth - 1) + 1;
        if (left < right)
            spans.push_back({left, right});
    }
    std::sort(
        spans.begin(), spans.end(), [](const TSpan &a, const TSpan &b) { return a.left < b.left; });
    std::size_t merged = 0;
    for (const TSpan &span : spans) {
        if (merged > 0 && span.left <= spans[merged - 1].right)
            spans[merged - 1].right = std::max(spans[merged - 1].right, span.right);
        else
            spans[merged++] = span;
    }
    spans.resize(merged);
}

TColor TRecorder::pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
        return clNone;
    // The rows of the pattern brushes' cell that holds the pixel, drawn as the band holding
    // it would be.
    const int top = y - y % 8;
    QImage rows(fWidth, std::min(8, fHeight - top), QImage::Format_RGB32);
    rows.fill(Qt::white);
    std::vector<TSpan> spans;
    playBand(rows, top, spans);
    const QColor colour = rows.pixelColor(x, y - top);
    return rgbColour(colour.red(), colour.green(), colour.blue());
}

// ---- the file ----

constexpr std::uint32_t kWhite = 0xffffffu;
constexpr std::uint32_t kAdlerBase = 65521;
// Compressed bytes per IDAT chunk.
constexpr std::size_t kChunkBytes = 1 << 18;

// Deflate's codes of fixed Huffman blocks, the bits of each as they are written (first bit
// lowest) and their count.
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

TCode fixedLiteral(int symbol)
{
    if (symbol < 144)
        return {reversed(0x30u + unsigned(symbol), 8), 8};
    if (symbol < 256)
        return {reversed(0x190u + unsigned(symbol - 144), 9), 9};
    if (symbol < 280)
        return {reversed(unsigned(symbol - 256), 7), 7};
    return {reversed(0xc0u + unsigned(symbol - 280), 8), 8};
}

/** Deflate's fixed codes: each byte as a literal, and a copy of 3 to 258 bytes from 3 back. */
struct TFixedCodes
{
    std::array<TCode, 256> literal;
    std::array<TCode, 259> copyFromThreeBack;
    TCode end;

    TFixedCodes()
    {
        for (int b = 0; b < 256; ++b)
            literal[std::size_t(b)] = fixedLiteral(b);
        end = fixedLiteral(256);
        static const int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        // Distance 3 is distance code 2, five bits without extra bits.
        const TCode distance{reversed(2, 5), 5};
        for (int length = 3; length <= 258; ++length) {
            int i = 28;
            while (base[i] > length)
                --i;
            const TCode code = fixedLiteral(257 + i);
            TCode copy;
            copy.bits = code.bits | (std::uint32_t(length - base[i]) << code.count)
                        | (distance.bits << (code.count + extra[i]));
            copy.count = code.count + extra[i] + distance.count;
            copyFromThreeBack[std::size_t(length)] = copy;
        }
    }
};

const TFixedCodes &fixedCodes()
{
    static const TFixedCodes codes;
    return codes;
}

/**
 * A PNG of 8-bit RGB rows, compressed as one fixed-Huffman deflate block: a run of equal
 * pixels is its first pixel and copies of the three bytes before, so the white of a
 * drawing costs a few bits per 86 pixels and nothing to look at where nothing was drawn.
 */
class TPngStream
{
public:
    explicit TPngStream(QSaveFile &file)
        : fFile(file)
        , fCodes(fixedCodes())
    {
        fData.reserve(kChunkBytes + 64);
    }

    bool failed() const { return fFailed; }

    void start(int width, int height, int dotsPerMeterX, int dotsPerMeterY)
    {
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
        // zlib's header (deflate, 32K window, no dictionary), then one last fixed block.
        fData.push_back(0x78);
        fData.push_back(0x01);
        put(1u | (1u << 1), 3);
    }

    /** One row: the columns outside spans are white whatever the pixels say. */
    void row(const std::uint32_t *pixels, int width, const std::vector<TSpan> &spans)
    {
        literal(0); // filter: none
        int x = 0;
        std::size_t next = 0; // the first span not yet left behind
        while (x < width) {
            while (next < spans.size() && spans[next].right <= x)
                ++next;
            const bool drawn = next < spans.size() && spans[next].left <= x;
            const std::uint32_t colour = drawn ? pixels[x] & kWhite : kWhite;
            int end = x + 1;
            for (;;) {
                while (next < spans.size() && spans[next].right <= end)
                    ++next;
                if (end >= width)
                    break;
                if (next < spans.size() && spans[next].left <= end) {
                    if ((pixels[end] & kWhite) != colour)
                        break;
                    ++end;
                } else if (colour == kWhite) {
                    end = next < spans.size() ? spans[next].left : width;
                } else {
                    break;
                }
            }
            run(colour, end - x);
            x = end;
        }
        if (fData.size() >= kChunkBytes)
            flushData();
    }

    void finish()
    {
        put(fCodes.end.bits, fCodes.end.count);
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

    void literal(unsigned char byte)
    {
        const TCode &code = fCodes.literal[byte];
        put(code.bits, code.count);
        fAdlerA = (fAdlerA + byte) % kAdlerBase;
        fAdlerB = (fAdlerB + fAdlerA) % kAdlerBase;
    }

    // `count` pixels of one colour: the first as its bytes, the rest as copies of them.
    void run(std::uint32_t colour, int count)
    {
        const unsigned char red = static_cast<unsigned char>(colour >> 16);
        const unsigned char green = static_cast<unsigned char>(colour >> 8);
        const unsigned char blue = static_cast<unsigned char>(colour);
        for (const unsigned char b : {red, green, blue}) {
            const TCode &code = fCodes.literal[b];
            put(code.bits, code.count);
        }
        for (long long left = 3LL * (count - 1); left > 0;) {
            // 258 is a multiple of 3, so what remains is never 1 or 2 bytes.
            const int length = int(std::min<long long>(left, 258));
            const TCode &code = fCodes.copyFromThreeBack[std::size_t(length)];
            put(code.bits, code.count);
            left -= length;
        }
        // The checksum of the run's bytes at once: byte j of m adds (m - j + 1) times itself
        // to the second sum.
        const std::uint64_t n = std::uint64_t(count);
        const std::uint64_t m = 3 * n;
        const std::uint64_t sum = std::uint64_t(red) + green + blue;
        const std::uint64_t weights = (n * m - 3 * n * (n - 1) / 2) % kAdlerBase;
        const std::uint64_t less =
            n % kAdlerBase * ((std::uint64_t(green) + 2 * blue) % kAdlerBase) % kAdlerBase;
        fAdlerB =
            (fAdlerB + m % kAdlerBase * fAdlerA + sum * weights % kAdlerBase + kAdlerBase - less)
            % kAdlerBase;
        fAdlerA = (fAdlerA + n % kAdlerBase * sum) % kAdlerBase;
    }

    QSaveFile &fFile;
    const TFixedCodes &fCodes;
    std::vector<unsigned char> fData;
    std::uint64_t fBits = 0;
    int fBitCount = 0;
    std::uint64_t fAdlerA = 1;
    std::uint64_t fAdlerB = 0;
    bool fFailed = false;
};

} // namespace

bool writePng(const QString &fileName,
              int width,
              int height,
              const TDrawing &drawing,
              QString &error,
              int bandRows)
{
    const auto fail = [&](const QString &reason) {
        error = fileName + QStringLiteral(": ") + reason;
        return false;
    };
    width = std::max(width, 1);
    height = std::max(height, 1);
    bandRows = std::clamp(bandRows, 1, height);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot open device for writing: ") + file.errorString());

    TRecorder record(width, height);
    drawing(record, [&record](TPainting painting) { record.paintLater(std::move(painting)); });

    QImage band(width, bandRows, QImage::Format_RGB32);
    if (band.isNull())
        return fail(QStringLiteral("Not enough memory for a band of the drawing"));
    band.fill(Qt::white);
    TPngStream png(file);
    png.start(width, height, band.dotsPerMeterX(), band.dotsPerMeterY());
    std::vector<TSpan> spans;
    for (int top = 0; top < height && !png.failed(); top += bandRows) {
        // Only what the band before drew on needs its white again.
        for (const TSpan &span : spans)
            for (int y = 0; y < bandRows; ++y)
                std::fill_n(reinterpret_cast<std::uint32_t *>(band.scanLine(y)) + span.left,
                            span.right - span.left,
                            0xffffffffu);
        record.playBand(band, top, spans);
        const int count = std::min(bandRows, height - top);
        for (int y = 0; y < count; ++y)
            png.row(reinterpret_cast<const std::uint32_t *>(band.constScanLine(y)), width, spans);
    }
    if (!png.failed())
        png.finish();
    if (png.failed() || !file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace bandedpng
