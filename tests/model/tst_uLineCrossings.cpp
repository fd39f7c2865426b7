#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// SeparationUnits 360 makes the hop radius 27. Three partnerships, numbered by
// their place in the list; partnership 1 is a mother alone at x 50 whose descent
// line runs from y -100 down to 160 (and her child's line from 160 down).
class LineCrossings : public ::testing::Test
{
protected:
    LineCrossings()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setHalfSymWidth(100);
        fSettings.setSeparationUnits(360);
        fSettings.setSibLineHt(40);
        fSettings.setDrawingControls({});
        setDrawingOrigin(0, 0);
        for (int i = 0; i < 3; ++i) {
            fCouples.push_back(std::make_unique<TRelationship>());
            fCouples.back()->setRelationshipNum(i);
        }
        fMum.setPX(50); // before the rectangle, which setPX empties
        fMum.setObjectRect({-50, -300, 150, -100});
        fChild.setPX(50);
        fChild.setObjectRect({-50, 200, 150, 400});
        fCouples[1]->setMum(&fMum);
        fCouples[1]->addChild(&fChild);
        fCouples[1]->createLines();
    }

    std::vector<int> moves() const
    {
        std::vector<int> result;
        for (const auto &couple : fCouples)
            result.push_back(couple->sibLineMove());
        return result;
    }

    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TSymbol fMum;
    TSymbol fChild;
    std::vector<std::unique_ptr<TRelationship>> fCouples;
    TRecordingCanvas fCanvas;
};

TEST_F(LineCrossings, anEmptyListDrawsNothing)
{
    EXPECT_FALSE(drawLineCrossings(fCanvas, fCouples));
    EXPECT_TRUE(fCanvas.records().empty());
}

TEST_F(LineCrossings, theNarrowerOfTwoOverlappingSibshipsIsRaised)
{
    struct Item
    {
        TRect rect;
        int id;
    };
    struct Case
    {
        const char *name;
        std::vector<Item> items;
        std::vector<int> moves;
    };
    const std::vector<Case> cases = {
        {"touchingAtOnePoint",
         {{makeRect(0, 500, 300, 500), 0}, {makeRect(300, 500, 400, 500), 2}},
         {0, 0, 5}},
        {"laterOneInside",
         {{makeRect(0, 500, 300, 500), 2}, {makeRect(100, 500, 200, 500), 0}},
         {5, 0, 0}},
        {"equalWidthsRaiseTheEarlier",
         {{makeRect(0, 500, 100, 500), 2}, {makeRect(50, 500, 150, 500), 0}},
         {0, 0, 5}},
        {"apart", {{makeRect(0, 500, 100, 500), 0}, {makeRect(101, 500, 150, 500), 2}}, {0, 0, 0}},
        {"otherHeights",
         {{makeRect(0, 500, 300, 500), 0}, {makeRect(100, 501, 200, 501), 2}},
         {0, 0, 0}},
        {"numberOutsideTheList",
         {{makeRect(0, 500, 300, 500), 0}, {makeRect(100, 500, 200, 500), 7}},
         {0, 0, 0}},
    };
    for (const Case &c : cases) {
        for (const auto &couple : fCouples)
            couple->setSibLineMove(0);
        for (const Item &item : c.items)
            addCrossing(item.rect, item.id, 0);
        EXPECT_TRUE(drawLineCrossings(fCanvas, fCouples)) << c.name;
        EXPECT_EQ(moves(), c.moves) << c.name;
        EXPECT_TRUE(crossingsList().empty()) << c.name;
    }
    // The lines are not laid out again here.
    EXPECT_EQ(fCouples[1]->getLine(0)->lineRelationshipType(), rlDescent);
}

