// The automatic layout on small families: who stands in which row and in what order, the
// columns after centring, labels, deviations, spacing, graph output read back and families
// that cannot be placed.
#include "TDrawnLayout.h"
#include "TFamilyGenerator.h"
#include "TGeneratedPedigree.h"
#include "TLayoutFixture.h"
#include "TRecordingCanvas.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uPedigreeGraph.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

int person(TPedigree &pedigree, eSexes sex, int mum = -1, int dad = -1)
{
    TSymbol *symbol = pedigree.addSymbol();
    symbol->setSex(sex);
    symbol->setMumID(mum);
    symbol->setDadID(dad);
    return pedigree.numSymbols() - 1;
}
int man(TPedigree &pedigree, int mum = -1, int dad = -1)
{
    return person(pedigree, male, mum, dad);
}
int woman(TPedigree &pedigree, int mum = -1, int dad = -1)
{
    return person(pedigree, female, mum, dad);
}

// Father, mother, then their son and daughter.
void couple(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    man(p, mum, dad);
    woman(p, mum, dad);
}

// Grid units of 10 pixels, a horizontal separation of 6 and a vertical one of 12.
class AutoLayout : public LayoutFixture
{
protected:
    int man(int mum = -1, int dad = -1) { return ::man(fPedigree, mum, dad); }
    int woman(int mum = -1, int dad = -1) { return ::woman(fPedigree, mum, dad); }

    std::unique_ptr<TStructuredPedigree> layOut(bool useGraph = false)
    {
        fUsedGraph = useGraph;
        return TStructuredPedigree::Create(fPedigree, false, fUsedGraph, false);
    }
    std::vector<int> columns(const std::vector<int> &ids)
    {
        std::vector<int> result;
        for (int id : ids)
            result.push_back(sym(id).col());
        return result;
    }
    QString label(int id) { return sym(id).RomanNum(); }
    void useElevenPixelText()
    {
        for (TFont *font : {&fSettings.textFont(), &fSettings.headingFont()}) {
            font->Height = -11;
            font->PixelsPerInch = 254;
        }
    }

