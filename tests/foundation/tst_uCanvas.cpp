#include "TRecordingCanvas.h"
#include "foundation/uCanvas.h"
#include "foundation/uGraphics.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QRect>
#include <QSvgGenerator>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// ---- Colours, rectangles, rounding ----

TEST(Graphics, plainColoursRoundTripThroughQColor)
{
    for (const TColor colour : {clBlack, clRed, clBlue, clOlive, TColor(0x00D7FFFF), clWhite}) {
        const QColor q = toQColor(colour);
        EXPECT_EQ(fromQColor(q), colour) << std::hex << colour;
    }
    // The stored order is blue, green, red from the top byte down.
    EXPECT_EQ(toQColor(TColor(0x00336699)), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(fromQColor(QColor(0x99, 0x66, 0x33)), TColor(0x00336699));
}

TEST(Graphics, specialColoursConvert)
{
    EXPECT_EQ(toQColor(clNone).alpha(), 0);
    EXPECT_EQ(fromQColor(toQColor(clNone)), clNone);
    EXPECT_EQ(fromQColor(QColor()), clNone);
    EXPECT_EQ(toQColor(clDefault), QColor(Qt::black));
    EXPECT_EQ(colorToRGB(clNone), clNone);
}

TEST(Graphics, systemColoursResolveThroughThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    EXPECT_TRUE(isSystemColour(clBtnFace));
    EXPECT_LT(clWindow, 0);
    EXPECT_EQ(colorToRGB(clBtnFace), fromQColor(palette.color(QPalette::Active, QPalette::Button)));
    EXPECT_EQ(colorToRGB(clWindow), fromQColor(palette.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(toQColor(clWindowText).rgb(), palette.color(QPalette::Active, QPalette::Text).rgb());
    // An index the platform does not know is black, not a crash.
    EXPECT_EQ(colorToRGB(TColor(kSystemColourFlag | 200)), clBlack);
}

TEST(Graphics, componentsOfAColour)
{
    const TColor c = rgbColour(0x12, 0x34, 0x56);
    EXPECT_EQ(c, TColor(0x00563412));
    EXPECT_EQ(redOf(c), 0x12);
    EXPECT_EQ(greenOf(c), 0x34);
    EXPECT_EQ(blueOf(c), 0x56);
}

TEST(Graphics, roundingGoesHalfToEven)
{
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    EXPECT_EQ(roundHalfEven(1e12), std::numeric_limits<int>::max());
}

TEST(Graphics, rectanglesKeepRightAndBottomOutside)
{
    const TRect r{2, 3, 10, 8};
    EXPECT_EQ(r.width(), 8);
    EXPECT_EQ(r.height(), 5);
    EXPECT_EQ(toQRect(r), QRect(2, 3, 8, 5));
    EXPECT_EQ(toQRect(r).right(), 9); // QRect's right edge is the last pixel inside
    EXPECT_EQ(fromQRect(QRect(2, 3, 8, 5)), r);
    EXPECT_TRUE(ptInRect(r, {2, 3}));
    EXPECT_TRUE(ptInRect(r, {9, 7}));
    EXPECT_FALSE(ptInRect(r, {10, 7}));
    EXPECT_FALSE(ptInRect(r, {9, 8}));
    EXPECT_EQ(inflateRect(r, 5, 5), (TRect{-3, -2, 15, 13}));
    EXPECT_EQ(offsetRect(r, -2, 1), (TRect{0, 4, 8, 9}));
    EXPECT_EQ(normalizedRect({10, 8, 2, 3}), r);
}

TEST(Graphics, fontSizeAndHeightFollowTheResolution)
{
    TFont font;
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.size(), 8);
    font.setSize(16);
    EXPECT_EQ(font.Height, -21); // 16 x 96 / 72 = 21.3
    const TFont printed = font.forResolution(600);
    EXPECT_EQ(printed.PixelsPerInch, 600);
    EXPECT_EQ(printed.Height, -133); // 16 x 600 / 72 = 133.3
    EXPECT_EQ(printed.size(), 16);
    EXPECT_EQ(mulDiv(1, 3, 2), 2); // halves away from zero
    EXPECT_EQ(mulDiv(-1, 3, 2), -2);
    EXPECT_EQ(mulDiv(5, 5, 0), 0);
}

// ---- Font substitutions ----

TEST(FontSubstitutions, mapStoredNamesOnceEvenWhenCalledTwice)
{
    installFontSubstitutions();
    installFontSubstitutions();
    const struct
    {
        const char *family;
        const char *face;
    } kExpected[] = {{"Calibri", "Carlito"},
                     {"Cambria", "Caladea"},
                     {"Constantia", "Caladea"},
                     {"Tahoma", "DejaVu Sans"},
                     {"MS Sans Serif", "DejaVu Sans"},
                     {"Georgia", "DejaVu Serif"},
                     {"Courier New", "Liberation Mono"},
                     {"Consolas", "DejaVu Sans Mono"}};
    for (const auto &e : kExpected) {
        // Qt keeps the table in lower case.
        const QStringList faces = QFont::substitutes(QString::fromLatin1(e.family));
        ASSERT_EQ(faces.size(), 1) << e.family;
        EXPECT_EQ(faces.front().compare(QString::fromLatin1(e.face), Qt::CaseInsensitive), 0)
            << e.family;
    }
}

// ---- The painter canvas on an image ----

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

class PainterCanvas : public ::testing::Test
{
protected:
    PainterCanvas()
        : fImage(40, 30, QImage::Format_RGB32)
    {
        fImage.fill(Qt::white);
        // 96 pixels per inch, whatever the screen says.
        fImage.setDotsPerMeterX(3780);
        fImage.setDotsPerMeterY(3780);
    }

    // The smallest rectangle (right and bottom outside) holding every pixel that
    // is not white.
    TRect paintedBounds() const
    {
        TRect r{fImage.width(), fImage.height(), 0, 0};
        for (int y = 0; y < fImage.height(); ++y)
            for (int x = 0; x < fImage.width(); ++x)
                if (fImage.pixel(x, y) != kWhite) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
    int countPixels(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < fImage.height(); ++y)
            for (int x = 0; x < fImage.width(); ++x)
                n += fImage.pixel(x, y) == colour ? 1 : 0;
        return n;
    }

    QImage fImage;
};

TEST_F(PainterCanvas, rectangleLeavesRightAndBottomEdgesOutside)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Color = clRed;
        canvas.rectangle(2, 3, 10, 8);
    }
    EXPECT_EQ(paintedBounds(), (TRect{2, 3, 10, 8}));
    EXPECT_EQ(fImage.pixel(2, 3), kBlack);
    EXPECT_EQ(fImage.pixel(9, 7), kBlack);
    EXPECT_EQ(fImage.pixel(3, 4), kRed);
    EXPECT_EQ(fImage.pixel(8, 6), kRed);
    EXPECT_EQ(countPixels(kRed), 6 * 3);
}

