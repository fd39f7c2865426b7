// The layout while a family is edited: newcomers fitted into drawn generations, the moves
// that make room passed up and down, the families kept, the arrow keys' neighbour and the
// only child's line of descent.
#include "TLayoutFixture.h"
#include "model/TRecordingWriter.h"
#include "model/uRelationships.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Grid units of 10 pixels, a horizontal separation of 6 and a vertical one of 12; rows 10,
// 22, 34 and 46 are the drawn generations.
class EditLayout : public LayoutFixture
{
protected:
    /** Draws symbol i at cols[i], rowsOf[i]; the last newcomers symbols are left unplaced. */
    std::unique_ptr<TStructuredPedigree> draw(const std::vector<std::pair<int, int>> &at,
                                              int newcomers = 0)
    {
        for (int i = 0; i < int(at.size()); ++i)
            place(i, at[std::size_t(i)].first, at[std::size_t(i)].second);
        auto structure = std::make_unique<TStructuredPedigree>(fPedigree);
        structure->setInitialGenerations(true, newcomers);
        return structure;
    }

    /** Each symbol's column, in the order of the generations: "id:col id:col|...". */
    QString columns(const TStructuredPedigree &structure)
    {
        QStringList out;
        const TGenerationList &generations = structure.generationList();
        for (int g = 0; g < generations.Count(); ++g) {
            QStringList row;
            const TIndList &inds = generations.GetItems(g)->inds;
            for (int i = 0; i < inds.Count(); ++i) {
                const int id = inds.GetItems(i)->ID;
                row << QStringLiteral("%1:%2").arg(id).arg(sym(id).col());
            }
            out << row.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char('|'));
    }
};

// ---- the arrow keys ----

