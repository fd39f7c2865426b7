/*
 * Runs pedigree operations on one small fixed family and checks what they leave behind: grouping
 * and splitting twins, editing and removing a couple, and adding donors or surrogates. The fixture
 * builds real symbols and relationships, while a scripted form and presenter answer for the user
 * and a recording writer collects the saves. The operations act on the current selection, so a
 * test selects first, then calls the pedigree, then compares the result, the message, the model
 * and the writes. Several tests loop over a table with one fixture, so state left by one case has
 * to be reset or rebuilt before the next.
 */
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "TSelectionFixture.h"
#include "foundation/uAttributes.h"
#include "model/uLines.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

/** A partnership form that answers from a script, keeping the form's contract. */
class TScriptedPartnershipEditor final : public IPartnershipEditor
{
public:
    // Counts the call, then runs the edit on the caller's own attributes and hands over the
    // changes only for mrOk. With another result both arguments stay untouched, so a test can
    // script an edit and still prove that a cancel passes nothing on.
    int editPartnership(TFamAttributes &attributes, setRelInfo &changed) override
    {
        ++shown;
        if (result == mrOk) {
            if (edit)
                edit(attributes);
            changed = changes;
        }
        return result;
    }

    // Cancel is the default, so a form opened by a test that scripted nothing changes nothing.
    int result = mrCancel;
    // May be left empty, in which case OK reports the changes without altering the attributes.
    std::function<void(TFamAttributes &)> edit;
    // Reported as it stands and not compared with what edit did, so the test has to keep the two
    // in step.
    setRelInfo changes;
    // Keeps counting across calls; a test that loops over cases sets it back to 0 itself.
    int shown = 0;
};

/**
 * The Oak family, rows in grid units:
 *
 *   row 0    Ada (0, f) = Ben (1, m)    Gus (6, m)    Hal (7, m) = Ivy (8, f), no children
 *   row 10   Cara (2, f), Dan (3, m), Eve (4, f), Finn (5, m): children of Ada and Ben
 *
 * Every individual has a stored row; the partnerships are new.
 */
class Partnerships : public ::testing::Test
{
protected:
    // Symbols are added before the couples because couple() looks its members up by index. The
    // writer is cleared at the end, so what a test finds recorded comes from the operation it ran
    // and not from this setup.
    Partnerships()
    {
        useSelectionDrawingSettings(fSettings);
        scriptedPresenter().reset();
        const struct
        {
            const char *name;
            eSexes sex;
            int row;
            // Parents are given as symbol indices, -1 for none. Cara's 0 and 1 mean Ada and Ben
            // only while the rows keep the order of the constants kAda to kIvy.
            int mum;
            int dad;
        } people[] = {{"Ada", female, 0, -1, -1},
                      {"Ben", male, 0, -1, -1},
                      {"Cara", female, 10, 0, 1},
                      {"Dan", male, 10, 0, 1},
                      {"Eve", female, 10, 0, 1},
                      {"Finn", male, 10, 0, 1},
                      {"Gus", male, 0, -1, -1},
                      {"Hal", male, 0, -1, -1},
                      {"Ivy", female, 0, -1, -1}};
        for (const auto &p : people) {
            auto symbol = std::make_unique<TSymbol>();
            symbol->setFirstName(QString::fromLatin1(p.name));
            symbol->setSex(p.sex);
            symbol->setRow(p.row);
            symbol->setMumID(p.mum);
            symbol->setDadID(p.dad);
            // Ownership moves to the pedigree here, so the symbol is reached through the returned
            // pointer afterwards.
            TSymbol *added = fPedigree.addSymbol(std::move(symbol));
            // The offset keeps database ids apart from the numbers they are derived from: a PtNo
            // of 3 gives the id "103".
            added->setDBID(PedigreeDB, QString::number(100 + added->PtNo().toInt()));
        }
        fParents = couple(kAda, kBen, {kCara, kDan, kEve, kFinn});
        fChildless = couple(kIvy, kHal, {});
        // A couple without children is also entered in this list. It is the single entry, which is
        // why the removal tests expect a count of 0 afterwards.
        fPedigree.noIssueRelationshipList.Add(kIvy, kHal, ptNormal);
        fWriter.clear();
    }
    // The body runs before the members are destroyed, so the objects are freed while the settings,
    // the writer and the editor still exist.
    ~Partnerships() override { fPedigree.FreeObjects(); }

    // Positions in the table of people above. The tests use them as selections, as expected parent
    // ids and as twin ids, so a new person belongs at the end.
    static constexpr int kAda = 0, kBen = 1, kCara = 2, kDan = 3, kEve = 4, kFinn = 5, kGus = 6,
                         kHal = 7, kIvy = 8;

    // The members must already be symbols of the pedigree. The pedigree owns the relationship; the
    // returned pointer is only good while the partnership stays in it.
    TRelationship *couple(int mum, int dad, std::initializer_list<int> children)
    {
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(sym(mum));
        relationship->setDad(sym(dad));
        for (const int child : children)
            relationship->addChild(sym(child));
        return fPedigree.addRelationship(std::move(relationship));
    }

    /** Selects the individuals, the first listed as the first selected. */
    void select(std::vector<int> order)
    {
        fPedigree.clearSelections();
        // Goes through the list backwards, so the first listed is picked last. For {kCara, kDan}
        // it selects Dan with false, which starts the selection, then Cara with true, which adds
        // to it. An empty list leaves nothing selected.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            fPedigree.selectSymbol(*it, it != order.rbegin());
    }

