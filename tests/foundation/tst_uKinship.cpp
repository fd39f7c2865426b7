/*
 * Checks kinship coefficients, relationship degrees, ancestry and consanguinity against values
 * worked out by hand, against a second algorithm, and on families whose parent links run in a
 * circle. Small builder functions make in-memory families in which an individual is known by its
 * list index, and the enums give those indices names. Tables pair a family with two indices and
 * the expected answers, and gtest makes one test of each row. The circle tests also watch the
 * scripted presenter, whose answers are queued before the call that shows a warning.
 */
#include "TFamilyGenerator.h"
#include "TScriptedPresenter.h"
#include "foundation/uKinship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Three generations: two siblings' children marry (first cousins) and have a child.
enum ThreeGenerations : int {
    // The values are list indices, given by the order of the add calls in threeGenerations(), so
    // both must change together. The list has 12 individuals, and the row indexPastTheEnd uses 12
    // as the first index outside it; a thirteenth person would make that index valid.
    Grandfather,
    Grandmother,
    Son,
    Daughter,
    SonsWife,
    DaughtersHusband,
    SonsSon,
    DaughtersDaughter,
    SecondHusband,
    HalfSister,
    CousinsChild,
    FatherlessChild,
};

TMemoryFamily threeGenerations()
{
    TMemoryFamily f;
    f.addMale();
    f.addFemale();
    // The mother is passed first and the father second; -1 stands for an unknown parent.
    f.addMale(Grandmother, Grandfather);
    f.addFemale(Grandmother, Grandfather);
    f.addFemale();
    f.addMale();
    f.addMale(SonsWife, Son);
    f.addFemale(Daughter, DaughtersHusband);
    f.addMale();
    // Daughter has children by two men, so HalfSister and DaughtersDaughter share only her: a
    // quarter of Daughter's 1/2 with herself gives 1/8.
    f.addFemale(Daughter, SecondHusband);
    f.addFemale(DaughtersDaughter, SonsSon);
    f.addMale(Daughter, -1);
    return f;
}

// Identical twins with parents and children; twins without parents, identical or not.
enum Twins : int {
    // These too are list indices and must follow the order of the add calls in twins().
    Father,
    Mother,
    TwinA,
    TwinB,
    Brother,
    WifeA,
    ChildA,
    WifeB,
    ChildB,
    ParentlessTwin1,
    ParentlessTwin2,
    FraternalTwin1,
    FraternalTwin2,
    ChildOfParentlessTwin,
    ChildOfFraternalTwin,
};

TMemoryFamily twins()
{
    TMemoryFamily f;
    f.addMale();
    f.addFemale();
    f.addMale(Mother, Father);
    f.addMale(Mother, Father);
    f.addMale(Mother, Father);
    f.addFemale();
    f.addFemale(WifeA, TwinA);
    f.addFemale();
    f.addMale(WifeB, TwinB);
    // These four have no parents, so nothing but a twin link can relate them to each other.
    f.addMale();
    f.addMale();
    f.addMale();
    f.addMale();
    f.addFemale(-1, ParentlessTwin1);
    f.addFemale(-1, FraternalTwin1);
    // The links name indices, so they follow the additions. The last argument tells identical from
    // fraternal: identical twins count as one person, 1/2 with each other even without parents,
    // while the fraternal pair without parents stays at 0.
    f.setTwins(TwinA, TwinB, true);
    f.setTwins(ParentlessTwin1, ParentlessTwin2, true);
    f.setTwins(FraternalTwin1, FraternalTwin2, false);
    return f;
}

// Links that point outside the list count as missing.
TMemoryFamily linksOutsideTheList()
{
    TMemoryFamily f;
    f.addMale();
    // Neither -5 nor 999 is an index in this list of three, so 1 has to behave like a founder: 1/2
    // with himself and 0 with individual 0.
    f.addMale(-5, 999);
    f.addFemale(-1, 1);
    // Marked as identical as well, so that the twin rule would apply if the index were accepted.
    // It has to be ignored, which leaves 1 and his daughter 2 at 1/4.
    f.person(1).twin = 777;
    f.person(1).identicalTwin = true;
    return f;
}

