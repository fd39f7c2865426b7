/*
 * Runs the controller's additions and pregnancy changes on small families and compares the result
 * with tables of expected individuals, links and places. The in-memory tests build a family from
 * indexes, select individuals by index, call one operation on the controller and then look at the
 * pedigree, the recorded writes, the scripted messages and the undo list. Newcomers are appended
 * to the pedigree, so the count taken before an edit is the index of the first newcomer. The
 * writer, the presenter and the undo manager are shared with the controller, so they are emptied
 * after the family is built and before the edit. The database tests load a stored family instead
 * and compare columns and rows with the symbols in memory.
 */
#include "TEditingInDatabase.h"
#include "TLayoutFixture.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The controller's sequences that add relatives: the family's change, the one move record for
// Undo, the newcomers placed beside their relatives and the writes, in order.

namespace {

/** One individual of a fixture: sex and parent indexes (-1 for none). */
struct TMember
{
    eSexes sex;
    // Parent indexes are positions in the same member list: in kCoupleWithSon, {male, 0, 1} is the
    // son of members 0 and 1. In a list of expected newcomers they are positions in the whole
    // pedigree after the edit.
    int mum;
    int dad;
};

/** The parents an individual has after an edit. */
struct TLink
{
    // Position in the pedigree after the edit. {0, 1, 2} says that the woman at 0 now has the
    // newcomers at 1 and 2 as mother and father.
    int idx;
    int mum;
    int dad;
};

/** A small family: its members, and the couples (mother, father) drawn as partners. */
struct TFixture
{
    // build() recognises the youngster fixture by this text, so no two fixtures may share a name.
    const char *name;
    std::vector<TMember> members;
    // Each pair becomes one relationship in build(). Its children are not listed here but found
    // through the parent indexes of the members.
    std::vector<std::pair<int, int>> couples;
};

// She has neither partner nor parents, so an addition that needs them has to make them first.
const TFixture kWoman{"a woman alone", {{female, -1, -1}}, {}};
const TFixture kCoupleWithSon{
    "a couple with a son", {{female, -1, -1}, {male, -1, -1}, {male, 0, 1}}, {{0, 1}}};
const TFixture kCoupleWithTwoChildren{
    "a couple with two daughters",
    {{female, -1, -1}, {male, -1, -1}, {female, 0, 1}, {female, 0, 1}},
    {{0, 1}}};
// The couple list is empty: the woman and the man start without a relationship, and the third
// member names no parents. The edit has to link him to the two.
const TFixture kCoupleAndYoungster{
    "a couple and an unrelated youngster", {{female, -1, -1}, {male, -1, -1}, {male, -1, -1}}, {}};

// One controller with its own settings, undo manager and recording writer for a test. Members are
// destroyed in reverse order of declaration, so the settings and the list in fRels outlive the
// controller declared after them; keep that order when adding members.
class PedigreeObjectAdding : public ::testing::Test
{
protected:
    // The drawing origin and the scripted presenter live outside the fixture, so they are reset
    // here and again in the destructor. Otherwise a place or a queued answer could carry over from
    // one test to the next.
    PedigreeObjectAdding()
    {
        useTenPixelGrid(fSettings);
        fSettings.setUseSimplePositioning(false);
        fSettings.setDrawingControls(TDrawingControls{});
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
        fHistory.emplace();
    }
    // The undo manager goes first, so that no undo record is left when the individuals are freed.
    ~PedigreeObjectAdding() override
    {
        fHistory.reset();
        fObject.FreeObjects();
        setDrawingOrigin(0, 0);
        scriptedPresenter().reset();
    }
    TPedigree &pedigree() { return fObject.Pedigree(); }

