/*
 * Exercises the controller's edits of a family that already exists: sex, the no-issue mark,
 * annotations, quick edit, partnership lines, the additional edit form and shifting. The in-memory
 * tests build individuals and couples by hand, clear the recording writer, run an edit and check
 * both the objects and the saves it asked for. Questions and dialogs are answered by the scripted
 * presenter, whose answer has to be queued before the edit starts. The last two tests load a
 * stored family and compare its columns with the edited symbol.
 */
#include "TEditingInDatabase.h"
#include "TEditorLogOn.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uAdditionEditForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

/** An annotation editor that answers from the test and remembers what it was given. */
class TAnsweringEditor : public IAnnotationEditor
{
public:
    // Hands out the stream itself and not a copy, so the controller can empty it before the editor
    // is shown and read the text from it afterwards.
    QByteArray &annotationStream() override { return fStream; }
    void setAnnotationName(const QString &name) override { shownName = name; }
    // Keeps what the stream held on opening, then puts the typed text in whatever the answer is.
    // After Cancel the text is therefore still there, and the controller has to go by the answer
    // to leave it out.
    int showEditor(bool) override
    {
        streamShown = fStream;
        fStream = typed;
        return answer;
    }
    int answer = mrOk;
    QByteArray typed;
    QString shownName;
    // Starts with some text, so a check for an empty stream fails if the editor was never shown.
    QByteArray streamShown = "not shown";

private:
    // Plays the part of text from an earlier note: the controller has to clear it for the editor
    // to open empty.
    QByteArray fStream = "left over";
};

/** Adds a partnership of mum and dad with the children given, as a loader would. */
TRelationship *
partnership(TPedigree &pedigree, TSymbol *mum, TSymbol *dad, std::initializer_list<TSymbol *> kids)
{
    // The pedigree takes ownership and the caller gets a plain pointer to look at. The children's
    // parent indexes are given to person() beforehand and have to agree with mum and dad here.
    auto relationship = std::make_unique<TRelationship>();
    relationship->setMum(mum);
    relationship->setDad(dad);
    for (TSymbol *kid : kids)
        relationship->addChild(kid);
    return pedigree.addRelationship(std::move(relationship));
}

// Indexes follow the order of the calls, starting from 0 in an empty family. person(pedigree(),
// female, 1, 0) is thus a daughter of the second person as mother and the first as father.
TSymbol *person(TPedigree &pedigree, eSexes sex, int mum = -1, int dad = -1)
{
    TSymbol *symbol = pedigree.addSymbol();
    symbol->setSex(sex);
    symbol->setMumID(mum);
    symbol->setDadID(dad);
    return symbol;
}

// Starts each test with an empty family, which the test fills itself. The settings are declared
// ahead of the controller and so outlive it.
class PedigreeObjectEditing : public ::testing::Test
{
protected:
    PedigreeObjectEditing()
    {
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
    }
    ~PedigreeObjectEditing() override
    {
        fObject.FreeObjects();
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
    }
    TPedigree &pedigree() { return fObject.Pedigree(); }

    TFreshInstance<TIndRelsList> fRels;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigreeObject fObject;
    TRecordingWriter fWriter;
};

} // namespace

