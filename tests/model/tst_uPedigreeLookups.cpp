/*
 * Checks how a pedigree finds, counts and walks its individuals, and how it passes edits on to
 * forms, the presenter and the writer. Tests build a small family through the fixture helpers,
 * where an individual is known by its index in the symbol list and -1 stands for no parent. Parent
 * ids and partnerships are entered separately, and the walks over relatives need both to agree.
 * The marking of relatives is checked twice, against sets worked out by hand and against a plain
 * recursive walk kept here as a reference. Settings, crossings and the logged-on user are shared
 * outside the pedigree, so the fixture sets them up and resets the user afterwards.
 */
#include "TFakeModelForms.h"
#include "TGeneratedPedigree.h"
#include "TRecordingWriter.h"
#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Members are built in the order declared and destroyed in reverse, so the family goes first,
// while the settings and the crossings list are still there. Keep fPed last, and fSettings ahead
// of fSettingsInPlace, which takes a reference to it.
class PedigreeLookups : public ::testing::Test
{
protected:
    // The logged-on user is shared by the whole test program. Resetting it here rather than at the
    // end of a test also covers a test that a fatal assertion leaves early.
    ~PedigreeLookups() override { UserDetails().fillFromLogOn(TUserRow{}); }

    /** Appends an individual and returns its index. */
    int add(eSexes sex, int mum = -1, int dad = -1, const QString &firstName = QStringLiteral("X"))
    {
        // The parent ids are stored without a check that they exist, so a child may name a parent
        // who is added later, as the half-sibling and loop tests do.
        TSymbol *sym = fPed.addSymbol();
        sym->setSex(sex);
        sym->setMumID(mum);
        sym->setDadID(dad);
        sym->setFirstName(firstName);
        // A new individual goes to the end of the list, so its index is the count less one. Tests
        // rely on this when they write indexes as plain numbers.
        return fPed.numSymbols() - 1;
    }
    TSymbol &sym(int idx) { return *fPed.getSymbol(idx); }
    /** A partnership of mum and dad (-1 for none) with the children given, in that order. */
    TRelationship *couple(int mum, int dad, std::initializer_list<int> children = {})
    {
        auto rel = std::make_unique<TRelationship>();
        // getSymbol gives null for -1, which leaves that side of the partnership empty. The
        // children's own mother and father ids are not set here; the caller gives them through add
        // or the setters.
        rel->setMum(fPed.getSymbol(mum));
        rel->setDad(fPed.getSymbol(dad));
        for (int child : children)
            rel->addChild(fPed.getSymbol(child));
        // The pedigree takes ownership. The returned pointer is for comparing and stays usable
        // only as long as the pedigree keeps the partnership.
        return fPed.addRelationship(std::move(rel));
    }
    /** The marked indexes of limitGenerationsOutput, for a list as long as the family. */
    std::set<int> marked(int from, int degrees, bool forAnalysis, eSideOfPedigree side)
    {
        // The filler -7 is neither an index nor -1, so an entry that limitGenerationsOutput
        // forgets to write fails the check below instead of passing for an unmarked one.
        std::vector<int> nums(std::size_t(fPed.numSymbols()), -7);
        fPed.limitGenerationsOutput(fPed.getSymbol(from), nums, degrees, forAnalysis, side);
        std::set<int> result;
        for (std::size_t i = 0; i < nums.size(); ++i) {
            // Each entry must hold its own position or -1. A right index in the wrong place would
            // be an error too, which a set of the values alone would not show.
            EXPECT_TRUE(nums[i] == int(i) || nums[i] == -1) << "entry " << i;
            if (nums[i] == int(i))
                result.insert(int(i));
        }
        return result;
    }

    TFreshInstance<TCrossingsList> fCrossings;
    // Tests change this object directly, and the code under test sees the change because
    // fSettingsInPlace refers to this very object.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPed;
};

// ---- Lookups by id ----

struct TLookupCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::function<int(const TPedigree &)> lookup;
    // The index that the lookup must give, or -1 when nothing may match.
    int expected;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it the case would be shown as raw bytes.