    // An empty program named "dot" in the folder, which the settings then offer as GraphViz.
    void offerAGraphProgram(const QTemporaryDir &folder)
    {
        ASSERT_TRUE(folder.isValid());
        QFile program(folder.filePath("dot"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        fSettings.getAnalysis(eaDot).setLocation(folder.path() + QDir::separator());
    }

    bool fUsedGraph = false;
};

// ---- who stands where ----

struct TRowCase
{
    const char *name;
    std::function<void(TPedigree &)> build;
    const char *rows; // ids of each generation, left to right
};

class AutoLayoutRows : public AutoLayout, public ::testing::WithParamInterface<TRowCase>
{
};

TEST_P(AutoLayoutRows, placesEveryoneInItsRowAndLabelsThem)
{
    GetParam().build(fPedigree);
    const auto structure = layOut();
    EXPECT_EQ(rows(*structure), GetParam().rows);
    // Centring moves people, never past a neighbour.
    for (int g = 0; g < structure->generationList().Count(); ++g) {
        const TIndList &row = structure->generationList().GetItems(g)->inds;
        for (int p = 1; p < row.Count(); ++p)
            EXPECT_LT(row.GetItems(p - 1)->X, row.GetItems(p)->X) << "generation " << g;
    }
    const TGenerationList &placed = structure->generationList();
    ASSERT_EQ(fPedigree.NumGenerations(), placed.Count());
    for (int g = 0; g < placed.Count(); ++g) {
        for (int p = 0; p < placed.GetItems(g)->inds.Count(); ++p) {
            const int id = placed.GetItems(g)->inds.GetItems(p)->ID;
            EXPECT_EQ(label(id), romanNumeral(g + 1) + QLatin1Char(':') + QString::number(p + 1))
                << "symbol " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families,
    AutoLayoutRows,
    ::testing::Values(
        TRowCase{"couple", couple, "0,1|2,3"},
        TRowCase{"oneParent",
                 [](TPedigree &p) {
                     const int mum = woman(p);
                     man(p, mum, -1);
                 },
                 "0|1"},
        // A daughter's first husband stands on her left, the second on her right.
        TRowCase{"womanWithTwoHusbands",
                 [](TPedigree &p) {
                     const int dad = man(p);
                     const int mum = woman(p);
                     const int wife = woman(p, mum, dad);
                     const int first = man(p);
                     const int second = man(p);
                     man(p, wife, first);
                     woman(p, wife, second);
                 },
                 "0,1|3,2,4|5,6"},
        // A son's first wife stands on his right, the second on his left, the third right
        // of the first.
        TRowCase{"sonWithThreeWives",
                 [](TPedigree &p) {
                     const int dad = man(p);
                     const int mum = woman(p);
                     const int son = man(p, mum, dad);
                     const int w1 = woman(p);
                     const int w2 = woman(p);
                     const int w3 = woman(p);
                     man(p, w1, son);
                     man(p, w2, son);
                     man(p, w3, son);
                 },
                 "0,1|4,2,3,5|6,7,8"},
        // A founder is placed couple by couple beside his placed self: the second wife goes
        // to the left end (the first changes sides with him), the third to the right end;
        // the second wife's child goes to the left end of the row below.
        TRowCase{"founderWithThreeWives",
                 [](TPedigree &p) {
                     const int founder = man(p);
                     const int w1 = woman(p);
                     const int w2 = woman(p);
                     const int w3 = woman(p);
                     man(p, w1, founder);
                     man(p, w2, founder);
                     man(p, w3, founder);
                 },
                 "2,1,0,3|5,4,6"},
        // A founding woman with three partners and one child by each: placed couple by couple,
        // each new partner at the left end (the lines to the farther ones pass below the
        // nearer men, clear of them and their names).
        TRowCase{"womanWithThreePartners",
                 [](TPedigree &p) {
                     const int wife = woman(p);
                     for (int k = 0; k < 3; ++k)
                         person(p, k % 2 ? female : male, wife, man(p));
                 },
                 "5,3,1,0|6,2,4"},
        // Cousins who marry: everyone stands once.
        TRowCase{"consanguineousLoop",
                 [](TPedigree &p) {
                     const int g0 = man(p);
                     const int g1 = woman(p);
                     const int son = man(p, g1, g0);
                     const int daughter = woman(p, g1, g0);
                     const int sonsWife = woman(p);
                     const int daughtersHusband = man(p);
                     const int cousinM = man(p, sonsWife, son);
                     const int cousinF = woman(p, daughter, daughtersHusband);
                     man(p, cousinF, cousinM);
                 },
                 "0,1|2,4,5,3|6,7|8"},
        // A son's wife from another founding couple: her parents are set above beside his,
        // her sister follows her, and the sister's husband, placed in a later pass, stands
        // on the sister's left with their child after the cousin.
        TRowCase{"marriedIntoAnotherFamily",
                 [](TPedigree &p) {
                     const int a1 = man(p);
                     const int a2 = woman(p);
                     const int b1 = man(p);
                     const int b2 = woman(p);
                     const int son = man(p, a2, a1);
                     const int wife = woman(p, b2, b1);
                     man(p, wife, son);
                     const int sister = woman(p, b2, b1);
                     const int husband = man(p);
                     woman(p, sister, husband);
                 },
                 "0,1,2,3|4,5,8,7|6,9"},
        TRowCase{"noIssueCouple",
                 [](TPedigree &p) {
                     const int wife = woman(p);
                     const int husband = man(p);
                     p.noIssueRelationshipList.Add(wife, husband, ptNormal);
                 },
                 "1,0"},
        // Someone without relatives joins the top row, after the couples.
        TRowCase{"isolated",
                 [](TPedigree &p) {
                     woman(p);
                     couple(p);
                 },
                 "1,2,0|3,4"},
        // A hidden child stands nowhere; a deleted mother is still placed as a parent.
        TRowCase{"hiddenAndDeleted",
                 [](TPedigree &p) {
                     couple(p);
                     p.getSymbol(1)->setDeleteSymbol(3);
                     p.getSymbol(3)->setVisible(false);
                 },
                 "0,1|2"},
        // A surrogate mother stands beside the couple, her child only once.
        TRowCase{"surrogate",
                 [](TPedigree &p) {
                     couple(p);
                     const int surrogate = woman(p);
                     auto arrangement =
                         std::make_unique<TFamAttributes>(p.getSymbol(surrogate), nullptr);
                     arrangement->setFamType(ptSurrogate);
                     arrangement->setPRSChildID(2);
                     p.famAttributes().add(std::move(arrangement));
                 },
                 "0,1,4|2,3"}),
    [](const ::testing::TestParamInfo<TRowCase> &info) { return std::string(info.param.name); });

// ---- twins and couples stay together ----

// A graph's plain output putting the individuals in these rows ("0,1|2,3"), each left to right.
QStringList plainRows(const char *rows)
{
    QStringList lines{QStringLiteral("graph 1 10 10")};
    const QStringList generations = QString::fromLatin1(rows).split(QLatin1Char('|'));
    for (int g = 0; g < generations.size(); ++g) {
        const QStringList ids = generations[g].split(QLatin1Char(','));
        for (int i = 0; i < ids.size(); ++i)
            lines << QStringLiteral("node %1 %2 %3")
                         .arg(ids[i])
                         .arg(i + 1)
                         .arg(generations.size() - g);
    }
    lines << QStringLiteral("stop");
    return lines;
}

// Children of one birth: identical twins when two, triplets and more when more.
void sameBirth(TPedigree &p, std::initializer_list<int> children)
{
    for (int child : children) {
        p.getSymbol(child)->setPregnancyNum(*children.begin());
        p.getSymbol(child)->setPregnancyType(children.size() == 2 ? Identical_Twin : Triplets_Etc);
    }
}

// Twin sons 2 and 4 of father 0 and mother 1, their brother 3 born between them.
void twinsWithABrotherBornBetween(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int twin = man(p, mum, dad);
    man(p, mum, dad);
    sameBirth(p, {twin, man(p, mum, dad)});
}

// Parents 0 and 1, their daughter 2 and son 3, her husband 4 and their daughter 5; returns the
// husband.
int marriedDaughterWithABrother(TPedigree &p)
{
    const int dad = man(p);
    const int mum = woman(p);
    const int daughter = woman(p, mum, dad);
    man(p, mum, dad);
    const int husband = man(p);
    woman(p, daughter, husband);
    return husband;
}

struct TTogetherCase
{
    const char *name;
    std::function<void(TPedigree &)> build;
    const char *graph; // the rows a graph gives, null for the built-in layout
    const char *rows;  // the rows laid out
};

class AutoLayoutTogether : public AutoLayout, public ::testing::WithParamInterface<TTogetherCase>
{
};

TEST_P(AutoLayoutTogether, keepsTwinsNextToEachOtherAndPartnersSideBySide)
{
    GetParam().build(fPedigree);
    for (int i = 0; i < fPedigree.numSymbols(); ++i)
        sym(i).setFirstName(QStringLiteral("Name%1").arg(i));
    useElevenPixelText();
    std::optional<TFreshInstance<TStructuredPedigree::TPlainLayoutSource>> graph;
    QTemporaryDir folder;
    if (GetParam().graph) {
        // Someone with two partners asks for the graph program only where one is at hand.
        ASSERT_NO_FATAL_FAILURE(offerAGraphProgram(folder));
        const QStringList plain = plainRows(GetParam().graph);
        graph.emplace(TStructuredPedigree::TPlainLayoutSource{
            [plain](TStructuredPedigree &) { return plain; }});
    }
    const auto structure = layOut(GetParam().graph != nullptr);
    EXPECT_EQ(fUsedGraph, GetParam().graph != nullptr);
    EXPECT_EQ(rows(*structure).toStdString(), GetParam().rows);

    bool relationshipsError = false;
    structure->createRelationships(fPedigree, relationshipsError);
    ASSERT_FALSE(relationshipsError);
    EXPECT_EQ(TDrawnLayout(fPedigree).linesThroughSymbolsAndTexts().listed, "");
}

INSTANTIATE_TEST_SUITE_P(
    Families,
    AutoLayoutTogether,
    ::testing::Values(
        // The second twin was born after a brother: the twins stand together all the same.
        TTogetherCase{"twinsBornApart", twinsWithABrotherBornBetween, nullptr, "0,1|2,4,3"},
        // Each twin's husband stands on the outside, their children below in the same order.
        TTogetherCase{"twinDaughtersWithHusbands",
                      [](TPedigree &p) {
                          const int dad = man(p);
                          const int mum = woman(p);
                          const int first = woman(p, mum, dad);
                          const int second = woman(p, mum, dad);
                          sameBirth(p, {first, second});
                          const int firstHusband = man(p);
                          const int secondHusband = man(p);
                          man(p, first, firstHusband);
                          woman(p, second, secondHusband);
                      },
                      nullptr,
                      "0,1|4,2,3,5|6,7"},
        // Triplets with a sister born between the first two.
        TTogetherCase{"tripletsAndASister",
                      [](TPedigree &p) {
                          const int dad = man(p);
                          const int mum = woman(p);
                          const int first = woman(p, mum, dad);
                          woman(p, mum, dad);
                          const int second = woman(p, mum, dad);
                          sameBirth(p, {first, second, woman(p, mum, dad)});
                      },
                      nullptr,
                      "0,1|2,4,5,3"},
        TTogetherCase{"twinsApartInAGraph", twinsWithABrotherBornBetween, "0,1|2,3,4", "0,1|2,4,3"},
        // A graph puts her brother between a woman and her husband: he joins her.
        TTogetherCase{"partnersApartInAGraph",
                      [](TPedigree &p) { marriedDaughterWithABrother(p); },
                      "0,1|2,3,4|5",
                      "0,1|2,4,3|5"},
        // A graph puts her brother between a woman and her husband, who has a second wife on
        // his other side: she joins him on the side the second wife leaves free.
        TTogetherCase{"partnerWithASecondWifeApartInAGraph",
                      [](TPedigree &p) {
                          const int husband = marriedDaughterWithABrother(p);
                          man(p, woman(p), husband);
                      },
                      "0,1|2,3,4,6|5,7",
                      "0,1|3,2,4,6|5,7"},
        // A twin's wife between the twins: the twin and his wife change sides.
        TTogetherCase{"twinsWifeBetweenThemInAGraph",
                      [](TPedigree &p) {
                          const int dad = man(p);
                          const int mum = woman(p);
                          const int first = man(p, mum, dad);
                          const int second = man(p, mum, dad);
                          sameBirth(p, {first, second});
                          const int wife = woman(p);
                          man(p, wife, second);
                      },
                      "0,1|2,4,3|5",
                      "0,1|2,3,4|5"}),
    [](const ::testing::TestParamInfo<TTogetherCase> &info) {
        return std::string(info.param.name);
    });

// ---- columns ----

TEST_F(AutoLayout, centresEachSibshipUnderItsParents)
{
    const int dad = man();
    const int mum = woman();
    const int wife = woman(mum, dad);
    const int first = man();
    const int second = man();
    const int kid1 = man(wife, first);
    const int kid2 = woman(wife, second);
    ASSERT_EQ(fSettings.HorizontalSeparation(), 6);
    const auto structure = layOut();

    // Each child under the middle of its parents; the grandparents over the daughter.
    EXPECT_EQ(columns({dad, mum}), (std::vector<int>{9, 15}));
    EXPECT_EQ(columns({first, wife, second}), (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(columns({kid1, kid2}), (std::vector<int>{9, 15}));
    const int vs = fSettings.VerticalSeparation();
    EXPECT_EQ(fPedigree.getSymbol(kid1)->row(), vs / 2 + 2 * vs);
    EXPECT_FALSE(fUsedGraph);
}

TEST_F(AutoLayout, coupleWithTwoChildrenStandsEvenlyWithLabels)
{
    couple(fPedigree);
    const auto structure = layOut();
    const int hs = fSettings.HorizontalSeparation();
    const int vs = fSettings.VerticalSeparation();
    EXPECT_EQ(columns({0, 1, 2, 3}), (std::vector<int>{hs, 2 * hs, hs, 2 * hs}));
    EXPECT_EQ(fPedigree.getSymbol(0)->row(), vs / 2);
    EXPECT_EQ(fPedigree.getSymbol(3)->row(), vs / 2 + vs);
    EXPECT_EQ(label(0), "I:1");
    EXPECT_EQ(label(1), "I:2");
    EXPECT_EQ(label(2), "II:1");
    EXPECT_EQ(label(3), "II:2");
    // The relation list is left filled for the editing that follows.
    EXPECT_EQ(indRelsList().getIndRel(3)->GenPos, 1);
    EXPECT_EQ(indRelsList().getIndRel(3)->ChildFamilyID, 0);
    EXPECT_TRUE(indRelsList().getIndRel(0)->HasChildren);
}

TEST_F(AutoLayout, generationDeviationLowersItsGenerationAndThoseBelow)
{
    const int dad = man();
    const int mum = woman();
    const int son = man(mum, dad);
    const int wife = woman();
    const int grandchild = woman(wife, son);
    fPedigree.GenerationDeviationPairs().push_back(
        std::make_unique<TGenerationDeviationPair>(son, 20));
    const auto structure = layOut();
    const int vs = fSettings.VerticalSeparation();
    EXPECT_EQ(fPedigree.getSymbol(dad)->row(), vs / 2);
    EXPECT_EQ(fPedigree.getSymbol(wife)->row(), vs / 2 + vs + 20);
    EXPECT_EQ(fPedigree.getSymbol(grandchild)->row(), vs / 2 + 2 * vs + 20);
}

TEST_F(AutoLayout, proportionalSpacingWidensForAPartnershipTextAndKeepsColumnsEven)
{
    fSettings.setPropSpacing(true);
    const int wife = woman();
    const int husband = man();
    const int other = woman();
    fPedigree.noIssueRelationshipList.Add(wife, husband, ptNormal);
    const int units = fSettings.SeparationUnits();
    const int textWidth = 37 * units / 10; // wide enough to beat the separation
    {
        auto entry = std::make_unique<TFamAttributes>(fPedigree.getSymbol(wife),
                                                      fPedigree.getSymbol(husband));
        entry->setStrWidth(textWidth);
        fPedigree.famAttributes().add(std::move(entry));
    }
    const auto structure = layOut();
    ASSERT_EQ(rows(*structure), "1,0,2"); // husband, wife, the other
    int gap = textWidth * 10 / units + 5;
    gap += gap % 2;
    const int hs = fSettings.HorizontalSeparation();
    EXPECT_EQ(columns({husband, wife, other}), (std::vector<int>{hs, hs + gap, hs + gap + hs}));
    for (int id : {husband, wife, other})
        EXPECT_EQ(fPedigree.getSymbol(id)->col() % 2, 0);
}

TEST_F(AutoLayout, proportionalSpacingWidensForLongNames)
{
    fSettings.setPropSpacing(true);
    TRecordingCanvas canvas;
    fPedigree.boxCanvas = &canvas;
    for (int i = 0; i < 3; ++i)
        woman();
    sym(1).setFirstName("Maximiliana-Wilhelmina Theodora");
    const auto structure = layOut();
    fPedigree.boxCanvas = nullptr;

    const std::vector<int> at = columns({0, 1, 2});
    EXPECT_GT(sym(1).strWidth(), 0);
    EXPECT_GT(at[1] - at[0], 6);
    EXPECT_GT(at[2] - at[1], 6);
    for (int x : at)
        EXPECT_EQ(x % 2, 0) << x;
}

// The room the sibship line over the children needs below their mother's texts is measured in
// each placing of the same layout: after her comment grew, a placing lowers the children as far
// as a fresh layout does, with or without the proportional spacing that measured the texts the
// first time.
TEST_F(AutoLayout, eachPlacingMakesRoomBelowTheTextsAsTheyStandThen)
{
    for (const bool proportional : {true, false}) {
        SCOPED_TRACE(proportional ? "spaced proportionally" : "spaced evenly");
        fPedigree.FreeObjects();
        fSettings.setPropSpacing(true);
        fSettings.setShowComment(true);
        TRecordingCanvas canvas;
        fPedigree.boxCanvas = &canvas;
        couple(fPedigree); // father, mother, son, daughter
        const int mother = 1;
        const int son = 2;
        const auto structure = layOut();
        const int before = sym(son).row();

        fSettings.setPropSpacing(proportional);
        sym(mother).setComment({QStringLiteral("Breast ca 41"),
                                QStringLiteral("Ovary ca 43"),
                                QStringLiteral("Colon ca 50"),
                                QStringLiteral("Bowel polyps"),
                                QStringLiteral("Thyroid nodule"),
                                QStringLiteral("Melanoma 60"),
                                QStringLiteral("Lymphoma 62"),
                                QStringLiteral("Renal cyst")});
        structure->setIndividualPositions(true, false, 0, -1, -1);
        const int placedAgain = sym(son).row();
        const auto fresh = layOut();
        fPedigree.boxCanvas = nullptr;

        EXPECT_GT(placedAgain, before);
        EXPECT_EQ(placedAgain, sym(son).row());
    }
}

// Seeded families with cousin marriages: everyone shown is placed, once in a row, and the
// centring (its pull-backs below a partner's family included) keeps every row in order.
TEST_F(AutoLayout, generatedFamiliesArePlacedWholeAndKeepTheirOrder)
{
    for (std::uint32_t seed : {150u, 7u, 2026u}) {
        SCOPED_TRACE(seed);
        fPedigree.FreeObjects();
        ASSERT_EQ(fPedigree.numSymbols(), 0);
        const TMemoryFamily family = TFamilyGenerator::smallCousinFamily(seed);
        for (const TMemoryFamily::TPerson &one : family.persons())
            person(fPedigree, one.male ? male : female, one.mother, one.father);
        const auto structure = layOut();

        std::vector<int> places(std::size_t(fPedigree.numSymbols()), 0);
        const TGenerationList &generations = structure->generationList();
        for (int g = 0; g < generations.Count(); ++g) {
            const TIndList &row = generations.GetItems(g)->inds;
            for (int p = 0; p < row.Count(); ++p) {
                ++places[std::size_t(row.GetItems(p)->ID)];
                if (p > 0) {
                    EXPECT_LT(row.GetItems(p - 1)->X, row.GetItems(p)->X) << "generation " << g;
                }
            }
        }
        for (int i = 0; i < fPedigree.numSymbols(); ++i)
            EXPECT_GE(places[std::size_t(i)], 1) << "symbol " << i;
    }
}

// A deep family full of cousin marriages (80 generations, a cousin marriage in most, 225 men
// with a second partner): sibships stand among each other, and centring by moving the ends of
// rows ran away there beyond 32 bits. Every column now stays within the width the rows need,
// every row in order.
TEST_F(AutoLayout, aDeepFamilyWithManyLoopsStaysWithinItsWidth)
{
    TPedigreeGenerator::fillDeepCousinFamily(fPedigree, 20261213u);
    const int n = fPedigree.numSymbols();
    int cousinMarriages = 0;
    std::map<const TSymbol *, int> partnerships;
    for (int r = 0; r < fPedigree.numRelationships(); ++r) {
        const TRelationship *relationship = fPedigree.getRelationship(r);
        cousinMarriages += relationship->Consanguineous();
        ++partnerships[relationship->Dad()];
    }
    const auto twoPartners = std::count_if(
        partnerships.begin(), partnerships.end(), [](const auto &p) { return p.second >= 2; });
    ASSERT_GT(n, 2200);
    ASSERT_GE(cousinMarriages, 60);
    ASSERT_GE(twoPartners, 200);

    const auto structure = layOut();
    const TGenerationList &generations = structure->generationList();
    EXPECT_GE(generations.Count(), 80);
    int widest = 0;
    std::vector<int> places(std::size_t(n), 0);
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            ++places[std::size_t(row.GetItems(p)->ID)];
            widest = std::max(widest, row.GetItems(p)->X);
            EXPECT_GT(row.GetItems(p)->X, 0);
            if (p > 0) {
                EXPECT_LT(row.GetItems(p - 1)->X, row.GetItems(p)->X) << "generation " << g;
            }
        }
    }
    // Two horizontal separations per individual at the most.
    EXPECT_LE(widest, 2 * 6 * (n + 1));
    for (int i = 0; i < n; ++i)
        EXPECT_GE(places[std::size_t(i)], 1) << "symbol " << i;
}

// An uncle who marries his niece is reached from his parents and from hers: he, his wife and
// their child each stand in one row, the child below both parents, and the couple side by
// side.
TEST_F(AutoLayout, anUncleMarriedToHisNieceStandsInOneRowBesideHer)
{
    const int grandfather = man();
    const int grandmother = woman();
    const int uncle = man(grandmother, grandfather);
    const int mother = woman(grandmother, grandfather);
    const int father = man();
    const int niece = woman(mother, father);
    const int child = man(niece, uncle);
    const auto structure = layOut();
    ASSERT_FALSE(fUsedGraph);

    const TGenerationList &generations = structure->generationList();
    std::map<int, std::vector<int>> rowsOf;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p)
            rowsOf[row.GetItems(p)->ID].push_back(g);
    }
    for (int id : {grandfather, grandmother, uncle, mother, father, niece, child})
        EXPECT_EQ(rowsOf[id].size(), 1u)
            << "symbol " << id << " in " << rows(*structure).toStdString();
    EXPECT_GT(sym(child).row(), sym(uncle).row());
    EXPECT_GT(sym(child).row(), sym(niece).row());
    EXPECT_GT(sym(niece).row(), sym(mother).row());
    // Side by side: nobody of their row stands between them.
    if (sym(uncle).row() == sym(niece).row()) {
        const int left = std::min(sym(uncle).col(), sym(niece).col());
        const int right = std::max(sym(uncle).col(), sym(niece).col());
        const TIndList &row = generations.GetItems(rowsOf[uncle].front())->inds;
        for (int p = 0; p < row.Count(); ++p) {
            const TSymbol &between = sym(row.GetItems(p)->ID);
            EXPECT_FALSE(between.col() > left && between.col() < right)
                << "symbol " << row.GetItems(p)->ID << " stands between the partners";
        }
        EXPECT_GE(right - left, fSettings.HorizontalSeparation());
    }
}

// ---- sibship lines in families with loops ----

// A generated family of the kinship tests as individuals of the pedigree, each named.
void fromMemory(TPedigree &p, const TMemoryFamily &family)
{
    for (const TMemoryFamily::TPerson &one : family.persons()) {
        const int id = person(p, one.male ? male : female, one.mother, one.father);
        p.getSymbol(id)->setFirstName(QStringLiteral("Name%1").arg(id));
    }
}

/** A drawn sibship line: its row (its children's top), height and extent. */
struct TSibshipLine
{
    int relationship;
    int row;
    int y;
    int left;
    int right;
};

std::vector<TSibshipLine> sibshipLines(const TPedigree &pedigree)
{
    std::vector<TSibshipLine> lines;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &relationship = *pedigree.getRelationship(r);
        for (int i = 0; i < relationship.numLines(); ++i) {
            const TLine &line = *relationship.getLine(i);
            if (line.lineRelationshipType() == rlSib)
                lines.push_back({r,
                                 relationship.sibRight().Y,
                                 line.y0(),
                                 std::min(line.x0(), line.x1()),
                                 std::max(line.x0(), line.x1())});
        }
    }
    return lines;
}

// Pairs of sibship lines drawn with the pen's width whose pixels meet ("3 and 7 at y 410").
std::string sibshipLinesSharingPixels(const std::vector<TSibshipLine> &lines, int pen)
{
    QStringList found;
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size() && found.size() < 20; ++b) {
            const TSibshipLine &one = lines[a];
            const TSibshipLine &other = lines[b];
            if (std::abs(one.y - other.y) < pen && one.left <= other.right + pen
                && other.left <= one.right + pen)
                found << QStringLiteral("%1 and %2 at y %3")
                             .arg(one.relationship)
                             .arg(other.relationship)
                             .arg(one.y);
        }
    return found.join(QLatin1Char('\n')).toStdString();
}

