// Families laid out and drawn as a user gets them: no line runs through a symbol or a text, and
// no text is written over another, with the built-in layout and with GraphViz's.
#include "TDrawnLayout.h"
#include "TFamilyGenerator.h"
#include "TGeneratedPedigree.h"
#include "TLayoutFixture.h"
#include "TLineTableFamilies.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeGraph.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

int person(TPedigree &p, eSexes sex, int mum = -1, int dad = -1)
{
    TSymbol *symbol = p.addSymbol();
    symbol->setSex(sex);
    symbol->setMumID(mum);
    symbol->setDadID(dad);
    const int id = p.numSymbols() - 1;
    symbol->setFirstName(QStringLiteral("Name%1").arg(id));
    symbol->setLastName(QStringLiteral("Surname%1").arg(id % 3));
    return id;
}
int man(TPedigree &p, int mum = -1, int dad = -1)
{
    return person(p, male, mum, dad);
}
int woman(TPedigree &p, int mum = -1, int dad = -1)
{
    return person(p, female, mum, dad);
}

// A woman with three partners and one child by each.
void womanWithThreePartners(TPedigree &p)
{
    const int wife = woman(p);
    for (int k = 0; k < 3; ++k)
        person(p, k % 2 ? female : male, wife, man(p));
}

// The same woman as a daughter, between her brother and sister.
void daughterWithThreePartners(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    man(p, mum, dad);
    const int wife = woman(p, mum, dad);
    woman(p, mum, dad);
    for (int k = 0; k < 3; ++k)
        person(p, k % 2 ? female : male, wife, man(p));
}

// A son with three wives, and two children by the second.
void sonWithThreeWives(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int son = man(p, mum, dad);
    woman(p, mum, dad);
    for (int k = 0; k < 3; ++k) {
        const int wife = woman(p);
        man(p, wife, son);
        if (k == 1)
            woman(p, wife, son);
    }
}

// Twin daughters, each with a husband and children, and a brother.
void twinsWithHusbands(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int first = woman(p, mum, dad);
    const int second = woman(p, mum, dad);
    man(p, mum, dad);
    for (int twin : {first, second}) {
        p.getSymbol(twin)->setPregnancyNum(1);
        p.getSymbol(twin)->setPregnancyType(Identical_Twin);
        const int husband = man(p);
        man(p, twin, husband);
        woman(p, twin, husband);
    }
}

// A hidden aunt with her own family, a deleted grandmother and children of one parent.
void hiddenRelatives(TPedigree &p)
{
    const int grandad = man(p);
    const int grandma = woman(p);
    const int aunt = woman(p, grandma, grandad);
    const int father = man(p, grandma, grandad);
    const int mother = woman(p);
    man(p, mother, father);
    woman(p, mother, father);
    const int uncle = man(p);
    const int cousin = woman(p, aunt, uncle);
    for (int hidden : {aunt, uncle, cousin})
        p.getSymbol(hidden)->setVisible(false);
    p.getSymbol(grandma)->setDeleteSymbol(1);
    const int single = woman(p, mother, father);
    man(p, single, -1);
    woman(p, single, -1);
}

// Puts each person where a user placed them ({person, column, row} in grid units), for the
// layout to keep.
void placed(TPedigree &p, std::initializer_list<std::array<int, 3>> places)
{
    for (const auto &[id, col, row] : places) {
        p.getSymbol(id)->setCol(col);
        p.getSymbol(id)->setRow(row);
    }
    p.setPositionsSetOnInput(true);
}

// A man with two wives placed on one side of him, the second beyond the first, and a child by
// each.
void secondWifeBeyondTheFirst(TPedigree &p)
{
    const int husband = man(p);
    const int first = woman(p);
    const int second = woman(p);
    man(p, first, husband);
    woman(p, second, husband);
    placed(p, {{0, 10, 4}, {1, 20, 4}, {2, 30, 4}, {3, 15, 16}, {4, 32, 16}});
}

// A man with three wives placed on one side of him, each beyond the one before, and a child by
// each: the lines to the second and third wives go over the wives between, one above the other.
void thirdWifeBeyondTheSecond(TPedigree &p)
{
    const int husband = man(p);
    const int first = woman(p);
    const int second = woman(p);
    const int third = woman(p);
    man(p, first, husband);
    woman(p, second, husband);
    man(p, third, husband);
    placed(p,
           {{0, 10, 4}, {1, 20, 4}, {2, 30, 4}, {3, 40, 4}, {4, 15, 16}, {5, 30, 16}, {6, 42, 16}});
}

// First cousins placed apart, his sister between them: grandparents, their son and daughter with
// their spouses, the son's son and daughter, and the daughter's daughter. Returns the cousins, she
// first.
std::pair<int, int> firstCousinsApart(TPedigree &p)
{
    const int grandad = man(p);
    const int grandma = woman(p);
    const int son = man(p, grandma, grandad);
    const int daughter = woman(p, grandma, grandad);
    const int sonsWife = woman(p);
    const int daughtersHusband = man(p);
    const int cousin = man(p, sonsWife, son);
    woman(p, sonsWife, son);
    const int bride = woman(p, daughter, daughtersHusband);
    placed(p,
           {{0, 20, 4},
            {1, 30, 4},
            {2, 15, 16},
            {3, 35, 16},
            {4, 5, 16},
            {5, 45, 16},
            {6, 10, 28},
            {7, 20, 28},
            {8, 40, 28}});
    return {bride, cousin};
}

// The cousins without children: their double line and its kinship go over the sister.
void childlessCousinsPlacedApart(TPedigree &p)
{
    const auto [bride, cousin] = firstCousinsApart(p);
    p.noIssueRelationshipList.Add(bride, cousin, ptNormal);
}