void PrintTo(const TLookupCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the family fixture with the table. GoogleTest makes a new object for each case, so the
// family below is built afresh and no lookup can affect the next one.
class LookupTable : public PedigreeLookups, public ::testing::WithParamInterface<TLookupCase>
{
};

// 0: empty ids; 1: hidden, id 57; 2: not a number; 3: visible, id 57; 4: deleted, id 58;
// 5: visible, id " 058"; 6: hidden with outside ids; 7: visible with outside ids.
TEST_P(LookupTable, findsTheFirstMatchByItsOwnRules)
{
    // Individual 0 is never given an id. Standing first in the list, it would be the answer of any
    // lookup that took an empty id for 0.
    for (int i = 0; i < 8; ++i)
        add(female);
    sym(1).setDBID(PedigreeDB, QStringLiteral("57"));
    sym(1).setVisible(false);
    // Stands ahead of the visible 57 at index 3, so a reader that skipped the letter and took the
    // digits would answer 2 instead of 3.
    sym(2).setDBID(PedigreeDB, QStringLiteral("x57"));
    sym(3).setDBID(PedigreeDB, QStringLiteral("57"));
    sym(4).setDBID(PedigreeDB, QStringLiteral("58"));
    sym(4).setDeleteSymbol(1);
    // Matches 58 only when read as a number, since the leading blank and zero make the text
    // differ. With deleted individuals left out, 58 is found here; with them let in, index 4 comes
    // first.
    sym(5).setDBID(PedigreeDB, QStringLiteral(" 058"));
    // Both carry the same outside ids and the hidden one comes first, so the answer tells whether
    // a lookup skips hidden individuals: 7 if it does, 6 if not.
    for (int i : {6, 7}) {
        sym(i).setDBID(VAZERADB, QStringLiteral("12"));
        sym(i).setDBID(RezuzDB, QStringLiteral("34"));
        sym(i).setDBID(ExternalDB, QStringLiteral("AbC"));
        sym(i).setIndividualID(QStringLiteral("IND-9"));
    }
    sym(6).setVisible(false);
    // Replaces the id given in the loop, so 6 and 7 now differ only in the case of the letters. A
    // lookup that ignored case would give 6 for both spellings.
    sym(7).setDBID(ExternalDB, QStringLiteral("abc"));
    // Chooses which id slot symbolIndexFromOtherDBID reads; the case that looks for 12 depends on
    // it.
    fPed.setOtherDBType(VAZERADB);

    const TLookupCase &c = GetParam();
    EXPECT_EQ(c.lookup(fPed), c.expected);
}

// The flag of the two pedigree id lookups lets hidden and deleted individuals in: for 57 the
// answer moves from 3 to 1, for 58 from 5 to 4. The zero cases expect -1 although index 0 has no
// id and index 2 has text, so neither may count as 0. The patient numbers are not set by the test:
// "5" finds index 5, while "1" finds nothing because index 1 is hidden.
INSTANTIATE_TEST_SUITE_P(
    PedigreeLookups,
    LookupTable,
    ::testing::Values(
        TLookupCase{"dbidVisibleOnly",
                    [](const TPedigree &p) { return p.symbolIndexFromDBID(57, false); },
                    3},
        TLookupCase{
            "dbidHiddenToo", [](const TPedigree &p) { return p.symbolIndexFromDBID(57, true); }, 1},
        TLookupCase{"dbidReadAsNumber",
                    [](const TPedigree &p) { return p.symbolIndexFromDBID(58, false); },
                    5},
        TLookupCase{"dbidDeletedWithFlag",
                    [](const TPedigree &p) { return p.symbolIndexFromDBID(58, true); },
                    4},
        TLookupCase{
            "dbidNone", [](const TPedigree &p) { return p.symbolIndexFromDBID(0, true); }, -1},
        TLookupCase{"findSkipsEmptyAndTextIds",
                    [](const TPedigree &p) { return p.findByPedigreeDBID(57, false); },
                    3},
        TLookupCase{"findAllWithIncludeDeleted",
                    [](const TPedigree &p) { return p.findByPedigreeDBID(57, true); },
                    1},
        TLookupCase{
            "findDeleted", [](const TPedigree &p) { return p.findByPedigreeDBID(58, true); }, 4},
        TLookupCase{"findZeroIsNotAnEmptyId",
                    [](const TPedigree &p) { return p.findByPedigreeDBID(0, true); },
                    -1},
        TLookupCase{"otherDBTypeSlotVisibleOnly",
                    [](const TPedigree &p) { return p.symbolIndexFromOtherDBID(12); },
                    7},
        TLookupCase{"rezuzVisibleOnly",
                    [](const TPedigree &p) { return p.symbolIndexFromRezuzDBID(34); },
                    7},
        TLookupCase{
            "externalHiddenToo",
            [](const TPedigree &p) { return p.symbolIndexFromExternalDBID(QStringLiteral("AbC")); },
            6},
        TLookupCase{
            "externalCaseMatters",
            [](const TPedigree &p) { return p.symbolIndexFromExternalDBID(QStringLiteral("abc")); },
            7},
        TLookupCase{"externalEmptyNeverMatches",
                    [](const TPedigree &p) { return p.symbolIndexFromExternalDBID(QString()); },
                    -1},
        TLookupCase{"individualIDVisibleOnly",
                    [](const TPedigree &p) {
                        // Individuals 6 and 7 share this id, and the hidden 6 must be passed over.
                        return p.symbolIndexFromIndidivualID(QStringLiteral("IND-9"));
                    },
                    7},
        TLookupCase{"ptNoVisibleOnly",
                    [](const TPedigree &p) { return p.symbolIndexFromPtNo(QStringLiteral("1")); },
                    -1},
        TLookupCase{"ptNo",
                    [](const TPedigree &p) { return p.symbolIndexFromPtNo(QStringLiteral("5")); },
                    5}),
    [](const ::testing::TestParamInfo<TLookupCase> &info) { return std::string(info.param.name); });

TEST_F(PedigreeLookups, indexedAccessGivesNothingOutsideTheLists)
{
    add(male);
    EXPECT_EQ(fPed.getSymbol(-1), nullptr);
    // With one individual in the list, 1 is the first index past its end, the place where a bound
    // that is off by one would show.
    EXPECT_EQ(fPed.getSymbol(1), nullptr);
    EXPECT_EQ(fPed.indexOfSymbol(fPed.getSymbol(0)), 0);
    // Never added to the family, so the search by pointer has to end without a match and give -1.
    TSymbol stranger;
    EXPECT_EQ(fPed.indexOfSymbol(&stranger), -1);
    EXPECT_EQ(fPed.getRelationship(0), nullptr);
    EXPECT_EQ(fPed.getAnnotation(0), nullptr);
    // Three boxes are there although the test added none, so 2 is the last valid index and 3 the
    // first beyond it.
    EXPECT_EQ(fPed.numBoxes(), 3);
    EXPECT_NE(fPed.getBox(2), nullptr);
    EXPECT_EQ(fPed.getBox(3), nullptr);
    EXPECT_EQ(fPed.updateItem(0), nullptr);
}

TEST_F(PedigreeLookups, countsOfDeletedMovedCalculatedAndSingleParents)
{
    const int dad = add(male);             // 0
    const int mum = add(female);           // 1
    add(female, mum, dad);                 // 2: both parents
    add(male, mum, -1);                    // 3: mother only
    add(male, -1, dad);                    // 4: father only, but he is index 0
    add(female, -1, 3);                    // 5: father only
    const int hidden = add(male, mum, -1); // 6: hidden
    sym(hidden).setVisible(false);
    // Being deleted, individual 2 is left out of the calculation count below and is the only one
    // in the deleted count.
    sym(2).setDeleteSymbol(3); // deleted (and so hidden)
    sym(3).setAdoptionStatus(Into_Family);
    sym(4).setAdoptionStatus(Possibly_Into_Family);
    sym(5).setAdoptionStatus(Out_Of_Family);
    // An offset on either axis and of either sign counts as moved, even for a hidden individual;
    // hence two moved below, this one and individual 0.
    sym(hidden).setAnchorYDev(4);
    sym(0).setAnchorXDev(-2);

    EXPECT_EQ(fPed.numSymbols(), 7);
    EXPECT_EQ(fPed.numSymsDeleted(), 1);
    EXPECT_EQ(fPed.NumSymsMoved(), 2);
    // Of the seven, the deleted 2 and the two adopted into the family, 3 and 4, drop out.
    // Individual 5 stays, as adoption out of the family does not exclude anyone here.
    EXPECT_EQ(fPed.numSymbolsForCalculation(), 4); // 0, 1, 5 and the hidden 6
    // The counting test compares the known parent with 0, not -1: the founders 0 and 1 count,
    // as do 3 and 5; 4, whose father is index 0, does not.
    EXPECT_EQ(fPed.nSingleParent(), 4);
}

// ---- Iteration ----

TEST_F(PedigreeLookups, firstSymbolPassesOverDeletedAndAdoptedInButVisitsHidden)
{
    for (int i = 0; i < 6; ++i)
        add(female);
    sym(0).setDeleteSymbol(1);
    sym(1).setAdoptionStatus(Into_Family);
    sym(3).setVisible(false);
    sym(4).setAdoptionStatus(Possibly_Into_Family);

    // A start value that no walk gives, so the check for 2 proves that firstSymbol wrote the
    // index.
    int id = -5;
    EXPECT_EQ(fPed.firstSymbol(id, false), fPed.getSymbol(2));
    EXPECT_EQ(id, 2);
    // The same variable is the place to go on from and the place for the result, which is how a
    // loop over the family would use it.
    EXPECT_EQ(fPed.nextSymbol(id, id, false), fPed.getSymbol(3));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(fPed.nextSymbol(id, id, true), fPed.getSymbol(5));
    EXPECT_EQ(fPed.nextSymbol(id, id, true), nullptr);
    // At the end the index becomes -1 along with the null result, so it must not be used as a
    // position afterwards.
    EXPECT_EQ(id, -1);
}

TEST_F(PedigreeLookups, walksKeepTheirCursorsOnTheReferenceIndividual)
{
    const int mum = add(female);            // 0
    const int dad = add(male);              // 1
    const int a = add(female, mum, dad);    // 2
    const int b = add(male, mum, dad);      // 3
    const int other = add(female);          // 4
    const int half = add(male, other, dad); // 5
    const int hidden = add(male, mum, dad); // 6
    const int c = add(male, mum, dad);      // 7
    sym(hidden).setVisible(false);

    // Children of two parents, walked side by side.
    EXPECT_EQ(fPed.firstChild(&sym(mum)), &sym(a));
    EXPECT_EQ(fPed.firstChild(&sym(dad)), &sym(a));
    // Each parent holds its own position. The father's walk runs ahead to the half-sibling, and
    // the mother's next step must still give her second child.
    EXPECT_EQ(fPed.nextChild(&sym(dad)), &sym(b));
    EXPECT_EQ(fPed.nextChild(&sym(dad)), &sym(half));
    EXPECT_EQ(fPed.nextChild(&sym(mum)), &sym(b));
    // The cursor holds the index of the child given last, not a count of the children seen.
    EXPECT_EQ(sym(mum).currentChildPos(), b);
    EXPECT_EQ(fPed.nextChild(&sym(mum)), &sym(c)); // the hidden child is passed over
    EXPECT_EQ(fPed.nextChild(&sym(mum)), nullptr);
    EXPECT_EQ(sym(mum).currentChildPos(), -1);
    // A finished walk stays finished: another step gives null again and does not start over from
    // the first child.
    EXPECT_EQ(fPed.nextChild(&sym(mum)), nullptr);

    // Siblings: not the individual itself; half-siblings through the shared father.
    EXPECT_EQ(fPed.firstSibling(&sym(b)), &sym(a));
    // Begun while the sibling walk of the same individual is under way. The next sibling must
    // still be c, so the two kinds of walk need separate cursors.
    EXPECT_EQ(fPed.firstHalfSibling(&sym(b)), &sym(half));
    // From index 2 the walk passes 3, the individual itself, and the hidden 6 before it reaches 7.
    EXPECT_EQ(fPed.nextSibling(&sym(b)), &sym(c));
    EXPECT_EQ(fPed.nextSibling(&sym(b)), nullptr);
    EXPECT_EQ(fPed.nextHalfSibling(&sym(b)), nullptr);
    EXPECT_EQ(sym(b).currentHalfSibPos(), -1);
    EXPECT_EQ(fPed.firstHalfSibling(&sym(half)), &sym(a));
    // The position is kept on the individual whose half-siblings are asked for, and b's cursors
    // stay at -1 from its own finished walks.
    EXPECT_EQ(sym(half).currentHalfSibPos(), a);
    EXPECT_EQ(sym(b).currentSibPos(), -1);

    // A founder has no siblings of either kind.
    EXPECT_EQ(fPed.firstSibling(&sym(mum)), nullptr);
    // Founders all have -1 for both parents. If equal ids were enough, individuals 0, 1 and 4
    // would be siblings of one another.
    EXPECT_EQ(fPed.nextSibling(&sym(mum)), nullptr);
    EXPECT_EQ(fPed.firstHalfSibling(&sym(mum)), nullptr);
}

TEST_F(PedigreeLookups, anUnknownParentIsNotSharedByHalfSiblings)
{
    const int mum = add(female);          // 0
    const int child = add(male, mum, -1); // 1: no father recorded
    // Shares only the missing father with individual 1. Were -1 taken for a common parent, this
    // founder would be found before the true half-sister at index 3.
    add(female);                          // 2: a founder, no father either
    // Names index 4 as the father before he is added; the id is only looked at once the family is
    // complete.
    const int half = add(female, mum, 4); // 3: same mother, another father
    add(male);                            // 4
    EXPECT_EQ(fPed.firstHalfSibling(&sym(child)), &sym(half));
    // The father at index 4 is a founder too, and would turn up here if two missing fathers
    // counted as the same one.
    EXPECT_EQ(fPed.nextHalfSibling(&sym(child)), nullptr);
}

TEST_F(PedigreeLookups, generalIDPlacedNamesTheParentOfAnUnnamedChild)
{
    const int dad = add(male, -1, -1, QStringLiteral("Tom"));
    const int mum = add(female, -1, -1, QStringLiteral("Ann"));
    const int unnamed = add(male, mum, dad, QString());
    const int fatherOnly = add(male, -1, dad, QString());
    const int orphan = add(male, -1, -1, QString());
    // An individual id does not replace the name: the text for this child still gets the parent
    // added.
    sym(unnamed).setIndividualID(QStringLiteral("U1"));

    // With both parents known the mother is named; the father is used only when there is no
    // mother, as the next check shows.
    EXPECT_EQ(fPed.getSymbolGeneralIDPlaced(unnamed),
              sym(unnamed).generalID() + QStringLiteral(" - child of ") + sym(mum).generalID());
    EXPECT_EQ(fPed.getSymbolGeneralIDPlaced(fatherOnly),
              sym(fatherOnly).generalID() + QStringLiteral(" - child of ") + sym(dad).generalID());
    // Without a name and without parents there is nobody to point to, so the plain id stands
    // alone.
    EXPECT_EQ(fPed.getSymbolGeneralIDPlaced(orphan), sym(orphan).generalID());
    EXPECT_EQ(fPed.getSymbolGeneralIDPlaced(mum), sym(mum).generalID());
    // An index past the five individuals gives an empty text, not an error.
    EXPECT_EQ(fPed.getSymbolGeneralIDPlaced(9), QString());
}

TEST_F(PedigreeLookups, relationshipOfChildAndClearingThePartnerships)
{
    const int mum = add(female);
    const int dad = add(male);
    const int child = add(male, mum, dad);
    const int stranger = add(female);
    TRelationship *rel = couple(mum, dad, {child});
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(fPed.relationshipOfChild(&sym(child)), rel);
    EXPECT_EQ(fPed.relationshipOfChild(&sym(stranger)), nullptr);

    // The crossings list lives outside the pedigree, so the test puts an entry in it to show that
    // clearing the partnerships empties it as well.
    addCrossing(TRect{0, 0, 10, 10}, 0, 0);
    fPed.clearRelationships();
    EXPECT_EQ(fPed.numRelationships(), 0);
    EXPECT_TRUE(crossingsList().empty());
    EXPECT_EQ(fPed.numFamAttributes(), 1); // the couple's attributes survive
}

// ---- Relatives within a number of degrees ----

/**
 * The walks exactly as written, none skipped: the reference the quick walk must agree with on
 * families small enough for it.
 */
class TPlainWalk
{
public:
    // Keeps a reference to the pedigree, which must outlive the walk. The tests create the object
    // and run it within one expression.
    TPlainWalk(const TPedigree &pedigree, int degrees, bool analysis, eSideOfPedigree side)
        : p(pedigree)
        , fDegrees(degrees)
        , fAnalysis(analysis)
        , fSide(side)
    {}

    // Starts one walk through each partnership of the individual's parents, which may climb, and
    // one through each of the individual's own, which may climb only for an analysis. Both start
    // at depth 1, so with 0 degrees they return at once and only the individual is marked.
    std::set<int> run(const TSymbol *sym)
    {
        // Starts from a clean list of marks, so one object can be run for several individuals.
        fMark.assign(std::size_t(p.numSymbols()), 0);
        fMark[std::size_t(p.indexOfSymbol(sym))] = 1;
        const TSymbol *m = p.getSymbol(sym->MumID());
        const TSymbol *f = p.getSymbol(sym->DadID());
        for (int i = 0; i < p.numRelationships(); ++i) {
            TRelationship *rel = p.getRelationship(i);
            // At least one parent must be known, since two null parents would match a partnership
            // with neither side filled. The two sides are compared both ways round.
            if ((m || f)
                && ((rel->Mum() == m && rel->Dad() == f) || (rel->Mum() == f && rel->Dad() == m)))
                walk(sym, rel, true, 1);
        }
        for (int i = 0; i < p.numRelationships(); ++i) {
            TRelationship *rel = p.getRelationship(i);
            if (rel->Mum() == sym || rel->Dad() == sym)
                walk(sym, rel, false, 1);
        }
        std::set<int> result;
        for (std::size_t i = 0; i < fMark.size(); ++i)
            if (fMark[i])
                result.insert(int(i));
        return result;
    }

private:
    // Gives only the first partnership in list order. A relative met on the way down is followed
    // through that one alone, whereas run takes every partnership of the starting individual.
    TRelationship *firstOf(const TSymbol *s) const
    {
        for (int i = 0; i < p.numRelationships(); ++i)
            if (p.getRelationship(i)->Mum() == s || p.getRelationship(i)->Dad() == s)
                return p.getRelationship(i);
        return nullptr;
    }
    // A null argument matches an empty side, so a parent recorded without a partner is found as
    // well.
    TRelationship *coupleOf(const TSymbol *a, const TSymbol *b) const
    {
        for (int i = 0; i < p.numRelationships(); ++i) {
            TRelationship *rel = p.getRelationship(i);
            if ((rel->Mum() == a && rel->Dad() == b) || (rel->Mum() == b && rel->Dad() == a))
                return rel;
        }
        return nullptr;
    }
    // Goes from one partner to the partnership that partner was born into. It ends at a founder,
    // or where no partnership matches the recorded parents. The depth is not tested here but on
    // entry to walk.
    void climb(const TSymbol *partner, int depth)
    {
        if (partner->MumID() == -1 && partner->DadID() == -1)
            return;
        const TSymbol *m = p.getSymbol(partner->MumID());
        const TSymbol *f = p.getSymbol(partner->DadID());
        if (TRelationship *r = (m || f) ? coupleOf(m, f) : nullptr)
            walk(partner, r, true, depth + 1);
    }
    // Marks the children and both partners of one partnership and goes on from them. It does not
    // remember where it has been, so a family with loops is walked again and again until the depth
    // runs out; the time grows steeply with the degrees, which is why it is kept to small
    // families.
    void walk(const TSymbol *from, TRelationship *rel, bool goUp, int depth)
    {
        // The only thing that ends the recursion when the parent links form a loop.
        if (depth > fDegrees)
            return;
        for (int i = 0; i < rel->numChildren(); ++i) {
            const TSymbol *child = rel->getChild(i);
            // The one the walk came from is already marked, and following it again would lead
            // straight back. Empty places in the child list are passed over.
            if (!child || child == from)
                continue;
            fMark[std::size_t(p.indexOfSymbol(child))] = 1;
            if (TRelationship *q = firstOf(child))
                walk(child, q, false, depth + 1);
        }
        // For an analysis the walk may climb even after coming down, which is how a partner's
        // parents are reached. Once true it stays true for both partners below.
        goUp = goUp || fAnalysis;
        if (const TSymbol *d = rel->Dad()) {
            // Marked before the test for climbing, so someone who married in belongs to the result
            // even where their own parents do not.
            fMark[std::size_t(p.indexOfSymbol(d))] = 1;
            // The side matters only at depth 1, where the partners are the individual's own
            // parents or the couple of an own partnership. With spMaternal the father is marked
            // there but his parents are not visited; from depth 2 both sides are open.
            if (goUp
                && (fSide == spBoth || fSide == spPaternal || (fSide == spMaternal && depth >= 2)))
                climb(d, depth);
        }
        if (const TSymbol *w = rel->Mum()) {
            fMark[std::size_t(p.indexOfSymbol(w))] = 1;
            if (goUp
                && (fSide == spBoth || fSide == spMaternal || (fSide == spPaternal && depth >= 2)))
                climb(w, depth);
        }
    }

    const TPedigree &p;
    int fDegrees;
    bool fAnalysis;
    eSideOfPedigree fSide;
    // One flag for each individual, by index.
    std::vector<char> fMark;
};

// Four generations around individual 8 (the comments name each one's place):
//   great-grandparents 18 x 19 -> 2;  20 x 21 -> 0
//   grandparents 0 x 1 -> 4, 5;  2 x 3 -> 6, 7
//   parents 6 x 4 -> 8, 9; the father's second wife 10 -> 11
//   8 x 12 (whose parents are 13 x 14) -> 15;  7 x 16 -> 17
class Degrees : public PedigreeLookups
{
protected:
    // Enters 22 individuals, then parent ids, then partnerships. The ids lead a walk upwards and
    // the child lists lead it down, so a change to one needs the same change to the other.
    Degrees()
    {
        const eSexes sexes[] = {male,   female, male,   female, male, female, female, male,
                                female, male,   female, male,   male, male,   female, female,
                                female, male,   male,   female, male, female};
        for (eSexes s : sexes)
            add(s);
        const auto parents = [this](int child, int mum, int dad) {
            sym(child).setMumID(mum);
            sym(child).setDadID(dad);
        };
        parents(0, 21, 20);
        parents(2, 19, 18);
        parents(4, 1, 0);
        parents(5, 1, 0);
        parents(6, 3, 2);
        parents(7, 3, 2);
        parents(8, 6, 4);
        parents(9, 6, 4);
        parents(11, 10, 4);
        parents(12, 14, 13);
        parents(15, 8, 12);
        parents(17, 16, 7);
        couple(19, 18, {2});
        couple(21, 20, {0});
        couple(1, 0, {4, 5});
        couple(3, 2, {6, 7});
        // The order of these two matters. A walk that comes down to 4 follows only his first
        // partnership, so from his brother 5 it reaches 8 and 9 but not 11.
        couple(6, 4, {8, 9}); // the father's first partnership
        couple(10, 4, {11});
        couple(14, 13, {12});
        couple(8, 12, {15});
        couple(16, 7, {17});
        // For an analysis, limitGenerationsOutput does its work only when this is on.
        fSettings.setLimitToGenerationsOutput(true);
    }
};

// Two degrees on the mother's side, from 8: her parents' partnership marks 9, 4 and 6; only 6 is
// climbed from, which adds 2, 3 and 7; her own partnership adds 12 and 15. The partner and child
// of 7 lie at depth 3 and stay out.
TEST_F(Degrees, marksBySideDegreeAndAnalysis)
{
    struct TCase
    {
        int degrees;
        bool analysis;
        eSideOfPedigree side;
        std::set<int> expected;
    } cases[] = {
        {0, false, spBoth, {8}},
        // Parents, full siblings, partner and child; not the half-brother 11.
        {1, false, spBoth, {4, 6, 8, 9, 12, 15}},
        {2, false, spBoth, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15}},
        {2, false, spMaternal, {2, 3, 4, 6, 7, 8, 9, 12, 15}},
        {2, false, spPaternal, {0, 1, 4, 5, 6, 8, 9, 12, 15}},
        {3, false, spBoth, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 18, 19, 20, 21}},
        // Only an analysis follows a partner's parents (13 and 14).
        {2, true, spBoth, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}},
        // The side rule holds one generation up only: for an analysis the walk from 8's own
        // partnership climbs to her parents again at depth 2, where her father's side is open.
        {3, true, spMaternal, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 18, 19}},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(marked(8, c.degrees, c.analysis, c.side), c.expected)
            << c.degrees << " degrees, analysis " << c.analysis << ", side " << int(c.side);
    }
}