    /** The fixture built, laid out by the built-in layout and its positions taken as stored. */
    void build(const TFixture &fixture)
    {
        // The family must be empty at this point, because the fixture's parent indexes are used
        // directly as pedigree indexes. It also lets one test build several fixtures in a loop on
        // the same controller.
        fObject.FreeObjects();
        for (const TMember &member : fixture.members) {
            TSymbol *symbol = pedigree().addSymbol();
            symbol->setSex(member.sex);
            symbol->setIndState(Alive);
            symbol->setMumID(member.mum);
            symbol->setDadID(member.dad);
        }
        for (const auto &[mum, dad] : fixture.couples) {
            auto relationship = std::make_unique<TRelationship>();
            relationship->setMum(pedigree().getSymbol(mum));
            relationship->setDad(pedigree().getSymbol(dad));
            // Needs the complete member list, so it runs after the loop that adds them. For
            // kCoupleWithSon the pair (0, 1) collects symbol 2, whose mother is 0 and father is 1;
            // the parents themselves have -1 for both and are passed over.
            for (int i = 0; i < pedigree().numSymbols(); ++i) {
                TSymbol *child = pedigree().getSymbol(i);
                if (child->MumID() == mum && child->DadID() == dad)
                    relationship->addChild(child);
            }
            pedigree().addRelationship(std::move(relationship));
        }
        bool useGraphWiz = false;
        fObject.resetStructuredPedigree(true, useGraphWiz);
        // The youngster of the unrelated fixture stands a generation below the couple.
        if (std::string(fixture.name) == kCoupleAndYoungster.name) {
            TSymbol *young = pedigree().getSymbol(2);
            // Rows count downwards, so adding 12 to the woman's row puts him below her. The row is
            // changed after the first layout, and the layout is then made again from the changed
            // place.
            young->setRow(pedigree().getSymbol(0)->row() + 12);
            fObject.resetStructuredPedigree(false, useGraphWiz);
        }
        // Emptied last, so that whatever building and laying out the family left behind is not
        // counted as part of the edit. emplace destroys the old manager before it makes the new
        // one.
        fHistory.emplace();
        fWriter.clear();
        scriptedPresenter().reset();
    }
    void select(std::initializer_list<int> indexes)
    {
        // Passing true to selectSymbol adds to the selection, so the old one has to be cleared
        // first.
        pedigree().clearSelections();
        for (int idx : indexes)
            pedigree().selectSymbol(idx, true);
    }
    /** Each individual's column and row. */
    std::vector<std::pair<int, int>> positions()
    {
        // The list is indexed like the pedigree. As newcomers go to the end, entry i is the same
        // individual in a list taken before an edit and one taken after it.
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            out.emplace_back(pedigree().getSymbol(i)->col(), pedigree().getSymbol(i)->row());
        return out;
    }
    /** Everything an edit could change in the family, as one text. */
    QString state()
    {
        // A symbol 2 with parents 0 and 1 in column 5 and row 9 contributes a piece with "m0 d1 c5
        // r9". The selection is left out, so an edit that touches nothing but the selection counts
        // as no change.
        QString text;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol *s = pedigree().getSymbol(i);
            // Each arg() fills the lowest-numbered marker still open, so the calls have to follow
            // the order of the markers.
            text += QStringLiteral("%1:s%2 m%3 d%4 c%5 r%6 x%7 p%8/%9;")
                        .arg(i)
                        .arg(int(s->sex()))
                        .arg(s->MumID())
                        .arg(s->DadID())
                        .arg(s->col())
                        .arg(s->row())
                        .arg(s->DeleteSymbol())
                        .arg(s->PregnancyNum())
                        .arg(int(s->PregnancyType()));
        }
        return text
               + QStringLiteral(" couples%1 childless%2")
                     .arg(pedigree().numRelationships())
                     .arg(pedigree().noIssueRelationshipList.Count());
    }
    /**
     * Every newcomer is written before any write of a link naming it: a row that a link points
     * at exists when the link is stored.
     */
    void expectNewcomersWrittenBeforeTheirLinks(int existing)
    {
        // For each newcomer, finds the first call that carries it and then looks through the calls
        // before that one. Calls hold pointers to the symbols, so links are read as they stand
        // now, not as they were when the call was made. With parents added for a lone woman, she
        // ends with mother 1 and father 2; a call for her ahead of the first call for 1 or for 2
        // is a failure, even if she had no link at that moment.
        const std::vector<TWriterCall> &calls = fWriter.calls();
        for (int n = existing; n < pedigree().numSymbols(); ++n) {
            const TSymbol *newcomer = pedigree().getSymbol(n);
            // The size of the list stands for "not found". The loop below runs on while first
            // still has that value and so stops at the first match.
            std::size_t first = calls.size();
            for (std::size_t c = 0; c < calls.size() && first == calls.size(); ++c)
                if (calls[c].symbol == newcomer)
                    first = c;
            // A failed ASSERT returns from this helper alone, so the caller has to check for a
            // fatal failure itself.
            ASSERT_LT(first, calls.size()) << "newcomer " << n << " never written";
            for (std::size_t c = 0; c < first; ++c) {
                // A recorded call may carry no symbol, hence the null check before the links are
                // read.
                const TSymbol *linked = calls[c].symbol;
                if (linked && (linked->MumID() == n || linked->DadID() == n))
                    ADD_FAILURE() << "a link to " << n << " was written before its row";
            }
        }
    }

