#include "TScriptedPresenter.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uKinship.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uNiceGuidelines.h"

#include <QAction>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One family for every case: three generations on both sides of Pat, the woman calculated for.
//
//   Gran(0) = Grandad(1)          Nan(2) = Pop(3)
//      |                             |
//   Mum(4), Aunt(6) = Bill(17)    Dad(5), Uncle(7), Paunt(8)      Dad = Stepmum(12)
//   Mum = OtherDad(21)                                                  |
//      |                                                          HalfSis(11)
//   Pat(9) = Husband(14), Sister(10), Brother(18), MatHalfSis(20) (Mum and OtherDad)
//   Cousin(16) of Aunt and Bill; CousinChild(19) of Cousin
//   Daughter(13) of Pat and Husband; Granddaughter(15) of Daughter
//
// Coefficients of kinship with Pat: parents, children, full siblings 1/4; grandparents, aunts,
// half-siblings 1/8; Cousin 1/16; CousinChild 1/32; Husband, Bill, Stepmum, OtherDad 0.
enum : int {
    Gran,
    Grandad,
    Nan,
    Pop,
    Mum,
    Dad,
    Aunt,
    Uncle,
    Paunt,
    Pat,
    Sister,
    HalfSis,
    Stepmum,
    Daughter,
    Husband,
    Granddaughter,
    Cousin,
    Bill,
    Brother,
    CousinChild,
    MatHalfSis,
    OtherDad,
};

struct TPersonPlan
{
    const char *name;
    eSexes sex;
    int mum;
    int dad;
};

const TPersonPlan kFamily[] = {
    {"Gran", female, -1, -1},
    {"Grandad", male, -1, -1},
    {"Nan", female, -1, -1},
    {"Pop", male, -1, -1},
    {"Mum", female, Gran, Grandad},
    {"Dad", male, Nan, Pop},
    {"Aunt", female, Gran, Grandad},
    {"Uncle", male, Nan, Pop},
    {"Paunt", female, Nan, Pop},
    {"Pat", female, Mum, Dad},
    {"Sister", female, Mum, Dad},
    {"HalfSis", female, Stepmum, Dad},
    {"Stepmum", female, -1, -1},
    {"Daughter", female, Pat, Husband},
    {"Husband", male, -1, -1},
    {"Granddaughter", female, Daughter, -1},
    {"Cousin", female, Aunt, Bill},
    {"Bill", male, -1, -1},
    {"Brother", male, Mum, Dad},
    {"CousinChild", female, Cousin, -1},
    {"MatHalfSis", female, Mum, OtherDad},
    {"OtherDad", male, -1, -1},
};

enum eDisease { dBreast, dOvarian, dSarcoma, dGlioma, dAdrenal, dColon };

struct TDiagnosis
{
    int who;
    eDisease disease;
    int age;        // whole years; 0 for unknown
    int second = 0; // age at a second diagnosis of the same disease
};

/** The family, built afresh, with the diagnoses a case gives. */
class TNiceFamily
{
public:
    TNiceFamily()
    {
        for (const TPersonPlan &plan : kFamily) {
            auto symbol = std::make_unique<TSymbol>();
            symbol->setFirstName(QString::fromUtf8(plan.name));
            symbol->setLastName(QStringLiteral("Smith"));
            symbol->setSex(plan.sex);
            symbol->setMumID(plan.mum);
            symbol->setDadID(plan.dad);
            symbol->setAge(70);
            pedigree.addSymbol(std::move(symbol));
        }
        symbol(Pat).setAge(35);
    }

    TSymbol &symbol(int index) { return *pedigree.getSymbol(index); }

    void diagnose(std::initializer_list<TDiagnosis> diagnoses)
    {
        for (const TDiagnosis &d : diagnoses) {
            int index = -1;
            bool changed = false;
            symbol(d.who).addManifestation(
                int(d.disease), d.age, d.second, 0, 0, index, changed, -1);
        }
    }

    /** One calculation's analysis and flowchart. */
    struct TRun
    {
        TRun(TPedigree &pedigree, int proband)
            : analysed(analyseNiceRelatives(pedigree, proband, lines))
            , kinship(pedigree)
            , flowchart(pedigree, proband, analysed, kinship, isAshkenazi)
        {}
        QStringList lines;
        std::vector<TAffectedRecs> analysed;
        TKinshipCalculator kinship;
        TNiceFlowchart flowchart;
    };
    std::unique_ptr<TRun> run(int proband = Pat)
    {
        return std::make_unique<TRun>(pedigree, proband);
    }
    QString recommendation(bool mutation = false, int proband = Pat)
    {
        return run(proband)->flowchart.recommendation(mutation);
    }