TEST_F(Degrees, anAnalysisWithoutTheSettingLeavesTheListAlone)
{
    fSettings.setLimitToGenerationsOutput(false);
    // Far shorter than the family, and with values that are not their own positions, so any write
    // would show.
    std::vector<int> nums = {5, 6, 7};
    fPed.limitGenerationsOutput(&sym(8), nums, 3, true, spBoth);
    EXPECT_EQ(nums, (std::vector<int>{5, 6, 7}));
    // Not for an analysis, the setting is not asked; a longer list gets -1 past the family.
    nums.assign(30, 0);
    // With 0 degrees only individual 8 remains. Entry 0 held 0, which would read as a mark if it
    // were left alone, so it has to be overwritten with -1.
    fPed.limitGenerationsOutput(&sym(8), nums, 0, false, spBoth);
    EXPECT_EQ(nums[8], 8);
    EXPECT_EQ(nums[0], -1);
    EXPECT_EQ(nums[29], -1);
}

TEST_F(Degrees, quickWalkAgreesWithThePlainWalk)
{
    // Takes every individual as the start, which gives 22 x 6 x 2 x 3 = 792 comparisons. Five
    // degrees go past the depth of this family, so walks that run out of relatives are covered
    // too.
    for (int from = 0; from < fPed.numSymbols(); ++from)
        for (int degrees = 0; degrees <= 5; ++degrees)
            for (bool analysis : {false, true})
                for (eSideOfPedigree side : {spBoth, spMaternal, spPaternal})
                    ASSERT_EQ(marked(from, degrees, analysis, side),
                              TPlainWalk(fPed, degrees, analysis, side).run(&sym(from)))
                        << "from " << from << ", " << degrees << " degrees, analysis " << analysis
                        << ", side " << int(side);
}

