/*
 * Exercises the layout's model of a pedigree, from ordered rows of individuals, through families
 * gathered from the symbols, to the partnerships drawn for them. The list and row tests work on
 * hand-made entries, while the fixture tests build symbols first and refer to them by index, with
 * -1 for no parent. Families are collected when the structure is constructed, so visibility,
 * deletion marks, family attributes and childless couples must be set before that. Creating the
 * relationships then writes the result back into the pedigree, where the tests read it.
 */
#include "TLayoutFixture.h"
#include "model/TRecordingWriter.h"
#include "model/uRelationships.h"

#include <stdexcept>

namespace {

// The ID comes first here because most tests care about nothing else; the defaults give a male at
// the origin without parents or date of birth. Ownership passes to the list that takes the
// returned pointer.
std::unique_ptr<TInd> entry(int id, int x = 0, int y = 0, int mum = -1, int dad = -1)
{
    return std::make_unique<TInd>(x, y, mum, dad, nullptr, male, id);
}

// Joins the IDs in list order, such as "5,7", so that one string comparison checks both content
// and sequence.
QString order(const TIndList &list)
{
    QStringList ids;
    for (int i = 0; i < list.Count(); ++i)
        ids << QString::number(list.GetItems(i)->ID);
    return ids.join(QLatin1Char(','));
}

// IDs are unique within a list: a duplicate is answered with -1 and changes nothing, whether it
// comes through Add or Insert. Lookup by ID must stay right after every insertion and removal that
// shifts positions.
TEST(IndList, refusesADuplicateIdAndKeepsItsIndexAcrossEdits)
{
    TIndList list;
    EXPECT_EQ(list.Add(entry(5)), 0);
    EXPECT_EQ(list.Add(entry(7)), 1);
    EXPECT_EQ(list.Add(entry(5)), -1);
    EXPECT_EQ(list.Insert(0, entry(7)), -1);
    EXPECT_EQ(order(list), QStringLiteral("5,7"));

    // Positions outside the list are clamped, not refused: -3 becomes 0, and 99 becomes 3, the end
    // of the list 1,5,7.
    EXPECT_EQ(list.Insert(-3, entry(1)), 0);
    EXPECT_EQ(list.Insert(99, entry(9)), 3);
    EXPECT_EQ(order(list), QStringLiteral("1,5,7,9"));
    EXPECT_EQ(list.indexOfID(7), 2);

    // Remove answers the position the entry had. ID 9 then slides from 3 to 2, which the lookup by
    // ID has to follow.
    EXPECT_EQ(list.Remove(list.GetItems(1)), 1);
    EXPECT_EQ(list.indexOfID(9), 2);
    EXPECT_EQ(list.indexOfID(5), -1);
    EXPECT_EQ(list.Add(entry(5)), 3); // gone, so welcome again
    EXPECT_EQ(list.IndexOf(list.GetItems(3)), 3);
    EXPECT_EQ(list.GetItems(4), nullptr);
    EXPECT_EQ(list.GetItems(-1), nullptr);
}

TEST(IndList, swapPutsCopiesWhoseOtherFieldsStartAtZero)
{
    // Declared before the list because the entry keeps a pointer to this symbol's date of birth;
    // the symbol must outlive it.
    TSymbol symbol;
    TIndList list;
    auto first = std::make_unique<TInd>(10, 20, 3, 4, &symbol.DOB(), female, 1);
    first->distanceMoved = 5;
    first->firstChild = 2;
    first->lastChild = 3;
    list.Add(std::move(first));
    list.Add(entry(2));

    // Position, parents, date pointer, sex and ID survive the swap, but the distance moved and the
    // child range fall back to 0. Code that swaps entries must therefore set those fields
    // afterwards if it needs them.
    list.swap(0, 1);

    EXPECT_EQ(order(list), QStringLiteral("2,1"));
    const TInd &moved = *list.GetItems(1);
    EXPECT_EQ(moved.X, 10);
    EXPECT_EQ(moved.Y, 20);
    EXPECT_EQ(moved.Mum, 3);
    EXPECT_EQ(moved.Dad, 4);
    EXPECT_EQ(moved.dob, &symbol.DOB());
    EXPECT_EQ(moved.sex, female);
    EXPECT_EQ(moved.distanceMoved, 0);
    EXPECT_EQ(moved.firstChild, 0);
    EXPECT_EQ(moved.lastChild, 0);
    EXPECT_EQ(list.indexOfID(1), 1);
}

// The search starts at the given position, skips entries without parents, and takes the first
// child found as the start of the sibship. The end is the last entry with the same two parents,
// even if others stand between.
TEST(Generation, nextSibshipPassesOverFoundersAndReachesTheLastFullSibling)
{
    TGeneration row;
    row.inds.Add(entry(10));
    row.inds.Add(entry(11, 0, 0, 1, 2));
    row.inds.Add(entry(12, 0, 0, 1, -1)); // a half-sibling breaks no run
    row.inds.Add(entry(13, 0, 0, 1, 2));
    row.inds.Add(entry(14));

    int first = -1;
    int last = -1;
    // From 0 the founder 10 is skipped; 11 has parents 1 and 2, and so has 13, giving the range 1
    // to 3 across the half-sibling.
    EXPECT_TRUE(row.getNextSibship(0, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    // Starting on the half-sibling itself, whose father is -1, finds nobody else with that pair,
    // so the range is the single position 2.
    EXPECT_TRUE(row.getNextSibship(2, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    // Only a founder is left from position 4, and 7 lies past the end; both answer false.
    EXPECT_FALSE(row.getNextSibship(4, first, last));
    EXPECT_FALSE(row.getNextSibship(7, first, last));
}

TEST_F(LayoutFixture, sortingByPositionUsesTheToleranceOfTheMoment)
{
    // Each call fills a new row, so no result depends on the order left by an earlier sort.
    auto sorted = [](bool overlap, eDirections dir) {
        settings().setGenerationTolerance(overlap); // 60 pixels with overlap
        TGeneration row;
        row.inds.Add(entry(0, 50, 100));
        row.inds.Add(entry(1, 10, 140));
        row.inds.Add(entry(2, 30, 300));
        row.inds.Add(entry(3, 20, 95));
        row.sortByPosition(dir);
        return order(row.inds);
    };
    // With a tolerance of 60 the heights 95, 100 and 140 count as one row and are ordered by X:
    // 10, 20, 50. Only 300 is far enough away to come after them.
    EXPECT_EQ(sorted(true, dNone), QStringLiteral("1,3,0,2"));
    EXPECT_EQ(sorted(true, dRight), QStringLiteral("0,1,3,2"));
    EXPECT_EQ(sorted(true, dLeft), QStringLiteral("1,3,2,0"));
    EXPECT_EQ(sorted(true, dUp), QStringLiteral("0,1,2,3"));
    // Without overlap the 40 pixels between entries 0 and 1 are enough to separate them, so height
    // decides: 95, 100, 140, 300.
    EXPECT_EQ(sorted(false, dNone), QStringLiteral("3,0,1,2"));
}

TEST(Family, keepsEachChildOnceAndChecksTheChildIndex)
{
    TFamily fam(1, 2);
    fam.addChildToFamily(5);
    fam.addChildToFamily(6);
    fam.addChildToFamily(5);
    EXPECT_EQ(fam.numKids(), 2);
    EXPECT_EQ(fam.getKids(1), 6);
    EXPECT_THROW(fam.getKids(2), std::out_of_range);
    EXPECT_THROW(fam.getKids(-1), std::out_of_range);
    EXPECT_TRUE(fam.removeChildFromFamily(5));
    EXPECT_FALSE(fam.removeChildFromFamily(5));
    EXPECT_EQ(fam.getKids(0), 6);
}

// A person's families are ordered by the partner's place in the generation, not by when they were
// added. The side follows from comparing that place with the person's own.
TEST_F(LayoutFixture, parentFamiliesRunFromTheLeftmostPartnerToTheRightmost)
{
    build({{female}, {male}, {male}, {male}});
    TIndRelsList &rels = indRelsList();
    rels.initialise(fPedigree);
    rels.getIndRel(0)->GenPos = 5;
    rels.getIndRel(1)->GenPos = 8;
    rels.getIndRel(2)->GenPos = 2;
    rels.getIndRel(3)->GenPos = 6;

    TIndRels &self = *rels.getIndRel(0);
    self.addFamilyID(10, 0, 1);
    self.addFamilyID(11, 0, 2);
    self.addFamilyID(12, 0, -1); // no partner: position -1
    self.addFamilyID(13, 0, 3);

    // The partners stand at -1, 2, 6 and 8 and the person at 5, so the first two families lie to
    // the left and the last two to the right.
    const int families[] = {12, 11, 13, 10};
    const eDirections sides[] = {dLeft, dLeft, dRight, dRight};
    ASSERT_EQ(self.numParentFamilyIDs(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(self.parentFamily(i)->familyID, families[i]) << i;
        EXPECT_EQ(self.parentFamily(i)->direction, sides[i]) << i;
    }
    EXPECT_EQ(self.parentFamily(4), nullptr);
    EXPECT_EQ(rels.getIndRel(4), nullptr);
}

// A hidden or deleted symbol is neither listed as a child nor counted as isolated. A child with
// only a mother makes a family of its own, apart from the one she has with her partner.
TEST_F(LayoutFixture, familiesGatherSiblingsSingleParentsAndChildlessCouplesButNoHiddenOne)
{
    build({{female},
           {male},
           {female, 0, 1},
           {male, 0, 1},
           {female, 0, -1}, // mother only
           {male, 0, 1},    // hidden
           {female, 0, 1},  // deleted
           {male},          // isolated
           {female},        // hidden, so not isolated
           {male},          // deleted, so not isolated
           {female},
           {male}});
    sym(5).setVisible(false);
    sym(6).setDeleteSymbol(1);
    sym(8).setVisible(false);
    sym(9).setDeleteSymbol(2);
    fPedigree.noIssueRelationshipList.Add(10, 11, ptDivorced);
    TFamAttributes *couple = fPedigree.famAttributes().locateWithCreate(&sym(0), &sym(1));
    couple->setFamType(ptSeparated);
    couple->setLineType(rlNoInfoOnParents);

    TStructuredPedigree structure(fPedigree);

    // Each family reads as mother+father:children, so "10+11:" is the childless couple, which
    // follows the families found through children.
    EXPECT_EQ(familiesOf(structure),
              QStringList(
                  {QStringLiteral("0+1:2,3"), QStringLiteral("0+-1:4"), QStringLiteral("10+11:")}));
    EXPECT_EQ(structure.family(0)->FamilyKind, ptSeparated);
    EXPECT_TRUE(structure.family(0)->fNoInfoOnParents);
    EXPECT_EQ(structure.family(1)->FamilyKind, ptNormal);
    EXPECT_EQ(structure.family(2)->FamilyKind, ptDivorced);
    EXPECT_EQ(structure.isolatedIndividuals(), std::vector<int>{7});
    EXPECT_EQ(structure.family(3), nullptr);
}

// The child is listed twice, under its parents and under the surrogate mother, whose family has no
// father. Having that family also keeps her from counting as isolated.
TEST_F(LayoutFixture, aSurrogateArrangementAddsTheSurrogateMothersOwnFamily)
{
    build({{female}, {male}, {female, 0, 1}, {female}});
    TFamAttributes *arrangement = fPedigree.famAttributes().locateWithCreate(&sym(3), nullptr);
    arrangement->setFamType(ptSurrogate);
    arrangement->setPRSChildID(2);

    TStructuredPedigree structure(fPedigree);

    EXPECT_EQ(familiesOf(structure),
              QStringList({QStringLiteral("0+1:2"), QStringLiteral("3+-1:2")}));
    EXPECT_TRUE(structure.isolatedIndividuals().empty());
}

TEST_F(LayoutFixture, theFathersBirthFamilyComesBeforeTheMothers)
{
    // Her family is met first (through her), his second; their own family follows.
    build({{female}, {male}, {female}, {male}, {female, 0, 1}, {male, 2, 3}, {female, 4, 5}});

    TStructuredPedigree structure(fPedigree);

    EXPECT_EQ(
        familiesOf(structure),
        QStringList({QStringLiteral("2+3:5"), QStringLiteral("0+1:4"), QStringLiteral("4+5:6")}));
}

class Partnerships : public LayoutFixture
{
protected:
    // Both partners must match in their roles, so a couple whose hidden mother was left out is not
    // found here.
    TRelationship *partnership(int mum, int dad)
    {
        for (int i = 0; i < fPedigree.numRelationships(); ++i) {
            TRelationship *r = fPedigree.getRelationship(i);
            if (r->Mum() == fPedigree.getSymbol(mum) && r->Dad() == fPedigree.getSymbol(dad))
                return r;
        }
        return nullptr;
    }

    // The structure lives only for this call, but the relationships remain in the pedigree. The
    // flag starts as true, so a false answer can only come from createRelationships clearing it.
    bool relate()
    {
        TStructuredPedigree structure(fPedigree);
        bool error = true;
        structure.createRelationships(fPedigree, error);
        return error;
    }
};

TEST_F(Partnerships, rebuildingThePartnershipsWritesNothing)
{
    // A stored couple with a child and a new childless one: the layout only draws them.
    build({{female}, {male}, {female, 0, 1}, {male}});
    fPedigree.famAttributes().locateWithCreate(&sym(0), &sym(1))->setRelDBID(31);
    fPedigree.noIssueRelationshipList.Add(2, 3, ptNormal);
    TRecordingWriter writer;

    EXPECT_FALSE(relate());

    EXPECT_EQ(fPedigree.numRelationships(), 2);
    EXPECT_EQ(partnership(0, 1)->PedigreeDBID(), 31);
    EXPECT_TRUE(writer.calls().empty());
}

// Symbol 3 names father 42 in a pedigree of four. That raises the error flag and yields no couple,
// while 0 and 1 still get theirs with child 2.
TEST_F(Partnerships, aParentOutOfRangeIsReportedAndTheRestIsStillBuilt)
{
    build({{female}, {male}, {female, 0, 1}, {male, 0, 42}});

    EXPECT_TRUE(relate());

    ASSERT_EQ(fPedigree.numRelationships(), 1);
    const TRelationship *couple = partnership(0, 1);
    ASSERT_NE(couple, nullptr);
    EXPECT_EQ(couple->numChildren(), 1);
    EXPECT_EQ(couple->getChild(0), &sym(2));
}

TEST_F(Partnerships, kinshipAndNoIssueFollowTheDrawingControls)
{
    struct Case
    {
        const char *name;
        TDrawingControls controls;
        double cousinsKinship;
        bool cousinsNoIssue;
    };
    // First cousins share two grandparents, and each adds (1/2)^5 = 1/32 over the path
    // 6-2-grandparent-3-7, together 1/16. Without the detecting control the coefficient stays 0
    // although the family is the same.
    const Case cases[] = {
        {"detectAndAutodetect", {dcDetectCon, dcAutodetectNoIssue}, 1.0 / 16, true},
        {"neither", {}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the pedigree between rounds so that the symbols built next are numbered from 0
        // again.
        fPedigree.FreeObjects();
        fSettings.setDrawingControls(c.controls);
        // First cousins 6 and 7, childless, through the siblings 2 and 3.
        build({{female},
               {male},
               {female, 0, 1},
               {male, 0, 1},
               {male},
               {female},
               {female, 2, 4},
               {male, 5, 3}});
        fPedigree.noIssueRelationshipList.Add(6, 7, ptNormal);

        EXPECT_FALSE(relate());

        TRelationship *cousins = partnership(6, 7);
        ASSERT_NE(cousins, nullptr);
        EXPECT_DOUBLE_EQ(cousins->kinshipCoefficient(), c.cousinsKinship);
        const TFamAttributes *attributes = fPedigree.famAttributes().locate(&sym(6), &sym(7));
        EXPECT_DOUBLE_EQ(attributes->kinship(), c.cousinsKinship);
        EXPECT_EQ(attributes->consanguineous(), c.cousinsKinship != 0);
        EXPECT_EQ(cousins->Noissue(), c.cousinsNoIssue);
        // This couple has child 6, so it is not marked as without issue under either setting.
        EXPECT_FALSE(partnership(2, 4)->Noissue());
    }
}

TEST_F(Partnerships, aHiddenParentIsLeftOutUnlessNothingIsKnownOfTheParents)
{
    for (const bool noInfo : {false, true}) {
        SCOPED_TRACE(noInfo);
        fPedigree.FreeObjects();
        build({{female}, {male}, {female, 0, 1}});
        sym(0).setVisible(false);
        if (noInfo)
            fPedigree.famAttributes()
                .locateWithCreate(&sym(0), &sym(1))
                ->setLineType(rlNoInfoOnParents);

        relate();

        // Fetched by position, because with the mother left out a lookup by both partners would
        // fail.
        const TRelationship *couple = fPedigree.getRelationship(0);
        ASSERT_NE(couple, nullptr);
        EXPECT_EQ(couple->Mum(), noInfo ? &sym(0) : nullptr);
        EXPECT_EQ(couple->Dad(), &sym(1));
        EXPECT_EQ(couple->numChildren(), 1);
    }
}

// Child 3 names only 0 and 1 as parents; the link to the donor comes from the arrangement's child
// ID. The child therefore hangs on both partnerships.
TEST_F(Partnerships, aDonorCoupleIsDrawnWithTheChildOfTheArrangement)
{
    build({{female}, {male}, {male}, {female, 0, 1}});
    TFamAttributes *donation = fPedigree.famAttributes().locateWithCreate(&sym(0), &sym(2));
    donation->setFamType(ptSpermDonor);
    donation->setPRSChildID(3);

    relate();

    const TRelationship *donor = partnership(0, 2);
    ASSERT_NE(donor, nullptr);
    EXPECT_EQ(donor->getChild(0), &sym(3));
    EXPECT_EQ(partnership(0, 1)->getChild(0), &sym(3));
}

TEST_F(Partnerships, aDefaultLineGoesBelowWhenSomeoneStandsBetweenThePartners)
{
    // Row I: 0, 2, 1, 4; 0 and 1 are a couple with 2 between them, 4 and 1 stand side by side.
    build({{female}, {male}, {female}, {female, 0, 1}, {female}});
    place(0, 6, 10);
    place(2, 12, 10);
    place(1, 18, 10);
    place(4, 24, 10);
    place(3, 12, 22);
    fPedigree.noIssueRelationshipList.Add(4, 1, ptNormal);
    fPedigree.famAttributes().locateWithCreate(&sym(0), &sym(1))->setLineType(rlDefault);
    fPedigree.famAttributes().locateWithCreate(&sym(4), &sym(1))->setLineType(rlDefault);

    TStructuredPedigree structure(fPedigree);
    // The rows must exist before the relationships are made, since standing between two partners
    // is judged within a generation. The structure is also kept for the questions below, which is
    // why relate() does not serve here.
    structure.setInitialGenerations(false, 0);
    bool error = true;
    structure.createRelationships(fPedigree, error);

    EXPECT_FALSE(error);
    TRelationship *apart = partnership(0, 1);
    TRelationship *adjacent = partnership(4, 1);
    ASSERT_NE(apart, nullptr);
    ASSERT_NE(adjacent, nullptr);
    EXPECT_TRUE(structure.thereAreInterveningSymbols(*apart));
    EXPECT_FALSE(structure.thereAreInterveningSymbols(*adjacent));
    // The default line is replaced both on the relationship and in the couple's stored attributes.
    // For neighbours it stays as it was.
    EXPECT_EQ(apart->lineType(), rlBelow);
    EXPECT_EQ(fPedigree.famAttributes().locate(&sym(0), &sym(1))->lineType(), rlBelow);
    EXPECT_EQ(adjacent->lineType(), rlDefault);

    TRelationship unplaced; // partners in different generations
    unplaced.setMum(&sym(3));
    unplaced.setDad(&sym(1));
    EXPECT_FALSE(structure.thereAreInterveningSymbols(unplaced));
}

} // namespace
