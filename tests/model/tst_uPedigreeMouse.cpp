/*
 * Plays mouse input on a small family and checks what gets selected, moved, stored and opened. A
 * press goes to clickedOnObject, the movement to drawSelection and the drop to endMove, while a
 * right-button release goes to mouseUp; double clicks act on what the click before them selected.
 * The points used are worked out from where the fixture places the symbols, so moving a symbol
 * there means changing them here. Lines are freed and built again with every layout, so a TLine
 * pointer is good only until the next one.
 */
#include "TRecordingCanvas.h"
#include "TSelectionFixture.h"
#include "model/uGeneticMarkers.h"
#include "model/uLines.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Adds lines, a drawn allele and the separate steps of a drag to the selection fixture.
class PedigreeMouse : public SelectionFixture
{
protected:
    /** The partnership of Mary and Peter, with its lines laid out; the twins stand below. */
    TRelationship &layOutMarysFamily()
    {
        // The twins' apex stands right of the descent line, so the sibship line has a length.
        place(fFamily.jack, 320, 300);
        // Both twins are placed below the parents before the lines are made, because createLines
        // works from the positions the symbols have at that moment.
        place(fFamily.jill, 400, 300);
        for (int i = 0; i < fPedigree.numRelationships(); ++i) {
            TRelationship *rel = fPedigree.getRelationship(i);
            // The number is set to the index so that a test can compare it with what
            // relationshipSelected() returns.
            rel->setRelationshipNum(i);
            if (rel->Mum() == sym(fFamily.mary)) {
                rel->createLines();
                return *rel;
            }
        }
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // and some partnership is returned to satisfy the signature.
        ADD_FAILURE() << "no partnership of Mary";
        return *fPedigree.getRelationship(0);
    }

    // Returns the first line of the kind that can be selected, or null if there is none, which
    // callers have to check. The pointer ends with the next createLines().
    static TLine *lineOfKind(const TRelationship &rel, eRelationshipLineTypes kind)
    {
        for (int i = 0; i < rel.numLines(); ++i)
            if (rel.getLine(i)->lineRelationshipType() == kind && rel.getLine(i)->isSelectable)
                return rel.getLine(i);
        return nullptr;
    }

    /** Mary's marker "D1S1" with alleles 5 and 7, allele 2 drawn at (800, 800, 820, 810). */
    TIndMarker &typedMarker()
    {
        // The marker becomes Mary's first, at index 0, and its second allele has the value 7.
        TIndMarker &marker = sym(fFamily.mary)
                                 ->Markers()
                                 .AddMarker(QStringLiteral("D1S1"),
                                            QStringLiteral("1"),
                                            5,
                                            0,
                                            0,
                                            7,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            1,
                                            true);
        // The rectangle is set by hand because nothing is drawn here. Its middle is (810, 805),
        // the point the allele tests click.
        marker.setRect(2, {800, 800, 820, 810});
        return marker;
    }

    // Halves are cut off, so a line from 5 to 6 has its centre at 5.
    static TPoint centre(const TRect &r)
    {
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    // The last argument, true, marks the press that may start a drag; with false the same call
    // acts as the release and narrows the selection. The result tells whether something to drag
    // was hit.
    bool press(const TPoint &pt, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        bool alreadyPresent = false;
        return fPedigree.clickedOnObject(shift, pt, alreadyPresent, true);
    }

    // Only the button matters to these tests, so what mouseUp puts into the other variables is
    // dropped.
    void release(Qt::MouseButton button)
    {
        bool aborting = false;
        int mum = -1;
        int dad = -1;
        fPedigree.mouseUp(aborting, button, Qt::NoModifier, mum, dad);
    }

    /** Drags what a press at `from` took by `delta` and drops it. */
    void drag(const TPoint &from,
              const TPoint &delta,
              Qt::KeyboardModifiers shift,
              bool &reset,
              bool &movedGen)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so the checks
        // after it still run.
        ASSERT_TRUE(press(from, shift));
        // The movement is shown before the drop, as it would be with a real mouse.
        fPedigree.drawSelection(delta);
        bool isALine = false;
        fPedigree.endMove(delta, shift, isALine, reset, movedGen);
    }
};

