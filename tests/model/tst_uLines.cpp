/*
 * Draws single TLine objects on a canvas that records its calls and compares the recorded
 * segments, arcs, texts and pens with values worked out by hand; the rest checks hit rectangles
 * and drags. The fixture puts its own settings in force, so line widths, font heights and label
 * switches come from there, while slope, flags and ends are set on the line. Slope belongs before
 * the ends on a selectable line, because writing an end is what works out the hit rectangle. Solid
 * horizontal lines that check crossings are not drawn but added to the shared crossings list. A
 * drag runs setLimits, startMove, hasMoved as often as needed, then endMove.
 */
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "model/uLines.h"
#include "model/uRelationships.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Settings at 254 pixels per inch and scale 1 make a stored size its own pixel
// count: symRadius 150 (label font 20, half-arc rise 30, reason font 18),
// SeparationUnits 300 (twin mark font 40) and relationship lines 3 wide.
class Lines : public ::testing::Test
{
protected:
    Lines()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(150);
        fSettings.setSeparationUnits(300);
        fSettings.setRelLineWidth(3);
        // All label switches start off, so a test sees only the labels it asks for.
        fSettings.setDrawingControls({});
        // With the origin at zero, recorded canvas points equal the line's own coordinates.
        setDrawingOrigin(0, 0);
    }

    // Writes the four coordinates one at a time. On a selectable line the rectangle that counts is
    // the one left by the last write, setY1, when both ends are in place; slope and isSelectable
    // must be set before the call to have a part in it.
    static void place(TLine &line, TPoint start, TPoint finish)
    {
        line.setX0(start.X);
        line.setY0(start.Y);
        line.setX1(finish.X);
        line.setY1(finish.Y);
    }

    // Returns the straight strokes in drawing order, so a comparison checks the order of dashes
    // and the direction of each as well as their places. Arcs and texts are left out.
    std::vector<std::pair<TPoint, TPoint>> segments() const
    {
        std::vector<std::pair<TPoint, TPoint>> result;
        for (const TCanvasRecord &r : fCanvas.recordsOf(TCanvasOp::LineTo))
            result.emplace_back(r.points.at(0), r.points.at(1));
        return result;
    }

    // This is the list that crossingsList() gives during a test: clearing it through this member
    // empties what that function returns.
    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    // Must stay below fSettings, which it takes by reference: members are built in this order and
    // destroyed in reverse, so the settings outlive it.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingCanvas fCanvas;
};

using Segments = std::vector<std::pair<TPoint, TPoint>>;

// Later tests lean on these defaults: a line given no slope counts as horizontal whatever its ends
// are, and one given no attributes is solid.
TEST_F(Lines, aNewLineIsAnEmptyBlackHorizontalLineOfNoKind)
{
    TLine line;
    EXPECT_FALSE(line.isSelectable);
    EXPECT_EQ(line.lineSlope(), lsHorizontal);
    EXPECT_EQ(line.lineRelationshipType(), rlOther);
    EXPECT_TRUE(line.lineAttributes().isEmpty());
    EXPECT_EQ(line.Colour(), clBlack);
    EXPECT_EQ(line.relationshipID(), 0);
    EXPECT_EQ(line.acceptedDelta(), (TPoint{0, 0}));
    EXPECT_FALSE(line.checkCrossing());
    // Not selectable: writing the ends leaves the hit rectangle alone.
    place(line, {0, 0}, {100, 0});
    EXPECT_EQ(line.objectRect(), TRect{});
}