TEST_F(PedigreeLookups, quickWalkAgreesWithThePlainWalkOnGeneratedFamilies)
{
    // Without this the analysis runs would leave their lists untouched and the comparison would
    // mean nothing.
    fSettings.setLimitToGenerationsOutput(true);
    for (std::uint32_t seed : {3u, 11u}) {
        TPedigree pedigree;
        TPedigreePlan plan;
        plan.family.seed = seed;
        plan.family.persons = 45;
        plan.family.generations = 5;
        plan.family.founderCouples = 2;
        // Marriages between cousins make one relative reachable by several paths at different
        // depths. A quick walk that skips a place it has already seen could go wrong here, by
        // keeping the deeper visit.
        plan.family.cousinMarriagesPerGeneration = 1;
        plan.secondPartnerships = 2;
        plan.twinPairs = 1;
        TPedigreeGenerator::fill(pedigree, plan);
        // Every third individual and at most four degrees keep the plain walk affordable, as it
        // repeats each shared path.
        for (int from = 0; from < pedigree.numSymbols(); from += 3)
            for (int degrees : {1, 2, 4})
                for (bool analysis : {false, true})
                    for (eSideOfPedigree side : {spBoth, spMaternal}) {
                        // The helper marked works on the fixture's own family, so the list is
                        // built here for the generated one.
                        std::vector<int> nums(std::size_t(pedigree.numSymbols()));
                        pedigree.limitGenerationsOutput(
                            pedigree.getSymbol(from), nums, degrees, analysis, side);
                        std::set<int> quick;
                        for (int i : nums)
                            if (i >= 0)
                                quick.insert(i);
                        ASSERT_EQ(quick,
                                  TPlainWalk(pedigree, degrees, analysis, side)
                                      .run(pedigree.getSymbol(from)))
                            << "seed " << seed << ", from " << from << ", " << degrees
                            << " degrees, analysis " << analysis;
                    }
    }
}

