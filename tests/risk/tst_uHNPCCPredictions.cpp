#include "TMmrIbisFamily.h"
#include "foundation/uKinship.h"
#include "risk/uHNPCCPredictions.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using mmrIbis::TFamilyBench;

// The Wijnen results text as that model writes it ("%5.2f" pads 1.00 with a blank).
const QString kWijnenMet = QStringLiteral("age = 45.00; v2 =  1.00; v3 =  1.00; risk =  0.123456");
const QString kWijnenNotMet =
    QStringLiteral("age = 45.00; v2 =  1.00; v3 =  0.00; risk =  0.012345");

class HNPCCTest : public ::testing::Test
{
protected:
    HNPCCTest()
    {
        fCRC = fBench.disease("Colorectal cancer", {351});
        fEndometrial = fBench.disease("Endometrial cancer", {352});
        fAdenoma = fBench.disease("Colorectal adenoma", {353});
        fBethesda = fBench.disease("Ureteric cancer", {355});
        fFiveAdenomas = fBench.disease("More than four adenomas", {356});
    }

    // The walk of the MMRpro calculation over every individual of the family who is not
    // deleted (the written rows of these small families).
    void walk(int proband)
    {
        std::vector<int> rows;
        for (int s = 0; s < fBench.fPedigree.numSymbols(); ++s)
            if (!fBench.symbol(s).isDeleted())
                rows.push_back(s);
        TKinshipCalculator kinship(fBench.fPedigree);
        gatherHNPCCInputs(fBench.fPedigree, proband, rows, kinship, fCalc, fCorvish);
    }

    QStringList lines(const std::optional<QString> &wijnen = kWijnenMet)
    {
        return hnpccPredictionLines(fCalc, fCorvish, wijnen);
    }

    TFamilyBench fBench;
    int fCRC = -1;
    int fEndometrial = -1;
    int fAdenoma = -1;
    int fBethesda = -1;
    int fFiveAdenomas = -1;
    THNPCCCalc fCalc;
    TCorvish fCorvish;
};

QStringList expectedLines(const char *edinburgh,
                          const char *premm,
                          const char *marsden,
                          const char *alternative,
                          const char *wijnen)
{
    return {QStringLiteral(" "),
            QStringLiteral("Edinburgh (Farquell et al NEJM 2006;354:2751) :-"),
            QStringLiteral("  carrier probability = ") + QString::fromLatin1(edinburgh),
            QString(),
            QStringLiteral("Harvard PREMM (Dunstel et al JAMA 2006;296:1469) :-"),
            QStringLiteral("  carrier probability = ") + QString::fromLatin1(premm),
            QString(),
            QStringLiteral("Marsden Amsterdam plus (Corvish et al JCO  4934-4943) :-"),
            QStringLiteral("  carrier probability = ") + QString::fromLatin1(marsden),
            QStringLiteral("          alternative = ") + QString::fromLatin1(alternative),
            QString(),
            QStringLiteral("Wijnen (Leiden) calculation :-"),
            QString(17, QLatin1Char(' ')) + QString::fromLatin1(wijnen)};
}

TEST_F(HNPCCTest, maleProbandWithOneProximalCancerAndNoAffectedRelatives)
{
    const int proband = fBench.person(male, 60);
    fBench.person(female, 62); // his unaffected wife
    fBench.symbol(proband).RiskInfoRec().setCRClocation(clProximal);
    fBench.diagnose(proband, fCRC, 40);
    walk(proband);

    EXPECT_TRUE(fCalc.isAffectedCRC);
    EXPECT_EQ(fCalc.ageDiagnosis, 40);
    EXPECT_EQ(fCalc.V11a, -5);
    // Edinburgh: o = 1.39 x 0.89^40 x 2.57 (male) x 4.45 (proximal) = 0.15028; o/(o+1) = 0.1306.
    // PREMM: s = -3.87 + 1.33 (V1) - 0.358 x (40 - 45) / 10 = -2.361; 1/(1+e^2.361) = 0.0862.
    // Marsden: NCRC 1, AMSPOS 1, MEANAGE 40 / 1; m = 0.97 + 0.34 + 1.3 - 0.085 x 40 = -0.79,
    //   e^m/(e^m+1) = 0.3122; a = 1.07 + 0.56 - 0.07 x 40 = -1.17, 0.2369.
    // Wijnen: the 12 characters 7 after "risk = ": " 0.123456".
    EXPECT_EQ(lines(), expectedLines("0.1306", "0.0862", "0.3122", "0.2369", " 0.123456"));
    EXPECT_EQ(fCorvish.AMSPOS, 1);
    EXPECT_EQ(fCorvish.MEANAGE, 40);
}

