#include "TManchesterFamily.h"
#include "foundation/uKinship.h"
#include "risk/uManchester.h"

#include <QAction>

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr int kBreast = 301;
constexpr int kOvarian = 302;
constexpr int kDCIS = 304;
constexpr int kLCIS = 305;
constexpr int kProstate = 713;
constexpr int kPancreatic = 714;

TManchesterScores score(TManchesterFamily &family, int calculand)
{
    TKinshipCalculator kinship(family.pedigree);
    return scoreManchester(family.pedigree, calculand, kinship);
}

// Points in the report's order: BrCa1, BrCa2, BrCa1 alone "(BrCa2 -ve)", BrCa2 alone
// "(BrCa1 -ve)", PAT.
TManchesterPoints points(int b1, int b2, int b1Alone, int b2Alone, int pat)
{
    return {b1, b2, b1Alone, b2Alone, pat};
}

// The mother with ovarian cancer at 50 and a DCIS at 45.
void ovarianAndDCIS(TManchesterFamily &f, int mother, int)
{
    f.diagnose(mother, kOvarian, 50);
    f.diagnose(mother, kDCIS, 45);
}

// Grandparents (0, 1), their daughters the mother (2, breast cancer at 45) and the aunt (3,
// ovarian cancer at 55), the father (4) and the woman aged 30 (5), whose index it returns.
int motherAndAuntFamily(TManchesterFamily &family)
{
    const int grandmother = family.woman();
    const int grandfather = family.man();
    const int mother = family.woman(grandmother, grandfather);
    const int aunt = family.woman(grandmother, grandfather);
    const int father = family.man();
    family.diagnose(mother, kBreast, 45);
    family.diagnose(aunt, kOvarian, 55);
    return family.woman(mother, father, 30);
}

std::vector<std::vector<int>> setsOf(const TManchesterScores &scores)
{
    std::vector<std::vector<int>> sets;
    for (const TManchesterSet &set : scores.relatedSets) {
        std::vector<int> symbols;
        for (int position : set.members())
            symbols.push_back(scores.affectedInds[std::size_t(position)]);
        sets.push_back(symbols);
    }
    return sets;
}

} // namespace

void PrintTo(const TManchesterPoints &p, std::ostream *out)
{
    *out << "{" << p.brca1 << ", " << p.brca2 << ", " << p.brca1Alone << ", " << p.brca2Alone
         << ", " << p.pat << "}";
}