    TSymbol *sym(int i) const { return fPedigree.getSymbol(i); }

    // Compares addresses without following the argument, so it can also be asked about a
    // partnership that has been removed.
    bool hasPartnership(const TRelationship *relationship) const
    {
        for (int i = 0; i < fPedigree.numRelationships(); ++i)
            if (fPedigree.getRelationship(i) == relationship)
                return true;
        return false;
    }

    // Gives title and instruction of the latest message in the form the case tables use, "title /
    // instruction". With no message shown it is a null string, which Qt compares as equal to an
    // empty one.
    QString lastMessage() const
    {
        const auto &messages = scriptedPresenter().messages;
        return messages.empty()
                   ? QString()
                   : messages.back().title + QStringLiteral(" / ") + messages.back().instruction;
    }

    // The declaration order matters: members are built from top to bottom, so each scoped instance
    // follows the object it refers to, and the pedigree comes after them all. Destruction runs the
    // other way, so the pedigree goes before the things it was set up with.
    TFreshInstance<TCrossingsList> fCrossings;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRecordingWriter fWriter;
    TScriptedPartnershipEditor fEditor;
    TScopedInstance<IPartnershipEditor> fEditorInPlace{fEditor};
    TPedigree fPedigree;
    // Both point into the pedigree and own nothing. An operation that clears or removes
    // partnerships leaves them out of date; startWith builds a new couple without assigning
    // fParents.
    TRelationship *fParents = nullptr;
    TRelationship *fChildless = nullptr;
};

// ---- Twins and multiple pregnancies ----

struct TPregnancyState
{
    // The symbol to check, by index. The pregnancy number and the twin id are symbol indices as
    // well, -1 for none, so a singleton reads -1, -1, Singleton.
    int index;
    int pregnancyNum;
    int twinID;
    ePregnancyType type;
};

/** Puts members in one pregnancy numbered after the first, the first two twinned. */
void makePregnancy(TPedigree &pedigree, const std::vector<int> &members, ePregnancyType type)
{
    // Needs no members or at least two, since the first one is twinned with members[1]. For
    // {kCara, kEve, kDan}, that is 2, 4 and 3, all three get the number 2; Cara's twin is 4, Eve's
    // is 2 and Dan's is 2.
    for (std::size_t i = 0; i < members.size(); ++i) {
        TSymbol *member = pedigree.getSymbol(members[i]);
        member->setPregnancyNum(members[0]);
        member->setPregnancyType(type);
        member->setTwinID(i == 0 ? members[1] : members[0]);
    }
}

/** Twins cases start from a family of singletons and check the members they name. */
class PregnancyCases : public Partnerships
{
protected:
    // Clears the three pregnancy fields of all symbols first, so groups from the previous case
    // can't leak into this one, then makes the requested group. An empty list leaves everybody
    // single.
    void startWith(const std::vector<int> &pregnancy, ePregnancyType type)
    {
        for (int i = 0; i < fPedigree.numSymbols(); ++i) {
            sym(i)->setPregnancyNum(-1);
            sym(i)->setTwinID(-1);
            sym(i)->setPregnancyType(Singleton);
        }
        if (!pregnancy.empty())
            makePregnancy(fPedigree, pregnancy, type);
        // The previous case cleared the partnerships for the layout.
        if (fPedigree.numRelationships() == 0)
            couple(kAda, kBen, {kCara, kDan, kEve, kFinn});
        // Comes last, so the case counts only the writes of the operation under test.
        fWriter.clear();
    }

    // Checks just the symbols named in the list; one left out may have changed unnoticed.
    // Mismatches are collected rather than stopping at the first, and the trace names the symbol
    // concerned.
    void expectPregnancies(const std::vector<TPregnancyState> &after)
    {
        for (const TPregnancyState &s : after) {
            SCOPED_TRACE(s.index);
            EXPECT_EQ(sym(s.index)->PregnancyNum(), s.pregnancyNum);
            EXPECT_EQ(sym(s.index)->TwinID(), s.twinID);
            EXPECT_EQ(sym(s.index)->PregnancyType(), s.type);
        }
    }
};

// One row is one run: make pregnancyBefore, select, call setTwins with the kind, then compare the
// answer, the message and the members listed in after.
struct TTwinsCase
{
    const char *name;
    std::vector<int> pregnancyBefore; // members of a multiple pregnancy made first
    // The order counts, as the first entry becomes the first selected and gives a new pregnancy
    // its number.
    std::vector<int> selection;
    ePregnancyType kind;
    bool accepted;
    const char *message; // title / instruction; empty for none
    std::vector<TPregnancyState> after;
};

using SetTwins = PregnancyCases;