// ---- Hit test ----

TEST_F(PedigreeMouse, theHitFollowsTheOrderSymbolsBoxesAnnotations)
{
    // Peter (280..320) overlaps Mary (220..260 moved to 250..290); Tom overlaps the key and a
    // note; the note overlaps the key; George is hidden over the far note.
    place(fFamily.mary, 250, 100);
    // Tom covers 480 to 520, the key 400 to 500 and the note 450 to 550. The point (490, 490) lies
    // in all three, while (460, 460) lies only in the key and the note.
    place(fFamily.tom, 480, 480);
    place(fFamily.george, 610, 610);
    sym(fFamily.george)->setVisible(false);
    TManifestations &key = diseaseKey({400, 400, 500, 500});
    TAnnotation *note = annotation({450, 450, 550, 550});
    TAnnotation *farNote = annotation({600, 600, 700, 700});
    // A key that is not visible would make the box cases below say nothing about the order.
    ASSERT_TRUE(key.visible());

    struct Case
    {
        const char *name;
        TPoint pt;
        TScreenObject *expected;
        bool result;
    };
    // Symbols win over boxes and boxes over annotations; among symbols the later one wins. At x =
    // 285 Mary (250 to 290) and Peter (280 to 320) overlap, at 255 there is only Mary.
    const Case cases[] = {
        {"two symbols overlap: the later one", {285, 120}, sym(fFamily.peter), true},
        {"the earlier symbol alone", {255, 120}, sym(fFamily.mary), true},
        {"a symbol over a box and a note", {490, 490}, sym(fFamily.tom), true},
        {"a box", {420, 420}, &key, true},
        {"a box over a note", {460, 460}, &key, true},
        {"a note", {540, 540}, note, true},
        {"a hidden symbol over a note", {620, 620}, farNote, true},
        {"nothing", {900, 900}, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing selected, so the selection afterwards comes from its own
        // click.
        fPedigree.clearSelections();
        EXPECT_EQ(click(c.pt), c.result);
        // A case without an expected object compares with an empty selection.
        const std::vector<TScreenObject *> expected =
            c.expected ? std::vector<TScreenObject *>{c.expected} : std::vector<TScreenObject *>{};
        EXPECT_EQ(selection(), expected);
    }
}

TEST_F(PedigreeMouse, thePointerIsOverTheLastSymbolThere)
{
    place(fFamily.mary, 250, 100);
    int idx = -1;
    EXPECT_TRUE(fPedigree.mouseOverSymbol(idx, 285, 120));
    EXPECT_EQ(idx, fFamily.peter);
    // Set back so that the index left by the hit on Peter cannot be mistaken for a result of the
    // miss.
    idx = -1;
    EXPECT_FALSE(fPedigree.mouseOverSymbol(idx, 900, 900));
    EXPECT_EQ(idx, -1);
}

TEST_F(PedigreeMouse, onlyTheSymbolHitIsMarkedWhereSymbolsOverlap)
{
    place(fFamily.mary, 250, 100);
    // Now three symbols cover x = 285: Mary from 250, Tom from 260 and Peter from 280. Only the
    // last in the family's order may be marked.
    place(fFamily.tom, 260, 100);
    ASSERT_TRUE(press({285, 120}));
    EXPECT_EQ(sym(fFamily.tom)->isSelected(), ssPrimary);
    EXPECT_EQ(sym(fFamily.mary)->isSelected(), notSelected);
    EXPECT_EQ(sym(fFamily.peter)->isSelected(), notSelected);
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{sym(fFamily.tom)});
}