// A horizontal or vertical line gets 3 pixels on either side. With ends at y 50 and 40 the
// rectangle spans both, from 40 - 3 = 37 to 50 + 3 = 53. The other kinds get a square reaching 10
// pixels each way from one point: for (0,0) to (41,61) that is the midpoint, halved without
// remainder to (20,30).
TEST_F(Lines, theHitRectangleFollowsTheSlope)
{
    struct Case
    {
        const char *what;
        eLineSlopes slope;
        TPoint start;
        TPoint finish;
        TRect expected;
    };
    // A half arc takes its square from the top or bottom of the curve: midpoint (40,100) less the
    // rise of 30 gives (40,70), hence 60 to 80. For the quarter arc below, the centre is at height
    // 0, so the point is (50,51); for the one above with the same ends the centre is at height 60,
    // so it is 60 - 51 = 9, hence -1 to 19.
    const Case cases[] = {
        {"horizontal", lsHorizontal, {10, 50}, {110, 50}, {10, 47, 110, 53}},
        {"horizontal, ends apart", lsHorizontal, {10, 50}, {110, 40}, {10, 37, 110, 53}},
        {"vertical", lsVertical, {30, 10}, {30, 90}, {27, 10, 33, 90}},
        {"neither: square on the midpoint", lsNeither, {0, 0}, {41, 61}, {10, 20, 30, 40}},
        {"half arc above", lsArcAbove, {0, 100}, {80, 100}, {30, 60, 50, 80}},
        {"half arc below", lsArcBelow, {0, 100}, {80, 100}, {30, 120, 50, 140}},
        // Quarter arcs: x = 50 is half way from the centre, so the point lies
        // Trunc(0.866 x 60) = 51 from the centre's height.
        {"quarter arc below", lsArcBelow, {0, 0}, {100, 60}, {40, 41, 60, 61}},
        {"quarter arc above", lsArcAbove, {0, 0}, {100, 60}, {40, -1, 60, 19}},
        {"quarter arc below, start lower", lsArcBelow, {0, 60}, {100, 0}, {40, 41, 60, 61}},
        // No width: the arithmetic would divide by zero; the finish point is used.
        {"quarter arc without width", lsArcBelow, {50, 0}, {50, 80}, {40, 70, 60, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLine line;
        // Both settings have to come before place: the rectangle is worked out while the ends are
        // written, and not at all for a line that is not selectable.
        line.isSelectable = true;
        line.setLineSlope(c.slope);
        place(line, c.start, c.finish);
        EXPECT_EQ(line.objectRect(), c.expected);
    }
}

TEST_F(Lines, aSlopeSetAfterTheEndsKeepsTheEarlierRectangle)
{
    TLine line;
    line.isSelectable = true;
    place(line, {0, 0}, {40, 60});
    line.setLineSlope(lsNeither);
    // Still the rectangle of a horizontal line, the slope in force when the ends were written: y
    // from 0 - 3 to 60 + 3. setLineSlope does not work it out again.
    EXPECT_EQ(line.objectRect(), (TRect{0, -3, 40, 63}));
    // The value is the one already there, so it is the write itself, not a change, that brings the
    // rectangle up to date.
    line.setX1(40); // the next write takes the new slope
    EXPECT_EQ(line.objectRect(), (TRect{10, 20, 30, 40}));
}

// Dash and gap alternate from the left or upper end, and a dash that would pass the far end is cut
// there. With width 3 a dotted dash is 6: on 20 pixels the dashes start at 0 and 12 and the next
// would start at 24, past the end; on 15 pixels the second runs from 12 to 15 only.
TEST_F(Lines, dashesRunFromTheLeftOrUpperEndWhicheverWayTheLineIsGiven)
{
    struct Case
    {
        const char *what;
        eLineAttributes style;
        int lineWidth;
        TPoint start;
        TPoint finish;
        Segments expected;
    };
    // The line from (0,0) to (40,30) is 50 long, ten steps of 5: five dashes, each followed by a
    // gap. The upward case is 35 long, seven steps, so its fourth dash ends exactly on the finish
    // (28,9).
    const Segments sloped = {{{0, 0}, {4, 3}},
                             {{8, 6}, {12, 9}},
                             {{16, 12}, {20, 15}},
                             {{24, 18}, {28, 21}},
                             {{32, 24}, {36, 27}}};
    // Dotted: dash = gap = 2 x line width; possible: dash = gap = line width.
    const Case cases[] = {
        {"horizontal", laDotted, 3, {0, 10}, {20, 10}, {{{0, 10}, {6, 10}}, {{12, 10}, {18, 10}}}},
        {"horizontal, last dash cut",
         laDotted,
         3,
         {0, 10},
         {15, 10},
         {{{0, 10}, {6, 10}}, {{12, 10}, {15, 10}}}},
        {"horizontal, right to left",
         laDotted,
         3,
         {20, 10},
         {0, 10},
         {{{0, 10}, {6, 10}}, {{12, 10}, {18, 10}}}},
        {"vertical down",
         laPossible,
         3,
         {5, 0},
         {5, 14},
         {{{5, 0}, {5, 3}}, {{5, 6}, {5, 9}}, {{5, 12}, {5, 14}}}},
        {"vertical up",
         laPossible,
         3,
         {5, 14},
         {5, 0},
         {{{5, 0}, {5, 3}}, {{5, 6}, {5, 9}}, {{5, 12}, {5, 14}}}},
        // Slope 3/4 and dash 5: each step is exactly (4, 3).
        {"sloped", laPossible, 5, {0, 0}, {40, 30}, sloped},
        {"sloped, start right of finish", laPossible, 5, {40, 30}, {0, 0}, sloped},
        {"sloped upwards",
         laPossible,
         5,
         {0, 30},
         {28, 9},
         {{{0, 30}, {4, 27}}, {{8, 24}, {12, 21}}, {{16, 18}, {20, 15}}, {{24, 12}, {28, 9}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Dash length comes from the settings and not from the line, so the width has to be set
        // before Draw.
        fSettings.setRelLineWidth(c.lineWidth);
        fCanvas.clearRecords();
        TLine line;
        line.setLineAttributes({c.style});
        // The line does not find its slope from its ends, so the test has to. X is compared first:
        // (5,14) to (5,0) is vertical, and what shares neither coordinate is lsNeither.
        line.setLineSlope(c.start.X == c.finish.X   ? lsVertical
                          : c.start.Y == c.finish.Y ? lsHorizontal
                                                    : lsNeither);
        place(line, c.start, c.finish);
        line.Draw(fCanvas, oScreen, false);
        EXPECT_EQ(segments(), c.expected);
    }
}

TEST_F(Lines, aLightLineIsSilverWhenSolidAndItsOwnColourWhenDashed)
{
    // Green is neither the line's blue nor silver, so finding it again after Draw shows that the
    // pen was restored.
    fCanvas.pen().Color = clGreen;
    for (const bool dotted : {false, true}) {
        SCOPED_TRACE(dotted ? "dotted" : "solid");
        fCanvas.clearRecords();
        TLine line;
        line.setColour(clBlue);
        TLineAttributes attributes{laLight};
        if (dotted)
            attributes += laDotted;
        line.setLineAttributes(attributes);
        place(line, {0, 0}, {30, 0});
        line.Draw(fCanvas, oScreen, false);
        const auto drawn = fCanvas.recordsOf(TCanvasOp::LineTo);
        // Without this the loop below would pass on a line that drew nothing.
        ASSERT_FALSE(drawn.empty());
        for (const TCanvasRecord &r : drawn)
            EXPECT_EQ(r.pen.Color, dotted ? clBlue : clSilver);
        EXPECT_EQ(fCanvas.pen().Color, clGreen); // put back
    }
}

// Arcs are recorded as the box of the whole ellipse plus the two points between which it is drawn,
// counterclockwise on the screen. An arc above therefore runs from its right end to its left and
// an arc below from left to right, whichever end was given as the start.
TEST_F(Lines, arcsJoinTheirEndsAndAreDrawnInPreliminaryModeToo)
{
    struct Case
    {
        const char *what;
        eLineSlopes slope;
        TPoint start;
        TPoint finish;
        TRect box;
        TPoint from;
        TPoint to;
    };
    // A half arc's box reaches the rise of 30 above and below the ends, 100 - 30 to 100 + 30. A
    // quarter arc uses the full width and height as radii around its centre: with centre (100,0)
    // and radii 100 and 60 the box is 0 to 200 by -60 to 60.
    const Case cases[] = {
        {"half above", lsArcAbove, {0, 100}, {80, 100}, {0, 70, 80, 130}, {80, 100}, {0, 100}},
        {"half below", lsArcBelow, {0, 100}, {80, 100}, {0, 70, 80, 130}, {0, 100}, {80, 100}},
        {"half above, given right to left",
         lsArcAbove,
         {80, 100},
         {0, 100},
         {0, 70, 80, 130},
         {80, 100},
         {0, 100}},
        // Centre (R, T): leaves start going down, meets finish horizontally.
        {"quarter below, finish lower",
         lsArcBelow,
         {0, 0},
         {100, 60},
         {0, -60, 200, 60},
         {0, 0},
         {100, 60}},
        // Centre (L, T).
        {"quarter below, start lower",
         lsArcBelow,
         {0, 60},
         {100, 0},
         {-100, -60, 100, 60},
         {0, 60},
         {100, 0}},
        // Centre (L, B).
        {"quarter above, finish lower",
         lsArcAbove,
         {0, 0},
         {100, 60},
         {-100, 0, 100, 120},
         {100, 60},
         {0, 0}},
        // Centre (R, B).
        {"quarter above, start lower",
         lsArcAbove,
         {0, 60},
         {100, 0},
         {0, 0, 200, 120},
         {100, 0},
         {0, 60}},
    };
    for (const Case &c : cases) {
        for (const bool prelim : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (prelim ? ", preliminary" : ""));
            fCanvas.clearRecords();
            TLine line;
            line.setLineSlope(c.slope);
            place(line, c.start, c.finish);
            line.Draw(fCanvas, oScreen, prelim);
            const auto arcs = fCanvas.recordsOf(TCanvasOp::Arc);
            ASSERT_EQ(arcs.size(), 1u);
            EXPECT_EQ(arcs[0].rect, c.box);
            EXPECT_EQ(arcs[0].points, (std::vector<TPoint>{c.from, c.to}));
            EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::LineTo).empty());
        }
    }
}

TEST_F(Lines, preliminaryModeDrawsNoStraightSolidLineAndNoTwinMark)
{
    TLine line;
    line.setLineAttributes({laTwinQuery});
    line.setLineSlope(lsNeither);
    place(line, {100, 100}, {60, 200});
    line.Draw(fCanvas, oScreen, true);
    EXPECT_TRUE(fCanvas.records().empty());

    // The same line in full mode shows that the empty record above came from the preliminary flag
    // and not from how the line was set up.
    line.Draw(fCanvas, oScreen, false);
    EXPECT_EQ(segments(), (Segments{{{100, 100}, {60, 200}}}));
}

TEST_F(Lines, theTwinMarkIsCentredOnTheStartWithItsTopAThirdOfItsHeightBelow)
{
    // Alignment, background mode and font height all differ from what the mark uses, so the checks
    // at the end can tell whether Draw put them back.
    fCanvas.setTextAlign(taLeft | taBaseline);
    fCanvas.setBkMode(bkOpaque);
    fCanvas.font().Height = -11;
    TLine line;
    line.setLineAttributes({laTwinQuery});
    line.setLineSlope(lsNeither);
    place(line, {100, 100}, {60, 200});
    line.Draw(fCanvas, oScreen, false);
    const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("?"));
    EXPECT_EQ(texts[0].font.Height, 40); // SeparationUnits x 4 div 30
    // A third of the height is 40 div 3 = 13, so the top is at 100 + 13. The x is that of the
    // start, although the line leads away to x 60.
    EXPECT_EQ(texts[0].points.at(0), (TPoint{100, 113}));
    EXPECT_EQ(texts[0].textAlign, taCenter | taTop);
    EXPECT_EQ(texts[0].bkMode, bkTransparent);
    EXPECT_EQ(texts[0].rect.Top, 113);
    EXPECT_EQ((texts[0].rect.Left + texts[0].rect.Right) / 2, 100);
    EXPECT_EQ(fCanvas.textAlign(), taLeft | taBaseline);
    EXPECT_EQ(fCanvas.bkMode(), bkOpaque);
    EXPECT_EQ(fCanvas.font().Height, -11);
}

TEST_F(Lines, unknownParentsAloneDrawOnlyTheQuestionMarkAboveTheStart)
{
    fCanvas.setTextAlign(taCenter | taBottom);
    TLine line;
    line.setLineAttributes({laNoParentInfo});
    // Name, reason and name switch are all set, so the single record shows that this flag on its
    // own holds back the labels as well as the line.
    line.setName(QStringLiteral("Ann"));
    line.setNoIssueReason(QStringLiteral("why"));
    fSettings.setDrawingControls({dcShowMarriageNames});
    place(line, {100, 100}, {200, 100});
    line.Draw(fCanvas, oScreen, false);
    ASSERT_EQ(fCanvas.records().size(), 1u);
    const TCanvasRecord &mark = fCanvas.records()[0];
    EXPECT_EQ(mark.text, QStringLiteral("?"));
    EXPECT_EQ(mark.font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(mark.font.Height, 20);
    EXPECT_EQ(mark.bkMode, bkTransparent);
    // 13 x 24 at height 20: centred on x = 100, bottom on y = 100.
    EXPECT_EQ(mark.rect, (TRect{94, 76, 107, 100}));
    EXPECT_EQ(fCanvas.textAlign(), taCenter | taBottom);

    // With another flag it is an ordinary line.
    fCanvas.clearRecords();
    line.setLineAttributes({laNoParentInfo, laTwinQuery});
    line.setNoIssueReason({});
    line.setName({});
    line.Draw(fCanvas, oScreen, false);
    EXPECT_EQ(segments(), (Segments{{{100, 100}, {200, 100}}}));
}

// Each label hangs by its bottom centre from the midpoint (100,100). The first stands 3 pixels
// above the line at 97, the name at 97 - 20 - 3 = 74, the comment at 74 - 24 = 50. The two steps
// are reckoned differently, one from the font height and one from the height of the text.
TEST_F(Lines, labelsStackKinshipNameAndCommentAboveTheMidpoint)
{
    fSettings.setDrawingControls({dcShowKinship, dcShowMarriageNames, dcShowRelComment});
    fCanvas.setTextAlign(taLeft | taTop);
    TLine line;
    line.setKinship(0.0625);
    line.setName(QStringLiteral("Smith"));
    line.setComment(QStringLiteral("met 1990"));
    place(line, {0, 100}, {200, 100});
    line.Draw(fCanvas, oScreen, false);
    const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 3u);
    // Kinship is written with five decimals, padded with zeros.
    EXPECT_EQ(texts[0].text, QStringLiteral("0.06250"));
    EXPECT_EQ(texts[0].points.at(0), (TPoint{100, 97}));
    EXPECT_EQ(texts[1].text, QStringLiteral("Smith"));
    EXPECT_EQ(texts[1].points.at(0), (TPoint{100, 74})); // one font height (20) plus 3 higher
    EXPECT_EQ(texts[2].text, QStringLiteral("met 1990"));
    EXPECT_EQ(texts[2].points.at(0), (TPoint{100, 50})); // the comment's height (24) higher
    for (const TCanvasRecord &t : texts) {
        EXPECT_EQ(t.textAlign, taCenter | taBottom);
        EXPECT_EQ(t.bkMode, bkTransparent);
        EXPECT_EQ(t.font.Name, QStringLiteral("Tahoma"));
        EXPECT_EQ(t.font.Height, 20);
        EXPECT_EQ(t.font.Orientation, 0);
    }
    EXPECT_EQ(fCanvas.textAlign(), taLeft | taTop);
    EXPECT_EQ(segments().size(), 1u);
}

// Orientation is in tenths of a degree, positive counterclockwise, while y grows downwards, so the
// sign is turned round: a fall of 100 over 100 is 45 degrees and gives -450. The angle is cut to
// whole degrees before the factor of ten, so the rising line gets 260 and not 265.
TEST_F(Lines, labelsFollowTheirSwitchesAndTurnAlongSlopedLines)
{
    struct Case
    {
        const char *what;
        TDrawingControls controls;
        eLineSlopes slope;
        TPoint finish;
        QStringList texts;
        int orientation;
    };
    const Case cases[] = {
        {"names only", {dcShowMarriageNames}, lsHorizontal, {200, 0}, {"Smith"}, 0},
        {"comments only", {dcShowRelComment}, lsHorizontal, {200, 0}, {"met 1990"}, 0},
        {"no switch", {}, lsHorizontal, {200, 0}, {}, 0},
        // Falling to the right by 45 degrees: turned clockwise on the screen.
        {"falling", {dcShowMarriageNames}, lsNeither, {100, 100}, {"Smith"}, -450},
        // Rising: atan(-0.5) is -26.57 degrees, truncated to -26.
        {"rising", {dcShowMarriageNames}, lsNeither, {100, -50}, {"Smith"}, 260},
        {"vertical stays upright", {dcShowMarriageNames}, lsVertical, {0, 100}, {"Smith"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fSettings.setDrawingControls(c.controls);
        fCanvas.clearRecords();
        fCanvas.font().Orientation = 0;
        TLine line;
        line.setName(QStringLiteral("Smith"));
        line.setComment(QStringLiteral("met 1990"));
        line.setKinship(0.25); // kinship is off in every case
        line.setLineSlope(c.slope);
        place(line, {0, 0}, c.finish);
        line.Draw(fCanvas, oScreen, false);
        QStringList written;
        for (const TCanvasRecord &t : fCanvas.recordsOf(TCanvasOp::TextOut)) {
            written << t.text;
            EXPECT_EQ(t.font.Orientation, c.orientation);
        }
        // Comparing the whole list also covers the case without switches, where the loop above
        // never runs.
        EXPECT_EQ(written, c.texts);
        EXPECT_EQ(fCanvas.font().Orientation, 0);
    }
}

// The reason needs no label switch, as the fixture leaves them all off. Its top lies on the
// midpoint itself, (0 + 60) / 2 and (100 + 140) / 2, without the 3 pixels the labels above a line
// get.
TEST_F(Lines, theNoIssueReasonHangsBelowTheMidpoint)
{
    TLine line;
    line.setNoIssueReason(QStringLiteral("infertile"));
    place(line, {0, 100}, {60, 140});
    // The slope may follow the ends here, because the line is not selectable and has no hit
    // rectangle to work out.
    line.setLineSlope(lsNeither);
    line.Draw(fCanvas, oScreen, false);
    const auto texts = fCanvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("infertile"));
    EXPECT_EQ(texts[0].points.at(0), (TPoint{30, 120}));
    EXPECT_EQ(texts[0].textAlign, taCenter | taTop);
    EXPECT_EQ(texts[0].font.Height, 18); // symRadius div 8
}

// Draw hands over the ends, the partnership number and the colour, which is what drawLineCrossings
// has to go on when it draws the line later and then empties the list. Drawing again before that
// adds a second item, since duplicates are not looked for.
TEST_F(Lines, aSolidHorizontalLineCheckingCrossingsIsLeftToTheCrossingsList)
{
    TLine line;
    line.setCheckCrossing(true);
    line.setRelationshipID(7);
    line.setColour(clRed);
    line.setLineAttributes({laTwinQuery});
    place(line, {10, 50}, {90, 50});
    line.Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::LineTo).empty());
    ASSERT_EQ(crossingsList().size(), 1u);
    EXPECT_EQ(crossingsList()[0].lineRect, (TRect{10, 50, 90, 50}));
    EXPECT_EQ(crossingsList()[0].relationshipID, 7);
    EXPECT_EQ(crossingsList()[0].colour, clRed);
    // The twin mark is still written.
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::TextOut).size(), 1u);
    line.Draw(fCanvas, oScreen, false);
    EXPECT_EQ(crossingsList().size(), 2u); // one item per drawing

    // Dashed or not horizontal: drawn at once, nothing deferred.
    fCrossings->clear();
    TLine dotted;
    dotted.setCheckCrossing(true);
    dotted.setLineAttributes({laDotted});
    place(dotted, {10, 50}, {90, 50});
    dotted.Draw(fCanvas, oScreen, false);
    TLine vertical;
    vertical.setCheckCrossing(true);
    vertical.setLineSlope(lsVertical);
    place(vertical, {10, 50}, {10, 90});
    vertical.Draw(fCanvas, oScreen, false);
    EXPECT_TRUE(crossingsList().empty());
}

