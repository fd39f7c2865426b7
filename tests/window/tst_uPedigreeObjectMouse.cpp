/*
 * Drives the mouse handling of a pedigree with synthetic presses, moves and releases, and checks
 * what gets selected, moved, drawn, asked and saved. The first group calls the pedigree object
 * directly on a three-person family, the second stores moved individuals in SQLite, and the third
 * goes through the form's display box handlers. Writers, canvases and a scripted presenter record
 * the effects, and an answer has to be queued before the gesture that opens the dialog. Symbols
 * are hit by their screen rectangles, so tests place or draw them before aiming at them. The
 * drawing origin, the logged-on user and the presenter are shared between tests, so whoever
 * changes them puts them back.
 */
#include "../database/TSQLiteSource.h"
#include "TLayoutFixture.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"
#include "window/uWindowMessages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/** Keeps the window messages posted to it. */
class TMessageCatcher : public QObject
{
public:
    // A window message is kept as its number and wParam and counts as handled; other events go to
    // QObject::event. Posted messages only get here once a test calls
    // QCoreApplication::sendPostedEvents for this object.
    bool event(QEvent *e) override
    {
        if (auto *message = dynamic_cast<TWindowMessage *>(e)) {
            received.push_back({message->message(), message->wParam()});
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::pair<int, int>> received;
};

// Works from the screen rectangle, so the symbol must have been placed since its column, row or
// scale last changed. Otherwise the point lies where the symbol used to be.
TPoint centre(const TSymbol &symbol)
{
    const TRect &r = symbol.objectRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

/**
 * Mother (col 10), father (col 30) on row 10 and their son (col 20) on row 30, laid out from
 * these positions; a grid unit is 10 pixels and a symbol 20 pixels wide.
 */
class PedigreeObjectMouse : public LayoutFixture
{
protected:
    // The manifestations and the presenter are reached through free functions and outlive a single
    // test, so both are reset here as well as in the destructor. That must come before build(),
    // which starts from empty state.
    PedigreeObjectMouse()
    {
        resetManifestationState();
        scriptedPresenter().reset();
        build();
    }
    // The check for unused answers has to come before the presenter is reset. A test that queues
    // an answer no dialog asks for fails here rather than in its own body.
    ~PedigreeObjectMouse() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        fObject.FreeObjects();
        resetManifestationState();
        scriptedPresenter().reset();
    }

    // The parent numbers are the positions of people added earlier, with -1 for none: the son's 0
    // and 1 are the mother and father. The parents therefore have to come first in the table.
    void build()
    {
        TPedigree &pedigree = fObject.Pedigree();
        const struct
        {
            eSexes sex;
            int mum, dad, col, row;
        } people[] = {{female, -1, -1, 10, 10}, {male, -1, -1, 30, 10}, {male, 0, 1, 20, 30}};
        for (const auto &p : people) {
            TSymbol *symbol = pedigree.addSymbol();
            symbol->setSex(p.sex);
            symbol->setMumID(p.mum);
            symbol->setDadID(p.dad);
            symbol->setCol(p.col);
            symbol->setRow(p.row);
            // Moves are measured from the previous position. With it equal to the current one the
            // family starts unmoved, and setting the son's column from 20 to 23 later counts as a
            // move of 3.
            symbol->setPrevCol(p.col);
            symbol->setPrevRow(p.row);
        }
        pedigree.setPositionsSetOnInput(true);
        bool useGraphWiz = false;
        fObject.resetStructuredPedigree(true, useGraphWiz);
        // Placing follows the layout, so that the screen rectangles match the final columns and
        // rows. The writer is cleared last, which leaves tests counting only the calls they cause
        // themselves.
        placeOnScreen();
        fWriter.clear();
    }
    // Has to be called again after a test changes a column or the scale, because hit points are
    // taken from the rectangles it refreshes.
    void placeOnScreen()
    {
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            sym(i).setScreenPosition();
    }

    TPedigree &pedigree() { return fObject.Pedigree(); }
    TSymbol &sym(int i) { return *pedigree().getSymbol(i); }
    // Goes through the symbols by index, so the result is in ascending order whatever the order of
    // selection. Any state other than notSelected counts.
    std::vector<int> selected()
    {
        std::vector<int> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (sym(i).isSelected() != notSelected)
                out.push_back(i);
        return out;
    }

    /** Press at from, the moves given, release at the last point; the button after release. */
    Qt::MouseButton gesture(const TPoint &from,
                            const std::vector<TPoint> &moves,
                            Qt::KeyboardModifiers shift = Qt::NoModifier,
                            Qt::MouseButton button = Qt::LeftButton)
    {
        fObject.MouseDown(button, shift, from.X, from.Y);
        for (const TPoint &p : moves)
            fObject.MouseMove(shift, p.X, p.Y, &fCatcher);
        // With no moves the release falls on the press point, which makes the gesture a plain
        // click.
        const TPoint to = moves.empty() ? from : moves.back();
        // MouseUp may change the button it is given: a right-button drag goes in as right and
        // comes back as left. The parameter is this method's own copy, so the caller's value stays
        // as it was.
        fObject.MouseUp(button, shift, to.X, to.Y);
        return button;
    }

    // Members are destroyed in reverse order, so fObject, declared last, goes first while the
    // writer and the catcher still exist.
    TRecordingWriter fWriter;
    TMessageCatcher fCatcher;
    TPedigreeObject fObject; // its family, not the fixture's, is the one on screen
};

} // namespace

TEST_F(PedigreeObjectMouse, AClickSelectsWhileOneMoveEventMakesADrag)
{
    struct Case
    {
        const char *name;
        int moves; // move events between press and release, each 20 pixels right
        Qt::MouseButton button;
        Qt::MouseButton reported;
        int colAfter;
    };
    // One move of 20 pixels at 10 pixels to the grid unit is two columns, hence 20 to 22. The
    // right-button drag differs from the left one only in the button it reports.
    const Case cases[] = {
        {"left click", 0, Qt::LeftButton, Qt::LeftButton, 20},
        {"right click", 0, Qt::RightButton, Qt::RightButton, 20},
        {"one move", 1, Qt::LeftButton, Qt::LeftButton, 22},
        {"right-button drag", 1, Qt::RightButton, Qt::LeftButton, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The preceding case may have dragged the son to column 22. He is put back and placed
        // again before his centre is read, or the press would miss him.
        sym(2).setCol(20);
        placeOnScreen();
        pedigree().clearSelections();
        fWriter.clear();
        const TPoint at = centre(sym(2));
        std::vector<TPoint> moves;
        if (c.moves)
            moves.push_back({at.X + 20, at.Y});
        EXPECT_EQ(gesture(at, moves, Qt::NoModifier, c.button), c.reported);
        EXPECT_EQ(sym(2).col(), c.colAfter);
        EXPECT_EQ(selected(), std::vector<int>{2});
        // A drag saves positions once on release, while a click writes none.
        EXPECT_EQ(fWriter.count(QStringLiteral("savePosition")), c.moves ? 1 : 0);
        EXPECT_FALSE(fObject.mouseMoved() || fObject.movingObject() || fObject.drawingRectangle()
                     || fObject.drawingFree())
            << "the flags are cleared at the end of the release";
    }
}

TEST_F(PedigreeObjectMouse, ARubberBandSelectsWhatItCoversAndAddsWithShift)
{
    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers shift;
        std::vector<int> expected;
    };
    // The mother is selected before each band and lies outside it. A plain band drops her and
    // leaves {1, 2}; with Shift she stays, giving {0, 1, 2}.
    const Case cases[] = {
        {"plain band", Qt::NoModifier, {1, 2}},
        {"band with Shift", Qt::ShiftModifier, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pedigree().clearSelections();
        pedigree().selectSymbol(0, false);
        // Drawn from bottom right to top left, round the father and the son.
        const TPoint from{sym(1).objectRect().Right + 5, sym(2).objectRect().Bottom + 5};
        const TPoint to{sym(2).objectRect().Left - 5, sym(1).objectRect().Top - 5};
        fObject.MouseDown(Qt::LeftButton, c.shift, from.X, from.Y);
        fObject.MouseMove(c.shift, to.X, to.Y, &fCatcher);

        // The overlay is drawn between the move and the release, the only time the band should be
        // visible. The same call after the release must record nothing.
        TRecordingCanvas canvas;
        fObject.drawMouseOverlays(canvas);
        const auto rects = canvas.recordsOf(TCanvasOp::Rectangle);
        ASSERT_EQ(rects.size(), 1u) << "the band is drawn over the drawing";
        EXPECT_EQ(rects[0].pen.Style, psDash);
        EXPECT_EQ(rects[0].pen.Mode, pmCopy);

        Qt::MouseButton button = Qt::LeftButton;
        fObject.MouseUp(button, c.shift, to.X, to.Y);
        EXPECT_EQ(selected(), c.expected);
        EXPECT_TRUE(fObject.rubberBandDrawn);
        // The rectangle is kept with its corners in order although the drag ran backwards: the
        // release point supplies left and top, the press point right and bottom. It and
        // rubberBandDrawn survive the release, even though the overlay no longer shows the band.
        EXPECT_EQ(fObject.rubberBand, (TRect{to.X, to.Y, from.X, from.Y}));
        canvas.clearRecords();
        fObject.drawMouseOverlays(canvas);
        EXPECT_TRUE(canvas.records().empty()) << "nothing is left over the drawing";
    }
}

TEST_F(PedigreeObjectMouse, ALassoAnsweredYesShowsOnlyTheSelectedAndNoKeepsEverything)
{
    // With an editor logged on, the pedigree is expected to be read-only after Yes and still
    // editable after No, so the answer alone decides the check below.
    TUserRow editor;
    editor.userID = QStringLiteral("tester");
    editor.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(editor);
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // A Yes hides the others and marks the pedigree as partial, so both are undone before each
        // round. The son is selected to show that the lasso replaces an earlier selection.
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            sym(i).setVisible(true);
        pedigree().setIsPartialPedigree(false);
        pedigree().selectSymbol(2, false);
        scriptedPresenter().reset();
        // The question is asked during the release inside gesture(), so the answer must already be
        // waiting.
        scriptedPresenter().answerMessage(yes ? mrYes : mrNo);

        // A square round the mother, drawn with Ctrl: the son's selection goes first.
        const TRect r = sym(0).objectRect();
        // The release is at the bottom left corner, so the left side of the square is never drawn.
        // The mother must still count as enclosed.
        gesture({r.Left - 5, r.Top - 5},
                {{r.Right + 5, r.Top - 5}, {r.Right + 5, r.Bottom + 5}, {r.Left - 5, r.Bottom + 5}},
                Qt::ControlModifier);

        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &asked = scriptedPresenter().messages[0];
        EXPECT_EQ(asked.title, QStringLiteral("Selecting symbols"));
        EXPECT_EQ(asked.instruction, QStringLiteral("Do you want to see only these symbols?"));
        EXPECT_EQ(asked.content,
                  QStringLiteral("They are not removed from the database but the current "
                                 "session will become readonly!"));
        EXPECT_EQ(asked.commonButtons, cbYes | cbNo);
        EXPECT_EQ(asked.icon, tiInformation);

        EXPECT_TRUE(sym(0).visible());
        EXPECT_EQ(sym(1).visible(), !yes);
        EXPECT_EQ(sym(2).visible(), !yes);
        EXPECT_EQ(pedigree().IsPartialPedigree(), yes);
        EXPECT_EQ(pedigree().IsReadOnlyPedigree(), yes);
        // After Yes nothing stays selected. After No the mother remains selected and the son does
        // not.
        EXPECT_EQ(selected(), yes ? std::vector<int>{} : std::vector<int>{0});
        EXPECT_EQ(fWriter.calls().size(), 0u) << "hiding is not written";
    }
    // Logs on an empty user, so that the editor's permissions do not carry over into later tests.
    UserDetails().fillFromLogOn(TUserRow{});
}

TEST_F(PedigreeObjectMouse, TheFreeHandOutlineKeepsItsFirstTenThousandPoints)
{
    // The press gives the outline its first point, (0, 0). Moves 1 to 9999 then fill it to ten
    // thousand, so the last point kept is that of move 9999: (499, 19).
    fObject.MouseDown(Qt::LeftButton, Qt::ControlModifier, 0, 0);
    // Rows of 500 give each move a point of its own, so the last kept point identifies exactly
    // which move it came from.
    for (int i = 1; i <= 12000; ++i)
        fObject.MouseMove(Qt::ControlModifier, i % 500, i / 500, &fCatcher);
    ASSERT_EQ(fObject.outline().size(), std::size_t(TPedigreeObject::kMaxOutlinePoints));
    EXPECT_EQ(fObject.outline().back(), (TPoint{9999 % 500, 9999 / 500}));

    // Later points are not kept, but the line runs on to the mouse.
    TRecordingCanvas canvas;
    fObject.drawMouseOverlays(canvas);
    const auto lines = canvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    // The drawn line ends at move 12000, which is (0, 24), although the stored outline stopped
    // 2001 moves earlier.
    EXPECT_EQ(lines[0].points.back(), (TPoint{12000 % 500, 12000 / 500}));

    // Releasing a lasso asks its question even for this outline, so an answer is queued first. The
    // outline must be empty afterwards.
    scriptedPresenter().answerMessage(mrNo);
    Qt::MouseButton button = Qt::LeftButton;
    fObject.MouseUp(button, Qt::ControlModifier, 1, 1);
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(fObject.outline().empty());
}

TEST_F(PedigreeObjectMouse, ADoubleClickSwallowsTheNextPressOnly)
{
    pedigree().clearSelections();
    // The double click returns false here, yet it still makes the object ignore the following
    // press. The first press on the son therefore neither selects him nor starts a move, and the
    // second does both.
    EXPECT_FALSE(fObject.DblClick()) << "nothing selected handles it";
    const TPoint son = centre(sym(2));
    fObject.MouseDown(Qt::LeftButton, Qt::NoModifier, son.X, son.Y);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(fObject.movingObject());

    fObject.MouseDown(Qt::LeftButton, Qt::NoModifier, son.X, son.Y);
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_TRUE(fObject.movingObject());
}

TEST_F(PedigreeObjectMouse, HoveringOverAnIndividualPostsItsIndexUnlessSomethingIsDragged)
{
    const TPoint son = centre(sym(2));
    fObject.MouseMove(Qt::NoModifier, son.X, son.Y, &fCatcher);
    fObject.MouseMove(Qt::NoModifier, 1, 1, &fCatcher); // over nothing
    // Delivers what the two moves posted. Only the move over the son yields a message, with his
    // index 2 as wParam; the point over nothing adds none.
    QCoreApplication::sendPostedEvents(&fCatcher);
    EXPECT_EQ(fCatcher.received, (std::vector<std::pair<int, int>>{{kPopupInformationMessage, 2}}));

    fCatcher.received.clear();
    const TPoint mum = centre(sym(0));
    // Pressing on the mother starts a drag, so passing over the son must now stay silent, where
    // the same move posted his index before.
    fObject.MouseDown(Qt::LeftButton, Qt::NoModifier, mum.X, mum.Y);
    fObject.MouseMove(Qt::NoModifier, son.X, son.Y, &fCatcher);
    QCoreApplication::sendPostedEvents(&fCatcher);
    EXPECT_TRUE(fCatcher.received.empty());
    TRecordingCanvas canvas;
    fObject.drawMouseOverlays(canvas);
    EXPECT_FALSE(canvas.records().empty()) << "the drag outline is drawn over the drawing";
    Qt::MouseButton button = Qt::LeftButton;
    fObject.MouseUp(button, Qt::NoModifier, son.X, son.Y);
}

TEST_F(PedigreeObjectMouse, StoringMovedIndividualsAnchorsThemByTheirMoveInGridUnits)
{
    for (const bool anchoring : {true, false}) {
        SCOPED_TRACE(anchoring);
        // The old anchor and the deviations of 9 are set again in each round, so that a value left
        // untouched can be told from one just computed.
        sym(2).setAnchorToSymbol(1);
        sym(2).setAnchorXDev(9);
        sym(2).setAnchorYDev(9);
        sym(2).setCol(23);
        sym(2).setRow(28);
        pedigree().selectSymbol(2, false);
        fWriter.clear();
        fObject.storeMovedObjects(anchoring);
        EXPECT_EQ(sym(2).anchorToSymbol(), -1);
        // The son was built at column 20, row 30, so moving to 23 and 28 gives deviations of 3 and
        // -2. Without anchoring the old 9s stay, but the anchor symbol is reset to -1 either way.
        EXPECT_EQ(sym(2).anchorXDev(), anchoring ? 3 : 9);
        EXPECT_EQ(sym(2).anchorYDev(), anchoring ? -2 : 9);
        const auto saves = fWriter.callsTo(QStringLiteral("saveIndividual"));
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].symbol, &sym(2));
        EXPECT_EQ(saves[0].index, 2);
        EXPECT_EQ(saves[0].symFields, (setSymInfo{siPx, siPy, siAnchors}));
    }
}

