/*
 * Tests the haplotype bars of an individual and both parents, from the drag payload and the colour
 * names up to the page itself. The colours live in the two alleles of a marker named "HapBar" on
 * each symbol. prepareBars finds or adds these markers and collects them in a TBarsState, the
 * panel changes that state through drops and selectors, and applyBarColours writes it back for the
 * owners that are marked. Parents without bars are asked about through the scripted presenter, so
 * the answers have to be queued before prepare() is called.
 */
#include "TScriptedPresenter.h"
#include "dataentry/forms/uHaplotypeBarsPanel.h"
#include "dataentry/uHaplotypeBars.h"
#include "model/forms/uPartnershipForm.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QApplication>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace hapbars;

namespace {

// Allele 1 carries the left colour and allele 2 the right one. The closing true marks the marker
// as already stored, so showing the bars has no row to write for it.
void addMarker(TSymbol &symbol, const QString &name, TColor left, TColor right, int id)
{
    symbol.Markers().AddMarker(
        name, QStringLiteral("0"), 1, left, 0, 2, right, 0, 0, 0, 0, 0, 0, 0, id, true);
}

// Packs a colour the way a real drag does; the source is either a bar's number or
// kColourListSource.
std::unique_ptr<QMimeData> dragged(int source, TColor colour)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(barColourMimeType(), barDragPayload({source, colour}));
    return data;
}

// A father, a mother and their child, each stored; nobody has bars yet.
class Bars : public ::testing::Test
{
protected:
    Bars()
    {
        // The presenter is shared by all tests, so it is reset here and again in the destructor;
        // left-over answers or messages would otherwise reach another test.
        scriptedPresenter().reset();
        fFather = fPedigree.addSymbol();
        fFather->setDBID(PedigreeDB, QStringLiteral("11"));
        fMother = fPedigree.addSymbol();
        fMother->setDBID(PedigreeDB, QStringLiteral("12"));
        fChild = fPedigree.addSymbol();
        fChild->setDBID(PedigreeDB, QStringLiteral("13"));
        // Parents are named by their position in the family, 0 and 1 in order of adding, and not
        // by their stored ids 11 and 12.
        fChild->setDadID(0);
        fChild->setMumID(1);
        // Stands in for the database: it notes whose row was asked for and reports success. Tests
        // of a failing write put their own function here.
        fContext.writeBarRow = [this](TSymbol &symbol) {
            fWritten << symbol.getDBID(PedigreeDB);
            return true;
        };
    }
    ~Bars() override { scriptedPresenter().reset(); }

    TBarsState prepare() { return prepareBars(&fPedigree, *fChild, fContext); }
    // The questions put so far, in order, so a test can check both their wording and that no
    // others came.
    QStringList questions() const
    {
        QStringList asked;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            asked << message.instruction;
        return asked;
    }

    TPedigree fPedigree;
    TSymbol *fFather = nullptr;
    TSymbol *fMother = nullptr;
    TSymbol *fChild = nullptr;
    TBarsContext fContext;
    QStringList fWritten;
};

} // namespace

// ---- The drop table and the flags ----

TEST(BarDrops, eachBarTakesTheListAndItsRelativesBars)
{
    // Rows: target; columns: source bars in eBar order. Every bar takes the list's colours.
    const bool table[kBarCount][kBarCount] = {
        /* father left    */ {false, false, false, false, true, false},
        /* father right   */ {false, false, false, false, true, false},
        /* mother left    */ {false, false, false, false, false, true},
        /* mother right   */ {false, false, false, false, false, true},
        /* individual left*/ {true, true, false, false, false, false},
        /* individual right*/ {false, false, true, true, false, false},
    };
    for (int target = 0; target < kBarCount; ++target) {
        EXPECT_TRUE(acceptsDrop(eBar(target), kColourListSource)) << target;
        // Goes through every pair, so a drop wrongly taken fails just as one wrongly refused. The
        // child's left bar trades colours with the father's two bars and the right one with the
        // mother's.
        for (int source = 0; source < kBarCount; ++source)
            EXPECT_EQ(acceptsDrop(eBar(target), source), table[target][source])
                << target << " from " << source;
    }
    EXPECT_EQ(flagOf(ownerOf(bFatherRight)), siPaBar);
    EXPECT_EQ(flagOf(ownerOf(bMotherLeft)), siMaBar);
    EXPECT_EQ(flagOf(ownerOf(bIndividualRight)), siHapBar);
}