// Whether two sibships of one row reach over each other: what packing their row makes.
bool sibshipsOfARowOverlap(const std::vector<TSibshipLine> &lines)
{
    for (std::size_t a = 0; a < lines.size(); ++a)
        for (std::size_t b = a + 1; b < lines.size(); ++b)
            if (lines[a].row == lines[b].row && lines[a].left < lines[b].right
                && lines[b].left < lines[a].right)
                return true;
    return false;
}

struct TLoopCase
{
    const char *name;
    std::function<void(TPedigree &)> build;
};

const TLoopCase kCousinsMarryInEveryGeneration{"cousinsMarryInEveryGeneration", [](TPedigree &p) {
                                                   TFamilyPlan plan;
                                                   plan.seed = 35;
                                                   plan.persons = 200;
                                                   plan.generations = 6;
                                                   plan.cousinMarriagesPerGeneration = 3;
                                                   fromMemory(p, TFamilyGenerator::generate(plan));
                                               }};
const TLoopCase kALongLineOfDescent{
    "aLongLineOfDescent",
    [](TPedigree &p) { fromMemory(p, TFamilyGenerator::deepCousinFamily(1213, 14, 18)); }};
const TLoopCase kSecondPartnersAndTwins{"secondPartnersAndTwins", [](TPedigree &p) {
                                            TPedigreeGenerator::fill(
                                                p, TPedigreeGenerator::plan(300, 20261212));
                                        }};