TEST_F(PedigreeObjectMouse, AnnotationsAndTheKeyAreAnchoredToTheNearestIndividualHalfToEven)
{
    // At scale 2 a symbol is 40 pixels wide; an odd half width puts its left edge on an odd
    // pixel, so an even corner of the object gives a half offset.
    fSettings.setHalfSymWidth(105);
    fSettings.setScaling(2.0f);
    placeOnScreen();
    TSymbol &nearest = sym(0); // the top generation's first individual
    const int at = nearest.objectRect().Left;
    ASSERT_NE(at % 2, 0);

    TManifestations &key = Manifestations();
    key.addManifestation(QStringLiteral("Asthma"), clRed, 0, 5, QString());
    TAnnotation *annotation = pedigree().addAnnotation(std::make_unique<TAnnotation>());
    struct Case
    {
        int distance; // pixels from the individual's left edge to the object's
        int offset;
    };
    // At scale 2 the distances halve to 2.5, 3.5, -2.5 and -3.5, and ties go to the even
    // neighbour: 2, 4, -2 and -4. Rounding away from zero would give 3 for the first, and
    // truncation 3 for the second.
    const Case cases[] = {{5, 2}, {7, 4}, {-5, -2}, {-7, -4}};
    // Scrolled or not: the individual and the objects are all on the screen, the scroll moved
    // them alike.
    for (const TPoint origin : {TPoint{0, 0}, TPoint{40, 20}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.distance << " at " << origin.X << ", " << origin.Y);
            setDrawingOrigin(origin.X, origin.Y);
            // The left edge and the distance are both odd, so their sum is even and the halving
            // below loses nothing. The origins are even too, which keeps the on-screen value
            // exact.
            ASSERT_EQ((at + c.distance) % 2, 0);
            const int pos = (at + c.distance) / 2;
            const int onScreen = (at - origin.X + c.distance) / 2;

            // The disease key's corner is its drawn position on the screen.
            key.setAnchorToSymbol(-1);
            key.setStoredPosition(pos, 0);
            key.setScreenPosition();
            ASSERT_EQ(key.drawnX0(), at - origin.X + c.distance);
            // The key's box sits above the annotation's, at -50 to -40 against 0 to 10. One
            // selection rectangle from -50 to 10 can then take in both, and a single store anchors
            // them together.
            key.setObjectRect({onScreen, -50, onScreen + 10, -40});
            // The annotation keeps its box unscaled.
            annotation->setAnchorToSymbol(-1);
            // The anchor of -1 clears what the preceding case left, so finding 0 afterwards proves
            // that this store chose the individual.
            annotation->setObjectRect({onScreen, 0, onScreen + 30, 10});
            pedigree().checkObjectsSelected(false, {onScreen, -50, onScreen + 30, 10});
            ASSERT_TRUE(pedigree().manifestationsSelected());
            ASSERT_EQ(pedigree().AnnotationSelected(), annotation);

            fWriter.clear();
            fObject.storeMovedObjects(false);
            EXPECT_EQ(annotation->anchorToSymbol(), 0);
            EXPECT_EQ(annotation->anchorXDev(), c.offset);
            EXPECT_EQ(key.anchorToSymbol(), 0);
            EXPECT_EQ(key.anchorXDev(), c.offset);
            // The two objects are saved by different calls: the annotation through
            // savePedigreeObject, the key through savePosition. Each is expected exactly once.
            EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeObject")), 1);
            EXPECT_EQ(fWriter.count(QStringLiteral("savePosition")), 1)
                << "the key, without a database";
        }
    }
    setDrawingOrigin(0, 0);
}