TEST_F(PedigreeMouse, ctrlClicksAddAndRemoveAndAPlainClickLeavesOnlyTheHit)
{
    // These are the centres of symbols 40 wide; Mary, for one, reaches from 220 to 260.
    const TPoint mary{240, 120};
    const TPoint peter{300, 120};
    const TPoint tom{360, 120};
    click(mary);
    click(peter, Qt::ControlModifier);
    click(tom, Qt::ControlModifier);
    EXPECT_EQ(fPedigree.numSymbolsSelected(), 3);
    // The newest selection stands first, at index 0.
    EXPECT_EQ(fPedigree.getSelection(0), sym(fFamily.tom));

    // Ctrl on a symbol already selected takes it out and leaves the other two.
    click(peter, Qt::ControlModifier);
    EXPECT_EQ(sym(fFamily.peter)->isSelected(), notSelected);
    EXPECT_EQ(fPedigree.numSymbolsSelected(), 2);

    // A press on a selected object keeps the selection for a drag; the release leaves it alone.
    bool alreadyPresent = false;
    fPedigree.clickedOnObject(Qt::NoModifier, mary, alreadyPresent, true);
    EXPECT_TRUE(alreadyPresent);
    EXPECT_EQ(fPedigree.numSymbolsSelected(), 2);
    // The same point again, now as the release: without a drag and without Ctrl, the selection
    // shrinks to the object under the pointer.
    fPedigree.clickedOnObject(Qt::NoModifier, mary, alreadyPresent, false);
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{sym(fFamily.mary)});
    EXPECT_EQ(sym(fFamily.tom)->isSelected(), notSelected);
}

TEST_F(PedigreeMouse, anAlleleIsFoundOnlyWithMarkersShownAndSelectsNothing)
{
    typedMarker();
    EXPECT_FALSE(click({810, 805}));
    EXPECT_EQ(fPedigree.SelectedMarkerSym(), nullptr);

    fSettings.setShowGeneticMarkers(true);
    // The click still returns false with the markers shown. The hit can be seen only in the chosen
    // allele, since no object is selected.
    EXPECT_FALSE(click({810, 805}));
    EXPECT_EQ(fPedigree.SelectedMarkerSym(), sym(fFamily.mary));
    // The marker index counts from 0 but the allele number from 1, so this is the second allele of
    // the first marker.
    EXPECT_EQ(fPedigree.selectedMarker(), 0);
    EXPECT_EQ(fPedigree.selectedAllele(), 2);
    EXPECT_EQ(fPedigree.numSelectedObjects(), 0);
}

TEST_F(PedigreeMouse, aTextItemSelectsItsSymbolForAnInPlaceEditAndIsNotDragged)
{
    // Laid out on the grid, well away from the disease key at the top left.
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        sym(i)->setCol(10 + 4 * i);
        sym(i)->setRow(10);
    }
    TRecordingCanvas canvas;
    bool overlaps = false;
    // Text items get their rectangles by being drawn, so there is nothing to click before this
    // call.
    fPedigree.draw(canvas, false, oScreen, 0, overlaps);
    const auto &items = fPedigree.drawingStrings();
    // Items with no width are passed over, since their centre would not be a usable point.
    const auto item = std::find_if(items.begin(), items.end(), [this](const auto &i) {
        return i->symbolID() == fFamily.mary && i->objectRect().Right > i->objectRect().Left;
    });
    ASSERT_NE(item, items.end());
    // The item's position in the list is what the symbol keeps as its selected string.
    const int k = int(item - items.begin());
    const TPoint at = centre((*item)->objectRect());
    int over = -1;
    // Symbols are hit before text, so the point must not lie on one.
    ASSERT_FALSE(fPedigree.mouseOverSymbol(over, at.X, at.Y));

    EXPECT_FALSE(click(at));
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{sym(fFamily.mary)});
    EXPECT_EQ(sym(fFamily.mary)->isSelected(), ssPrimary);
    EXPECT_EQ(sym(fFamily.mary)->SelectedStr(), k);
    // The press on the text reports nothing to drag, so the movement that follows must not show an
    // outline.
    EXPECT_FALSE(press(at));
    fPedigree.drawSelection({10, 10});
    EXPECT_FALSE(fPedigree.dragOutlineShown());

    // The double click starts the edit on the drawing itself; no form is opened.
    EXPECT_TRUE(fPedigree.performDblClick());
    ASSERT_NE(fPedigree.StringEditDetail(), nullptr);
    EXPECT_EQ(fPedigree.StringEditDetail()->ind, fFamily.mary);
    EXPECT_EQ(fPedigree.StringEditDetail()->itemID, (*item)->itemID());
    EXPECT_TRUE(fForms.shown.empty());
    // Ends the edit, so that the null check in the read-only part cannot see a detail left over
    // from here.
    fPedigree.editCompleted(false);

    fPedigree.setIsReadOnlyPedigree(true);
    click(at);
    // The double click still counts as handled, although neither an edit nor a form comes of it.
    EXPECT_TRUE(fPedigree.performDblClick());
    EXPECT_EQ(fPedigree.StringEditDetail(), nullptr) << "a read-only family is not edited";
    EXPECT_TRUE(fForms.shown.empty());
}