    static bool isAshkenazi(int ethnicity) { return ethnicity == kAshkenazi; }
    static constexpr int kAshkenazi = 7;
    static constexpr int kOtherEthnicity = 3;

    TPedigree pedigree;
};

/** The diseases of the analysis, in the order of eDisease, and the settings. */
class NiceTest : public ::testing::Test
{
protected:
    NiceTest()
    {
        resetManifestationState();
        fSettings.setUseSymbolAssociations(false);
        const std::pair<const char *, int> diseases[] = {{"Breast cancer", 301},
                                                         {"Ovarian cancer", 302},
                                                         {"Sarcoma", 929},
                                                         {"Glioma", 930},
                                                         {"Adrenal cortical cancer", 931},
                                                         {"Colon cancer", 351}};
        for (const auto &[name, tag] : diseases) {
            Manifestations().addManifestation(QString::fromUtf8(name),
                                              1,
                                              1,
                                              100 + Manifestations().numManifestations(),
                                              QString());
            Manifestations()
                .getManifestation(Manifestations().numManifestations() - 1)
                ->addTag(tag);
        }
    }
    ~NiceTest() override { resetManifestationState(); }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

constexpr int kAshkenazi = TNiceFamily::kAshkenazi;
constexpr int kOtherEthnicity = TNiceFamily::kOtherEthnicity;

// ---- The flowchart, step by step ----

struct FlowCase
{
    const char *name;
    std::vector<TDiagnosis> diagnoses;
    int patAge;
    const char *expected;
    std::function<void(TPedigree &)> more = {};
};

std::ostream &operator<<(std::ostream &out, const FlowCase &c)
{
    return out << c.name;
}

#define MANAGE "  You should manage this patient yourself - \r\n"
#define SECONDARY "  Refer this patient to secondary care - \r\n"
#define STEP3_MANAGE                                                                               \
    MANAGE "  there is only one close relative with breast cancer, \r\n"                           \
           "     who was aged over 40\r\n"                                                         \
           "     and there are no unusual cancers in the family"
#define BOXB_BELOW_50 SECONDARY "  Box B ticked and aged below 50\r\n"
#define BOXA SECONDARY "  BoxA is ticked\r\n"
#define FIRST_BEFORE_40 "     a first degree relative had breast cancer before the age of 40\r\n"
#define TWO_AFFECTED "     at least two close relatives were affected by breast cancer\r\n"
#define NOT_USUALLY                                                                                \
    "     although this woman would not usually be offered early mammography, \r\n"                \
    "     consider offering risk counselling or consideration for prevention trials.\r\n"          \
    "     If so, seek advice from secondary care\r\n"
#define BREAST_AND_OVARIAN "     there are close relatives with breast and ovarian cancer\r\n"

const FlowCase kFlowCases[] = {
    // Step 2: no breast-cancer relative entered; ovarian cancer alone enters nobody.
    {"noAffectedRelatives",
     {},
     35,
     MANAGE "  There are no first or second degree relatives with breast cancer"},
    {"ovarianOnlyEntersNobody",
     {{Mum, dOvarian, 50}},
     35,
     MANAGE "  There are no first or second degree relatives with breast cancer"},
    // Married-in and distant relatives are never entered: Husband's mother line is no line of
    // Pat's, a cousin is no close relative.
    {"cousinWithBreastCancerIsNotClose",
     {{Cousin, dBreast, 30}, {Husband, dBreast, 30}},
     35,
     MANAGE "  There are no first or second degree relatives with breast cancer"},

    // Step 3: one relative over 40.
    {"motherAt45Alone", {{Mum, dBreast, 45}}, 35, STEP3_MANAGE},
    {"unknownAgeCountsAs65", {{Mum, dBreast, 0}}, 35, STEP3_MANAGE},
    {"fatherAt55IsAMaleRelative",
     {{Dad, dBreast, 55}},
     35,
     SECONDARY "     male relative with breast cancer (5)\r\n"},
    {"bilateralMotherOver40",
     {{Mum, dBreast, 45, 47}},
     35,
     SECONDARY "     relative with bilateral breast cancer (4)\r\n"},
    {"motherAt45WithAshkenaziAncestry",
     {{Mum, dBreast, 45}},
     35,
     SECONDARY "     has Jewish ancestry\r\n",
     [](TPedigree &p) { p.getSymbol(Mum)->setEthnicity(kAshkenazi); }},
    {"otherEthnicityIsNoAncestry",
     {{Mum, dBreast, 45}},
     35,
     STEP3_MANAGE,
     [](TPedigree &p) { p.getSymbol(Mum)->setEthnicity(kOtherEthnicity); }},
    // Only an entered relative's ethnicity counts: Dad has no breast cancer.
    {"ancestryOfARelativeNotEnteredIsNotAsked",
     {{Mum, dBreast, 45}},
     35,
     STEP3_MANAGE,
     [](TPedigree &p) { p.getSymbol(Dad)->setEthnicity(kAshkenazi); }},

    // Unusual cancers, from step 3 (one relative over 40).
    {"cousinWithSarcomaAt44",
     {{Mum, dBreast, 45}, {Cousin, dSarcoma, 44}},
     35,
     SECONDARY "     relative with a sarcoma aged less than 45 (16)\r\n"},
    {"sarcomaAt45IsNotUnusual", {{Mum, dBreast, 45}, {Cousin, dSarcoma, 45}}, 35, STEP3_MANAGE},
    {"brotherWithAdrenalCancerAt19",
     {{Mum, dBreast, 45}, {Brother, dAdrenal, 19}},
     35,
     SECONDARY "     relative with childhood adrenal cortical cancer (18)\r\n"},
    {"adrenalCancerAt20IsNotChildhood",
     {{Mum, dBreast, 45}, {Brother, dAdrenal, 20}},
     35,
     STEP3_MANAGE},
    {"cousinsChildWithGliomaIsABloodRelative",
     {{Mum, dBreast, 45}, {CousinChild, dGlioma, 60}},
     35,
     SECONDARY "     relative with a glioma (19)\r\n"},
    {"gliomaOfAnInLawIsPassedOver",
     {{Mum, dBreast, 45}, {Husband, dGlioma, 60}, {Stepmum, dGlioma, 60}},
     35,
     STEP3_MANAGE},
    // A first cousin's kinship 1/16 = 0.0625 is above 0.0624: close. Only the first such
    // relative is listed (Sister, index 10, before Cousin, 16).
    {"closeRelativesWithOvarianCancerListedOnce",
     {{Mum, dBreast, 45}, {Sister, dOvarian, 50}, {Cousin, dOvarian, 50}},
     35,
     SECONDARY "     at least one close relative with ovarian cancer (10)\r\n"
               "     plus at least one with breast cancer\r\n"},
    // The cousin's child: 1/32 is not above 0.0624.
    {"ovarianCancerOfACousinsChildIsNotClose",
     {{Mum, dBreast, 45}, {CousinChild, dOvarian, 50}},
     35,
     STEP3_MANAGE},
    // Diagnoses before 45 of any disease: three are needed; ages 30, 40, 44 (Mum's 45 is not).
    {"threeYoungRelatives",
     {{Mum, dBreast, 45}, {Sister, dColon, 30}, {Brother, dColon, 40}, {Cousin, dColon, 44}},
     35,
     SECONDARY "     three or more young relatives with cancer\r\n"},
    {"twoYoungRelativesAreNotUnusual",
     {{Mum, dBreast, 45}, {Sister, dColon, 30}, {Brother, dColon, 40}},
     35,
     STEP3_MANAGE},

    // Step 4, box A.
    // Mother 44 (F), maternal aunt 48 (S): S + F = 2, A = 92, 92 div 2 = 46 < 50.
    {"motherAndAuntAverageBelow50",
     {{Mum, dBreast, 44}, {Aunt, dBreast, 48}},
     35,
     BOXA "     there are two close relatives with breast cancer\r\n"
          "       diagnosed at an average age less than 50\r\n"},
    // 48 and 53: A = 101, div 2 = 50, not below 50: box A stays empty; box B has two relatives.
    {"averageOf50IsNotBelow50",
     {{Mum, dBreast, 48}, {Aunt, dBreast, 53}},
     35,
     BOXB_BELOW_50 TWO_AFFECTED},
    // Mother, sister (full: F) and maternal aunt (S): S + F = 3.
    {"threeCloseRelatives",
     {{Mum, dBreast, 60}, {Sister, dBreast, 62}, {Aunt, dBreast, 70}},
     35,
     BOXA "     there are at least three close relatives with breast cancer\r\n"},
    // Father (M) and mother (F): S + F = 1.
    {"maleFirstDegreeRelative",
     {{Dad, dBreast, 60}, {Mum, dBreast, 70}},
     35,
     BOXA "     a male first degree relative had breast cancer\r\n"},
    // Bilateral mother first at 38 (B); alone and not over 40, so step 3 passes her by.
    {"bilateralFirstDegreeBefore50",
     {{Mum, dBreast, 38, 45}},
     35,
     BOXA "     a first degree relative had bilateral breast cancer\r\n"
          "      - the first cancer was diagnosed before the age of 50\r\n"},
    // Bilateral at 50 is no B but F; with the aunt at 70, A div 2 = 60: box A empty.
    {"bilateralFirstAt50CountsAsFirstDegree",
     {{Mum, dBreast, 50, 60}, {Aunt, dBreast, 70}},
     35,
     BOXB_BELOW_50 TWO_AFFECTED},
    // F = 1 (mother), S = 1 (aunt), ovarianRel1 = 1 (full sister): both lines, the same text
    // twice. A = 130, div 2 = 65.
    {"breastAndOvarianFirstDegree",
     {{Mum, dBreast, 60}, {Aunt, dBreast, 70}, {Sister, dOvarian, 55}},
     35,
     BOXA BREAST_AND_OVARIAN BREAST_AND_OVARIAN},
    // ovarianRel2 = 1 (paternal half-sister): only the F line.
    {"breastAndOvarianSecondDegree",
     {{Mum, dBreast, 60}, {Aunt, dBreast, 70}, {HalfSis, dOvarian, 55}},
     35,
     BOXA BREAST_AND_OVARIAN},
    // A grandchild's ovarian cancer is second degree as well.
    {"granddaughtersOvarianCancerIsSecondDegree",
     {{Mum, dBreast, 60}, {Aunt, dBreast, 70}, {Granddaughter, dOvarian, 30}},
     35,
     BOXA BREAST_AND_OVARIAN},
    // An aunt's ovarian cancer is not counted: box A stays empty.
    {"auntsOvarianCancerIsNotCounted",
     {{Mum, dBreast, 60}, {Aunt, dBreast, 70}, {Aunt, dOvarian, 65}},
     35,
     BOXB_BELOW_50 TWO_AFFECTED},

    // Step 5, box B.
    {"motherAt38AndYoungWoman", {{Mum, dBreast, 38}}, 35, BOXB_BELOW_50 FIRST_BEFORE_40},
    // Pat is 50: not below 50; no unusual cancers, so she is managed with all the reasons.
    {"motherAt38AndWomanOf50", {{Mum, dBreast, 38}}, 50, MANAGE FIRST_BEFORE_40 NOT_USUALLY},
    {"motherAt38AndWomanOf50WithCousinsGlioma",
     {{Mum, dBreast, 38}, {Cousin, dGlioma, 60}},
     50,
     SECONDARY FIRST_BEFORE_40 NOT_USUALLY "     relative with a glioma (16)\r\n"},
    // Mother 39 (F) and aunt 70 (S): A = 109, div 2 = 54, so box A stays empty; box B has the
    // mother's line and the two-relatives line. (Two first-degree relatives before 40 always
    // tick box A first.)
    {"firstDegreeBefore40AndAnOlderAunt",
     {{Mum, dBreast, 39}, {Aunt, dBreast, 70}},
     35,
     BOXB_BELOW_50 FIRST_BEFORE_40 TWO_AFFECTED},

    // Steps 6 and 7: one relative aged 40 or less passes step 3, and boxes A and B stay empty.
    {"motherAt40WithGliomaInTheFamily",
     {{Mum, dBreast, 40}, {Uncle, dGlioma, 60}},
     35,
     SECONDARY "     relative with a glioma (7)\r\n"},
    {"motherAt40",
     {{Mum, dBreast, 40}},
     35,
     MANAGE "  average age of diagnosis in close relatives is over 50"},
};

class NiceFlowchart : public NiceTest, public ::testing::WithParamInterface<FlowCase>
{
};

TEST_P(NiceFlowchart, givesTheRecommendationWithItsReasons)
{
    const FlowCase &c = GetParam();
    TNiceFamily family;
    for (const TDiagnosis &d : c.diagnoses)
        family.diagnose({d});
    family.symbol(Pat).setAge(c.patAge);
    if (c.more)
        c.more(family.pedigree);
    EXPECT_EQ(family.recommendation().toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Steps,
                         NiceFlowchart,
                         ::testing::ValuesIn(kFlowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NiceTest, aMutationInTheFamilyRefersToGeneticsWhateverElse)
{
    TNiceFamily family;
    family.diagnose({{Mum, dBreast, 38}, {Dad, dBreast, 40}});
    EXPECT_EQ(family.recommendation(true),
              QStringLiteral("  Refer this patient to Clinical Genetics - \r\n"
                             "  A relative has a mutation in BrCa1|BrCa2"));
}

TEST_F(NiceTest, withoutRecordedParentsThereAreNoSiblingsOrAunts)
{
    // Stepmum has no parents, like the grandparents, Husband and Bill: none is her sibling.
    TNiceFamily family;
    family.diagnose({{Gran, dBreast, 38}, {Nan, dBreast, 38}, {Husband, dBreast, 38}});
    EXPECT_EQ(family.recommendation(false, Stepmum),
              QStringLiteral(MANAGE
                             "  There are no first or second degree relatives with breast cancer"));
}

// ---- Who is entered, and how ----

TEST_F(NiceTest, closeRelativesAreEnteredByTheirPlaceInTheFamily)
{
    const struct
    {
        int who;
        int relationship; // 0: not entered
        bool paternal;
        int ovarianCount; // which count an ovarian cancer raises: 1, 2, or 0 for none
    } cases[] = {
        {Daughter, 1, false, 1},    {Granddaughter, 2, false, 2},
        {Mum, 1, false, 1},         {Gran, 1, false, 1},
        {Grandad, 1, false, 0},     {Dad, 1, true, 0},
        {Nan, 1, true, 1},          {Pop, 1, true, 0},
        {Sister, 1, false, 1},      {Brother, 1, false, 1},
        {HalfSis, 2, true, 2},      {MatHalfSis, 2, false, 2},
        {Aunt, 2, false, 0},        {Uncle, 2, true, 0},
        {Paunt, 2, true, 0},        {Cousin, 0, false, 0},
        {CousinChild, 0, false, 0}, {Husband, 0, false, 0},
        {Stepmum, 0, false, 0},     {Bill, 0, false, 0},
        {OtherDad, 0, false, 0},
    };
    for (const auto &c : cases) {
        const std::string name = kFamily[c.who].name;
        TNiceFamily withBreast;
        withBreast.diagnose({{c.who, dBreast, 60}});
        auto breast = withBreast.run();
        EXPECT_EQ(breast->flowchart.collectCloseRelatives(), c.relationship != 0) << name;
        EXPECT_EQ(breast->flowchart.ovarianRel1() + breast->flowchart.ovarianRel2(), 0) << name;
        if (c.relationship != 0) {
            ASSERT_EQ(breast->flowchart.affectedRelatives().size(), 1u) << name;
            const TAffectedRelative &r = breast->flowchart.affectedRelatives().front();
            EXPECT_EQ(r.relationship, c.relationship) << name;
            EXPECT_EQ(r.paternalRel, c.paternal) << name;
            EXPECT_EQ(r.age, 60) << name;
            EXPECT_EQ(r.sex, kFamily[c.who].sex) << name;
            EXPECT_FALSE(r.bilateral) << name;
        }

        TNiceFamily withOvarian;
        withOvarian.diagnose({{c.who, dOvarian, 60}});
        auto ovarian = withOvarian.run();
        EXPECT_FALSE(ovarian->flowchart.collectCloseRelatives()) << name;
        EXPECT_EQ(ovarian->flowchart.ovarianRel1(), c.ovarianCount == 1 ? 1 : 0) << name;
        EXPECT_EQ(ovarian->flowchart.ovarianRel2(), c.ovarianCount == 2 ? 1 : 0) << name;
    }
}

TEST_F(NiceTest, paternalRelativesAreCountedAboveOne)
{
    TNiceFamily three;
    three.diagnose(
        {{Dad, dBreast, 60}, {Nan, dBreast, 70}, {HalfSis, dBreast, 50}, {Mum, dBreast, 65}});
    auto run = three.run();
    ASSERT_TRUE(run->flowchart.collectCloseRelatives());
    QString reasons;
    EXPECT_TRUE(run->flowchart.paternalRelatives(reasons));
    EXPECT_EQ(reasons,
              QStringLiteral("     there are 3 paternal relatives with breast cancer\r\n"));

    TNiceFamily one;
    one.diagnose({{Dad, dBreast, 60}, {Mum, dBreast, 65}});
    auto runOne = one.run();
    ASSERT_TRUE(runOne->flowchart.collectCloseRelatives());
    reasons.clear();
    EXPECT_FALSE(runOne->flowchart.paternalRelatives(reasons));
    EXPECT_TRUE(reasons.isEmpty());
}

TEST_F(NiceTest, theLatestParentOrGrandparentRecordedDecidesTheAncestry)
{
    // Entered in order: mother, her mother, her father, father, his mother, his father.
    const struct
    {
        int first;
        int firstEthnicity;
        int later;
        int laterEthnicity;
        bool jewish;
    } cases[] = {
        {Mum, kAshkenazi, Gran, kOtherEthnicity, false},
        {Mum, kOtherEthnicity, Pop, kAshkenazi, true},
        {Mum, kAshkenazi, Gran, -1, true},             // not recorded: no say
        {Sister, kAshkenazi, Aunt, kAshkenazi, false}, // siblings and aunts are not asked
    };
    for (const auto &c : cases) {
        TNiceFamily family;
        family.diagnose({{c.first, dBreast, 60}, {c.later, dBreast, 60}});
        family.symbol(c.first).setEthnicity(c.firstEthnicity);
        family.symbol(c.later).setEthnicity(c.laterEthnicity);
        auto run = family.run();
        ASSERT_TRUE(run->flowchart.collectCloseRelatives());
        EXPECT_EQ(run->flowchart.hasJewishAncestry(), c.jewish)
            << kFamily[c.first].name << " " << kFamily[c.later].name;
    }
}

// ---- The lines of the analysis and of the results window ----

TEST_F(NiceTest, everyAffectedIndividualIsListedButTheWomanAndTheDeleted)
{
    TNiceFamily family;
    family.diagnose({{Mum, dBreast, 45, 50},
                     {Cousin, dOvarian, 0},
                     {Husband, dGlioma, 30},
                     {Uncle, dSarcoma, 40},
                     {Brother, dAdrenal, 12},
                     {Pat, dBreast, 33},
                     {Sister, dBreast, 30},
                     {Aunt, dColon, 50}});
    family.symbol(Sister).setDeleteSymbol(1);
    auto run = family.run();
    EXPECT_EQ(run->lines,
              QStringList({QStringLiteral("Mum Smith [4] - breast cancer at 45"),
                           QStringLiteral("Mum Smith [4] - breast cancer at 50"),
                           QStringLiteral("Uncle Smith [7] - sarcoma at 40"),
                           QStringLiteral("Husband Smith [14] - glioma at 30"),
                           QStringLiteral("Cousin Smith [16] - ovarian cancer at 65(estimated)"),
                           QStringLiteral("Brother Smith [18] - adrenal cortical cancer at 12")}));
    ASSERT_EQ(run->analysed.size(), std::size(kFamily));
    EXPECT_FALSE(run->analysed[Pat][0].affected);
    EXPECT_FALSE(run->analysed[Sister][0].affected);
    EXPECT_FALSE(run->analysed[Aunt][15].affected); // colon cancer at 50 is not early
    EXPECT_TRUE(run->analysed[Brother][15].affected);
}

TEST_F(NiceTest, resultLinesHoldTheRecommendationAsOneEntry)
{
    TNiceFamily family;
    family.pedigree.setPedigreeNumber(QStringLiteral("N-17"));
    const QString recommendation = QStringLiteral(MANAGE "  reason");
    const QStringList lines = niceResultLines(
        family.pedigree, Pat, {QStringLiteral("a"), QStringLiteral("b")}, recommendation);
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("NICE Familial Breast Cancer Guidance Assessment"),
                           QString(),
                           QStringLiteral("Family number N-17"),
                           QString(),
                           QStringLiteral(" Affected 1st and 2nd degree relatives:"),
                           QStringLiteral("a"),
                           QStringLiteral("b"),
                           QString(),
                           QString(),
                           QStringLiteral("The NICE recommendation for individual Pat Smith [9]:"),
                           QString(),
                           recommendation}));
}

