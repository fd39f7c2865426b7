/*
 * Checks the drawn boxes by setting their fields, calling one operation and comparing the
 * resulting numbers or the records of a canvas that logs drawing calls. The fixture gives each
 * test fresh shared boxes, its own settings and a drawing origin of (0, 0), so the expected pixels
 * can be worked out by hand. Tests reach the shared boxes through their accessor functions, and
 * two parameterised suites run over tables of cases. The marker tests follow two sets of values:
 * the unscaled position and the screen position derived from it by scale and origin.
 */
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uDrawnBoxes.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uSymbolColours.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Settings at 254 pixels per inch make a stored size its own pixel count at
// scale 1: one separation unit is 25 tenths of a pixel. The drawing origin and
// the shared boxes start and end as at start-up.
class DrawnBoxes : public ::testing::Test
{
protected:
    DrawnBoxes()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(25);
        // The origin is shared by the whole test program, so a value left by one test, such as
        // (10, 20), would shift the expected pixels of the next.
        resetShared();
    }
    ~DrawnBoxes() override { resetShared(); }
    static void resetShared() { setDrawingOrigin(0, 0); }

    TFreshInstance<TGeneticMarkerBox> fMarkerBox;
    TFreshInstance<TSymbolColoursBox> fColoursBox;
    TViewAttributes fSettings{nullptr};
    // Must stay declared after fSettings: members are built in order and destroyed in reverse, so
    // the settings outlive the object that refers to them.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas;
};

TEST_F(DrawnBoxes, refreshThrowsUnlessTheClassOverridesIt)
{
    TDrawnBox plain;
    EXPECT_THROW(plain.refresh(), EAbstractError);
    EXPECT_THROW(symbolColoursBox().refresh(), EAbstractError);
    // Calling through the base type shows that the override is reached by virtual dispatch.
    TDrawnBox &marker = geneticMarkerBox();
    EXPECT_NO_THROW(marker.refresh());
}

TEST_F(DrawnBoxes, newBoxesHaveTheDefaults)
{
    TDrawnBox plain;
    EXPECT_FALSE(plain.positionStored());
    EXPECT_TRUE(plain.visible());
    EXPECT_EQ(plain.anchorToSymbol(), -1);
    EXPECT_EQ(plain.PedigreeDBID(), -1);

    TGeneticMarkerBox marker;
    EXPECT_FALSE(marker.positionStored());
    EXPECT_EQ(marker.posX(), 0);
    EXPECT_EQ(marker.posY(), 0);
    EXPECT_EQ(marker.or_PosX(), 0);
    EXPECT_EQ(marker.or_PosY(), 0);
    EXPECT_EQ(marker.boxX0(), 0);
    EXPECT_EQ(marker.boxY0(), 0);
    EXPECT_EQ(marker.Anchorx0(), 0);
    EXPECT_EQ(marker.Anchory0(), 0);
    EXPECT_EQ(marker.anchorToSymbol(), -1);
    EXPECT_TRUE(marker.visible());
}

TEST_F(DrawnBoxes, visibilityIsTheStoredField)
{
    TDrawnBox box;
    box.setVisible(false);
    EXPECT_FALSE(box.visible());
    EXPECT_FALSE(box.getIsVisible());
}

struct FrameCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    eOutput output;
    eSelectionStates selection;
    bool visible;
    bool framed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase. Without it a failure would show the raw bytes of the case.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each later row changes one input of the first. A changed selection state, a hidden box or
// another output is thus tested by itself.
const FrameCase kFrameCases[] = {
    {"primaryOnScreen", oScreen, ssPrimary, true, true},
    {"secondaryOnScreen", oScreen, ssSecondary, true, true},
    {"notSelected", oScreen, notSelected, true, false},
    {"hidden", oScreen, ssPrimary, false, false},
    {"printer", oPrinter, ssPrimary, true, false},
    {"printPreview", oPrintPreview, ssPrimary, true, false},
    {"picture", oBitmap, ssPrimary, true, false},
};

class BoxFrame : public DrawnBoxes, public ::testing::WithParamInterface<FrameCase>
{
};