// One relative, one diagnosis: the set {woman, relative} scores the row of the points table.
// Each band is tried at both its ends; an unknown age is taken as 65.
TEST(ManchesterPoints, everyRowOfTheTableAtBothEndsOfItsBand)
{
    const struct
    {
        const char *row;
        int tag;
        bool relativeIsMale;
        int age;
        TManchesterPoints expected;
    } cases[] = {
        {"breast, woman, under 30 (low end)", kBreast, false, 1, points(6, 5, 6, 5, 4)},
        {"breast, woman, under 30 (high end)", kBreast, false, 29, points(6, 5, 6, 5, 4)},
        {"breast, woman, 30 to 39 (low)", kBreast, false, 30, points(4, 4, 4, 4, 4)},
        {"breast, woman, 30 to 39 (high)", kBreast, false, 39, points(4, 4, 4, 4, 4)},
        {"breast, woman, 40 to 49 (low)", kBreast, false, 40, points(3, 3, 3, 3, 4)},
        {"breast, woman, 40 to 49 (high)", kBreast, false, 49, points(3, 3, 3, 3, 4)},
        {"breast, woman, 50 to 59 (low)", kBreast, false, 50, points(2, 2, 2, 2, 3)},
        {"breast, woman, 50 to 59 (high)", kBreast, false, 59, points(2, 2, 2, 2, 3)},
        {"breast, woman, 60 or over (low)", kBreast, false, 60, points(1, 1, 1, 1, 3)},
        {"breast, woman, 60 or over (high)", kBreast, false, 99, points(1, 1, 1, 1, 3)},
        {"breast, woman, age not known: 65", kBreast, false, 0, points(1, 1, 1, 1, 3)},
        {"breast, man, under 60 (low)", kBreast, true, 1, points(0, 8, 5, 8, 8)},
        {"breast, man, under 60 (high)", kBreast, true, 59, points(0, 8, 5, 8, 8)},
        {"breast, man, 60 or over (low)", kBreast, true, 60, points(0, 5, 5, 5, 8)},
        {"breast, man, 60 or over (high)", kBreast, true, 99, points(0, 5, 5, 5, 8)},
        {"ovarian, under 60 (low)", kOvarian, false, 1, points(8, 0, 8, 5, 5)},
        {"ovarian, under 60 (high)", kOvarian, false, 59, points(8, 0, 8, 5, 5)},
        {"ovarian, 60 or over (low)", kOvarian, false, 60, points(5, 0, 5, 5, 5)},
        {"ovarian, 60 or over (high)", kOvarian, false, 99, points(5, 0, 5, 5, 5)},
        {"prostate, under 60 (low)", kProstate, true, 1, points(0, 2, 0, 2, 0)},
        {"prostate, under 60 (high)", kProstate, true, 59, points(0, 2, 0, 2, 0)},
        {"prostate, 60 or over (low)", kProstate, true, 60, points(0, 1, 0, 1, 0)},
        {"prostate, 60 or over (high)", kProstate, true, 99, points(0, 1, 0, 1, 0)},
        {"pancreatic, young", kPancreatic, false, 1, points(0, 1, 0, 1, 0)},
        {"pancreatic, old", kPancreatic, true, 99, points(0, 1, 0, 1, 0)},
    };
    for (const auto &c : cases) {
        TManchesterFamily family;
        const int mother = family.woman();
        const int father = family.man();
        const int woman = family.woman(mother, father, 30);
        const int relative = c.relativeIsMale ? father : mother;
        family.diagnose(relative, c.tag, c.age);
        const TManchesterScores scores = score(family, woman);
        ASSERT_EQ(setsOf(scores), (std::vector<std::vector<int>>{{woman, relative}})) << c.row;
        EXPECT_EQ(scores.scores[0], c.expected) << c.row;
        EXPECT_FALSE(scores.DCISAffected) << c.row;
    }
}

// Scores of set 0 for small families around a woman (index 2) with her mother (0) and
// father (1); each expected value is added up by hand from the points table.
TEST(ManchesterScores, handWorkedFamilies)
{
    const struct
    {
        const char *family;
        void (*build)(TManchesterFamily &f, int mother, int father);
        eDCISTreatments dcis;
        TManchesterPoints expected;
        bool dcisScored;
    } cases[] = {
        {"mother, breast 38 and again at 52: {4,4,4,4,4} + {2,2,2,2,3}",
         [](TManchesterFamily &f, int m, int) { f.diagnose(m, kBreast, 38, 52); },
         dtIgnore,
         points(6, 6, 6, 6, 7),
         false},
        {"mother, breast 45, ovarian 50 and pancreatic 70: {3,3,3,3,4} + {8,0,8,5,5} + "
         "{0,1,0,1,0}",
         [](TManchesterFamily &f, int m, int) {
             f.diagnose(m, kBreast, 45);
             f.diagnose(m, kOvarian, 50);
             f.diagnose(m, kPancreatic, 70);
         },
         dtIgnore,
         points(11, 4, 11, 9, 9),
         false},
        {"father, breast 50: men's row under 60",
         [](TManchesterFamily &f, int, int d) { f.diagnose(d, kBreast, 50); },
         dtIgnore,
         points(0, 8, 5, 8, 8),
         false},
        {"father, breast 45 and 65: a man scores both at the first age: 2 x {0,8,5,8,8}",
         [](TManchesterFamily &f, int, int d) { f.diagnose(d, kBreast, 45, 65); },
         dtIgnore,
         points(0, 16, 10, 16, 16),
         false},
        {"father aged 55, prostate 52, DCIS 52 under +10: a man's DCIS scores at his breast "
         "record's age, his current 55 (no +10): {0,8,5,8,8} + prostate {0,2,0,2,0}",
         [](TManchesterFamily &f, int, int d) {
             f[d].setAge(55);
             f.diagnose(d, kProstate, 52);
             f.diagnose(d, kDCIS, 52);
         },
         dtAdd10,
         points(0, 10, 5, 10, 8),
         true},
        {"mother, ovarian 50 and DCIS 45, DCIS ignored: ovarian only",
         ovarianAndDCIS,
         dtIgnore,
         points(8, 0, 8, 5, 5),
         false},
        {"the same under +10: DCIS as breast at 55 {2,2,2,2,3} + ovarian {8,0,8,5,5}",
         ovarianAndDCIS,
         dtAdd10,
         points(10, 2, 10, 7, 8),
         true},
        {"the same as breast cancer: DCIS at 45 {3,3,3,3,4} + ovarian {8,0,8,5,5}",
         ovarianAndDCIS,
         dtAsBrCa,
         points(11, 3, 11, 8, 9),
         true},
        {"mother, breast 45 and LCIS 40: LCIS scores nothing",
         [](TManchesterFamily &f, int m, int) {
             f.diagnose(m, kBreast, 45);
             f.diagnose(m, kLCIS, 40);
         },
         dtAsBrCa,
         points(3, 3, 3, 3, 4),
         false},
    };
    for (const auto &c : cases) {
        TManchesterFamily family;
        family.fSettings.setDCISTreatment(c.dcis);
        const int mother = family.woman();
        const int father = family.man();
        const int woman = family.woman(mother, father, 30);
        c.build(family, mother, father);
        const TManchesterScores scores = score(family, woman);
        ASSERT_EQ(scores.scores.size(), 1u) << c.family;
        EXPECT_EQ(scores.scores[0], c.expected) << c.family;
        EXPECT_EQ(scores.DCISAffected, c.dcisScored) << c.family;
    }
}