TEST_F(PainterCanvas, rectangleWithoutPenIsOnePixelSmaller)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.pen().Style = psClear;
        canvas.brush().Color = clRed;
        canvas.rectangle(2, 3, 10, 8);
    }
    EXPECT_EQ(paintedBounds(), (TRect{2, 3, 9, 7}));
}

TEST_F(PainterCanvas, fillRectCoversExactlyItsArea)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Color = clRed;
        canvas.fillRect({2, 3, 10, 8});
        canvas.fillRect({20, 20, 20, 25}); // empty: nothing
    }
    EXPECT_EQ(paintedBounds(), (TRect{2, 3, 10, 8}));
    EXPECT_EQ(countPixels(kRed), 8 * 5);
}

TEST_F(PainterCanvas, ellipseStaysInsideItsBox)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Style = bsClear;
        canvas.ellipse(4, 2, 24, 16);
    }
    EXPECT_EQ(paintedBounds(), (TRect{4, 2, 24, 16}));
}

TEST_F(PainterCanvas, lineToLeavesOutItsEndPointAndMovesThePen)
{
    TPainterCanvas canvas(&fImage);
    canvas.moveTo(1, 1);
    canvas.lineTo(10, 1);
    EXPECT_EQ(canvas.penPos(), (TPoint{10, 1}));
    canvas.lineTo(10, 9);
    canvas.moveTo(20, 20);
    canvas.lineTo(25, 25);
    EXPECT_EQ(fImage.pixel(1, 1), kBlack);
    EXPECT_EQ(fImage.pixel(9, 1), kBlack);
    EXPECT_EQ(fImage.pixel(10, 1), kBlack); // start of the second line
    EXPECT_EQ(fImage.pixel(10, 8), kBlack);
    EXPECT_EQ(fImage.pixel(10, 9), kWhite);
    EXPECT_EQ(fImage.pixel(24, 24), kBlack);
    EXPECT_EQ(fImage.pixel(25, 25), kWhite);
}