// ---- Dragging ----

TEST_F(PedigreeMouse, theDragOutlineIsPaintedOnlyWhileADragIsShown)
{
    TRecordingCanvas canvas;
    click({240, 120});
    fPedigree.drawDragOutlines(canvas);
    EXPECT_TRUE(canvas.records().empty()) << "a click alone shows no outline";

    ASSERT_TRUE(press({240, 120}));
    fPedigree.drawSelection({15, -5});
    EXPECT_TRUE(fPedigree.dragOutlineShown());
    fPedigree.drawDragOutlines(canvas);
    const auto outlines = canvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(outlines.size(), 1u);
    // Mary's rectangle from (220, 100) to (260, 140), moved by (15, -5), gives 235 to 275 and 95
    // to 135. The fifth point repeats the first to close the outline.
    EXPECT_EQ(outlines[0].points,
              (std::vector<TPoint>{{235, 95}, {275, 95}, {275, 135}, {235, 135}, {235, 95}}));
    EXPECT_EQ(canvas.pen(), TPen{}) << "the pen is put back";

    bool isALine = false;
    bool reset = false;
    bool movedGen = false;
    fPedigree.endMove({15, -5}, Qt::NoModifier, isALine, reset, movedGen);
    EXPECT_FALSE(fPedigree.dragOutlineShown());
    // Drops the outline recorded during the drag, so that an empty record means nothing new was
    // painted.
    canvas.clearRecords();
    fPedigree.drawDragOutlines(canvas);
    EXPECT_TRUE(canvas.records().empty());
}

TEST_F(PedigreeMouse, aLoneSymbolDroppedWithShiftAndCtrlRecordsItsGenerationDeviation)
{
    const int unit = fSettings.SeparationUnits();
    // A row is a tenth of the unit. With a unit above 10 a row is longer than 1, so the rounding
    // below cannot carry the drag into a third row.
    ASSERT_GT(unit, 10);
    // Two tenths of the unit, rounded up by adding 9 before the division: a unit of 24 gives 57 /
    // 10 = 5, where plain division would give 4 and fall short of two rows.
    const int twoRows = (2 * unit + 9) / 10;
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const int row = sym(fFamily.tom)->row();
    bool reset = false;
    bool movedGen = false;

    drag({360, 120}, {0, twoRows}, shiftCtrl, reset, movedGen);
    EXPECT_TRUE(reset);
    EXPECT_TRUE(movedGen);
    EXPECT_EQ(sym(fFamily.tom)->row(), row) << "the row stays; the deviation moves it";
    ASSERT_EQ(fPedigree.GenerationDeviationPairs().size(), 1u);
    EXPECT_EQ(fPedigree.GenerationDeviationPairs()[0]->SymID(), fFamily.tom);
    EXPECT_EQ(fPedigree.GenerationDeviationPairs()[0]->Deviation(), 2);
    const auto comments = fWriter.callsTo("refreshPedigreeData");
    ASSERT_EQ(comments.size(), 1u);
    // The deviation is stored with the pedigree's comment, so that is the one field written.
    EXPECT_EQ(comments[0].pedFields, setPedInfo{piComment});
    EXPECT_EQ(fWriter.callsTo("savePosition").size(), 1u);

    // Dragged back the deviation is gone.
    drag({360, 120}, {0, -twoRows}, shiftCtrl, reset, movedGen);
    // The deviations 2 and -2 cancel out, and the entry is removed instead of staying with a 0.
    // The removal is written too, which makes the second refresh.
    EXPECT_TRUE(fPedigree.GenerationDeviationPairs().empty());
    EXPECT_EQ(fWriter.count("refreshPedigreeData"), 2);

    // Without exactly Shift and Ctrl the symbol changes its row and no deviation is made.
    drag({360, 120}, {0, twoRows}, Qt::ShiftModifier, reset, movedGen);
    // Both flags were true after the first drop, so false here shows that endMove sets them each
    // time.
    EXPECT_FALSE(reset);
    EXPECT_FALSE(movedGen);
    // The drop now changes the row itself, by the same two rows that were a deviation before.
    EXPECT_EQ(sym(fFamily.tom)->row(), row + 2);
    EXPECT_TRUE(fPedigree.GenerationDeviationPairs().empty());
}