TEST(ManchesterScores, aDCISOrLCISAloneMakesNobodyAffected)
{
    for (const int tag : {kDCIS, kLCIS}) {
        TManchesterFamily family;
        family.fSettings.setDCISTreatment(dtAsBrCa);
        const int mother = family.woman();
        const int woman = family.woman(mother);
        family.diagnose(mother, tag, 45);
        const TManchesterScores scores = score(family, woman);
        EXPECT_EQ(scores.affectedInds, std::vector<int>{woman}) << tag;
        EXPECT_EQ(setsOf(scores), (std::vector<std::vector<int>>{{woman}})) << tag;
        EXPECT_EQ(scores.scores[0], TManchesterPoints{}) << tag;
        EXPECT_FALSE(scores.DCISAffected) << tag;
    }
}

// The first worked example: mother breast 45 {3,3,3,3,4}, maternal aunt ovarian 55
// {8,0,8,5,5}: B1 11, B2 3, B1- 11, B2- 8, combined 19, PAT 9.
TEST(ManchesterScores, motherAndMaternalAuntFormOneSet)
{
    TManchesterFamily family;
    const int woman = motherAndAuntFamily(family);
    const int mother = 2;
    const int aunt = 3;

    const TManchesterScores scores = score(family, woman);
    EXPECT_EQ(scores.affectedInds, (std::vector<int>{woman, mother, aunt}));
    EXPECT_EQ(setsOf(scores), (std::vector<std::vector<int>>{{woman, mother, aunt}}));
    EXPECT_EQ(scores.scores[0], points(11, 3, 11, 8, 9));
    EXPECT_EQ(scores.scores[0].combined(), 19);
}

