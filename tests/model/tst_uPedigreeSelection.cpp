/*
 * These tests drive the selection of a pedigree built by the shared fixture and check its order
 * and each object's mark. In the selection order, the first object is the primary one and symbols
 * or annotations after it are secondary. Tests pick symbols by id, by rubber band or by lasso,
 * then compare the list from selection() with the marks held by the objects themselves. Both must
 * agree, because the pedigree keeps the list while each object keeps its own state.
 */
#include "TSelectionFixture.h"

#include <vector>

namespace {

class PedigreeSelection : public SelectionFixture
{
};

// ---- Questions the editing commands ask ----

TEST_F(PedigreeSelection, aSymbolHasNoParentsOnlyWhenNeitherParentIsKnown)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure inside the loop tells which row caused it.
        const char *name;
        int mum;
        int dad;
        bool expected;
    };
    const Case cases[] = {
        {"no parents", -1, -1, true},
        {"father only", -1, fFamily.peter, false},
        {"mother only", fFamily.mary, -1, false},
        {"both parents", fFamily.mary, fFamily.peter, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both ids are written in every round, so no parent from the row before remains; -1 stands
        // for an unknown parent.
        sym(fFamily.jack)->setMumID(c.mum);
        sym(fFamily.jack)->setDadID(c.dad);
        // Passing false replaces the selection, which leaves Jack alone in it for each row.
        fPedigree.selectSymbol(fFamily.jack, false);
        EXPECT_EQ(fPedigree.SymbolSelectedHasNoParents(), c.expected);
    }
    // Two selected symbols are not asked about.
    sym(fFamily.jack)->setMumID(-1);
    sym(fFamily.jack)->setDadID(-1);
    // Jack still has no parents here, so the false answer below comes only from the second symbol
    // in the selection.
    fPedigree.selectSymbol(fFamily.george, true);
    EXPECT_FALSE(fPedigree.SymbolSelectedHasNoParents());
}

TEST_F(PedigreeSelection, childrenAndMarriagesAreCountedForALoneSelectedSymbol)
{
    fPedigree.selectSymbol(fFamily.mary, false);
    EXPECT_FALSE(fPedigree.SymbolSelectedHasNoChildren());
    EXPECT_TRUE(fPedigree.SymbolSelectedHasOneMarriage());
    fPedigree.selectSymbol(fFamily.jill, false);
    EXPECT_TRUE(fPedigree.SymbolSelectedHasNoChildren());
    EXPECT_FALSE(fPedigree.SymbolSelectedHasOneMarriage());
    // A hidden child still counts as a child.
    sym(fFamily.lily)->setVisible(false);
    fPedigree.selectSymbol(fFamily.rob, false);
    EXPECT_FALSE(fPedigree.SymbolSelectedHasNoChildren());
    // Rob alone gave false just above. With George added the answer turns true, so here a true
    // answer does not prove that one childless symbol is selected; the parents question gives
    // false in the same situation.
    fPedigree.selectSymbol(fFamily.george, true);
    EXPECT_TRUE(fPedigree.SymbolSelectedHasNoChildren());
}

// ---- Selection changes ----

TEST_F(PedigreeSelection, selectingAHiddenSymbolChangesNothingButKeepsThePrimaryFirst)
{
    fPedigree.selectSymbol(fFamily.george, false);
    // A symbol added with true goes to the front: George then Gwen gives the order Gwen, George,
    // with Gwen primary.
    fPedigree.selectSymbol(fFamily.gwen, true);
    sym(fFamily.tom)->setVisible(false);
    // With false this would normally replace the selection, but a hidden symbol is refused before
    // the old selection is dropped.
    fPedigree.selectSymbol(fFamily.tom, false);
    EXPECT_EQ(selection(), (std::vector<TScreenObject *>{sym(fFamily.gwen), sym(fFamily.george)}));
    EXPECT_EQ(sym(fFamily.tom)->isSelected(), notSelected);
    EXPECT_EQ(fPedigree.selectedSymbol(), fFamily.gwen);
}

TEST_F(PedigreeSelection, selectAllTakesTheVisibleSymbolsTheFirstPrimary)
{
    // Hiding the first symbol makes Gwen the first visible one, so she has to become primary and
    // the count falls by one.
    sym(fFamily.george)->setVisible(false);
    fPedigree.selectAll();
    ASSERT_EQ(fPedigree.numSelectedObjects(), fFamily.numIndividuals - 1);
    EXPECT_EQ(fPedigree.getSelection(0), sym(fFamily.gwen));
    EXPECT_EQ(sym(fFamily.gwen)->isSelected(), ssPrimary);
    EXPECT_EQ(sym(fFamily.mary)->isSelected(), ssSecondary);
    EXPECT_EQ(sym(fFamily.george)->isSelected(), notSelected);

    fPedigree.clearSelections();
    // Starting from an empty selection, this picks the first visible symbol, which is Gwen while
    // George is hidden.
    fPedigree.selectFirstSymbol();
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{sym(fFamily.gwen)});
    fPedigree.selectSymbol(fFamily.lily, false);
    // With Lily already selected the call leaves her in place; it only fills an empty selection.
    fPedigree.selectFirstSymbol();
    EXPECT_EQ(fPedigree.selectedSymbol(), fFamily.lily);
}