// ---- stored in SQLite ----

namespace {

/** A source standing in for an outside one: it builds four individuals and nothing else. */
class TFourSource : public TPedigreeSources
{
public:
    TFourSource()
        : TPedigreeSources(nullptr)
    {}
    // Answers to 700, the number the test passes to loadPedigree, which is how this source gets
    // chosen.
    bool actionsVersionNumber(int num) override { return num == 700; }
    int getPedigree(
        int, TPedigree &pedigree, QString &, const TCheckDBPedigree &, bool &, bool) override
    {
        pedigree.setPedigreeNumber(QStringLiteral("500"));
        // Four individuals in a row, none of them stored yet.
        for (int i = 0; i < 4; ++i) {
            TSymbol *symbol = pedigree.addSymbol();
            // Sexes alternate starting with female, at columns 0, 10, 20 and 30 on one row.
            symbol->setSex(i % 2 ? male : female);
            symbol->setCol(10 * i);
            symbol->setRow(10);
        }
        return 0;
    }
};

} // namespace

class PedigreeObjectStoring : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        setDrawingOrigin(0, 0);
        fSources.push_back(std::make_unique<TFourSource>());
        // The base fixture's source is moved into the list, so the base SetUp must have created it
        // first, and fSource is empty from here on.
        fSources.push_back(std::move(fSource));
    }
    void TearDown() override
    {
        // The object goes before the sources it was loaded from, and the base fixture is torn down
        // last.
        fObject.reset();
        fSources.clear();
        scriptedPresenter().reset();
        TSQLiteSourceTest::TearDown();
    }
    // Reads the column back from the table rather than from memory, so it shows what was really
    // stored. The individual needs its database ID, which it has only after the load.
    int storedColumn(int i)
    {
        const QString id = fObject->Pedigree().getSymbol(i)->getDBID(PedigreeDB);
        return scalar(QStringLiteral("SELECT pX FROM Individuals WHERE InternalIndividualID=%1")
                          .arg(id))
            .toInt();
    }

    TFreshInstance<TIndRelsList> fRels;
    TPedigreeObject::TSourceList fSources;
    std::unique_ptr<TPedigreeObject> fObject = std::make_unique<TPedigreeObject>();
};

