/*
 * Checks how stored drawing sizes become pixels for a given resolution and scale. A stored value
 * counts tenths of a millimetre, so it becomes value x pixels per inch / 254 x scale, rounded. The
 * fixture fixes the resolution at 96 by 96, and each test then changes the scale, the resolution
 * or a stored size before reading the result. Expected numbers are therefore tied to that order:
 * set first, read afterwards.
 */
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

// The sizes depend only on the stored values, the scale and the resolution set
// here: no settings files and no screen.
class DrawingSizes : public ::testing::Test
{
protected:
    // The member declared below is already built when this body runs, so it can be given its
    // resolution here.
    DrawingSizes() { fSizes.setResolution(96, 96); }
    TViewAttributes fSizes{nullptr};
};

TEST_F(DrawingSizes, defaultsAtNinetySixPixelsPerInch)
{
    EXPECT_EQ(fSizes.symRadius(), 113);
    EXPECT_EQ(fSizes.SeparationUnits(), 113);
    EXPECT_EQ(fSizes.symLineWidth(), 3);
    EXPECT_EQ(fSizes.boxLineWidth(), 3);
    EXPECT_EQ(fSizes.relLineWidth(), 3);
    EXPECT_EQ(fSizes.SibLineHt(), 15);
    EXPECT_EQ(fSizes.correction(), 0);
    EXPECT_EQ(fSizes.pixelsPerInch(), 96);
}

struct HalfCase
{
    const char *name;
    int value;
    int pixels;
};

void PrintTo(const HalfCase &c, std::ostream *os)
{
    *os << c.name;
}

// At 254 pixels per inch and scale 0.5 a value becomes exactly half of itself.
const HalfCase kHalves[] = {
    {"oneAndAHalfUp", 3, 2},
    {"twoAndAHalfDown", 5, 2},
    {"threeAndAHalfUp", 7, 4},
    {"halfDown", 1, 0},
    {"minusTwoAndAHalf", -5, -2},
    {"whole", 8, 4},
};

class HalvesToEven : public DrawingSizes, public ::testing::WithParamInterface<HalfCase>
{
};