TEST_F(EditLayout, arrowKeysStopAtTheEndsAndTheLeftNeighbourWinsATie)
{
    // Row 10: 0 (col 6), 1 (18). Row 22: 2 (6), 3 (12), 4 (22), 7 (30). Row 34: 5 (15).
    // 6 is hidden and so stands nowhere.
    build({{male}, {female}, {male}, {female}, {male}, {female}, {male}, {female}});
    sym(6).setVisible(false);
    const auto structure =
        draw({{6, 10}, {18, 10}, {6, 22}, {12, 22}, {22, 22}, {15, 34}, {40, 10}, {30, 22}});
    ASSERT_EQ(rows(*structure), QStringLiteral("0,1|2,3,4,7|5"));

    struct Case
    {
        const char *name;
        int from;
        eDirections direction;
        int expected;
    };
    const Case cases[] = {
        {"leftAtTheLeftEndStays", 2, dLeft, 2},
        {"rightAtTheRightEndStays", 7, dRight, 7},
        {"leftTakesThePreviousEntry", 4, dLeft, 3},
        {"rightTakesTheNextEntry", 3, dRight, 4},
        {"upFromTheTopGenerationStaysInIt", 1, dUp, 1},
        {"downFromTheBottomGenerationStaysInIt", 5, dDown, 5},
        {"downTakesTheFirstNotLeftOfTheColumn", 0, dDown, 2},
        {"downTakesTheNearerRightOne", 1, dDown, 4},
        {"upTakesTheNearerLeftOne", 5, dUp, 3},
        {"upWithEveryoneLeftTakesTheLast", 7, dUp, 1},
        {"upBetweenTwoAsNearTakesTheLeftOne", 3, dUp, 0},
        {"aHiddenSymbolHasNoNeighbour", 6, dRight, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(structure->moveSelection(c.direction, sym(c.from)), c.expected);
    }
}

// ---- a new child among the children of its generation ----

struct TChildPlaceCase
{
    const char *name;
    int mum;
    int dad;
    bool toLeft;
    const char *childrenRow; // the second generation afterwards
};

void PrintTo(const TChildPlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Row 10: 0 (man) and 1 (woman), parents of 5; 2 (woman, childless); 4 (man), father of 7;
// 3 (man, childless). Row 22: 5, 6 (founder), 7, 8 (founder). 9 is the newcomer.
const TChildPlaceCase kChildPlaceCases[] = {
    {"besideTheCouplesChildrenOnTheRight", 1, 0, false, "5,9,6,7,8"},
    {"besideTheCouplesChildrenOnTheLeft", 1, 0, true, "9,5,6,7,8"},
    {"besideASingleParentsChildrenOnTheRight", -1, 4, false, "5,6,7,9,8"},
    {"besideASingleParentsChildrenOnTheLeft", -1, 4, true, "5,6,9,7,8"},
    {"aChildlessParentsFirstAfterTheChildrenOnTheLeft", 2, -1, false, "5,9,6,7,8"},
    {"neitherParentHasChildren", 2, 3, false, "5,6,7,9,8"},
    {"onlyTheLeftParentHasChildrenAndNobodyRightHas", 1, 3, false, "5,6,7,8,9"},
    {"onlyTheRightParentHasChildren", 2, 4, false, "5,9,6,7,8"},
    {"bothParentsHaveChildrenWithOthers", 1, 4, false, "5,6,9,7,8"},
};

class ChildPlace : public EditLayout, public ::testing::WithParamInterface<TChildPlaceCase>
{
};

TEST_P(ChildPlace, aNewChildGoesWhereItsParentsChildrenAndNeighboursLeaveRoom)
{
    const TChildPlaceCase &c = GetParam();
    build({{male},
           {female},
           {female},
           {male},
           {male},
           {male, 1, 0},
           {female},
           {female, -1, 4},
           {male},
           {female, c.mum, c.dad}});
    const auto structure = draw(
        {{6, 10}, {12, 10}, {18, 10}, {30, 10}, {24, 10}, {6, 22}, {15, 22}, {24, 22}, {30, 22}},
        1);
    ASSERT_EQ(rows(*structure), QStringLiteral("0,1,2,4,3|5,6,7,8"));

    int idc = -2;
    structure->addChildToGeneration(
        1, std::make_unique<TInd>(0, 0, c.mum, c.dad, nullptr, female, 9), idc, -1, c.toLeft);

    EXPECT_EQ(rows(*structure), QStringLiteral("0,1,2,4,3|") + QLatin1String(c.childrenRow));
    EXPECT_EQ(
        idc,
        QString::fromLatin1(c.childrenRow).split(QLatin1Char(',')).indexOf(QStringLiteral("9")));
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         ChildPlace,
                         ::testing::ValuesIn(kChildPlaceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditLayout, aChildAlreadyInTheRowIsNotPlacedAgain)
{
    build({{male}, {female}, {male, 1, 0}});
    const auto structure = draw({{6, 10}, {12, 10}, {9, 22}});

    int idc = -2;
    structure->addChildToGeneration(
        1, std::make_unique<TInd>(0, 0, 1, 0, nullptr, male, 2), idc, -1, false);

    EXPECT_EQ(idc, -1);
    EXPECT_EQ(rows(*structure), QStringLiteral("0,1|2"));
}

TEST_F(EditLayout, aChildOfACoupleInTheBottomGenerationOpensAGenerationCentredBelowThem)
{
    build({{male}, {female}, {female}, {male, 1, 0}});
    const auto structure = draw({{6, 10}, {12, 10}, {18, 10}}, 1);
    structure->checkFamily(3, &sym(3));

    structure->addChild(3, 1, 0, 0, false);

    EXPECT_EQ(rows(*structure), QStringLiteral("0,1,2|3"));
    EXPECT_EQ(sym(3).col(), (sym(0).col() + sym(1).col()) / 2);
    EXPECT_GT(sym(3).row(), sym(0).row());
}

TEST_F(EditLayout, aSecondChildGoesLeftOfItsSiblingOrRightOfTheSiblingsPartner)
{
    // Row 10: the couple 0 and 1. Row 22: their son 2 with his wife 3, and 5. Row 34: 4,
    // the son's child. 6 is the newcomer.
    for (const bool toLeft : {true, false}) {
        SCOPED_TRACE(toLeft ? "toLeft" : "toRight");
        fPedigree.FreeObjects();
        build({{male}, {female}, {male, 1, 0}, {female}, {female, 3, 2}, {male}, {male, 1, 0}});
        const auto structure = draw({{6, 10}, {12, 10}, {6, 22}, {12, 22}, {9, 34}, {24, 22}}, 1);
        structure->checkFamily(6, &sym(6));

        structure->addChild(6, 1, 0, 0, toLeft);

        EXPECT_EQ(rows(*structure),
                  toLeft ? QStringLiteral("0,1|6,2,3,5|4") : QStringLiteral("0,1|2,3,6,5|4"));
    }
}

// ---- making room ----

TEST_F(EditLayout, newParentsPushTheirRowRightAndTheMovesPassUpAndDown)
{
    // Row 10: 0 and 1 (parents of 2), 4 and 5 (parents of 3 and 6), 9 (childless).
    // Row 22: 2, 3 (his wife), 6, 7 (his wife), 8 (a woman without partner).
    // Row 34: 10 (child of 2 and 3), 11 (gets the new parents), 12 (child of 6 and 7), 13
    // (child of 8 alone) and 14 (a founder). The new parents 15 and 16 go between 3 and 6.
    build({{male},
           {female},
           {male, 1, 0},
           {female, 5, 4},
           {male},
           {female},
           {male, 5, 4},
           {female},
           {female},
           {male},
           {male, 3, 2},
           {female, 15, 16},
           {male, 7, 6},
           {female, 8, -1},
           {male},
           {female},
           {male}});
    const auto structure = draw({{6, 10},
                                 {12, 10},
                                 {6, 22},
                                 {12, 22},
                                 {20, 10},
                                 {26, 10},
                                 {20, 22},
                                 {26, 22},
                                 {32, 22},
                                 {32, 10},
                                 {9, 34},
                                 {18, 34},
                                 {23, 34},
                                 {33, 34},
                                 {40, 34}},
                                2);
    ASSERT_EQ(rows(*structure), QStringLiteral("0,1,4,5,9|2,3,6,7,8|10,11,12,13,14"));

    structure->addParents(11, 15, 16, true);

    // The father goes half a separation right of 3, the mother a quarter right of him, both
    // a row above 11. 6 and those after him move right by the 3 still missing, and again by
    // 2 as 6 stands nearer than a separation to the mother. Above, 4 and 5 follow half the
    // mean move of their first and last child (the unmoved 3 and the moved 6), truncated,
    // and the childless 9 is carried along. Below, 11 follows its parents (twice), 12
    // follows its parents; 13, with one moved parent, moves by the halved move and hands
    // the row's running move on to 14, who has no parents.
    EXPECT_EQ(rows(*structure), QStringLiteral("0,1,4,5,9|2,3,16,15,6,7,8|10,11,12,13,14"));
    EXPECT_EQ(columns(*structure),
              QStringLiteral("0:6 1:12 4:22 5:28 9:34"
                             "|2:6 3:12 16:18 15:19 6:25 7:31 8:37"
                             "|10:9 11:24 12:28 13:35 14:45"));
    EXPECT_EQ(sym(16).row(), 22);
    EXPECT_EQ(sym(15).row(), 22);
    int g = -1;
    int p = -1;
    ASSERT_TRUE(structure->locate(11, g, p));
    const TInd &child = *structure->generationList().GetItems(g)->inds.GetItems(p);
    EXPECT_EQ(child.Mum, 15);
    EXPECT_EQ(child.Dad, 16);
}

TEST_F(EditLayout, aMoveCarriedAlongIsNotPassedFurtherUp)
{
    // Row 10: 0 and 1, parents of 4. Row 22: 2 and 3, parents of 6, and the childless 4.
    // Row 34: 5 and 6. Row 46: 7 (child of 5) and 8, who gets the new parents 9 and 10.
    build({{male},
           {female},
           {male},
           {female},
           {female, 1, 0},
           {female},
           {male, 3, 2},
           {male, 5, -1},
           {female, 9, 10},
           {female},
           {male}});
    const auto structure = draw(
        {{6, 10}, {12, 10}, {6, 22}, {12, 22}, {20, 22}, {3, 34}, {20, 34}, {3, 46}, {12, 46}}, 2);
    ASSERT_EQ(rows(*structure), QStringLiteral("0,1|2,3,4|5,6|7,8"));

    structure->addParents(8, 9, 10, true);

    // 2 and 3 follow their son 6; 4 is only carried along, so her own move stays 0 and her
    // parents 0 and 1 keep their places.
    EXPECT_EQ(columns(*structure),
              QStringLiteral("0:6 1:12|2:9 3:15 4:23|5:3 10:9 9:10 6:23|7:3 8:15"));
}

TEST_F(EditLayout, parentsOfSomeoneInTheTopGenerationOpenANewTopGeneration)
{
    build({{male}, {female}, {male}, {female}, {female}, {male}});
    const auto structure = draw({{6, 10}, {12, 10}, {18, 10}, {24, 10}}, 2);

    structure->addParents(2, 4, 5, true);

    EXPECT_EQ(rows(*structure), QStringLiteral("5,4|0,1,2,3"));
    EXPECT_EQ(sym(5).row(), 10 - 12);
    EXPECT_EQ(sym(4).row(), sym(5).row());
    // At the left end, the father half a separation in; nothing stood there to make room for.
    EXPECT_EQ(sym(5).col(), 3 + 3);
    EXPECT_EQ(sym(4).col(), sym(5).col() + 1);
}

TEST_F(EditLayout, parentsGivenWithoutPlacingOnlyNameTheChildsParents)
{
    build({{male}, {female}, {female}, {male}});
    const auto structure = draw({{6, 10}, {12, 10}}, 2);

    structure->addParents(1, 2, 3, false);

    EXPECT_EQ(rows(*structure), QStringLiteral("0,1"));
    const TInd &entry = *structure->generationList().GetItems(0)->inds.GetItems(1);
    EXPECT_EQ(entry.Mum, 2);
    EXPECT_EQ(entry.Dad, 3);
    EXPECT_EQ(sym(0).col(), 6);
}

TEST_F(EditLayout, aNewSiblingPushesItsRowAndTheChildrenBelowAndRecentresTheParents)
{
    // Row 10: 0 and 1 (parents of 9), 2 and 3 (parents of 5). Row 22: 4 (a half-sibling of
    // 9 by 1), 9, 5 and his wife 6. Row 34: their children 7 and 8, and 10 and 11. The
    // newcomer 12 is a sibling of 9.
    build({{male},
           {female},
           {male},
           {female},
           {male, 1, -1},
           {male, 3, 2},
           {female},
           {male, 6, 5},
           {female, 6, 5},
           {female, 1, 0},
           {male},
           {female},
           {female, 1, 0}});
    const auto structure = draw({{6, 10},
                                 {12, 10},
                                 {17, 10},
                                 {23, 10},
                                 {6, 22},
                                 {20, 22},
                                 {26, 22},
                                 {20, 34},
                                 {26, 34},
                                 {12, 22},
                                 {32, 34},
                                 {38, 34}},
                                1);
    ASSERT_EQ(rows(*structure), QStringLiteral("0,1,2,3|4,9,5,6|7,8,10,11"));

    structure->addSibling(12, dRight, 1, 0, 9, true);

    // 12 stands a separation right of 9, 4 short of one before 5: 5 and 6 move right by 4,
    // and so does the row below from 5's first child. Then 0 and 1 move over the middle of
    // 9 and 12 (not the half-sibling 4), and 2 and 3 back over 5.
    EXPECT_EQ(columns(*structure),
              QStringLiteral("0:12 1:18 2:21 3:27|4:6 9:12 12:18 5:24 6:30|7:24 8:30 10:36 11:42"));
    EXPECT_EQ(sym(12).row(), 22);
}

TEST_F(EditLayout, aPartnerStandsBesideAndTheFamilyRecordsThePartnership)
{
    // Row 10: 0 (a man without children), 1 (a woman whose child 2 has no father), 3.
    // Row 22: 2. The newcomer 4 becomes a partner.
    struct Case
    {
        const char *name;
        eDirections direction;
        int selected;
        bool givenChildren;
        const char *columns;
        const char *families;
    };
    const Case cases[] = {
        {"rightOfAManWithoutChildren", dRight, 0, false, "0:6 4:12 1:18 3:30|2:18", "1+-1:2;4+0:"},
        // Half a separation left of her, 3 short of one: she, those right of her and her
        // child move right by 3.
        {"leftOfAWomanWhoseChildHasNoFather", dLeft, 1, true, "0:6 4:15 1:21 3:33|2:21", "1+4:2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        build({{male}, {female}, {female, 1, -1}, {female}, {c.selected == 0 ? female : male}});
        const auto structure = draw({{6, 10}, {18, 10}, {18, 22}, {30, 10}}, 1);

        structure->addPartner(c.direction, 4, c.selected, 1, true, c.givenChildren);

        EXPECT_EQ(columns(*structure), QLatin1String(c.columns));
        EXPECT_EQ(familiesOf(*structure).join(QLatin1Char(';')), QLatin1String(c.families));
    }
}

TEST_F(EditLayout, aNewSymbolGetsASeparationOnBothSides)
{
    // The newcomer is 2, in one row with 0, 1, 3 and 4.
    struct Case
    {
        const char *name;
        std::vector<int> before;
        const char *columns;
    };
    const Case cases[] = {
        {"crowdedOnBothSides", {6, 12, 14, 18, 24}, "0:6 1:12 2:18 3:24 4:30"},
        {"crowdedOnTheRightOnly", {6, 12, 18, 20, 40}, "0:6 1:12 2:18 3:24 4:44"},
        {"roomEnough", {6, 12, 18, 30, 36}, "0:6 1:12 2:18 3:30 4:36"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        build({{male}, {female}, {male}, {female}, {male}});
        std::vector<std::pair<int, int>> at;
        for (int col : c.before)
            at.emplace_back(col, 10);
        const auto structure = draw(at);

        structure->spaceFromNewSym(2);

        EXPECT_EQ(columns(*structure), QLatin1String(c.columns));
    }
}

// ---- the only child's line of descent ----

TEST_F(EditLayout, anOnlyChildsLineOfDescentLeavesFromWhereTheChildStands)
{
    struct Case
    {
        const char *name;
        int mumCol;
        int dadCol;
        int childCol;
        int offset; // 0: none stored or written
    };
    const Case cases[] = {
        {"underTheMiddleUnchanged", 6, 18, 12, 0},
        {"rightOfTheMiddle", 6, 18, 15, 500},
        {"fatherOnTheLeft", 18, 6, 9, -500},
        {"truncatedTowardZero", 6, 17, 10, -181},
        {"limitedOnTheRight", 6, 8, 30, 1000},
        {"limitedOnTheLeft", 6, 8, -20, -1000},
        {"parentsInOneColumnGiveNoOffset", 12, 12, 18, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        build({{female}, {male}, {male, 0, 1}});
        const auto structure = draw({{c.mumCol, 10}, {c.dadCol, 10}, {c.childCol, 22}});
        bool error = true;
        structure->createRelationships(fPedigree, error);
        ASSERT_EQ(fPedigree.numRelationships(), 1);
        TRecordingWriter writer;

        structure->checkOnlyChildLinePositions(sym(2));

        EXPECT_EQ(fPedigree.getRelationship(0)->descentMove(), c.offset);
        EXPECT_EQ(fPedigree.famAttributes().locate(&sym(0), &sym(1))->descentMoved(), c.offset);
        const auto saved = writer.callsTo(QStringLiteral("saveRelationship"));
        ASSERT_EQ(saved.size(), c.offset == 0 ? 0u : 1u);
        if (!saved.empty()) {
            EXPECT_EQ(saved[0].relFields, setRelInfo{riXShift});
            EXPECT_EQ(saved[0].relationship, fPedigree.getRelationship(0));
        }
    }
}

TEST_F(EditLayout, aLineOfDescentWithSiblingsOrOneParentIsLeftAlone)
{
    // 2 and 3 are siblings; 4 has only a mother.
    build({{female}, {male}, {male, 0, 1}, {female, 0, 1}, {female, 0, -1}});
    const auto structure = draw({{6, 10}, {18, 10}, {15, 22}, {21, 22}, {27, 22}});
    bool error = true;
    structure->createRelationships(fPedigree, error);
    TRecordingWriter writer;

    structure->checkOnlyChildLinePositions(sym(2));
    structure->checkOnlyChildLinePositions(sym(4));

    for (int i = 0; i < fPedigree.numRelationships(); ++i)
        EXPECT_EQ(fPedigree.getRelationship(i)->descentMove(), 0) << i;
    EXPECT_TRUE(writer.calls().empty());
}

// ---- the families ----

TEST_F(EditLayout, familiesLoseAndGainMembers)
{
    // 0 and 1 with children 2 and 3; 0 with 4 and 1 with 5 childless.
    struct Case
    {
        const char *name;
        std::function<void(TStructuredPedigree &, TPedigree &)> change;
        const char *families;
    };
    const Case cases[] = {
        {"aFatherDeletedEndsTheWalkAtHisChildlessFamily",
         [](TStructuredPedigree &s, TPedigree &) {
             s.deleteFromFamilies(0, eWhoInFam{wfMum, wfDad, wfChild});
         },
         "1+-1:2,3;1+5:"},
        {"aMotherDeletedLosesHerChildlessFamilyAndKeepsTheOther",
         [](TStructuredPedigree &s, TPedigree &) {
             s.deleteFromFamilies(1, eWhoInFam{wfMum, wfDad, wfChild});
         },
         "-1+0:2,3;4+0:"},
        {"aChildTakenOut",
         [](TStructuredPedigree &s, TPedigree &) { s.deleteFromFamilies(2, eWhoInFam{wfChild}); },
         "1+0:3;4+0:;1+5:"},
        {"aRoleNotAskedForStays",
         [](TStructuredPedigree &s, TPedigree &) { s.deleteFromFamilies(0, eWhoInFam{wfMum}); },
         "1+0:2,3;4+0:;1+5:"},
        {"aFamilyRemovedByItsParents",
         [](TStructuredPedigree &s, TPedigree &) { s.removeFamily(4, 0); },
         "1+0:2,3;1+5:"},
        {"parentsTheOtherWayRoundRemoveNothing",
         [](TStructuredPedigree &s, TPedigree &) { s.removeFamily(0, 4); },
         "1+0:2,3;4+0:;1+5:"},
        {"linksToParentsBroken",
         [](TStructuredPedigree &s, TPedigree &) { s.BreakLinksToParents(3); },
         "1+0:2;4+0:;1+5:"},
        {"aChildJoinsItsParentsFamily",
         [](TStructuredPedigree &s, TPedigree &p) {
             p.getSymbol(6)->setMumID(4);
             p.getSymbol(6)->setDadID(0);
             s.checkFamily(6, p.getSymbol(6));
         },
         "1+0:2,3;4+0:6;1+5:"},
        {"aChildOfANewCoupleMakesTheirFamily",
         [](TStructuredPedigree &s, TPedigree &p) {
             p.getSymbol(6)->setMumID(4);
             p.getSymbol(6)->setDadID(5);
             s.checkFamily(6, p.getSymbol(6));
         },
         "1+0:2,3;4+0:;1+5:;4+5:6"},
        {"aChildWithoutParentsJoinsNothing",
         [](TStructuredPedigree &s, TPedigree &p) { s.checkFamily(6, p.getSymbol(6)); },
         "1+0:2,3;4+0:;1+5:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fPedigree.FreeObjects();
        build({{male}, {female}, {male, 1, 0}, {female, 1, 0}, {female}, {male}, {male}});
        fPedigree.noIssueRelationshipList.Add(4, 0, ptNormal);
        fPedigree.noIssueRelationshipList.Add(1, 5, ptNormal);
        TStructuredPedigree structure(fPedigree);
        ASSERT_EQ(familiesOf(structure).join(QLatin1Char(';')),
                  QStringLiteral("1+0:2,3;4+0:;1+5:"));

        c.change(structure, fPedigree);

        EXPECT_EQ(familiesOf(structure).join(QLatin1Char(';')), QLatin1String(c.families));
    }
}

// ---- operations the window does not call ----

TEST_F(EditLayout, theAdjacentSymbolIsTheFirstNotAnchoredToAnother)
{
    // Row 10: 0, 1, 2. Row 22: 3, 4.
    build({{male}, {female}, {male}, {female}, {male}});
    const auto structure = draw({{6, 10}, {12, 10}, {18, 10}, {6, 22}, {12, 22}});

    EXPECT_EQ(structure->getAdjacentSymbol(1), 1);
    sym(1).setAnchorToSymbol(0);
    EXPECT_EQ(structure->getAdjacentSymbol(1), 2);
    sym(2).setAnchorToSymbol(0);
    EXPECT_EQ(structure->getAdjacentSymbol(1), 0);
    sym(0).setAnchorToSymbol(3);
    // Nobody free in the top row: the second row's first right of 1's column.
    EXPECT_EQ(structure->getAdjacentSymbol(1), 4);
    sym(4).setAnchorToSymbol(1);
    sym(3).setAnchorToSymbol(1);
    // Nobody free in the second row: the row above, first right of column 6.
    EXPECT_EQ(structure->getAdjacentSymbol(3), 1);
}

TEST_F(EditLayout, theOperationsKeptForOtherCallersWorkOnTheLayout)
{
    // Row 10: the couple 0 and 1. Row 22: their son 2 and 3, both at column 6.
    build({{male}, {female}, {male, 1, 0}, {female}});
    const auto structure = draw({{6, 10}, {12, 10}, {6, 22}, {8, 22}});
    bool error = true;
    structure->createRelationships(fPedigree, error);

    EXPECT_EQ(structure->fitChildBetweenPartnersChildren(0, 0, 1), -1);

    // 0 is a parent in one partnership: he moves once, and his son below follows (the son
    // has no partnership of his own and stays).
    structure->adjustIndFamily(4, 0);
    EXPECT_EQ(sym(0).col(), 10);
    EXPECT_EQ(sym(2).col(), 6);

    // From column 0 on: 1 stands nearer than a separation to 0 and, as a mother, moves to
    // one separation right of him; 3, nearer than one to 2, is no parent and stays.
    structure->adjustGeneration(0, 0, 0);
    EXPECT_EQ(sym(1).col(), 16);
    EXPECT_EQ(sym(2).col(), 6);
    EXPECT_EQ(sym(3).col(), 8);

    sym(3).setMumID(1);
    sym(3).setDadID(0);
    structure->checkLinks(3);
    const TInd &entry = *structure->generationList().GetItems(1)->inds.GetItems(1);
    EXPECT_EQ(entry.Mum, 1);
    EXPECT_EQ(entry.Dad, 0);
}

} // namespace