TEST_F(PedigreeLookups, loopedFamiliesFinishAtFiftyDegrees)
{
    fSettings.setLimitToGenerationsOutput(true);
    // A parent loop in imported data: each of 0 and 1 is the other's child.
    const int a = add(female, 1, -1);
    const int b = add(female, a, -1);
    const int c = add(male, a, -1);
    couple(b, -1, {a});
    couple(a, -1, {b, c});
    // The loop offers a new step at each depth, so the walk has to stop by itself without trying
    // every path to depth 50. All three are marked.
    EXPECT_EQ(marked(c, 50, true, spBoth), (std::set<int>{a, b, c}));

    // Generated cousin marriages: ancestors are reached along many paths. For an analysis at
    // 50 degrees every ancestor is marked, each with its partner.
    TPedigree large;
    TPedigreeGenerator::fill(large, TPedigreeGenerator::plan(1000, 7));
    // Gives the individual followed by its ancestors, generation by generation. The list grows
    // while it is read, so it is walked by index; push_back may move the elements and would break
    // an iterator. It ends only if no one is their own ancestor, so it would not suit the looped
    // family above.
    const auto ancestorsOf = [&large](int from) {
        std::vector<int> found = {from};
        for (std::size_t k = 0; k < found.size(); ++k) {
            const TSymbol *s = large.getSymbol(found[k]);
            for (int parent : {s->MumID(), s->DadID()})
                if (parent >= 0)
                    found.push_back(parent); // through a loop, an ancestor comes twice
        }
        return found;
    };
    // Picks the individual with the longest list of ancestors, whatever the age. On a tie the
    // lower index stays.
    int youngest = 0;
    for (int i = 0; i < large.numSymbols(); ++i)
        if (ancestorsOf(i).size() > ancestorsOf(youngest).size())
            youngest = i;
    std::vector<int> nums(std::size_t(large.numSymbols()));
    large.limitGenerationsOutput(large.getSymbol(youngest), nums, 50, true, spBoth);
    const std::vector<int> ancestors = ancestorsOf(youngest);
    // Makes sure the loop below has something to check. The count includes the individual itself
    // and ancestors met more than once.
    EXPECT_GT(ancestors.size(), 20u);
    for (int i : ancestors)
        EXPECT_EQ(nums[std::size_t(i)], i) << "ancestor " << i;
}