// The man is 0, his partners are 1 and 2, and the children are 3 and 4. Once he is female, the
// first couple becomes mother 0 and father 1, and child 3 goes from parents (1, 0) to (0, 1). The
// second couple keeps 2 as mother and 0 as father, and child 4 keeps its links.
TEST_F(PedigreeObjectEditing, APartnerOfTwoPartnershipsChangingSexSwapsTheFirstCoupleOnly)
{
    // A man with two partners of unknown sex, a child with each.
    TSymbol *man = person(pedigree(), male);
    TSymbol *first = person(pedigree(), sexUnknown);
    TSymbol *second = person(pedigree(), sexUnknown);
    TSymbol *firstChild = person(pedigree(), female, 1, 0);
    TSymbol *secondChild = person(pedigree(), male, 2, 0);
    TRelationship *firstCouple = partnership(pedigree(), first, man, {firstChild});
    TRelationship *secondCouple = partnership(pedigree(), second, man, {secondChild});
    ASSERT_TRUE(firstCouple && secondCouple);
    pedigree().selectSymbol(0, false);
    fWriter.clear();
    // Has to be queued first, since changeSex() asks its question before it changes anything.
    scriptedPresenter().answerMessage(mrOk);

    fObject.changeSex(female);

    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &asked = scriptedPresenter().messages[0];
    EXPECT_EQ(asked.title, QStringLiteral("Editing symbol"));
    EXPECT_EQ(asked.instruction, QStringLiteral("Change sex from Male to Female?"));
    EXPECT_EQ(asked.content, QStringLiteral("Click OK if sex to be changed, otherwise Cancel"));
    EXPECT_EQ(asked.icon, tiQuestion);
    EXPECT_EQ(man->sex(), female);

    EXPECT_EQ(firstCouple->Mum(), man);
    EXPECT_EQ(firstCouple->Dad(), first);
    EXPECT_EQ(firstChild->MumID(), 0);
    EXPECT_EQ(firstChild->DadID(), 1);
    EXPECT_EQ(secondCouple->Mum(), second);
    EXPECT_EQ(secondCouple->Dad(), man);
    EXPECT_EQ(secondChild->MumID(), 2);
    EXPECT_EQ(secondChild->DadID(), 0);

    // One save carries the man's sex and one carries both links of the first child. Nothing is
    // saved for the second child, in line with its unchanged links.
    const auto details = fWriter.callsTo(QStringLiteral("saveIndDetail"));
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].symbol, man);
    EXPECT_EQ(details[0].symFields, setSymInfo{siSex});
    EXPECT_EQ(details[1].symbol, firstChild);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(details[1].symFields, (setSymInfo{siMum, siDad}));
    const auto couples = fWriter.callsTo(QStringLiteral("saveRelationship"));
    ASSERT_EQ(couples.size(), 1u);
    EXPECT_EQ(couples[0].relationship, firstCouple);
}

TEST_F(PedigreeObjectEditing, ASexChangeIsRefusedForTheSameSexAndKeptOnCancel)
{
    struct Case
    {
        const char *name;
        eSexes asked;
        int answer;
        QString instruction;
        // 0 skips the check of the buttons and of the accompanying text, as in the case that asks
        // a real question.
        TCommonButtons buttons;
        eSexes after;
    };
    const Case cases[] = {
        {"already that sex",
         male,
         mrCancel,
         QStringLiteral("The sex of the symbol is already Male."),
         cbCancel,
         male},
        {"Cancel", female, mrCancel, QStringLiteral("Change sex from Male to Female?"), 0, male},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one controller, so the man of the previous case has to go before index 0
        // can mean the new one.
        fObject.FreeObjects();
        TSymbol *man = person(pedigree(), male);
        pedigree().selectSymbol(0, false);
        fWriter.clear();
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(c.answer);
        fObject.changeSex(c.asked);
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, c.instruction);
        if (c.buttons) {
            EXPECT_EQ(scriptedPresenter().messages[0].content,
                      QStringLiteral("No change will be made"));
            EXPECT_EQ(scriptedPresenter().messages[0].commonButtons, c.buttons);
        }
        EXPECT_EQ(man->sex(), c.after);
        EXPECT_TRUE(fWriter.calls().empty());
    }
}

