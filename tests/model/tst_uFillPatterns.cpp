/*
 * Checks the table of ten 8 x 8 fill patterns: their pixels, the clamping of pattern numbers, and
 * the way a brush carries a pattern to the painted image. The four one-bit patterns are compared
 * pixel by pixel with drawings in text form; the other six are checked for size, for having colour
 * and for differing from the rest. The fixture holds a fresh table for each test.
 */
#include "foundation/uCanvas.h"
#include "model/uFillPatterns.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

class FillPatterns : public ::testing::Test
{
protected:
    TFreshInstance<TFillPatterns> fPatterns;
};

// Rows of an 8 x 8 pattern: '#' black ink, '.' white ground.
struct TPatternCase
{
    int pattern;
    const char *rows[8];
};

const TPatternCase kBlackAndWhite[] = {
    // Diagonal stripes two pixels wide, from top left to bottom right.
    {1,
     {"##..##..",
      ".##..##.",
      "..##..##",
      "#..##..#",
      "##..##..",
      ".##..##.",
      "..##..##",
      "#..##..#"}},
    // Black with sparse white dots.
    {5,
     {"########",
      "#.######",
      "########",
      "########",
      "########",
      "#####.##",
      "########",
      "########"}},
    // Horizontal stripes two pixels high.
    {9,
     {"########",
      "########",
      "........",
      "........",
      "########",
      "########",
      "........",
      "........"}},
    // Vertical stripes two pixels wide.
    {10,
     {"##..##..",
      "##..##..",
      "##..##..",
      "##..##..",
      "##..##..",
      "##..##..",
      "##..##..",
      "##..##.."}},
};

std::string rowsOf(const QImage &image)
{
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Any third colour becomes '?', which no expected drawing contains, so it fails the
            // comparison.
            text += pixel == qRgb(0, 0, 0) ? '#' : pixel == qRgb(255, 255, 255) ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

std::string rowsOf(const TPatternCase &c)
{
    std::string text;
    for (const char *row : c.rows)
        text += std::string(row) + '\n';
    return text;
}

TEST_F(FillPatterns, BlackAndWhitePatternsAreOneBitBlackInkOnWhite)
{
    for (const TPatternCase &c : kBlackAndWhite) {
        SCOPED_TRACE(c.pattern);
        const QImage &image = fillPattern(c.pattern);
        EXPECT_EQ(image.size(), QSize(8, 8));
        EXPECT_EQ(image.depth(), 1);
        EXPECT_TRUE(isMonochromeFillPattern(c.pattern));
        // The colours are fixed in the bitmap, not left to the target.
        EXPECT_EQ(image.colorTable(), (QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}));
        EXPECT_EQ(rowsOf(image), rowsOf(c));
    }
}

TEST_F(FillPatterns, TheOtherPatternsAreColouredAndAllTenDiffer)
{
    std::set<QByteArray> distinct;
    for (int p = 1; p <= kFillPatternCount; ++p) {
        SCOPED_TRACE(p);
        const QImage &image = fillPattern(p);
        ASSERT_EQ(image.size(), QSize(8, 8));
        // One common format makes the bytes comparable between one-bit and coloured patterns. A
        // row of 8 pixels takes 32 bytes without padding, so the 256 bytes hold pixels and nothing
        // else.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        distinct.insert(
            QByteArray(reinterpret_cast<const char *>(argb.constBits()), argb.sizeInBytes()));
        if (p == 1 || p == 5 || p == 9 || p == 10)
            continue;
        EXPECT_FALSE(isMonochromeFillPattern(p));
        bool coloured = false;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const QColor c = argb.pixelColor(x, y);
                // A grey has three equal channels, so one pixel with unequal channels proves
                // colour.
                coloured = coloured || c.red() != c.green() || c.green() != c.blue();
            }
        EXPECT_TRUE(coloured);
    }
    // The set drops doubles: two equal patterns would leave nine entries.
    EXPECT_EQ(distinct.size(), std::size_t(kFillPatternCount));
}

TEST_F(FillPatterns, NumbersOutsideOneToTenAreClamped)
{
    const struct
    {
        int given;
        int used;
    } cases[] = {{INT_MIN, 1}, {-3, 1}, {0, 1}, {1, 1}, {7, 7}, {10, 10}, {11, 10}, {INT_MAX, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(clampFillPattern(c.given), c.used);
        // Comparing addresses shows that a clamped number gives the very same image object, not an
        // equal copy.
        EXPECT_EQ(&fillPattern(c.given), &fillPattern(c.used));
    }
}

TEST_F(FillPatterns, TheTableIsMadeOnceAndRemadeAfterAReset)
{
    const uchar *first = fillPattern(9).constBits();
    EXPECT_EQ(fillPattern(9).constBits(), first);
    // The copy shares the pixel data and keeps it alive when the table is replaced below.
    const QImage kept = fillPattern(9);
    TFreshInstance<TFillPatterns> again;
    EXPECT_EQ(fillPattern(9), kept);
}

TEST_F(FillPatterns, BrushTakesThePatternInBlackAndPaintsItsOwnColours)
{
    TBrush brush;
    brush.Color = 255;
    // Number 0 is clamped to pattern 1, and the brush's former colour 255 gives way to black.
    setFillPatternBrush(brush, 0);
    EXPECT_EQ(brush.Color, clBlack);
    EXPECT_EQ(brush.Bitmap, fillPattern(1));

    // Painted on a grey image the ground is white, not the grey under it.
    QImage target(16, 16, QImage::Format_RGB32);
    target.fill(qRgb(128, 128, 128));
    {
        TPainterCanvas canvas(&target);
        setFillPatternBrush(canvas.brush(), 9);
        canvas.fillRect(TRect{0, 0, 16, 16});
    }
    // Pattern 9 repeats every four rows: y = 5 gives 1, black, and y = 6 gives 2, white. Rows from
    // 8 on show that the pattern is tiled.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(target.pixel(5, y), y % 4 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << y;
}

} // namespace