TEST_F(PedigreeObjectStoring, AFailureStopsTheLoopAndWhatWasStoredStaysStored)
{
    QString info;
    bool boxSet = false;
    ASSERT_EQ(fObject->loadPedigree(QString(), -1, 700, info, QString(), fSources, 1, boxSet), 0);
    TPedigree &pedigree = fObject->Pedigree();
    ASSERT_NE(pedigree.DBPedigreeID(), -1);
    std::vector<int> before;
    for (int i = 0; i < 4; ++i) {
        before.push_back(storedColumn(i));
        // Each individual is shifted by 50 from its stored column, so a later difference of 50
        // means stored and 0 means not.
        pedigree.getSymbol(i)->setCol(before.back() + 50);
    }
    pedigree.selectAll();

    // The second update of an individual fails.
    int updates = 0;
    // The counter rises only for updates of individuals, because && skips it for other statements.
    // The callback returns false for the second such update and true for the rest. The optional
    // lets the recorder be removed before the columns are read back.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&updates](const QString &sql, const QVariantList &) {
            return !(sql.startsWith(QStringLiteral("UPDATE individuals"), Qt::CaseInsensitive)
                     && ++updates == 2);
        });
    // The failure is reported in a message, which needs an answer ready.
    scriptedPresenter().answerMessage([](const TMessageRequest &) { return int(mrOk); });
    fObject->storeMovedObjects(false);
    recording.reset();

    // A loop that carried on after the failure would bring the count to 3 or 4.
    EXPECT_EQ(updates, 2) << "no individual after the failure is tried";
    // The selection lists the primary first, then the others in order.
    std::vector<int> stored;
    for (int i = 0; i < 4; ++i)
        stored.push_back(storedColumn(i) - before[std::size_t(i)]);
    // Only the numbers are checked, one stored and three not, so the test does not depend on which
    // individual the selection puts first.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 50), 1) << "the first stays stored";
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 0), 3);
}

