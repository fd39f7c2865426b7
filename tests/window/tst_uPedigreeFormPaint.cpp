/*
 * Checks what painting, scrolling, zooming and the side panels of the pedigree window do to the
 * form and to the family it shows. Tests build a small family by hand, paint on a recording canvas
 * or call a handler directly, and then read the form, the family or the recorded operations.
 * Drawing origin and extent, settings, user and manifestations live outside the form, so the
 * fixture prepares or clears them around the form's life. What a paint wants to tell or ask waits
 * for the event loop, which the test has to run first.
 */
#include "TFamilyConsistency.h"
#include "TGeneratedPedigree.h"
#include "TRecordingCanvas.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "admin/uUserDetails.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uDrawingStrings.h"
#include "model/uManifestationStatus.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uWindowMessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolBox>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace {

/** A window on an empty family, its drawing area of a known size, with settings of its own. */
class PedigreeFormPaint : public WindowFixture
{
protected:
    // The settings of the test's own are in place before makeForm(), so the form starts with them.
    // The user row is marked valid and given the editor permission before that as well. setArea()
    // comes last, after show(), so that showing the window cannot change the area the tests reckon
    // with: 400 by 300 pixels.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        removeSettingsFiles();
        fSettings = std::make_unique<TViewAttributes>(nullptr);
        fSettingsInPlace.emplace(*fSettings);
        TUserRow editor;
        editor.userID = QStringLiteral("tester");
        editor.fullName = QStringLiteral("Tess Tester");
        editor.permissions.include(TUserDetails::kEditor);
        editor.isValid = true;
        UserDetails().fillFromLogOn(editor);
        setDrawingOrigin(0, 0);
        setDrawingExtent(0, 0);
        makeForm();
        fForm->show();
        setArea(400, 300);
    }
    void TearDown() override
    {
        // The form goes first, while the settings it uses are still in place; after that the user,
        // the manifestations and the drawing's origin and extent are emptied, as they would
        // otherwise carry over into the next test.
        fForm.reset();
        UserDetails().fillFromLogOn(TUserRow{});
        Manifestations().clearAll();
        fSettingsInPlace.reset();
        setDrawingOrigin(0, 0);
        setDrawingExtent(0, 0);
        WindowFixture::TearDown();
    }

    /** The layout keeps a fixed size however the window is laid out again. */
    void setArea(int width, int height)
    {
        fForm->DisplayBox()->setFixedSize(width, height);
        fForm->DisplayBox()->resize(width, height);
    }
    // Ten grid columns take s() pixels, so p pixels are p * 10 / s() columns. With a value of 20,
    // a column is 2 pixels wide and 100 pixels are 50 columns. The same holds for rows.
    int s() const { return settings().SeparationUnits(); }

    /** An individual standing at a grid position. */
    TSymbol *addAt(int col, int row, eSexes sex = male)
    {
        // Individuals are numbered from 0 in the order they are added, and the tests use those
        // numbers for selectSymbol() and for parents. The pointer serves until
        // PedigreeObject().FreeObjects() empties the family.
        TSymbol *symbol = pedigree().addSymbol();
        symbol->setSex(sex);
        symbol->setCol(col);
        symbol->setRow(row);
        return symbol;
    }
    // Paints directly, without the event loop, so its effects are there on return while posted
    // messages still wait.
    void paint()
    {
        TRecordingCanvas canvas;
        fForm->DisplayBoxPaint(canvas);
    }
    QAbstractButton *button(const QString &name)
    {
        return fForm->findChild<QAbstractButton *>(name);
    }

    std::unique_ptr<TViewAttributes> fSettings;
    std::optional<TScopedInstance<TViewAttributes>> fSettingsInPlace;
};

} // namespace