// The cousins and their daughter: their double line and its kinship go over the sister, and the
// daughter's line comes down beside her.
void cousinsPlacedApart(TPedigree &p)
{
    const auto [bride, cousin] = firstCousinsApart(p);
    woman(p, bride, cousin);
    placed(p, {{9, 25, 40}});
}

// A daughter and the husband placed apart, her brother and sister between them, and a child.
void partnersPlacedApart(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int daughter = woman(p, mum, dad);
    man(p, mum, dad);
    woman(p, mum, dad);
    const int husband = man(p);
    man(p, daughter, husband);
    placed(
        p,
        {{0, 20, 4}, {1, 30, 4}, {2, 10, 16}, {3, 20, 16}, {4, 30, 16}, {5, 40, 16}, {6, 25, 28}});
}

// Twin sons, one placed a row below his twin, their sisters and the gap between them.
void twinsInTwoRows(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int first = man(p, mum, dad);
    woman(p, mum, dad);
    woman(p, mum, dad);
    const int second = man(p, mum, dad);
    for (int twin : {first, second}) {
        p.getSymbol(twin)->setPregnancyNum(1);
        p.getSymbol(twin)->setPregnancyType(Identical_Twin);
    }
    placed(p, {{0, 20, 4}, {1, 30, 4}, {2, 10, 16}, {3, 20, 16}, {4, 30, 16}, {5, 40, 28}});
}

// Two children of two couples placed under the same woman, rows below: both lines pass her row
// beside her.
void twoLinesThroughOneGap(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    woman(p, mum, dad);
    woman(p, mum, dad);
    man(p, mum, dad);
    const int otherDad = man(p);
    const int otherMum = woman(p);
    woman(p, otherMum, otherDad);
    woman(p, otherMum, otherDad);
    man(p, otherMum, otherDad);
    placed(p,
           {{0, 10, 4},
            {1, 20, 4},
            {2, 10, 16},
            {3, 20, 16},
            {4, 20, 28},
            {5, 40, 4},
            {6, 50, 4},
            {7, 40, 16},
            {8, 50, 16},
            {9, 20, 40}});
}

void generated(TPedigree &p, int persons, std::uint32_t seed)
{
    TPedigreeGenerator::fill(p, TPedigreeGenerator::plan(persons, seed));
}

void fromMemory(TPedigree &p, const TMemoryFamily &family)
{
    for (const TMemoryFamily::TPerson &one : family.persons())
        person(p, one.male ? male : female, one.mother, one.father);
}

// A tree: no cousin marries, nobody has a second partner.
void tree(TPedigree &p)
{
    TFamilyPlan plan;
    plan.seed = 11;
    plan.persons = 120;
    plan.generations = 5;
    plan.founderCouples = 2;
    plan.cousinMarriagesPerGeneration = 0;
    plan.identicalTwinPairs = 3;
    fromMemory(p, TFamilyGenerator::generate(plan));
}

// Each ancestor of x with the fewest generations up to it (x itself at 0).
std::map<int, int> ancestorsByDistance(const TMemoryFamily &family, int x)
{
    std::map<int, int> found{{x, 0}};
    std::vector<int> level{x};
    for (int up = 1; !level.empty(); ++up) {
        std::vector<int> next;
        for (const int y : level)
            for (const int parent : {family.person(y).mother, family.person(y).father})
                if (parent >= 0 && found.emplace(parent, up).second)
                    next.push_back(parent);
        level.swap(next);
    }
    return found;
}

// How far back a and b part: the fewest generations from the younger of them up to an ancestor
// they share (2 for first cousins, 3 for second cousins ...); 0 when they share none.
int partedGenerationsAgo(const std::map<int, int> &a, const std::map<int, int> &b)
{
    int nearest = 0;
    for (const auto &[ancestor, up] : a)
        if (const auto other = b.find(ancestor); other != b.end()) {
            const int apart = std::max(up, other->second);
            if (nearest == 0 || apart < nearest)
                nearest = apart;
        }
    return nearest;
}

