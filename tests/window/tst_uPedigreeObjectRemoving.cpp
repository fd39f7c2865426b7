#include "TFamilyConsistency.h"
#include "TLayoutFixture.h"
#include "TEditorLogOn.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uAnnotations.h"
#include "model/uHideMatchForms.h"
#include "model/uLines.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

namespace {

/** A partnership form that gives the scripted answer and counts its showings. */
class TAnsweringPartnershipForm final : public IPartnershipEditor
{
public:
    int editPartnership(TFamAttributes &, setRelInfo &) override
    {
        ++shown;
        return answer;
    }
    // Cancel by default; the partnership test sets mrAbort to stand for the form's Delete button.
    int answer = mrCancel;
    int shown = 0;
};

/** A hide-and-show form that runs the test's change and answers as scripted. */
class TAnsweringHideUnhide final : public IHideUnhideForm
{
public:
    // The change runs for mrOk alone, so a test can leave it set from an earlier showing and still
    // play a Cancel that touches nobody.
    int showHideUnhide(TPedigree &pedigree) override
    {
        ++shown;
        if (answer == mrOk && change)
            change(pedigree);
        return answer;
    }
    int answer = mrOk;
    int shown = 0;
    std::function<void(TPedigree &)> change;
};

/** Both quick forms: each changes the individual as a user would and answers as scripted. */
class TAnsweringQuickForms final : public IQuickIndividualForm, public IAdditionalEditForm
{
public:
    // The individual handed in is changed before the answer is returned, even for mrCancel. The
    // test therefore judges a Cancel by the absence of a write, not by the name.
    int showQuickIndividual(TSymbol &sym, TPedigree &) override
    {
        ++quickShown;
        sym.setFirstName(QStringLiteral("Edited"));
        return answer;
    }
    int showAdditionalEdit(TSymbol &sym, bool) override
    {
        ++additionalShown;
        sym.setSex(sexUnknown);
        return answer;
    }
    int answer = mrOk;
    int quickShown = 0;
    int additionalShown = 0;
};

/** An annotation editor whose user leaves the text typed and answers OK. */
class TTypingEditor final : public IAnnotationEditor
{
public:
    // Hands out the buffer itself, so the caller can fill it before showEditor() and read it back
    // afterwards.
    QByteArray &annotationStream() override { return fStream; }
    void setAnnotationName(const QString &) override {}
    int showEditor(bool) override
    {
        // Replaces whatever text the caller loaded, as if the user had retyped the whole
        // annotation; an empty typed text empties it.
        fStream = typed;
        return mrOk;
    }
    QByteArray typed;

private:
    QByteArray fStream;
};

/**
 * The Ash family, grid units of 10 pixels:
 *
 *   row 10  Ada (0, f) = Ben (1, m)   Ivy (4, f) = Hal (5, m), childless   Gwen (6, f)
 *   row 30  Cara (2, f), Dan (3, m): Ada and Ben's                          Finn (7, m): Gwen's
 *
 * laid out from these positions by the controller, as a loaded family is.
 */
class PedigreeObjectRemoving : public LayoutFixture
{
protected:
    // These are positions in the pedigree's list of individuals, so they must follow the order in
    // which build() adds the people.
    static constexpr int kAda = 0, kBen = 1, kCara = 2, kDan = 3, kIvy = 4, kHal = 5, kGwen = 6,
                         kFinn = 7;

    // The undo manager is put in place before build(), so it already exists when the controller
    // first lays out the family.
    PedigreeObjectRemoving()
    {
        scriptedPresenter().reset();
        fHistory.emplace();
        build();
    }
    // The count of unused answers is checked before the reset that would wipe it. The family is
    // freed by hand while the undo manager still exists: left to member destruction, fHistory,
    // declared last, would go before fObject.
    ~PedigreeObjectRemoving() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << "scripted answers left unused";
        fObject.FreeObjects();
        fHistory.reset();
        scriptedPresenter().reset();
    }