// The family is given as a function, so each test builds its own. The degree follows the halvings
// of the coefficient: 1/2 is 1, 1/4 is 2, 1/16 is 4. Inbred values in between go to the nearest
// step, 17/32 to 1 and 9/32 to 2, and a coefficient of 0 is expected as degree 40.
struct KinshipCase
{
    const char *name;
    TMemoryFamily (*family)();
    int a;
    int b;
    double coefficient;
    int degree;
};

// gtest finds this overload by its argument type and shows the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const KinshipCase &c, std::ostream *os)
{
    *os << c.name;
}

// Worked values: the parents of CousinsChild share 1/16, so it has (1 + 1/16) / 2 = 17/32 with
// itself and (1/2 + 1/16) / 2 = 9/32 with its father SonsSon. Children of identical twins come out
// like half siblings, a quarter of the twins' 1/2, which is 1/8.
const KinshipCase kKinshipCases[] = {
    {"self", threeGenerations, Son, Son, 1.0 / 2, 1},
    {"parentAndChild", threeGenerations, Grandfather, Son, 1.0 / 4, 2},
    {"childAndParent", threeGenerations, SonsSon, Son, 1.0 / 4, 2},
    {"fullSiblings", threeGenerations, Son, Daughter, 1.0 / 4, 2},
    {"grandparent", threeGenerations, Grandmother, SonsSon, 1.0 / 8, 3},
    {"halfSiblings", threeGenerations, DaughtersDaughter, HalfSister, 1.0 / 8, 3},
    {"auntAndNephew", threeGenerations, Daughter, SonsSon, 1.0 / 8, 3},
    {"firstCousins", threeGenerations, SonsSon, DaughtersDaughter, 1.0 / 16, 4},
    {"unrelatedSpouses", threeGenerations, SonsWife, DaughtersHusband, 0.0, 40},
    {"inbredChildWithItself", threeGenerations, CousinsChild, CousinsChild, 17.0 / 32, 1},
    {"inbredChildWithParent", threeGenerations, CousinsChild, SonsSon, 9.0 / 32, 2},
    {"inbredChildWithGreatGrandparent", threeGenerations, Grandfather, CousinsChild, 1.0 / 8, 3},
    {"fatherUnknownHalfSibling", threeGenerations, FatherlessChild, DaughtersDaughter, 1.0 / 8, 3},
    {"fatherUnknownWithItself", threeGenerations, FatherlessChild, FatherlessChild, 1.0 / 2, 1},
    {"negativeIndex", threeGenerations, -1, Son, 0.0, 40},
    {"indexPastTheEnd", threeGenerations, Son, 12, 0.0, 40},
    {"sameIndexOutOfRange", threeGenerations, 99, 99, 0.0, 40},
    {"identicalTwins", twins, TwinA, TwinB, 1.0 / 2, 1},
    {"identicalTwinsWithoutParents", twins, ParentlessTwin1, ParentlessTwin2, 1.0 / 2, 1},
    {"fraternalTwinsWithoutParents", twins, FraternalTwin1, FraternalTwin2, 0.0, 40},
    {"identicalTwinAndBrother", twins, TwinA, Brother, 1.0 / 4, 2},
    {"childOfOneTwinWithTheOther", twins, ChildB, TwinA, 1.0 / 4, 2},
    {"childOfParentlessTwinWithTheOther",
     twins,
     ParentlessTwin2,
     ChildOfParentlessTwin,
     1.0 / 4,
     2},
    {"childOfFraternalTwinWithTheOther", twins, FraternalTwin2, ChildOfFraternalTwin, 0.0, 40},
    {"childrenOfIdenticalTwins", twins, ChildA, ChildB, 1.0 / 8, 3},
    {"parentsOutsideTheList", linksOutsideTheList, 1, 1, 1.0 / 2, 1},
    {"unknownParentsMakeNoKin", linksOutsideTheList, 0, 1, 0.0, 40},
    {"twinOutsideTheListIgnored", linksOutsideTheList, 2, 1, 1.0 / 4, 2},
};