TEST_F(HNPCCTest, youngAndOldFirstDegreeRelativesApplyOnlyTheYoungFactor)
{
    const int father = fBench.person(male, 80);
    const int mother = fBench.person(female, 78);
    const int proband = fBench.person(female, 58, mother, father);
    const int brother = fBench.person(male, 55, mother, father);
    fBench.diagnose(proband, fCRC, 55);
    fBench.diagnose(brother, fCRC, 45);
    fBench.diagnose(father, fCRC, 60);
    walk(proband);

    EXPECT_EQ(fCalc.young, 1);
    EXPECT_EQ(fCalc.old, 1);
    EXPECT_EQ(fCalc.V6a, 2);
    EXPECT_EQ(fCalc.V11c, 0); // min(45 - 45, 60 - 45)
    // Edinburgh: o = 1.39 x 0.89^55 x 46.26 (young; old is then dropped) = 0.10585, 0.0957.
    // PREMM: s = -3.87 + 1.33 + 1.27 (two first-degree) - 0.358 x (10 + 0) / 10 = -1.628, 0.1641.
    // Marsden: NCRC 3, MEANAGE (55 + 45 + 60) div 3 = 53, AMSPOS 1;
    //   m = 0.97 + 0.34 x 3 + 1.3 - 0.085 x 53 = -1.215, 0.2288;
    //   a = 1.07 + 0.56 x 3 - 0.07 x 53 = -0.96, 0.2769.
    EXPECT_EQ(lines(), expectedLines("0.0957", "0.1641", "0.2288", "0.2769", " 0.123456"));
    EXPECT_EQ(fCalc.old, 0);
    EXPECT_EQ(fCalc.V11, 10);
    EXPECT_EQ(fCorvish.MEANAGE, 53);
}

TEST_F(HNPCCTest, twoPrimariesEndometrialMotherAndAdenomasCountForEveryRule)
{
    const int mother = fBench.person(female, 75);
    const int proband = fBench.person(female, 50, mother);
    const int sister = fBench.person(female, 48, mother);
    fBench.diagnose(proband, fCRC, 44, 40); // second diagnosis younger than the first
    fBench.diagnose(mother, fEndometrial, 50);
    fBench.diagnose(sister, fFiveAdenomas, 30);
    walk(proband);

    EXPECT_EQ(fCalc.ageDiagnosis, 40); // min(44, 40)
    EXPECT_EQ(fCalc.moreThanOne, 1);
    EXPECT_EQ(fCalc.V2, 1);
    EXPECT_EQ(fCalc.V11a, -5); // min(44 - 45, 40 - 45)
    EXPECT_EQ(fCalc.V8a, 1);
    EXPECT_EQ(fCalc.V12b, 5);
    EXPECT_EQ(fCalc.endometrial, 1);
    EXPECT_EQ(fCalc.young + fCalc.old, 0);
    // Edinburgh: o = 1.39 x 0.89^40 x 9.53 (more than one) x 59.36 (V8a) = 7.4336, 0.8814.
    // PREMM: s = -3.87 + 1.33 + 2.78 + 0.964 (V8a = 1) - 0.358 x (-5) / 10 - 0.293 x 5 / 10
    //   = 1.2365, 0.7750.
    // Marsden: NCRC 1, NTWOPRIM 1, NENDOCA 1, NFIVEADS 1, MEANAGE (44 + 50) div 2 = 47, AMSPOS 0;
    //   m = 0.97 + 0.34 + 0.92 + 1.15 - 0.085 x 47 - 1.14 = -1.755, 0.1474;
    //   a = 1.07 + 1.08 + 1.37 + 0.56 - 0.07 x 47 - 1.11 = -0.32, 0.4207.
    EXPECT_EQ(lines(kWijnenNotMet),
              expectedLines("0.8814", "0.7750", "0.1474", "0.4207", " 0.012345"));
    EXPECT_EQ(fCorvish.NTWOPRIM, 1);
    EXPECT_EQ(fCorvish.NENDOCA, 1);
    EXPECT_EQ(fCorvish.NFIVEADS, 1);
    EXPECT_EQ(fCorvish.AMSPOS, 0);
}