TEST_F(SetTwins, twinsTripletsAndRefusals)
{
    // New twins are numbered after the first selected: Dan then Cara gives both the number 3.
    // Joining keeps the existing number, so Finn selected with Eve gets 2, not his own 5. In the
    // joining rows the newcomer is expected to take the twin id of the member selected with it:
    // Dan gets Cara's 4, and Finn gets Eve's 2 or Dan's 2.
    const TTwinsCase cases[] = {
        {"two sisters become identical twins",
         {},
         {kCara, kEve},
         Identical_Twin,
         true,
         "",
         {{kCara, kCara, kEve, Identical_Twin}, {kEve, kCara, kCara, Identical_Twin}}},
        {"a brother and a sister become dizygous twins",
         {},
         {kDan, kCara},
         Dizygous_Twin,
         true,
         "",
         {{kDan, kDan, kCara, Dizygous_Twin}, {kCara, kDan, kDan, Dizygous_Twin}}},
        {"identical twins of both sexes are refused",
         {},
         {kCara, kDan},
         Identical_Twin,
         false,
         "Setting twinships / Sexes not the same.",
         {{kCara, -1, -1, Singleton}, {kDan, -1, -1, Singleton}}},
        {"twins of other parents are refused",
         {},
         {kCara, kGus},
         Twin_Type_Unknown,
         false,
         "Setting twins / These two individuals do not have the same Parents.",
         {{kCara, -1, -1, Singleton}, {kGus, -1, -1, Singleton}}},
        {"one selected is no twin",
         {},
         {kCara},
         Dizygous_Twin,
         false,
         "",
         {{kCara, -1, -1, Singleton}}},
        {"a sibling joins twins as the second selected",
         {kCara, kEve},
         {kCara, kDan},
         Triplets_Etc,
         true,
         "",
         {{kCara, kCara, kEve, Triplets_Etc},
          {kEve, kCara, kCara, Triplets_Etc},
          {kDan, kCara, kEve, Triplets_Etc}}},
        {"a sibling joins twins as the first selected",
         {kCara, kEve},
         {kFinn, kEve},
         Triplets_Etc,
         true,
         "",
         {{kFinn, kCara, kCara, Triplets_Etc}, {kEve, kCara, kCara, Triplets_Etc}}},
        {"a fourth joins triplets",
         {kCara, kEve, kDan},
         {kFinn, kDan},
         Triplets_Etc,
         true,
         "",
         {{kFinn, kCara, kCara, Triplets_Etc}, {kCara, kCara, kEve, Triplets_Etc}}},
        {"triplets of two singletons are refused",
         {},
         {kCara, kDan},
         Triplets_Etc,
         false,
         "Extending pregnancy / Neither individual is part of a multiple pregnancy.",
         {{kCara, -1, -1, Singleton},
          {kDan, -1, -1, Singleton},
          {kEve, -1, -1, Singleton},
          {kFinn, -1, -1, Singleton}}},
    };
    for (const TTwinsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A pair starts out as dizygous, so the change of kind to Triplets_Etc shows when a third
        // joins. For an empty list the kind goes unused.
        startWith(c.pregnancyBefore, c.pregnancyBefore.size() == 2 ? Dizygous_Twin : Triplets_Etc);
        // Without this, lastMessage() could still find the message of the case before.
        scriptedPresenter().reset();
        // An answer is scripted only when the row expects a message, and it has to be in place
        // before the call that shows it.
        if (!std::string(c.message).empty())
            scriptedPresenter().answerMessage(mrOk);
        select(c.selection);

        EXPECT_EQ(fPedigree.setTwins(c.kind), c.accepted);

        // Also guards the silent rows: a single selected symbol is refused without a message.
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        expectPregnancies(c.after);
        if (c.accepted) {
            // Every member of the pregnancy is written with the three fields, and the
            // partnerships are left for the layout to rebuild.
            std::vector<int> written;
            for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("saveIndividual"))) {
                // The extra parentheses keep the macro from taking the commas inside the braces as
                // separators between its arguments.
                EXPECT_EQ(call.symFields, (setSymInfo{siTwinID, siPregnancyNum, siPregnancyType}));
                written.push_back(call.index);
            }
            std::vector<int> members;
            for (int i = 0; i < fPedigree.numSymbols(); ++i)
                if (sym(i)->PregnancyNum() == sym(c.selection[0])->PregnancyNum())
                    members.push_back(i);
            // The members are gathered in ascending index order, so this wants one write for each,
            // in that order: a fourth joining triplets is expected as 2, 3, 4, 5.
            EXPECT_EQ(written, members);
            EXPECT_EQ(fPedigree.numRelationships(), 0);
        } else {
            // A refusal must leave no trace: nothing written, and the partnerships still there.
            EXPECT_TRUE(fWriter.calls().empty());
            EXPECT_GT(fPedigree.numRelationships(), 0);
        }
    }
}

TEST_F(SetTwins, twoSibsSelectedWantsExactlyTwoOfTheSameParents)
{
    const struct
    {
        std::vector<int> selection;
        bool expected;
    } cases[] = {{{kCara, kDan}, true},
                 {{kCara}, false},
                 {{kCara, kDan, kEve}, false},
                 {{kCara, kGus}, false},
                 {{kAda, kIvy}, true}}; // neither has parents: the same ones
    for (const auto &c : cases) {
        select(c.selection);
        EXPECT_EQ(fPedigree.twoSibsSelected(), c.expected) << c.selection.size();
    }
}

// The first member of the pregnancy is the one selected to leave; the rest of the list stays
// behind and is regrouped.
struct TBreakCase
{
    const char *name;
    std::vector<int> pregnancy; // empty: the one leaving is a singleton
    std::vector<TPregnancyState> after;
};

using BreakPregnancy = PregnancyCases;