TEST_F(PedigreeMouse, twoSymbolsDroppedWithShiftAndCtrlMoveAsUsual)
{
    const int unit = fSettings.SeparationUnits();
    const int twoRows = (2 * unit + 9) / 10;
    click({300, 120});
    click({360, 120}, Qt::ControlModifier);
    bool reset = false;
    bool movedGen = false;
    // The press lands on Tom, who is already selected, with Ctrl held. The two positions saved
    // below show that neither symbol dropped out of the selection.
    drag({360, 120}, {0, twoRows}, Qt::ShiftModifier | Qt::ControlModifier, reset, movedGen);
    EXPECT_FALSE(reset);
    EXPECT_TRUE(fPedigree.GenerationDeviationPairs().empty());
    EXPECT_EQ(fWriter.count("savePosition"), 2);
}

// ---- Partnership lines ----

TEST_F(PedigreeMouse, aRightClickOnADescentLineTogglesPossibleAndKeepsTheLine)
{
    TRelationship &rel = layOutMarysFamily();
    TLine *descent = lineOfKind(rel, rlDescent);
    ASSERT_NE(descent, nullptr);
    // The line has to be selected by a press first, because the release acts on the selected line.
    ASSERT_TRUE(press(centre(descent->objectRect())));
    EXPECT_TRUE(fPedigree.lineSelected());
    EXPECT_EQ(fPedigree.relationshipSelected(), rel.relationshipNum());

    release(Qt::RightButton);
    EXPECT_TRUE(rel.isPossibleRelationship());
    // The flag is kept in the partnership and in the family attributes, found by mother and
    // father; both have to change together.
    const TFamAttributes *stored = fPedigree.famAttributes().locate(rel.Mum(), rel.Dad());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->PossibleRelationship());
    const auto saves = fWriter.callsTo("saveRelationship");
    ASSERT_EQ(saves.size(), 1u);
    // Only the changed field is saved, not the whole partnership.
    EXPECT_EQ(saves[0].relFields, setRelInfo{riPossible});
    EXPECT_TRUE(fPedigree.lineSelected());
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{descent});

    release(Qt::RightButton);
    EXPECT_FALSE(rel.isPossibleRelationship());
    // Read through the same pointer as before: the second click changes the existing entry.
    EXPECT_FALSE(stored->PossibleRelationship());
}

TEST_F(PedigreeMouse, aDraggedDescentLineStoresItsOffsetInThePartnershipAndItsAttributes)
{
    TRelationship &rel = layOutMarysFamily();
    TLine *descent = lineOfKind(rel, rlDescent);
    ASSERT_NE(descent, nullptr);
    // Taken before the drag, while the line still lies where it was laid out.
    const TPoint from = centre(descent->objectRect());
    ASSERT_TRUE(press(from));
    // Far right: the line stops on the right partner, the offset at its largest.
    fPedigree.drawSelection({500, 40});
    bool isALine = false;
    bool reset = false;
    bool movedGen = false;
    fPedigree.endMove({500, 40}, Qt::NoModifier, isALine, reset, movedGen);
    EXPECT_TRUE(isALine);
    // The movement of 500 goes far past the partner, so the offset stops at its limit of 1000.
    EXPECT_EQ(rel.descentMove(), 1000);
    const auto saves = fWriter.callsTo("saveRelationship");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].relFields, (setRelInfo{riXShift, riYShift}));
    TFamAttributes *entry = fPedigree.famAttributes().locate(rel.Mum(), rel.Dad());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->descentMoved(), 1000);
    // A drop lets go of the line, whereas the right click keeps it selected.
    EXPECT_FALSE(fPedigree.lineSelected());
    EXPECT_EQ(fPedigree.numSelectedObjects(), 0);
}

