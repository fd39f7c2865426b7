#include "TLayoutFixture.h"

#include <ostream>
#include <vector>

namespace {

struct TRowsCase
{
    const char *name;
    bool allowOverlap;
    std::vector<std::pair<int, int>> xy; // screen position of symbol i
    int hidden;                          // -1 for none
    const char *rows;
};

// Named in the output by its name, not by its bytes.
void PrintTo(const TRowsCase &c, std::ostream *os)
{
    *os << c.name;
}

// With a vertical separation of 2 the tolerance with overlap allowed is 10 pixels.
const TRowsCase kRowsCases[] = {
    {"threeApartShareARow", true, {{10, 100}, {20, 103}}, -1, "0,1"},
    {"threeApartWithoutOverlap", false, {{10, 100}, {20, 103}}, -1, "0|1"},
    {"eightBelowJoinsSixteenBelowOpens", true, {{10, 100}, {20, 108}, {30, 116}}, -1, "0,1|2"},
    // Leftmost lowest: the row is still measured from its highest symbol.
    {"measuredFromTheHighestSymbol", true, {{30, 100}, {20, 108}, {10, 116}}, -1, "1,0|2"},
    {"hiddenSymbolInNoRow", true, {{10, 100}, {20, 100}, {30, 200}}, 2, "0,1"},
    {"rowsRunLeftToRight", false, {{50, 200}, {10, 100}, {20, 200}}, -1, "1|2,0"},
};

class GenerationRows : public LayoutFixture, public ::testing::WithParamInterface<TRowsCase>
{
};

TEST_P(GenerationRows, rowsAreTakenFromTheDrawing)
{
    const TRowsCase &c = GetParam();
    fSettings.setVerticalSeparation(2);
    for (const auto &[x, y] : c.xy) {
        TSymbol *symbol = fPedigree.addSymbol();
        symbol->setPX(x);
        symbol->setPY(y);
    }
    if (c.hidden >= 0)
        sym(c.hidden).setVisible(false);

    TStructuredPedigree structure(fPedigree);
    structure.setInitialGenerations(c.allowOverlap, 0);

    EXPECT_EQ(rows(structure), QString::fromLatin1(c.rows));
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         GenerationRows,
                         ::testing::ValuesIn(kRowsCases),
                         [](const auto &info) { return std::string(info.param.name); });

class DrawnFamily : public LayoutFixture
{
protected:
    /** The couple 0 and 1 on row 10 (columns 6, 12); 2, 3 and 4 on row 22 (6, 12, 18). */
    void drawTwoRows()
    {
        place(0, 6, 10);
        place(1, 12, 10);
        place(2, 6, 22);
        place(3, 12, 22);
        place(4, 18, 22);
    }