TEST_F(BreakPregnancy, theOneLeavingIsSingleAndTheRestAreRegrouped)
{
    // The kind follows how many remain: one becomes a singleton, two become twins of unknown kind,
    // three are Triplets_Etc. Those staying keep the number 2 although Cara, whose index it is,
    // has left. The twin ids are dealt out anew by index: of Dan, Eve and Finn, Dan points to Eve
    // and the other two point to Dan.
    const TBreakCase cases[] = {
        {"twins both become singletons",
         {kCara, kEve},
         {{kCara, -1, -1, Singleton}, {kEve, -1, -1, Singleton}}},
        {"triplets leave twins of unknown kind twinned with each other",
         {kCara, kEve, kDan},
         {{kCara, -1, -1, Singleton},
          {kEve, kCara, kDan, Twin_Type_Unknown},
          {kDan, kCara, kEve, Twin_Type_Unknown}}},
        {"quadruplets leave triplets",
         {kCara, kEve, kDan, kFinn},
         {{kCara, -1, -1, Singleton},
          {kDan, kCara, kEve, Triplets_Etc},
          {kEve, kCara, kDan, Triplets_Etc},
          {kFinn, kCara, kDan, Triplets_Etc}}},
    };
    for (const TBreakCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Larger groups start as dizygous too, so the expected kinds can't simply be left over
        // from the setup.
        startWith(c.pregnancy, Dizygous_Twin);
        select({c.pregnancy[0]});

        fPedigree.breakMultiplePregnancy();

        expectPregnancies(c.after);
        // The one leaving is written first, then each of the others.
        const auto writes = fWriter.callsTo(QStringLiteral("saveIndividual"));
        // Has to stop the test on a mismatch, since the next check reads the first write.
        ASSERT_EQ(writes.size(), c.pregnancy.size());
        EXPECT_EQ(writes[0].index, c.pregnancy[0]);
        for (const TWriterCall &call : writes)
            EXPECT_EQ(call.symFields, (setSymInfo{siTwinID, siPregnancyNum, siPregnancyType}));
        // The partnerships are cleared here as well; startWith finds none left and builds the
        // parents again for the next case.
        EXPECT_EQ(fPedigree.numRelationships(), 0);
    }
}

TEST_F(BreakPregnancy, aSingletonChangesNothing)
{
    // Another pair among her siblings gives a wrong split something to damage. Cara, who is
    // selected, belongs to no pregnancy.
    makePregnancy(fPedigree, {kEve, kFinn}, Identical_Twin);
    select({kCara});
    fPedigree.breakMultiplePregnancy();
    EXPECT_TRUE(fWriter.calls().empty());
    EXPECT_EQ(sym(kEve)->PregnancyNum(), kEve);
    EXPECT_EQ(sym(kFinn)->PregnancyType(), Identical_Twin);
    EXPECT_TRUE(hasPartnership(fParents));
}

// ---- Editing and removing a partnership ----

enum class TEntry { Menu, Line };

struct TEditCase
{
    const char *name;
    int formResult;     // what the form answers; -1: Ctrl held, no form
    bool childless;     // edit the childless couple, else the parents
    // Used three ways: it steers what the scripted edit alters, it is what the form reports, and
    // it is the field set expected in the write. In the Ctrl row no form runs, so only the last
    // use counts.
    setRelInfo changes; // what the form reports changed on OK
    bool removed;
    const char *message;
};

// The parameter picks the way in, so the same table runs once from the menu and once by pressing
// and releasing on the partner line. Both must lead to the same model and the same writes.
class EditPartnership : public Partnerships, public ::testing::WithParamInterface<TEntry>
{
protected:
    /** Lays out the couple's lines and selects its partner line with a press. */
    TLine *pressPartnerLine(TRelationship &relationship)
    {
        // Top left corners in pixels, one row for each symbol in index order. A symbol is 40 wide
        // and high with its centre 20 in: Ada spans 100 to 140 both ways, with her centre at 120,
        // 120. A tenth person needs a tenth row here.
        const int place[][2] = {{100, 100},
                                {200, 100},
                                {80, 300},
                                {160, 300},
                                {240, 300},
                                {320, 300},
                                {500, 100},
                                {700, 100},
                                {600, 100}};
        for (int i = 0; i < fPedigree.numSymbols(); ++i) {
            TSymbol *symbol = sym(i);
            symbol->setPX(place[i][0] + 20);
            symbol->setPY(place[i][1] + 20);
            symbol->setObjectRect({place[i][0], place[i][1], place[i][0] + 40, place[i][1] + 40});
        }
        // Numbered anew on each call, since an earlier case may have removed a couple and added
        // another.
        for (int i = 0; i < fPedigree.numRelationships(); ++i)
            fPedigree.getRelationship(i)->setRelationshipNum(i);
        relationship.createLines();
        for (int i = 0; i < relationship.numLines(); ++i) {
            TLine *line = relationship.getLine(i);
            if (line->lineRelationshipType() != rlPartner || !line->isSelectable)
                continue;
            // A quarter along: the descent line starts at the middle.
            const TRect r = line->objectRect();
            bool alreadyPresent = false;
            // Starts from an empty selection, so the line is the only thing the press can have
            // selected.
            fPedigree.clearSelections();
            fPedigree.clickedOnObject(Qt::NoModifier,
                                      {r.Left + (r.Right - r.Left) / 4, (r.Top + r.Bottom) / 2},
                                      alreadyPresent,
                                      true);
            return line;
        }
        // Reached when the couple has no selectable partner line; edit() turns this into a
        // failure.
        return nullptr;
    }