TEST_F(PainterCanvas, polylineLeavesOutItsLastPoint)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.polyline({{2, 2}, {12, 2}, {12, 10}});
    }
    EXPECT_EQ(fImage.pixel(12, 2), kBlack);
    EXPECT_EQ(fImage.pixel(12, 9), kBlack);
    EXPECT_EQ(fImage.pixel(12, 10), kWhite);
    EXPECT_EQ(countPixels(kBlack), 10 + 8);
}

struct XorCase
{
    const char *name;
    TPenMode mode;
    int width;
};

void PrintTo(const XorCase &c, std::ostream *os)
{
    *os << c.name;
}

const XorCase kXorCases[] = {
    {"notXorThin", pmNotXor, 1},
    {"xorThin", pmXor, 1},
    {"notXorWide", pmNotXor, 3},
};

class PainterCanvasXor : public PainterCanvas, public ::testing::WithParamInterface<XorCase>
{
};

TEST_P(PainterCanvasXor, outlineDrawnTwiceLeavesTheImageUnchanged)
{
    for (int y = 0; y < fImage.height(); ++y)
        for (int x = 0; x < fImage.width(); ++x)
            fImage.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    const QImage before = fImage.copy();
    TPainterCanvas canvas(&fImage);
    canvas.pen().Mode = GetParam().mode;
    canvas.pen().Width = GetParam().width;
    canvas.pen().Color = clMaroon;
    const std::vector<TPoint> outline{{3, 4}, {30, 4}, {30, 20}, {3, 20}, {3, 4}};
    canvas.polyline(outline);
    EXPECT_NE(fImage, before);
    canvas.polyline(outline);
    EXPECT_EQ(fImage, before);
    canvas.moveTo(5, 25);
    canvas.lineTo(35, 15);
    canvas.moveTo(5, 25);
    canvas.lineTo(35, 15);
    EXPECT_EQ(fImage, before);
}

INSTANTIATE_TEST_SUITE_P(Modes,
                         PainterCanvasXor,
                         ::testing::ValuesIn(kXorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PainterCanvas, pieFillsTheSectorCounterClockwiseFromStartToEnd)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.pen().Style = psClear;
        canvas.brush().Color = clRed;
        // From the ray to the right round to the ray upwards: the upper right quarter.
        canvas.pie(0, 0, 21, 21, 30, 10, 10, -5);
    }
    EXPECT_EQ(fImage.pixel(15, 5), kRed);
    EXPECT_EQ(fImage.pixel(5, 5), kWhite);
    EXPECT_EQ(fImage.pixel(5, 15), kWhite);
    EXPECT_EQ(fImage.pixel(15, 15), kWhite);
}

TEST_F(PainterCanvas, pieRaysAreDirectionsOnAFlatEllipse)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.pen().Style = psClear;
        canvas.brush().Color = clRed;
        // Box 40 x 20 centred on (20, 10); from 45 degrees up-right round to the
        // left: a point just above the 45-degree ray is inside, just below is not.
        canvas.pie(0, 0, 41, 21, 30, 0, 0, 10);
    }
    EXPECT_EQ(fImage.pixel(25, 4), kRed);
    EXPECT_EQ(fImage.pixel(30, 4), kWhite); // 34 degrees: below the ray, above its stretch
    EXPECT_EQ(fImage.pixel(27, 8), kWhite);
    EXPECT_EQ(fImage.pixel(10, 8), kRed);
    EXPECT_EQ(fImage.pixel(10, 14), kWhite);
}