TEST_F(PedigreeMouse, aDraggedSibshipLineStoresItsOffsetInThePartnershipAndItsAttributes)
{
    TRelationship &rel = layOutMarysFamily();
    TLine *sibship = lineOfKind(rel, rlSib);
    ASSERT_NE(sibship, nullptr);
    const int lineWidth = fSettings.relLineWidth();
    // The offset is counted in line widths, so a width of 0 would turn the drag below into no
    // vertical movement at all.
    ASSERT_GT(lineWidth, 0);
    ASSERT_TRUE(press(centre(sibship->objectRect())));
    fPedigree.drawSelection({40, -2 * lineWidth});
    bool isALine = false;
    bool reset = false;
    bool movedGen = false;
    fPedigree.endMove({40, -2 * lineWidth}, Qt::NoModifier, isALine, reset, movedGen);
    EXPECT_TRUE(isALine);
    // Moving up by two line widths gives +2: up is negative on the screen but positive in the
    // offset. The 40 sideways does not enter into it.
    EXPECT_EQ(rel.sibLineMove(), 2);
    const auto saves = fWriter.callsTo("saveRelationship");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].relFields, (setRelInfo{riXShift, riYShift}));
    TFamAttributes *entry = fPedigree.famAttributes().locate(rel.Mum(), rel.Dad());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sibLineMoved(), 2);
}

TEST_F(PedigreeMouse, aSelectedLineLaidOutAnewIsReplacedInTheSelectionAndTheDrag)
{
    TRelationship &rel = layOutMarysFamily();
    TLine *descent = lineOfKind(rel, rlDescent);
    ASSERT_NE(descent, nullptr);
    ASSERT_TRUE(press(centre(descent->objectRect())));
    // Leaves a drag in progress, with a movement that the replacement line has to take over.
    fPedigree.drawSelection({8, 0});

    // A repaint lays every line out anew, freeing the selected one.
    rel.createLines();
    // Has to follow the new layout at once, since the selection still points to the freed line
    // until then. The variable descent is not used again for the same reason.
    fPedigree.keepSelectedLine();
    TLine *fresh = lineOfKind(rel, rlDescent);
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{fresh});
    EXPECT_EQ(fresh->isSelected(), ssSecondary);
    // The movement already accepted is carried over, so the outline does not jump back in the
    // middle of a drag.
    EXPECT_EQ(fresh->acceptedDelta(), (TPoint{8, 0}));

    TRecordingCanvas canvas;
    fPedigree.drawDragOutlines(canvas);
    EXPECT_EQ(canvas.recordsOf(TCanvasOp::Polyline).size(), 1u);
    fPedigree.clearSelections();
    EXPECT_EQ(fresh->isSelected(), notSelected);
}