    TFreshInstance<TIndRelsList> fRels;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigreeObject fObject;
    // Optional, so that build() can replace the manager between cases and the destructor can drop
    // it ahead of the family.
    std::optional<TFreshInstance<TUndoRedoManager>> fHistory;
    TRecordingWriter fWriter;
};

} // namespace

// Each case runs on a freshly built family and is followed through Undo and Redo. Cases differ in
// the operation and in what the table expects, while the checks in the loop are shared.
TEST_F(PedigreeObjectAdding, EachAdditionPlacesItsNewcomersBesideTheirRelativesUndoably)
{
    struct Case
    {
        const char *name;
        const TFixture &fixture;
        // Indexes into the fixture's members, selected in this order.
        std::vector<int> selection;
        std::function<void(TPedigreeObject &)> run;
        // Each newcomer: sex, mother, father.
        std::vector<TMember> newcomers;
        // Who each newcomer stands beside: an old individual whose row it shares (or -1), and
        // one whose row is the next generation's (a child's or parent's, or -1).
        std::vector<std::pair<int, int>> besides;
        // Links of old individuals after the edit.
        std::vector<TLink> links;
    };
    // In the first case the woman is 0, so her new partner is 1 and the son is 2 with parents 0
    // and 1: {0, -1} puts the partner in her row and {-1, 0} puts the son in another. In the
    // brother's case the missing parents come first, as 1 and 2, and the brother follows as 3; the
    // links entry {0, 1, 2} says that the woman was joined to the same parents.
    const Case cases[] = {
        {"Son with a partner made for a woman alone",
         kWoman,
         {0},
         [](TPedigreeObject &o) { o.addChild(male, true, false, false); },
         {{male, -1, -1}, {male, 0, 1}},
         {{0, -1}, {-1, 0}},
         {}},
        {"Daughter of a selected couple, to the left",
         kCoupleWithSon,
         {0, 1},
         [](TPedigreeObject &o) { o.addChild(female, true, false, true); },
         {{female, 0, 1}},
         {{2, -1}},
         {}},
        {"Miscarriage of a couple",
         kCoupleWithSon,
         {0, 1},
         [](TPedigreeObject &o) { o.addChild(sexUnknown, true, true, false); },
         {{sexUnknown, 0, 1}},
         {{2, -1}},
         {}},
        {"Sister to the right of a son",
         kCoupleWithSon,
         {2},
         [](TPedigreeObject &o) { o.addSibling(female, dRight); },
         {{female, 0, 1}},
         {{2, -1}},
         {}},
        {"Brother to the left of a woman without parents",
         kWoman,
         {0},
         [](TPedigreeObject &o) { o.addSibling(male, dLeft); },
         {{female, -1, -1}, {male, -1, -1}, {male, 1, 2}},
         {{-1, 0}, {-1, 0}, {0, -1}},
         {{0, 1, 2}}},
        {"Partner to the right of a son",
         kCoupleWithSon,
         {2},
         [](TPedigreeObject &o) { o.addPartner(dRight); },
         {{female, -1, -1}},
         {{2, -1}},
         {}},
        {"Mother of a woman alone",
         kWoman,
         {0},
         [](TPedigreeObject &o) { o.addParent(female); },
         {{female, -1, -1}},
         {{-1, 0}},
         {{0, 1, -1}}},
        {"Parents of a woman alone",
         kWoman,
         {0},
         [](TPedigreeObject &o) { o.addParents(false); },
         {{female, -1, -1}, {male, -1, -1}},
         {{-1, 0}, {-1, 0}},
         {{0, 1, 2}}},
        {"A child asked of three: the youngster becomes the couple's",
         kCoupleAndYoungster,
         {0, 1, 2},
         [](TPedigreeObject &o) { o.addChild(male, true, false, false); },
         {},
         {},
         {{2, 0, 1}}},
        {"Sperm donor for a woman alone",
         kWoman,
         {0},
         [](TPedigreeObject &o) { EXPECT_TRUE(o.addPRS(sdSpermDonor)); },
         {},
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(c.fixture);
        // Taken before the edit: newcomer k is looked up at existing + k, and indexes below it are
        // the individuals Undo has to put back.
        const int existing = pedigree().numSymbols();
        const auto before = positions();
        pedigree().clearSelections();
        for (int idx : c.selection)
            pedigree().selectSymbol(idx, true);

        c.run(fObject);

        // The presenter was reset at the end of build(), so a message found here comes from the
        // addition.
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        // A listed set of newcomers has to match in number, because the loop below indexes them.
        // An empty list asks merely that nobody has gone, which leaves room for the donor case to
        // add an individual that its table does not describe.
        if (!c.newcomers.empty())
            ASSERT_EQ(pedigree().numSymbols(), existing + int(c.newcomers.size()));
        else
            ASSERT_GE(pedigree().numSymbols(), existing);
        for (std::size_t k = 0; k < c.newcomers.size(); ++k) {
            SCOPED_TRACE(k);
            const TSymbol *n = pedigree().getSymbol(existing + int(k));
            EXPECT_EQ(n->sex(), c.newcomers[k].sex);
            EXPECT_EQ(n->MumID(), c.newcomers[k].mum);
            EXPECT_EQ(n->DadID(), c.newcomers[k].dad);
            // k indexes both lists, so a case needs one entry in besides for each newcomer. A -1
            // on either side skips that check.
            const auto [sameRow, nextRow] = c.besides[k];
            if (sameRow >= 0) {
                EXPECT_EQ(n->row(), pedigree().getSymbol(sameRow)->row());
                EXPECT_NE(n->col(), pedigree().getSymbol(sameRow)->col())
                    << "drawn on top of its relative";
            }
            if (nextRow >= 0) {
                const int relativeRow = pedigree().getSymbol(nextRow)->row();
                // Whether the relative is a parent or a child of the newcomer varies by case, so
                // the rows are required to differ without saying which is higher.
                EXPECT_NE(n->row(), relativeRow) << "parents and children stand in other rows";
            }
        }
        for (const TLink &link : c.links) {
            EXPECT_EQ(pedigree().getSymbol(link.idx)->MumID(), link.mum) << link.idx;
            EXPECT_EQ(pedigree().getSymbol(link.idx)->DadID(), link.dad) << link.idx;
        }
        // Carries a fatal failure inside the helper over to this test, which would otherwise go on
        // with the next checks.
        ASSERT_NO_FATAL_FAILURE(expectNewcomersWrittenBeforeTheirLinks(existing));

        // One move record; Undo puts the individuals that were there back and leaves the
        // newcomers where they were placed.
        ASSERT_EQ(undoManager()->CanUndo(), 1);
        // Being fatal, this and the assert before it keep the indexing below from reading an empty
        // list.
        ASSERT_EQ(undoManager()->undoList()[0]->UndoRedoCommands().size(), 1u);
        // The cast yields null for a record of another type, so this checks the kind of record as
        // well as its presence.
        EXPECT_NE(
            dynamic_cast<TMoveUndoRec *>(undoManager()->undoList()[0]->UndoRedoCommands()[0].get()),
            nullptr);
        const auto after = positions();
        undoManager()->Undo();
        const auto undone = positions();
        // For a lone woman given two parents, index 0 is compared with its place before the edit,
        // and 1 and 2 with their places after it.
        for (int i = 0; i < existing; ++i)
            EXPECT_EQ(undone[std::size_t(i)], before[std::size_t(i)]) << "individual " << i;
        // Indexing undone up to the size of after relies on Undo leaving the newcomers in the
        // family; it takes back places, not individuals.
        for (std::size_t i = std::size_t(existing); i < after.size(); ++i)
            EXPECT_EQ(undone[i], after[i]) << "newcomer " << i << " kept its place";
        undoManager()->Redo();
        EXPECT_EQ(positions(), after);
    }
}

// The son at 2 is the one selected and his partner arrives as 3. The list is expected to name the
// woman first, so partner1 is 3 and partner2 is 2, although he was there before her.
TEST_F(PedigreeObjectAdding, ANewPartnerIsListedOnceAsChildlessWomanFirst)
{
    build(kCoupleWithSon);
    select({2});
    fObject.addPartner(dLeft);
    ASSERT_EQ(pedigree().numSymbols(), 4);
    ASSERT_EQ(pedigree().noIssueRelationshipList.Count(), 1);
    EXPECT_EQ(pedigree().noIssueRelationshipList.getRelationship(0)->partner1(), 3);
    EXPECT_EQ(pedigree().noIssueRelationshipList.getRelationship(0)->partner2(), 2);
    // The layout knows the couple as a family of its own, without children.
    const TStructuredPedigree *layout = fObject.StructuredPedigree();
    ASSERT_NE(layout, nullptr);
    // The matches are counted over the whole layout rather than stopping at the first, so a couple
    // entered twice fails as well.
    int childless = 0;
    for (int f = 0; f < layout->numFamilies(); ++f)
        if (layout->family(f)->Mum == 3 && layout->family(f)->Dad == 2)
            ++childless;
    EXPECT_EQ(childless, 1);
    EXPECT_LT(pedigree().getSymbol(3)->col(), pedigree().getSymbol(2)->col()) << "to the left";
}

// Both edits work on individuals who are already there. Unlike the additions above, they are
// expected to leave the undo list empty, which is checked after each of them.
TEST_F(PedigreeObjectAdding, TwinsAndPregnanciesChangeTheFamilyWithoutAMoveRecord)
{
    build(kCoupleWithTwoChildren);
    select({2, 3});
    fObject.setTwins(Dizygous_Twin);
    EXPECT_EQ(pedigree().getSymbol(2)->PregnancyType(), Dizygous_Twin);
    EXPECT_EQ(pedigree().getSymbol(3)->PregnancyType(), Dizygous_Twin);
    // -1 marks an individual who belongs to no multiple pregnancy; the break below has to bring
    // symbol 3 back to it.
    EXPECT_NE(pedigree().getSymbol(2)->PregnancyNum(), -1);
    EXPECT_GE(pedigree().numRelationships(), 1) << "the partnerships were made again";
    EXPECT_EQ(undoManager()->CanUndo(), 0);

    // One of the two is enough to break the pregnancy, and the checks that follow look at this
    // one.
    select({3});
    fObject.breakMultiplePregnancy();
    EXPECT_EQ(pedigree().getSymbol(3)->PregnancyNum(), -1);
    EXPECT_GE(pedigree().numRelationships(), 1);
    EXPECT_EQ(undoManager()->CanUndo(), 0);
}

// Each case compares the family as text before and after, so an edit that refuses halfway, with
// some links or individuals already changed, fails here too.
TEST_F(PedigreeObjectAdding, RefusalsTellWhyAndChangeNothing)
{
    struct Case
    {
        const char *name;
        const TFixture &fixture;
        std::vector<int> selection;
        std::function<void(TPedigreeObject &)> run;
        const char *title; // nullptr: nothing is told
        const char *instruction;
    };
    // The title belongs to the step that refuses, not to the operation asked for. A child for two
    // who are not partners, and a sibling for two who both have parents, are both turned down
    // under "Adding parents".
    const Case cases[] = {
        {"sibling of nobody",
         kCoupleWithSon,
         {},
         [](TPedigreeObject &o) { o.addSibling(female, dRight); },
         "Adding siblings",
         "1 or 2 symbols must be selected"},
        {"sibling of three",
         kCoupleWithSon,
         {0, 1, 2},
         [](TPedigreeObject &o) { o.addSibling(female, dRight); },
         "Adding siblings",
         "Only 1 or 2 symbols can be selected"},
        {"child of nobody",
         kCoupleWithSon,
         {},
         [](TPedigreeObject &o) { o.addChild(male, true, false, false); },
         "Adding child",
         "No symbols selected!"},
        {"child of four",
         kCoupleWithTwoChildren,
         {0, 1, 2, 3},
         [](TPedigreeObject &o) { o.addChild(male, true, false, false); },
         "Adding child",
         "Too many symbols selected"},
        {"child of two who are not partners",
         kCoupleWithSon,
         {0, 2},
         [](TPedigreeObject &o) { o.addChild(male, true, false, false); },
         "Adding parents",
         "Selected symbols are not partners"},
        {"a mother for a son who has one",
         kCoupleWithSon,
         {2},
         [](TPedigreeObject &o) { o.addParent(female); },
         "Adding parents",
         "The symbol already has this parent defined."},
        {"a donor for three",
         kCoupleWithSon,
         {0, 1, 2},
         [](TPedigreeObject &o) { EXPECT_FALSE(o.addPRS(sdOvumDonor)); },
         nullptr,
         nullptr},
        {"a third for a pregnancy that is not there",
         kCoupleWithTwoChildren,
         {2, 3},
         [](TPedigreeObject &o) { o.setTwins(Triplets_Etc); },
         "Extending pregnancy",
         "Neither individual is part of a multiple pregnancy."},
        {"breaking a pregnancy that is not there",
         kCoupleWithTwoChildren,
         {2},
         [](TPedigreeObject &o) { o.breakMultiplePregnancy(); },
         nullptr,
         nullptr},
        {"a sibling joining two who both have parents",
         kCoupleWithTwoChildren,
         {2, 3},
         [](TPedigreeObject &o) { o.addSibling(female, dRight); },
         "Adding parents",
         "Both symbols have parents"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(c.fixture);
        pedigree().clearSelections();
        for (int idx : c.selection)
            pedigree().selectSymbol(idx, true);
        const QString before = state();
        // Queued before the edit runs, because the message is answered while the operation is
        // under way.
        if (c.title)
            scriptedPresenter().answerMessage(mrOk);

        c.run(fObject);

        if (c.title) {
            // Fatal, since the lines below read the first message.
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QString::fromUtf8(c.title));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QString::fromUtf8(c.instruction));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
        // Refusing has to leave three things alone: the family itself, the writer and the undo
        // list.
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(fWriter.calls().empty());
        EXPECT_EQ(undoManager()->CanUndo(), 0);
        scriptedPresenter().reset();
    }
}

// The new partner of the son at 2 arrives as 3 and has to share his row and stand to his right.
// The check is about the newcomer's place relative to him, not about exact columns.
TEST_F(PedigreeObjectAdding, SimplePositioningMakesRoomAroundTheNewcomerOnly)
{
    build(kCoupleWithSon);
    // Switched on after build(), so the family itself is laid out with the setting off and the
    // addition alone runs with it on.
    fSettings.setUseSimplePositioning(true);
    select({2});
    fObject.addPartner(dRight);
    ASSERT_EQ(pedigree().numSymbols(), 4);
    const TSymbol *partner = pedigree().getSymbol(3);
    EXPECT_EQ(partner->row(), pedigree().getSymbol(2)->row());
    EXPECT_GT(partner->col(), pedigree().getSymbol(2)->col());
}

// Makes the same addition twice, first without and then with dcDetectCon among the drawing
// controls. familyConsanguinity() is expected to stay at -1 in the first pass and to have another
// value in the second.
TEST_F(PedigreeObjectAdding, ConsanguinityIsWorkedOutAfterAPartnerWhenTheDrawingAsksForIt)
{
    // Kept small: a sister and brother made partners are consanguineous at once.
    for (const bool detect : {false, true}) {
        SCOPED_TRACE(detect);
        build(kCoupleWithTwoChildren);
        // The fixture gives two daughters of parents 0 and 1. Making symbol 3 male turns them into
        // a sister and brother who can be made partners.
        pedigree().getSymbol(3)->setSex(male);
        fSettings.setDrawingControls(detect ? TDrawingControls{dcDetectCon} : TDrawingControls{});
        select({2, 3});
        fObject.addPartner(dRight);
        EXPECT_EQ(pedigree().familyConsanguinity() != -1, detect);
    }
}

// ---- written to the pedigree database ----

class PedigreeObjectAddingInDatabase : public EditingInDatabase
{
protected:
    // Counts by the database id of the loaded family, so rows of other families do not matter. A
    // family has to be loaded before it is called.
    int individualRows()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID=%1")
                          .arg(fObject.Pedigree().DBPedigreeID()))
            .toInt();
    }
};