// Mother breast 45 {3,3,3,3,4}; the father's sister ovarian 55 {8,0,8,5,5}. The two are not
// related, so the woman's own candidate {woman, mother, aunt} is no set; each side is one.
// An Ashkenazi woman adds 4 to the PAT score of both sets and nothing elsewhere.
TEST(ManchesterScores, unrelatedSidesFormTwoSetsAndAshkenaziAddsToEveryPAT)
{
    for (const bool ashkenazi : {false, true}) {
        TManchesterFamily family;
        family.lookups.ethnicities = {{3, QStringLiteral("Jewish (ashkenazi)")},
                                      {4, QStringLiteral("Sephardi")}};
        const int mother = family.woman();
        const int paternalGrandmother = family.woman();
        const int paternalGrandfather = family.man();
        const int father = family.man(paternalGrandmother, paternalGrandfather);
        const int aunt = family.woman(paternalGrandmother, paternalGrandfather);
        const int woman = family.woman(mother, father, 30);
        family[woman].setEthnicity(ashkenazi ? 3 : 4);
        family[aunt].setEthnicity(3); // only the woman's own ethnicity counts
        family.diagnose(mother, kBreast, 45);
        family.diagnose(aunt, kOvarian, 55);

        const TManchesterScores scores = score(family, woman);
        EXPECT_EQ(setsOf(scores), (std::vector<std::vector<int>>{{woman, mother}, {woman, aunt}}));
        const int extra = ashkenazi ? 4 : 0;
        ASSERT_EQ(scores.scores.size(), 2u);
        EXPECT_EQ(scores.scores[0], points(3, 3, 3, 3, 4 + extra)) << ashkenazi;
        EXPECT_EQ(scores.scores[1], points(8, 0, 8, 5, 5 + extra)) << ashkenazi;
    }
}

// A hidden relative has kinship 0 with everybody: a set of its own, as has an affected
// individual linked to nobody. An adopted-in sister is collected (and related through the
// parents she is linked to); a deleted one is not. The woman, related to nobody affected, is a
// set alone.
TEST(ManchesterScores, hiddenUnrelatedAdoptedAndDeletedRelatives)
{
    TManchesterFamily family;
    const int mother = family.woman();
    const int father = family.man();
    const int woman = family.woman(mother, father, 30);
    const int adopted = family.woman(mother, father);
    const int deleted = family.woman(mother, father);
    const int husband = family.man();
    family[mother].setVisible(false);
    family[adopted].setAdoptionStatus(Into_Family);
    family[deleted].setDeleteSymbol(1);
    family.diagnose(mother, kBreast, 45);  // {3,3,3,3,4}
    family.diagnose(adopted, kBreast, 35); // {4,4,4,4,4}
    family.diagnose(deleted, kOvarian, 40);
    family.diagnose(husband, kProstate, 65); // {0,1,0,1,0}

    const TManchesterScores scores = score(family, woman);
    EXPECT_EQ(scores.affectedInds, (std::vector<int>{woman, mother, adopted, husband}));
    EXPECT_EQ(setsOf(scores),
              (std::vector<std::vector<int>>{{woman, adopted}, {mother}, {husband}}));
    ASSERT_EQ(scores.scores.size(), 3u);
    EXPECT_EQ(scores.scores[0], points(4, 4, 4, 4, 4));
    EXPECT_EQ(scores.scores[1], points(3, 3, 3, 3, 4));
    EXPECT_EQ(scores.scores[2], points(0, 1, 0, 1, 0));
}

// Without affected relatives the woman is one set on her own diagnoses: 0 when unaffected,
// breast at 35 {4,4,4,4,4} when she has it.
TEST(ManchesterScores, withoutAffectedRelativesTheIndividualIsOneSet)
{
    for (const bool affected : {false, true}) {
        TManchesterFamily family;
        const int mother = family.woman();
        const int woman = family.woman(mother, -1, 40);
        if (affected)
            family.diagnose(woman, kBreast, 35);
        const TManchesterScores scores = score(family, woman);
        EXPECT_EQ(setsOf(scores), (std::vector<std::vector<int>>{{woman}}));
        EXPECT_EQ(scores.scores[0], affected ? points(4, 4, 4, 4, 4) : TManchesterPoints{});
    }
}

// Seventy affected sisters (more than the fifty the tables once held, and more than one word
// of bits): one set of 71, each sister breast 45 {3,3,3,3,4}: 70 x that.
TEST(ManchesterScores, moreThanFiftyAffectedRelativesAllCount)
{
    TManchesterFamily family;
    const int mother = family.woman();
    const int father = family.man();
    const int woman = family.woman(mother, father, 30);
    for (int s = 0; s < 70; ++s)
        family.diagnose(family.woman(mother, father), kBreast, 45);
    const TManchesterScores scores = score(family, woman);
    ASSERT_EQ(scores.affectedInds.size(), 71u);
    ASSERT_EQ(scores.relatedSets.size(), 1u);
    EXPECT_EQ(scores.relatedSets[0].members().size(), 71u);
    EXPECT_EQ(scores.scores[0], points(210, 210, 210, 210, 280));
}