// Royal houses: a few founding couples whose descendants marry, generation after generation,
// spouses from outside, cousins of the second to the fifth degree, and relatives a generation or
// two younger from a branch that parted at least three generations before: some who waited
// unmarried, and some widowed with children who marry again; about one in five of those who marry
// outside takes a second spouse from outside.
TMemoryFamily royalHouses(std::uint32_t seed, int generations, int perGeneration)
{
    TSeededDraws draw(seed);
    TMemoryFamily family;
    struct TCouple
    {
        int mother;
        int father;
    };
    std::vector<TCouple> couples;
    for (int c = 0; c < perGeneration / 4; ++c) {
        const int mother = family.addFemale();
        couples.push_back({mother, family.addMale()});
    }
    std::vector<char> married;
    std::vector<int> waiting;    // unmarried of the two generations before
    std::vector<int> widowed;    // married in the generation before, once
    std::vector<int> marriedNow; // married in this generation, once
    auto marry = [&](int x, int y) {
        married.resize(family.persons().size(), 0);
        for (const int one : {x, y}) {
            marriedNow.push_back(one);
            married[std::size_t(one)] = 1;
        }
        couples.push_back(family.person(x).male ? TCouple{y, x} : TCouple{x, y});
    };
    auto marryOutside = [&](int x) { marry(x, family.add(-1, -1, !family.person(x).male)); };
    for (int g = 1; g < generations; ++g) {
        std::vector<int> members;
        std::vector<int> perCouple(couples.size(), 1);
        for (int k = int(couples.size()); k < perGeneration; ++k)
            ++perCouple[std::size_t(draw.below(int(couples.size())))];
        for (std::size_t c = 0; c < couples.size(); ++c) {
            family.addPartnership(couples[c].mother, couples[c].father);
            for (int k = 0; k < perCouple[c]; ++k)
                members.push_back(family.add(couples[c].mother, couples[c].father, draw.coin()));
        }
        couples.clear();
        if (g + 1 == generations)
            break;
        married.resize(family.persons().size(), 0);
        draw.shuffle(members);
        std::map<int, std::map<int, int>> up;
        for (const std::vector<int> *some : {&members, &waiting, &widowed})
            for (const int x : *some)
                up.emplace(x, ancestorsByDistance(family, x));
        auto unmarried = [&married](int x) { return !married[std::size_t(x)]; };
        auto apart = [&](int x, int y) {
            return family.person(x).male != family.person(y).male
                       ? partedGenerationsAgo(up[x], up[y])
                       : 0;
        };
        marriedNow.clear();
        // One pair of cousins of each degree from the second to the fifth, where there is one.
        for (int parted = 3; parted <= 6; ++parted) {
            bool found = false;
            for (std::size_t a = 0; a < members.size() && !found; ++a)
                for (std::size_t b = a + 1; b < members.size() && !found; ++b)
                    if (unmarried(members[a]) && unmarried(members[b])
                        && apart(members[a], members[b]) == parted) {
                        marry(members[a], members[b]);
                        found = true;
                    }
        }
        // Two who waited and two widowed marry into another branch of a younger generation.
        for (const std::vector<int> *older : {&waiting, &widowed}) {
            int across = 0;
            for (const int x : *older)
                for (const int y : members)
                    if (across < 2 && (older == &widowed || unmarried(x)) && unmarried(y)
                        && apart(x, y) >= 3) {
                        marry(x, y);
                        ++across;
                        break;
                    }
        }
        const int wanted = std::max(2, int(members.size()) * 3 / 8);
        for (const int x : members) {
            if (int(couples.size()) >= wanted)
                break;
            if (!unmarried(x))
                continue;
            marryOutside(x);
            if (draw.below(5) == 0)
                marryOutside(x);
        }
        // Those left wait a generation or two.
        std::vector<int> still;
        for (const int x : waiting)
            if (unmarried(x) && family.person(x).generation + 2 > g)
                still.push_back(x);
        for (const int x : members)
            if (unmarried(x))
                still.push_back(x);
        waiting.swap(still);
        widowed = marriedNow;
        draw.shuffle(widowed);
    }
    return family;
}

const TClearCase kFamilies[] = {
    {"womanWithThreePartners", womanWithThreePartners},
    {"daughterWithThreePartners", daughterWithThreePartners},
    {"sonWithThreeWives", sonWithThreeWives},
    {"twinsWithHusbands", twinsWithHusbands},
    {"hiddenRelatives", hiddenRelatives},
    {"secondWifeBeyondTheFirst", secondWifeBeyondTheFirst},
    {"partnersPlacedApart", partnersPlacedApart},
    {"thirdWifeBeyondTheSecond", thirdWifeBeyondTheSecond},
    {"childlessCousinsPlacedApart", childlessCousinsPlacedApart},
    {"cousinsPlacedApart", cousinsPlacedApart},
    {"twinsInTwoRows", twinsInTwoRows},
    {"twoLinesThroughOneGap", twoLinesThroughOneGap},
    {"tree", tree},
    {"loops100", [](TPedigree &p) { generated(p, 100, 7); }},
    {"loops300", [](TPedigree &p) { generated(p, 300, 42); }},
    {"aLongLineOfDescent",
     [](TPedigree &p) { fromMemory(p, TFamilyGenerator::deepCousinFamily(1213, 14, 18)); }},
    {"loops1000", [](TPedigree &p) { generated(p, 1000, 20261212); }},
    {"loops5000", [](TPedigree &p) { generated(p, 5000, 20261213); }},
    {"cousinsOfThreeDegrees",
     [](TPedigree &p) { fromMemory(p, TFamilyGenerator::deepFamilyOfManyLoops(62, 12, 24)); }},
};

// A family laid out and drawn in grid units of 10 pixels, with text 11 pixels high.
class LaidOutFamily : public LayoutFixture
{
protected:
    LaidOutFamily()
    {
        for (TFont *font : {&fSettings.textFont(), &fSettings.headingFont()}) {
            font->Height = -11;
            font->PixelsPerInch = 254;
        }
    }