TEST_F(LineCrossings, sibshipsHopOverVerticalLinesOfOtherPartnerships)
{
    ASSERT_EQ(fCouples[1]->getLine(0)->lineSlope(), lsVertical);
    ASSERT_EQ(fCouples[1]->getLine(0)->y0(), -100);
    ASSERT_EQ(fCouples[1]->getLine(0)->y1(), 160);

    addCrossing(makeRect(0, 50, 100, 50), 0, 0xFF);  // crossed by the descent line at 50
    addCrossing(makeRect(0, 160, 100, 160), 0, 0);   // the descent line ends on it: crossed
    addCrossing(makeRect(0, -100, 100, -100), 0, 0); // the descent line starts on it: not crossed
    addCrossing(makeRect(60, 50, 100, 50), 0, 0);    // the line passes beside it
    addCrossing(makeRect(0, 50, 100, 50), 1, 0);     // its own partnership's line: no hop
    EXPECT_TRUE(drawLineCrossings(fCanvas, fCouples));

    std::vector<std::pair<TPoint, TPoint>> segments;
    for (const TCanvasRecord &r : fCanvas.recordsOf(TCanvasOp::LineTo))
        segments.emplace_back(r.points.at(0), r.points.at(1));
    const std::vector<std::pair<TPoint, TPoint>> expected = {
        {{0, 50}, {23, 50}},
        {{77, 50}, {100, 50}},
        {{0, 160}, {23, 160}},
        {{77, 160}, {100, 160}},
        {{0, -100}, {100, -100}},
        {{60, 50}, {100, 50}},
        {{0, 50}, {100, 50}},
    };
    EXPECT_EQ(segments, expected);
    const auto arcs = fCanvas.recordsOf(TCanvasOp::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].rect, makeRect(23, 23, 77, 77));
    EXPECT_EQ(arcs[0].points, (std::vector<TPoint>{{77, 50}, {23, 50}}));
    EXPECT_EQ(arcs[0].pen.Color, TColor(0xFF));
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::LineTo).at(0).pen.Color, TColor(0xFF));
    EXPECT_EQ(fCanvas.pen().Color, clBlack); // put back
    EXPECT_TRUE(crossingsList().empty());
}

TEST_F(LineCrossings, aSlantingDonorLineGetsItsHopWhereItPassesTheSibship)
{
    // Partnership 2: a sperm donor couple whose father's line runs from (300,0)
    // to the child's top at (100,400), passing y 200 at x 200.
    TSymbol mum;
    mum.setPX(500);
    mum.setObjectRect({400, -200, 600, 0});
    TSymbol dad;
    dad.setPX(300);
    dad.setObjectRect({200, -200, 400, 0});
    TSymbol child;
    child.setPX(100);
    child.setObjectRect({0, 400, 200, 600});
    TRelationship &donor = *fCouples[2];
    donor.setMum(&mum);
    donor.setDad(&dad);
    donor.addChild(&child);
    donor.setPartnershipType(ptSpermDonor);
    donor.createLines();
    ASSERT_EQ(donor.numLines(), 2);

    addCrossing(makeRect(150, 200, 250, 200), 0, 0);
    EXPECT_TRUE(drawLineCrossings(fCanvas, fCouples));
    const auto arcs = fCanvas.recordsOf(TCanvasOp::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].rect, makeRect(173, 173, 227, 227));
}

TEST_F(LineCrossings, aCheckedSibshipIsLeftToTheRoutineAndDrawnWithItsHop)
{
    // Partnership 0: a father alone at x 0 with children at -100 and 100; its
    // sibship at y 160 - 40 ... is crossed by partnership 1's descent line at 50.
    TSymbol dad;
    dad.setPX(0);
    dad.setObjectRect({-100, -300, 100, -100});
    TSymbol left;
    left.setPX(-100);
    left.setObjectRect({-200, 150, 0, 350});
    TSymbol right;
    right.setPX(100);
    right.setObjectRect({0, 150, 200, 350});
    TRelationship &couple = *fCouples[0];
    couple.setDad(&dad);
    couple.addChild(&left);
    couple.addChild(&right);
    couple.setCheckForLineCrossing(true);
    couple.Draw(fCanvas, oScreen, nullptr, false);
    ASSERT_EQ(crossingsList().size(), 1u);
    EXPECT_EQ(crossingsList()[0].lineRect, makeRect(-100, 110, 100, 110));

    fCanvas.clearRecords();
    EXPECT_TRUE(drawLineCrossings(fCanvas, fCouples));
    ASSERT_EQ(fCanvas.recordsOf(TCanvasOp::Arc).size(), 1u);
    EXPECT_EQ(fCanvas.recordsOf(TCanvasOp::Arc)[0].rect, makeRect(23, 83, 77, 137));
}

} // namespace

// Each line on the lowest level free where it starts; ends within the margin count as meeting.
TEST(SibshipLevels, linesThatMeetStandOnDifferentLevelsAndNoMoreLevelsThanMeetAtOnePlace)
{
    struct Case
    {
        const char *name;
        std::vector<TSibshipSpan> spans;
        std::vector<int> levels;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"apart", {{0, 100}, {200, 300}}, {0, 0}},
        {"endsWithinTheMargin", {{0, 100}, {114, 200}}, {0, 1}},
        {"endsPastTheMargin", {{0, 100}, {115, 200}}, {0, 0}},
        {"oneOverTheOther", {{100, 200}, {0, 500}}, {1, 0}},
        // Three meet at 150; the fourth takes the level freed after 200.
        {"chained", {{310, 400}, {0, 500}, {100, 200}, {150, 300}}, {1, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sibshipLevels(c.spans, 14), c.levels);
    }
}