// ---- the window ----

namespace {

class PedigreeFormMouse : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp would not stop this method by itself; the macro makes
        // it return before the form is built.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        // The settings are in place before the form is made. With them a grid unit is 10 pixels,
        // so a 30 pixel drag moves an individual by three columns.
        fSettings.setResolution(254, 254);
        fSettings.setScaling(1.0f);
        fSettings.setSeparationUnits(100);
        setDrawingOrigin(0, 0);
        makeForm();
    }
    void TearDown() override
    {
        // The form is released here, while the settings and the writer still exist, since members
        // are destroyed only after TearDown.
        fForm.reset();
        setDrawingOrigin(0, 0);
        WindowFixture::TearDown();
    }

    TFreshInstance<TIndRelsList> fRels;
    TViewAttributes fSettings{nullptr};
    // Refers to fSettings, so it must be declared after it; being destroyed first, it never
    // outlasts the settings it points to.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
};

} // namespace

TEST_F(PedigreeFormMouse, AClickOnAnEmptyFamilyCreatesTheFirstIndividualBySexOfTheButton)
{
    struct Case
    {
        Qt::MouseButton button;
        eSexes sex;
    };
    for (const Case c : {Case{Qt::LeftButton, male}, Case{Qt::RightButton, female}}) {
        SCOPED_TRACE(c.sex);
        // The preceding case created an individual, and only a click on an empty family creates
        // the first one.
        object().FreeObjects();
        setDrawingOrigin(40, 20);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrYes);
        // Any value other than -1 will do; the check at the end shows that the click resets it.
        fForm->fCurrentPopupIdx = 3;
        fForm->DisplayBoxMouseDown(c.button, Qt::NoModifier, 60, 80);
        fForm->DisplayBoxMouseUp(c.button, Qt::NoModifier, 60, 80);
        ASSERT_EQ(pedigree().numSymbols(), 1);
        EXPECT_EQ(pedigree().getSymbol(0)->sex(), c.sex);
        // The release point on the drawing, with the scroll offset: (100, 100) pixels.
        EXPECT_EQ(pedigree().getSymbol(0)->col(), 10);
        EXPECT_EQ(pedigree().getSymbol(0)->row(), 10);
        EXPECT_EQ(fForm->fCurrentPopupIdx, -1);
    }
}