TEST_F(HNPCCTest, probandWithOnlyAnAdenomaStartsEdinburghWithoutAnAge)
{
    const int proband = fBench.person(female, 52);
    fBench.diagnose(proband, fAdenoma, 50);
    walk(proband);

    EXPECT_TRUE(fCalc.isAffectedCRC);
    EXPECT_EQ(fCalc.ageDiagnosis, 0);
    EXPECT_EQ(fCalc.V5, 1);
    EXPECT_EQ(fCalc.V11b, 5);
    const QStringList shown = lines();
    ASSERT_EQ(shown.size(), 12); // one Marsden line in place of the two probabilities
    // Edinburgh: o = 1.39, 1.39 / 2.39 = 0.5816.
    EXPECT_EQ(shown[2], QStringLiteral("  carrier probability = 0.5816"));
    // PREMM: s = -3.87 + 0.413 (V5) - 0.358 x 5 / 10 = -3.636, 0.0257.
    EXPECT_EQ(shown[5], QStringLiteral("  carrier probability = 0.0257"));
    // Nobody has a colorectal or endometrial cancer: no mean age, the rest is still shown.
    EXPECT_EQ(shown[7], QStringLiteral("Marsden Amsterdam plus (Corvish et al JCO  4934-4943) :-"));
    EXPECT_EQ(shown[8],
              QStringLiteral(
                  "  not computable (no colorectal or endometrial cancer in the rows written)"));
    EXPECT_EQ(shown[9], QString());
    EXPECT_EQ(shown[10], QStringLiteral("Wijnen (Leiden) calculation :-"));
    EXPECT_EQ(shown[11], QString(17, QLatin1Char(' ')) + QStringLiteral(" 0.123456"));
}

TEST_F(HNPCCTest, refusedWijnenModelEndsTheLinesAfterHarvard)
{
    const int proband = fBench.person(female, 52);
    fBench.diagnose(proband, fCRC, 50);
    walk(proband);
    const QStringList shown = lines(std::nullopt);
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[4], QStringLiteral("Harvard PREMM (Dunstel et al JAMA 2006;296:1469) :-"));
    EXPECT_EQ(fCorvish.MEANAGE, 50); // the mean is not formed
}

TEST_F(HNPCCTest, unaffectedOrNonColorectalProbandGetsNothing)
{
    const int proband = fBench.person(male, 52);
    const int mother = fBench.person(female, 75);
    fBench.symbol(proband).setMumID(mother);
    fBench.diagnose(mother, fCRC, 40);
    fBench.diagnose(proband, fFiveAdenomas, 40); // not one of the proband's tags
    walk(proband);
    EXPECT_FALSE(fCalc.isAffectedCRC);
    EXPECT_EQ(fCalc.sex, 0);
    EXPECT_EQ(fCalc.V6a, 1); // the relatives are still counted
    EXPECT_EQ(fCorvish.NCRC, 1);
    EXPECT_EQ(fCorvish.NFIVEADS, 1);
}

// PREMM's counts. The proband has only a Bethesda other cancer (s starts at -3.87 + 0.59 =
// -3.28) and every affected relative is diagnosed at 45, so no age term moves s.
struct PremmCountCase
{
    const char *name;
    int childrenCRC;      // first-degree: daughters
    int grandchildrenCRC; // second-degree: a daughter's daughters
    int spouseCRC;        // unrelated: counts as second-degree
    int childrenEndo;
    int grandchildrenEndo;
    int childrenBethesda;
    int grandchildrenBethesda;
    const char *premm;
};

std::ostream &operator<<(std::ostream &out, const PremmCountCase &c)
{
    return out << c.name;
}