TEST_F(PedigreeFormPaint, TheStatusPanelsTellTheFamilyAndTheSession)
{
    struct Case
    {
        const char *name;
        // Changes the emptied family or the settings before the paint; the reset in the loop gives
        // each build the same start.
        std::function<void(TPedigree &)> build;
        int panel;
        QString expected;
    };
    const auto trio = [](TPedigree &p) {
        for (int i = 0; i < 3; ++i)
            p.addSymbol();
    };
    // Size counts those neither deleted nor hidden: of three with one deleted and one hidden, 1 is
    // left. The scale case needs rounding, as 0.7f lies slightly below 0.7 and cutting off the
    // decimals could give 69. Read only wins over quick edit mode when both apply. The noun
    // follows the number: 1 symbol, but 0 and 2 symbols.
    const Case cases[] = {
        {"all shown", trio, 1, QStringLiteral(" Size = 3")},
        {"one deleted",
         [&](TPedigree &p) {
             trio(p);
             p.getSymbol(0)->setDeleteSymbol(1);
         },
         1,
         QStringLiteral(" Size = 2 (1 deleted)")},
        {"deleted and hidden",
         [&](TPedigree &p) {
             trio(p);
             p.getSymbol(0)->setDeleteSymbol(1);
             p.getSymbol(1)->setVisible(false);
         },
         1,
         QStringLiteral(" Size = 1 (1 deleted; 1 hidden)")},
        {"hidden only",
         [&](TPedigree &p) {
             trio(p);
             p.getSymbol(1)->setVisible(false);
         },
         1,
         QStringLiteral(" Size = 2 (1 hidden)")},
        {"no name, no number", trio, 2, QStringLiteral(" Pedigree")},
        {"name and number",
         [](TPedigree &p) {
             p.setName(QStringLiteral("Ashby"));
             p.setPedigreeNumber(QStringLiteral("42"));
         },
         2,
         QStringLiteral(" Pedigree \"Ashby\" No. 42")},
        {"number only",
         [](TPedigree &p) { p.setPedigreeNumber(QStringLiteral("42")); },
         2,
         QStringLiteral(" Pedigree No. 42")},
        {"scale 0.7 is 70 percent, not 69",
         [](TPedigree &) { settings().setScaling(0.7f); },
         3,
         QStringLiteral(" Scale : 70%")},
        {"normal mode",
         trio,
         5,
         QStringLiteral("<FONT color=\"#FFFFFF\" bgcolor=\"#0000FF\" size=11>Normal mode</FONT>")},
        {"read only",
         [](TPedigree &p) { p.setIsReadOnlyPedigree(true); },
         5,
         QStringLiteral("<FONT color=\"#FFFFFF\" bgcolor=\"#FF0000\" size=11> Read only</FONT>")},
        {"quick edit mode",
         [&](TPedigree &p) {
             trio(p);
             settings().setQuickEdit(true);
         },
         5,
         QStringLiteral("<FONT color=\"#FFFFFF\" bgcolor=\"#0000FF\" size=11>"
                        "Quick Edit Mode</FONT>")},
        {"read only in quick edit mode",
         [](TPedigree &p) {
             p.setIsReadOnlyPedigree(true);
             settings().setQuickEdit(true);
         },
         5,
         QStringLiteral("<FONT color=\"#FFFFFF\" bgcolor=\"#FF0000\" size=11> Read only</FONT>")},
        {"one symbol deleted",
         [&](TPedigree &p) {
             trio(p);
             p.getSymbol(2)->setDeleteSymbol(1);
         },
         6,
         QStringLiteral("  1 symbol deleted")},
        {"none deleted", trio, 6, QStringLiteral("  0 symbols deleted")},
        {"two symbols moved",
         [&](TPedigree &p) {
             trio(p);
             // A deviation in one direction is enough: one individual is moved in X, the other in
             // Y, and both count.
             p.getSymbol(0)->setAnchorXDev(3);
             p.getSymbol(1)->setAnchorYDev(-2);
         },
         7,
         QStringLiteral("  2 symbols moved")},
        {"one generation moved",
         [](TPedigree &p) {
             p.GenerationDeviationPairs().push_back(
                 std::make_unique<TGenerationDeviationPair>(0, 5));
         },
         8,
         QStringLiteral("  1 generation moved")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Name, number, read-only mark, moved generations and the settings are put back one by
        // one, in addition to freeing the objects, so that no case sees what the case before it
        // set.
        fForm->PedigreeObject().FreeObjects();
        pedigree().setName(QString());
        pedigree().setPedigreeNumber(QString());
        pedigree().setIsReadOnlyPedigree(false);
        pedigree().GenerationDeviationPairs().clear();
        settings().setScaling(1.0f);
        settings().setQuickEdit(false);
        c.build(pedigree());
        paint();
        EXPECT_EQ(fForm->statusPanelText(c.panel), c.expected);
    }
    EXPECT_EQ(fForm->statusPanelText(0), QStringLiteral(" User \"Tess Tester\""));
    EXPECT_EQ(fForm->statusPanelText(4),
              QStringLiteral(" Versions : DB-") + settings().DBVersion() + QStringLiteral("; VT-")
                  + settings().VTVersion());
}

TEST_F(PedigreeFormPaint, LongerStatusTextsNeverWidenTheWindow)
{
    // Finishes pending layout work. findChildren() lists an object before its own children, so
    // going through the list backwards activates inner layouts before the outer ones that depend
    // on their size hints; the events run before and after catch requests that are posted.
    const auto settle = [this] {
        QCoreApplication::processEvents();
        const QList<QLayout *> nested = fForm->findChildren<QLayout *>();
        for (auto it = nested.crbegin(); it != nested.crend(); ++it)
            (*it)->activate();
        QCoreApplication::processEvents();
    };
    fForm->resize(1000, 600);
    paint();
    settle();
    const QSize size = fForm->size();
    // Together with the number, a text far wider than the 1000 pixels of the window; the deleted
    // individuals lengthen the panels that count them.
    pedigree().setName(QString(200, QLatin1Char('W')));
    pedigree().setPedigreeNumber(QString(40, QLatin1Char('9')));
    for (int i = 0; i < 30; ++i)
        pedigree().addSymbol()->setDeleteSymbol(1);
    paint();
    settle();
    EXPECT_EQ(fForm->size(), size);
    EXPECT_LE(fForm->minimumSizeHint().width(), 1366) << "the window still fits the screen";
    EXPECT_TRUE(fForm->statusPanelText(2).endsWith(QString(40, QLatin1Char('9'))))
        << "the panel keeps its whole text";
}

TEST_F(PedigreeFormPaint, PaintingSetsTheScaleBarWithoutScaling)
{
    // 0.75 would become 0.8 if setting the bar to 75 counted as moving it.
    settings().setScaling(0.75f);
    paint();
    EXPECT_EQ(fForm->ScaleBar()->value(), 75);
    EXPECT_FLOAT_EQ(settings().scaling(), 0.75f);
    EXPECT_FALSE(fForm->NoScaleBarSignal);

    struct Case
    {
        int position;
        float scale;
    };
    // The bar moves the scale in whole tenths. A half goes to the even tenth: 25 gives 0.2 and 35
    // gives 0.4, as 75 would give 0.8. 10 asks for 0.1, which is not accepted, so the scale stays
    // at the 0.2 it is set to before.
    for (const Case c : {Case{25, 0.2f}, Case{35, 0.4f}, Case{120, 1.2f}, Case{10, 0.2f}}) {
        SCOPED_TRACE(c.position);
        settings().setScaling(0.2f);
        fForm->ScaleBar()->setValue(c.position);
        EXPECT_FLOAT_EQ(settings().scaling(), c.scale) << "0.1 is below what the settings take";
    }
    fForm->NoScaleBarSignal = true; // the scale dialog is open
    fForm->ScaleBar()->setValue(150);
    // With the flag up the bar may move to 150 without touching the scale.
    EXPECT_FLOAT_EQ(settings().scaling(), 0.2f);
}

TEST_F(PedigreeFormPaint, ScrollBarsTakeTheirChangesFromTheArea)
{
    setDrawingOrigin(30, 0);
    // Across, 1000 less the 400 of the area leaves room for 600; half the area, 200, is the large
    // change and a fifth, 80, the small one. Down, the extent of 200 is less than the area's 300:
    // max is raised to 300, while the room is worked out from the 200 and becomes 200 - 300 =
    // -100.
    fForm->setScrollBars(1000, 200);
    const TPedigreeForm::TScrollState &across = fForm->scrollState(Qt::Horizontal);
    EXPECT_EQ(across.position, 30);
    EXPECT_EQ(across.max, 1000);
    EXPECT_EQ(across.pageSize, 400);
    EXPECT_EQ(across.largeChange, 200);
    EXPECT_EQ(across.smallChange, 80);
    EXPECT_EQ(fForm->maxHorzChange, 600);
    const TPedigreeForm::TScrollState &down = fForm->scrollState(Qt::Vertical);
    EXPECT_EQ(down.max, 300) << "an extent smaller than the area gives the area";
    EXPECT_EQ(fForm->maxVertChange, -100);
    // The bar itself ranges over the room, 600, and not over the extent of 1000 that the scroll
    // state holds as max.
    EXPECT_EQ(fForm->HorzScrollBar()->maximum(), 600);
    EXPECT_EQ(fForm->HorzScrollBar()->value(), 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PedigreeFormPaint, ATinyAreaIsToldOnceAfterThePaintAndScrollsByOne)
{
    setArea(400, 4);
    scriptedPresenter().answerMessage(mrOk);
    paint();
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << "never from inside the paint";
    // A second paint and a direct call find the same size again; still one message comes out of
    // the event loop, so a size is told once.
    paint();
    fForm->setScrollBars(1000, 1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, QStringLiteral("Responding to scrollbars"));
    EXPECT_TRUE(message.instruction.endsWith(QStringLiteral(" 4 4 2")))
        << message.instruction.toStdString();
    EXPECT_FALSE(message.content.isEmpty());
    EXPECT_EQ(message.icon, tiWarning);
    const TPedigreeForm::TScrollState &down = fForm->scrollState(Qt::Vertical);
    // Half of 4 is 2. A fifth of 4 is 0 in whole numbers, which could not scroll, so 1 is used
    // instead.
    EXPECT_EQ(down.largeChange, 2);
    EXPECT_EQ(down.smallChange, 1);

    // Another size that cannot scroll is told once more, as soon as the area takes it; a
    // change that fails leaves the ones after it at 1.
    scriptedPresenter().answerMessage(mrOk);
    setArea(400, 1);
    fForm->setScrollBars(1000, 1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_TRUE(scriptedPresenter().messages[1].instruction.endsWith(QStringLiteral(" 1 1 1")));
    // Half of 1 is already 0, so both changes fall back to 1.
    EXPECT_EQ(fForm->scrollState(Qt::Vertical).largeChange, 1);
    EXPECT_EQ(fForm->scrollState(Qt::Vertical).smallChange, 1);
}

TEST_F(PedigreeFormPaint, ScrollingFollowsTheTable)
{
    // Area 400 wide, extent 1000: small change 80, large 200, room 600.
    struct Case
    {
        const char *name;
        TPedigreeForm::TScrollCode code;
        int origin;
        int pedXorigin;
        int extent;
        int expectedOrigin;
        int objectsMovedBy; // pixels, to the right
    };
    // At 600 the room is used up, so a line right stays. A page left from 100 can scroll by 100 of
    // its 200 pixels and moves the objects right by the other 100. The two line left cases at
    // origin 0 differ in pedXorigin: with 200 nothing changes, with 100 the drawing is moved. An
    // extent of 300 lies within the area of 400, so there is nothing to page.
    const Case cases[] = {
        {"line right", TPedigreeForm::scLineDown, 0, 200, 1000, 80, 0},
        {"line left", TPedigreeForm::scLineUp, 160, 200, 1000, 80, 0},
        {"line right at the end stays", TPedigreeForm::scLineDown, 600, 200, 1000, 600, 0},
        {"line left at 0 with room stays", TPedigreeForm::scLineUp, 0, 200, 1000, 0, 0},
        {"line left at 0 near the edge moves the drawing",
         TPedigreeForm::scLineUp,
         0,
         100,
         1000,
         0,
         150},
        {"page right", TPedigreeForm::scPageDown, 0, 200, 1000, 200, 0},
        {"page left", TPedigreeForm::scPageUp, 300, 200, 1000, 100, 0},
        {"page left past 0 moves the rest", TPedigreeForm::scPageUp, 100, 200, 1000, 0, 100},
        {"thumb", TPedigreeForm::scTrack, 0, 200, 1000, 345, 0},
        {"a drawing smaller than the area does not page",
         TPedigreeForm::scPageUp,
         0,
         200,
         300,
         0,
         0},
    };
    const int s = this->s();
    ASSERT_GT(s, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fForm->PedigreeObject().FreeObjects();
        TSymbol *symbol = addAt(200, 100);
        setDrawingExtent(700, 700);
        setDrawingOrigin(c.origin, 0);
        // Takes its position from the drawing origin, so the origin is set first.
        fForm->setScrollBars(c.extent, 1000);
        fForm->pedXorigin = c.pedXorigin;
        // The thumb takes the position it is given, 345; for lines and pages the bar's present
        // place is passed.
        const int position = c.code == TPedigreeForm::scTrack ? 345 : c.origin;
        fForm->ScrollBarScroll(Qt::Horizontal, c.code, position);
        EXPECT_EQ(drawingOrigin().X, c.expectedOrigin);
        EXPECT_EQ(drawingOrigin().Y, 0);
        // The movement is expected in columns, so the pixels are converted: 100 of them are 50
        // columns if s is 20.
        EXPECT_EQ(symbol->col(), 200 + c.objectsMovedBy * 10 / s);
    }
}

TEST_F(PedigreeFormPaint, ScrollingKeepsOnlyTheSelectionInView)
{
    const int s = this->s();
    TSymbol *near = addAt(10, 10);
    // Placed 300 pixels to the right of the first. After a page of 200 the window shows 200 to
    // 600: the first lies before that, the second inside it.
    TSymbol *far = addAt(10 + 300 * 10 / s, 10);
    pedigree().selectSymbol(0, false);
    // The second argument true adds to the selection, as the count of 2 below confirms.
    pedigree().selectSymbol(1, true);
    ASSERT_EQ(pedigree().numSymbolsSelected(), 2);
    setDrawingExtent(2000, 2000);
    fForm->setScrollBars(3000, 3000);
    // Paging right leaves the first individual behind and brings the second into view.
    fForm->ScrollBarScroll(Qt::Horizontal, TPedigreeForm::scPageDown, 0);
    EXPECT_EQ(drawingOrigin().X, 200);
    EXPECT_EQ(pedigree().numSymbolsSelected(), 1);
    EXPECT_EQ(near->isSelected(), notSelected);
    EXPECT_NE(far->isSelected(), notSelected);
}

TEST_F(PedigreeFormPaint, PaintingBringsTheFirstSelectedIndividualIntoView)
{
    const int s = this->s();
    // The visible part in grid cells, without the strips the scroll bars take up, since an
    // individual behind a bar is not in view.
    const int w = (400 - fForm->VertScrollBar()->width()) * 10 / s;
    const int h = (300 - fForm->HorzScrollBar()->height()) * 10 / s;
    struct Case
    {
        const char *name;
        TPoint origin;
        int col;
        int row;
    };
    // Each case leaves the view in one direction and is well inside it in the other, so a single
    // movement is tested at a time.
    const Case cases[] = {
        {"right of the area", {0, 0}, 3 * w, h / 2},
        {"below the area", {0, 0}, w / 2, 4 * h},
        {"left of the area", {2000, 0}, 10, h / 2},
        {"above the area", {0, 2000}, w / 2, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fForm->PedigreeObject().FreeObjects();
        addAt(c.col, c.row);
        pedigree().selectSymbol(0, false);
        setDrawingExtent(5000, 5000);
        setDrawingOrigin(c.origin.X, c.origin.Y);
        // With false, as the last check in the loop shows, the view is moved to the individual and
        // the selection is left alone; scrolling does the reverse and drops those out of view.
        fForm->keepSelectionInView(false);
        const int ox = drawingOrigin().X * 10 / s;
        const int oy = drawingOrigin().Y * 10 / s;
        EXPECT_GE(c.col, ox);
        EXPECT_LE(c.col, ox + w);
        EXPECT_GE(c.row, oy);
        EXPECT_LE(c.row, oy + h);
        EXPECT_EQ(pedigree().numSymbolsSelected(), 1) << "painting deselects nobody";
    }
}

TEST_F(PedigreeFormPaint, TheWheelZoomsWithinTheSettingsAndScrollsOtherwise)
{
    struct Case
    {
        float from;
        int delta;
        float to;
    };
    // A notch is a delta of 120 and changes the scale by 0.05. From 2.0 a further step up is
    // refused and the scale stays.
    for (const Case c : {Case{1.0f, 120, 1.05f}, Case{1.0f, -120, 0.95f}, Case{2.0f, 120, 2.0f}}) {
        SCOPED_TRACE(c.from);
        settings().setScaling(c.from);
        QWheelEvent wheel(QPointF(50, 50),
                          fForm->DisplayBox()->mapToGlobal(QPointF(50, 50)),
                          QPoint(),
                          QPoint(0, c.delta),
                          Qt::NoButton,
                          Qt::ControlModifier,
                          Qt::NoScrollPhase,
                          false);
        // Sent as a real event with Ctrl held, so the way from the widget to the handler is tested
        // too; the scrolling below calls the handler directly.
        QCoreApplication::sendEvent(fForm->DisplayBox(), &wheel);
        EXPECT_FLOAT_EQ(settings().scaling(), c.to);
    }

    setDrawingExtent(2000, 2000);
    fForm->setScrollBars(3000, 3000);
    fForm->DisplayBoxMouseWheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(drawingOrigin(), (TPoint{80, 0})) << "Shift scrolls across by a line";
    fForm->DisplayBoxMouseWheel(-60, Qt::NoModifier);
    EXPECT_EQ(drawingOrigin(), (TPoint{80, 0})) << "half a notch waits for the other half";
    fForm->DisplayBoxMouseWheel(-60, Qt::NoModifier);
    EXPECT_EQ(drawingOrigin(), (TPoint{80, 60})) << "a line down is a fifth of 300";
    fForm->DisplayBoxMouseWheel(120, Qt::NoModifier);
    EXPECT_EQ(drawingOrigin(), (TPoint{80, 0}));

    // The bars' own arrows and pages take the same way, and the bar shows where it ended.
    fForm->HorzScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // From 80 a single step of 80 gives 160 across; below, a page of half the area's 300 gives 150
    // down.
    EXPECT_EQ(drawingOrigin(), (TPoint{160, 0}));
    EXPECT_EQ(fForm->HorzScrollBar()->sliderPosition(), 160);
    fForm->VertScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(drawingOrigin(), (TPoint{160, 150}));
}

TEST_F(PedigreeFormPaint, FitToScreenScalesOnlyADrawingThatDoesNotFit)
{
    struct Case
    {
        const char *name;
        float scale;
        int width;
        int height;
        float expected;
        bool originReset;
    };
    // The new scale is the present one times the area divided by the drawing, in the direction
    // that is too large: 400 / 800 and 300 / 600 both give 0.5, and 0.5 * 400 / 800 gives 0.25.
    // The last case would come to 2.0 * 400 / 500 = 1.6, but fitting stops at 1.0. A drawing that
    // fits keeps its scale and its origin.
    const Case cases[] = {
        {"fits already", 1.0f, 300, 200, 1.0f, false},
        {"twice as wide", 1.0f, 800, 200, 0.5f, true},
        {"twice as high", 1.0f, 200, 600, 0.5f, true},
        {"twice as wide at half scale", 0.5f, 800, 200, 0.25f, true},
        {"a little too wide when zoomed in", 2.0f, 500, 200, 1.0f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings().setScaling(c.scale);
        setDrawingOrigin(40, 40);
        fForm->pedigreeWidth = c.width;
        fForm->pedigreeHeight = c.height;
        fForm->FitToScreen();
        EXPECT_FLOAT_EQ(settings().scaling(), c.expected);
        EXPECT_EQ(drawingOrigin(), (c.originReset ? TPoint{0, 0} : TPoint{40, 40}));
    }

    settings().setCentrePedigreeInWindow(true);
    fForm->ScaleTo100();
    EXPECT_FLOAT_EQ(settings().scaling(), 1.0f);
    // Returning to full size asks for a new centring; the flag is taken up by the next paint, as
    // the test below shows.
    EXPECT_TRUE(fForm->fCheckCentrePositions);
}

TEST_F(PedigreeFormPaint, CentringMovesANarrowDrawingOnce)
{
    TSymbol *symbol = addAt(5, 5);
    fForm->fCheckCentrePositions = true;
    TRecordingCanvas canvas;
    int oX = 0, oY = 0, width = 0, height = 0;
    // Measured with a canvas of its own before the paint, as the expected shift is worked out from
    // this width.
    fForm->PedigreeObject().getDimensions(canvas, pedigree(), oX, oY, width, height);
    ASSERT_LT(width, 400);
    paint();
    // Half of the spare width in pixels, turned into columns. With a width of 100 and s() at 20
    // that is 150 pixels or 75 columns, so column 5 becomes 80.
    EXPECT_EQ(symbol->col(), 5 + (400 - width) / 2 * 10 / s());
    EXPECT_FALSE(fForm->fCheckCentrePositions);
    paint();
    // The paint before cleared the flag, so the second one leaves the family where it is.
    EXPECT_EQ(symbol->col(), 5 + (400 - width) / 2 * 10 / s());
}

TEST_F(PedigreeFormPaint, TheInPlaceEditorLivesThroughTwoPaintsAndIsThenDropped)
{
    TSymbol *symbol = addAt(50, 50);
    symbol->setFirstName(QStringLiteral("Ada"));
    TRecordingCanvas measure;
    TDrawingString item(QStringLiteral("Ada"), 0, iiFirstName, nullptr, 0, measure);
    TStringEditDetail *edit = pedigree().beginStringEdit(0, item);
    ASSERT_NE(edit, nullptr);
    edit->value = QStringLiteral("Eve");
    fForm->InPlaceEdit()->setText(QStringLiteral("Eve"));
    fForm->InPlaceEdit()->show();
    // Set to the start of an edit: from here the editor outlasts two paints and is dropped at the
    // third.
    fForm->editCount = 0;

    paint(); // the double click's own paint
    EXPECT_FALSE(fForm->InPlaceEdit()->isHidden());
    paint(); // the button's release
    EXPECT_FALSE(fForm->InPlaceEdit()->isHidden());
    EXPECT_NE(pedigree().StringEditDetail(), nullptr);
    paint();
    EXPECT_TRUE(fForm->InPlaceEdit()->isHidden());
    EXPECT_EQ(pedigree().StringEditDetail(), nullptr);
    EXPECT_EQ(symbol->FirstName(), QStringLiteral("Ada")) << "the typed text is not taken";
}

TEST_F(PedigreeFormPaint, PopUpInformationNeedsMoreThanTwoCharactersAndTheSetting)
{
    TSymbol *symbol = addAt(50, 50);
    // Everything but the extra lines is turned off, so the pop-up's text depends on them alone;
    // the lag of 2500 lies above the limit of 1000 tested further down.
    settings().setUsePopup(true);
    settings().setNamePopup(false);
    settings().setDOBDOD(false);
    settings().setAddressPopup(false);
    settings().setPopupComment(false);
    settings().setAddInfoPopup(false);
    settings().setTestPopup(false);
    settings().setManifPopup(false);
    settings().setExtraPopup(true);
    settings().setPopupLag(2500);

    // The extra lines come after a "Details:" line; with none there is no text at all.
    fForm->showPopupInformation(0);
    EXPECT_TRUE(fForm->popupText().isEmpty());
    EXPECT_FALSE(fForm->PopupTimer().isActive());
    // The individual counts as the current one although nothing was shown, which is why the next
    // call does nothing even with a text to show.
    EXPECT_EQ(fForm->fCurrentPopupIdx, 0);

    symbol->setPopupInfo({QStringLiteral("Seen in clinic")});
    fForm->showPopupInformation(0);
    EXPECT_FALSE(fForm->PopupTimer().isActive()) << "the same individual again does nothing";
    // -1 means no current individual, so number 0 can be asked for afresh.
    fForm->fCurrentPopupIdx = -1;
    fForm->showPopupInformation(0);
    EXPECT_TRUE(fForm->popupText().contains(QStringLiteral("Seen in clinic")));
    EXPECT_TRUE(fForm->PopupTimer().isActive());
    EXPECT_EQ(fForm->PopupTimer().interval(), 1000) << "the delay is at most a second";
    ASSERT_NE(fForm->SymbolMessageBox(), nullptr);

    fForm->togglePopups();
    EXPECT_FALSE(settings().UsePopup());
    EXPECT_FALSE(fForm->PopupTimer().isActive());
    fForm->showPopupInformation(0);
    EXPECT_FALSE(fForm->PopupTimer().isActive()) << "pop-ups are off";
}

TEST_F(PedigreeFormPaint, PopUpTextsOfTwoCharactersAreNotShown)
{
    // Without pop-up items the text is the family's information text alone; a short one is
    // cut from a real one, so the rule is tested at its edge.
    struct Case
    {
        int length;
        bool shown;
    };
    TSymbol *symbol = addAt(50, 50);
    settings().setUsePopup(true);
    settings().setNamePopup(true);
    settings().setDOBDOD(false);
    settings().setAddressPopup(false);
    settings().setPopupComment(false);
    settings().setAddInfoPopup(false);
    settings().setExtraPopup(false);
    // A name line is "Name:", a tab and the names with a blank between.
    symbol->setFirstName(QStringLiteral("A"));
    fForm->showPopupInformation(0);
    ASSERT_GT(fForm->popupText().length(), 2);
    EXPECT_TRUE(fForm->PopupTimer().isActive());

    // Without this line the call below would be passed over as the same individual; without the
    // next one the timer would still run from the call above.
    fForm->fCurrentPopupIdx = -1;
    fForm->PopupTimer().stop();
    symbol->setFirstName(QString());
    fForm->showPopupInformation(0);
    EXPECT_TRUE(fForm->popupText().isEmpty());
    EXPECT_FALSE(fForm->PopupTimer().isActive());
}

TEST_F(PedigreeFormPaint, PaintOrderEndsWithTheQuickEditLegend)
{
    addAt(50, 50);
    settings().setBkColour(clSilver);
    settings().setQuickEdit(true);
    settings().setQDiseases(1, QStringLiteral("Asthma"));
    settings().setQDiseases(3, QStringLiteral("Gout"));
    TRecordingCanvas canvas;
    fForm->DisplayBoxPaint(canvas);
    const std::vector<TCanvasRecord> &records = canvas.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().op, TCanvasOp::FillRect) << "the background comes first";
    EXPECT_EQ(records.front().rect, (TRect{0, 0, 400, 300}));
    EXPECT_EQ(records.front().brush.Color, clSilver);

    // The record count stands for "not found", which the assertion after the loop catches. The
    // first text with the title marks where the legend starts; what comes before it belongs to the
    // background and the family.
    std::size_t legend = records.size();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].op == TCanvasOp::TextOut
            && records[i].text == QStringLiteral("Quick Edit Mode")) {
            legend = i;
            break;
        }
    ASSERT_LT(legend, records.size());
    EXPECT_GT(legend, 1u) << "the family is drawn before the legend";
    EXPECT_EQ(records[legend].points.front(), (TPoint{8, 8}));
    EXPECT_EQ(records[legend].font.Color, TColor(0x4502F7));
    EXPECT_EQ(records[legend].font.size(), 18);

    const std::vector<TCanvasRecord> texts = canvas.recordsOf(TCanvasOp::TextOut);
    ASSERT_GE(texts.size(), 18u);
    // Counted from the end, the legend has its title, 15 fixed lines and the two diseases, 18
    // texts in all; the seventeenth from the end is thus the first fixed line.
    const TCanvasRecord &firstLine = texts[texts.size() - 17];
    EXPECT_EQ(firstLine.text, QStringLiteral("Q=Quick edit mode on/off"));
    EXPECT_EQ(firstLine.points.front(), (TPoint{8, 32}));
    EXPECT_EQ(firstLine.font.size(), 12);
    // Fixed lines are 16 apart and start at 32, so the diseases start at 32 + 240 = 272.
    EXPECT_EQ(fForm->qDiseaseStart, 32 + 15 * 16);
    const TCanvasRecord &asthma = texts[texts.size() - 2];
    const TCanvasRecord &gout = texts.back();
    EXPECT_EQ(asthma.text, QStringLiteral("1=Asthma"));
    EXPECT_EQ(asthma.points.front(), (TPoint{8, fForm->qDiseaseStart}));
    EXPECT_EQ(gout.text, QStringLiteral("3=Gout"));
    // Gout is number 3 and keeps the third place, two lines of 14 down, though number 2 is empty.
    EXPECT_EQ(gout.points.front(), (TPoint{8, fForm->qDiseaseStart + 2 * 14}));
    EXPECT_EQ(gout.font.Color, TColor(0xFF8000));
    EXPECT_EQ(gout.font.size(), 11);
    EXPECT_EQ(canvas.font(), settings().textFont().forResolution(canvas.pixelsPerInch()))
        << "the canvas font is put back";

    // With this flag not even the background is drawn.
    fForm->fIgnorePaint = true;
    TRecordingCanvas ignored;
    fForm->DisplayBoxPaint(ignored);
    EXPECT_TRUE(ignored.records().empty());
}

TEST_F(PedigreeFormPaint, TheQuickEditLegendKeepsClearOfTheDiseaseKey)
{
    addAt(50, 50);
    paint(); // the first paint centres the family, the key with it
    settings().setQuickEdit(true);
    settings().setShowManifestationBox(true);
    settings().setQDiseases(1, QStringLiteral("Asthma"));
    Manifestations().addManifestation(QStringLiteral("Diabetes"), clRed, 1, 7, QString());
    enum TWhere { atTopLeft, besideKey, belowKey };
    // A stored key position far from the corner leaves the legend at (8, 8). With the key in the
    // corner the legend goes 8 pixels to its right if that fits, as it does in 900, and under it
    // if the area is too narrow, as 300 is.
    const struct
    {
        const char *name;
        TPoint keyAt;
        int areaWidth;
        TWhere where;
    } cases[] = {
        {"key_elsewhere", {600, 450}, 900, atTopLeft},
        {"key_at_top_left", {10, 10}, 900, besideKey},
        {"key_at_top_left_in_a_narrow_area", {10, 10}, 300, belowKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setArea(c.areaWidth, 600);
        Manifestations().setStoredPosition(c.keyAt.X, c.keyAt.Y);
        TRecordingCanvas canvas;
        fForm->DisplayBoxPaint(canvas);
        // Taken after the paint, so it is the rectangle of the key as just drawn.
        const TRect key = Manifestations().objectRect();
        ASSERT_FALSE(key.isEmpty());

        const std::vector<TCanvasRecord> texts = canvas.recordsOf(TCanvasOp::TextOut);
        std::size_t first = texts.size();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].text == QStringLiteral("Quick Edit Mode"))
                first = i;
        ASSERT_LT(first, texts.size());
        // Grows to enclose the title and each text after it, so the overlap test covers the whole
        // legend and not just its corner.
        TRect legend = texts[first].rect;
        for (std::size_t i = first; i < texts.size(); ++i) {
            const TRect &r = texts[i].rect;
            legend = {std::min(legend.Left, r.Left),
                      std::min(legend.Top, r.Top),
                      std::max(legend.Right, r.Right),
                      std::max(legend.Bottom, r.Bottom)};
        }
        EXPECT_EQ(texts.back().text, QStringLiteral("1=Asthma"));
        // Two rectangles overlap when they do so both across and down; touching edges do not
        // count, as the comparisons are strict.
        EXPECT_FALSE(legend.Left < key.Right && key.Left < legend.Right && legend.Top < key.Bottom
                     && key.Top < legend.Bottom)
            << "the legend covers the key";
        const TPoint at = texts[first].points.front();
        switch (c.where) {
        case atTopLeft:
            EXPECT_EQ(at, (TPoint{8, 8}));
            break;
        case besideKey:
            EXPECT_EQ(at, (TPoint{key.Right + 8, 8}));
            EXPECT_LE(legend.Right, c.areaWidth);
            break;
        case belowKey:
            EXPECT_EQ(at, (TPoint{8, key.Bottom + 8}));
            break;
        }
        // 24 from the title to the first line, then 15 lines of 16: with the legend at 8 this is
        // the 272 of the test above.
        EXPECT_EQ(fForm->qDiseaseStart, at.Y + 24 + 15 * 16);
    }
}

// An "Add relatives" item runs its action on the selection (the items one by one are the
// adding routines' tests); the help item only opens help.
TEST_F(PedigreeFormPaint, AnAddRelativesItemAddsTheRelativeToTheSelection)
{
    TSymbol *son = addAt(50, 50);
    pedigree().selectSymbol(0, false);
    button(QStringLiteral("AddRelativesItem3"))->click(); // "Father"
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    ASSERT_EQ(pedigree().numSymbols(), 2);
    // The father was added second, so his number is 1.
    EXPECT_EQ(son->DadID(), 1);
    EXPECT_EQ(pedigree().getSymbol(1)->sex(), male);
    EXPECT_LT(pedigree().getSymbol(1)->row(), son->row());

    button(QStringLiteral("AddRelativesItem0"))->click(); // "Help..."
    EXPECT_EQ(pedigree().numSymbols(), 2);
}

TEST_F(PedigreeFormPaint, TheSymbolsPanelTogglesMarksOfTheSelection)
{
    struct Case
    {
        int item;
        eSymbolTypes mark;
    };
    const Case cases[] = {
        {4, qUR},
        {7, qUL},
        {8, eHalfLeft},
        {9, eHalfRight},
        {10, mNormal},
        {11, ePlus},
        {21, eCrossAbove},
        {22, eV},
        {26, eFilledSymbol},
    };
    TSymbol *symbol = addAt(50, 50);

    // Nobody is selected yet: a mark and then a state are tried, and both are answered by a
    // message.
    scriptedPresenter().answerMessage(mrOk);
    button(QStringLiteral("SymbolsItem11"))->click();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Symbols"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("No symbol has been selected"));
    EXPECT_EQ(scriptedPresenter().messages[0].content,
              QStringLiteral("Please select at least one symbol."));
    scriptedPresenter().answerMessage(mrOk);
    button(QStringLiteral("SymbolsItem1"))->click();
    EXPECT_EQ(scriptedPresenter().messages.size(), 2u) << "Alive|Dead needs a selection too";

    pedigree().selectSymbol(0, false);
    // Alive|Dead, Proband +|- and Adoption +|- toggle the selection's states.
    button(QStringLiteral("SymbolsItem1"))->click();
    EXPECT_EQ(symbol->IndState(), Deceased);
    button(QStringLiteral("SymbolsItem1"))->click();
    EXPECT_EQ(symbol->IndState(), Alive);
    button(QStringLiteral("SymbolsItem3"))->click();
    EXPECT_EQ(symbol->AdoptionStatus(), Into_Family);
    button(QStringLiteral("SymbolsItem2"))->click();
    EXPECT_NE(symbol->probandStatus(), noProband);
    // Each mark is clicked on and off again, which leaves the set as it was for the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        button(QStringLiteral("SymbolsItem%1").arg(c.item))->click();
        EXPECT_TRUE(symbol->SymbolSet().contains(c.mark));
        button(QStringLiteral("SymbolsItem%1").arg(c.item))->click();
        EXPECT_FALSE(symbol->SymbolSet().contains(c.mark));
    }
    // Item 11 puts ePlus back first, so that clearing has something to remove.
    button(QStringLiteral("SymbolsItem11"))->click();
    button(QStringLiteral("SymbolsItem0"))->click();
    EXPECT_FALSE(symbol->SymbolSet().contains(ePlus)) << "Clear symbol";

    pedigree().setSymbolMeaning(ePlus, QStringLiteral("Carrier by test"));
    // An empty meaning is not shown as an empty caption: the item falls back to its own text.
    pedigree().setSymbolMeaning(qUR, QString());
    fForm->setSymbolsPanelMeanings();
    EXPECT_EQ(button(QStringLiteral("SymbolsItem11"))->text(), QStringLiteral("Carrier by test"));
    EXPECT_EQ(button(QStringLiteral("SymbolsItem11"))->toolTip(),
              QStringLiteral("Carrier by test"));
    EXPECT_EQ(button(QStringLiteral("SymbolsItem4"))->text(), QStringLiteral("UR Quarter"));

    // A family whose meanings are still the program's defaults, the marks' own names.
    struct Default
    {
        int item;
        const char *caption;
        const char *hint;
    };
    const Default defaults[] = {
        {4, "UR Quarter", "Upper right quadrant"},
        {8, "Half left", "Half left filled"},
        {10, "Normal", "Normal"},
        {15, "Carrier", "Carrier"},
        {20, "Cross", "X in symbol"},
        {23, "I sign", "I symbol at right"},
        {25, "Presymptomatic", "Presymptomatic carrier"},
        {26, "Filled in", "Filled symbol - black"},
    };
    // Setting each meaning to the mark's own name stands for an unchanged family; the panel then
    // shows its own captions and hints and not those names.
    for (int mark = 0; mark < enumCount<eSymbolTypes>; ++mark)
        pedigree().setSymbolMeaning(mark, symbolTypeName(eSymbolTypes(mark)));
    fForm->setSymbolsPanelMeanings();
    for (const Default &d : defaults) {
        SCOPED_TRACE(d.item);
        const QAbstractButton *item = button(QStringLiteral("SymbolsItem%1").arg(d.item));
        EXPECT_EQ(item->text(), QString::fromLatin1(d.caption));
        EXPECT_EQ(item->toolTip(), QString::fromLatin1(d.hint));
    }

    fForm->showSidePanel(TPedigreeForm::spSymbols);
    EXPECT_EQ(fForm->SymbolsBar()->currentIndex(), 2);
    EXPECT_EQ(fForm->SymbolsBar()->itemText(2), QStringLiteral("Symbols"));
}