    // Lays the family out (by dot when asked and installed) and draws it; false when dot is
    // asked for and not installed.
    bool layOutAndDraw(bool byGraph)
    {
        std::optional<TFreshInstance<TStructuredPedigree::TPlainLayoutSource>> graph;
        if (byGraph) {
            const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
            if (dot.isEmpty())
                return false;
            fSettings.getAnalysis(eaDot).setLocation(QFileInfo(dot).absolutePath()
                                                     + QDir::separator());
            graph.emplace(TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
        }
        // dot takes over half a minute on the 5,000-person family on a slow machine: the time
        // the program allows a user's layout is not what these tests are about.
        TDotTimeLimit patientLimit{100000};
        const TScopedInstance<TDotTimeLimit> limitInPlace(patientLimit);
        // The layout measures the texts as the drawing writes them.
        fPedigree.boxCanvas = &fMeasure;
        bool useGraph = byGraph;
        const auto structure = TStructuredPedigree::Create(fPedigree, false, useGraph, false);
        EXPECT_EQ(useGraph, byGraph) << lastLayoutDotFailure().reason.toStdString();
        bool relationshipsError = false;
        structure->createRelationships(fPedigree, relationshipsError);
        EXPECT_FALSE(relationshipsError);
        fDrawn.emplace(fPedigree);
        return true;
    }

    // No line through a symbol or a text, and no text over another.
    void expectLinesAndTextsClear() const
    {
        const TLineFaults through = fDrawn->linesThroughSymbolsAndTexts();
        EXPECT_EQ(through.count, 0) << through.listed;
        const TLineFaults over = fDrawn->textsOverTexts();
        EXPECT_EQ(over.count, 0) << over.listed;
        const TLineFaults along = fDrawn->linesAlongLines(fSettings.relLineWidth());
        EXPECT_EQ(along.count, 0) << along.listed;
    }

    TRecordingCanvas fMeasure{TRect{0, 0, 1000, 1000}, 254};
    std::optional<TDrawnLayout> fDrawn;
};

class DrawnLinesClear : public LaidOutFamily,
                        public ::testing::WithParamInterface<std::tuple<TClearCase, bool>>
{
};

// The program's own sizes on a screen of 96 pixels an inch: symbols 22 pixels wide, 68 pixels
// between neighbours, lines 2 pixels wide.
class DrawnLinesClearOnScreen : public LaidOutFamily,
                                public ::testing::WithParamInterface<TClearCase>
{
protected:
    DrawnLinesClearOnScreen()
    {
        fSettings.setResolution(96, 96);
        fSettings.setHalfSymWidth(300);
        fSettings.setSeparationUnits(300);
        fSettings.setSymLineWidth(7);
        fSettings.setRelLineWidth(7);
    }
};

TEST_P(DrawnLinesClear, noLineThroughASymbolOrATextAndNoTextOverAnother)
{
    const auto &[family, byGraph] = GetParam();
    family.build(fPedigree);
    if (!layOutAndDraw(byGraph))
        GTEST_SKIP() << "GraphViz's dot is not installed";
    expectLinesAndTextsClear();
}

INSTANTIATE_TEST_SUITE_P(Families,
                         DrawnLinesClear,
                         ::testing::Combine(::testing::ValuesIn(kFamilies), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "ByGraph" : "");
                         });

TEST_P(DrawnLinesClearOnScreen, noLineThroughASymbolOrATextAndNoTextOverAnother)
{
    GetParam().build(fPedigree);
    ASSERT_TRUE(layOutAndDraw(false));
    expectLinesAndTextsClear();
}

INSTANTIATE_TEST_SUITE_P(Families,
                         DrawnLinesClearOnScreen,
                         ::testing::ValuesIn(kFamilies),
                         [](const auto &info) { return std::string(info.param.name); });

// Royal houses, where partners stand rows apart: marriages between distant cousins and between
// branches that parted generations before. Their partner lines run through the gaps between the
// rows and symbols, clear of every symbol and text, and no two sibship lines share pixels. In 36
// generations of cousins of three degrees marrying, with their dates and texts, the kinship of
// a couple with others standing between them stands below the row beside their descent line,
// where others' lines pass.
const TDistantCase kDistantRelatives[] = {
    {"royalHouses",
     [](TPedigree &p) { fromMemory(p, royalHouses(1688, 12, 16)); },
     6},
    {"manyLoopsOver36Generations",
     [](TPedigree &p) { TPedigreeGenerator::fillDeepFamilyOfManyLoops(p, 20261213u); },
     0},
};

class DistantRelativesClear : public LaidOutFamily,
                              public ::testing::WithParamInterface<std::tuple<TDistantCase, bool>>
{
protected:
    // Pairs of sibship lines, drawn with the pen's width, whose pixels meet.
    std::string sibshipLinesSharingPixels() const
    {
        std::vector<const TLine *> lines;
        for (int r = 0; r < fPedigree.numRelationships(); ++r)
            for (int i = 0; i < fPedigree.getRelationship(r)->numLines(); ++i)
                if (const TLine *line = fPedigree.getRelationship(r)->getLine(i);
                    line->lineRelationshipType() == rlSib)
                    lines.push_back(line);
        const int pen = std::max(1, fSettings.relLineWidth());
        std::string shared;
        for (std::size_t a = 0; a < lines.size(); ++a)
            for (std::size_t b = a + 1; b < lines.size(); ++b)
                if (std::abs(lines[a]->y0() - lines[b]->y0()) < pen
                    && lines[a]->x0() <= lines[b]->x1() + pen
                    && lines[b]->x0() <= lines[a]->x1() + pen)
                    shared += std::to_string(lines[a]->y0()) + " ";
        return shared;
    }
};

TEST_P(DistantRelativesClear, partnerLinesGoRoundSymbolsAndTextsAndSibshipLinesStayApart)
{
    const auto &[family, byGraph] = GetParam();
    if (byGraph && family.byGraphLeft)
        GTEST_SKIP() << family.byGraphLeft;
    family.build(fPedigree);
    if (!layOutAndDraw(byGraph))
        GTEST_SKIP() << "GraphViz's dot is not installed";
    int apart = 0;
    for (int r = 0; r < fPedigree.numRelationships(); ++r) {
        const TRelationship &couple = *fPedigree.getRelationship(r);
        apart += couple.Mum() && couple.Dad() && couple.Mum()->pY() != couple.Dad()->pY();
    }
    if (!byGraph) {
        EXPECT_GE(apart, family.couplesRowsApart) << "the family no longer has partners rows apart";
    }
    const TLineFaults through = fDrawn->linesThroughSymbolsAndTexts();
    EXPECT_EQ(through.count, 0) << through.listed;
    const TLineFaults over = fDrawn->textsOverTexts();
    EXPECT_EQ(over.count, 0) << over.listed;
    EXPECT_EQ(sibshipLinesSharingPixels(), "");
}

