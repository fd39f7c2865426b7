/*
 * Tests the genetic markers of an individual from storage to drawing, along with the origin colour
 * table and the guard for read-only pedigrees. Alleles enter through AddMarker; makeHaplotypes,
 * setParentalMarkers and setSibMarkers then work out origins by comparing child and parents, and
 * haplotypeStatus and draw read those origins. Drawing goes to a recording canvas whose records
 * are examined afterwards, and prepareDisplay has to run first because it sets the row and column
 * steps. Settings and origin colours are shared state, so the fixtures put their own settings in
 * place and reset the colours before and after a test.
 */
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uIniFile.h"
#include "model/uGeneticMarkers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kMarker = QStringLiteral("D1S234");

// One marker with two alleles and their origins.
void addPair(TIndMarkers &markers,
             const QString &name,
             int a1,
             int a2,
             int o1 = 0,
             int o2 = 0,
             const QString &chromosome = QStringLiteral("1"))
{
    // The arguments run allele, colour, origin for four alleles, then the database id and the flag
    // for being in the database. Alleles 3 and 4 stay 0 here, and each marker gets id 7.
    markers.AddMarker(name, chromosome, a1, 0, o1, a2, 0, o2, 0, 0, 0, 0, 0, 0, 7, true);
}

// Returns a reference into the marker, so a test can set an origin in place even through a const
// container. The name must exist: an unknown one gives index -1 and a null marker, which is
// dereferenced here. Of doubles, the first is reached.
TAllele &allele(const TIndMarkers &markers, int idx, const QString &name = kMarker)
{
    return markers.getMarker(markers.indexOfMarker(name))->getAllele(idx);
}

// A settings object with the chromosome set given, for the X rules.
class ChromosomeSet
{
public:
    explicit ChromosomeSet(const QString &set) { fSettings.setChromosomeOrSet(set); }
    TViewAttributes &settings() { return fSettings; }

private:
    TViewAttributes fSettings{nullptr};
    // Must stay below fSettings: members are built in order of declaration and destroyed in
    // reverse, so the settings exist for as long as this object refers to them.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

} // namespace

// --- The containers ---------------------------------------------------------------------------

TEST(GeneticMarkers, addMarkerKeepsOrderValuesAndDoubles)
{
    TIndMarkers markers;
    markers.AddMarker(QStringLiteral("A"),
                      QStringLiteral("X"),
                      1,
                      11,
                      101,
                      2,
                      12,
                      102,
                      3,
                      13,
                      103,
                      4,
                      14,
                      104,
                      55,
                      true);
    addPair(markers, QStringLiteral("B"), 5, 6);
    // A second "A" is kept as a marker of its own and does not replace the first, hence three
    // markers.
    addPair(markers, QStringLiteral("A"), 8, 9);
    ASSERT_EQ(markers.numMarkers(), 3);
    const TIndMarker *first = markers.getMarker(0);
    EXPECT_EQ(first->Name(), QStringLiteral("A"));
    EXPECT_EQ(first->chromosome(), QStringLiteral("X"));
    EXPECT_EQ(first->DBID(), 55);
    EXPECT_TRUE(first->IsInDB());
    // The values above follow a scheme, colour 10 + i and origin 100 + i, so two swapped arguments
    // would show up. The pattern is not an argument of AddMarker and starts at 0.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(first->getAllele(i).allele, i);
        EXPECT_EQ(first->getAllele(i).colour, 10 + i);
        EXPECT_EQ(first->getAllele(i).origin, 100 + i);
        EXPECT_EQ(first->getAllele(i).pattern, 0);
    }
    // Look-up is exact and takes the first of doubles.
    EXPECT_EQ(markers.indexOfMarker(QStringLiteral("A")), 0);
    EXPECT_EQ(markers.indexOfMarker(QStringLiteral("B")), 1);
    EXPECT_EQ(markers.indexOfMarker(QStringLiteral("a")), -1);
    // Marker indices start at 0, so 3 is just past the end. A bad marker index gives null, whereas
    // a bad allele index throws.
    EXPECT_EQ(markers.getMarker(3), nullptr);
    EXPECT_EQ(markers.getMarker(-1), nullptr);
    markers.Clear();
    EXPECT_EQ(markers.numMarkers(), 0);
    EXPECT_EQ(markers.getMarker(0), nullptr);
}

TEST(GeneticMarkers, alleleAndRectangleIndexOutsideOneToFourIsARangeError)
{
    TIndMarker marker(kMarker, QStringLiteral("1"), 1, false);
    // Alleles and rectangles are numbered from 1, so 0 is as wrong as 5.
    for (int bad : {0, 5, -1}) {
        EXPECT_THROW(marker.getAllele(bad), std::out_of_range) << bad;
        EXPECT_THROW(marker.setAllele(bad, TAllele{}), std::out_of_range) << bad;
        EXPECT_THROW(marker.rect(bad), std::out_of_range) << bad;
    }
    // The braces fill the allele value first and the pattern third: 9 and 2.
    marker.setAllele(4, {9, 1, 2, 3});
    EXPECT_EQ(marker.getAllele(4).allele, 9);
    EXPECT_EQ(marker.getAllele(4).pattern, 2);
}