TEST_F(PedigreeFormPaint, TheManifestationsPanelListsNamesSortedThenPersonalDiagnoses)
{
    settings().FormManifestations() = {
        QStringLiteral("Cancer"), QStringLiteral("asthma"), QStringLiteral("Cancer")};
    Manifestations().addManifestation(QStringLiteral("Diabetes"), clRed, 1, 7, QString());
    settings().setAlwaysShowPD(true);
    settings().personalDiagnoses() = {QStringLiteral("Cancer"),
                                      QStringLiteral("\tBreast"),
                                      QStringLiteral("\t\tDuctal"),
                                      QStringLiteral("Heart")};
    fForm->setManifestationsPanel();
    const QString gap(19, QLatin1Char(' '));
    // The clear item leads. Names from the settings and from the family follow in one list,
    // "Cancer" once although given twice, sorted without regard to capitals. Personal diagnoses
    // keep their own order: a leading tab becomes two blanks, and after the gap stands the path
    // from the top, so Ductal with two tabs, under Breast with one, under Cancer, gives
    // "Cancer-Breast-Ductal". "Heart" has no tab and starts a new path.
    const QStringList expected = {
        QStringLiteral("Clear manifestations"),
        QStringLiteral("asthma"),
        QStringLiteral("Cancer"),
        QStringLiteral("Diabetes"),
        QStringLiteral("Cancer") + gap + QStringLiteral("|Cancer"),
        QStringLiteral("  Breast") + gap + QStringLiteral("|Cancer-Breast"),
        QStringLiteral("    Ductal") + gap + QStringLiteral("|Cancer-Breast-Ductal"),
        QStringLiteral("Heart") + gap + QStringLiteral("|Heart"),
    };
    EXPECT_EQ(fForm->manifestationsPanelCaptions(), expected);
    ASSERT_NE(button(QStringLiteral("ManifestationsItem7")), nullptr);
    // The tag is the item's place in the list, counted from 0 with the clear item.
    EXPECT_EQ(button(QStringLiteral("ManifestationsItem7"))->property("tag").toInt(), 7);

    // Rebuilt, the panel holds each item once.
    fForm->setManifestationsPanel();
    EXPECT_EQ(fForm->findChildren<QAbstractButton *>(QStringLiteral("ManifestationsItem7")).size(),
              1);

    addAt(50, 50);
    scriptedPresenter().answerMessage(mrOk);
    // The individual added above is not selected, so a message comes instead of a diagnosis.
    button(QStringLiteral("ManifestationsItem2"))->click();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Manifestations"));
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiInformation);
}