const TLoopCase kCousinsOfThreeDegrees{
    "cousinsOfThreeDegrees",
    [](TPedigree &p) { fromMemory(p, TFamilyGenerator::deepFamilyOfManyLoops(62, 12, 24)); }};
const TLoopCase kAThousand{"aThousand", [](TPedigree &p) {
                               TPedigreeGenerator::fill(p,
                                                        TPedigreeGenerator::plan(1000, 20261212));
                           }};

class AutoLayoutLoops : public AutoLayout, public ::testing::WithParamInterface<TLoopCase>
{
};

// Families whose cousin marriages make sibships stand among each other: each sibship line of
// a row keeps its own pixels, and no line passes through a symbol or its name.
TEST_P(AutoLayoutLoops, keepsSibshipLinesApartAndLinesClearOfSymbolsAndNames)
{
    GetParam().build(fPedigree);
    useElevenPixelText();
    const auto structure = layOut();
    ASSERT_FALSE(fUsedGraph);
    bool relationshipsError = false;
    structure->createRelationships(fPedigree, relationshipsError);
    ASSERT_FALSE(relationshipsError);
    const TDrawnLayout drawn(fPedigree);

    const std::vector<TSibshipLine> lines = sibshipLines(fPedigree);
    EXPECT_TRUE(sibshipsOfARowOverlap(lines));
    EXPECT_EQ(sibshipLinesSharingPixels(lines, fSettings.relLineWidth()), "");
    EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "");
}