// ---- Symbol meanings ----

TEST_F(PedigreeLookups, editSymbolMeaningWithOkEmptyOkAndCancel)
{
    fPed.setSymbolMeaning(ePlus, QStringLiteral("carrier"));
    auto &presenter = scriptedPresenter();

    // The answer has to be waiting before the edit starts, because the edit asks for it during the
    // call.
    presenter.answerInput(QStringLiteral("tested"));
    EXPECT_TRUE(fPed.editSymbolMeaning(ePlus));
    EXPECT_EQ(fPed.symbolMeaning(ePlus), QStringLiteral("tested"));
    // Fatal, because the lines below read the first entry.
    ASSERT_EQ(presenter.inputs.size(), 1u);
    EXPECT_EQ(presenter.inputs[0].title, QStringLiteral("Symbol meanings"));
    EXPECT_EQ(presenter.inputs[0].instruction, QStringLiteral("Enter the new symbol meaning:"));
    EXPECT_EQ(presenter.inputs[0].initialText, QStringLiteral("carrier"));

    // The result tells whether the meaning changed, not whether OK was chosen, so the same text
    // gives false.
    presenter.answerInput(QStringLiteral("tested")); // the same text
    EXPECT_FALSE(fPed.editSymbolMeaning(ePlus));
    EXPECT_EQ(fPed.symbolMeaning(ePlus), QStringLiteral("tested"));

    presenter.answerInput(std::nullopt); // Cancel keeps the meaning
    EXPECT_FALSE(fPed.editSymbolMeaning(ePlus));
    EXPECT_EQ(fPed.symbolMeaning(ePlus), QStringLiteral("tested"));

    presenter.answerInput(QString()); // an empty answer with OK clears it
    EXPECT_TRUE(fPed.editSymbolMeaning(ePlus));
    EXPECT_EQ(fPed.symbolMeaning(ePlus), QString());

    // A number outside the range of symbols gives an empty text on either side, not an error.
    EXPECT_EQ(fPed.symbolMeaning(-1), QString());
    EXPECT_EQ(fPed.symbolMeaning(25), QString());
}