TEST_F(PedigreeFormPaint, ThePanelsAddWithAgeAsksTheDataFormsDetailsForEachIndividual)
{
    // The library's forms object is the individual data form, which shows the details form.
    TIndDataForm dataForm(fForm.get());
    // The panel reaches the details form through this instance, so it has to be in place before
    // the click.
    TScopedInstance<IModelForms> formsInPlace(dataForm);
    TRecordingWriter writer;
    settings().FormManifestations() = {QStringLiteral("Asthma")};
    fForm->setManifestationsPanel();
    TSymbol *first = addAt(50, 50);
    TSymbol *second = addAt(150, 50);
    pedigree().selectSymbol(0, false);
    pedigree().selectSymbol(1, true);
    // The answers are used in order, one per dialog: the first enters an age and accepts, the
    // second enters one and cancels.
    scriptedPresenter().answerModal([](QDialog &details) {
        details.findChild<QLineEdit *>(QStringLiteral("AgeEB1"))->setText(QStringLiteral("c12"));
        details.findChild<QAbstractButton *>(QStringLiteral("OKBtn"))->click();
        return details.result();
    });
    scriptedPresenter().answerModal([](QDialog &details) {
        details.findChild<QLineEdit *>(QStringLiteral("AgeEB1"))->setText(QStringLiteral("30"));
        details.findChild<QAbstractButton *>(QStringLiteral("CancelBtn"))->click();
        return details.result();
    });
    button(QStringLiteral("ManifestationsItem1"))->click();

    EXPECT_EQ(scriptedPresenter().modals,
              (std::vector<QString>{QStringLiteral("TDiagnosisDetailsForm"),
                                    QStringLiteral("TDiagnosisDetailsForm")}));
    // The one who accepted has the diagnosis with its age, written; the other has nothing.
    ASSERT_EQ(first->numManifestations() + second->numManifestations(), 1);
    // Which of the two individuals is asked first is left open, so the one with the diagnosis is
    // looked for.
    TSymbol *accepted = first->numManifestations() == 1 ? first : second;
    EXPECT_EQ(accepted->getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1),
              textToAgeCode(QStringLiteral("c12")));
    // One call and not two: the cancelled individual must not be written either.
    const auto saved = writer.callsTo(QStringLiteral("saveIndividualManifestation"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].symbol, accepted);
}