TEST_F(PainterCanvas, arcDrawsOnlyTheCurve)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.arc(0, 0, 21, 21, 30, 10, 10, -5);
    }
    const TRect bounds = paintedBounds();
    EXPECT_GE(bounds.Left, 10);
    EXPECT_LE(bounds.Bottom, 11);
    EXPECT_EQ(fImage.pixel(15, 5), kWhite); // no fill, no radii
}

TEST_F(PainterCanvas, polygonIsFilledAndOutlined)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Color = clRed;
        canvas.polygon({{2, 2}, {20, 2}, {2, 20}});
    }
    EXPECT_EQ(fImage.pixel(2, 2), kBlack);
    EXPECT_EQ(fImage.pixel(5, 5), kRed);
    EXPECT_EQ(fImage.pixel(18, 18), kWhite);
}

TEST_F(PainterCanvas, pixelReadsTheImageAndNothingOutsideIt)
{
    TPainterCanvas canvas(&fImage);
    canvas.brush().Color = rgbColour(10, 200, 30);
    canvas.fillRect({0, 0, 5, 5});
    EXPECT_EQ(canvas.pixel(4, 4), rgbColour(10, 200, 30));
    EXPECT_EQ(canvas.pixel(5, 5), clWhite);
    EXPECT_EQ(canvas.pixel(-1, 0), clNone);
    EXPECT_EQ(canvas.pixel(40, 0), clNone);
}

TEST_F(PainterCanvas, clipRectangleIsTheImageUntilSetAndStopsDrawing)
{
    TPainterCanvas canvas(&fImage);
    EXPECT_EQ(canvas.clipRect(), (TRect{0, 0, 40, 30}));
    canvas.setClipRect({0, 0, 10, 10});
    EXPECT_EQ(canvas.clipRect(), (TRect{0, 0, 10, 10}));
    canvas.brush().Color = clRed;
    canvas.fillRect({5, 5, 20, 20});
    canvas.resetClipRect();
    EXPECT_EQ(canvas.clipRect(), (TRect{0, 0, 40, 30}));
    EXPECT_EQ(canvas.pixel(9, 9), clRed);
    EXPECT_EQ(canvas.pixel(10, 9), clWhite);
}

TEST_F(PainterCanvas, patternBrushRepeatsFromTheOrigin)
{
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x + y) % 2 == 0 ? kBlack : kWhite);
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Bitmap = pattern;
        canvas.fillRect({3, 3, 19, 19});
    }
    EXPECT_EQ(fImage.pixel(4, 4), kBlack);
    EXPECT_EQ(fImage.pixel(4, 5), kWhite);
    EXPECT_EQ(fImage.pixel(17, 11), kBlack);
    EXPECT_EQ(fImage.pixel(19, 19), kWhite); // outside
}

TEST_F(PainterCanvas, stretchDrawScalesTheImageIntoTheRectangle)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, kRed);
    image.setPixel(1, 0, kBlack);
    image.setPixel(0, 1, kBlack);
    image.setPixel(1, 1, kRed);
    {
        TPainterCanvas canvas(&fImage);
        canvas.stretchDraw({10, 10, 20, 20}, image);
    }
    EXPECT_EQ(paintedBounds(), (TRect{10, 10, 20, 20}));
    EXPECT_EQ(fImage.pixel(10, 10), kRed);
    EXPECT_EQ(fImage.pixel(19, 10), kBlack);
    EXPECT_EQ(fImage.pixel(19, 19), kRed);
}