// ---- The model behind the calculations menu ----

struct TNiceResultsWindow : IRiskResultsWindow
{
    TRiskResultsAnswer showResults(const QString &caption, const QStringList &lines) override
    {
        shownCaption = caption;
        shownLines = lines;
        return answer;
    }
    QString printLines(const QStringList & /*lines*/, const QFont & /*font*/) override
    {
        return QStringLiteral("No printer is available.");
    }

    TRiskResultsAnswer answer;
    QString shownCaption;
    QStringList shownLines;
};

/** The model, with what it is asked to store recorded instead of written. */
class TNiceModel : public TNiceGuidelines
{
public:
    void storeResults(const QStringList &lines,
                      int risk,
                      const QString &sourceType,
                      const QFont & /*font*/) override
    {
        storedLines = lines;
        storedRisk = risk;
        storedSource = sourceType;
    }
    /** The model's action for the family, as the window's menu gets it. */
    QAction *actionFor(TPedigree &pedigree)
    {
        int count = 0;
        QList<QAction *> actions;
        getMenuActions(&pedigree, count, actions);
        return count == 1 && actions.size() == 1 ? actions.front() : nullptr;
    }

    QStringList storedLines;
    int storedRisk = -1;
    QString storedSource;
};

class NiceModelTest : public NiceTest
{
protected:
    /** Pat is the consultand, as the user marks her. */
    static void markPat(TNiceFamily &family)
    {
        family.symbol(Pat).setProbandStatus(consultand);
        family.pedigree.addProband(&family.symbol(Pat));
    }