TEST(GeneticMarkers, selectedAndCheckPositionUseTheDrawnRectangles)
{
    TIndMarkers markers;
    addPair(markers, QStringLiteral("A"), 1, 2);
    addPair(markers, QStringLiteral("B"), 3, 4);
    // A's two rectangles share the edge x = 20, and B has just its second one set. The point 25,
    // 25 lies below A's boxes, which end at y = 20, so it can hit B alone.
    markers.getMarker(0)->setRect(1, makeRect(10, 10, 20, 20));
    markers.getMarker(0)->setRect(2, makeRect(20, 10, 30, 20));
    markers.getMarker(1)->setRect(2, makeRect(20, 20, 30, 35));

    int m = -1, a = -1;
    ASSERT_TRUE(markers.selected(makePoint(25, 25), m, a));
    EXPECT_EQ(m, 1);
    EXPECT_EQ(a, 2);
    // Right and bottom lie outside: the shared edge belongs to the second rectangle.
    ASSERT_TRUE(markers.selected(makePoint(20, 15), m, a));
    EXPECT_EQ(m, 0);
    EXPECT_EQ(a, 2);
    EXPECT_FALSE(markers.selected(makePoint(100, 100), m, a));

    // oX and oY carry a starting corner in and the top left corner of the box out. Here 15 and 50
    // are both lowered to 0; with the corner at 0, w and h equal the furthest right and bottom
    // edges, 30 and 35.
    int oX = 15, oY = 50, w = 0, h = 0;
    markers.checkPosition(oX, oY, w, h);
    // Undrawn alleles keep their empty rectangle at 0,0 and widen the box to the origin.
    EXPECT_EQ(oX, 0);
    EXPECT_EQ(oY, 0);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 35);
}

// --- Letters and classification ---------------------------------------------------------------