const PremmCountCase kPremmCounts[] = {
    // name, CRC 1st 2nd spouse, endometrial 1st 2nd, Bethesda 1st 2nd, 1/(1+e^-s)
    {"noRelatives", 0, 0, 0, 0, 0, 0, 0, "0.0363"},                // s = -3.28
    {"oneFirstDegreeCRC", 1, 0, 0, 0, 0, 0, 0, "0.0887"},          // -3.28 + 0.951
    {"twoFirstDegreeCRC", 2, 0, 0, 0, 0, 0, 0, "0.1182"},          // -3.28 + 1.27
    {"threeFirstDegreeCRC", 3, 0, 0, 0, 0, 0, 0, "0.1182"},        // -3.28 + 1.27
    {"oneSecondDegreeCRC", 0, 1, 0, 0, 0, 0, 0, "0.0571"},         // -3.28 + 0.4755
    {"twoSecondDegreeCRC", 0, 2, 0, 0, 0, 0, 0, "0.0887"},         // -3.28 + 2 x 0.4755
    {"threeSecondDegreeCRC", 0, 3, 0, 0, 0, 0, 0, "0.0887"},       // -3.28 + 2 x 0.4755
    {"unrelatedSpouseCRC", 0, 0, 1, 0, 0, 0, 0, "0.0571"},         // -3.28 + 0.4755
    {"spouseAndSecondDegreeCRC", 0, 1, 1, 0, 0, 0, 0, "0.0887"},   // -3.28 + 2 x 0.4755
    {"oneFirstDegreeEndometrial", 0, 0, 0, 1, 0, 0, 0, "0.0898"},  // -3.28 + 0.964
    {"twoFirstDegreeEndometrial", 0, 0, 0, 2, 0, 0, 0, "0.3100"},  // -3.28 + 2.48
    {"oneSecondDegreeEndometrial", 0, 0, 0, 0, 1, 0, 0, "0.0574"}, // -3.28 + 0.482
    {"twoSecondDegreeEndometrial", 0, 0, 0, 0, 2, 0, 0, "0.0898"}, // -3.28 + 2 x 0.482
    {"firstDegreeBethesda", 0, 0, 0, 0, 0, 2, 0, "0.0534"},        // -3.28 + 0.404
    {"secondDegreeBethesda", 0, 0, 0, 0, 0, 0, 2, "0.0440"},       // -3.28 + 0.202
};

class PremmCounts : public HNPCCTest, public ::testing::WithParamInterface<PremmCountCase>
{
};

TEST_P(PremmCounts, thresholdsOfTheRelativesCounts)
{
    const PremmCountCase &c = GetParam();
    const int proband = fBench.person(female, 80);
    fBench.diagnose(proband, fBethesda, 60);
    const int spouse = fBench.person(male, 80);
    if (c.spouseCRC > 0)
        fBench.diagnose(spouse, fCRC, 45);
    const auto daughters = [&](int mother, int dad, int n, int disease) {
        for (int i = 0; i < n; ++i)
            fBench.diagnose(fBench.person(female, 50, mother, dad), disease, 45);
    };
    daughters(proband, spouse, c.childrenCRC, fCRC);
    daughters(proband, spouse, c.childrenEndo, fEndometrial);
    daughters(proband, spouse, c.childrenBethesda, fBethesda);
    const int daughter = fBench.person(female, 55, proband, spouse); // unaffected
    daughters(daughter, -1, c.grandchildrenCRC, fCRC);
    daughters(daughter, -1, c.grandchildrenEndo, fEndometrial);
    daughters(daughter, -1, c.grandchildrenBethesda, fBethesda);
    walk(proband);

    EXPECT_EQ(fCalc.V6a, c.childrenCRC);
    EXPECT_EQ(fCalc.V6b, c.grandchildrenCRC + c.spouseCRC);
    EXPECT_EQ(fCalc.V8a, c.childrenEndo);
    EXPECT_EQ(fCalc.V8b, c.grandchildrenEndo);
    EXPECT_EQ(fCalc.V10a, c.childrenBethesda);
    EXPECT_EQ(fCalc.V10b, c.grandchildrenBethesda);
    EXPECT_EQ(fCorvish.NCRC, c.childrenCRC + c.grandchildrenCRC + c.spouseCRC);
    const QStringList shown = lines();
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown[5], QStringLiteral("  carrier probability = ") + QString::fromLatin1(c.premm));
}