    TNiceResultsWindow fResults;
    TScopedInstance<IRiskResultsWindow> fResultsInPlace{fResults};
    TNiceModel fModel;
};

TEST_F(NiceModelTest, theMenuActionShowsTheRelativesAndTheRecommendationAndStoresOnRequest)
{
    TNiceFamily family;
    family.pedigree.setPedigreeNumber(QStringLiteral("N-9"));
    family.diagnose({{Mum, dBreast, 38}});
    markPat(family);
    fResults.answer.answer = kResultsClose;
    fResults.answer.storeResult = true;
    fResults.answer.lines = {QStringLiteral("as the user left it")};

    QAction *action = fModel.actionFor(family.pedigree);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("NICE guidelines..."));
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F10));
    action->trigger();

    EXPECT_EQ(fResults.shownCaption, QStringLiteral("Result of applying NICE guidelines"));
    EXPECT_EQ(fResults.shownLines,
              QStringList({QStringLiteral("NICE Familial Breast Cancer Guidance Assessment"),
                           QString(),
                           QStringLiteral("Family number N-9"),
                           QString(),
                           QStringLiteral(" Affected 1st and 2nd degree relatives:"),
                           QStringLiteral("Mum Smith [4] - breast cancer at 38"),
                           QString(),
                           QString(),
                           QStringLiteral("The NICE recommendation for individual Pat Smith [9]:"),
                           QString(),
                           QStringLiteral(BOXB_BELOW_50 FIRST_BEFORE_40)}));
    EXPECT_EQ(fModel.storedLines, fResults.answer.lines);
    EXPECT_EQ(fModel.storedRisk, 0);
    EXPECT_EQ(fModel.storedSource, QStringLiteral("NICE guideline flowchart"));
    EXPECT_EQ(fModel.riskID(), -1);
}