TEST_F(PedigreeFormMouse, ADragKeepsThePositionsBeforeItForUndoAClickDoesNot)
{
    undoManager()->startAgain();
    TSymbol *only = pedigree().addSymbol();
    only->setCol(10);
    only->setRow(10);
    only->setScreenPosition();
    const TPoint at{only->objectRect().Left + 2, only->objectRect().Top + 2};

    fForm->DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
    fForm->DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
    EXPECT_EQ(undoManager()->CanUndo(), 0);

    fForm->DisplayBoxMouseDown(Qt::RightButton, Qt::NoModifier, at.X, at.Y);
    fForm->DisplayBoxMouseMove(Qt::NoModifier, at.X + 30, at.Y);
    fForm->DisplayBoxMouseUp(Qt::RightButton, Qt::NoModifier, at.X + 30, at.Y);
    // Has to stop the test on failure, because the next lines take the first element of the undo
    // list and of its commands.
    ASSERT_EQ(undoManager()->CanUndo(), 1);
    const auto *move = dynamic_cast<const TMoveUndoRec *>(
        undoManager()->undoList()[0]->UndoRedoCommands()[0].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->moveXYs().Xs, std::vector<int>{10}) << "taken before the drop";
    // The drag of 30 pixels ends three columns to the right, at 13, while the undo record still
    // holds 10.
    EXPECT_EQ(only->col(), 13);
}