    /** Reads the generations with `newcomers`, the last symbols, as the family's new ones. */
    std::unique_ptr<TStructuredPedigree> readWithNewcomers(const std::vector<int> &newcomers)
    {
        fPedigree.newIndList = newcomers;
        fPedigree.numNewInds = int(newcomers.size());
        auto structure = std::make_unique<TStructuredPedigree>(fPedigree);
        structure->setInitialGenerations(true, int(newcomers.size()));
        return structure;
    }
};

TEST_F(LayoutFixture, generationsGetRomanLabelsRowsAndLeftmostMarks)
{
    build({{female}, {male}, {female, 0, 1}, {male, 0, 1}, {male}});
    place(0, 6, 10);
    place(1, 12, 10);
    place(2, 18, 22);
    place(3, 6, 22);
    sym(4).setVisible(false);
    sym(4).setIsLeftMost(true);
    sym(1).setIsLeftMost(true);

    TStructuredPedigree structure(fPedigree);
    structure.setInitialGenerations(true, 0);
    structure.getLeftMost();

    EXPECT_EQ(rows(structure), QStringLiteral("0,1|3,2"));
    const char *labels[] = {"I:1", "I:2", "II:2", "II:1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sym(i).RomanNum(), QString::fromLatin1(labels[i])) << i;
    ASSERT_EQ(fPedigree.NumGenerations(), 2);
    EXPECT_EQ(fPedigree.generationPos(0), 10);
    EXPECT_EQ(fPedigree.generationPos(1), 22);
    const bool leftmost[] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sym(i).isLeftMost(), leftmost[i]) << i;
}

TEST_F(LayoutFixture, withoutGenerationsLeftmostMarksAreOnlyCleared)
{
    build({{male}});
    sym(0).setVisible(false);
    sym(0).setIsLeftMost(true);

    TStructuredPedigree structure(fPedigree);
    structure.setInitialGenerations(true, 0);
    structure.getLeftMost();

    EXPECT_EQ(structure.generationList().Count(), 0);
    EXPECT_FALSE(sym(0).isLeftMost());
}

TEST_F(DrawnFamily, newcomersStandBesideTheirRelativesInADrawnFamily)
{
    // Drawn: the couple 0 and 1 (row 10), their children 2 and 3 and the unrelated 4
    // (row 22). New: a third child 5, a founder 6 and 7, a son of 1 by nobody drawn.
    build({{female},
           {male},
           {female, 0, 1},
           {male, 0, 1},
           {female},
           {female, 0, 1},
           {male},
           {male, -1, 1}});
    drawTwoRows();

    const auto structure = readWithNewcomers({5, 6, 7});

    EXPECT_EQ(rows(*structure), QStringLiteral("0,1,6|2,3,5,4,7"));
    struct Expected
    {
        int idx;
        int col;
        int row;
    };
    const Expected placed[] = {
        {5, 18, 22}, // right of the last sibling
        {4, 24, 22}, // made room
        {6, 18, 10}, // right end of the top generation, on its row
        {7, 30, 22}, // right end of the generation below the father
    };
    for (const Expected &e : placed) {
        EXPECT_EQ(sym(e.idx).col(), e.col) << e.idx;
        EXPECT_EQ(sym(e.idx).row(), e.row) << e.idx;
    }
    EXPECT_EQ(sym(5).RomanNum(), QStringLiteral("II:3"));
    EXPECT_EQ(sym(6).RomanNum(), QStringLiteral("I:3"));
}

TEST_F(DrawnFamily, aFirstChildGoesOneSeparationBelowAndAChildOfNobodyDrawnStaysOut)
{
    build({{female}, {male}, {female}, {male, 0, 1}, {female, 2, -1}});
    place(0, 6, 10);
    place(1, 12, 10);
    place(2, 18, 10);
    sym(2).setVisible(false);

    const auto structure = readWithNewcomers({3, 4});

    EXPECT_EQ(rows(*structure), QStringLiteral("0,1|3"));
    EXPECT_EQ(sym(3).col(), 6);
    EXPECT_EQ(sym(3).row(), 22);
    int g = 0;
    int p = 0;
    EXPECT_FALSE(structure->locate(4, g, p));
    EXPECT_EQ(g, -1);
}

TEST_F(DrawnFamily, aFounderInAFamilyOfNewcomersOnlyTakesTheFirstPlace)
{
    build({{male}});

    const auto structure = readWithNewcomers({0});

    EXPECT_EQ(rows(*structure), QStringLiteral("0"));
    EXPECT_EQ(sym(0).col(), 6);
    EXPECT_EQ(sym(0).row(), 6);
}

TEST_F(DrawnFamily, theNearestSymbolIsFoundBelowAndRightOfTheAnchorPoint)
{
    build({{female}, {male}, {female, 0, 1}, {male, 0, 1}, {female}});
    drawTwoRows();
    TStructuredPedigree structure(fPedigree);

    TScreenObject item;
    EXPECT_EQ(structure.getNearestSymbol(item), -1); // no generations yet
    structure.setInitialGenerations(true, 0);

    struct Case
    {
        int x, y, xDev, yDev;
        int nearest;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},      // above and left of everyone: the first of the top row
        {130, 150, 0, 0, 4},  // between the rows: the row below, first from column 13 on
        {100, 0, 30, 150, 4}, // the anchor deviations count
        {50, 500, 0, 0, 2},   // below every row: the last row
        {500, 50, 0, 0, 1},   // right of everyone: the last of the row
    };
    for (const Case &c : cases) {
        item.setPX(c.x);
        item.setPY(c.y);
        item.setAnchorXDev(c.xDev);
        item.setAnchorYDev(c.yDev);
        EXPECT_EQ(structure.getNearestSymbol(item), c.nearest) << c.x << "," << c.y;
    }
}

} // namespace