// The aunt's glioma is an unusual cancer of a blood relative; hidden, she counts as nobody's
// relative and the family has none: the result names her and says why, below the affected list.
TEST_F(NiceModelTest, aHiddenAffectedRelativeIsNamedAsCountedForNobody)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "aunt hidden" : "aunt shown");
        TNiceFamily family;
        family.diagnose({{Mum, dBreast, 60}, {Aunt, dGlioma, 50}});
        family.symbol(Aunt).setVisible(!hidden);
        markPat(family);
        fModel.actionFor(family.pedigree)->trigger();
        const QStringList &lines = fResults.shownLines;
        const qsizetype listed = lines.indexOf(QStringLiteral("Aunt Smith [6] - glioma at 50"));
        ASSERT_GE(listed, 0);
        const QStringList named{
            QString(),
            QStringLiteral(" Hidden individuals are not counted as anyone's relative in the "
                           "search for"),
            QStringLiteral(" unusual cancers or for a relative's mutation:"),
            QStringLiteral("      Aunt Smith [6] (hidden)")};
        EXPECT_EQ(lines.mid(listed + 1, 4) == named, hidden);
        EXPECT_EQ(lines.last().contains(QStringLiteral("glioma")), !hidden);
    }
}

TEST_F(NiceModelTest, nothingOfOneFamilyReachesTheNextCalculation)
{
    // The sister's ovarian cancer ticks box A for the first family (F = 1, S = 1, ovarianRel1 =
    // 1); the second family has the same breast cancers and no ovarian cancer: box B only.
    TNiceFamily first;
    first.diagnose({{Mum, dBreast, 60}, {Aunt, dBreast, 70}, {Sister, dOvarian, 55}});
    markPat(first);
    fModel.actionFor(first.pedigree)->trigger();
    EXPECT_EQ(fResults.shownLines.last(),
              QStringLiteral(BOXA BREAST_AND_OVARIAN BREAST_AND_OVARIAN));

    TNiceFamily second;
    second.diagnose({{Mum, dBreast, 60}, {Aunt, dBreast, 70}});
    markPat(second);
    fModel.actionFor(second.pedigree)->trigger();
    EXPECT_EQ(fResults.shownLines.last(), QStringLiteral(BOXB_BELOW_50 TWO_AFFECTED));
    EXPECT_EQ(fResults.shownLines.filter(QStringLiteral("ovarian")), QStringList());
}