TEST_F(PedigreeFormMouse, ADoubleClickOnALabelEditsItInPlaceAndEnterStoresIt)
{
    TUserRow editor;
    editor.userID = QStringLiteral("tester");
    editor.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(editor);
    TSymbol *mary = pedigree().addSymbol();
    mary->setSex(female);
    mary->setFirstName(QStringLiteral("Mary"));
    mary->setCol(10);
    mary->setRow(10);
    TRecordingCanvas canvas;
    bool overlaps = false;
    // Drawing fills the list of strings with their rectangles. Without it there would be no label
    // to find or to click.
    pedigree().draw(canvas, false, oScreen, 0, overlaps);
    const auto &items = pedigree().drawingStrings();
    const auto name = std::find_if(
        items.begin(), items.end(), [](const auto &item) { return item->itemID() == iiFirstName; });
    ASSERT_NE(name, items.end());
    // A copy, so the later comparison with the edit box does not depend on the drawn item still
    // existing.
    const TRect r = (*name)->objectRect();
    const TPoint at{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};

    // As the drawing area delivers a double click: press, release, double click, press.
    fForm->DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
    fForm->DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
    fForm->DisplayBoxDblClick();
    // This press belongs to the double click and must be swallowed; the box is expected to be
    // still open afterwards.
    fForm->DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
    auto *box = fForm->findChild<QLineEdit *>(QStringLiteral("InPlaceEdit"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->text(), QStringLiteral("Mary"));
    EXPECT_EQ(box->pos(), QPoint(r.Left, r.Top));
    EXPECT_EQ(fForm->editCount, 0);

    fWriter.clear();
    box->setText(QStringLiteral("Maria"));
    // Emits the signal that Enter would cause, so no keyboard focus or event delivery is needed.
    Q_EMIT box->returnPressed();
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(mary->FirstName(), QStringLiteral("Maria"));
    EXPECT_FALSE(fWriter.calls().empty()) << "the new name is written";
    EXPECT_EQ(fForm->editCount, 2);
    EXPECT_EQ(pedigree().StringEditDetail(), nullptr);
    UserDetails().fillFromLogOn(TUserRow{});
}

TEST_F(PedigreeFormMouse, ADoubleClickOnNothingAddsAnAnnotationAtTheOrigin)
{
    TUserRow editor;
    editor.userID = QStringLiteral("tester");
    editor.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(editor);
    setDrawingOrigin(30, 40);
    // Plays the user typing a note: it fills the editor's stream and accepts. The cast to a
    // reference throws std::bad_cast if some other dialog is opened.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() = QByteArray("{\\rtf1 note}");
        return int(mrOk);
    });
    fForm->DisplayBoxDblClick();
    ASSERT_EQ(pedigree().numAnnotations(), 1);
    // The view's corner is the drawing origin (30, 40), so a margin of 50 puts the annotation at
    // (80, 90).
    EXPECT_EQ(pedigree().getAnnotation(0)->position(), (TPoint{30 + 50, 40 + 50}))
        << "a margin in from the view's corner";
    EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeObject")), 1);
    UserDetails().fillFromLogOn(TUserRow{});
}