TEST_F(PedigreeMouse, aLineLeftSelectedIsReplacedByItsSuccessorWhenTheFamilyIsDrawn)
{
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        sym(i)->setCol(10 + 4 * i);
        // The twins go ten rows below the others, which leaves room for a descent line to click.
        sym(i)->setRow(i == fFamily.jack || i == fFamily.jill ? 20 : 10);
    }
    TRecordingCanvas canvas;
    bool overlaps = false;
    fPedigree.draw(canvas, false, oScreen, 0, overlaps);
    // The partnership survives a redraw and can be kept; its lines have to be looked up again each
    // time.
    TRelationship *rel = nullptr;
    for (int i = 0; i < fPedigree.numRelationships(); ++i)
        if (fPedigree.getRelationship(i)->Mum() == sym(fFamily.mary))
            rel = fPedigree.getRelationship(i);
    ASSERT_NE(rel, nullptr);
    TLine *descent = lineOfKind(*rel, rlDescent);
    ASSERT_NE(descent, nullptr);
    ASSERT_TRUE(press(centre(descent->objectRect())));
    release(Qt::RightButton);

    // Here drawing the family does the replacement by itself, without a call to
    // keepSelectedLine().
    fPedigree.draw(canvas, false, oScreen, 0, overlaps);
    // The successor is not compared with the old pointer, because new memory may well get the
    // freed address.
    TLine *successor = lineOfKind(*rel, rlDescent);
    EXPECT_EQ(selection(), std::vector<TScreenObject *>{successor});
    EXPECT_NE(successor->isSelected(), notSelected);
    // Freeing the objects must empty the selection too, or it would be left pointing to lines that
    // are gone.
    fPedigree.FreeObjects();
    EXPECT_EQ(fPedigree.numSelectedObjects(), 0);
}

// ---- Double click ----

TEST_F(PedigreeMouse, aDoubleClickOpensWhatTheObjectOffersReadOnlyWhenTheFamilyIs)
{
    TManifestations &key = diseaseKey({600, 600, 700, 700});
    // The forms open in both passes; the read-only state changes how the individual's form is
    // shown, not whether it appears.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read only" : "may write");
        fPedigree.setIsReadOnlyPedigree(readOnly);
        fForms.shown.clear();

        click({240, 120});
        EXPECT_TRUE(fPedigree.performDblClick());
        ASSERT_EQ(fForms.shown.size(), 1u);
        EXPECT_EQ(fForms.shown[0].form, "individual");
        EXPECT_EQ(fForms.shown[0].symbol, sym(fFamily.mary));
        EXPECT_EQ(fForms.shown[0].readOnly, readOnly);

        click(centre(key.objectRect()));
        EXPECT_TRUE(fPedigree.performDblClick());
        ASSERT_EQ(fForms.shown.size(), 2u);
        EXPECT_EQ(fForms.shown[1].form, "colours");
        EXPECT_EQ(fForms.shown[1].pedigree, &fPedigree);
        EXPECT_TRUE(fForms.shown[1].isUser);
    }
    fPedigree.clearSelections();
    EXPECT_FALSE(fPedigree.performDblClick()) << "nothing selected: the window adds a note";
}