// ---- The mutation statement on the pedigree database ----

class NiceMutationTest : public NiceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        const QString file = fDir.filePath(QStringLiteral("PedigreeDatabase.mdb"));
        ASSERT_TRUE(createEmbeddedDatabase(file, eSchemaDatabase::sdPedigree));
        fModule.PedigreeDBConnection.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        ASSERT_TRUE(fModule.PedigreeDBConnection.Open());
        exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (7, 'N7')"));
        exec(QStringLiteral("INSERT INTO Pedigrees (PedigreeID, UserPedigreeID) VALUES (8, 'N8')"));
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name) VALUES (1, 'BRCA1')"));
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name) VALUES (2, 'Brca2')"));
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name) VALUES (3, 'BRCA3')"));
        fFamily.pedigree.setDBPedigreeID(7);
    }
    void exec(const QString &sql)
    {
        QSqlQuery query(fModule.PedigreeDBConnection.database());
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }
    /** A result of the test for the symbol, stored under the pedigree's id given. */
    void addResult(int who, int test, int result, int pedigreeID = 7)
    {
        ++fRows;
        exec(QStringLiteral("INSERT INTO Individuals (InternalIndividualID, PedigreeID, IDNum) "
                            "VALUES (%1, %2, '%3')")
                 .arg(fRows)
                 .arg(pedigreeID)
                 .arg(fFamily.symbol(who).PtNo()));
        exec(QStringLiteral("INSERT INTO IndividualTestResults (IndividualTestID, Individual, "
                            "Test, TestResult) VALUES (%1, %1, %2, %3)")
                 .arg(fRows)
                 .arg(test)
                 .arg(result));
    }
    bool mutation(std::vector<int> *hiddenCarriers = nullptr)
    {
        TKinshipCalculator kinship(fFamily.pedigree);
        return relativeHasMutation(
            fModule.PedigreeDBConnection, fFamily.pedigree, Pat, kinship, hiddenCarriers);
    }

    QTemporaryDir fDir;
    TPedigreeDataModule fModule;
    TNiceFamily fFamily;
    int fRows = 0;
};