// Compares three views of the same two newcomers: the symbols in memory, their stored columns and
// a second family read through the source.
TEST_F(PedigreeObjectAddingInDatabase, ANewPartnerAndTheirChildAreStoredAndReadBack)
{
    loadFamily("99");
    TPedigree &pedigree = fObject.Pedigree();
    const int rowsBefore = individualRows();
    const int first = 0; // the stored family's first individual
    pedigree.clearSelections();
    pedigree.selectSymbol(first, false);
    fObject.addPartner(dRight);
    // The newcomer was appended, so the last index is the partner. It stays valid after the child
    // is added behind it.
    const int partner = pedigree.numSymbols() - 1;
    pedigree.clearSelections();
    // The child needs both partners selected, and the partner just added is not relied on to be
    // selected already.
    pedigree.selectSymbol(first, true);
    pedigree.selectSymbol(partner, true);
    fObject.addChild(female, true, false, false);
    const int child = pedigree.numSymbols() - 1;
    ASSERT_TRUE(scriptedPresenter().messages.empty());
    // Two rows more: one for the partner and one for the child.
    EXPECT_EQ(individualRows(), rowsBefore + 2);

    const TSymbol *stored = pedigree.getSymbol(child);
    // Which of the two is the mother depends on the sex of the stored individual, so the parents
    // are taken from the child's own links.
    const TSymbol *mother = pedigree.getSymbol(stored->MumID());
    const TSymbol *father = pedigree.getSymbol(stored->DadID());
    ASSERT_TRUE(mother && father);
    // The stored links name the parents by their place in the family.
    EXPECT_EQ(column("MumID", *stored).toInt(), stored->MumID());
    EXPECT_EQ(column("DadID", *stored).toInt(), stored->DadID());
    EXPECT_FALSE(mother->getDBID(PedigreeDB).isEmpty());
    EXPECT_FALSE(father->getDBID(PedigreeDB).isEmpty());
    EXPECT_EQ(column("pX", *stored).toInt(), stored->col());
    EXPECT_EQ(column("pY", *stored).toInt(), stored->row());
    // The partner's row dates from the first addition. Checking it after the second shows that a
    // later change of place would have reached the database too.
    EXPECT_EQ(column("pX", *pedigree.getSymbol(partner)).toInt(),
              pedigree.getSymbol(partner)->col());

    // Read back through the source: the newcomers with their links and places.
    TPedigree loaded;
    QString number = QStringLiteral("99");
    bool boxSet = false;
    // Anything but 0 ends the test here, before individuals are read from a family that was not
    // loaded.
    ASSERT_EQ(fSources[0]->getPedigree(601, loaded, number, TCheckDBPedigree(), boxSet, false), 0);
    ASSERT_EQ(loaded.numSymbols(), pedigree.numSymbols());
    // The same index is used in both families, so this relies on reading them back in the order
    // they have in memory.
    for (const int idx : {partner, child}) {
        SCOPED_TRACE(idx);
        const TSymbol *back = loaded.getSymbol(idx);
        const TSymbol *left = pedigree.getSymbol(idx);
        EXPECT_EQ(back->sex(), left->sex());
        EXPECT_EQ(back->MumID(), left->MumID());
        EXPECT_EQ(back->DadID(), left->DadID());
        EXPECT_EQ(back->col(), left->col());
        EXPECT_EQ(back->row(), left->row());
    }
    // This family is local to the test and not the controller's, so it is freed here.
    loaded.FreeObjects();
}