TEST_F(PedigreeMouse, aDoubleClickedAnnotationIsWrittenOrDeletedAsItsEditorLeavesIt)
{
    struct Case
    {
        const char *name;
        int result;
        QByteArray text;
        bool readOnly;
        const char *write; // the writer call expected, or nullptr
        bool removed;
    };
    // The editor's result decides: 1 saves, 3 deletes and 2 cancels. In the last case a result of
    // 1 with new text must still write nothing, because the family is read-only.
    const Case cases[] = {
        {"saved", 1, QByteArray("{\\rtf1 changed}"), false, "savePedigreeObject", false},
        {"deleted", 3, QByteArray(), false, "DeleteAnnotation", true},
        {"cancelled", 2, QByteArray(), false, nullptr, false},
        {"read only", 1, QByteArray("{\\rtf1 changed}"), true, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fWriter.clear();
        fPedigree.setIsReadOnlyPedigree(c.readOnly);
        TAnnotation *note = annotation({600, 600, 700, 700});
        // Counted after the note is added, so a deletion shows as one less.
        const int notes = fPedigree.numAnnotations();
        fEditor.result = c.result;
        fEditor.newText = c.text;
        click({650, 650});
        EXPECT_TRUE(fPedigree.performDblClick());
        EXPECT_EQ(fEditor.shownReadOnly, c.readOnly);
        if (c.write) {
            ASSERT_EQ(fWriter.calls().size(), 1u);
            EXPECT_EQ(fWriter.calls()[0].operation, c.write);
            // Only the address is compared, since a deleted note can no longer be read.
            EXPECT_EQ(fWriter.calls()[0].screenObject, note);
        } else {
            EXPECT_TRUE(fWriter.calls().empty());
        }
        EXPECT_EQ(fPedigree.numAnnotations(), c.removed ? notes - 1 : notes);
        EXPECT_EQ(fPedigree.numSelectedObjects(), c.removed ? 0 : 1);
        fPedigree.clearSelections();
        // A kept note gets an empty rectangle so that the next case's click hits its own note. A
        // removed one must not be touched.
        if (!c.removed)
            note->setObjectRect({});
    }
}

TEST_F(PedigreeMouse, aDoubleClickedAlleleTakesAWholeNumberUnlessTheFamilyIsReadOnly)
{
    fSettings.setShowGeneticMarkers(true);
    TIndMarker &marker = typedMarker();

    // A text that is no number is dropped without a write, but the double click still counts as
    // handled.
    scriptedPresenter().answerInput(QStringLiteral("x"));
    click({810, 805});
    EXPECT_TRUE(fPedigree.performDblClick());
    ASSERT_EQ(scriptedPresenter().inputs.size(), 1u);
    EXPECT_EQ(scriptedPresenter().inputs[0].title, "Edit allele value");
    EXPECT_EQ(scriptedPresenter().inputs[0].instruction, "Value for D1S1");
    EXPECT_EQ(scriptedPresenter().inputs[0].initialText, "7");
    EXPECT_EQ(marker.getAllele(2).allele, 7) << "not a whole number";
    EXPECT_EQ(fWriter.count("writeIndMarkers"), 0);

    scriptedPresenter().answerInput(QStringLiteral("12"));
    click({810, 805});
    EXPECT_TRUE(fPedigree.performDblClick());
    EXPECT_EQ(marker.getAllele(2).allele, 12);
    EXPECT_EQ(fWriter.count("writeIndMarkers"), 1);

    fPedigree.setIsReadOnlyPedigree(true);
    // No answer is queued here, so a prompt would show up as a third input.
    click({810, 805});
    EXPECT_TRUE(fPedigree.performDblClick());
    EXPECT_EQ(scriptedPresenter().inputs.size(), 2u) << "a read-only family asks nothing";
    EXPECT_EQ(fWriter.count("writeIndMarkers"), 1);
}

// ---- Anchors ----

TEST_F(PedigreeMouse, anchorsAreRemovedFromTheSelectionOrTheFamily)
{
    for (const int i : {fFamily.george, fFamily.mary, fFamily.tom}) {
        sym(i)->setAnchorToSymbol(fFamily.gwen);
        sym(i)->setAnchorXDev(3);
        sym(i)->setAnchorYDev(-4);
    }
    // Of the three anchored symbols only Mary is selected, so only her anchor may go.
    fPedigree.selectSymbol(fFamily.mary, false);
    EXPECT_TRUE(fPedigree.selectedSymbolsAnchored());
    fPedigree.RemoveAnchor();
    EXPECT_FALSE(fPedigree.selectedSymbolsAnchored());
    EXPECT_EQ(sym(fFamily.mary)->anchorToSymbol(), -1);
    EXPECT_EQ(sym(fFamily.mary)->anchorXDev(), 0);
    EXPECT_EQ(sym(fFamily.mary)->anchorYDev(), 0);
    EXPECT_EQ(sym(fFamily.tom)->anchorToSymbol(), fFamily.gwen);
    ASSERT_EQ(fWriter.count("saveIndividual"), 1);
    // Just the anchor fields are saved, not the whole individual.
    EXPECT_EQ(fWriter.calls()[0].symFields, setSymInfo{siAnchors});

    fWriter.clear();
    // With false only symbols that still have an anchor are written: George and Tom, as Mary lost
    // hers above.
    fPedigree.RemoveAnchors(false);
    EXPECT_EQ(sym(fFamily.george)->anchorToSymbol(), -1);
    EXPECT_EQ(sym(fFamily.tom)->anchorToSymbol(), -1);
    EXPECT_EQ(fWriter.count("saveIndividual"), 2);

    fWriter.clear();
    // With true each individual is written, even though none has an anchor any more.
    fPedigree.RemoveAnchors(true);
    EXPECT_EQ(fWriter.count("saveIndividual"), fFamily.numIndividuals);
}

} // namespace