class AutoLayoutLoopsByGraph : public AutoLayoutLoops
{
};

// The loop-heavy families laid out by GraphViz's dot, where it is installed: its rows go
// through the same placing, so the same holds.
TEST_P(AutoLayoutLoopsByGraph, keepsLinesApartAndClearOfSymbolsWhenGraphVizLaysOut)
{
    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        GTEST_SKIP() << "GraphViz's dot is not installed";
    fSettings.getAnalysis(eaDot).setLocation(QFileInfo(dot).absolutePath() + QDir::separator());
    const TFreshInstance<TStructuredPedigree::TPlainLayoutSource> graph(
        TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
    GetParam().build(fPedigree);
    useElevenPixelText();
    const auto structure = layOut(true);
    ASSERT_TRUE(fUsedGraph) << lastLayoutDotFailure().reason.toStdString();
    bool relationshipsError = false;
    structure->createRelationships(fPedigree, relationshipsError);
    ASSERT_FALSE(relationshipsError);
    const TDrawnLayout drawn(fPedigree);

    const std::vector<TSibshipLine> lines = sibshipLines(fPedigree);
    EXPECT_EQ(sibshipLinesSharingPixels(lines, fSettings.relLineWidth()), "");
    EXPECT_EQ(drawn.linesThroughSymbolsAndTexts().listed, "");
}

class AutoLayoutCompact : public AutoLayoutLoops
{
};

// Deep families knotted by cousin marriages, some across two generations, and several
// partners: the built-in layout keeps each sibship line to its own pixels, draws no wider than
// GraphViz's rows placed the same way (where dot is installed), and no taller than two row
// pitches for each of its rows (sibship lines share levels where they do not overlap).
TEST_P(AutoLayoutCompact, isNoWiderThanGraphVizsNorTallerThanTwiceItsRows)
{
    GetParam().build(fPedigree);
    useElevenPixelText();
    // Without kinship labels: related partners side by side get room for theirs, and GraphViz
    // seldom stands them side by side, so the labels would weigh in the comparison and not the
    // rows' order.
    fSettings.setDrawingControls(fSettings.DrawingControls().exclude(dcShowKinship));
    const auto builtIn = layOut();
    ASSERT_FALSE(fUsedGraph);
    const TSymbolExtent own = symbolExtent(fPedigree);
    const int rows = builtIn->generationList().Count();
    EXPECT_LE(own.height(), 2 * rows * fSettings.VerticalSeparation());
    bool relationshipsError = false;
    builtIn->createRelationships(fPedigree, relationshipsError);
    ASSERT_FALSE(relationshipsError);
    const TDrawnLayout drawn(fPedigree);
    EXPECT_EQ(sibshipLinesSharingPixels(sibshipLines(fPedigree), fSettings.relLineWidth()), "");

    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        GTEST_SKIP() << "GraphViz's dot is not installed";
    fSettings.getAnalysis(eaDot).setLocation(QFileInfo(dot).absolutePath() + QDir::separator());

    const TFreshInstance<TStructuredPedigree::TPlainLayoutSource> graph(
        TStructuredPedigree::TPlainLayoutSource{graphLayoutPlainList});
    layOut(true);
    ASSERT_TRUE(fUsedGraph) << lastLayoutDotFailure().reason.toStdString();
    EXPECT_LE(own.width(), symbolExtent(fPedigree).width());
}

INSTANTIATE_TEST_SUITE_P(
    Families,
    AutoLayoutLoops,
    ::testing::Values(kCousinsMarryInEveryGeneration,
                      kALongLineOfDescent,
                      kSecondPartnersAndTwins,
                      kAThousand),
    [](const ::testing::TestParamInfo<TLoopCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Families,
                         AutoLayoutLoopsByGraph,
                         ::testing::Values(kCousinsMarryInEveryGeneration,
                                           kALongLineOfDescent,
                                           kSecondPartnersAndTwins,
                                           kAThousand),
                         [](const ::testing::TestParamInfo<TLoopCase> &info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Families,
                         AutoLayoutCompact,
                         ::testing::Values(kCousinsMarryInEveryGeneration,
                                           kALongLineOfDescent,
                                           kSecondPartnersAndTwins,
                                           kCousinsOfThreeDegrees,
                                           kAThousand),
                         [](const ::testing::TestParamInfo<TLoopCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- when nothing can be placed ----

TEST_F(AutoLayout, familiesWithoutAPlaceableParentEndTheLayout)
{
    // Each is the other's mother: neither family has a founder to start from.
    const int a = woman();
    const int b = woman(a);
    fPedigree.getSymbol(a)->setMumID(b);
    couple(fPedigree);
    fPedigree.getSymbol(a)->setCol(77);

    const auto structure = layOut();
    EXPECT_EQ(rows(*structure), "2,3|4,5");
    EXPECT_EQ(fPedigree.getSymbol(a)->col(), 77);
    EXPECT_TRUE(label(a).isEmpty());
}

// ---- graph output ----

const QStringList kPlain = {
    "graph 1 3 3",
    "node 0 0.5 2.5 0.75 0.5 0 solid box black lightgrey",
    "node m1_0 1 2.5 0.1 0.1 \"\" solid point black black",
    "node 1 1.5 2.5 0.75 0.5 1 solid ellipse black lightgrey",
    "node 3 1.5 1.5 0.75 0.5 3 solid box black lightgrey",
    "node 2 0.5 1.5 0.75 0.5 2 solid ellipse black lightgrey",
    "node 4 2 0 0.75 0.5 4 solid box black lightgrey",
    "node x 1 1 0.5 0.5",
    "node 3,5 1 1 0.5 0.5",
    "edge 0 m1_0 2 0.5 2.5 1 2.5 solid black",
    "stop",
};

TEST_F(AutoLayout, readsRowsFromAGraphsPlainOutput)
{
    couple(fPedigree);
    woman();
    TStructuredPedigree structure(fPedigree);
    structure.readPlainLayout(kPlain);

    // Marriage nodes, nodes on the line y = 0 and lines that name no person are passed over.
    EXPECT_EQ(rows(structure), "0,1|2,3");
    const int hs = fSettings.HorizontalSeparation();
    const int vs = fSettings.VerticalSeparation();
    EXPECT_EQ(columns({0, 1, 2, 3}), (std::vector<int>{hs, 2 * hs, hs, 2 * hs}));
    EXPECT_EQ(fPedigree.getSymbol(0)->row(), 2 * vs);
    EXPECT_EQ(fPedigree.getSymbol(3)->row(), 3 * vs);
}

TEST_F(AutoLayout, aGraphIsUsedWhenItAnswersAndTheBuiltInLayoutOtherwise)
{
    // A man with two wives asks for the graph program when it is at hand.
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(offerAGraphProgram(folder));
    ASSERT_TRUE(fSettings.getAnalysis(eaDot).isAvailable());

    const int husband = man();
    const int w1 = woman();
    const int w2 = woman();
    man(w1, husband);
    woman(w2, husband);

    // No graph came back: the family is still laid out.
    auto structure = layOut(false);
    EXPECT_FALSE(fUsedGraph);
    EXPECT_EQ(rows(*structure), "2,1,0|4,3");

    int asked = 0;
    TFreshInstance<TStructuredPedigree::TPlainLayoutSource> graph(
        TStructuredPedigree::TPlainLayoutSource{[&asked](TStructuredPedigree &) {
            ++asked;
            return QStringList{"graph 1 3 3",
                               "node 0 1 2.5",
                               "node 1 0 2.5",
                               "node 2 2 2.5",
                               "node 3 0.5 1.5",
                               "node 4 1.5 1.5",
                               "stop"};
        }});
    structure = layOut(false);
    EXPECT_TRUE(fUsedGraph);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(*structure), "1,0,2|3,4");
    EXPECT_EQ(label(2), "I:3");
}

TEST_F(AutoLayout, withoutSeveralPartnersTheCallersChoiceStands)
{
    couple(fPedigree);
    int asked = 0;
    TFreshInstance<TStructuredPedigree::TPlainLayoutSource> graph(
        TStructuredPedigree::TPlainLayoutSource{[&asked](TStructuredPedigree &) {
            ++asked;
            return QStringList();
        }});
    layOut(false);
    EXPECT_EQ(asked, 0);
    // Asked for and silent: the built-in layout places the family.
    const auto structure = layOut(true);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fUsedGraph);
    EXPECT_EQ(rows(*structure), "0,1|2,3");
}

TEST_F(AutoLayout, storedPositionsAreKeptUnlessAGraphIsAskedFor)
{
    couple(fPedigree);
    // Stored the other way round: the mother left of the father.
    const int at[4][2] = {{300, 100}, {100, 100}, {100, 400}, {300, 400}};
    for (int i = 0; i < 4; ++i) {
        fPedigree.getSymbol(i)->setPX(at[i][0]);
        fPedigree.getSymbol(i)->setPY(at[i][1]);
    }
    fPedigree.setPositionsSetOnInput(true);
    auto structure = layOut(false);
    EXPECT_EQ(rows(*structure), "1,0|2,3");
    EXPECT_EQ(fPedigree.getSymbol(0)->pX(), 300);
}

} // namespace