TEST_F(NiceMutationTest, positiveBrcaResultOfABloodRelativeWhateverTheCaseOfTheTestName)
{
    struct
    {
        const char *name;
        int who;
        int test;
        int result;
        int pedigreeID;
        bool hidden;
        bool found;
    } cases[] = {
        {"sisterBRCA1Positive", Sister, 1, 1, 7, false, true},
        {"cousinBrca2Positive", Cousin, 2, 1, 7, false, true},
        {"sisterNegative", Sister, 1, 0, 7, false, false},
        {"otherTest", Sister, 3, 1, 7, false, false},
        {"husbandIsNoRelative", Husband, 1, 1, 7, false, false},
        {"otherFamilysRow", Sister, 1, 1, 8, false, false},
        {"hiddenSister", Sister, 1, 1, 7, true, false},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM IndividualTestResults"));
        exec(QStringLiteral("DELETE FROM Individuals"));
        fFamily.symbol(c.who).setVisible(!c.hidden);
        addResult(c.who, c.test, c.result, c.pedigreeID);
        std::vector<int> hiddenCarriers;
        EXPECT_EQ(mutation(&hiddenCarriers), c.found) << c.name;
        // A hidden carrier counts as nobody's relative: the result names her.
        EXPECT_EQ(hiddenCarriers, c.hidden ? std::vector<int>{c.who} : std::vector<int>{})
            << c.name;
        fFamily.symbol(c.who).setVisible(true);
    }
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(NiceMutationTest, theModelRefersToGeneticsForAResultInTheDatabase)
{
    addResult(Cousin, 2, 1); // "Brca2"
    TNiceModel model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&fFamily.pedigree, count, actions);
    bool affected = false;
    QString recommendation;
    ASSERT_TRUE(model.calculateRisk(Pat, affected, recommendation));
    EXPECT_EQ(recommendation,
              QStringLiteral("  Refer this patient to Clinical Genetics - \r\n"
                             "  A relative has a mutation in BrCa1|BrCa2"));
}

TEST_F(NiceMutationTest, aFailingStatementIsReportedAndCountsAsNoMutation)
{
    addResult(Sister, 1, 1);
    const TFreshInstance<TStatementRecorder> recording(
        [](const QString &, const QVariantList &) { return false; });
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(mutation());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(
        scriptedPresenter().messages[0].title.startsWith(QStringLiteral("PedigreeDBConnection")));
}

} // namespace