TEST_F(PedigreeFormPaint, ParentsUnknownTellsWhyItCannotBeShown)
{
    struct Case
    {
        const char *name;
        int select; // -1: nobody
        const char *title;
    };
    TSymbol *mother = addAt(50, 50, female);
    TSymbol *child = addAt(50, 150);
    // A mother alone is enough for the child to be refused, as the second case shows.
    child->setMumID(pedigree().indexOfSymbol(mother));
    const Case cases[] = {
        {"nobody selected", -1, "Showing no information about family"},
        {"a child of the family", 1, "Adding Parent"},
        {"a founder", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        pedigree().clearSelections();
        if (c.select >= 0)
            pedigree().selectSymbol(c.select, false);
        if (c.title)
            scriptedPresenter().answerMessage(mrOk);
        fForm->ParentsUnknown();
        ASSERT_EQ(scriptedPresenter().messages.size(), c.title ? 1u : 0u);
        if (c.title) {
            EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromLatin1(c.title));
        }
    }
}

TEST_F(PedigreeFormPaint, AfterThePaintTheMarkersQuestionIsPostedOnceAndTheChromosomeBoxFollows)
{
    // Counts the request and stops it there: returning true keeps the event from the window, so no
    // question is opened that the test would have to answer. Other events pass.
    struct TMarkersRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != TWindowMessage::eventType(kStoreMarkersMessage))
                return false;
            ++count;
            return true;
        }
    } requests;
    fForm->installEventFilter(&requests);
    pedigree().setStoreMarkersAfterDisplay(true);
    paint();
    paint();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 1);
    pedigree().setStoreMarkersAfterDisplay(false);
    // Painted with the wish withdrawn, so that the next one is seen as new.
    paint();
    pedigree().setStoreMarkersAfterDisplay(true);
    paint();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 2) << "a new request is asked again";
    fForm->removeEventFilter(&requests);

    EXPECT_TRUE(fForm->ChromosomeCB()->isHidden());
    settings().setShowGeneticMarkers(true);
    settings().setChromosomeOrSet(QStringLiteral("7"));
    paint();
    EXPECT_FALSE(fForm->ChromosomeCB()->isHidden());
    EXPECT_FALSE(fForm->ChromosomeCB()->isEnabled());
    EXPECT_EQ(fForm->ChromosomeCB()->currentText(), QStringLiteral("7"));
}