    // Takes the route named by the parameter and passes the out values straight through. A failed
    // assertion in here leaves only this function; the calling test goes on with its own checks.
    void edit(TRelationship &relationship,
              Qt::KeyboardModifiers shift,
              bool &aborting,
              int &mum,
              int &dad)
    {
        if (GetParam() == TEntry::Menu) {
            // Selecting the mother alone is enough, as the pedigree finds the partnership from
            // her.
            select({fPedigree.indexOfSymbol(relationship.Mum())});
            fPedigree.editCurrentMarriage(aborting, mum, dad, shift);
        } else {
            ASSERT_NE(pressPartnerLine(relationship), nullptr);
            // The release acts on the line that the press left selected, so this must hold before
            // mouseUp.
            ASSERT_TRUE(fPedigree.lineSelected());
            Qt::MouseButton button = Qt::LeftButton;
            fPedigree.mouseUp(aborting, button, shift, mum, dad);
        }
    }
};

TEST_P(EditPartnership, theFormsAnswerIsAppliedWrittenOrRemoves)
{
    const TEditCase cases[] = {
        {"OK applies and writes what changed", mrOk, false, {riMarriageType}, false, ""},
        {"OK on a changed consanguinity marks the family",
         mrOk,
         false,
         {riConsanguineous},
         false,
         ""},
        {"Cancel changes nothing", mrCancel, false, {}, false, ""},
        {"Delete removes a childless couple", mrAbort, true, {}, true, ""},
        {"Delete refuses a couple with children",
         mrAbort,
         false,
         {},
         false,
         "Removing marriage / This relationship has children.\nIt cannot be removed."},
        {"Ctrl alone puts the line back in its default position",
         -1,
         false,
         {riRelType},
         false,
         ""},
    };
    for (const TEditCase &c : cases) {
        SCOPED_TRACE(c.name);
        fWriter.clear();
        scriptedPresenter().reset();
        if (!std::string(c.message).empty())
            scriptedPresenter().answerMessage(mrCancel);
        TRelationship *relationship = c.childless ? fChildless : fParents;
        TFamAttributes *entry =
            fPedigree.famAttributes().locate(relationship->Mum(), relationship->Dad());
        ASSERT_NE(entry, nullptr);
        // The attributes entry and the relationship each hold a line type, so both are set.
        // Starting from rlAbove makes a return to rlDefault visible, and equally shows that the
        // other answers leave the line alone.
        entry->setLineType(rlAbove);
        relationship->setLineType(rlAbove);
        fEditor.shown = 0;
        fEditor.result = c.formResult;
        fEditor.changes = c.changes;
        // The alterations follow the reported set, so what the form says and what it did agree in
        // each row.
        fEditor.edit = [&c](TFamAttributes &a) {
            if (c.changes.contains(riMarriageType))
                a.setFamType(ptDivorced);
            if (c.changes.contains(riConsanguineous))
                a.setConsanguineous(true);
        };
        // Taken before the edit, because after a removal the relationship can no longer be asked
        // for its partners.
        const int mumIndex = fPedigree.indexOfSymbol(relationship->Mum());
        const int dadIndex = fPedigree.indexOfSymbol(relationship->Dad());

        bool aborting = false;
        // Neither a symbol index nor the -1 for nobody, so a value left unwritten by the call
        // fails the checks below.
        int mum = -5;
        int dad = -5;
        edit(*relationship,
             c.formResult == -1 ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier,
             aborting,
             mum,
             dad);

        // Holding Ctrl must bypass the form altogether; otherwise it opens exactly once.
        EXPECT_EQ(fEditor.shown, c.formResult == -1 ? 0 : 1);
        EXPECT_EQ(aborting, c.removed);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        // The menu names the couple whatever the answer; the line only when it was removed.
        const bool named = c.removed || GetParam() == TEntry::Menu;
        EXPECT_EQ(mum, named ? mumIndex : -1);
        EXPECT_EQ(dad, named ? dadIndex : -1);
        if (c.removed) {
            // Removal has to reach all the places that know the couple: the partnership list, the
            // attributes, the list of childless couples, the writer and the selection.
            EXPECT_FALSE(hasPartnership(relationship));
            EXPECT_EQ(fPedigree.famAttributes().locate(sym(mumIndex), sym(dadIndex)), nullptr);
            EXPECT_EQ(fPedigree.noIssueRelationshipList.Count(), 0);
            EXPECT_EQ(fWriter.count(QStringLiteral("removeRelationship")), 1);
            EXPECT_EQ(fPedigree.numSelectedObjects(), 0);
            EXPECT_FALSE(fPedigree.lineSelected());
            // Later cases and the fixture expect a childless couple, so a new one takes its place.
            // The restoring steps at the end of the loop are skipped, since entry and relationship
            // belonged to the removed pair.
            fChildless = couple(kIvy, kHal, {});
            fPedigree.noIssueRelationshipList.Add(kIvy, kHal, ptNormal);
            continue;
        }
        ASSERT_TRUE(hasPartnership(relationship));
        EXPECT_EQ(fWriter.count(QStringLiteral("removeRelationship")), 0);
        const auto saves = fWriter.callsTo(QStringLiteral("saveRelationship"));
        if (c.formResult == mrOk || c.formResult == -1) {
            ASSERT_EQ(saves.size(), 1u);
            // One write that names exactly the changed fields: a divorce saves riMarriageType and
            // nothing besides.
            EXPECT_EQ(saves[0].relFields, c.changes);
            EXPECT_EQ(saves[0].relationship, relationship);
            // Only Ctrl resets the line type; an OK keeps the rlAbove set before the edit.
            EXPECT_EQ(relationship->lineType(), c.formResult == -1 ? rlDefault : rlAbove);
            EXPECT_EQ(relationship->partnershipType(),
                      c.changes.contains(riMarriageType) ? ptDivorced : ptNormal);
            // A change in consanguinity concerns the whole family, so it asks for one refresh of
            // the pedigree data; a changed marriage type asks for none.
            EXPECT_EQ(fWriter.count(QStringLiteral("refreshPedigreeData")),
                      c.changes.contains(riConsanguineous) ? 1 : 0);
            if (c.changes.contains(riConsanguineous)) {
                EXPECT_EQ(fPedigree.familyConsanguinity(), 2);
            }
        } else {
            EXPECT_TRUE(saves.empty());
            EXPECT_EQ(relationship->lineType(), rlAbove);
        }
        // Put the couple back as it was for the next case.
        entry->setFamType(ptNormal);
        // The line types need no restoring, as each case sets them at its start.
        entry->setConsanguineous(false);
        relationship->setPartnershipType(ptNormal);
        relationship->setConsanguineous(false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EditPartnership, ::testing::Values(TEntry::Menu, TEntry::Line), [](const auto &info) {
        // These become the ends of the test names, and GoogleTest accepts only letters, digits and
        // underscores there.
        return info.param == TEntry::Menu ? std::string("menu") : std::string("partnerLine");
    });

TEST_F(Partnerships, removingACoupleWithChildrenIsRefusedAndAChildlessOneGoes)
{
    scriptedPresenter().answerMessage(mrCancel);
    select({kBen});
    // Starts as true so the refusal is seen to set it to false; the second call then has to turn
    // it back to true.
    bool aborting = true;
    int mum = -1;
    int dad = -1;
    fPedigree.removeCurrentMarriage(aborting, mum, dad);
    EXPECT_FALSE(aborting);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
    EXPECT_EQ(scriptedPresenter().messages[0].commonButtons, TCommonButtons(cbCancel));
    EXPECT_TRUE(hasPartnership(fParents));
    EXPECT_TRUE(fWriter.calls().empty());

    // Asking from the man's side works too, and the answer still names the mother first: Hal is
    // selected, yet mum is 8 and dad is 7.
    select({kHal});
    fPedigree.removeCurrentMarriage(aborting, mum, dad);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(mum, kIvy);
    EXPECT_EQ(dad, kHal);
    EXPECT_FALSE(hasPartnership(fChildless));
    EXPECT_EQ(fPedigree.famAttributes().locate(sym(kIvy), sym(kHal)), nullptr);
    EXPECT_EQ(fPedigree.noIssueRelationshipList.Count(), 0);
    const auto removals = fWriter.callsTo(QStringLiteral("removeRelationship"));
    ASSERT_EQ(removals.size(), 1u);
}

TEST_F(Partnerships, aCancelledEditLeavesTheAttributesTheNextLayoutApplies)
{
    // The real contract: a form that changed its copy and was cancelled hands nothing back.
    TFamAttributes *entry = fPedigree.famAttributes().locate(sym(kAda), sym(kBen));
    ASSERT_NE(entry, nullptr);
    // The edit and its change set are scripted all the same, so a caller that applied them despite
    // the cancel would leave the entry divorced or record a write.
    fEditor.result = mrCancel;
    fEditor.changes = setRelInfo{riMarriageType};
    fEditor.edit = [](TFamAttributes &a) { a.setFamType(ptDivorced); };
    select({kAda});
    bool aborting = false;
    int mum = -1;
    int dad = -1;
    fPedigree.editCurrentMarriage(aborting, mum, dad);
    EXPECT_EQ(entry->famType(), ptNormal);
    EXPECT_TRUE(fWriter.calls().empty());
}

// Uses no fixture, so no scripted editor is put in place and the call reaches the one
// partnershipEditor() supplies by itself.
TEST(PartnershipEditor, withoutAWindowEveryEditIsCancelled)
{
    TFamAttributes attributes;
    setRelInfo changed;
    EXPECT_EQ(partnershipEditor().editPartnership(attributes, changed), mrCancel);
    EXPECT_TRUE(changed.isEmpty());
}

// ---- Donors and surrogates ----

enum TSelection {
    // prsCaseName looks its names up by these values, so a new selection needs its name at the
    // same position there, and its symbols in selectionOf.
    Woman,
    Man,
    Couple,
    CoupleManFirst,
    MotherAndChild,
    FatherAndChild,
    TwoWomen,
    Strangers,
    Three,
    Nobody
};

// Refusal and message are separate: a null added means refused, and an empty message with it means
// refused in silence.
struct TPRSCase
{
    eSurrogateOrDonor kind;
    TSelection selection;
    const char *added; // "P" a donor or partner made, "C" a pregnancy; null: refused
    const char *message;
};

// GoogleTest finds this by the argument's type and uses it in failure output, where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const TPRSCase &c, std::ostream *os)
{
    *os << "kind " << int(c.kind) << ", selection " << int(c.selection);
}

class AddPRS : public Partnerships, public ::testing::WithParamInterface<TPRSCase>
{
protected:
    // Turns a named selection into symbol indices, where the order is part of the case: the couple
    // comes both ways round, the mother comes before her child and the father after his.
    std::vector<int> selectionOf(TSelection selection) const
    {
        switch (selection) {
        case Woman:
            return {kAda};
        case Man:
            return {kBen};
        case Couple:
            return {kAda, kBen};
        case CoupleManFirst:
            return {kBen, kAda};
        case MotherAndChild:
            return {kAda, kCara};
        case FatherAndChild:
            return {kDan, kBen};
        case TwoWomen:
            return {kAda, kIvy};
        // A woman and a man who are not partners: Ivy belongs to Hal, and Gus has nobody.
        case Strangers:
            return {kIvy, kGus};
        case Three:
            return {kAda, kBen, kCara};
        case Nobody:
            return {};
        }
        // Reached only by a value outside the enumerators, which selects nobody.
        return {};
    }
};

// A sperm donor for a woman and a surrogate ovum donor for a man mirror each other: the adult
// alone gains a partner and a pregnancy, "PC", and the adult with a child gains just the partner,
// "P". A couple asking for a sperm donor gets only "C", as the man already there takes the role.
// An ovum donor or a surrogate is a third party to a couple, hence "PC". Three selected are
// refused without a message.
const TPRSCase kPRSCases[] = {
    {sdSpermDonor, Woman, "PC", ""},
    {sdSpermDonor, Man, nullptr, "Adding sperm donor / Sex of symbol must be female!"},
    {sdSpermDonor, Couple, "C", ""},
    {sdSpermDonor, CoupleManFirst, "C", ""},
    {sdSpermDonor, MotherAndChild, "P", ""},
    {sdSpermDonor, FatherAndChild, nullptr, "Adding sperm donor / Parent must be female!"},
    {sdSpermDonor,
     TwoWomen,
     nullptr,
     "Adding sperm donor / One must be male and the other female!"},
    {sdSpermDonor, Three, nullptr, ""},
    {sdSpermDonor, Nobody, nullptr, ""},
    {sdOvumDonor,
     Woman,
     nullptr,
     "Adding surrogate or ovum donor / At the least the couple must be selected,\nor all three "
     "adult parties must be selected!"},
    {sdOvumDonor,
     Man,
     nullptr,
     "Adding surrogate or ovum donor / At the least the couple must be selected,\nor all three "
     "adult parties must be selected!"},
    {sdOvumDonor, Couple, "PC", ""},
    {sdOvumDonor, CoupleManFirst, "PC", ""},
    {sdOvumDonor, MotherAndChild, nullptr, "Adding ovum donor / Parents must be a couple!"},
    {sdOvumDonor, TwoWomen, nullptr, "Adding ovum donor / Parents must be a couple!"},
    {sdOvumDonor, Strangers, nullptr, "Adding ovum donor / Couple must be partners!"},
    {sdOvumDonor, Three, nullptr, ""},
    {sdSurrogate, Couple, "PC", ""},
    {sdSurrogate, FatherAndChild, nullptr, "Adding surrogate / Parents must be a couple!"},
    {sdSurrogate, Strangers, nullptr, "Adding surrogate / Couple must be partners!"},
    {sdSurrogate, Three, nullptr, ""},
    {sdSurrogateOvumDonor, Man, "PC", ""},
    {sdSurrogateOvumDonor,
     Woman,
     nullptr,
     "Adding surrogate ovum donor / Sex of symbol must be male!"},
    {sdSurrogateOvumDonor, FatherAndChild, "P", ""},
    {sdSurrogateOvumDonor,
     MotherAndChild,
     nullptr,
     "Adding surrogate ovum donor / Parent must be male!"},
    {sdSurrogateOvumDonor,
     Couple,
     nullptr,
     "Adding surrogate ovum donor / Select the father and the child!"},
    {sdSurrogateOvumDonor, Three, nullptr, ""},
};

TEST_P(AddPRS, makesTheArrangementOrRefusesChangingNothing)
{
    const TPRSCase &c = GetParam();
    if (!std::string(c.message).empty())
        scriptedPresenter().answerMessage(mrCancel);
    select(selectionOf(c.selection));
    const int before = fPedigree.numSymbols();
    bool addedPartner = false;
    bool addedChild = false;
    // The checks below read ids as the adult who was selected, idp as the donor or partner and idc
    // as the child. The -9 is no valid index, so ids left unset can't pass for symbols.
    int ids = -9, idp = -9, idc = -9;

    const bool made = fPedigree.addPRS(c.kind, addedPartner, addedChild, ids, idp, idc);

    EXPECT_EQ(made, c.added != nullptr);
    EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    if (!made) {
        EXPECT_EQ(fPedigree.numSymbols(), before);
        EXPECT_TRUE(fWriter.calls().empty());
        EXPECT_FALSE(addedPartner || addedChild);
        // Some refusals are silent, so the look of the message is checked only when there was one.
        if (!scriptedPresenter().messages.empty()) {
            EXPECT_EQ(scriptedPresenter().messages[0].icon, tiError);
            EXPECT_EQ(scriptedPresenter().messages[0].commonButtons, TCommonButtons(cbCancel));
        }
        return;
    }
    const std::string added(c.added);
    EXPECT_EQ(addedPartner, added.find('P') != std::string::npos);
    EXPECT_EQ(addedChild, added.find('C') != std::string::npos);
    // One letter stands for one new symbol: "PC" takes the nine people to eleven.
    EXPECT_EQ(fPedigree.numSymbols(), before + int(added.size()));

    const bool donorOfMan = c.kind == sdSurrogateOvumDonor;
    TSymbol *adult = sym(ids);
    TSymbol *other = sym(idp);
    TSymbol *child = sym(idc);
    // Stops before the pointers are used if one of the three ids names no symbol.
    ASSERT_TRUE(adult && other && child);
    EXPECT_EQ(adult->sex(), donorOfMan ? male : female);
    // The donor or partner carries the arrangement's kind; the child is the adult's.
    EXPECT_EQ(other->SurrogateOrDonor(), c.kind);
    // When nobody was added, other is an existing partner: for a couple and a sperm donor it is
    // Ben, who is marked with the kind.
    if (addedPartner) {
        EXPECT_EQ(other->sex(), c.kind == sdSpermDonor ? male : female);
    }
    if (addedChild) {
        EXPECT_EQ(child->IndState(), Pregnancy);
        EXPECT_EQ(child->sex(), sexUnknown);
        EXPECT_EQ(child->SurrogateOrDonor(), sdNone);
    }
    // The kind decides who counts as a parent. A sperm donor becomes the father, so Cara, selected
    // with Ada, changes from Ben to the new man. A surrogate ovum donor becomes the mother in the
    // same way.
    const int mother = child->MumID();
    const int father = child->DadID();
    if (c.kind == sdSpermDonor) {
        EXPECT_EQ(mother, ids);
        EXPECT_EQ(father, idp);
    } else if (c.kind == sdSurrogateOvumDonor) {
        EXPECT_EQ(mother, idp);
        EXPECT_EQ(father, ids);
    } else {
        // With an ovum donor or a surrogate the couple stay the parents and the third party is
        // neither. The fixed names hold because each accepted row of these two kinds selects Ada
        // and Ben.
        EXPECT_EQ(mother, kAda);
        EXPECT_EQ(father, kBen);
    }
    // New individuals are written whole; an existing child its parents.
    for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("saveIndividual"))) {
        // New symbols have indices from the old count upwards, here 9 and 10. An empty field set
        // stands for writing the whole individual.
        if (call.index >= before) {
            EXPECT_TRUE(call.symFields.isEmpty());
        } else if (call.index == idc) {
            EXPECT_EQ(call.symFields, (setSymInfo{siMum, siDad}));
        } else {
            // What remains is an existing partner who took on the role, so just that one field is
            // saved.
            EXPECT_EQ(call.symFields, setSymInfo{siSurrogateOrDonor});
        }
    }
}