struct TClassCase
{
    // One row of the classification table: the six allele values of father, mother and child, the
    // letters they should get and the class that follows from those letters. The name also becomes
    // part of the test's name.
    const char *name;
    int f1, f2, m1, m2, c1, c2;
    const char *letters; // f1 f2 m1 m2 c1 c2
    char16_t cls;        // 0: no classification
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failure
// messages in place of the raw bytes.
void PrintTo(const TClassCase &c, std::ostream *os)
{
    *os << c.name;
}

class Classification : public testing::TestWithParam<TClassCase>
{
};

TEST_P(Classification, lettersAndClass)
{
    const TClassCase &c = GetParam();
    const TAlleleLetters l = alleleLetters(c.f1, c.f2, c.m1, c.m2, c.c1, c.c2, false, false);
    // Beginning with a QString makes each + append a character to text.
    const QString letters = QString(l.f1) + l.f2 + l.m1 + l.m2 + l.c1 + l.c2;
    EXPECT_EQ(letters, QString::fromLatin1(c.letters));
    // A class of 0 in the table stands for a null QChar, the result for a pair that fits no class.
    EXPECT_EQ(classifyAlleles(l), c.cls ? QChar(c.cls) : QChar());
}

// Father's alleles are lettered 1 and 2, mother's 3 and 4, and a value the father also has takes
// his letter: mother 10, 14 against father 10, 12 gives "14". A child's allele takes the letter of
// the parental allele it equals, otherwise 5 in first place and 6 in second; 0 gives '.'. So child
// 10, 20 with parents 10, 12 and 14, 16 becomes "16" and class '*'. '<' means the first allele is
// the paternal one, '>' the second.
const TClassCase kClassCases[] = {
    {"childFirstPaternal", 10, 12, 14, 16, 10, 14, "123413", u'<'},
    {"childFirstMaternal", 10, 12, 14, 16, 14, 10, "123431", u'>'},
    {"allLettersShared", 10, 12, 10, 12, 10, 12, "121212", u';'},
    {"childAlleleInNeitherParent", 10, 12, 14, 16, 10, 20, "123416", u'*'},
    {"homozygousChildFromBoth", 10, 12, 10, 14, 10, 10, "121411", u':'},
    {"homozygousChildNotFromMother", 10, 12, 14, 16, 10, 10, "123411", u'*'},
    // A child's allele found in no parent takes its own letter, so even a homozygous one differs.
    {"noParentTypedHomozygous", 0, 0, 0, 0, 8, 8, "....56", u';'},
    {"halfTypedFatherHomozygousChild", 8, 0, 0, 0, 8, 8, "1...11", u':'},
    {"noParentTypedHeterozygous", 0, 0, 0, 0, 8, 9, "....56", u';'},
    {"onlyFatherFirstFromHim", 10, 12, 0, 0, 10, 20, "12..16", u'<'},
    {"onlyFatherSecondFromHim", 10, 12, 0, 0, 20, 12, "12..52", u'>'},
    {"onlyFatherBoth", 10, 12, 0, 0, 10, 12, "12..12", u';'},
    {"onlyFatherNeither", 10, 12, 0, 0, 20, 22, "12..56", u'*'},
    {"onlyMotherSecondFromHer", 0, 0, 14, 16, 20, 14, "..3453", u'<'},
    {"onlyMotherFirstFromHer", 0, 0, 14, 16, 14, 20, "..3436", u'>'},
    {"halfTypedFatherCountsUntyped", 10, 0, 0, 0, 10, 12, "1...16", u';'},
    {"childHalfTypedFirstIsFathersSecond", 10, 12, 14, 16, 12, 0, "12342.", u':'},
    {"childUntypedNoMatch", 10, 12, 14, 16, 0, 14, "1234.3", 0},
};

// The names become parts of test names, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(GeneticMarkers,
                         Classification,
                         testing::ValuesIn(kClassCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GeneticMarkers, xSetLettersFatherHemizygousAndMaleChildSecondIsFathers)
{
    // With the X rules on, the father's second letter repeats his first: 12 is given, yet f2 is
    // '1' and not '2'.
    TAlleleLetters girl = alleleLetters(10, 12, 14, 16, 10, 14, true, false);
    EXPECT_EQ(girl.f2, QChar(u'1'));
    EXPECT_EQ(girl.c2, QChar(u'3'));
    // The last flag marks a male child. His second value is 0, but its letter is still the
    // father's '1' and not '.'.
    TAlleleLetters boy = alleleLetters(10, 0, 14, 16, 14, 0, true, true);
    EXPECT_EQ(boy.f2, QChar(u'1'));
    EXPECT_EQ(boy.c2, QChar(u'1'));
}

// --- Haplotype steps --------------------------------------------------------------------------

class Haplotypes : public testing::Test
{
protected:
    // Gives father, mother and child one marker of the same name. The child starts with origin 99,
    // a value none of the haplotype steps here produces, so a test can tell an origin left alone
    // from one cleared to 0.
    void family(int f1, int f2, int m1, int m2, int c1, int c2)
    {
        addPair(fFather, kMarker, f1, f2);
        addPair(fMother, kMarker, m1, m2);
        addPair(fChild, kMarker, c1, c2, 99, 99);
    }
    TIndMarkers fFather, fMother, fChild;
    QStringList fList{kMarker};
};

TEST_F(Haplotypes, paternalFirstGivesOriginsByKind)
{
    family(10, 12, 14, 16, 10, 14);
    fChild.makeHaplotypes(ehRecessive, female, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 5);
    EXPECT_EQ(allele(fChild, 2).origin, 6);
    // Building again overwrites the origins 5 and 6. The general kind also tells which of a
    // parent's two alleles was passed on.
    fChild.makeHaplotypes(ehGeneral, female, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 13); // father's first
    EXPECT_EQ(allele(fChild, 2).origin, 11); // mother's first
    // The marker value 77 shows that the ehMerlin kind leaves existing origins as they are.
    allele(fChild, 1).origin = 77;
    fChild.makeHaplotypes(ehMerlin, female, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 77);
}

// The origins each class gives, from the letters of one marker.
struct TOriginCase
{
    // One row of the origins table: the kind of haplotyping, the alleles of the family and the two
    // origins the child should end up with.
    const char *name;
    eHaplotyping kind;
    int f1, f2, m1, m2, c1, c2;
    int o1, o2;
};

void PrintTo(const TOriginCase &c, std::ostream *os)
{
    *os << c.name;
}

class OriginsByClass : public testing::TestWithParam<TOriginCase>
{
};

TEST_P(OriginsByClass, childsOrigins)
{
    const TOriginCase &c = GetParam();
    TIndMarkers father, mother, child;
    addPair(father, kMarker, c.f1, c.f2);
    addPair(mother, kMarker, c.m1, c.m2);
    // Starting from 99 means that an expected 0 proves the origin was cleared and not simply left
    // unset.
    addPair(child, kMarker, c.c1, c.c2, 99, 99);
    const QStringList list{kMarker};
    child.makeHaplotypes(c.kind, female, &father, false, &mother, false, &list);
    EXPECT_EQ(allele(child, 1).origin, c.o1);
    EXPECT_EQ(allele(child, 2).origin, c.o2);
}

// In the first row the child has 10, 20: 10 is the father's first allele, hence 13, and 20 is not
// the mother's first, hence 12. In the third row 20 is not the father's first either, so it gets
// 14. In the recessive rows the child is 10, 10: the parents' other alleles 12 and 14 differ and
// give 5 and 6, while 12 and 12 give 0 and 0.
const TOriginCase kOriginCases[] = {
    // "*" against a heterozygous father: his first allele gives 13, his second 14; the
    // mother's first 11, anything else from her 12.
    {"starFathersFirst", ehGeneral, 10, 12, 14, 16, 10, 20, 13, 12},
    {"starFathersSecond", ehGeneral, 10, 12, 14, 16, 12, 20, 14, 12},
    {"starMothersFirst", ehGeneral, 10, 12, 14, 16, 20, 14, 14, 11},
    // ":" in recessive building: the parents' other alleles differ, so the child's pair came
    // down two different haplotypes.
    {"recessiveHomozygousOtherAllelesDiffer", ehRecessive, 10, 12, 10, 14, 10, 10, 5, 6},
    {"recessiveHomozygousOtherAllelesEqual", ehRecessive, 10, 12, 10, 12, 10, 10, 0, 0},
    {"generalHomozygousClears", ehGeneral, 10, 12, 10, 14, 10, 10, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(GeneticMarkers,
                         OriginsByClass,
                         testing::ValuesIn(kOriginCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Haplotypes, maternalFirstSwapsTheChildsValues)
{
    family(10, 12, 14, 16, 16, 12);
    fChild.makeHaplotypes(ehDominant, female, &fFather, false, &fMother, false, &fList);
    // The child came in as 16, 12. Only the mother has 16 and only the father has 12, so the pair
    // is turned round: after building, allele 1 is the paternal one, with origin 2, and allele 2
    // the maternal one, with origin 1.
    EXPECT_EQ(allele(fChild, 1).allele, 12);
    EXPECT_EQ(allele(fChild, 2).allele, 16);
    EXPECT_EQ(allele(fChild, 1).origin, 2);
    EXPECT_EQ(allele(fChild, 2).origin, 1);
}

TEST_F(Haplotypes, sharedLettersClearTheOrigins)
{
    // Both parents carry 10 and 12, so either allele may have come from either side, and the 99s
    // are replaced by 0.
    family(10, 12, 10, 12, 10, 12);
    fChild.makeHaplotypes(ehGeneral, female, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 0);
    EXPECT_EQ(allele(fChild, 2).origin, 0);
}

TEST_F(Haplotypes, mendelianErrorAgainstHomozygousParentsIsMarked)
{
    // 20 occurs in neither parent. Both parents are homozygous here, so the odd allele is marked
    // as an error and the other cleared; with a mother 14, 16 the same child gets origin 12
    // instead, as the origins table shows.
    family(10, 10, 14, 14, 10, 20);
    fChild.makeHaplotypes(ehGeneral, female, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 0);
    EXPECT_EQ(allele(fChild, 2).origin, origins::kMendelianError);
}

TEST_F(Haplotypes, nothingWithoutParentsListOrMarkers)
{
    family(10, 12, 14, 16, 10, 14);
    fChild.makeHaplotypes(ehRecessive, female, nullptr, false, nullptr, false, &fList);
    // The check below covers this call and the one before: null parents and a null list both leave
    // the 99s standing.
    fChild.makeHaplotypes(ehRecessive, female, &fFather, false, &fMother, false, nullptr);
    EXPECT_EQ(allele(fChild, 1).origin, 99);
    // A marker not listed is left alone.
    QStringList other{QStringLiteral("other")};
    fChild.makeHaplotypes(ehRecessive, female, &fFather, false, &fMother, false, &other);
    EXPECT_EQ(allele(fChild, 1).origin, 99);
    // Parents without any markers: an unclassifiable pair keeps its origins.
    TIndMarkers none;
    fChild.makeHaplotypes(ehRecessive, female, &none, false, &none, false, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 99);
}

TEST_F(Haplotypes, maleOnXLeavesAMaternalFirstPairUnswapped)
{
    // Puts chromosome set X in force until the test ends; the settings object must outlive the
    // calls that consult it.
    ChromosomeSet xSet(QStringLiteral("X"));
    family(10, 0, 14, 16, 14, 10);
    // Confirms first that the pair is of class '>', the class whose values are otherwise swapped.
    // That the values then stay put is due to the X rules for a male and not to a different class.
    TAlleleLetters l = alleleLetters(10, 0, 14, 16, 14, 10, true, true);
    ASSERT_EQ(classifyAlleles(l), QChar(u'>'));
    fChild.makeHaplotypes(ehRecessive, male, &fFather, false, &fMother, false, &fList);
    EXPECT_EQ(allele(fChild, 1).allele, 14);
    EXPECT_EQ(allele(fChild, 1).origin, 99);
}

TEST_F(Haplotypes, parentalMarkersPutThePassedAlleleInPlaceAndCodeIt)
{
    family(10, 12, 14, 16, 10, 16);
    allele(fChild, 1).origin = 5;
    allele(fChild, 2).origin = 0;
    // Reads the child and changes the parents: each parent's two values are reordered around the
    // allele that was passed on. The child must already have its origins, because they are copied
    // to the parents.
    fChild.setParentalMarkers(&fFather, &fMother, &fList);
    // Father passed 10: it becomes his second allele.
    EXPECT_EQ(allele(fFather, 1).allele, 12);
    EXPECT_EQ(allele(fFather, 2).allele, 10);
    // The passed 10 takes over the child's origin 5, and the father's other allele gets the
    // counterpart 4.
    EXPECT_EQ(allele(fFather, 1).origin, 4);
    EXPECT_EQ(allele(fFather, 2).origin, 5);
    // Mother passed 16: it becomes her first; the child's allele has no origin.
    EXPECT_EQ(allele(fMother, 1).allele, 16);
    EXPECT_EQ(allele(fMother, 2).allele, 14);
    EXPECT_EQ(allele(fMother, 1).origin, 0);
    EXPECT_EQ(allele(fMother, 2).origin, 0);

    fChild.recodeRecessiveOrigins();
    // The mother's origins came out as 0 above, so codes are set by hand to give the recoding
    // something to translate.
    allele(fMother, 1).origin = 6;
    allele(fMother, 2).origin = 3;
    fFather.recodeRecessiveOrigins();
    fMother.recodeRecessiveOrigins();
    // The recoding goes by value: 4 becomes 13, 5 becomes 14, 6 becomes 12 and 3 becomes 11.
    EXPECT_EQ(allele(fFather, 1).origin, 13);
    EXPECT_EQ(allele(fFather, 2).origin, 14);
    EXPECT_EQ(allele(fMother, 1).origin, 12);
    EXPECT_EQ(allele(fMother, 2).origin, 11);
}

TEST_F(Haplotypes, sibMarkersTakeTheParentsOrigins)
{
    // Parents as setParentalMarkers left them for the affected child.
    addPair(fFather, kMarker, 12, 10, 4, 5);
    addPair(fMother, kMarker, 16, 14, 6, 3);
    addPair(fChild, kMarker, 10, 14);
    // The first allele is looked up in the father and the second in the mother, and each takes the
    // origin of the allele it equals: 10 is the father's second, origin 5, and 14 the mother's
    // second, origin 3.
    fChild.setSibMarkers(&fFather, &fMother, female, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 5);
    EXPECT_EQ(allele(fChild, 2).origin, 3);

    TIndMarkers sib;
    addPair(sib, kMarker, 20, 14);
    // The father has no 20, so the first allele becomes an error; the second is still settled on
    // its own.
    sib.setSibMarkers(&fFather, &fMother, female, &fList);
    EXPECT_EQ(allele(sib, 1).origin, origins::kMendelianError);
    EXPECT_EQ(allele(sib, 2).origin, 3);

    TIndMarkers half;
    // An untyped allele is no error: its old origin 9 is cleared to 0, while 16 takes the mother's
    // 6.
    addPair(half, kMarker, 0, 16, 9, 9);
    half.setSibMarkers(&fFather, &fMother, female, &fList);
    EXPECT_EQ(allele(half, 1).origin, 0);
    EXPECT_EQ(allele(half, 2).origin, 6);
}

TEST_F(Haplotypes, sibOfUntypedParentGetsNoErrorOrigin)
{
    // The father gets no marker at all. Without his alleles the child's 10 cannot be called a
    // mismatch, so it receives 0 and not the error origin.
    addPair(fMother, kMarker, 16, 14, 6, 3);
    addPair(fChild, kMarker, 10, 14);
    fChild.setSibMarkers(&fFather, &fMother, female, &fList);
    EXPECT_EQ(allele(fChild, 1).origin, 0);
    EXPECT_EQ(allele(fChild, 2).origin, 3);
}

// --- Haplotype status and allele texts -------------------------------------------------------

TEST(GeneticMarkers, alleleTextBlanksForUntypedAndMarksMendelianErrors)
{
    EXPECT_EQ(TIndMarkers::alleleText({12, 0, 0, 0}), QStringLiteral("12"));
    // An untyped allele yields three spaces and not an empty text, so it still takes up room in
    // the column.
    EXPECT_EQ(TIndMarkers::alleleText({0, 0, 0, 0}), QStringLiteral("   "));
    // The last value is the origin; 15 adds the section sign behind the number.
    EXPECT_EQ(TIndMarkers::alleleText({12, 0, 0, 15}), QStringLiteral("12\u00A7"));
}

// One row of the status table: the origins along a haplotype, the size of the window around the
// middle marker, and the state expected for each side together with the combined text.
struct TStatusCase
{
    const char *name;
    std::vector<std::pair<int, int>> origins; // allele 1 and 2 origin per marker, in order
    int statusNum;
    bool hemizygous;
    // States are 0 affected, 1 normal, 2 questionable and 3 without information.
    int paternal, maternal;
    const char *text;
};

void PrintTo(const TStatusCase &c, std::ostream *os)
{
    *os << c.name;
}

class HaplotypeStatus : public testing::TestWithParam<TStatusCase>
{
};

TEST_P(HaplotypeStatus, statesAndText)
{
    const TStatusCase &c = GetParam();
    TIndMarkers markers;
    QStringList list;
    for (size_t i = 0; i < c.origins.size(); ++i) {
        const QString name = QStringLiteral("M%1").arg(i);
        list << name;
        // The alleles are the same in each marker, so the cases differ in their origins alone.
        addPair(markers, name, 10, 12, c.origins[i].first, c.origins[i].second);
    }
    const auto status = markers.haplotypeStatus(list, c.statusNum, c.hemizygous);
    EXPECT_EQ(status.paternal, c.paternal);
    EXPECT_EQ(status.maternal, c.maternal);
    EXPECT_EQ(TIndMarkers::hapStatusText(status), QString::fromUtf8(c.text));
}

// On the paternal side origin 5 counts as affected and 4 as normal; on the maternal side 6 and 3.
// Codes 0, 11 and 13 tell nothing, and a mixture on one side is questionable. One affected side is
// enough for "Carrier" even if the other is questionable, while questionable beside normal reads
// "Inconclusive". In the last case the first marker's 4 and 3 would make both sides questionable
// if the window reached it.
const TStatusCase kStatusCases[] = {
    {"bothAffected", {{5, 6}, {5, 6}}, 2, false, 0, 0, "Affected"},
    {"oneSideAffected", {{5, 3}, {5, 3}}, 2, false, 0, 1, "Carrier"},
    {"bothNormal", {{4, 3}}, 2, false, 1, 1, "Normal"},
    {"noInformation", {{0, 0}, {13, 11}}, 2, false, 3, 3, ""},
    {"recombinantIsQuestionable", {{5, 6}, {4, 6}}, 2, false, 2, 0, "Carrier"},
    {"normalThenAffectedIsQuestionable", {{4, 3}, {5, 3}}, 2, false, 2, 1, "Inconclusive"},
    {"hemizygousHasNoMaternalSide", {{5, 6}}, 2, true, 0, 3, "Carrier"},
    // Five markers, one each side of the middle: positions 1 to 4 count, not 0.
    {"windowLeavesOutTheFirst",
     {{4, 3}, {5, 6}, {5, 6}, {5, 6}, {5, 6}},
     1,
     false,
     0,
     0,
     "Affected"},
};

INSTANTIATE_TEST_SUITE_P(GeneticMarkers,
                         HaplotypeStatus,
                         testing::ValuesIn(kStatusCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Canvas preparation ----------------------------------------------------------------------

TEST(GeneticMarkers, prepareDisplaySetsStepsFromTheScaledFontAndRepairRestores)
{
    ChromosomeSet settings(QStringLiteral("1"));
    // Height -11 at scale 2 gives the -22 expected below.
    settings.settings().markersFont().Height = -11;
    settings.settings().setScalingUnchecked(2.0f);
    settings.settings().setMarkerPrintType(mpBoxed);
    TRecordingCanvas canvas;
    // These canvas settings differ from what prepareDisplay sets or from the changes made further
    // down, so the restoring can be seen.
    TFont before = canvas.font();
    before.Height = -9;
    canvas.setFont(before);
    canvas.brush().Color = 0x123456;
    canvas.brush().Style = bsClear;
    canvas.pen().Width = 3;
    canvas.setBkMode(bkOpaque);
    canvas.setTextAlign(taLeft);

    TIndMarkers markers;
    markers.prepareDisplay(canvas);
    EXPECT_EQ(canvas.font().Height, -22);
    EXPECT_EQ(canvas.bkMode(), bkTransparent);
    EXPECT_EQ(canvas.textAlign(), 14u);
    // "123" is 3 x 14 pixels wide and 26 high at twice the reference height.
    EXPECT_EQ(markers.XInc(), 63);
    EXPECT_EQ(markers.YInc(), 27); // one more for boxes

    // Stands for what drawing may do to the canvas; repairDisplay has to undo these changes as
    // well as those of prepareDisplay.
    canvas.brush().Color = 1;
    canvas.pen().Width = 1;
    canvas.font().Color = 0x0000FF;
    markers.repairDisplay(canvas);
    EXPECT_EQ(canvas.font().Height, -9);
    EXPECT_EQ(canvas.brush().Color, 0x123456);
    EXPECT_EQ(canvas.brush().Style, bsClear);
    EXPECT_EQ(canvas.pen().Width, 3);
    EXPECT_EQ(canvas.bkMode(), bkOpaque);
    EXPECT_EQ(canvas.textAlign(), taLeft);

    settings.settings().setMarkerPrintType(mpText);
    // Preparing again after a repair starts from the settings and not from the canvas font, which
    // is back at -9, so the row height is 26 once more.
    markers.prepareDisplay(canvas);
    EXPECT_EQ(markers.YInc(), 26);
    markers.repairDisplay(canvas);
}

// --- Drawing ---------------------------------------------------------------------------------

class MarkerDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        resetOriginColours();
        fSettings.settings().markersFont().Height = -11;
        fSettings.settings().setScalingUnchecked(1.0f);
        fSettings.settings().setHapStatusNum(2);
        // The second list holds the short status words, separated by semicolons, that the side
        // labels print, such as "Aff" for an affected side.
        fSettings.settings().setHeadingSets({QStringLiteral("short")},
                                            {QStringLiteral("Nor;Aff;Qu")});
        fSettings.settings().setCurrentHeading(0);
        // A has one typed allele with an affected origin; B is fully typed and its first allele
        // carries the error origin 15.
        addPair(fMarkers, QStringLiteral("A"), 10, 0, 5, 0);
        addPair(fMarkers, QStringLiteral("B"), 12, 14, 15, 6);
    }
    void TearDown() override { resetOriginColours(); }
    // The texts drawn, without the side labels that follow the status.
    std::vector<QString> texts(size_t count = 100) const
    {
        std::vector<QString> out;
        for (const auto &r : fCanvas.recordsOf(TCanvasOp::TextOut)) {
            if (out.size() < count)
                out.push_back(r.text);
        }
        return out;
    }
    // Counterpart of texts(): that one takes the first records, this one those from the given
    // position to the end. A position past the end gives an empty list.
    std::vector<QString> labels(size_t after) const
    {
        std::vector<QString> out;
        const auto records = fCanvas.recordsOf(TCanvasOp::TextOut);
        for (size_t i = after; i < records.size(); ++i)
            out.push_back(records[i].text);
        return out;
    }
    void
    draw(eMarkerPrintTypes type, eSexes sex = female, bool leftMost = false, bool hapBar = false)
    {
        // The print type has to be set before prepareDisplay, because the row step depends on it:
        // boxes make a row one pixel higher.
        fSettings.settings().setMarkerPrintType(type);
        fMarkers.prepareDisplay(fCanvas);
        TPoint at = makePoint(200, 100);
        fMarkers.draw(fCanvas, at, fList, leftMost, sex, hapBar);
        fMarkers.repairDisplay(fCanvas);
    }
    ChromosomeSet fSettings{QStringLiteral("1")};
    TRecordingCanvas fCanvas;
    TIndMarkers fMarkers;
    // "missing" names a marker the individual does not have, so a column also shows how a gap is
    // drawn.
    QStringList fList{QStringLiteral("A"), QStringLiteral("missing"), QStringLiteral("B")};
};

TEST_F(MarkerDrawing, textColumnBlanksUntypedMarksErrorsAndWritesTheStatus)
{
    draw(mpText);
    // Each row is two values with a space between. The untyped half of A adds three blanks, and
    // the missing marker gives 3 + 1 + 3 = 7 spaces, so the row is kept.
    const std::vector<QString> expected{QStringLiteral("10    "),
                                        QStringLiteral("       "),
                                        QStringLiteral("12\u00A7 14"),
                                        QStringLiteral("Carrier")};
    // The status window counts list positions 0 and 1 here (two markers held): "B" is outside.
    EXPECT_EQ(texts(4), expected);
    const auto records = fCanvas.recordsOf(TCanvasOp::TextOut);
    // The first value stands one step below the given point; after three listed rows the status
    // comes at step four.
    EXPECT_EQ(records[0].points[0], makePoint(200, 100 + fMarkers.YInc()));
    EXPECT_EQ(records[3].points[0], makePoint(200, 100 + 4 * fMarkers.YInc()));
    // The drawn value is where a click finds its marker.
    int m = -1, a = -1;
    // The point lies just inside the third row. The result is 1 and not 2 because m counts the
    // markers held, not the places in the list.
    ASSERT_TRUE(fMarkers.selected(makePoint(200, 100 + 2 * fMarkers.YInc() + 2), m, a));
    EXPECT_EQ(m, 1);
    EXPECT_EQ(a, 1);
}

TEST_F(MarkerDrawing, sideLabelsNameEachSidesStateAboveTheColumn)
{
    // Paternal affected by origin 5; maternal normal by origin 3 on the second marker.
    fMarkers.getMarker(1)->getAllele(1).origin = 0;
    fMarkers.getMarker(1)->getAllele(2).origin = 3;
    // Dropping "missing" moves B to position 1, inside the status window, so its maternal origin 3
    // counts.
    fList = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    draw(mpText);
    const std::vector<QString> expected{QStringLiteral("D"),
                                        QStringLiteral("Aff"),
                                        QStringLiteral("pat"),
                                        QStringLiteral("Nor"),
                                        QStringLiteral("mat")};
    // Two value rows and the status come first, so the labels begin at record 3.
    EXPECT_EQ(labels(3), expected);
    const auto records = fCanvas.recordsOf(TCanvasOp::TextOut);
    // In the Symbol font the letter D appears as a capital delta.
    EXPECT_EQ(records[3].font.Name, QStringLiteral("Symbol"));
    EXPECT_LT(records[3].points[0].Y, 100);
    // Record 5, "pat", is set smaller than the state "Aff" in record 4.
    EXPECT_LT(std::abs(records[5].font.Height), std::abs(records[4].font.Height));
    EXPECT_LT(records[3].points[0].X, 200);
    EXPECT_GT(records[6].points[0].X, records[3].points[0].X);
    EXPECT_GT(records[7].points[0].X, 200);
}

TEST_F(MarkerDrawing, separatedJoinsOnlyTwoValues)
{
    draw(mpSeparated);
    // A has a single typed value, so blanks stand where the bar would be.
    EXPECT_EQ(texts()[0], QStringLiteral("10    "));
    EXPECT_EQ(texts()[2], QStringLiteral("12\u00A7|14"));
}

TEST_F(MarkerDrawing, boxesTakeTheOriginColoursAndGetAFrame)
{
    draw(mpBoxed);
    const auto fills = fCanvas.recordsOf(TCanvasOp::FillRect);
    // Three listed rows of two boxes each: records 0 and 1 are A, 2 and 3 the missing marker, 4
    // and 5 B.
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[0].brush.Color, originFillColour(5));
    EXPECT_EQ(fills[2].brush.Color, clWhite); // marker the individual lacks
    EXPECT_EQ(fills[4].brush.Color, originFillColour(15));
    EXPECT_EQ(fills[5].brush.Color, originFillColour(6));
    // The two boxes of a row touch, with no gap between them.
    EXPECT_EQ(fills[1].rect.Left, fills[0].rect.Right);
    const auto frames = fCanvas.recordsOf(TCanvasOp::Polyline);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen.Width, 2);
    // The box painted is also the one stored for finding clicks.
    EXPECT_EQ(fMarkers.getMarker(1)->rect(2), fills[5].rect);
}

TEST_F(MarkerDrawing, maleOnXShowsOneColumnAndNoMaternalStatus)
{
    TIndMarkers x;
    // The alleles are 10 and 11 with origins 5 and 6. The settings still name chromosome 1; X
    // comes in with the marker itself.
    x.AddMarker(
        QStringLiteral("A"), QStringLiteral("X"), 10, 0, 5, 11, 0, 6, 0, 0, 0, 0, 0, 0, 1, true);
    fSettings.settings().setMarkerPrintType(mpText);
    x.prepareDisplay(fCanvas);
    TPoint at = makePoint(200, 100);
    x.draw(fCanvas, at, {QStringLiteral("A")}, false, male, false);
    // Neither 11 nor its origin 6 shows up: counted as a maternal side, that 6 would have made the
    // status "Affected".
    const std::vector<QString> expected{QStringLiteral("10"), QStringLiteral("Carrier")};
    EXPECT_EQ(texts(2), expected);
    // Only the paternal side is labelled.
    const std::vector<QString> sideLabels{
        QStringLiteral("D"), QStringLiteral("Aff"), QStringLiteral("pat")};
    EXPECT_EQ(labels(2), sideLabels);
    // The hidden second allele is given the box of the first.
    EXPECT_EQ(x.getMarker(0)->rect(2), x.getMarker(0)->rect(1));
}

TEST_F(MarkerDrawing, leftmostIndividualWritesNamesAlignedLeft)
{
    draw(mpText, female, true);
    const auto records = fCanvas.recordsOf(TCanvasOp::TextOut);
    // Each of the three rows writes a name and then its values, so records 0 and 2 are names;
    // their equal X shows the left alignment.
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[0].text, QStringLiteral("A"));
    EXPECT_TRUE(records[0].font.Style & fsBold);
    EXPECT_EQ(records[0].points[0].X, records[2].points[0].X);
}

TEST_F(MarkerDrawing, hapBarDrawsTwoBarsInTheBarMarkersColoursAndNothingElse)
{
    // The bar row comes after typed markers, which must not lend their colours to the bars.
    fMarkers.getMarker(0)->getAllele(1).colour = 0x111111;
    fMarkers.AddMarker(kHapBarMarker,
                       QStringLiteral("0"),
                       0,
                       0x0000FF,
                       0,
                       0,
                       0x00FF00,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       -2,
                       true);
    draw(mpText, female, true, true);
    const auto bars = fCanvas.recordsOf(TCanvasOp::Polygon);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].brush.Color, 0x0000FF);
    EXPECT_EQ(bars[1].brush.Color, 0x00FF00);
    // No names, values or status are written, although the individual is the leftmost one.
    EXPECT_TRUE(texts().empty());
}

