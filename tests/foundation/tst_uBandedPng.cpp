#include "foundation/uBandedPng.h"
#include "foundation/uCanvas.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <functional>
#include <vector>

namespace {

using TFigures = std::function<void(TCanvas &)>;

// The first row where two images of one size differ, or -1.
int firstDifferingRow(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return -1;
}

// Labels of slanted lines, written as a line's labels are: along it, bottom-centred, over a
// transparent ground, in sizes from a small print's to a large one's, plain, bold and slanted.
void drawSlantedLabels(TCanvas &c)
{
    c.setBkMode(bkTransparent);
    c.setTextAlign(taCenter | taBottom);
    const int slopes[][2] = {{60, 40}, {90, -70}, {40, 90}, {100, 12}, {-30, 100}};
    const TFontStyles styles[] = {0, fsBold, fsItalic | fsUnderline};
    int x = 80;
    int y = 90;
    int i = 0;
    for (const int size : {11, 23, 31, 39, 47})
        for (const auto &[dx, dy] : slopes) {
            c.font() = TFont{};
            c.font().Name = QStringLiteral("Tahoma");
            c.font().Height = -size;
            c.font().Style = styles[i++ % 3];
            c.font().Orientation =
                -10 * int(std::trunc(std::atan(double(dy) / dx) * 180.0 / std::numbers::pi));
            c.pen() = TPen{clBlack, 1, psSolid, pmCopy};
            c.moveTo(x - dx / 2, y - dy / 2);
            c.lineTo(x + dx / 2, y + dy / 2);
            c.textOut(x, y - 3, QStringLiteral("0.06250"));
            c.textOut(x, y - 6 - size, QStringLiteral("Ågnes Wyn"));
            x += 3 * size + 30;
            if (x > 800) {
                x = 80 + size % 13;
                y += 3 * size + 20;
            }
        }
}

// Large texts, plain and turned a quarter and a half, whose letters the band cuts pass through.
void drawLargeTexts(TCanvas &c)
{
    c.font() = TFont{};
    c.setBkMode(bkTransparent);
    c.setTextAlign(taLeft | taTop);
    int x = 5;
    for (const int size : {64, 80, 110})
        for (const int orientation : {0, 900, 1800}) {
            c.font().Height = -size;
            c.font().Orientation = orientation;
            c.font().Color = TColor(0x102030 * (size % 7));
            const int y = orientation == 0 ? 13 : orientation == 900 ? 290 : 150;
            c.textOut(orientation == 1800 ? x + 2 * size : x, y, QStringLiteral("Qg§"));
            x += orientation == 900 ? size + 10 : 2 * size + 10;
        }
}

// Letters with marks stacked on them, which the fallback faces draw above the font's own
// letters: the marks keep their pixels as well.
void drawMarkedLetters(TCanvas &c)
{
    c.setBkMode(bkTransparent);
    c.setTextAlign(taLeft | taBaseline);
    int x = 5;
    for (const int size : {11, 16, 24})
        for (const char *face : {"MS Sans Serif", "Tahoma", "Liberation Serif"}) {
            c.font() = TFont{};
            c.font().Name = QString::fromLatin1(face);
            c.font().Height = -size;
            for (const QString &text : {QStringLiteral("g\u0308"),
                                        QStringLiteral("Ag\u0308e"),
                                        QStringLiteral("\u01E6\u0308\u0301"),
                                        QStringLiteral("y\u0327\u0328")}) {
                c.textOut(x, 30 + size, text);
                x += c.textWidth(text) + 9;
            }
        }
}

// A hatched figure drawn by a clear pen, in its own ground, after one of another ground
// elsewhere: each in the ground it was drawn with.
void drawClearPenAfterHatching(TCanvas &c)
{
    c.pen() = TPen{clBlack, 1, psSolid, pmCopy};
    c.brush() = TBrush{clRed, bsFDiagonal, {}};
    c.setBkMode(bkOpaque);
    c.rectangle(10, 5, 90, 40);
    c.pen() = TPen{clBlack, 1, psClear, pmCopy};
    c.brush() = TBrush{clBlue, bsDiagCross, {}};
    c.setBkMode(bkTransparent);
    c.rectangle(10, 120, 90, 170);
    c.ellipse(100, 120, 180, 170);
    c.setBkMode(bkOpaque);
    c.brush() = TBrush{clGreen, bsHorizontal, {}};
    c.polygon({{200, 120}, {260, 170}, {200, 170}});
}

// Thin lines, slanted at every steepness, solid and broken, that run past the picture's edges,
// some drawn again elsewhere in the same pen, below a long slanted line that makes a tall band.
void drawLinesPastTheEdges(TCanvas &c)
{
    c.pen() = TPen{clBlack, 1, psSolid, pmCopy};
    c.moveTo(390, 0);
    c.lineTo(399, 130);
    int x = 3;
    for (const TPenStyle style : {psSolid, psDot, psDash})
        for (const int dx : {1, 5, 37, 120}) {
            c.pen() = TPen{TColor(0x000080 + dx), 1, style, pmCopy};
            c.moveTo(x, 200);
            c.lineTo(x + dx, 261);
            c.moveTo(x + 11, 223);
            c.lineTo(x + 11 + dx, 284);
            c.moveTo(x + 7, 30);
            c.lineTo(x + 7 - dx, -40);
            c.moveTo(395 - dx / 4, 160 + x / 4);
            c.lineTo(405 + dx / 4, 180 + x / 4);
            x += 31;
        }
    c.pen() = TPen{clBlack, 1, psSolid, pmCopy};
    for (const int y : {20, 60, 100}) {
        c.moveTo(371, y);
        c.lineTo(414, y + 17);
    }
    for (const int left : {50, 150, 250}) {
        c.moveTo(left, 229);
        c.lineTo(left + 43, 262);
    }
    c.brush() = TBrush{clYellow, bsSolid, {}};
    for (const int left : {40, 160, 299})
        c.ellipse(left, 235, left + 101, 260);
}

} // namespace