TEST_F(PainterCanvas, textStaysOnTheSideTheAlignmentNames)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.font().Height = -12;
        canvas.brush().Color = clRed; // opaque background in the brush colour
        canvas.setTextAlign(taRight | taBottom);
        canvas.textOut(30, 25, QStringLiteral("W"));
    }
    const TRect bounds = paintedBounds();
    EXPECT_FALSE(bounds.isEmpty());
    EXPECT_LE(bounds.Right, 30);
    EXPECT_LE(bounds.Bottom, 25);
    EXPECT_GT(countPixels(kRed), 0);
}

TEST_F(PainterCanvas, transparentTextLeavesTheBackground)
{
    {
        TPainterCanvas canvas(&fImage);
        canvas.brush().Color = clRed;
        canvas.setBkMode(bkTransparent);
        canvas.textOut(2, 2, QStringLiteral("W"));
    }
    EXPECT_EQ(countPixels(kRed), 0);
    EXPECT_FALSE(paintedBounds().isEmpty());
}

// Texts are shaped once and drawn again from their glyphs on raster targets: every pixel is the
// one the painter's own drawText gives, drawn once or again, for texts in fallback faces and
// right-to-left ones too; texts that cannot be kept (marks that combine, tabs, an underlined
// font) are drawn by drawText itself.
TEST(PainterCanvasText, aTextDrawnAgainHasThePixelsOfDrawText)
{
    struct Case
    {
        const char *face;
        int height;
        int style;
        const char *text;
    };
    const Case cases[] = {
        {"Calibri", -13, 0, "12"},
        {"Calibri", -13, fsBold, "D17S250"},
        {"Tahoma", -11, 0, " 7 20 "},
        {"Times New Roman", -16, 0, "Affected pat"},
        {"Symbol", -12, 0, "D"},
        {"Arial", -9, 0, "\u2248 \u263A \u6F22\u5B57"},
        {"Arial", -14, fsItalic, "\u05E9\u05DC\u05D5\u05DD"},
        {"Arial", -14, 0, "x\u0301y"},
        {"Arial", -14, 0, "a\tb"},
        {"Arial", -14, fsUnderline, "under"},
    };
    installFontSubstitutions();
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        TFont font;
        font.Name = QString::fromLatin1(c.face);
        font.Height = c.height;
        font.Style = c.style;
        font.Color = clNavy;
        QImage drawn(160, 40, QImage::Format_RGB32);
        drawn.setDotsPerMeterX(3780);
        drawn.setDotsPerMeterY(3780);
        QImage expected = drawn;
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setFont(toQFont(font, 96));
            painter.setPen(toQColor(clNavy));
            for (const int x : {3, 70}) {
                painter.save();
                painter.translate(x, 25);
                painter.drawText(QPoint(0, 0), text);
                painter.restore();
            }
        }
        drawn.fill(Qt::white);
        {
            TPainterCanvas canvas(&drawn);
            canvas.setFont(font);
            canvas.setBkMode(bkTransparent);
            canvas.setTextAlign(taLeft | taBaseline);
            canvas.textOut(3, 25, text);
            canvas.textOut(70, 25, text);
        }
        EXPECT_EQ(drawn, expected) << c.face << " " << c.text;
    }
}

// A fill covers the pixels a rectangle without pen covers in the brush colour, combined by the
// pen's mode, on a painter moved or scaled too.
TEST(PainterCanvasFill, aFillHasThePixelsOfARectangleWithoutPen)
{
    const TRect rects[] = {{3, 4, 20, 15}, {10, 10, 11, 30}, {5, 30, 5, 40}, {40, 2, 58, 48}};
    for (const TPenMode mode : {pmCopy, pmXor, pmNotXor})
        for (const double scale : {1.0, 1.5}) {
            QImage drawn(60, 50, QImage::Format_RGB32);
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    drawn.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
            QImage expected = drawn.copy();
            {
                QPainter painter(&drawn);
                painter.translate(7, 7);
                painter.scale(scale, scale);
                TPainterCanvas canvas(&painter);
                canvas.pen().Mode = mode;
                for (std::size_t i = 0; i < std::size(rects); ++i) {
                    canvas.brush().Color = i % 2 == 0 ? clRed : clNavy;
                    canvas.fillRect(rects[i]);
                }
            }
            {
                QPainter painter(&expected);
                painter.translate(7, 7);
                painter.scale(scale, scale);
                painter.setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                           : mode == pmNotXor
                                               ? QPainter::RasterOp_NotSourceXorDestination
                                               : QPainter::CompositionMode_SourceOver);
                painter.setPen(Qt::NoPen);
                for (std::size_t i = 0; i < std::size(rects); ++i)
                    if (!rects[i].isEmpty()) {
                        painter.setBrush(toQColor(i % 2 == 0 ? clRed : clNavy));
                        painter.drawRect(toQRect(rects[i]));
                    }
            }
            EXPECT_EQ(drawn, expected) << int(mode) << " " << scale;
        }
}