// Where many lines pass one row, more than the room below its sibship lines holds, each keeps a
// track of its own, at least a pen's width off the others: no two pieces of any lines (partner,
// descent, sibship, routed) run along each other for more than a symbol's width, which would
// read as one relationship.
TEST_P(DistantRelativesClear, linesPassingOneRowKeepTracksOfTheirOwn)
{
    const auto &[family, byGraph] = GetParam();
    family.build(fPedigree);
    if (!layOutAndDraw(byGraph))
        GTEST_SKIP() << "GraphViz's dot is not installed";
    int symbolWidth = 0;
    for (int i = 0; i < fPedigree.numSymbols() && symbolWidth == 0; ++i)
        if (fPedigree.getSymbol(i)->visible())
            symbolWidth = fPedigree.getSymbol(i)->objectRect().width();
    ASSERT_GT(symbolWidth, 0);
    const TLineFaults along = fDrawn->linesAlongLines(fSettings.relLineWidth(), symbolWidth);
    EXPECT_EQ(along.count, 0) << along.listed;
}

// The drawing's extent, which every output takes as its picture, holds every line the drawing
// draws, the partner lines routed beside every symbol too; a family measured before it was ever
// drawn has the extent its drawing has.
TEST_P(DistantRelativesClear, everyLineLiesInsideTheDrawingsExtent)
{
    const auto &[family, byGraph] = GetParam();
    family.build(fPedigree);
    if (!layOutAndDraw(byGraph))
        GTEST_SKIP() << "GraphViz's dot is not installed";
    int oX = 0, oY = 0, right = 0, bottom = 0;
    fPedigree.getDimensions(fDrawn->canvas(), oX, oY, right, bottom);
    int outside = 0;
    std::string listed;
    int leftmostSymbol = INT_MAX;
    int leftmostLine = INT_MAX;
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        if (fPedigree.getSymbol(i)->visible())
            leftmostSymbol = std::min(leftmostSymbol, fPedigree.getSymbol(i)->x0());
    for (int r = 0; r < fPedigree.numRelationships(); ++r)
        for (int i = 0; i < fPedigree.getRelationship(r)->numLines(); ++i) {
            const TLine &line = *fPedigree.getRelationship(r)->getLine(i);
            leftmostLine = std::min({leftmostLine, line.x0(), line.x1()});
            for (const TPoint &at : {line.start(), line.finish()})
                if (at.X < oX || at.X > right || at.Y < oY || at.Y > bottom) {
                    ++outside;
                    listed += "(" + std::to_string(at.X) + "," + std::to_string(at.Y) + ") ";
                }
        }
    EXPECT_EQ(outside, 0) << "extent " << oX << "," << oY << " to " << right << "," << bottom
                          << "; outside: " << listed;
    if (!byGraph && std::string(family.name) == "royalHouses") {
        EXPECT_LT(leftmostLine, leftmostSymbol) << "no line runs left of every symbol any more";
    }

    // The same family opened afresh, its lines not laid out by any drawing yet.
    for (int r = 0; r < fPedigree.numRelationships(); ++r)
        fPedigree.getRelationship(r)->setSetLines(false);
    int fresh[4] = {};
    fPedigree.getDimensions(fDrawn->canvas(), fresh[0], fresh[1], fresh[2], fresh[3]);
    EXPECT_EQ(std::vector<int>(fresh, fresh + 4), (std::vector<int>{oX, oY, right, bottom}));
}

INSTANTIATE_TEST_SUITE_P(Families,
                         DistantRelativesClear,
                         ::testing::Combine(::testing::ValuesIn(kDistantRelatives),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "ByGraph" : "");
                         });