TEST(BarDrops, onlyOurOwnPayloadIsRead)
{
    const std::optional<TBarDrag> drag = readBarDrag(barDragPayload({bMotherLeft, kBarColour}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->source, bMotherLeft);
    EXPECT_EQ(drag->colour, kBarColour);
    // In turn: nothing at all, a missing colour, a source that is no number, sources above and
    // below the range, and a colour that is no number.
    for (const char *bad : {"", "3", "x;5", "7;5", "-2;5", "1;red"})
        EXPECT_FALSE(readBarDrag(QByteArray(bad))) << bad;
}

// ---- Colour names ----

TEST(BarColourNames, standardNamesElseHexBothWays)
{
    const struct
    {
        TColor colour;
        const char *name;
    } cases[] = {{clRed, "clRed"},
                 {clSilver, "clSilver"},
                 {clMoneyGreen, "clMoneyGreen"},
                 {clBtnFace, "clBtnFace"},
                 {clNone, "clNone"},
                 {kBarColour, "$00AEEEF7"},
                 {0x123456, "$00123456"}};
    // Goes both ways, so a written name must read back as the same colour. Colours without a name
    // are written as "$" and eight hex digits, as with 0x123456 and "$00123456".
    for (const auto &c : cases) {
        EXPECT_EQ(colourToString(c.colour), QLatin1String(c.name));
        EXPECT_EQ(stringToColour(QLatin1String(c.name)), c.colour) << c.name;
    }
    EXPECT_EQ(stringToColour(QStringLiteral("CLRED")), clRed);
    // A second name for the same colour, accepted on reading only: clSilver is written as
    // "clSilver".
    EXPECT_EQ(stringToColour(QStringLiteral("clLtGray")), clSilver);
    // An unknown name or bad hex digits give no colour at all, not 0, which is a real colour:
    // black.
    EXPECT_FALSE(stringToColour(QStringLiteral("clNoSuchColour")));
    EXPECT_FALSE(stringToColour(QStringLiteral("$00XYZ")));
}

// ---- Showing ----

TEST_F(Bars, parentsAreAskedAndYesGivesBarsWithAStoredRow)
{
    // Answers are used up in the order of the questions, so the father gets Yes and the mother No.
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerMessage(mrNo);
    const TBarsState state = prepare();
    EXPECT_EQ(questions(),
              (QStringList{QStringLiteral("Create father's haplotype bars?"),
                           QStringLiteral("Create mother's haplotype bars?")}));
    EXPECT_EQ(scriptedPresenter().messages.front().title, QStringLiteral("Haplotype bars"));
    EXPECT_TRUE(state.rows[boFather].shown());
    EXPECT_FALSE(state.rows[boMother].shown());
    EXPECT_TRUE(state.rows[boIndividual].shown()) << "the individual's come without a question";
    EXPECT_EQ(state.colour(bFatherLeft), kBarColour);
    // The father's and the individual's rows, none for the mother who said No.
    EXPECT_EQ(fWritten, (QStringList{QStringLiteral("11"), QStringLiteral("13")}));
    // markerIndex is the place of the bar among the person's markers; the checks below spell out
    // what a new bar marker consists of, including its stored flag after the successful write.
    const TIndMarker &bar = *fFather->Markers().getMarker(state.rows[boFather].markerIndex);
    EXPECT_EQ(bar.Name(), QStringLiteral("HapBar"));
    EXPECT_EQ(bar.chromosome(), QStringLiteral("0"));
    EXPECT_EQ(bar.DBID(), -2);
    EXPECT_TRUE(bar.IsInDB());
    EXPECT_EQ(bar.getAllele(1).allele, 1);
    EXPECT_EQ(bar.getAllele(2).allele, 2);
    // A No leaves no trace, not even an unstored marker.
    EXPECT_EQ(fMother->Markers().numMarkers(), 0);
}

// A bar row the database does not take: the bars added in this showing go again (no row
// shown, no colour to choose, nothing to store at OK); bars the individual had stay.
TEST_F(Bars, barsWhoseRowIsNotWrittenAreTakenBackAndHidden)
{
    // An ordinary marker comes first, so the mother's bar is her second marker and both must
    // survive.
    addMarker(*fMother, QStringLiteral("D17S250"), 1, 2, 601);
    // Not stored: the page tries its row again.
    fMother->Markers().AddMarker(QStringLiteral("HapBar"),
                                 QStringLiteral("0"),
                                 1,
                                 clRed,
                                 0,
                                 2,
                                 clRed,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 -2,
                                 false);
    // Notes the attempt and then reports failure, so the test can tell a row that was refused from
    // one that was not tried.
    fContext.writeBarRow = [this](TSymbol &symbol) {
        fWritten << symbol.getDBID(PedigreeDB);
        return false;
    };
    // One answer is enough: the mother has bars already and is not asked about.
    scriptedPresenter().answerMessage(mrYes);
    TBarsState state = prepare();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Create father's haplotype bars?")});
    // Three attempts: new bars for the father and the child, and the mother's own bar, which was
    // there but not yet stored.
    EXPECT_EQ(fWritten,
              (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
    EXPECT_FALSE(state.rows[boFather].shown());
    EXPECT_FALSE(state.rows[boIndividual].shown());
    EXPECT_EQ(fFather->Markers().numMarkers(), 0);
    EXPECT_EQ(fChild->Markers().numMarkers(), 0);
    // The mother's own bars were there before the page: they stay, shown, as they were.
    ASSERT_TRUE(state.rows[boMother].shown());
    EXPECT_EQ(fMother->Markers().numMarkers(), 2);
    EXPECT_EQ(state.colour(bMotherLeft), clRed);

    // Gives every bar a colour, also those in hidden rows, and marks all three owners. Applying
    // this must not bring back the markers that were taken away.
    for (int bar = 0; bar < kBarCount; ++bar)
        state.setColour(eBar(bar), clBlue);
    applyBarColours(state, {siPaBar, siMaBar, siHapBar});
    EXPECT_EQ(fFather->Markers().numMarkers(), 0);
    EXPECT_EQ(fChild->Markers().numMarkers(), 0);
}

TEST_F(Bars, theLastBarMarkerWinsWhereverItStands)
{
    addMarker(*fFather, QStringLiteral("D17S250"), 1, 2, 601);
    addMarker(*fFather, QStringLiteral("HapBar"), clRed, clBlue, -2);
    // A second bar marker for the father at index 2, after the one at index 1, so his row must
    // show lime and yellow instead of red and blue.
    addMarker(*fFather, QStringLiteral("HapBar"), clLime, clYellow, -2);
    addMarker(*fMother, QStringLiteral("HapBar"), clNavy, clTeal, -2);
    addMarker(*fChild, QStringLiteral("D13S260"), 3, 4, 602);
    addMarker(*fChild, QStringLiteral("HapBar"), clAqua, clGray, -2);
    // The colour list also takes in the father's overruled red and blue, but not the colours 1 to
    // 4, which belong to ordinary markers.
    const TBarsState state = prepare();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(fWritten.isEmpty()) << "stored bars are not written again";
    EXPECT_EQ(state.rows[boFather].markerIndex, 2);
    EXPECT_EQ(state.colour(bFatherLeft), clLime);
    EXPECT_EQ(state.colour(bFatherRight), clYellow);
    EXPECT_EQ(state.rows[boIndividual].markerIndex, 1);
    EXPECT_EQ(state.colour(bIndividualRight), clGray);
    // Every bar colour of the family once, in the order met.
    EXPECT_EQ(
        state.colours,
        (std::vector<TColor>{clRed, clBlue, clLime, clYellow, clNavy, clTeal, clAqua, clGray}));
}

TEST_F(Bars, noQuestionForAParentWhoIsNotThere)
{
    // -1 stands for no parent, while 7 lies beyond the three symbols of this family. Both count as
    // absent, and the child's own bars still come.
    fChild->setDadID(-1);
    fChild->setMumID(7); // not in the family
    const TBarsState state = prepare();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_FALSE(state.rows[boFather].shown());
    EXPECT_FALSE(state.rows[boMother].shown());
    EXPECT_TRUE(state.rows[boIndividual].shown());
}

TEST_F(Bars, aReaderGetsNoQuestionNoMarkerAndNoRow)
{
    // Showing the page to a reader must leave the family as it was, so even the individual's bars,
    // which otherwise come without a question, are not added.
    fContext.readOnly = true;
    const TBarsState state = prepare();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(fWritten.isEmpty());
    EXPECT_FALSE(state.rows[boIndividual].shown());
    EXPECT_EQ(fChild->Markers().numMarkers(), 0);
}

TEST_F(Bars, nobodyWithoutAnIdGetsARow)
{
    // Without an id there is no row to write, and no attempt is made. Unlike bars whose write
    // failed, these stay and are shown, marked as not stored.
    fChild->setDBID(PedigreeDB, QString());
    scriptedPresenter().answerMessage(mrNo);
    scriptedPresenter().answerMessage(mrNo);
    const TBarsState state = prepare();
    EXPECT_TRUE(state.rows[boIndividual].shown());
    EXPECT_TRUE(fWritten.isEmpty());
    EXPECT_FALSE(fChild->Markers().getMarker(state.rows[boIndividual].markerIndex)->IsInDB());
}

TEST_F(Bars, theColourListStopsAt256)
{
    // 200 markers with two colours each give 400 different colours, 0 to 399, well above the
    // limit.
    for (int i = 0; i < 200; ++i)
        addMarker(*fFather, QStringLiteral("HapBar"), 2 * i, 2 * i + 1, -2);
    EXPECT_EQ(coloursInUse(fPedigree).size(), std::size_t(kMaxListedColours));
}

// ---- OK ----

TEST_F(Bars, okCopiesTheColoursOfTheMarkedOwnersOnly)
{
    addMarker(*fFather, QStringLiteral("HapBar"), clRed, clRed, -2);
    addMarker(*fMother, QStringLiteral("D17S250"), 1, 2, 601);
    addMarker(*fMother, QStringLiteral("HapBar"), clRed, clRed, -2);
    addMarker(*fChild, QStringLiteral("HapBar"), clRed, clRed, -2);
    TBarsState state = prepare();
    for (int bar = 0; bar < kBarCount; ++bar)
        state.setColour(eBar(bar), clBlue);
    // All six bars are blue in the state, but only the mother is marked, so the father and the
    // child keep their red.
    applyBarColours(state, {siMaBar});
    EXPECT_EQ(fMother->Markers().getMarker(1)->getAllele(1).colour, clBlue);
    EXPECT_EQ(fMother->Markers().getMarker(1)->getAllele(2).colour, clBlue);
    // Her ordinary marker at index 0 keeps its colour 1; the bar stands at index 1.
    EXPECT_EQ(fMother->Markers().getMarker(0)->getAllele(1).colour, 1) << "only the bar marker";
    EXPECT_EQ(fFather->Markers().getMarker(0)->getAllele(1).colour, clRed);
    EXPECT_EQ(fChild->Markers().getMarker(0)->getAllele(2).colour, clRed);
}

// ---- The page ----

class BarsPanel : public Bars
{
protected:
    // All three have stored bars, so prepare() asks nothing, and the six colours differ, so a
    // colour seen later tells which bar it came from.
    BarsPanel()
    {
        addMarker(*fFather, QStringLiteral("HapBar"), clRed, clBlue, -2);
        addMarker(*fMother, QStringLiteral("HapBar"), clLime, clYellow, -2);
        addMarker(*fChild, QStringLiteral("HapBar"), clNavy, clTeal, -2);
        // Collects the owners reported as changed. The set is not emptied within a test, so later
        // checks ask whether it contains a flag and do not compare it whole.
        fPanel.setChangedHandler([this](eSymInfo flag) { fFlags.include(flag); });
    }
    void showPrepared(bool readOnly = false) { fPanel.showBars(prepare(), readOnly); }

    THaplotypeBarsPanel fPanel;
    setSymInfo fFlags;
};

TEST_F(BarsPanel, dropsFollowTheTableAndMarkTheTargetsOwner)
{
    showPrepared();
    EXPECT_TRUE(fPanel.dropOn(bMotherRight, *dragged(kColourListSource, clFuchsia)));
    // The panel's state and the bar on screen are checked separately, since a drop has to change
    // both.
    EXPECT_EQ(fPanel.state().colour(bMotherRight), clFuchsia);
    EXPECT_EQ(fPanel.bar(bMotherRight)->colour(), clFuchsia);
    EXPECT_EQ(fFlags, setSymInfo{siMaBar});
    // The father's bar does not go to the individual's right (the mother's side).
    EXPECT_FALSE(fPanel.dropOn(bIndividualRight, *fPanel.dragData(bFatherLeft)));
    // The father's right bar is blue and lies on the child's left side, which accepts either of
    // his bars.
    EXPECT_TRUE(fPanel.dropOn(bIndividualLeft, *fPanel.dragData(bFatherRight)));
    EXPECT_EQ(fPanel.state().colour(bIndividualLeft), clBlue);
    EXPECT_TRUE(fFlags.contains(siHapBar));
    // Plain text lacks the bars' own data type and is refused, even though it names a valid
    // colour.
    QMimeData foreign;
    foreign.setText(QStringLiteral("clRed"));
    EXPECT_FALSE(fPanel.dropOn(bFatherLeft, foreign));
}

TEST_F(BarsPanel, theListDragsItsFirstSelectedColour)
{
    showPrepared();
    TColourListWidget &list = *fPanel.colourList();
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("clRed"));
    // Selected out of order on purpose: the drag takes the selected colour standing highest in the
    // list, item 2 (lime), and not the one selected first, item 4 (navy).
    list.item(4)->setSelected(true);
    list.item(2)->setSelected(true);
    const std::unique_ptr<QMimeData> data(list.dragData());
    ASSERT_TRUE(data);
    EXPECT_EQ(readBarDrag(data->data(barColourMimeType()))->colour, clLime);
}

TEST_F(BarsPanel, selectorsStartAtColourZeroAndGiveTheirColour)
{
    showPrepared();
    // The selector does not take over the colour of its bar, which is red here.
    EXPECT_EQ(fPanel.palette(bFatherLeft)->colour(), 0);
    // A click on a parent's selector gives its colour, black until another is chosen.
    fPanel.selector(bFatherLeft)->click();
    EXPECT_EQ(fPanel.state().colour(bFatherLeft), 0);
    EXPECT_EQ(fFlags, setSymInfo{siPaBar});
    // The automatic button stands for the default bar colour, the same that new bars start with.
    fPanel.palette(bIndividualRight)->automaticButton()->click();
    EXPECT_EQ(fPanel.state().colour(bIndividualRight), kBarColour);
    EXPECT_TRUE(fFlags.contains(siHapBar));
}

TEST_F(BarsPanel, aReaderDropsAndChoosesNothing)
{
    showPrepared(true);
    EXPECT_FALSE(fPanel.dropOn(bMotherRight, *dragged(kColourListSource, clFuchsia)));
    // Calls the panel directly, past the disabled selector, so the panel itself has to hold back
    // the change.
    fPanel.chooseColour(bFatherLeft, clFuchsia);
    EXPECT_EQ(fPanel.state().colour(bFatherLeft), clRed);
    EXPECT_FALSE(fPanel.selector(bFatherLeft)->isEnabled());
    EXPECT_TRUE(fFlags.isEmpty());
}

TEST_F(BarsPanel, hiddenRowsForParentsWithoutBars)
{
    // Leaves the mother as the only one without bars, so a single No is all the presenter needs.
    fMother->Markers().Clear();
    scriptedPresenter().answerMessage(mrNo);
    // Must be shown, because Qt reports a child widget as invisible while its window is hidden.
    // The checks for hidden rows would then pass for the wrong reason.
    fPanel.show();
    showPrepared();
    EXPECT_FALSE(fPanel.rowLabel(boMother)->isVisible());
    EXPECT_FALSE(fPanel.bar(bMotherLeft)->isVisible());
    EXPECT_TRUE(fPanel.bar(bFatherLeft)->isVisible());
    // A hidden bar refuses the drop too, although the table would allow a colour from the list.
    EXPECT_FALSE(fPanel.dropOn(bMotherLeft, *dragged(kColourListSource, clFuchsia)));
}

TEST_F(BarsPanel, theBarsTakeDragsAndDropsByTheTable)
{
    showPrepared();
    const struct
    {
        eBar target;
        int source;
        bool taken;
    } cases[] = {{bIndividualLeft, bFatherLeft, true},
                 {bIndividualLeft, bMotherLeft, false},
                 {bMotherRight, bIndividualRight, true},
                 {bMotherRight, bIndividualLeft, false},
                 {bFatherRight, kColourListSource, true}};
    TColor colour = 0x101010;
    for (const auto &c : cases) {
        colour += 1; // each case its own colour, so a refusal cannot pass on an earlier drop
        // The events below hold only a pointer to this data, so it has to outlive both of them.
        const std::unique_ptr<QMimeData> data = dragged(c.source, colour);
        TBarWidget *target = fPanel.bar(c.target);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken) << c.target << " from " << c.source;
        // Sent even where the enter event was refused, so the drop has to apply the table on its
        // own.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(target->colour() == colour, c.taken) << c.target << " from " << c.source;
    }
}

TEST_F(BarsPanel, moreColoursAsksTheColourDialogThroughThePresenter)
{
    showPrepared();
    // Takes the place of the user: it gets the dialog that would be shown, picks a colour and
    // accepts. The cast holds only as long as that dialog is a QColorDialog.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(toQColor(0x336699));
        return int(QDialog::Accepted);
    });
    fPanel.palette(bMotherLeft)->moreColorsButton()->click();
    // The three bytes of 0x336699 all differ, so red and blue swapped on the way back from the
    // dialog would show here.
    EXPECT_EQ(fPanel.state().colour(bMotherLeft), 0x336699);
    EXPECT_EQ(fFlags, setSymInfo{siMaBar});
}