// Joins the two names into one such as spermDonor_woman. GoogleTest wants the names unique, so a
// pair of kind and selection may appear only once in the table. The kinds are looked up by the
// numeric value of the kind, so their order must follow it.
std::string prsCaseName(const ::testing::TestParamInfo<TPRSCase> &info)
{
    static const char *const kinds[] = {
        "none", "spermDonor", "ovumDonor", "surrogate", "surrogateOvumDonor"};
    static const char *const selections[] = {"woman",
                                             "man",
                                             "couple",
                                             "coupleManFirst",
                                             "motherAndChild",
                                             "fatherAndChild",
                                             "twoWomen",
                                             "strangers",
                                             "three",
                                             "nobody"};
    return std::string(kinds[info.param.kind]) + "_" + selections[info.param.selection];
}

INSTANTIATE_TEST_SUITE_P(KindsAndSelections, AddPRS, ::testing::ValuesIn(kPRSCases), prsCaseName);

TEST_F(Partnerships, theArrangementIsRecordedInTheAttributes)
{
    bool addedPartner = false;
    bool addedChild = false;
    int ids = -1, idp = -1, idc = -1;

    // Selected man first, yet the entry and the partnership checked below are those of Ada and Ben
    // in their usual roles.
    select({kBen, kAda});
    ASSERT_TRUE(fPedigree.addPRS(sdSurrogate, addedPartner, addedChild, ids, idp, idc));
    // The couple has a surrogate: its entry and its partnership, written with their type.
    EXPECT_EQ(fPedigree.famAttributes().locate(sym(kAda), sym(kBen))->famType(), ptHasSurrogate);
    EXPECT_EQ(fParents->partnershipType(), ptHasSurrogate);
    const auto typeWrites = fWriter.callsTo(QStringLiteral("saveRelationship"));
    ASSERT_EQ(typeWrites.size(), 1u);
    EXPECT_EQ(typeWrites[0].relFields, setRelInfo{riMarriageType});
    // The surrogate's entry is found under her alone, with no partner, and the child's id in it
    // ties her to the pregnancy.
    const TFamAttributes *surrogate = fPedigree.famAttributes().locate(sym(idp), nullptr);
    ASSERT_NE(surrogate, nullptr);
    EXPECT_EQ(surrogate->famType(), ptSurrogate);
    EXPECT_EQ(surrogate->PRSChildID(), idc);

    // A second arrangement on the same family, which overwrites the ids: from here on idp is the
    // sperm donor, no longer the surrogate.
    select({kAda});
    ASSERT_TRUE(fPedigree.addPRS(sdSpermDonor, addedPartner, addedChild, ids, idp, idc));
    const TFamAttributes *donation = fPedigree.famAttributes().locate(sym(kAda), sym(idp));
    ASSERT_NE(donation, nullptr);
    EXPECT_EQ(donation->famType(), ptSpermDonor);

    // Starts at a value that is neither a partnership index nor the -1 for none, so the first
    // check proves that the call sets it.
    int idr = -9;
    fPedigree.removeFromPRS(idp, idr);
    EXPECT_EQ(idr, -1) << "the donation has no partnership until the layout makes one";
    fPedigree.removeFromPRS(kAda, idr);
    EXPECT_EQ(idr, 0) << "Ada is a partner of the first partnership";
    // Gus has no partner and took part in no arrangement, so the earlier 0 must be replaced by -1.
    fPedigree.removeFromPRS(kGus, idr);
    EXPECT_EQ(idr, -1);
}

} // namespace