TEST_F(PedigreeFormMouse, ALoneIndividualDraggedOffItsRowAsksForCentringWhenThatIsOn)
{
    for (const bool centring : {true, false}) {
        SCOPED_TRACE(centring);
        object().FreeObjects();
        fSettings.setCentrePedigreeInWindow(centring);
        // The first round is expected to leave this set, so it is cleared before each one;
        // otherwise the round without centring would see the old value.
        fForm->fCheckCentrePositions = false;
        TSymbol *only = pedigree().addSymbol();
        only->setCol(10);
        only->setRow(10);
        only->setScreenPosition();
        const TPoint at{only->objectRect().Left + 2, only->objectRect().Top + 2};
        const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

        fForm->DisplayBoxMouseDown(Qt::LeftButton, shiftCtrl, at.X, at.Y);
        // The move is purely vertical, 50 pixels or five grid units, which takes the individual
        // off its row.
        fForm->DisplayBoxMouseMove(shiftCtrl, at.X, at.Y + 50);
        fForm->DisplayBoxMouseUp(Qt::LeftButton, shiftCtrl, at.X, at.Y + 50);
        // The generation move and its single deviation pair are expected in both rounds; only the
        // request for centring follows the setting.
        EXPECT_TRUE(object().generationMoved());
        EXPECT_EQ(fForm->fCheckCentrePositions, centring);
        EXPECT_EQ(pedigree().GenerationDeviationPairs().size(), 1u);
    }
}