TEST(ManchesterSet, membersHashesAndSubsetsAcrossWords)
{
    TManchesterSet a(130);
    TManchesterSet b(130);
    for (int p : {0, 63, 64, 129}) {
        a.insert(p);
        b.insert(p);
    }
    EXPECT_EQ(a.members(), (std::vector<int>{0, 63, 64, 129}));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_TRUE(a.isSubsetOf(b));
    b.insert(100);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.isSubsetOf(b));
    EXPECT_FALSE(b.isSubsetOf(a));
    EXPECT_FALSE(a.contains(100));
    EXPECT_FALSE(a.contains(500));
}

// The report of the first example, with a second breast cancer of the mother at 60
// ({3,3,3,3,4} + {1,1,1,1,3}) and the aunt's ovarian cancer at an unknown age (65:
// {5,0,5,5,5}): B1 9, B2 4, B1- 9, B2- 9, combined 18, PAT 12; DCIS as breast cancer.
TEST(ManchesterReport, linesOfTheReport)
{
    TManchesterFamily family;
    family.fSettings.setDCISTreatment(dtAdd10);
    family.pedigree.setPedigreeNumber(QStringLiteral("F123"));
    const int grandmother = family.add(female, -1, -1, "Gran");
    const int grandfather = family.add(male, -1, -1, "Grandad");
    const int mother = family.add(female, grandmother, grandfather, "Mary");
    const int aunt = family.add(female, grandmother, grandfather, "Jane");
    const int woman = family.add(female, mother, -1, "Ann", 30);
    family.diagnose(mother, kBreast, 45, 60);
    family.diagnose(mother, kLCIS, 44);
    family.diagnose(aunt, kOvarian, 0);

    const TManchesterScores scores = score(family, woman);
    EXPECT_FALSE(scores.DCISAffected);
    const QStringList expected = {
        "Manchester BrCa score calculation",
        "",
        "Family number F123",
        "",
        "  Calculations for family of Ann Smith [4]",
        "",
        "Scores for relationship set 0;",
        "    BrCa1 score  : 9",
        "      (BrCa2 -ve): 9",
        "    BrCa2 score  : 4",
        "      (BrCa1 -ve): 9",
        "   Combined score: 18",
        "        (It is suggested >=17 -> 20% chance of a mutation (or 15 -> 10%))",
        "",
        "    PAT score    : 12",
        "        (It is suggested >=8 indicates a mutation screen may be useful)",
        "",
        " Affected individuals in set 0:",
        "      Mary Smith [2] - breast cancer at 45 and at 60",
        "      Mary Smith [2] - LCIS at 44",
        "      Jane Smith [3] - ovarian cancer at 65(estimated)",
        "",
        "",
        "Manchester score: Evans DGR et al., J Med Genet 2004;41:474-480.",
        "PAT score: Hoskins KF et al., Cancer 2006;107:1769-1776.",
    };
    EXPECT_EQ(manchesterReport(family.pedigree, scores, woman), expected);

    // A scored DCIS ends the report with the note of the treatment in force.
    family.diagnose(aunt, kDCIS, 50);
    for (const auto &[treatment, note] :
         {std::pair{dtAdd10, "Note: DCIS \u2261 breast cancer at age + 10 years"},
          std::pair{dtAsBrCa, "Note: DCIS \u2261 breast cancer"}}) {
        family.fSettings.setDCISTreatment(treatment);
        const TManchesterScores withDCIS = score(family, woman);
        ASSERT_TRUE(withDCIS.DCISAffected);
        const QStringList lines = manchesterReport(family.pedigree, withDCIS, woman);
        EXPECT_EQ(lines.mid(lines.size() - 3),
                  (QStringList{QString(), QString(), QString::fromUtf8(note)}));
        EXPECT_TRUE(lines.contains(QStringLiteral("      Jane Smith [3] - DCIS at 50")));
    }
}