TEST_F(PedigreeFormPaint, ThePopUpShowsOnlyWhileTheMouseStaysOverTheIndividual)
{
    TSymbol *symbol = addAt(50, 50);
    symbol->setFirstName(QStringLiteral("Ada"));
    settings().setUsePopup(true);
    settings().setNamePopup(true);
    paint();
    // The rectangle comes from the paint before, so it has to be read after it.
    const TRect r = symbol->objectRect();
    ASSERT_FALSE(r.isEmpty());
    const QPoint inside((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);

    QCursor::setPos(fForm->DisplayBox()->mapToGlobal(QPoint(r.Right + 50, r.Bottom + 50)));
    fForm->showPopupInformation(0);
    // Called directly instead of waiting out the delay; the handler looks at the mouse's place at
    // this moment, here 50 pixels off the individual.
    fForm->PopupTimerTimer();
    ASSERT_NE(fForm->SymbolMessageBox(), nullptr);
    EXPECT_TRUE(fForm->SymbolMessageBox()->isHidden()) << "the mouse has moved on";
    EXPECT_FALSE(fForm->PopupTimer().isActive());

    QCursor::setPos(fForm->DisplayBox()->mapToGlobal(inside));
    // Where the mouse cannot be placed, the check that follows would say nothing, so the test is
    // skipped and not failed.
    if (fForm->DisplayBox()->mapFromGlobal(QCursor::pos()) != inside)
        GTEST_SKIP() << "this platform cannot place the mouse";
    fForm->PopupTimerTimer();
    EXPECT_FALSE(fForm->SymbolMessageBox()->isHidden());
    EXPECT_TRUE(fForm->SymbolMessageBox()->text().contains(QStringLiteral("Ada")));
}

namespace {

// The leftmost and topmost point of any partnership line, less the drawing origin.
TPoint linesCorner(TPedigree &family)
{
    const TPoint origin = drawingOrigin();
    // Without any line the corner stays at INT_MAX, which would pass a check for 0 or more, so a
    // test has to make sure by other means that lines exist.
    TPoint corner{INT_MAX, INT_MAX};
    for (int r = 0; r < family.numRelationships(); ++r)
        for (int i = 0; i < family.getRelationship(r)->numLines(); ++i) {
            const TLine &line = *family.getRelationship(r)->getLine(i);
            // Adding the origin takes the scrolling out, so the result can be compared with the
            // drawing's own edges at 0.
            corner.X = std::min({corner.X, line.x0() + origin.X, line.x1() + origin.X});
            corner.Y = std::min({corner.Y, line.y0() + origin.Y, line.y1() + origin.Y});
        }
    return corner;
}

} // namespace

// Partner lines past the drawing's left edge (as lines routed left of every individual stand
// when the family is placed near it), where no scrolling reaches: the window moves the family
// right until every line stands inside the drawing.
TEST_F(PedigreeFormPaint, LinesPastTheLeftEdgeAreBroughtIntoTheDrawing)
{
    TPedigreeGenerator::fillDeepFamilyOfManyLoops(pedigree(), 20261213u);
    bool useGraph = false;
    object().resetStructuredPedigree(true, useGraph);
    TRecordingCanvas measure;
    int oX = 0, oY = 0, right = 0, bottom = 0;
    pedigree().getDimensions(measure, oX, oY, right, bottom);
    // The family as placed nearer the edge: its partner lines past it.
    pedigree().moveObjects({-(linesCorner(pedigree()).X + 2 * s() / 10), 0}, false);
    // Measured again after the move. The shift is the corner plus two columns: with the corner at
    // 50 and s() at 20 the lines move left by 54 and end at -4, past the edge before the paint, as
    // the assertions below require.
    pedigree().getDimensions(measure, oX, oY, right, bottom);
    ASSERT_LT(linesCorner(pedigree()).X, 0);
    ASSERT_LT(oX, 0);

    paint();
    const TPoint corner = linesCorner(pedigree());
    EXPECT_GE(corner.X, 0);
    EXPECT_GE(corner.Y, 0);
}

namespace {

/** The drawing's left and top edges as the drawing measures them, without the drawing origin. */
TPoint extentCorner(TPedigree &family)
{
    TRecordingCanvas measure;
    int oX = 0, oY = 0, right = 0, bottom = 0;
    family.getDimensions(measure, oX, oY, right, bottom);
    return {oX, oY};
}

/** Mother, father and daughter placed by hand, the couple's lines laid out. */
void placedTrio(TPedigreeObject &object)
{
    // -1 is no parent; the daughter names 0 and 1, the two before her, and stands in the middle
    // between them at column 50, 20 rows down.
    addPlacedPeople(object.Pedigree(),
                    {{female, -1, -1, 40, 20}, {male, -1, -1, 60, 20}, {female, 0, 1, 50, 40}});
    object.Pedigree().setPositionsSetOnInput(true);
    bool useGraph = false;
    object.resetStructuredPedigree(true, useGraph);
}

} // namespace

// What the drawing draws past its left and top edges beside the lines, where no scrolling shows
// it (a couple's name written over their line, wider than the family and standing above it), is
// brought in as the lines are: the window moves the family until the drawing's extent starts
// inside, and no further than that takes.
TEST_F(PedigreeFormPaint, ANamePastTheLeftAndTopEdgesIsBroughtIntoTheDrawing)
{
    placedTrio(object());
    TDrawingControls controls = settings().DrawingControls();
    controls.include(dcShowMarriageNames);
    settings().setDrawingControls(controls);
    ASSERT_GT(pedigree().numRelationships(), 0);
    TRelationship *couple = pedigree().getRelationship(0);
    // Creates the couple's record if there is none; the mother is given first, then the father.
    TFamAttributes *attributes =
        pedigree().famAttributes().locateWithCreate(couple->Mum(), couple->Dad());
    attributes->setName(
        QStringLiteral("married at the registry office of the old town hall in the spring"));
    couple->setAttributes(attributes);

    // Moved by whole columns and rows until the lines stand within a column of the edges, the
    // name past them.
    const int column = s() / 10;
    ASSERT_GT(column, 0);
    extentCorner(pedigree());
    const TPoint lines = linesCorner(pedigree());
    // Rounded down to whole columns: with a column of 2 pixels and the lines at 57, the move is 56
    // and 1 is left. The lines thus stay inside while the much longer name is pushed out.
    pedigree().moveObjects({-(lines.X / column * column), -(lines.Y / column * column)}, false);
    const TPoint before = extentCorner(pedigree());
    ASSERT_GE(linesCorner(pedigree()).X, 0);
    ASSERT_GE(linesCorner(pedigree()).Y, 0);
    ASSERT_LT(before.X, 0);
    ASSERT_LT(before.Y, 0);

    paint();
    const TPoint after = extentCorner(pedigree());
    EXPECT_GE(after.X, 0);
    EXPECT_GE(after.Y, 0);
    // The family moves by whole columns, so the extent may end up to one column inside the edge;
    // more would mean it was moved too far.
    EXPECT_LE(after.X, column);
    EXPECT_LE(after.Y, column);
}

// A note in view of a window scrolled right and down is counted in the drawing's extent where it
// is drawn: nothing moves, however often the window paints.
TEST_F(PedigreeFormPaint, ANoteInViewOfAScrolledWindowMovesNothing)
{
    placedTrio(object());
    const TSymbol &mother = *pedigree().getSymbol(0);
    auto note = std::make_unique<TAnnotation>();
    note->stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 "
                     "Seen in clinic\\par}";
    note->setPX(mother.pX());
    note->setPY(mother.pY() + s() / 2);
    note->copyPosition();
    // The origin set below is three quarters of this place. With the note at 100 the origin is 75
    // and the note stands 25 into the window; if the origin were taken off twice, it would count
    // as 25 - 75 = -50, past the edge, and the family would be moved.
    const TPoint placedAt = note->position();
    pedigree().addAnnotation(std::move(note));
    // The note's corner stands less than half the scroll from the drawing's edges.
    setDrawingOrigin(placedAt.X * 3 / 4, placedAt.Y * 3 / 4);
    std::vector<TPoint> cells;
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        cells.push_back({pedigree().getSymbol(i)->col(), pedigree().getSymbol(i)->row()});

    // Several paints, since a movement made anew with each would add up.
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(time);
        paint();
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            EXPECT_EQ(pedigree().getSymbol(i)->col(), cells[std::size_t(i)].X) << i;
            EXPECT_EQ(pedigree().getSymbol(i)->row(), cells[std::size_t(i)].Y) << i;
        }
        EXPECT_EQ(pedigree().getAnnotation(0)->position(), placedAt);
    }
}