TEST_F(PainterCanvas, fontKeepsItsSizeOnATargetOfAnotherResolution)
{
    fImage.setDotsPerMeterX(7559); // 192 pixels per inch
    fImage.setDotsPerMeterY(7559);
    TPainterCanvas canvas(&fImage);
    EXPECT_EQ(canvas.pixelsPerInch(), 192);
    EXPECT_EQ(canvas.font().size(), 8);
    TFont font; // made for 96 pixels per inch
    font.setSize(12);
    canvas.setFont(font);
    EXPECT_EQ(canvas.font().Height, -32);
    EXPECT_EQ(canvas.font().size(), 12);
}

TEST_F(PainterCanvas, glyphCoverageAsksTheFontItself)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TPainterCanvas canvas(&fImage);
    canvas.font().Name = QStringLiteral("Tahoma"); // drawn in DejaVu Sans
    EXPECT_TRUE(canvas.fontHasGlyph(U'\u2248'));
    EXPECT_TRUE(canvas.fontHasGlyph(U'A'));
    EXPECT_FALSE(canvas.fontHasGlyph(U'\uE000'));
}

// Vector targets cannot combine with what is under a line: the erasing pen
// modes draw plain lines there instead of failing.
TEST(PainterCanvasVector, svgAndPdfTakeEveryCallAndTheirOwnResolution)
{
    QBuffer svgBytes;
    svgBytes.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&svgBytes);
    svg.setSize(QSize(200, 100));
    svg.setResolution(72);
    {
        TPainterCanvas canvas(&svg);
        EXPECT_EQ(canvas.pixelsPerInch(), 72);
        EXPECT_EQ(canvas.pixel(1, 1), clNone);
        canvas.pen().Mode = pmNotXor;
        canvas.polyline({{10, 10}, {100, 10}, {100, 50}});
        canvas.pen().Mode = pmCopy;
        canvas.brush().Color = clRed;
        canvas.pie(10, 10, 60, 60, 60, 35, 35, 10);
        canvas.textOut(5, 80, QStringLiteral("svg"));
    }
    const QByteArray text = svgBytes.data();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("svg</text>"));

    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBytes);
    pdf.setResolution(600);
    {
        TPainterCanvas canvas(&pdf);
        EXPECT_EQ(canvas.pixelsPerInch(), 600);
        EXPECT_EQ(canvas.font().size(), 8);
        EXPECT_EQ(canvas.font().Height, -67);
        canvas.pen().Mode = pmXor;
        canvas.rectangle(100, 100, 1000, 600);
    }
    EXPECT_TRUE(pdfBytes.data().startsWith("%PDF"));
}

// ---- The recording canvas ----