// The base and the symbol-colours key draw the selection frame of a selected,
// visible box on the screen and nothing else; the marker box never draws.
TEST_P(BoxFrame, onlyASelectedVisibleBoxOnTheScreenGetsAFrame)
{
    const FrameCase &c = GetParam();
    TDrawnBox plain;
    TDrawnBox &colours = symbolColoursBox();
    TDrawnBox &marker = geneticMarkerBox();
    for (TDrawnBox *box : {&plain, &colours, &marker}) {
        box->setObjectRect({10, 20, 110, 60});
        box->setIsSelected(c.selection);
        box->setVisible(c.visible);
    }
    plain.Draw(fCanvas, c.output, false);
    colours.Draw(fCanvas, c.output, false);
    const auto frames = fCanvas.recordsOf(TCanvasOp::Polyline);
    // Two frames, one each from the plain box and the colours box.
    ASSERT_EQ(frames.size(), c.framed ? 2u : 0u);
    for (const TCanvasRecord &frame : frames) {
        // The frame starts 5 pixels outside the rectangle: its corner (10, 20) gives (5, 15).
        EXPECT_EQ(frame.points.front(), (TPoint{5, 15}));
        EXPECT_EQ(frame.pen.Color, c.selection == ssPrimary ? clRed : clMaroon);
    }
    // Equal counts mean that polylines are the sole records, so no other drawing slipped in.
    EXPECT_EQ(fCanvas.records().size(), frames.size());

    // Drops the frames of the other two boxes, so that any record left must come from the marker
    // box.
    fCanvas.clearRecords();
    marker.Draw(fCanvas, c.output, false);
    EXPECT_TRUE(fCanvas.records().empty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, BoxFrame, ::testing::ValuesIn(kFrameCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(DrawnBoxes, markerBoxDrawsNothingOnAnyOutput)
{
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setObjectRect({0, 0, 50, 50});
    marker.setIsSelected(ssPrimary);
    // Counting up from 0 relies on eOutput having no gaps in its values.
    for (int output = 0; output < enumCount<eOutput>; ++output)
        marker.Draw(fCanvas, eOutput(output), false);
    EXPECT_TRUE(fCanvas.records().empty());
    // Still hit through the stored rectangle, so it can be dragged.
    EXPECT_TRUE(marker.mouseIsOver({25, 25}));
}

TEST_F(DrawnBoxes, markerBoxNeverWidensTheDrawing)
{
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPX(400);
    marker.setPY(300);
    marker.setPosX(400);
    marker.setObjectRect({400, 300, 500, 350});
    // The extent stays all zero although both positions and the rectangle were set.
    EXPECT_EQ(marker.calculatedPosition(), (TRect{}));
}

struct MoveCase
{
    const char *name;
    eDirections direction;
    int count;
    TPoint pos; // posX, posY after the move from (100, 100)
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

// The distance is count times 25, divided by 10 with the remainder dropped: one step left is 25
// div 10 = 2, so 100 becomes 98, and two steps up are 50 div 10 = 5.
const MoveCase kMoveCases[] = {
    {"upTwo", dUp, 2, {100, 95}},
    {"downThree", dDown, 3, {100, 107}}, // 75 div 10
    {"leftOne", dLeft, 1, {98, 100}},
    {"rightFour", dRight, 4, {110, 100}},
    {"none", dNone, 5, {100, 100}},
};

class MarkerBoxMove : public DrawnBoxes, public ::testing::WithParamInterface<MoveCase>
{
};

// The pixel position and hit rectangle are given values unlike the unscaled position, so a move
// that touched them too would show.
TEST_P(MarkerBoxMove, movesTheUnscaledPositionOnly)
{
    const MoveCase &c = GetParam();
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPosX(100);
    marker.setPosY(100);
    marker.setPX(30);
    marker.setPY(40);
    marker.setObjectRect({30, 40, 80, 90});
    marker.move(c.direction, c.count);
    EXPECT_EQ((TPoint{marker.posX(), marker.posY()}), c.pos);
    EXPECT_EQ(marker.objectRect(), (TRect{30, 40, 80, 90}));
    EXPECT_EQ(marker.position(), (TPoint{30, 40}));
}

INSTANTIATE_TEST_SUITE_P(Directions,
                         MarkerBoxMove,
                         ::testing::ValuesIn(kMoveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawnBoxes, endMoveNeverTakesThePositionBelowZero)
{
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPosX(100);
    marker.setPosY(20);
    marker.setPX(100);
    marker.setPY(20);
    marker.setObjectRect({100, 20, 150, 70});
    marker.endMove(fCanvas, {-300, 10});
    // 100 - 300 = -200 is held at 0, while 20 + 10 = 30 stands.
    EXPECT_EQ(marker.posX(), 0);
    EXPECT_EQ(marker.posY(), 30);
    // The base moves the rectangle and position by the pixel delta as it is.
    EXPECT_EQ(marker.objectRect(), (TRect{-200, 30, -150, 80}));
    EXPECT_EQ(marker.position(), (TPoint{-200, 30}));
    // Derived from the limited position, so it is 0 here while the base position is -200.
    EXPECT_EQ(marker.boxX0(), 0);
    EXPECT_EQ(marker.boxY0(), 30);
}

// The pixel delta is divided by the scale and rounded before it is added. The screen position is
// then the new position times the scale, rounded, less the origin: 10 + 2 = 12, and 12 * 2 - 1 =
// 23.
TEST_F(DrawnBoxes, endMoveConvertsAtTheScaleRoundingHalvesToEven)
{
    fSettings.setScaling(2.0f);
    setDrawingOrigin(1, 3);
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPosX(10);
    marker.setPosY(10);
    marker.endMove(fCanvas, {5, 7}); // 2.5 to 2, 3.5 to 4
    EXPECT_EQ(marker.posX(), 12);
    EXPECT_EQ(marker.posY(), 14);
    EXPECT_EQ(marker.boxX0(), 24 - 1);
    EXPECT_EQ(marker.boxY0(), 28 - 3);

    fSettings.setScaling(0.5f);
    marker.setPosX(5);
    marker.setPosY(7);
    // A zero delta leaves 5 and 7 alone, so this checks just the rounding on the way back to
    // pixels.
    marker.endMove(fCanvas, {0, 0});
    EXPECT_EQ(marker.boxX0(), 2 - 1); // 2.5 to 2
    EXPECT_EQ(marker.boxY0(), 4 - 3); // 3.5 to 4
}

TEST_F(DrawnBoxes, screenPositionFreeComesFromTheScaledPosition)
{
    fSettings.setScaling(1.5f);
    setDrawingOrigin(10, 20);
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPosX(7);  // 10.5 to 10
    marker.setPosY(11); // 16.5 to 16
    marker.setScreenPosition();
    EXPECT_EQ(marker.boxX0(), 0);
    // 16 - 20 = -4: unlike the unscaled position after a move, a screen position may be negative
    // when the drawing is scrolled.
    EXPECT_EQ(marker.boxY0(), -4);
    EXPECT_EQ(marker.posX(), 7);
    EXPECT_EQ(marker.posY(), 11);
}

// Anchored, the calculation runs the other way. The scaled deviation is added to the anchor, which
// already is in screen pixels: 100 + 8 = 108. The origin is then added and the scale divided out
// to get the unscaled position: (108 + 10) / 1.5 rounds to 79.
TEST_F(DrawnBoxes, screenPositionAnchoredFollowsTheSymbolAndUpdatesThePosition)
{
    fSettings.setScaling(1.5f);
    setDrawingOrigin(10, 20);
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setAnchorToSymbol(3);
    marker.setAnchorx0(100);
    marker.setAnchory0(200);
    marker.setAnchorXDev(5);  // 7.5 to 8
    marker.setAnchorYDev(-3); // -4.5 to -4
    marker.setScreenPosition();
    EXPECT_EQ(marker.boxX0(), 108);
    EXPECT_EQ(marker.boxY0(), 196);
    EXPECT_EQ(marker.posX(), 79);  // 118 / 1.5 = 78.67
    EXPECT_EQ(marker.posY(), 144); // 216 / 1.5
}

// The scale is a divisor for the delta and a factor for the screen position. Counted as 1, it
// gives 10 + 5 = 15 for both.
TEST_F(DrawnBoxes, aScaleOfZeroCountsAsOne)
{
    fSettings.setScalingUnchecked(0.0f);
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setPosX(10);
    marker.endMove(fCanvas, {5, 0});
    EXPECT_EQ(marker.posX(), 15);
    EXPECT_EQ(marker.boxX0(), 15);
}

TEST_F(DrawnBoxes, clearAllLetsGoOfTheAnchorAndKeepsThePosition)
{
    TGeneticMarkerBox &marker = geneticMarkerBox();
    marker.setAnchorToSymbol(2);
    marker.setAnchorx0(40);
    marker.setAnchory0(50);
    marker.setAnchorXDev(6);
    marker.setPosX(120);
    marker.setOr_PosX(110);
    marker.clearAll();
    EXPECT_EQ(marker.anchorToSymbol(), -1);
    EXPECT_EQ(marker.Anchorx0(), 0);
    EXPECT_EQ(marker.Anchory0(), 0);
    // The deviation outlives the anchor, as do both stored positions below.
    EXPECT_EQ(marker.anchorXDev(), 6);
    EXPECT_EQ(marker.posX(), 120);
    EXPECT_EQ(marker.or_PosX(), 110);
}

TEST_F(DrawnBoxes, sharedBoxesAreOneInstanceEachThatCarriesOver)
{
    EXPECT_EQ(&geneticMarkerBox(), &geneticMarkerBox());
    EXPECT_EQ(&symbolColoursBox(), &symbolColoursBox());
    geneticMarkerBox().setPosX(42);
    geneticMarkerBox().setAnchorToSymbol(1);
    geneticMarkerBox().setPositionStored(true);
    EXPECT_EQ(geneticMarkerBox().posX(), 42);

    // Nested inside the fixture's own fresh instance; being local, it ends before that one does.
    TFreshInstance<TGeneticMarkerBox> freshBox;
    EXPECT_EQ(geneticMarkerBox().posX(), 0);
    EXPECT_EQ(geneticMarkerBox().anchorToSymbol(), -1);
    EXPECT_FALSE(geneticMarkerBox().positionStored());
}

} // namespace