TEST_F(PedigreeSelection, aSelectionPutAsideComesBackWithTheFirstPrimary)
{
    TAnnotation *note = annotation({0, 0, 10, 10});
    fPedigree.selectSymbol(fFamily.mary, false);
    fPedigree.selectSymbol(fFamily.peter, true);
    // The added band keeps both symbols and puts the note at the end, whereas selectSymbol puts
    // its symbol at the front. The list is Peter, Mary, note.
    fPedigree.checkObjectsSelected(true, {0, 0, 10, 10});
    const std::vector<TScreenObject *> before = selection();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[2], note);

    // Saving also takes the marks off the objects, so they look unselected until the selection is
    // restored.
    fPedigree.saveSelections();
    for (TScreenObject *object : before)
        EXPECT_EQ(object->isSelected(), notSelected);
    // Emptying the current list must not touch the one put aside, or the restore below would have
    // nothing to bring back.
    fPedigree.clearSelections();
    EXPECT_EQ(fPedigree.numSelectedObjects(), 0);

    fPedigree.restoreSelections();
    EXPECT_EQ(selection(), before);
    EXPECT_EQ(before[0]->isSelected(), ssPrimary);
    EXPECT_EQ(before[1]->isSelected(), ssSecondary);
    EXPECT_EQ(before[2]->isSelected(), ssSecondary);
}

// ---- Rubber band and lasso ----

TEST_F(PedigreeSelection, aRubberBandSelectsTheSameObjectsDrawnEitherWay)
{
    TAnnotation *note = annotation({330, 100, 360, 130});
    TAnnotation *farNote = annotation({900, 900, 950, 950});
    // Symbols 2 (x 220..260) to 4 (x 340..380) and the first annotation.
    const TRect forward{230, 90, 350, 150};
    // Left is greater than right and top greater than bottom, as when dragging up and to the left,
    // so the corners must be put in order before testing for overlap.
    const TRect backward{350, 150, 230, 90};
    fPedigree.checkObjectsSelected(false, forward);
    const std::vector<TScreenObject *> first = selection();
    // Passing false starts afresh; an adding band would have taken the same objects out again.
    fPedigree.checkObjectsSelected(false, backward);
    EXPECT_EQ(selection(), first);
    // Overlap is enough: the band ends at x 350, inside symbol 4, which spans 340 to 380. Symbols
    // come before annotations in the list.
    EXPECT_EQ(first,
              (std::vector<TScreenObject *>{
                  sym(fFamily.mary), sym(fFamily.peter), sym(fFamily.tom), note}));
    EXPECT_EQ(sym(fFamily.mary)->isSelected(), ssPrimary);
    EXPECT_EQ(note->isSelected(), ssSecondary);
    EXPECT_EQ(fPedigree.AnnotationSelected(), note);
    EXPECT_EQ(farNote->isSelected(), notSelected);
}

TEST_F(PedigreeSelection, aShiftRubberBandTakesOutWhatWasSelected)
{
    sym(fFamily.peter)->setVisible(false);
    fPedigree.selectSymbol(fFamily.mary, false);
    // Over Mary (selected), Peter (hidden) and Tom.
    fPedigree.checkObjectsSelected(true, {230, 90, 350, 150});
    // The band toggles each visible object it meets: Mary goes out, Tom comes in and, being the
    // only one left, becomes primary.
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{sym(fFamily.tom)});
    EXPECT_EQ(sym(fFamily.mary)->isSelected(), notSelected);
    EXPECT_EQ(sym(fFamily.peter)->isSelected(), notSelected);
    EXPECT_EQ(sym(fFamily.tom)->isSelected(), ssPrimary);
}

TEST_F(PedigreeSelection, aRubberBandOverTheDiseaseKeySelectsIt)
{
    TManifestations &key = diseaseKey({600, 600, 700, 700});
    ASSERT_TRUE(key.visible());
    // The band covers only the lower right quarter of the key, from 650 to 700 both ways, and that
    // is enough.
    fPedigree.checkObjectsSelected(false, {650, 650, 800, 800});
    EXPECT_TRUE(fPedigree.manifestationsSelected());
    EXPECT_EQ(key.isSelected(), ssSecondary);
}

TEST_F(PedigreeSelection, aLassoAddsTheVisibleSymbolsWhoseCentresLieInside)
{
    sym(fFamily.peter)->setVisible(false);
    fPedigree.selectSymbol(fFamily.lily, false);
    // A triangle around the centres of symbols 1 to 3 (x 180, 240, 300; y 120).
    const std::vector<TPoint> lasso{{140, 80}, {340, 80}, {240, 220}};
    // At y 120 the triangle reaches from about x 169 to x 311, so the centres at 180, 240 and 300
    // lie inside.
    fPedigree.SelectSymbolsInPolygon(lasso);
    // Lily stays from before and Gwen and Mary join her; Peter's centre is inside too, but he is
    // hidden.
    EXPECT_EQ(fPedigree.numSymbolsSelected(), 3);
    EXPECT_NE(sym(fFamily.gwen)->isSelected(), notSelected);
    EXPECT_NE(sym(fFamily.mary)->isSelected(), notSelected);
    EXPECT_EQ(sym(fFamily.peter)->isSelected(), notSelected);
    EXPECT_NE(sym(fFamily.lily)->isSelected(), notSelected);
    EXPECT_EQ(sym(fFamily.george)->isSelected(), notSelected);
}

} // namespace