TEST_F(MarkerDrawing, hapBarWithoutTheBarMarkerDrawsNothing)
{
    draw(mpText, female, true, true);
    EXPECT_TRUE(fCanvas.recordsOf(TCanvasOp::Polygon).empty());
    EXPECT_TRUE(texts().empty());
}

TEST_F(MarkerDrawing, noMarkersDrawsNothing)
{
    TIndMarkers none;
    TPoint at = makePoint(1, 1);
    none.draw(fCanvas, at, fList, true, female, false);
    // Draw is called here without prepareDisplay and leaves no record of any kind.
    EXPECT_TRUE(fCanvas.records().empty());
}

// --- Origin colours ---------------------------------------------------------------------------

class OriginColours : public testing::Test
{
protected:
    void SetUp() override { resetOriginColours(); }
    void TearDown() override { resetOriginColours(); }
    QString stored() const
    {
        // The default comes back when the key is absent, which tells "not written" apart from an
        // empty value.
        return fIni.ReadString(
            QStringLiteral("Origins"), QStringLiteral("Colours"), QStringLiteral("<none>"));
    }
    TMemIniFile fIni;
};

TEST_F(OriginColours, builtInTable)
{
    EXPECT_EQ(originFillColour(0), 0xFFFFFF);
    EXPECT_EQ(originFillColour(3), 0xFF22FF);
    EXPECT_EQ(originFillColour(6), 0x99FFFF);
    EXPECT_EQ(originTextColour(7), 0xFF0000);
    EXPECT_EQ(originTextColour(11), 0x80FF);
    EXPECT_EQ(originFillColour(14), 0x73FE5F);
    EXPECT_EQ(originTextColour(15), 0xFFFFFF);
    EXPECT_EQ(originFillColour(15), 0);
    // 135 is the last code of the table. Codes beyond either end do not fail but give black text
    // on white, the same as a code that has not been set.
    EXPECT_EQ(originTextColour(135), 0);
    EXPECT_EQ(originFillColour(135), 0xFFFFFF);
    EXPECT_EQ(originFillColour(136), 0xFFFFFF);
    EXPECT_EQ(originTextColour(-1), 0);
}