TEST(RecordingCanvas, recordsEachCallWithTheStateInForce)
{
    TRecordingCanvas canvas({0, 0, 500, 400});
    canvas.pen().Color = clMaroon;
    canvas.pen().Mode = pmNotXor;
    canvas.moveTo(1, 2);
    canvas.lineTo(30, 40);
    canvas.brush().Style = bsClear;
    canvas.setClipRect({0, 0, 100, 100});
    canvas.rectangle(50, 60, 10, 20);
    canvas.setBkMode(bkTransparent);
    canvas.setTextAlign(taCenter | taBottom);
    canvas.textOut(100, 50, QStringLiteral("abc"));

    ASSERT_EQ(canvas.records().size(), 3u);
    const TCanvasRecord &line = canvas.records()[0];
    EXPECT_EQ(line.op, TCanvasOp::LineTo);
    EXPECT_EQ(line.points, (std::vector<TPoint>{{1, 2}, {30, 40}}));
    EXPECT_EQ(line.pen.Color, clMaroon);
    EXPECT_EQ(line.pen.Mode, pmNotXor);
    EXPECT_EQ(line.clip, (TRect{0, 0, 500, 400}));
    const TCanvasRecord &rect = canvas.records()[1];
    EXPECT_EQ(rect.rect, (TRect{10, 20, 50, 60})); // corners put in order
    EXPECT_EQ(rect.brush.Style, bsClear);
    EXPECT_EQ(rect.clip, (TRect{0, 0, 100, 100}));
    const TCanvasRecord &text = canvas.records()[2];
    EXPECT_EQ(text.text, QStringLiteral("abc"));
    EXPECT_EQ(text.bkMode, bkTransparent);
    EXPECT_EQ(text.textAlign, taCenter | taBottom);
    EXPECT_EQ(text.rect, (TRect{90, 37, 111, 50})); // 3 x 7 wide, 13 high, centred, bottom at 50
    EXPECT_EQ(canvas.penPos(), (TPoint{121, 50}));
}

TEST(RecordingCanvas, textMetricsAreFixedAndFollowTheFontHeight)
{
    TRecordingCanvas canvas;
    EXPECT_EQ(canvas.textExtent(QStringLiteral("abcd")), (TSize{28, 13}));
    canvas.font().Height = -22;
    EXPECT_EQ(canvas.textExtent(QStringLiteral("abcd")), (TSize{56, 26}));
    canvas.font().Height = 22; // a cell height measures the same
    EXPECT_EQ(canvas.textHeight(QStringLiteral("x")), 26);
    EXPECT_EQ(canvas.textWidth(QString()), 0);
}

TEST(RecordingCanvas, answersPixelsGlyphsAndResolutionAsSetUp)
{
    TRecordingCanvas canvas({0, 0, 100, 100}, 300);
    EXPECT_EQ(canvas.pixelsPerInch(), 300);
    EXPECT_EQ(canvas.font().Height, -33); // 8 points at 300 pixels per inch
    EXPECT_EQ(canvas.pixel(5, 5), clWhite);
    canvas.setPixelColour(clNavy);
    EXPECT_EQ(canvas.pixel(5, 5), clNavy);
    EXPECT_EQ(canvas.pixel(100, 5), clNone);
    EXPECT_TRUE(canvas.fontHasGlyph(U'\u2248'));
    canvas.setCoversAllGlyphs(false);
    EXPECT_FALSE(canvas.fontHasGlyph(U'\u2248'));
    EXPECT_TRUE(canvas.fontHasGlyph(U'c'));
}

TEST(RecordingCanvas, badBackgroundModeIsRefusedAndChangesNothing)
{
    TRecordingCanvas canvas;
    EXPECT_EQ(canvas.setBkMode(7), 0);
    EXPECT_EQ(canvas.bkMode(), bkOpaque);
    EXPECT_EQ(canvas.setBkMode(bkTransparent), bkOpaque);
}

} // namespace

namespace {

/** A widget that keeps the clip rectangle its canvas reports while it paints. */
class TClipReportingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    TRect reported{};

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TPainterCanvas canvas(&painter);
        reported = canvas.clipRect();
    }
};

} // namespace

// A widget inside a window paints into the window's buffer; its canvas still reports the
// widget's own area, so nothing near its right or bottom edge is taken as outside.
TEST(PainterCanvasOnWidget, clipRectangleIsTheWidgetWhereverItSitsInTheWindow)
{
    QWidget window;
    window.resize(400, 300);
    TClipReportingWidget inner(&window);
    inner.setGeometry(150, 60, 200, 100);
    window.show();
    QCoreApplication::processEvents();
    inner.repaint();
    EXPECT_EQ(inner.reported, (TRect{0, 0, 200, 100}));
}