    // Adds to whatever family is there, so a test that wants a fresh one calls FreeObjects()
    // first.
    void build()
    {
        // Each row gives sex, mother's index, father's index, x and y, with -1 for a parent not in
        // the family. Cara's row {female, kAda, kBen, 10, 30} makes her the child of 0 and 1, on
        // the row below them; Finn has a mother, 6, and no father.
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10},
                         {male, -1, -1, 30, 10},
                         {female, kAda, kBen, 10, 30},
                         {male, kAda, kBen, 30, 30},
                         {female, -1, -1, 50, 10},
                         {male, -1, -1, 70, 10},
                         {female, -1, -1, 90, 10},
                         {male, kGwen, -1, 90, 30}});
        // No child names Ivy and Hal as its parents, so their partnership has to be added by hand
        // to appear as "4+5:".
        pedigree().noIssueRelationshipList.Add(kIvy, kHal, ptNormal);
        // Set before the layout is made, so that the coordinates above count as given positions.
        pedigree().setPositionsSetOnInput(true);
        bool useGraphWiz = false;
        fObject.resetStructuredPedigree(true, useGraphWiz);
        // Forgets what was recorded while the family was being built, so a test counts the writes
        // of its own action.
        fWriter.clear();
    }

    TPedigree &pedigree() { return fObject.Pedigree(); }
    TSymbol &person(int i) { return *pedigree().getSymbol(i); }
    TStructuredPedigree &layout() { return *fObject.StructuredPedigree(); }

    // Replaces the selection rather than adding to it. The order matters: after select({kDan,
    // kCara}) Cara is the latest pick, and she comes first in the list that
    // DeleteSelectedSymbols() returns.
    void select(std::initializer_list<int> indexes)
    {
        pedigree().clearSelections();
        for (const int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }

    // Couples come from the pedigree and families from the layout, both written as
    // mother+father:children with -1 for an absent parent. "6+-1:7" is Gwen alone with Finn, and
    // "4+5:" a couple without children. Comparing the two shows whether a change reached both
    // sides.
    std::string couples() { return joined(couplesOf(pedigree())); }
    std::string families() { return joined(familiesOf(layout())); }
    // Empty when the pedigree and its layout agree; otherwise the text names the differences,
    // which then show up in the failure output.
    std::string inconsistencies() { return joined(layoutInconsistencies(pedigree(), layout())); }

    /** A press and release without moving, a quarter along the couple's partner line. */
    void clickPartnerLine(TRelationship &relationship)
    {
        // Screen positions are refreshed first, since the lines made next have to lie where the
        // people are drawn for the click to hit them.
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            person(i).setScreenPosition();
        relationship.createLines();
        for (int i = 0; i < relationship.numLines(); ++i) {
            const TLine *line = relationship.getLine(i);
            // A relationship holds other kinds of line too; the click needs the one between the
            // partners, and one that can be selected.
            if (line->lineRelationshipType() != rlPartner || !line->isSelectable)
                continue;
            const TRect r = line->objectRect();
            // For a line from x = 100 to x = 140 this gives 110, off the midpoint.
            const int x = r.Left + (r.Right - r.Left) / 4;
            const int y = (r.Top + r.Bottom) / 2;
            Qt::MouseButton button = Qt::LeftButton;
            fObject.MouseDown(button, Qt::NoModifier, x, y);
            fObject.MouseUp(button, Qt::NoModifier, x, y);
            // Leaves at once: the click may have removed the partnership, so neither the
            // relationship nor its lines are touched again.
            return;
        }
        ADD_FAILURE() << "no partner line";
    }

    // The order of the parents counts: (kIvy, kHal) finds the couple, (kHal, kIvy) gives null.
    // Tests look the partnership up again after an action instead of keeping the pointer, because
    // the action may have removed it. Both indexes must be real people, not -1.
    TRelationship *partnershipOf(int mum, int dad)
    {
        for (int r = 0; r < pedigree().numRelationships(); ++r) {
            TRelationship *relationship = pedigree().getRelationship(r);
            if (relationship->Mum() == &person(mum) && relationship->Dad() == &person(dad))
                return relationship;
        }
        return nullptr;
    }

    TFreshInstance<TCrossingsList> fCrossings;
    TRecordingWriter fWriter;
    TPedigreeObject fObject; // its family, not the fixture's, is the one laid out
    // Optional so that the constructor chooses when it appears and the destructor can drop it
    // after the family is freed.
    std::optional<TFreshInstance<TUndoRedoManager>> fHistory;
};

} // namespace