// Individual 0 has a living child and is refused. Individual 2 has just a deleted one, which does
// not count, so the mark can be set and taken away again.
TEST_F(PedigreeObjectEditing, NoIssueTogglesForAChildlessIndividualAndIsRefusedForAParent)
{
    person(pedigree(), female);
    person(pedigree(), male);
    TSymbol *child = person(pedigree(), male, 0, 1);
    // Names individual 2 as a parent. Without the deletion mark set below, 2 would count as having
    // a child.
    TSymbol *deletedChild = person(pedigree(), female, 2, -1);
    deletedChild->setDeleteSymbol(1);

    // A parent: refused with the message, nothing written.
    pedigree().selectSymbol(0, false);
    scriptedPresenter().answerMessage(mrOk);
    fObject.SetNoIssue();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Editing \"No issue\" status"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("This symbol has children!"));
    EXPECT_FALSE(pedigree().getSymbol(0)->NoIssue());
    EXPECT_TRUE(fWriter.calls().empty());

    // Only a deleted child: childless; the mark toggles on and off, written each time.
    pedigree().selectSymbol(2, false);
    fObject.SetNoIssue();
    EXPECT_TRUE(child->NoIssue());
    fObject.SetNoIssue();
    EXPECT_FALSE(child->NoIssue());
    const auto written = fWriter.callsTo(QStringLiteral("saveIndDetail"));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].symFields, setSymInfo{siNoIssue});
    // Still the one message from the refusal, so neither toggle asked or told anything.
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