// hasMoved rewrites the delta it is given to the part it accepts. A descent line keeps only x and
// a sibship line only y, each held within its limits, while a partner line lets both through.
TEST_F(Lines, dragsAreClampedByTheKindOfLine)
{
    TLine descent;
    descent.setLineRelationshipType(rlDescent);
    place(descent, {100, 40}, {100, 80});
    descent.setLimits(50, 150, 0, 0);
    descent.startMove(fCanvas);
    TPoint delta{80, 20};
    descent.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{50, 0})); // stops exactly on the right limit
    // The delta counts from the start of the drag and not from the last call: 100 - 70 = 30 lies
    // left of the limit 50, so 50 pixels are accepted.
    delta = {-70, 5};
    descent.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{-50, 0})); // and on the left one
    descent.endMove(fCanvas, delta);
    EXPECT_EQ(descent.start(), (TPoint{50, 40}));
    EXPECT_EQ(descent.finish(), (TPoint{50, 80}));

    TLine sib;
    sib.setLineRelationshipType(rlSib);
    place(sib, {0, 100}, {200, 100});
    sib.setLimits(0, 0, 40, 120);
    sib.startMove(fCanvas);
    EXPECT_EQ(sib.originalY(), 100);
    delta = {5, 10};
    sib.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{0, 10}));
    // 100 + 30 = 130 is past the bottom limit of 120. Unlike the other limits, this one does not
    // pull the line to the edge but gives back the last accepted delta.
    delta = {0, 30}; // past the bottom: stays at its last accepted place
    sib.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{0, 10}));
    EXPECT_EQ(sib.acceptedDelta(), (TPoint{0, 10}));
    sib.endMove(fCanvas, delta);
    EXPECT_EQ(sib.start(), (TPoint{0, 110}));
    EXPECT_EQ(sib.finish(), (TPoint{200, 110}));

    // The second drag starts from the new height 110, so the top limit 40 is reached at -70.
    sib.startMove(fCanvas);
    delta = {0, -90}; // above the top: exactly on it
    sib.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{0, -70}));
    sib.endMove(fCanvas, delta);
    EXPECT_EQ(sib.start().Y, 40);

    TLine partner;
    partner.setLineRelationshipType(rlPartner);
    place(partner, {0, 100}, {200, 100});
    // Limits of zero would pin a line that obeyed them; the unchanged delta shows that a partner
    // line does not.
    partner.setLimits(0, 0, 0, 0);
    partner.startMove(fCanvas);
    delta = {33, 44};
    partner.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{33, 44}));
    partner.endMove(fCanvas, delta);
    // The accepted delta does not shift a partner line's ends, in contrast to the two kinds above.
    EXPECT_EQ(partner.start(), (TPoint{0, 100}));
    EXPECT_EQ(partner.finish(), (TPoint{200, 100}));
}

// With nothing accepted yet in this drag, the place to fall back on is the start: 100 + 50 passes
// 120, so the delta becomes zero rather than 20.
TEST_F(Lines, aSibshipDragPastTheBottomAtOnceStaysWhereItWas)
{
    TLine sib;
    sib.setLineRelationshipType(rlSib);
    place(sib, {0, 100}, {200, 100});
    sib.setLimits(0, 0, 40, 120);
    sib.startMove(fCanvas);
    TPoint delta{0, 50};
    sib.hasMoved(fCanvas, delta);
    EXPECT_EQ(delta, (TPoint{0, 0}));
    sib.endMove(fCanvas, delta);
    EXPECT_EQ(sib.start().Y, 100);
}

} // namespace