TEST_F(PedigreeLookups, changeSymbolSetWritesEachSelectedIndividualAndStopsAtAFailure)
{
    TRecordingWriter writer;
    for (int i = 0; i < 4; ++i)
        add(female);
    const int tag = 6;
    const eSymbolTypes mark = TSymbol::markOfTag(tag);
    fPed.selectSymbol(0, true);
    fPed.selectSymbol(2, true);
    fPed.selectSymbol(3, true);
    // One of the three selected has the mark already, so a single call must add it to two and
    // remove it from the third: each individual is toggled from its own state.
    sym(2).setSymbolSet(TSymbolSets{mark});

    fPed.changeSymbolSet(tag);
    EXPECT_TRUE(sym(0).SymbolSet().contains(mark));
    EXPECT_FALSE(sym(1).SymbolSet().contains(mark));
    EXPECT_FALSE(sym(2).SymbolSet().contains(mark)); // toggled off
    EXPECT_TRUE(sym(3).SymbolSet().contains(mark));
    const auto calls = writer.callsTo(QStringLiteral("saveIndDetail"));
    // Fatal, since the second half of the test indexes three recorded calls.
    ASSERT_EQ(calls.size(), 3u);
    // Compared as a set, so the test does not depend on the order in which the selection is
    // visited.
    std::set<TSymbol *> written;
    for (const TWriterCall &call : calls) {
        EXPECT_EQ(call.symFields, setSymInfo{siSymSet});
        EXPECT_EQ(call.pedigree, &fPed);
        written.insert(call.symbol);
    }
    EXPECT_EQ(written, (std::set<TSymbol *>{&sym(0), &sym(2), &sym(3)}));
    // No other kind of write may happen besides the three already checked.
    EXPECT_EQ(writer.calls().size(), 3u);

    // A write that fails ends the loop: the rest of the selection is left as it was.
    writer.clear();
    // The order is taken from the first run instead of being assumed, and the second run is
    // expected to follow it. The calls were copied, so clearing the writer did not lose them.
    std::vector<TSymbol *> order;
    for (const TWriterCall &call : calls)
        order.push_back(call.symbol);
    // Refers to order by reference, so order must stay alive and unchanged while the writer can
    // still call this.
    writer.failWhen = [&order](const TWriterCall &call) { return call.symbol == order[1]; };
    const TSymbolSets firstBefore = order[0]->SymbolSet();
    const TSymbolSets lastBefore = order[2]->SymbolSet();
    EXPECT_THROW(fPed.changeSymbolSet(tag), std::runtime_error);
    // The failing write is recorded too, so two calls mean one success and one failure, with the
    // third individual never reached.
    EXPECT_EQ(writer.callsTo(QStringLiteral("saveIndDetail")).size(), 2u);
    // The change made before the failure is kept; nothing is rolled back.
    EXPECT_FALSE(order[0]->SymbolSet() == firstBefore);
    EXPECT_TRUE(order[2]->SymbolSet() == lastBefore);
}