// Two things are needed for a note to be added, OK and some text; the second and third cases each
// leave one of them out.
TEST_F(PedigreeObjectEditing, ANewAnnotationJoinsTheFamilyAtTheOriginOnlyWithOK)
{
    struct Case
    {
        const char *name;
        int answer;
        QByteArray typed;
        bool added;
    };
    const Case cases[] = {
        {"OK with text", mrOk, "{\\rtf1 Note}", true},
        {"Cancel", mrCancel, "{\\rtf1 Note}", false},
        {"OK with nothing", mrOk, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        fWriter.clear();
        setDrawingOrigin(30, 40);
        TAnsweringEditor editor;
        editor.answer = c.answer;
        editor.typed = c.typed;
        fObject.addAnnotation(editor);
        EXPECT_TRUE(editor.streamShown.isEmpty()) << "the editor opens on an empty text";
        EXPECT_TRUE(editor.shownName.startsWith(QStringLiteral("\"Annotation ")));
        // showEditor() left the typed text in the stream, so finding it empty shows that the
        // controller cleared it, after Cancel as well as after OK.
        EXPECT_TRUE(editor.annotationStream().isEmpty()) << "the editor is emptied";
        ASSERT_EQ(pedigree().numAnnotations(), c.added ? 1 : 0);
        EXPECT_EQ(fWriter.count(QStringLiteral("savePedigreeObject")), c.added ? 1 : 0);
        if (c.added) {
            const TAnnotation *note = pedigree().getAnnotation(0);
            // A margin in from the top left of what is in view.
            EXPECT_EQ(note->position().X, 30 + 50);
            EXPECT_EQ(note->position().Y, 40 + 50);
            // The stored text is what was typed followed by one zero byte.
            EXPECT_EQ(note->stream(), QByteArray("{\\rtf1 Note}") + '\0');
            EXPECT_EQ(note->name(), editor.shownName);
        }
    }
}

// The expected places follow from the origin plus the pressed point, divided by the scale, with
// neither coordinate below 50. At half scale, (100 + 100) / 0.5 and (0 + 200) / 0.5 give (400,
// 400); a press at (10, 5) with the origin at (0, 0) is raised to (50, 50), and one at (300, 20)
// to (300, 50).
TEST_F(PedigreeObjectEditing, ANewAnnotationLandsWhereItStaysInView)
{
    // The drawing moves a free annotation nearer than 50 pixels to its top or left edge
    // beyond the family at the next layout; a new one never starts there.
    const struct
    {
        const char *name;
        TPoint origin;
        TPoint pressed;
        double scale;
        TPoint at;
    } cases[] = {
        {"pressed_in_the_open", {30, 40}, {200, 150}, 1.0, {230, 190}},
        {"pressed_near_the_corner", {0, 0}, {10, 5}, 1.0, {50, 50}},
        {"pressed_near_the_top_edge", {0, 0}, {300, 20}, 1.0, {300, 50}},
        {"pressed_at_half_scale", {100, 0}, {100, 200}, 0.5, {400, 400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        fSettings.setScaling(float(c.scale));
        setDrawingOrigin(c.origin.X, c.origin.Y);
        Qt::MouseButton button = Qt::LeftButton;
        // The press has to come before the annotation, which takes its place from it. The family
        // is empty, so the click meets no individual.
        fObject.MouseDown(button, Qt::NoModifier, c.pressed.X, c.pressed.Y);
        fObject.MouseUp(button, Qt::NoModifier, c.pressed.X, c.pressed.Y);
        TAnsweringEditor editor;
        editor.typed = "{\\rtf1 Note}";
        fObject.addAnnotation(editor);
        ASSERT_EQ(pedigree().numAnnotations(), 1);
        EXPECT_EQ(pedigree().getAnnotation(0)->position(), c.at);
    }
    fSettings.setScaling(1.0f);
    setDrawingOrigin(0, 0);
}

// Switching on with nobody selected picks individual 0. After switching off and selecting 1,
// switching on again has to leave 1 selected.
TEST_F(PedigreeObjectEditing, QuickEditSwitchesAndSelectsTheFirstIndividualOnlyWhenNoneIs)
{
    person(pedigree(), female);
    person(pedigree(), male);
    fSettings.setQuickEdit(false);
    fObject.updateQuickEdit();
    EXPECT_TRUE(fSettings.QuickEdit());
    EXPECT_EQ(pedigree().selectedSymbol(), 0);

    fObject.updateQuickEdit();
    EXPECT_FALSE(fSettings.QuickEdit());
    pedigree().selectSymbol(1, false);
    fObject.updateQuickEdit();
    EXPECT_TRUE(fSettings.QuickEdit());
    EXPECT_EQ(pedigree().selectedSymbol(), 1) << "a selection is kept";
}

TEST_F(PedigreeObjectEditing, PartnershipLinesTakeTheSettingsPositionAndAreWritten)
{
    TSymbol *mum = person(pedigree(), female);
    TSymbol *dad = person(pedigree(), male);
    TSymbol *child = person(pedigree(), male, 0, 1);
    partnership(pedigree(), mum, dad, {child});
    bool useGraphWiz = false;
    fObject.resetStructuredPedigree(true, useGraphWiz);
    ASSERT_EQ(pedigree().numRelationships(), 1);
    // Chooses a type different from the present one, 1 if it is 0 and 0 otherwise, so the check
    // below cannot pass unless the line was really changed.
    const eRelLinePos wanted = pedigree().getRelationship(0)->lineType() == eRelLinePos(0)
                                   ? eRelLinePos(1)
                                   : eRelLinePos(0);
    fSettings.setRelLinePosSetting(wanted);
    fWriter.clear();

    fObject.resetMarriageLines();

    EXPECT_EQ(pedigree().getRelationship(0)->lineType(), wanted);
    const auto written = fWriter.callsTo(QStringLiteral("saveRelationship"));
    ASSERT_EQ(written.size(), 1u);
    // The save names the line type alone, not the whole relationship.
    EXPECT_EQ(written[0].relFields, setRelInfo{riRelType});
}

// Goes through the real form, with a sex chosen and a button pressed in each case. The couple's
// roles change when OK brings a new sex, and the read-only family shows that OK by itself is not
// enough.
TEST_F(PedigreeObjectEditing, AdditionalEditSavesTheIndividualAndACoupleFollowsANewSex)
{
    struct Case
    {
        const char *name;
        bool readOnlyFamily;
        eSexes chosen;
        const char *button;
        eSexes sexAfter;
        bool swapped;
        int saved;
    };
    const Case cases[] = {
        {"a new sex swaps the couple's roles", false, female, "OKBtn", female, true, 1},
        {"the same sex leaves the couple", false, male, "OKBtn", male, false, 1},
        {"Cancel", false, female, "CancelBtn", male, false, 0},
        {"a read-only family: OK changes nothing", true, female, "OKBtn", male, false, 0},
    };
    // Supplies the window form under the interface, and stays in place for the whole loop.
    TFreshInstance<TWindowAdditionEditForm, IAdditionalEditForm> form;
    const TEditorLogOn editor;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        // A man and a partner of unknown sex with a child.
        TSymbol *man = person(pedigree(), male);
        TSymbol *partner = person(pedigree(), sexUnknown);
        TSymbol *child = person(pedigree(), female, 1, 0);
        TRelationship *couple = partnership(pedigree(), partner, man, {child});
        ASSERT_TRUE(couple);
        pedigree().setIsReadOnlyPedigree(c.readOnlyFamily);
        pedigree().selectSymbol(0, false);
        fWriter.clear();
        // Runs while the dialog is open: it picks the sex, clicks the named button and returns the
        // dialog's own result. The cast to a reference throws if another kind of dialog is shown.
        // Capturing the case by reference works because the dialog is answered within the same
        // pass of the loop.
        scriptedPresenter().answerModal([&c](QDialog &dialog) {
            auto &shown = dynamic_cast<TAdditionEditForm &>(dialog);
            shown.SexRG()->button(c.chosen)->setChecked(true);
            shown.findChild<QPushButton *>(QLatin1String(c.button))->click();
            return shown.result();
        });

        fObject.addEdit();

        EXPECT_EQ(scriptedPresenter().modals.back(), QStringLiteral("TAdditionEditForm"));
        EXPECT_EQ(man->sex(), c.sexAfter);
        // The partner starts as mother and the man as father, so the child's parents are (1, 0). A
        // swap makes the man the mother and the links (0, 1).
        EXPECT_EQ(couple->Mum(), c.swapped ? man : partner);
        EXPECT_EQ(child->MumID(), c.swapped ? 0 : 1);
        EXPECT_EQ(child->DadID(), c.swapped ? 1 : 0);
        // OK saves the individual once even if the sex stays the same, whereas the couple is saved
        // only when its roles were swapped.
        EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividual")), c.saved);
        EXPECT_EQ(fWriter.count(QStringLiteral("saveRelationship")), c.swapped ? 1 : 0);
    }
}

// ---- written to the pedigree database ----

class PedigreeObjectEditingInDatabase : public EditingInDatabase
{
protected:
    /** The stored family "99" read into the controller's family through the database source. */
    void loadHighest() { loadFamily("99"); }
};

TEST_F(PedigreeObjectEditingInDatabase, TheSexAndTheNoIssueMarkAreStored)
{
    loadHighest();
    TSymbol *symbol = fObject.Pedigree().getSymbol(0);
    // Picks a sex other than the stored one, so that the edit asks its question and has something
    // to write. An unknown sex becomes female.
    const eSexes other = symbol->sex() == female ? male : female;
    fObject.Pedigree().selectSymbol(0, false);
    scriptedPresenter().answerMessage(mrOk);
    fObject.changeSex(other);
    // This call toggles the mark, so the check below depends on the first stored individual being
    // childless and unmarked when read.
    fObject.SetNoIssue();
    EXPECT_EQ(column("IndividualGender", *symbol).toInt(), int(other));
    EXPECT_TRUE(column("NoIssue", *symbol).toBool());
}

TEST_F(PedigreeObjectEditingInDatabase, ShiftedIndividualsAreStoredAnchoredByTheirMove)
{
    loadHighest();
    TSymbol *symbol = fObject.Pedigree().getSymbol(0);
    // Kept from before the shifts, as the symbol itself is moved by them.
    const int col = symbol->col();
    const int row = symbol->row();
    fObject.Pedigree().selectSymbol(0, false);
    fObject.shiftSymbols(dRight);
    fObject.shiftSymbols(dRight);
    fObject.shiftSymbols(dUp);
    // Each shift moves one grid step: two to the right add 2 to the column, and one up takes 1
    // from the row, since rows count downwards.
    EXPECT_EQ(column("pX", *symbol).toInt(), col + 2);
    EXPECT_EQ(column("pY", *symbol).toInt(), row - 1);
    // The anchor counts the move from where the family was read.
    EXPECT_EQ(column("lockXDev", *symbol).toInt(), col + 2 - symbol->prevCol());
    EXPECT_EQ(column("lockYDev", *symbol).toInt(), row - 1 - symbol->prevRow());
    EXPECT_EQ(column("lockToSymbol", *symbol).toInt(), -1);
}
