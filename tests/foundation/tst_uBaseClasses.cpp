/*
 * Checks the base behaviour of objects on the drawing: position, anchoring, moving, hit tests,
 * selection outline and dragging, then the drawing origin and the lists that hold such objects.
 * Objects take the separation unit from the settings put in place by the fixture, and screen
 * coordinates from a drawing origin shared by the whole program. Tests that touch the origin must
 * therefore put it back. Drawing goes to a recording canvas where the calls matter and to a real
 * image where the pixels do. The list tests count destructions to show who owns an object.
 */
#include "TRecordingCanvas.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Every test starts with the origin and extent at (0, 0) and settings whose
// separation unit is 25 tenths of a pixel (scale 1 at 254 pixels per inch makes
// a stored value its own pixel count).
class ScreenObjects : public ::testing::Test
{
protected:
    ScreenObjects()
    {
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(25);
        setDrawingOrigin(0, 0);
        setDrawingExtent(0, 0);
    }
    ~ScreenObjects() override
    {
        // The origin and extent outlive the test, so they are cleared here as well for tests that
        // do not use this fixture.
        setDrawingOrigin(0, 0);
        setDrawingExtent(0, 0);
    }

    TViewAttributes fSettings{nullptr};
    // Makes fSettings the instance that the screen objects find, since they are built without
    // being given one. Declared after fSettings, it is destroyed first and never refers to
    // settings that are gone.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

TEST_F(ScreenObjects, newObjectHasTheDefaults)
{
    TScreenObject object;
    EXPECT_TRUE(object.visible());
    // A zero rectangle marks an object that has not been drawn yet; the rubber band test further
    // down counts on it.
    EXPECT_TRUE(object.objectRect().isZero());
    EXPECT_EQ(object.position(), (TPoint{0, 0}));
    EXPECT_EQ(object.anchorToSymbol(), -1);
    EXPECT_EQ(object.anchorXDev(), 0);
    EXPECT_EQ(object.anchorYDev(), 0);
    EXPECT_EQ(object.PedigreeDBID(), -1);
    EXPECT_EQ(object.isSelected(), notSelected);
    EXPECT_FALSE(object.isAnchored());
    EXPECT_TRUE(object.performDblClick(true));
}

// A deviation of 0 on either axis means not anchored, whatever the other one holds. The sign does
// not matter: 3 and -4 are anchored.
TEST_F(ScreenObjects, anchoredOnlyWithBothDeviations)
{
    TScreenObject object;
    object.setAnchorXDev(0);
    object.setAnchorYDev(12);
    EXPECT_FALSE(object.isAnchored());
    object.setAnchorXDev(3);
    object.setAnchorYDev(-4);
    EXPECT_TRUE(object.isAnchored());
    object.setAnchorYDev(0);
    EXPECT_FALSE(object.isAnchored());
}

TEST_F(ScreenObjects, screenPositionSubtractsTheOriginAndWritingEmptiesTheRectangle)
{
    TScreenObject object;
    object.setObjectRect({10, 10, 50, 50});
    setDrawingOrigin(40, 0);
    // The setter takes a drawing coordinate and the getter gives a screen one: 150 is stored, and
    // with the origin at 40 pX returns 110. The rectangle belonged to the old place, so it is
    // emptied until the next draw sets it.
    object.setPX(150);
    EXPECT_EQ(object.pX(), 110);
    EXPECT_EQ(object.position().X, 150);
    EXPECT_TRUE(object.objectRect().isZero());

    // The rectangle has to be filled again, since setPX emptied it and the check after setPY would
    // otherwise pass by itself.
    object.setObjectRect({10, 10, 50, 50});
    setDrawingOrigin(40, 30);
    object.setPY(100);
    EXPECT_EQ(object.pY(), 70);
    EXPECT_EQ(object.pX(), 110);
    EXPECT_TRUE(object.objectRect().isZero());
}

TEST_F(ScreenObjects, copyPositionKeepsTheStartingPoint)
{
    TScreenObject object;
    object.setPosition({12, 34});
    // Takes a snapshot: the later setPosition must leave originalPosition at the point held at
    // this moment.
    object.copyPosition();
    object.setPosition({50, 60});
    EXPECT_EQ(object.originalPosition(), (TPoint{12, 34}));
}

struct MoveCase
{
    const char *name;
    eDirections direction;
    int count;
    TPoint shift;
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the raw bytes.
void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

// Separation units 25: count x 25 div 10 pixels.
const MoveCase kMoves[] = {
    {"upThree", dUp, 3, {0, -7}},
    {"downOne", dDown, 1, {0, 2}},
    {"leftFour", dLeft, 4, {-10, 0}},
    {"rightTwo", dRight, 2, {5, 0}},
    {"none", dNone, 5, {0, 0}},
    {"leftMinusThreeTruncatesTowardZero", dLeft, -3, {7, 0}},
};

class ScreenObjectMove : public ScreenObjects, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(ScreenObjectMove, movesRectangleAndPositionBySeparationSteps)
{
    TScreenObject object;
    object.setPosition({100, 200});
    object.setObjectRect({90, 190, 110, 210});
    // The count is multiplied before the division: 3 steps give 75 div 10 = 7 pixels, not 3 times
    // 2. For -3 steps to the left, -75 div 10 truncates to -7, and subtracting that moves the
    // object 7 to the right; rounding down would give 8.
    object.move(GetParam().direction, GetParam().count);
    const TPoint s = GetParam().shift;
    EXPECT_EQ(object.position(), (TPoint{100 + s.X, 200 + s.Y}));
    EXPECT_EQ(object.objectRect(), offsetRect({90, 190, 110, 210}, s.X, s.Y));
}

// The case name becomes part of the test name, so it must be unique within the table and hold
// letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(Directions,
                         ScreenObjectMove,
                         ::testing::ValuesIn(kMoves),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenObjects, moveWithoutASeparationUnitStaysPut)
{
    // With a unit of 0 the step is 3 x 0 div 10 = 0, so a direction and a count alone do not move
    // the object.
    fSettings.setSeparationUnits(0);
    TScreenObject object;
    object.setPosition({100, 200});
    object.move(dRight, 3);
    EXPECT_EQ(object.position(), (TPoint{100, 200}));
}

TEST_F(ScreenObjects, calculatedPositionSpansSeparationFractions)
{
    TScreenObject object;
    object.setPosition({100, 50});
    EXPECT_EQ(object.calculatedPosition(), (TRect{100, 50, 105, 51}));
}

TEST_F(ScreenObjects, shiftingTheOriginStopsAtTheExtentAndReturnsTheRestBelowZero)
{
    setDrawingOrigin(20, 0);
    setDrawingExtent(1000, 300);
    // Starts with values that no result has, to show that both fields are written even when
    // nothing is left over.
    TPoint rest{99, 99};
    // Across, 20 - 30 is -10: the origin stops at 0 and the 10 it could not go comes back as a
    // positive rest. Down, 0 + 500 stops at the extent of 300, and the 200 beyond it are not
    // reported.
    shiftDrawingOrigin(-30, 500, rest);
    EXPECT_EQ(drawingOrigin(), (TPoint{0, 300}));
    EXPECT_EQ(rest, (TPoint{10, 0}));

    // Now the vertical axis goes below zero: 300 - 320 leaves the origin at 0 and a rest of 20.
    // The rest of 10 from the call before is overwritten, not added to.
    shiftDrawingOrigin(5, -320, rest);
    EXPECT_EQ(drawingOrigin(), (TPoint{5, 0}));
    EXPECT_EQ(rest, (TPoint{0, 20}));

    shiftDrawingOrigin(2000, 0, rest);
    EXPECT_EQ(drawingOrigin(), (TPoint{1000, 0}));
    EXPECT_EQ(rest, (TPoint{0, 0}));
    EXPECT_EQ(drawingExtent(), (TPoint{1000, 300}));
}

struct HitCase
{
    const char *name;
    TPoint point;
    bool over;
};

void PrintTo(const HitCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rectangle (10, 20, 30, 40): left and top inside, right and bottom outside.
const HitCase kHits[] = {
    {"topLeftCorner", {10, 20}, true},
    {"lastPixelInside", {29, 39}, true},
    {"rightEdge", {30, 39}, false},
    {"bottomEdge", {29, 40}, false},
    {"leftOfLeftEdge", {9, 25}, false},
    {"aboveTopEdge", {15, 19}, false},
};

class ScreenObjectHit : public ScreenObjects, public ::testing::WithParamInterface<HitCase>
{
};

// Because right and bottom lie outside, two rectangles that share an edge do not both claim the
// mouse there.
TEST_P(ScreenObjectHit, mouseIsOverInsideLeftAndTopEdgesOnly)
{
    TScreenObject object;
    object.setObjectRect({10, 20, 30, 40});
    EXPECT_EQ(object.mouseIsOver(GetParam().point), GetParam().over);
}

INSTANTIATE_TEST_SUITE_P(Edges, ScreenObjectHit, ::testing::ValuesIn(kHits), [](const auto &info) {
    return std::string(info.param.name);
});

struct InRectCase
{
    const char *name;
    TRect object;
    TRect band;
    bool inRect;
};

void PrintTo(const InRectCase &c, std::ostream *os)
{
    *os << c.name;
}

// Unlike the mouse test, edges count here: a band that starts at 20 meets an object that ends at
// 20, and one that starts at 21 misses it. A zero rectangle is never met in these cases, even when
// the band covers the corner it lies in, so undrawn objects are not picked up.
const InRectCase kInRect[] = {
    {"overlapping", {10, 10, 20, 20}, {15, 15, 40, 40}, true},
    {"bandInsideObject", {10, 10, 50, 50}, {20, 20, 30, 30}, true},
    {"touchingRightEdge", {10, 10, 20, 20}, {20, 10, 30, 20}, true},
    {"touchingBottomEdge", {10, 10, 20, 20}, {0, 20, 30, 25}, true},
    {"oneColumnApart", {10, 10, 20, 20}, {21, 10, 30, 20}, false},
    {"below", {10, 10, 20, 20}, {10, 21, 20, 30}, false},
    {"undrawnObjectAtTheCorner", {0, 0, 0, 0}, {-5, -5, 5, 5}, false},
    {"undrawnObjectElsewhere", {0, 0, 0, 0}, {5, 5, 15, 15}, false},
};

class ScreenObjectInRect : public ScreenObjects, public ::testing::WithParamInterface<InRectCase>
{
};

TEST_P(ScreenObjectInRect, meetsTheRubberBand)
{
    TScreenObject object;
    object.setObjectRect(GetParam().object);
    EXPECT_EQ(object.isInRect(GetParam().band), GetParam().inRect);
}

INSTANTIATE_TEST_SUITE_P(Bands,
                         ScreenObjectInRect,
                         ::testing::ValuesIn(kInRect),
                         [](const auto &info) { return std::string(info.param.name); });

struct SelectionCase
{
    const char *name;
    eSelectionStates state;
    eOutput output;
    bool visible;
    // Doubles as the expected result: clNone tells the test to demand an empty record instead of
    // comparing a colour.
    TColor colour; // clNone: no rectangle
};

void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

// The colours are tried on screen, then the primary state is repeated hidden and on each other
// output, where the selection must not show up.
const SelectionCase kSelections[] = {
    {"primaryOnScreenIsRed", ssPrimary, oScreen, true, clRed},
    {"secondaryOnScreenIsMaroon", ssSecondary, oScreen, true, clMaroon},
    {"draggingOnScreenIsMaroon", ssDragging, oScreen, true, clMaroon},
    {"notSelected", notSelected, oScreen, true, clNone},
    {"hidden", ssPrimary, oScreen, false, clNone},
    {"printer", ssPrimary, oPrinter, true, clNone},
    {"printPreview", ssPrimary, oPrintPreview, true, clNone},
    {"metafile", ssPrimary, oMetafile, true, clNone},
    {"bitmap", ssPrimary, oBitmap, true, clNone},
};

class ScreenObjectSelection : public ScreenObjects,
                              public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(ScreenObjectSelection, drawsTheSelectionRectangleOnScreenOnly)
{
    TScreenObject object;
    object.setObjectRect({10, 20, 30, 40});
    object.setIsSelected(GetParam().state);
    object.setVisible(GetParam().visible);
    TRecordingCanvas canvas;
    // Green is neither of the selection colours, so finding it after Draw shows that the pen was
    // put back.
    canvas.pen().Color = clGreen;
    object.Draw(canvas, GetParam().output, false);
    EXPECT_EQ(canvas.pen().Color, clGreen); // restored
    if (GetParam().colour == clNone) {
        EXPECT_TRUE(canvas.records().empty());
        return;
    }
    ASSERT_EQ(canvas.records().size(), 1u);
    const TCanvasRecord &outline = canvas.records()[0];
    EXPECT_EQ(outline.op, TCanvasOp::Polyline);
    EXPECT_EQ(outline.pen.Color, GetParam().colour);
    // The outline stands 5 pixels off the rectangle on each side: 10, 20, 30, 40 becomes 5, 15,
    // 35, 45. The first point is repeated to close the figure.
    EXPECT_EQ(outline.points, (std::vector<TPoint>{{5, 15}, {35, 15}, {35, 45}, {5, 45}, {5, 15}}));
}

INSTANTIATE_TEST_SUITE_P(States,
                         ScreenObjectSelection,
                         ::testing::ValuesIn(kSelections),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenObjects, dragOutlineFollowsTheOffsetsAndEndMoveShiftsTheObject)
{
    TScreenObject object;
    object.setObjectRect({10, 20, 30, 40});
    object.setPosition({20, 30});
    TRecordingCanvas canvas;
    object.startMove(canvas);
    TPoint first{5, 3};
    // The offset is the whole way from the start of the drag, not the step since the last call:
    // the second outline lies at (7, -2), not at (12, 1).
    object.hasMoved(canvas, first);
    TPoint second{7, -2};
    object.hasMoved(canvas, second);
    // The drag outline follows the rectangle itself, without the margin of the selection outline.
    const auto outlineAt = [](int dx, int dy) {
        const TRect r = offsetRect({10, 20, 30, 40}, dx, dy);
        return std::vector<TPoint>{{r.Left, r.Top},
                                   {r.Right, r.Top},
                                   {r.Right, r.Bottom},
                                   {r.Left, r.Bottom},
                                   {r.Left, r.Top}};
    };
    const auto records = canvas.recordsOf(TCanvasOp::Polyline);
    // One outline from startMove and two from each hasMoved: the former one drawn again, which
    // erases it under an inverting pen, then the new one.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].points, outlineAt(0, 0));
    EXPECT_EQ(records[1].points, outlineAt(0, 0)); // erases the start outline
    EXPECT_EQ(records[2].points, outlineAt(5, 3));
    EXPECT_EQ(records[3].points, outlineAt(5, 3));
    EXPECT_EQ(records[4].points, outlineAt(7, -2));

    canvas.clearRecords();
    // The shift is applied to the object here, not during the drag: 10 + 7 = 17 and 20 - 2 = 18
    // for the rectangle, (27, 28) for the position.
    object.endMove(canvas, second);
    EXPECT_TRUE(canvas.records().empty()); // the outline is the owner's to erase
    EXPECT_EQ(object.objectRect(), (TRect{17, 18, 37, 38}));
    EXPECT_EQ(object.position(), (TPoint{27, 28}));
}

TEST_F(ScreenObjects, dragOutlineInTheErasingModeLeavesNoTrace)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image.copy();
    TScreenObject object;
    object.setObjectRect({10, 10, 30, 25});
    {
        TPainterCanvas canvas(&image);
        // With this pen mode a second drawing of the same line restores the pixels under it. The
        // objects leave the mode to the canvas owner, so the test sets it.
        canvas.pen().Mode = pmNotXor;
        object.startMove(canvas);
        TPoint delta{4, 6};
        object.hasMoved(canvas, delta);
        // The last outline is at the start rectangle plus this offset, from (22, 30) to (42, 45),
        // which is what the closing polyline has to retrace exactly.
        delta = {12, 20};
        object.hasMoved(canvas, delta);
        // Makes sure something was drawn at all; otherwise the final comparison would pass with an
        // empty drag.
        EXPECT_NE(image, before);
        // What the owner of the drag does last: erase the outline where it is.
        canvas.polyline({{22, 30}, {42, 30}, {42, 45}, {22, 45}, {22, 30}});
    }
    EXPECT_EQ(image, before);
}

// ---- Object lists ----

class TCounted : public TScreenObject
{
public:
    explicit TCounted(int &freed)
        : fFreed(freed)
    {}
    // Runs for a delete through a TScreenObject pointer too, so the lists' own deletions are
    // counted.
    ~TCounted() override { ++fFreed; }

private:
    // Refers to the test's counter, which must be declared before the objects and lists so that it
    // is still there when they end.
    int &fFreed;
};

// A draw at an origin of its own leaves the former origin however it ends; scopes nest.
TEST(DrawingOriginScope, putsTheFormerOriginBackOnEveryWayOut)
{
    setDrawingOrigin(7, 9);
    {
        const TDrawingOriginScope kept;
        EXPECT_EQ(drawingOrigin(), (TPoint{7, 9})) << "made without a point, it moves nothing";
        // A plain change inside the scope is undone as well: the scope remembers the origin it
        // found, (7, 9), and restores that whatever happened since.
        setDrawingOrigin(1, 2);
        {
            const TDrawingOriginScope atZero(0, 0);
            EXPECT_EQ(drawingOrigin(), (TPoint{0, 0}));
        }
        // The inner scope returns to (1, 2), the origin when it was made, not to the outermost
        // one.
        EXPECT_EQ(drawingOrigin(), (TPoint{1, 2}));
    }
    EXPECT_EQ(drawingOrigin(), (TPoint{7, 9}));
    // The exception leaves the block without reaching its end, so the origin can come back only
    // through the scope's destructor.
    EXPECT_THROW(
        {
            const TDrawingOriginScope moved(30, 40);
            throw std::runtime_error("the draw failed");
        },
        std::runtime_error);
    EXPECT_EQ(drawingOrigin(), (TPoint{7, 9}));
    // This test has no fixture to clean up after it, so it resets the shared origin itself.
    setDrawingOrigin(0, 0);
}

TEST(ObjectList, owningListFreesWhatItRemovesClearsOrHoldsAtItsEnd)
{
    int freed = 0;
    {
        TScreenObjectList list(true);
        auto first = std::make_unique<TCounted>(freed);
        // Kept because the move below empties first; the pointer stays valid while the list holds
        // the object.
        TScreenObject *a = first.get();
        EXPECT_EQ(list.Add(std::move(first)), 0);
        TScreenObject *b = list.getItem(list.Add(std::make_unique<TCounted>(freed)));
        // Inserting at 0 pushes the others up, which is why a is found at 1 and Remove returns 1.
        list.Insert(0, std::make_unique<TCounted>(freed));
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.IndexOf(a), 1);
        // Frees the object, so a must not be followed from here on.
        EXPECT_EQ(list.Remove(a), 1);
        EXPECT_EQ(freed, 1);
        TScreenObject stranger;
        EXPECT_EQ(list.Remove(&stranger), -1);
        // Extract hands the ownership back to the caller: the list shrinks, but the count of freed
        // objects stays at 1 until taken lets go.
        std::unique_ptr<TScreenObject> taken = list.Extract(b);
        EXPECT_EQ(taken.get(), b);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(freed, 1);
        taken.reset();
        EXPECT_EQ(freed, 2);
        list.Add(std::make_unique<TCounted>(freed));
        list.Clear();
        // Clear freed two objects, the one inserted at 0 and the one just added, on top of the two
        // before.
        EXPECT_EQ(freed, 4);
        list.Add(std::make_unique<TCounted>(freed));
    }
    // The fifth object was still in the list and went with it, so each object made here was freed
    // once.
    EXPECT_EQ(freed, 5);
}