TEST_F(PedigreeLookups, editSymbolDetailsOpensTheFormForEachSelectedIndividualUntilAFailure)
{
    TFakeModelForms forms;
    // Logs on a user with the editor permission, for whom the form must not be read only. The
    // fixture's destructor takes the user away again.
    TUserRow editor;
    editor.userID = QStringLiteral("editor");
    editor.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(editor);
    for (int i = 0; i < 3; ++i)
        add(female);
    fPed.selectSymbol(0, true);
    fPed.selectSymbol(2, true);

    fPed.EditSymbolDetails(4);
    ASSERT_EQ(forms.shown.size(), 2u);
    std::set<TSymbol *> shown;
    for (const auto &form : forms.shown) {
        EXPECT_EQ(form.form, QStringLiteral("individual"));
        // The number given to EditSymbolDetails reaches each form as its page.
        EXPECT_EQ(form.page, 4);
        EXPECT_FALSE(form.readOnly);
        shown.insert(form.symbol);
    }
    EXPECT_EQ(shown, (std::set<TSymbol *>{&sym(0), &sym(2)}));

    // Read only for a read-only family; a form that fails ends the loop.
    forms.shown.clear();
    fPed.setIsTemporarilyReadOnly(true);
    // The form is recorded before it fails, so one entry shows that the second selected individual
    // was not opened.
    forms.editIndividual = [](TSymbol &) { throw std::runtime_error("form failed"); };
    EXPECT_THROW(fPed.EditSymbolDetails(1), std::runtime_error);
    ASSERT_EQ(forms.shown.size(), 1u);
    // The read-only state of the family wins over the editor permission, as the same user is still
    // logged on.
    EXPECT_TRUE(forms.shown[0].readOnly);
}

TEST_F(PedigreeLookups, informationTextOfAnInformantByTheStoredIdReadAsANumber)
{
    for (int i = 0; i < 3; ++i)
        add(female);
    sym(0).setDBID(PedigreeDB, QStringLiteral("812"));
    sym(1).setDBID(PedigreeDB, QStringLiteral("not a number")); // read as 0
    // One source detail for each informant, with the number in its comment, so the text shows
    // which of the two was found.
    for (int informant : {812, 0}) {
        auto detail = std::make_unique<TPedigreeSourceDetail>();
        detail->setSourceID(informant);
        detail->setComment(QStringLiteral("Informant %1").arg(informant));
        fPed.DetailsOfSources().addSource(std::move(detail));
    }
    EXPECT_EQ(fPed.InformationText(&sym(0)), fPed.DetailsOfSources().getText(812));
    EXPECT_TRUE(fPed.InformationText(&sym(0)).contains(QStringLiteral("Informant 812")));
    EXPECT_TRUE(fPed.InformationText(&sym(1)).contains(QStringLiteral("Informant 0")));
    // Individual 2 was given no id at all, and it too is looked up as 0.
    EXPECT_TRUE(fPed.InformationText(&sym(2)).contains(QStringLiteral("Informant 0")));
    EXPECT_EQ(fPed.InformationText(nullptr), QString());
}

// ---- Update history ----

TEST_F(PedigreeLookups, updateHistoryInCallOrderWithATabBeforeTheDescription)
{
    TDateFormatGuard guard;
    // The expected text below depends on this order and separator: 9 March 2024 becomes
    // 09/03/2024, with zeros filled in.
    startDateFormat(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    fPed.setUpdateList(4);
    fPed.addToUpdateList(
        5, QStringLiteral("first"), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)), 11);
    fPed.addToUpdateList(
        0, QStringLiteral("second"), QDateTime(QDate(2025, 1, 2), QTime(0, 0)), 12);
    // Only the two entries added are counted; the 4 given to setUpdateList does not show in the
    // number.
    ASSERT_EQ(fPed.numUpdates(), 2);
    // The last argument of addToUpdateList comes back as the entry's DBID.
    EXPECT_EQ(fPed.updateItem(0)->DBID, 11);
    EXPECT_EQ(fPed.updateItem(1)->description, QStringLiteral("second"));
    EXPECT_EQ(fPed.getUpdateString(0), QStringLiteral("09/03/2024 14:05:07\tfirst"));
    EXPECT_EQ(fPed.getUpdateString(-1), QString());
    // With two entries, 2 is the first index past the end and gives an empty text, as -1 does.
    EXPECT_EQ(fPed.getUpdateString(2), QString());
}

} // namespace