// Fixes the starting text that the expected strings in the other tests are variations of: two
// children for Ada and Ben, Finn with Gwen alone, and a childless couple.
TEST_F(PedigreeObjectRemoving, TheFixtureStartsConsistent)
{
    EXPECT_EQ(inconsistencies(), "");
    EXPECT_EQ(families(), "0+1:2,3 6+-1:7 4+5:");
}

// Deleting: the family deletes and clears its selection, the links are broken for nobody
// (the selection is empty by then), the layout lets the deleted go from every family, and the
// partnerships are made again.
TEST_F(PedigreeObjectRemoving, DeletingTakesTheDeletedOutOfTheLayoutAndThePartnerships)
{
    struct Case
    {
        const char *name;
        std::initializer_list<int> selected;
        std::vector<int> deleted; // the last selected comes first
        std::string families;
        std::string partnerships; // empty: not compared
    };
    // A deleted child drops out of the list after the colon, and a deleted mother leaves -1 in her
    // place while her children stay: "0+1:2,3" becomes "-1+1:2,3". Gwen keeps an empty family
    // "6+-1:" when Finn is deleted, but the childless couple's entry disappears once Hal is gone.
    const Case cases[] = {
        {"a child among siblings", {kCara}, {kCara}, "0+1:3 6+-1:7 4+5:", "0+1:3 6+-1:7 4+5:"},
        {"both children", {kDan, kCara}, {kCara, kDan}, "0+1: 6+-1:7 4+5:", ""},
        {"a mother", {kAda}, {kAda}, "-1+1:2,3 6+-1:7 4+5:", ""},
        {"a single parent's only child", {kFinn}, {kFinn}, "0+1:2,3 6+-1: 4+5:", ""},
        {"a partner of a childless couple", {kHal}, {kHal}, "0+1:2,3 6+-1:7", ""},
        {"nobody", {}, {}, "0+1:2,3 6+-1:7 4+5:", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the full family again; otherwise the deletions of earlier cases would add
        // up.
        fObject.FreeObjects();
        build();
        select(c.selected);

        EXPECT_EQ(fObject.DeleteSelectedSymbols(), c.deleted);

        // Deleted people are marked, not taken out of the list, so their indexes can still be
        // looked up here.
        for (const int idx : c.deleted)
            EXPECT_TRUE(person(idx).isDeleted());
        EXPECT_EQ(pedigree().numSelectedObjects(), 0);
        EXPECT_EQ(families(), c.families);
        if (!c.partnerships.empty()) {
            EXPECT_EQ(couples(), c.partnerships);
        }
        EXPECT_EQ(inconsistencies(), "");
        // The deletion cut the children's links; nobody was cut from parents besides.
        for (const TWriterCall &call : fWriter.calls())
            EXPECT_FALSE(call.symFields.contains(siMum) && call.symFields.contains(siDad))
                << call.operation.toStdString() << " " << call.index;
        // Deletion asks no question and shows no message, not even when nobody is selected.
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// Here the selected people stay in the family and lose both parents at once. Compare Finn with the
// deletion test: deleting him leaves Gwen an empty family "6+-1:", whereas cutting his links
// removes that family from the layout altogether.
TEST_F(PedigreeObjectRemoving, BreakingLinksCutsTheSelectedFromTheirParentsInTheLayoutToo)
{
    struct Case
    {
        const char *name;
        std::initializer_list<int> selected;
        std::string families;
        std::string partnerships; // empty: not compared
    };
    const Case cases[] = {
        {"a child among siblings", {kCara}, "0+1:3 6+-1:7 4+5:", "0+1:3 6+-1:7 4+5:"},
        {"both children", {kCara, kDan}, "0+1: 6+-1:7 4+5:", ""},
        {"a single parent's only child: the family goes", {kFinn}, "0+1:2,3 4+5:", ""},
        {"a founder: nothing to cut", {kAda}, "0+1:2,3 6+-1:7 4+5:", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        build();
        select(c.selected);

        fObject.BreakPedigreeLinks();

        // Holds for the founder too: Ada had no parents, so -1 is what she started with.
        for (const int idx : c.selected) {
            EXPECT_EQ(person(idx).MumID(), -1);
            EXPECT_EQ(person(idx).DadID(), -1);
        }
        EXPECT_EQ(families(), c.families);
        if (!c.partnerships.empty()) {
            EXPECT_EQ(couples(), c.partnerships);
        }
        EXPECT_EQ(inconsistencies(), "");
    }
}

TEST_F(PedigreeObjectRemoving, BreakingADonorChildsLinksUndoesTheArrangementInTheLayout)
{
    // Ivy alone has a child through a sperm donor, laid out as the controller does it.
    select({kGwen});
    // Filled in by addPRS(). Of these the test reads addedChild and idc, the index of the new
    // child.
    bool addedPartner = false;
    bool addedChild = false;
    int ids = -1;
    int idp = -1;
    int idc = -1;
    ASSERT_TRUE(pedigree().addPRS(sdSpermDonor, addedPartner, addedChild, ids, idp, idc));
    ASSERT_TRUE(addedChild);
    // The family has gained people since build(), so it is laid out afresh and checked for
    // agreement before any link is cut.
    bool useGraphWiz = false;
    fObject.resetStructuredPedigree(true, useGraphWiz);
    ASSERT_EQ(inconsistencies(), "");
    ASSERT_GE(idc, 0);
    // The parents' indexes are noted now, because after the cut the child answers -1 for both and
    // the old family could no longer be named.
    const int mum = person(idc).MumID();
    const int dad = person(idc).DadID();
    ASSERT_NE(mum, -1);

    select({idc});
    fObject.BreakPedigreeLinks();

    EXPECT_EQ(person(idc).MumID(), -1);
    EXPECT_EQ(person(idc).DadID(), -1);
    // A family fails if it belongs to the old couple and still lists the child. It passes both
    // when the couple's family stays without the child and when it has gone entirely.
    for (const QString &family : familiesOf(layout())) {
        EXPECT_FALSE(family.startsWith(QStringLiteral("%1+%2:").arg(mum).arg(dad))
                     && family.contains(QString::number(idc)))
            << family.toStdString();
    }
    EXPECT_EQ(inconsistencies(), "");
}

// A partnership removed from the menu, from its form's Delete or from a click on its line
// leaves the layout as well; anything else leaves both alone.
TEST_F(PedigreeObjectRemoving, APartnershipRemovedFromTheFamilyLeavesTheLayout)
{
    enum eEntry { Edit, Remove, LineClick };
    struct Case
    {
        const char *name;
        eEntry entry;
        int mum, dad;
        int answer;
        bool removed;
        const char *message;
    };
    // An answer of mrAbort is the form's Delete. In the Remove rows the form's answer does not
    // decide the outcome: under the same mrCancel, Ivy and Hal are parted by the menu but kept by
    // the edit form. Ada and Ben have children, so both ways of removing them end in the message
    // and leave them together.
    const Case cases[] = {
        {"edit, Delete", Edit, kIvy, kHal, mrAbort, true, nullptr},
        {"edit, Cancel", Edit, kIvy, kHal, mrCancel, false, nullptr},
        {"remove", Remove, kIvy, kHal, mrCancel, true, nullptr},
        {"remove with children", Remove, kAda, kBen, mrCancel, false, "Removing marriage"},
        {"line, Delete", LineClick, kIvy, kHal, mrAbort, true, nullptr},
        {"line, Cancel", LineClick, kIvy, kHal, mrCancel, false, nullptr},
        {"line, Delete with children", LineClick, kAda, kBen, mrAbort, false, "Removing marriage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        build();
        // Drops the messages of the previous case, so the count of one further down belongs to
        // this case.
        scriptedPresenter().reset();
        TAnsweringPartnershipForm form;
        form.answer = c.answer;
        // Puts the form in place for this case alone. Declared after the form, it is destroyed
        // before it.
        TScopedInstance<IPartnershipEditor> formInPlace(form);
        if (c.message)
            scriptedPresenter().answerMessage(mrCancel);
        // The colon closes the father's index, so "4+5:" cannot match a couple such as 4 and 50.
        const QString couple = QStringLiteral("%1+%2:").arg(c.mum).arg(c.dad);
        const auto hasCouple = [&](const QStringList &list) {
            return std::any_of(list.begin(), list.end(), [&](const QString &item) {
                return item.startsWith(couple);
            });
        };
        // Without this check a couple missing from the start would pass for a removed one.
        ASSERT_TRUE(hasCouple(familiesOf(layout())));

        switch (c.entry) {
        case Edit:
            // Selecting one partner is enough; the controller finds the partnership from her.
            select({c.mum});
            fObject.editCurrentMarriage();
            break;
        case Remove:
            select({c.mum});
            fObject.removeCurrentMarriage();
            break;
        case LineClick:
            // With nobody selected, the click on the line alone must lead to the partnership.
            pedigree().clearSelections();
            ASSERT_NE(partnershipOf(c.mum, c.dad), nullptr);
            clickPartnerLine(*partnershipOf(c.mum, c.dad));
            EXPECT_EQ(form.shown, 1);
            break;
        }

        // Layout and pedigree are checked separately, since a removal that reached just one of
        // them would leave the two out of step.
        EXPECT_EQ(hasCouple(familiesOf(layout())), !c.removed);
        EXPECT_EQ(partnershipOf(c.mum, c.dad) != nullptr, !c.removed);
        EXPECT_EQ(inconsistencies(), "");
        if (c.message) {
            // Asserted rather than expected, because the next line reads the first message.
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromUtf8(c.message));
        }
        // What the layout makes next does not bring the line back.
        bool useGraphWiz = false;
        fObject.resetStructuredPedigree(false, useGraphWiz);
        EXPECT_EQ(partnershipOf(c.mum, c.dad) != nullptr, !c.removed);
    }
}

TEST_F(PedigreeObjectRemoving, HidingAndShowingKeepTheLayoutInStepWithWhoIsShown)
{
    // One form serves the whole test, so its count runs on: 1 after the first showing, 2 after the
    // cancelled one.
    TAnsweringHideUnhide form;
    TScopedInstance<IHideUnhideForm> formInPlace(form);

    // Hide Dan: his parents' partnership holds Cara alone.
    select({kDan});
    fObject.HideSelectedSymbols();
    EXPECT_FALSE(person(kDan).visible());
    EXPECT_EQ(inconsistencies(), "");
    // The six characters include the space after the family, which proves the list ends at Cara;
    // "0+1:2,3" would differ at the comma. The check after ShowAll() takes eight characters for
    // the same reason.
    EXPECT_EQ(couples().substr(0, 6), "0+1:2 ");
    // Hiding one person writes one individual.
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndividual")), 1);

    // Show all: he is back in the layout and the partnership.
    fObject.ShowAll();
    EXPECT_TRUE(person(kDan).visible());
    EXPECT_EQ(inconsistencies(), "");
    EXPECT_EQ(couples().substr(0, 8), "0+1:2,3 ");

    // The form hides both parents: their children stand without them.
    form.change = [](TPedigree &p) {
        p.getSymbol(kAda)->setVisible(false);
        p.getSymbol(kBen)->setVisible(false);
    };
    fObject.HideUnhideSymbols();
    EXPECT_EQ(form.shown, 1);
    EXPECT_EQ(inconsistencies(), "");
    // The rows are separated by bars and the people in them by commas. Turning the bars into
    // commas and splitting again gives one flat list, in which "0" must match a whole entry: Ada
    // is found missing without an index such as 10 being mistaken for hers.
    EXPECT_FALSE(rows(layout()).split(QLatin1Char('|')).join(QLatin1Char(',')).split(
                     QLatin1Char(','))
                     .contains(QStringLiteral("0")));

    // Cancel: the layout is not rebuilt.
    const TStructuredPedigree *before = fObject.StructuredPedigree();
    // The change that hides Ada and Ben is still set, but the form does not run it on Cancel.
    form.answer = mrCancel;
    fObject.HideUnhideSymbols();
    EXPECT_EQ(form.shown, 2);
    // The same object as before means that no new layout took its place.
    EXPECT_EQ(fObject.StructuredPedigree(), before);

    // Show all once more: everyone is back.
    fObject.ShowAll();
    // Ada and Ben were still hidden from the form's first showing, so this covers more than the
    // cancelled one.
    for (int i = 0; i < pedigree().numSymbols(); ++i)
        EXPECT_TRUE(person(i).visible()) << i;
    EXPECT_EQ(inconsistencies(), "");
}

TEST_F(PedigreeObjectRemoving, TheQuickFormsSaveTheirOwnFieldsOnOkOnly)
{
    const setSymInfo quickFields{siFirstName,
                                 siSurname,
                                 siMaidenName,
                                 siDOB,
                                 siDOD,
                                 siIndState,
                                 siAge,
                                 siID,
                                 siAddInfo};
    const setSymInfo additionalFields{
        siSex, siNumInd, siAdoptionStatus, siNHSNum, siHNFormat, siHNVerified};
    struct Case
    {
        const char *name;
        // False leaves both forms out, to show that the command then does nothing.
        bool installed;
        int answer;
        std::function<void(TPedigreeObject &)> run;
        std::initializer_list<int> selected;
        int quickShown, additionalShown;
        const setSymInfo *written; // null: nothing written
    };
    const auto quickI = [](TPedigreeObject &o) { o.QuickEdit(Qt::Key_I); };
    const auto quickJ = [](TPedigreeObject &o) { o.QuickEdit(Qt::Key_J); };
    const auto additional = [](TPedigreeObject &o) { o.addEdit(); };
    // The first row picks Dan and then Cara, so the write must carry Cara's index, 2. The other
    // key, J, must not bring up the quick form even though it is in place.
    const Case cases[] = {
        {"quick, OK", true, mrOk, quickI, {kDan, kCara}, 1, 0, &quickFields},
        {"quick, Cancel", true, mrCancel, quickI, {kDan}, 1, 0, nullptr},
        {"quick, no form in place", false, mrOk, quickI, {kDan}, 0, 0, nullptr},
        {"quick, another key", true, mrOk, quickJ, {kDan}, 0, 0, nullptr},
        {"quick, nobody selected", true, mrOk, quickI, {}, 0, 0, nullptr},
        {"additional, OK", true, mrOk, additional, {kDan}, 0, 1, &additionalFields},
        {"additional, Cancel", true, mrCancel, additional, {kDan}, 0, 1, nullptr},
        {"additional, no form in place", false, mrOk, additional, {kDan}, 0, 0, nullptr},
        {"additional, nobody selected", true, mrOk, additional, {}, 0, 0, nullptr},
    };
    // Someone who may write: on a read-only family the additional form's OK changes nothing.
    const TEditorLogOn editor;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New forms for each case, so the counts of showings start at zero.
        TAnsweringQuickForms forms;
        forms.answer = c.answer;
        // Optional because a form is put in place only for some cases. Both are declared after the
        // forms and so are withdrawn before the forms are destroyed.
        std::optional<TScopedInstance<IQuickIndividualForm>> quickInPlace;
        std::optional<TScopedInstance<IAdditionalEditForm>> additionalInPlace;
        if (c.installed) {
            quickInPlace.emplace(forms);
            additionalInPlace.emplace(forms);
        }
        select(c.selected);
        // Cleared after selecting, so what is recorded from here on comes from the command under
        // test.
        fWriter.clear();

        c.run(fObject);

        EXPECT_EQ(forms.quickShown, c.quickShown);
        EXPECT_EQ(forms.additionalShown, c.additionalShown);
        if (!c.written) {
            EXPECT_TRUE(fWriter.calls().empty());
            // Nothing was written, so there is no first call to look at.
            continue;
        }
        ASSERT_EQ(fWriter.calls().size(), 1u);
        const TWriterCall &call = fWriter.calls()[0];
        EXPECT_EQ(call.operation, QStringLiteral("saveIndividual"));
        // Equal sets, not merely overlapping ones: a field missing or one too many fails.
        EXPECT_TRUE(call.symFields == *c.written);
        // The first selected individual: the one picked last.
        EXPECT_EQ(call.index, *std::prev(c.selected.end()));
    }
}

TEST_F(PedigreeObjectRemoving, AnAnnotationEmptiedInItsEditorLeavesTheFamily)
{
    struct Case
    {
        const char *name;
        QByteArray typed;
        int annotationsAfter;
        const char *written;
    };
    // Any text left in the editor saves the annotation and keeps it; an empty one deletes it from
    // the family.
    const Case cases[] = {
        {"text kept", "{\\rtf1 Still here}", 1, "savePedigreeObject"},
        {"text emptied", "", 0, "DeleteAnnotation"},
    };
    // Someone who may write: a read-only family only shows the text.
    TUserRow editor;
    editor.userID = QStringLiteral("tester");
    editor.permissions.include(TUserDetails::kEditor);
    // The rights belong to the shared user details, not to the fixture, so they outlast the loop
    // and are taken back at the end of the test.
    UserDetails().fillFromLogOn(editor);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fObject.FreeObjects();
        build();
        TTypingEditor typing;
        typing.typed = c.typed;
        auto note = std::make_unique<TAnnotation>(&typing);
        note->stream() = QByteArray("{\\rtf1 Note}") + '\0';
        // Well away from the individuals, selected by a rubber band around it alone.
        const TRect box{2000, 2000, 2100, 2050};
        note->setObjectRect(box);
        // The pedigree takes over the annotation. The plain pointer kept here serves to compare
        // with the selection before editing, and is not used after it.
        TAnnotation *added = pedigree().addAnnotation(std::move(note));
        pedigree().checkObjectsSelected(false, box);
        ASSERT_EQ(pedigree().AnnotationSelected(), added);

        fObject.editAnnotation();

        EXPECT_EQ(pedigree().numAnnotations(), c.annotationsAfter);
        EXPECT_EQ(fWriter.count(QString::fromUtf8(c.written)), 1);
        if (c.annotationsAfter == 0) {
            // The selection must not go on pointing to the annotation that was deleted.
            EXPECT_EQ(pedigree().AnnotationSelected(), nullptr);
        }
    }
    // An empty row replaces the editor's rights, so later tests do not inherit them.
    UserDetails().fillFromLogOn(TUserRow{});
}