// The positions are stored after every addition; the database source writes only those that
// differ from what it stored, so storing again after an edit changes no row, and one moved
// individual changes one.
TEST_F(PedigreeObjectAddingInDatabase, StoringPositionsAgainWritesOnlyThoseThatChanged)
{
    loadFamily("99");
    TPedigree &pedigree = fObject.Pedigree();
    pedigree.clearSelections();
    pedigree.selectSymbol(0, false);
    // Stores the positions as part of the addition, which gives the state the saves below are
    // measured against.
    fObject.addSibling(female, dRight);
    ASSERT_TRUE(scriptedPresenter().messages.empty());
    // SQLite's total_changes() counts the rows changed since the connection was opened and does
    // not go back, so each check compares it with a reading taken just before. The count belongs
    // to one connection, so it has to be read over the one that does the writing.
    const auto changedRows = [this] {
        return scalar(QStringLiteral("SELECT total_changes()")).toInt();
    };

    int before = changedRows();
    pedigree.savePositions();
    EXPECT_EQ(changedRows(), before) << "nothing differs from what was stored";

    TSymbol *moved = pedigree.getSymbol(pedigree.numSymbols() - 1);
    moved->setCol(moved->col() + 7);
    // Read again after the column was changed in memory, so that the difference below is the work
    // of savePositions() alone.
    before = changedRows();
    pedigree.savePositions();
    EXPECT_EQ(changedRows(), before + 1);
    EXPECT_EQ(column("pX", *moved).toInt(), moved->col());
}