class Kinship : public ::testing::TestWithParam<KinshipCase>
{
};

TEST_P(Kinship, givesTheExactCoefficientAndDegreeEitherWayRound)
{
    const KinshipCase &c = GetParam();
    const TMemoryFamily family = c.family();
    // Exact comparison works because the expected values are fractions over powers of two, which a
    // double holds without rounding. A tolerance would hide small errors.
    EXPECT_EQ(kinshipCoefficient(c.a, c.b, family), c.coefficient);
    EXPECT_EQ(kinshipCoefficient(c.b, c.a, family), c.coefficient);
    EXPECT_EQ(relationshipDegree(c.a, c.b, family), c.degree);
    EXPECT_EQ(relationshipDegree(c.b, c.a, family), c.degree);
}

// The name of the row becomes part of the test name, so within one table names have to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures,
                         Kinship,
                         ::testing::ValuesIn(kKinshipCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ShownCase
{
    const char *name;
    // An initializer_list only points at its numbers. For rows of the static table kShownCases
    // these live as long as the table, so the copies that gtest makes still point at them; in a
    // case built from a temporary they would dangle.
    std::initializer_list<int> hidden;
    std::initializer_list<int> deleted;
    int a;
    int b;
    double coefficient;
};

void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

// Hiding and deleting differ for ancestors. A hidden grandparent still passes on kinship, so the
// cousins keep 1/16, while a deleted one breaks the path: without Grandmother only Grandfather's
// half is left, 1/32. For the two individuals asked about, either mark gives 0.
const ShownCase kShownCases[] = {
    {"hiddenGrandparentsStillCount",
     {Grandfather, Grandmother},
     {},
     SonsSon,
     DaughtersDaughter,
     1.0 / 16},
    {"hiddenParentsStillMakeTheChildInbred",
     {SonsSon, DaughtersDaughter},
     {},
     CousinsChild,
     CousinsChild,
     17.0 / 32},
    {"hiddenIndividualAskedAbout", {SonsSon}, {}, SonsSon, DaughtersDaughter, 0.0},
    {"hiddenIndividualWithItself", {SonsSon}, {}, SonsSon, SonsSon, 0.0},
    {"deletedGrandmotherCountsZero", {}, {Grandmother}, SonsSon, DaughtersDaughter, 1.0 / 32},
    {"deletedGrandparentsCountZero",
     {},
     {Grandfather, Grandmother},
     SonsSon,
     DaughtersDaughter,
     0.0},
    {"deletedIndividualWithItself", {}, {Son}, Son, Son, 0.0},
};

class KinshipShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(KinshipShown, onlyThePairAskedAboutIsZeroForBeingHidden)
{
    const ShownCase &c = GetParam();
    TMemoryFamily family = threeGenerations();
    // The marks change flags on a finished family, so no index moves and the children keep their
    // links to the marked individuals.
    for (const int i : c.hidden)
        family.person(i).visible = false;
    for (const int i : c.deleted)
        family.person(i).deleted = true;
    EXPECT_EQ(kinshipCoefficient(c.a, c.b, family), c.coefficient);
    EXPECT_EQ(kinshipCoefficient(c.b, c.a, family), c.coefficient);
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         KinshipShown,
                         ::testing::ValuesIn(kShownCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Here the order matters: a is the supposed ancestor and b the descendant. The second answer also
// accepts an identical twin of b or of one of b's ancestors, so TwinB counts for ChildA, who is
// his brother's child.
struct AncestorCase
{
    const char *name;
    TMemoryFamily (*family)();
    int a;
    int b;
    bool ancestorOrSelf;
    bool ancestorOrTwin;
};

void PrintTo(const AncestorCase &c, std::ostream *os)
{
    *os << c.name;
}

// Equal numbers are not enough for a match: 50 with 50 is false, and so is 999 for individual 1,
// although 1 names 999 as his father.
const AncestorCase kAncestorCases[] = {
    {"greatGrandparent", threeGenerations, Grandfather, CousinsChild, true, true},
    {"throughTheMotherWhenTheFatherIsUnknown",
     threeGenerations,
     Grandmother,
     FatherlessChild,
     true,
     true},
    {"descendantIsNoAncestor", threeGenerations, CousinsChild, Grandfather, false, false},
    {"self", threeGenerations, SonsWife, SonsWife, true, true},
    {"spouses", threeGenerations, SonsWife, Son, false, false},
    {"negativeIndex", threeGenerations, -1, Son, false, false},
    {"indexPastTheEnd", threeGenerations, Son, 50, false, false},
    {"sameIndexOutOfRange", threeGenerations, 50, 50, false, false},
    {"identicalTwinOfTheParent", twins, TwinB, ChildA, false, true},
    {"identicalTwinsEachOther", twins, TwinA, TwinB, false, true},
    {"fraternalTwinOfTheParent", twins, FraternalTwin2, ChildOfFraternalTwin, false, false},
    {"parentOutsideTheList", linksOutsideTheList, 999, 1, false, false},
};

class KinshipAncestors : public ::testing::TestWithParam<AncestorCase>
{
};

TEST_P(KinshipAncestors, searchesFathersAndMothers)
{
    const AncestorCase &c = GetParam();
    const TMemoryFamily family = c.family();
    EXPECT_EQ(isAncestorOrSelf(c.a, c.b, family), c.ancestorOrSelf);
    EXPECT_EQ(isAncestorOrTwin(c.a, c.b, family), c.ancestorOrTwin);
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         KinshipAncestors,
                         ::testing::ValuesIn(kAncestorCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ConsanguinityCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It gets a
    // fresh threeGenerations(), which has no partnerships of its own.
    void (*prepare)(TMemoryFamily &);
    bool consanguineous;
};

void PrintTo(const ConsanguinityCase &c, std::ostream *os)
{
    *os << c.name;
}

// The rows expect a partnership to count when the partners are related or when it carries the
// flag, but only if both are in the list, visible and not deleted. The flag does not override a
// partner who fails this.
const ConsanguinityCase kConsanguinityCases[] = {
    {"cousinMarriage",
     [](TMemoryFamily &f) { f.addPartnership(DaughtersDaughter, SonsSon); },
     true},
    {"flagOnUnrelatedPartners",
     [](TMemoryFamily &f) { f.addPartnership(SonsWife, DaughtersHusband, true); },
     true},
    {"unrelatedPartners",
     [](TMemoryFamily &f) {
         f.addPartnership(Grandmother, Grandfather);
         f.addPartnership(SonsWife, Son);
     },
     false},
    {"noPartnerships", [](TMemoryFamily &) {}, false},
    {"cousinMarriageWithAHiddenPartner",
     [](TMemoryFamily &f) {
         f.addPartnership(DaughtersDaughter, SonsSon);
         f.person(SonsSon).visible = false;
     },
     false},
    {"flagWithADeletedPartner",
     [](TMemoryFamily &f) {
         f.addPartnership(SonsWife, DaughtersHusband, true);
         f.person(SonsWife).deleted = true;
     },
     false},
    {"flagWithoutAMother", [](TMemoryFamily &f) { f.addPartnership(-1, Son, true); }, false},
    {"flagWithAPartnerOutsideTheList",
     [](TMemoryFamily &f) { f.addPartnership(SonsWife, 40, true); },
     false},
    {"laterPartnershipCounts",
     [](TMemoryFamily &f) {
         // The unrelated couple comes first, so a search that stopped after one partnership would
         // answer false.
         f.addPartnership(SonsWife, Son);
         f.addPartnership(DaughtersDaughter, SonsSon);
     },
     true},
};

class KinshipConsanguinity : public ::testing::TestWithParam<ConsanguinityCase>
{
};

TEST_P(KinshipConsanguinity, findsRelatedOrFlaggedPartners)
{
    const ConsanguinityCase &c = GetParam();
    TMemoryFamily family = threeGenerations();
    c.prepare(family);
    EXPECT_EQ(hasConsanguinity(family), c.consanguineous);
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         KinshipConsanguinity,
                         ::testing::ValuesIn(kConsanguinityCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The matrix method: with parents listed before their children, each row
// follows from the parents' rows. No memo, no recursion, no ordering rule.
std::vector<double> kinshipMatrix(const TMemoryFamily &family)
{
    const int n = family.individualCount();
    // Twin links are not looked at, so the result holds only for families without identical twins.
    std::vector<double> k(std::size_t(n) * std::size_t(n), 0.0);
    const auto at = [&k, n](int i, int j) -> double & {
        return k[std::size_t(i) * std::size_t(n) + std::size_t(j)];
    };
    for (int i = 0; i < n; ++i) {
        const int m = family.motherOf(i);
        const int f = family.fatherOf(i);
        // An unknown parent is -1 and passes. A parent listed after the child would be read before
        // its row is filled and count as 0; these checks report that but do not stop the
        // calculation.
        EXPECT_LT(m, i);
        EXPECT_LT(f, i);
        for (int j = 0; j < i; ++j) {
            // The mean of the two parents' values with j, where an unknown parent adds 0. With the
            // indices of threeGenerations(), Daughter (3) and Son (2) get (1/4 + 1/4) / 2 = 1/4
            // from Grandmother and Grandfather. Both halves of the matrix are written, as later
            // rows read either one.
            const double value = ((m >= 0 ? at(m, j) : 0.0) + (f >= 0 ? at(f, j) : 0.0)) / 2;
            at(i, j) = value;
            at(j, i) = value;
        }
        // Both parents lie below i, so their common value is already known. First cousins as
        // parents give (1 + 1/16) / 2 = 17/32; one unknown parent gives 1/2.
        at(i, i) = (1.0 + (m >= 0 && f >= 0 ? at(f, m) : 0.0)) / 2;
    }
    return k;
}

struct GeneratedCase
{
    const char *name;
    TFamilyPlan plan;
};

void PrintTo(const GeneratedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Fields not named here keep what TFamilyPlan gives them; the test with twins sets
// identicalTwinPairs afterwards.
TFamilyPlan
plan(std::uint32_t seed, int persons, int generations, int founders, int cousinsPerGeneration)
{
    TFamilyPlan p;
    p.seed = seed;
    p.persons = persons;
    p.generations = generations;
    p.founderCouples = founders;
    p.cousinMarriagesPerGeneration = cousinsPerGeneration;
    return p;
}

// The plan with two generations asks for no cousin marriages, since first cousins need a third.
const GeneratedCase kGeneratedCases[] = {
    {"smallCousinFamily", plan(150, 150, 5, 3, 1)},
    {"fourGenerations", plan(7, 60, 4, 2, 2)},
    {"eightGenerationsInbred", plan(11, 500, 8, 3, 3)},
    {"twoGenerations", plan(3, 20, 2, 2, 0)},
};

class KinshipGenerated : public ::testing::TestWithParam<GeneratedCase>
{
};

// One calculator answers all pairs in turn, so a value it kept wrongly from an earlier pair would
// show up in a later one.
TEST_P(KinshipGenerated, sharedCalculatorAgreesWithTheMatrixMethod)
{
    const TFamilyPlan &p = GetParam().plan;
    const TMemoryFamily family = TFamilyGenerator::generate(p);
    ASSERT_EQ(family.individualCount(), p.persons);
    const std::vector<double> oracle = kinshipMatrix(family);
    const int n = family.individualCount();

    TKinshipCalculator calculator(family);
    int mismatches = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double expected = oracle[std::size_t(i) * std::size_t(n) + std::size_t(j)];
            // Every difference is counted but only the first five are written out; the plan with
            // 500 persons has 250,000 pairs. The order of the && matters, as it raises the counter
            // only for a real difference.
            if (calculator.kinshipCoefficient(i, j) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "pair " << i << ", " << j << ": "
                              << calculator.kinshipCoefficient(i, j) << " != " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);

    // A fresh calculator per call gives the same values in any order.
    for (int i = n - 1; i >= 0; i -= 7) {
        for (int j = 0; j < n; j += 5)
            EXPECT_EQ(kinshipCoefficient(i, j, family),
                      oracle[std::size_t(i) * std::size_t(n) + std::size_t(j)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Plans,
                         KinshipGenerated,
                         ::testing::ValuesIn(kGeneratedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The matrix knows no twins, so fresh calculators serve as the reference here. Rows run from the
// last individual to the first, which makes the shared calculator start with the youngest. The
// parameterized suite is registered with the prefix "Plans/", so this plain one of the same name
// stays separate.
TEST(KinshipGenerated, sharedCalculatorAnswersAsFreshOnesWithTwins)
{
    TFamilyPlan p = plan(21, 90, 5, 2, 2);
    p.identicalTwinPairs = 6;
    const TMemoryFamily family = TFamilyGenerator::generate(p);
    TKinshipCalculator calculator(family);
    const int n = family.individualCount();
    for (int i = n - 1; i >= 0; --i) {
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(calculator.kinshipCoefficient(i, j), kinshipCoefficient(i, j, family))
                << i << ", " << j;
    }
}

TEST(KinshipGenerated, familiesHaveTheirPromisedShape)
{
    // Only first cousins marry within the family, so related partners are cousins.
    const auto cousinMarriages = [](const TMemoryFamily &family, int generation) {
        TKinshipCalculator calculator(family);
        int count = 0;
        for (const auto &p : family.partnerships()) {
            // The couple is counted in the mother's generation. The comparison is >= because
            // cousins who are inbred themselves can share more than 1/16.
            if (family.person(p.mother).generation == generation
                && calculator.kinshipCoefficient(p.mother, p.father) >= 1.0 / 16)
                ++count;
        }
        return count;
    };
    const TMemoryFamily small = TFamilyGenerator::smallCousinFamily();
    EXPECT_EQ(small.individualCount(), 150);
    int smallCousins = 0;
    for (int g = 0; g < small.generationCount(); ++g)
        smallCousins += cousinMarriages(small, g);
    EXPECT_EQ(smallCousins, 2);

    const TMemoryFamily large = TFamilyGenerator::largeInbredFamily();
    EXPECT_EQ(large.individualCount(), 3000);
    // With 12 generations the loop below runs g from 2 to 10, counted from 0.
    EXPECT_EQ(large.generationCount(), 12);
    // First cousins exist from the third generation; the youngest does not marry.
    for (int g = 2; g + 1 < large.generationCount(); ++g)
        EXPECT_GE(cousinMarriages(large, g), 1) << "generation " << g;
}

// A method that called itself once per generation would go thousands of calls deep here.
TEST(KinshipDepth, longLineOfDescentNeedsNoDeepCallStack)
{
    // Each individual is the only child of the one before: 5,000 generations.
    TMemoryFamily line;
    line.addMale();
    for (int i = 1; i < 5000; ++i)
        line.addMale(-1, i - 1);
    TKinshipCalculator calculator(line);
    // Going up from 4999 to 3999 halves the value 1,000 times, starting from the 1/2 of 3999 with
    // himself: 2 to the power -1001. That is still a normal double, so it is exact.
    EXPECT_EQ(calculator.kinshipCoefficient(4999, 3999), std::ldexp(1.0, -1001));
    EXPECT_EQ(calculator.kinshipCoefficient(0, 4999), 0.0); // below the smallest double
    // The coefficient of this same pair has sunk to 0, so ancestry cannot be derived from it and
    // needs its own search.
    EXPECT_TRUE(calculator.isAncestorOrSelf(0, 4999));
}

// 0's father is 1, 1's father is 2, 2's father is 0; 3 is 0's child; 4 stands apart.
TMemoryFamily threeStepCircle()
{
    TMemoryFamily f;
    f.addFemale(-1, 1);
    f.addMale(-1, 2);
    f.addMale(-1, 0);
    f.addMale(0, -1);
    f.addFemale();
    // Gives hasConsanguinity() a couple in which one partner descends from the circle.
    f.addPartnership(4, 3);
    return f;
}

TEST(KinshipCircle, threeStepCircleEndsWithOneWarning)
{
    // One answer for one expected dialog. All questions below go to the same family object, which
    // may be warned of only once.
    scriptedPresenter().answerMessage(mrOk);
    const TMemoryFamily family = threeStepCircle();

    // Only the range is checked, since the value depends on where the circle is cut. With itself
    // an individual has (1 + the parents' value) / 2, which lies between 1/2 and 1.
    const double self = kinshipCoefficient(3, 3, family);
    EXPECT_GE(self, 0.5);
    EXPECT_LE(self, 1.0);
    const double inCircle = kinshipCoefficient(0, 2, family);
    EXPECT_GE(inCircle, 0.0);
    EXPECT_LE(inCircle, 1.0);
    // From 3 the way up is 0, 1, 2, so 2 is found before the circle closes. The next search, for
    // 4, finds nothing and has to end although the links do not.
    EXPECT_TRUE(isAncestorOrSelf(2, 3, family));
    EXPECT_FALSE(isAncestorOrSelf(4, 3, family));
    EXPECT_FALSE(isAncestorOrTwin(3, 0, family));
    EXPECT_EQ(kinshipCoefficient(4, 3, family), 0.0);
    EXPECT_FALSE(hasConsanguinity(family));
    TKinshipCalculator calculator(family);
    for (int i = 0; i < family.individualCount(); ++i) {
        for (int j = 0; j < family.individualCount(); ++j) {
            const double value = calculator.kinshipCoefficient(i, j);
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << i << ", " << j;
            EXPECT_GE(calculator.relationshipDegree(i, j), 0);
        }
    }

    // Fatal on purpose: front() on an empty list would be undefined.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &warning = scriptedPresenter().messages.front();
    EXPECT_EQ(warning.title, QStringLiteral("Checking parentage"));
    EXPECT_EQ(warning.icon, tiWarning);
    EXPECT_EQ(warning.commonButtons, TCommonButtons(cbOK));
    EXPECT_TRUE(warning.content.contains(QStringLiteral("Individuals 0, 1 and 2 ")))
        << warning.content.toStdString();
}

TEST(KinshipCircle, eachCircleIsReportedOncePerFamily)
{
    TMemoryFamily family = threeStepCircle();
    // The list already holds 0 to 4, so the new individual gets index 5 and names himself as
    // father.
    family.addMale(-1, 5);           // its own father
    family.person(4).deleted = true; // deleted individuals take no part
    family.person(4).father = 4;

    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    // This question concerns only 5, yet both circles are reported by it, so the whole family is
    // checked at the first question. The link to himself adds no kinship, which leaves (1 + 0) /
    // 2.
    EXPECT_EQ(kinshipCoefficient(5, 5, family), 0.5);
    // The result does not matter; the call shows that asking again adds no warning.
    kinshipCoefficient(5, 5, family);
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(
        QStringLiteral("Individuals 0, 1 and 2 ")));
    // The space after the number makes sure that it ends there, so 50 would not match.
    EXPECT_TRUE(scriptedPresenter().messages[1].content.contains(QStringLiteral("Individual 5 ")));

    // Another family object with the same circle is warned of again.
    const TMemoryFamily other = threeStepCircle();
    scriptedPresenter().answerMessage(mrOk);
    isAncestorOrSelf(0, 1, other);
    EXPECT_EQ(scriptedPresenter().messages.size(), 3u);
}

} // namespace