INSTANTIATE_TEST_SUITE_P(Counts,
                         PremmCounts,
                         ::testing::ValuesIn(kPremmCounts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HNPCCSteps, relationCodesOfTheDegrees)
{
    EXPECT_EQ(hnpccRelationCode(1), 1);
    EXPECT_EQ(hnpccRelationCode(2), 2);
    EXPECT_EQ(hnpccRelationCode(3), 5);
    EXPECT_EQ(hnpccRelationCode(4), 8);
    EXPECT_EQ(hnpccRelationCode(40), 8);
}

TEST(HNPCCSteps, relativeStepCountsOnlyCodesTwoFiveAndEight)
{
    TAffectedRecs records(16);
    records[hrColorectal].affected = true;
    records[hrColorectal].timesAffected = 1;
    records[hrColorectal].age[1] = 40;
    THNPCCCalc calc;
    calc.relativeStep(rcProband, records);
    calc.relativeStep(3, records);
    EXPECT_EQ(calc.V6a + calc.V6b, 0);
    EXPECT_EQ(calc.V11c, kNoAgeTerm);
    calc.relativeStep(rcOther, records);
    calc.relativeStep(rcSecondDegree, records);
    EXPECT_EQ(calc.V6b, 2);
    EXPECT_EQ(calc.V11d, -5);
    EXPECT_EQ(calc.young, 0); // only first-degree relatives set young and old
}

struct AgeTermCase
{
    const char *name;
    int times;
    int first;
    int second;
    int before;
    int after;
};

TEST(HNPCCSteps, ageTermKeepsTheLowestDifferenceFrom45)
{
    const AgeTermCase cases[] = {
        {"noValueYet", 1, 50, 0, kNoAgeTerm, 5},
        {"lowerKept", 1, 50, 0, 2, 2},
        {"secondDiagnosisYounger", 2, 50, 30, kNoAgeTerm, -15},
        {"secondIgnoredWithOneDiagnosis", 1, 50, 30, kNoAgeTerm, 5},
    };
    for (const AgeTermCase &c : cases) {
        TAffectedRec record;
        record.timesAffected = c.times;
        record.age[1] = c.first;
        record.age[2] = c.second;
        int term = c.before;
        THNPCCCalc::ageTerm(term, record);
        EXPECT_EQ(term, c.after) << c.name;
    }
}

TEST(HNPCCSteps, wijnenCriterionReadFromTheText)
{
    EXPECT_EQ(wijnenCriterionV3(kWijnenMet), 1);
    EXPECT_EQ(wijnenCriterionV3(kWijnenNotMet), 0);
    EXPECT_EQ(wijnenCriterionV3(QStringLiteral("age = 45.00; v2 = 1.00; v3 = 1.00; risk = 0.5")),
              1);
    EXPECT_EQ(wijnenCriterionV3(QStringLiteral("v3 = 1")), 1);
    EXPECT_EQ(wijnenCriterionV3(QStringLiteral("no criterion here")), 0);
    EXPECT_EQ(wijnenCriterionV3(QString()), 0);
}

TEST(HNPCCSteps, wijnenLineIsTheWholeTextWithoutARisk)
{
    THNPCCCalc calc;
    TCorvish corvish;
    calc.isAffectedCRC = true;
    corvish.NCRC = 1;
    corvish.MEANAGE = 50;
    const QStringList shown =
        hnpccPredictionLines(calc, corvish, QStringLiteral("Wijnen: nothing to say"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(),
              QString(17, QLatin1Char(' ')) + QStringLiteral("Wijnen: nothing to say"));
}

TEST(HNPCCSteps, numbersUseAPointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    THNPCCCalc calc;
    TCorvish corvish;
    const QStringList shown = hnpccPredictionLines(calc, corvish, std::nullopt);
    QLocale::setDefault(saved);
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[2], QStringLiteral("  carrier probability = 0.5816")); // 1.39 / 2.39
}

TEST(HNPCCSteps, resetsRestoreTheStartingValues)
{
    THNPCCCalc calc;
    calc.isAffectedCRC = true;
    calc.V6a = 3;
    calc.V11 = 4;
    calc.V12c = -10;
    calc.reset();
    EXPECT_FALSE(calc.isAffectedCRC);
    EXPECT_EQ(calc.V6a, 0);
    EXPECT_EQ(calc.V11, 0);
    EXPECT_EQ(calc.V12c, kNoAgeTerm);
    TCorvish corvish;
    corvish.NCRC = 2;
    corvish.MEANAGE = 90;
    corvish.reset();
    EXPECT_EQ(corvish.NCRC, 0);
    EXPECT_EQ(corvish.MEANAGE, 0);
}

} // namespace