// A half goes to the even neighbour: 5 becomes 2.5 and gives 2, while 7 becomes 3.5 and gives 4.
// Rounding halves away from zero would give 3 for the first and -3 for -5.
TEST_P(HalvesToEven, roundedToTheEvenNeighbour)
{
    fSizes.setResolution(254, 254);
    fSizes.setScaling(0.5f);
    EXPECT_EQ(fSizes.scaledPixels(GetParam().value), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Values,
                         HalvesToEven,
                         ::testing::ValuesIn(kHalves),
                         [](const auto &info) { return std::string(info.param.name); });

struct ScaleCase
{
    const char *name;
    float scale;
    bool taken;
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

const ScaleCase kScales[] = {
    {"lowerBoundIgnored", 0.12f, false},
    {"justAboveLowerTaken", 0.13f, true},
    {"upperBoundTaken", 2.01f, true},
    {"aboveUpperIgnored", 2.02f, false},
    {"zeroIgnored", 0.0f, false},
    {"negativeIgnored", -1.0f, false},
    {"halfTaken", 0.5f, true},
};

class ScaleBounds : public DrawingSizes, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P(ScaleBounds, onlyInsideTheRange)
{
    // A known scale is set first, so that a refused value shows as 1.5 still standing. No row may
    // use 1.5 itself, or taken and ignored would look alike.
    fSizes.setScaling(1.5f);
    fSizes.setScaling(GetParam().scale);
    EXPECT_FLOAT_EQ(fSizes.scaling(), GetParam().taken ? GetParam().scale : 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Scales,
                         ScaleBounds,
                         ::testing::ValuesIn(kScales),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawingSizes, halfScaleLineWidthsAndTheRelationshipMinimum)
{
    fSizes.setScaling(0.5f);
    EXPECT_EQ(fSizes.symLineWidth(), 1) << "1.32 rounded";
    fSizes.setRelLineWidth(1);
    // One tenth of a millimetre at half scale is 0.19 pixels and rounds to 0, yet a relationship
    // line keeps a width of one pixel.
    EXPECT_EQ(fSizes.scaledPixels(1), 0);
    EXPECT_EQ(fSizes.relLineWidth(), 1);
}

TEST_F(DrawingSizes, penWidthPerKindOfLine)
{
    fSizes.setSymLineWidth(10);
    fSizes.setRelLineWidth(20);
    fSizes.setBoxLineWidth(30);
    // At 96 pixels per inch the three widths are 3.78, 7.56 and 11.34 before rounding. Each stored
    // width differs, so a kind of line that read another kind's value would show.
    EXPECT_EQ(fSizes.penWidth(ltSymbols), 4);
    EXPECT_EQ(fSizes.penWidth(ltRelationships), 8);
    EXPECT_EQ(fSizes.penWidth(ltBoxes), 11);
    EXPECT_EQ(fSizes.penWidth(eLineTypes(7)), 0) << "any other kind: one tenth of a millimetre";
}

TEST_F(DrawingSizes, sizeBeyondThirtyTwoBitsRaises)
{
    fSizes.setResolution(96000, 96000);
    fSizes.setScaling(2.0f);
    // The largest int times 96000 / 254 x 2 is about 1.6 million million, far beyond 32 bits. The
    // conversion must raise an error rather than return a wrapped number.
    fSizes.setHalfSymWidth(INT_MAX);
    EXPECT_THROW((void)fSizes.symRadius(), std::range_error);
}

struct FontCase
{
    const char *name;
    float scale;
    int height;
    int scaled;
};

void PrintTo(const FontCase &c, std::ostream *os)
{
    *os << c.name;
}

// The minimum of four applies after rounding and keeps the sign: -9 x 0.25 is -2.25, rounds to -2
// and becomes -4. A result of 0 stays 0, which is why a height of 1 does not become 4.
const FontCase kFonts[] = {
    {"smallBecomesMinusFour", 0.25f, -9, -4},
    {"smallPositiveBecomesFour", 0.25f, 9, 4},
    {"zeroStaysZero", 0.25f, 0, 0},
    {"quarterOfOneIsZero", 0.25f, 1, 0},
    {"halfOfThirteenToEven", 0.5f, -13, -6},
    {"doubled", 2.0f, -12, -24},
};

class ScaleFont : public DrawingSizes, public ::testing::WithParamInterface<FontCase>
{
};

TEST_P(ScaleFont, heightScaledOtherPropertiesKept)
{
    fSizes.setScaling(GetParam().scale);
    TFont in;
    in.Name = QStringLiteral("Cambria");
    in.Height = GetParam().height;
    in.Color = clRed;
    in.Style = fsItalic;
    TFont out;
    fSizes.ScaleFont(out, in);
    EXPECT_EQ(out.Height, GetParam().scaled);
    // The height is the one property meant to differ. Putting it back lets a single comparison
    // cover the rest of the font.
    out.Height = in.Height;
    EXPECT_EQ(out, in);
}

INSTANTIATE_TEST_SUITE_P(Heights,
                         ScaleFont,
                         ::testing::ValuesIn(kFonts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawingSizes, generationTolerance)
{
    fSizes.setGenerationTolerance(false);
    EXPECT_EQ(fSizes.generationTolerance(), 0);
    fSizes.setGenerationTolerance(true);
    // 113 x 12 / 20 is 67.8, and the whole part is taken, not the nearest number.
    EXPECT_EQ(fSizes.generationTolerance(), 67);
    fSizes.setScaling(0.5f);
    fSizes.setGenerationTolerance(true);
    // SeparationUnits 57 x 12 / 20 = 34, times the scale, whole part.
    EXPECT_EQ(fSizes.generationTolerance(), 17);
}

// A text of 80 pixels needs 800 / 113 = 7 units, which is odd and becomes 8. With 238 pixels the
// need is 21 units, but the separation stops at 16 and still counts as changed. The default of 6
// stays when the text fits, so 10 pixels do not make it narrower.
struct SpacingCase
{
    const char *name;
    int strWidth;
    bool changed;
    int separation;
};

void PrintTo(const SpacingCase &c, std::ostream *os)
{
    *os << c.name;
}

// One separation unit is 113 tenths of a pixel: a text of w pixels needs w x 10 / 113 units.
const SpacingCase kSpacings[] = {
    {"sevenUnitsRoundUpToEight", 80, true, 8},
    {"twentyOneUnitsCappedAtSixteen", 238, true, 16},
    {"sixUnitsFit", 68, false, 6},
    {"eightUnitsStayEight", 91, true, 8},
    {"narrowFits", 10, false, 6},
};

class HorizontalSpacing : public DrawingSizes, public ::testing::WithParamInterface<SpacingCase>
{
};

TEST_P(HorizontalSpacing, widensToAnEvenNumberOfUnits)
{
    EXPECT_EQ(fSizes.setHorizontalSpacing(GetParam().strWidth), GetParam().changed);
    EXPECT_EQ(fSizes.HorizontalSeparation(), GetParam().separation);
}

INSTANTIATE_TEST_SUITE_P(Widths,
                         HorizontalSpacing,
                         ::testing::ValuesIn(kSpacings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawingSizes, resolutionSetsBothDirectionsAndTheRatio)
{
    fSizes.setResolution(192, 200);
    EXPECT_EQ(fSizes.pixelsPerInch(), 192);
    EXPECT_EQ(fSizes.verticalPixelsPerInch(), 200);
    // 227 is not twice the 113 found at 96 pixels per inch: the size is converted anew from the
    // stored value, not from pixels already rounded.
    EXPECT_EQ(fSizes.symRadius(), 227) << "the horizontal resolution converts every size";
    EXPECT_FLOAT_EQ(fSizes.currentPixelRatio(), 192.0f / float(TViewAttributes::screenPixelsPerInch()));
}

TEST_F(DrawingSizes, setPenWidthOnACanvas)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    TPainterCanvas canvas(&image);
    fSizes.setPenWidth(canvas, ltBoxes);
    EXPECT_EQ(canvas.pen().Width, 3);
    fSizes.setScaling(0.5f);
    fSizes.setPenWidth(canvas, ltSymbols);
    EXPECT_EQ(canvas.pen().Width, 1);
}

} // namespace