// What the partnership lines draw beside the lines themselves (the kinship and the name written
// over a couple at the left edge, the reason under a childless couple, an arc line's curve over
// the top row, the hops of sibship lines over other lines), the reason a childless individual
// has under the bar below him, and a note the family has never drawn, lie inside the drawing's
// extent, which every output takes as its picture.
TEST_F(LaidOutFamily, whatTheLinesDrawAndANoteNeverDrawnLieInsideTheDrawingsExtent)
{
    // Grandparents; their son and daughter with their spouses; the son's two sons and the
    // daughter's daughter, first cousins, who marry and have no children, at the left edge; the
    // son's wife's second husband and their son, whose line crosses the sibship line of her first
    // marriage.
    const int grandad = man(fPedigree);
    const int grandma = woman(fPedigree);
    const int son = man(fPedigree, grandma, grandad);
    const int daughter = woman(fPedigree, grandma, grandad);
    const int sonsWife = woman(fPedigree);
    const int daughtersHusband = man(fPedigree);
    const int groom = man(fPedigree, sonsWife, son);
    man(fPedigree, sonsWife, son);
    const int bride = woman(fPedigree, daughter, daughtersHusband);
    const int secondHusband = man(fPedigree);
    man(fPedigree, sonsWife, secondHusband);
    fPedigree.noIssueRelationshipList.Add(bride, groom, ptNormal);
    placed(fPedigree,
           {{grandad, 30, 4},
            {grandma, 40, 4},
            {son, 25, 16},
            {daughter, 60, 16},
            {sonsWife, 35, 16},
            {daughtersHusband, 70, 16},
            {groom, 10, 28},
            {7, 40, 28},
            {bride, 20, 28},
            {secondHusband, 50, 16},
            {10, 30, 28}});
    TDrawingControls controls = fSettings.DrawingControls();
    for (const eDrawingControls shown :
         {dcShowKinship, dcShowMarriageNames, dcShowRelComment, dcCheckForCrossedLines})
        controls.include(shown);
    fSettings.setDrawingControls(controls);
    ASSERT_TRUE(layOutAndDraw(false));

    const auto couple = [this](int a, int b) -> TRelationship * {
        for (int r = 0; r < fPedigree.numRelationships(); ++r) {
            TRelationship *one = fPedigree.getRelationship(r);
            const std::set<const TSymbol *> partners{one->Mum(), one->Dad()};
            if (partners == std::set<const TSymbol *>{&sym(a), &sym(b)})
                return one;
        }
        return nullptr;
    };
    const QString name = QStringLiteral("wed at the registry office of the old town hall");
    const QString reason = QStringLiteral("no children by choice, as both of them told us");
    TRelationship *cousins = couple(bride, groom);
    TRelationship *grandparents = couple(grandma, grandad);
    ASSERT_NE(cousins, nullptr);
    ASSERT_NE(grandparents, nullptr);
    for (int r = 0; r < fPedigree.numRelationships(); ++r) {
        TRelationship *one = fPedigree.getRelationship(r);
        TFamAttributes *f = fPedigree.famAttributes().locateWithCreate(one->Mum(), one->Dad());
        f->setCheckForLineCrossings(true);
        if (one == cousins) {
            f->setKinship(0.0625);
            f->setConsanguineous(true);
            f->setName(name);
            f->setNoissue(true);
            f->setNoIssueReason(reason);
        } else if (one == grandparents) {
            f->setLineType(rlArcAbove);
        }
        one->setAttributes(f);
    }
    // The son of the second marriage has no children either: his own bar and a reason longer
    // than the family is wide under him, on the bottom row.
    QString ownReason;
    for (int i = 0; i < 12; ++i)
        ownReason += QStringLiteral("no children, by his own choice; ");
    ownReason = ownReason.trimmed();
    sym(10).setNoIssue(true);
    sym(10).setNoIssueReason(ownReason);
    // A note beyond the right of the family, placed but never drawn.
    auto note = std::make_unique<TAnnotation>();
    note->stream() = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Calibri;}}\\pard\\f0\\fs24 "
                     "Seen in clinic twice\\par}";
    note->setPX(sym(daughtersHusband).pX() + 400);
    note->setPY(sym(daughtersHusband).pY());
    note->copyPosition();
    fPedigree.addAnnotation(std::move(note));

    int oX = 0, oY = 0, right = 0, bottom = 0;
    fPedigree.getDimensions(fMeasure, oX, oY, right, bottom);
    const TRect extent{oX, oY, right, bottom};
    fDrawn.emplace(fPedigree);

    // Each of them as drawn, and whether it lies inside.
    std::map<std::string, std::vector<TRect>> drawn;
    for (const TCanvasRecord &record : fDrawn->canvas().records()) {
        if (record.op == TCanvasOp::TextOut) {
            if (record.text == QStringLiteral("0.06250") || record.text == name
                || record.text == reason || record.text == ownReason)
                drawn[record.text.toStdString()].push_back(record.rect);
        } else if (record.op == TCanvasOp::Arc) {
            // The half of the ellipse the arc runs along, from its ends at the middle height.
            const TRect &box = record.rect;
            const int middle = (box.Top + box.Bottom) / 2;
            const bool upper = record.points[0].Y <= middle && record.points[1].Y <= middle;
            drawn["arc"].push_back(upper ? TRect{box.Left, box.Top, box.Right, middle}
                                         : TRect{box.Left, middle, box.Right, box.Bottom});
        } else if (record.op == TCanvasOp::FillRect
                   && record.rect.Left >= sym(daughtersHusband).pX() + 300) {
            drawn["note"].push_back(record.rect);
        }
    }
    EXPECT_EQ(drawn.count("0.06250"), 1u);
    EXPECT_EQ(drawn.count(name.toStdString()), 1u);
    EXPECT_EQ(drawn.count(reason.toStdString()), 1u);
    EXPECT_EQ(drawn.count(ownReason.toStdString()), 1u);
    EXPECT_EQ(drawn.count("note"), 1u);
    EXPECT_GE(drawn["arc"].size(), 2u) << "an arc line and hops are drawn";
    for (const auto &[what, rects] : drawn)
        for (const TRect &r : rects) {
            EXPECT_TRUE(r.Left >= extent.Left && r.Top >= extent.Top && r.Right <= extent.Right
                        && r.Bottom <= extent.Bottom)
                << what << " at " << r.Left << "," << r.Top << " to " << r.Right << ","
                << r.Bottom << " is outside the extent " << extent.Left << "," << extent.Top
                << " to " << extent.Right << "," << extent.Bottom;
        }
}

// A line drawn through a man and a text written over a name are both found.
TEST_F(LaidOutFamily, aPlantedCrossingAndAPlantedTextAreFound)
{
    womanWithThreePartners(fPedigree);
    ASSERT_TRUE(layOutAndDraw(false));
    ASSERT_EQ(fDrawn->linesThroughSymbolsAndTexts().count, 0);
    ASSERT_EQ(fDrawn->textsOverTexts().count, 0);

    const TRect man = fPedigree.getSymbol(1)->objectRect();
    fDrawn->canvas().moveTo(man.Left - 30, man.Top + 3);
    fDrawn->canvas().lineTo(man.Right + 30, man.Top + 3);
    const TLineFaults through = fDrawn->linesThroughSymbolsAndTexts();
    EXPECT_EQ(through.count, 1);
    EXPECT_NE(through.listed.find("through symbol 1"), std::string::npos) << through.listed;

    const TDrawnText name = fDrawn->texts().front();
    fDrawn->canvas().textOut(name.rect.Left + 2, name.rect.Top + 2, QStringLiteral("over"));
    EXPECT_GE(fDrawn->textsOverTexts().count, 1);
}

// A family laid out before it was ever drawn, with no window canvas to measure on: its texts
// are measured all the same, and long names widen the gaps.
TEST_F(LaidOutFamily, theFirstLayoutSpacesByTheTextsWithoutAWindowCanvas)
{
    for (int i = 0; i < 3; ++i)
        woman(fPedigree);
    sym(1).setFirstName(QStringLiteral("Maximiliana-Wilhelmina Theodora"));
    ASSERT_EQ(fPedigree.boxCanvas, nullptr);
    ASSERT_LT(sym(1).strWidth(), 0);
    bool useGraph = false;
    TStructuredPedigree::Create(fPedigree, false, useGraph, false);
    EXPECT_GT(sym(1).strWidth(), 0);
    EXPECT_GT(sym(1).col() - sym(0).col(), fSettings.HorizontalSeparation());
    EXPECT_GT(sym(2).col() - sym(1).col(), fSettings.HorizontalSeparation());
}