// Drawings that once came out otherwise from the band writer than on one image of the whole
// size, each through the canvas calls a pedigree makes: written with bands of a few rows, painted
// one by one (as every band of a very wide picture is) and several together, every pixel is the
// one the whole image has.
TEST(BandedPngFigures, DrawingsThatDifferedOnceComeOutAsOnOneImage)
{
    installFontSubstitutions();
    struct TCase
    {
        const char *name;
        int width;
        int height;
        TFigures draw;
    };
    const std::vector<TCase> cases = {
        {"labels turned along slanted lines", 900, 560, drawSlantedLabels},
        {"large texts, plain and turned", 900, 300, drawLargeTexts},
        {"marks drawn beyond their letters", 700, 80, drawMarkedLetters},
        {"a clear pen after a hatched brush", 300, 200, drawClearPenAfterHatching},
        {"thin slanted lines past the edges", 400, 250, drawLinesPastTheEdges},
    };
    QTemporaryDir folder;
    for (const TCase &c : cases) {
        QImage expected(c.width, c.height, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            TPainterCanvas canvas(&expected);
            c.draw(canvas);
        }
        for (const int rows : {8, 32})
            for (const long long painted : {0LL, bandedpng::kPaintedPixels}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", rows " << rows << ", painted " << painted);
                const QString file = folder.filePath(QStringLiteral("case.png"));
                QString error;
                ASSERT_TRUE(bandedpng::writePng(
                    file,
                    c.width,
                    c.height,
                    [&](TCanvas &canvas, const std::function<void(bandedpng::TPainting)> &) {
                        c.draw(canvas);
                    },
                    error,
                    rows,
                    painted))
                    << error.toStdString();
                QImageReader reader(file, "PNG");
                reader.setAllocationLimit(0);
                const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
                ASSERT_EQ(written.size(), expected.size());
                EXPECT_EQ(firstDifferingRow(written, expected), -1);
            }
    }
}