TEST_F(OriginColours, saveWritesNothingWithoutFounderColours)
{
    saveOriginColours(fIni);
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
}

TEST_F(OriginColours, saveStopsAtTheFirstUnsetCodeWithoutFinalBackslash)
{
    // The arguments are code, text colour and fill colour. Codes below 16 are fixed; the stored
    // list begins at 16.
    setOriginColour(16, 0, 255);
    setOriginColour(17, 16777215, 65280);
    setOriginColour(19, 1, 2); // after the unset 18: not written
    saveOriginColours(fIni);
    // A pair is written as text colour, hyphen, fill colour, and pairs are parted by a single
    // backslash. The code itself is not stored, so a pair's place in the list decides which code
    // it belongs to.
    EXPECT_EQ(stored(), QStringLiteral("0-255\\16777215-65280"));
}

TEST_F(OriginColours, loadReadsPairsInOrderAndIgnoresWhatDoesNotFit)
{
    QStringList pairs;
    // Codes 16 to 135 take 120 pairs, so the last one used is i = 119 with fill 1119, and the
    // other five are dropped. The closing backslash adds an empty piece, which does no harm
    // either.
    for (int i = 0; i < 125; ++i)
        pairs << QStringLiteral("%1-%2").arg(i).arg(1000 + i);
    fIni.WriteString(
        QStringLiteral("Origins"), QStringLiteral("Colours"), pairs.join(u'\\') + u'\\');
    loadOriginColours(fIni);
    EXPECT_EQ(originTextColour(16), 0);
    EXPECT_EQ(originFillColour(16), 1000);
    EXPECT_EQ(originFillColour(135), 1119);
    EXPECT_EQ(originFillColour(15), 0); // fixed codes untouched
}