// A son the user placed a row below his sisters, right under one of them: his line leaves the
// sibship line through the gap beside her, and nobody moves.
TEST_F(LaidOutFamily, aChildPlacedARowBelowHisSistersIsReachedPastThem)
{
    const int dad = man(fPedigree);
    const int mum = woman(fPedigree);
    woman(fPedigree, mum, dad);
    woman(fPedigree, mum, dad);
    man(fPedigree, mum, dad);
    const int placed[][2] = {{14, 4}, {26, 4}, {12, 16}, {20, 16}, {20, 28}};
    for (int i = 0; i < 5; ++i)
        place(i, placed[i][0], placed[i][1]);

    bool useGraph = false;
    fPedigree.boxCanvas = &fMeasure;
    const auto structure = TStructuredPedigree::Create(fPedigree, true, useGraph, false);
    bool relationshipsError = false;
    structure->createRelationships(fPedigree, relationshipsError);
    fDrawn.emplace(fPedigree);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sym(i).col(), placed[i][0]) << i;
        EXPECT_EQ(sym(i).row(), placed[i][1]) << i;
    }
    expectLinesAndTextsClear();
    // The line still reaches him: a piece of it ends on the top of his symbol.
    const TSymbol &son = sym(4);
    const std::vector<TSegment> segments = fDrawn->segments();
    EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [&son](const TSegment &segment) {
        return segment.from.X == son.pX() && segment.to.X == son.pX()
               && std::max(segment.from.Y, segment.to.Y) <= son.y0()
               && std::max(segment.from.Y, segment.to.Y) >= son.y0() - 2;
    }));
}

// A woman and the man she has a daughter by, placed a row below her beside his daughter; his
// other wives stand close on either side of him (closer than their texts allow), their partner
// lines beside him, so hers comes in over his top. It ends there: the daughter hangs from it on
// its way, and no piece of it runs on past him over the top of the wife beyond.
TEST_F(LaidOutFamily, aPartnerLineComingInOverAPartnersTopEndsThere)
{
    // The columns of the wives standing on his left and on his right.
    for (const auto &[leftWife, rightWife] : {std::pair{33, 43}, std::pair{31, 45}}) {
        SCOPED_TRACE(std::to_string(leftWife) + " and " + std::to_string(rightWife));
        fPedigree.FreeObjects();
        const int woman0 = woman(fPedigree);
        const int husband = man(fPedigree);
        woman(fPedigree, woman0, husband);
        for (const int column : {leftWife, rightWife}) {
            const int wife = woman(fPedigree);
            const int son = man(fPedigree, wife, husband);
            place(wife, column, 16);
            place(son, column, 28);
        }
        place(woman0, 10, 4);
        place(husband, 40, 16);
        place(2, 20, 16);
        bool useGraph = false;
        fPedigree.boxCanvas = &fMeasure;
        const auto structure = TStructuredPedigree::Create(fPedigree, true, useGraph, false);
        bool relationshipsError = false;
        structure->createRelationships(fPedigree, relationshipsError);
        fDrawn.emplace(fPedigree);

        const TRelationship *couple = nullptr;
        for (int r = 0; r < fPedigree.numRelationships(); ++r)
            if (fPedigree.getRelationship(r)->Mum() == &sym(woman0))
                couple = fPedigree.getRelationship(r);
        ASSERT_NE(couple, nullptr);
        ASSERT_NE(sym(woman0).pY(), sym(husband).pY());
        for (int i = 0; i < couple->numLines(); ++i) {
            const TLine &line = *couple->getLine(i);
            EXPECT_LE(std::max(line.x0(), line.x1()), sym(husband).pX())
                << "(" << line.x0() << "," << line.y0() << ")-(" << line.x1() << "," << line.y1()
                << ")";
        }
    }
}

// ---- texts clear of each other and of the lines ----