TEST(ObjectList, listThatDoesNotOwnFreesNothing)
{
    int freed = 0;
    // These live on the stack; a list that deleted them would free memory it was never given.
    TCounted a(freed);
    TCounted b(freed);
    {
        TScreenObjectList list(false);
        list.Add(&a);
        list.Insert(0, &b);
        EXPECT_EQ(list.getItem(0), &b);
        EXPECT_EQ(list.Remove(&a), 1);
        list.Add(&a);
        list.Clear();
        list.Add(&b);
    }
    // Read after the list has ended with b still in it, so removal, clearing and the list's own
    // end are covered.
    EXPECT_EQ(freed, 0);
}

TEST(ObjectList, wrongHandOverAndBadIndexesAreRefused)
{
    TScreenObjectList owning(true);
    TScreenObjectList borrowing(false);
    TScreenObject object;
    // A raw pointer hands over no ownership, so an owning list refuses it; a unique_ptr does, so a
    // borrowing list refuses that.
    EXPECT_THROW(owning.Add(&object), std::logic_error);
    EXPECT_THROW(borrowing.Add(std::make_unique<TScreenObject>()), std::logic_error);
    EXPECT_THROW(owning.getItem(0), std::out_of_range);
    EXPECT_THROW(owning.Insert(1, std::make_unique<TScreenObject>()), std::out_of_range);
    EXPECT_THROW(borrowing.Delete(-1), std::out_of_range);
    // A refused call must leave nothing behind in either list.
    EXPECT_EQ(owning.Count(), 0);
    EXPECT_EQ(borrowing.Count(), 0);
}

TEST(SelectedList, clearDeselectsEveryMemberAndFreesNone)
{
    int freed = 0;
    TScreenObjectList objects(true);
    TScreenObject *a = objects.getItem(objects.Add(std::make_unique<TCounted>(freed)));
    TScreenObject *b = objects.getItem(objects.Add(std::make_unique<TCounted>(freed)));
    // Borrows its members from objects, which is declared first and therefore outlives the
    // selection.
    TSelectedList selection;
    EXPECT_FALSE(selection.OwnsObjects());
    a->setIsSelected(ssPrimary);
    b->setIsSelected(ssSecondary);
    selection.Add(a);
    selection.Add(b);
    // Unlike a plain list, this one writes to its members while clearing: it sets each back to
    // notSelected, so they have to be alive at this point.
    selection.Clear();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(a->isSelected(), notSelected);
    EXPECT_EQ(b->isSelected(), notSelected);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(objects.Count(), 2);
}

} // namespace