TEST_F(OriginColours, damagedPairKeepsItsCodeAndItsPlace)
{
    fIni.WriteString(
        QStringLiteral("Origins"), QStringLiteral("Colours"), QStringLiteral("1-2\\junk\\-5-7"));
    loadOriginColours(fIni);
    EXPECT_EQ(originFillColour(16), 2);
    // The unreadable piece still uses up code 17, so the next pair lands on 18 and does not slide
    // down.
    EXPECT_EQ(originFillColour(17), 0xFFFFFF);
    // A leading minus belongs to the number: "-5-7" splits at the second hyphen.
    EXPECT_EQ(originTextColour(18), -5);
    EXPECT_EQ(originFillColour(18), 7);
}

TEST_F(OriginColours, roundTrip)
{
    setOriginColour(16, 3, 4);
    setOriginColour(17, 5, 6);
    saveOriginColours(fIni);
    // Clearing the table in between means the colours read back can come from the stored text
    // alone.
    resetOriginColours();
    loadOriginColours(fIni);
    EXPECT_EQ(originTextColour(17), 5);
    EXPECT_EQ(originFillColour(17), 6);
}

// --- Read-only pedigrees ----------------------------------------------------------------------

TEST(GeneticMarkers, readOnlyPedigreeRefusesMarkerChangesWithAMessage)
{
    EXPECT_TRUE(markersMayChange(false));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    // The answer is laid in before the call that shows the message.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(markersMayChange(true));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("read-only")));
}