void withDates(TPedigree &p, int id, const char *born, const char *died)
{
    auto date = [](const char *text) {
        auto d = std::make_unique<TRezuzDate>();
        d->setAsDateTime(
            QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy")));
        return d;
    };
    p.getSymbol(id)->setDOB(date(born));
    if (died)
        p.getSymbol(id)->setDOD(date(died));
}

// Partners with their birth and death dates, and their children.
void partnersWithDates(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    withDates(p, dad, "14/03/1931", "02/11/1999");
    withDates(p, mum, "27/08/1934", "19/01/2008");
    withDates(p, man(p, mum, dad), "05/06/1958", nullptr);
    withDates(p, woman(p, mum, dad), "30/09/1961", nullptr);
}

// A mother without a partner, and her son and daughter.
void singleMother(TPedigree &p)
{
    const int mum = woman(p);
    withDates(p, mum, "11/02/1950", nullptr);
    man(p, mum, -1);
    woman(p, mum, -1);
}

// The proband between her sister and brother, whose labels are long, with the arrow at her
// lower left.
void probandBetweenSiblings(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int sister = woman(p, mum, dad);
    const int middle = woman(p, mum, dad);
    const int brother = man(p, mum, dad);
    withDates(p, sister, "03/03/1960", "04/04/2004");
    p.getSymbol(sister)->setComment(
        {QStringLiteral("Breast cancer, aged 41"), QStringLiteral("Ovarian cancer, aged 43")});
    withDates(p, middle, "12/12/1962", nullptr);
    withDates(p, brother, "01/01/1965", nullptr);
    TSymbol &symbol = *p.getSymbol(middle);
    symbol.setProbandStatus(proband);
    symbol.setProbandPos(pLLeft);
    p.addProband(&symbol);
}

// Identical twin sons and their sister.
void identicalTwins(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    for (int twin : {man(p, mum, dad), man(p, mum, dad)}) {
        p.getSymbol(twin)->setPregnancyNum(1);
        p.getSymbol(twin)->setPregnancyType(Identical_Twin);
    }
    woman(p, mum, dad);
}

struct TTextCase
{
    const char *name;
    void (*build)(TPedigree &);
    // Every text drawn and its box, "text: left top right bottom", one a line, as drawn.
    const char *texts;
};

const TTextCase kTextCases[] = {
    {"partnersWithDates",
     partnersWithDates,
     R"(Name0: 43 84 78 97
Surname0: 32 97 88 110
1931-03-14 (1999-11-02): -20 110 141 123
Name1: 223 84 258 97
Surname1: 212 97 268 110
1934-08-27 (2008-01-19): 160 110 321 123
Name2: 83 204 118 217
Surname2: 72 217 128 230
1958-06-05: 65 230 135 243
Name3: 183 204 218 217
Surname0: 172 217 228 230
1961-09-30: 165 230 235 243)"},
    {"singleMother",
     singleMother,
     R"(Name0: 83 84 118 97
Surname0: 72 97 128 110
1950-02-11: 65 110 135 123
Name1: 43 204 78 217
Surname1: 32 217 88 230
Name2: 123 204 158 217
Surname2: 112 217 168 230)"},
    {"probandBetweenSiblings",
     probandBetweenSiblings,
     R"(P: 146 228 153 241
Name0: 123 84 158 97
Surname0: 112 97 168 110
Name1: 203 84 238 97
Surname1: 192 97 248 110
Name2: 43 204 78 217
Surname2: 32 217 88 230
1960-03-03 (2004-04-04): -20 230 141 243
Breast cancer, aged 41: -17 243 137 256
Ovarian cancer, aged 43: -20 256 141 269
Name3: 183 204 218 217
Surname0: 172 217 228 230
1962-12-12: 165 230 235 243
Name4: 283 204 318 217
Surname1: 272 217 328 230
1965-01-01: 265 230 335 243)"},
    {"identicalTwins",
     identicalTwins,
     R"(Name0: 83 84 118 97
Surname0: 72 97 128 110
Name1: 163 84 198 97
Surname1: 152 97 208 110
Name2: 43 204 78 217
Surname2: 32 217 88 230
Name3: 123 204 158 217
Surname0: 112 217 168 230
Name4: 203 204 238 217
Surname1: 192 217 248 230)"},
};

class TextsClear : public LaidOutFamily
{
protected:
    std::string textTable() const
    {
        QStringList lines;
        for (const TDrawnText &text : fDrawn->texts())
            lines << QStringLiteral("%1: %2 %3 %4 %5")
                         .arg(text.text)
                         .arg(text.rect.Left)
                         .arg(text.rect.Top)
                         .arg(text.rect.Right)
                         .arg(text.rect.Bottom);
        return lines.join(QLatin1Char('\n')).toStdString();
    }
};

class TextsClearOf : public TextsClear, public ::testing::WithParamInterface<TTextCase>
{
};

// The texts of small families as drawn: where each stands, none over another, no line through
// one.
TEST_P(TextsClearOf, standWhereTheTableSaysClearOfEachOtherAndOfTheLines)
{
    fSettings.setShowDOB(true);
    fSettings.setShowDOD(true);
    fSettings.setShowComment(true);
    GetParam().build(fPedigree);
    ASSERT_TRUE(layOutAndDraw(false));
    EXPECT_EQ(textTable(), GetParam().texts);
    expectLinesAndTextsClear();
}

INSTANTIATE_TEST_SUITE_P(Families,
                         TextsClearOf,
                         ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the user placed a sister close beside the proband, the arrow at the proband's lower
// left, moved out beside the proband's own texts, would touch the sister's last lines: it goes
// further out along its line, and nothing the user placed moves.
TEST_F(TextsClear, theProbandArrowKeepsClearOfASistersTextsPlacedClose)
{
    fSettings.setShowDOB(true);
    fSettings.setShowComment(true);
    const int dad = man(fPedigree);
    const int mum = woman(fPedigree);
    const int sister = woman(fPedigree, mum, dad);
    const int middle = woman(fPedigree, mum, dad);
    fPedigree.getSymbol(sister)->setComment({QStringLiteral("Breast ca 41"),
                                             QStringLiteral("Ovary ca 43"),
                                             QStringLiteral("Colon ca 50")});
    withDates(fPedigree, middle, "12/12/1962", nullptr);
    TSymbol &symbol = *fPedigree.getSymbol(middle);
    symbol.setProbandStatus(proband);
    symbol.setProbandPos(pLLeft);
    fPedigree.addProband(&symbol);
    const int placed[][2] = {{14, 4}, {26, 4}, {12, 16}, {20, 16}};
    for (int i = 0; i < 4; ++i)
        place(i, placed[i][0], placed[i][1]);

    bool useGraph = false;
    const auto structure = TStructuredPedigree::Create(fPedigree, true, useGraph, false);
    bool relationshipsError = false;
    structure->createRelationships(fPedigree, relationshipsError);
    fDrawn.emplace(fPedigree);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sym(i).col(), placed[i][0]) << i;
    EXPECT_EQ(fDrawn->linesThroughSymbolsAndTexts().listed, "");
    EXPECT_EQ(fDrawn->textsOverTexts().listed, "") << textTable();
}

} // namespace

std::vector<TClearCase> lineTableFamilies()
{
    return {std::begin(kFamilies), std::end(kFamilies)};
}

std::vector<TDistantCase> distantRelativesFamilies()
{
    return {std::begin(kDistantRelatives), std::end(kDistantRelatives)};
}