// The menu action scores the proband's family and shows the report; "&Store result" stores the
// lines under the model's source text with risk 0.
TEST(ManchesterRisks, theMenuActionScoresTheProbandAndStoresTheReport)
{
    TManchesterFamily family;
    const int woman = motherAndAuntFamily(family);
    family.pedigree.addProband(&family[woman]);

    TRecordingModel<TManchesterRisks> model;
    EXPECT_EQ(model.riskID(), -1);
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("BrCa &Scores..."));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));

    TManchesterResultsWindow window;
    actions[0]->trigger();
    EXPECT_EQ(window.shownCaption, QStringLiteral("Manchester BrCa score results"));
    EXPECT_TRUE(window.shownLines.contains(QStringLiteral("   Combined score: 19")));
    EXPECT_TRUE(
        window.shownLines.contains(QStringLiteral("  Calculations for family of P5 Smith [5]")));
    EXPECT_EQ(model.scores().scores.at(0), points(11, 3, 11, 8, 9));
    EXPECT_EQ(model.storedSource, QStringLiteral("Manchester breast|ovarian scores"));
    EXPECT_EQ(model.storedRisk, 0);
    EXPECT_EQ(model.storedLines, window.shownLines);
}

// A mother with ovarian cancer at 50 and her daughter with breast cancer at 44. Shown, the two
// are one set: {3,3,3,3,4} + {8,0,8,5,5}, combined 19, PAT 9. The mother hidden (a choice of
// display), kinship counts her as nobody's relative: the daughter's set scores combined 6, PAT
// 4, the mother's own 13 and 5; the report the user sees and stores names her, says why, and
// marks her diagnosis.
TEST(ManchesterRisks, aHiddenAffectedRelativeIsNamedAsScoredApart)
{
    // The note is broken between words into lines the results window shows whole.
    const QStringList note{
        QStringLiteral(" Hidden individuals are not counted as anyone's relative: each is scored in"),
        QStringLiteral(" a set of its own, apart from the family:")};
    const struct
    {
        bool hidden;
        std::vector<int> combined;
        std::vector<int> pat;
        QStringList named;
        QString motherLine;
    } cases[] = {
        {false, {19}, {9}, {}, "      Olive Smith [0] - ovarian cancer at 50"},
        {true,
         {6, 13},
         {4, 5},
         note + QStringList{"      Olive Smith [0] (hidden)", ""},
         "      Olive Smith [0] - ovarian cancer at 50 (hidden)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hidden ? "mother hidden" : "mother shown");
        TManchesterFamily family;
        const int mother = family.add(female, -1, -1, "Olive");
        const int daughter = family.add(female, mother, -1, "Dora", 46);
        family.diagnose(mother, kOvarian, 50);
        family.diagnose(daughter, kBreast, 44);
        family[mother].setVisible(!c.hidden);
        family.pedigree.addProband(&family[daughter]);

        TRecordingModel<TManchesterRisks> model;
        int count = 0;
        QList<QAction *> actions;
        model.getMenuActions(&family.pedigree, count, actions);
        TManchesterResultsWindow window;
        actions.at(0)->trigger();
        ASSERT_EQ(window.shown, 1);

        std::vector<int> combined;
        std::vector<int> pat;
        for (const TManchesterPoints &p : model.scores().scores) {
            combined.push_back(p.combined());
            pat.push_back(p.pat);
        }
        EXPECT_EQ(combined, c.combined) << "the scoring stays as it is";
        EXPECT_EQ(pat, c.pat);

        const QStringList &lines = window.shownLines;
        const qsizetype firstSet = lines.indexOf(QStringLiteral("Scores for relationship set 0;"));
        ASSERT_GE(firstSet, 6);
        EXPECT_EQ(lines.mid(6, firstSet - 6), c.named) << "before the scores";
        EXPECT_TRUE(lines.contains(c.motherLine));
        EXPECT_EQ(model.storedLines, lines) << "the stored result says the same";
    }
}
