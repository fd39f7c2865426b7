#include "TPreparationFamily.h"
#include "TScriptedPresenter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uKinship.h"
#include "model/uManifestations.h"
#include "risk/uRiskPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr eSexes M = male;
constexpr eSexes F = female;

/** A model that records what the preparation hands it. */
struct TRecordingHooks final : IRiskPreparationHooks
{
    struct TCall
    {
        QString name;
        eSexes sex;
        int idx;
    };
    std::vector<TCall> values;
    std::vector<std::pair<int, int>> twins; // (merged, co-twin)

    void addAffectionToTwin(eSexes, int idx, int twin) override { twins.emplace_back(idx, twin); }
    void
    setAffectionValues(const QString &name, eSexes sex, std::array<int, 50> &row, int idx) override
    {
        values.push_back({name, sex, idx});
        row[4] = 100 + idx; // the model's own entry, which the preparation must keep
    }
};

class PreparationTest : public ::testing::Test
{
protected:
    PreparationTest()
    {
        resetManifestationState();
        fSettings.setLimitToGenerationsOutput(false);
        fSettings.setGenerationsLimit(3);
        fSettings.setAge40(true);
        fSettings.setDCISTreatment(dtIgnore);
        fSettings.setUseSymbolAssociations(false);
    }
    ~PreparationTest() override { resetManifestationState(); }

    bool prepare(int proband)
    {
        return prepareRiskFamily(fPedigree, proband, fProbandAffected, fFamily, fHooks);
    }
    const TRiskOutputRec &row(int index) const
    {
        return fFamily.RiskOutputRecs.at(std::size_t(index));
    }

    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
    TRiskPreparedFamily fFamily;
    TRecordingHooks fHooks;
    bool fProbandAffected = false;
};

// ---- Family shapes → rows ----

/** What one row must hold after the preparation; a left-out row is checked for its ID only. */
struct TRowWanted
{
    int id;
    int father = -1;
    int mother = -1;
    int sex = 2;
    int partner = -1; // ints[48]
};

struct TShapeCase
{
    const char *name;
    std::vector<TPreparationPerson> people;
    int proband;
    std::vector<TRowWanted> rows; // the symbols' rows, then the supplied parents
    void (*adjust)(TPedigree &) = nullptr;
    int prbndSym = -1; // -1: the proband itself
};

void deleteAndHide(TPedigree &p)
{
    p.getSymbol(3)->setDeleteSymbol(1);
    p.getSymbol(4)->setVisible(false);
}
void hideMother(TPedigree &p)
{
    p.getSymbol(1)->setVisible(false);
}
void adoptAndGroup(TPedigree &p)
{
    p.getSymbol(2)->setAdoptionStatus(Into_Family);
    p.getSymbol(3)->setAdoptionStatus(Possibly_Into_Family);
    p.getSymbol(4)->setNumIndsRepresented(3);
    p.getSymbol(5)->setAdoptionStatus(Out_Of_Family); // adopted out: still the parents' child
}
void adoptedMother(TPedigree &p)
{
    p.getSymbol(1)->setAdoptionStatus(Into_Family);
}
void twinsWithConsultand(TPedigree &p)
{
    makeIdenticalTwins(p, 2, 3, 5);
    p.getSymbol(2)->setProbandStatus(consultand);
}
void nonIdenticalTwins(TPedigree &p)
{
    makeIdenticalTwins(p, 2, 3, 5);
    p.getSymbol(2)->setPregnancyType(Dizygous_Twin);
    p.getSymbol(3)->setPregnancyType(Dizygous_Twin);
}

const TShapeCase kShapes[] = {
    // Father 0, mother 1, daughter 2: everyone kept as they stand.
    {"trio", {{M}, {F}, {F, 1, 0}}, 2, {{0, -1, -1, 1}, {1}, {2, 0, 1}}},
    // The only individual is a founder without children: nobody is left to calculate with.
    {"lone_individual", {{F}}, 0, {{-1}}},
    // A deleted and a hidden child are left out; the others keep consecutive IDs.
    {"deleted_and_hidden_children",
     {{M}, {F}, {F, 1, 0}, {M, 1, 0}, {F, 1, 0}, {M, 1, 0}},
     2,
     {{0, -1, -1, 1}, {1}, {2, 0, 1}, {-1}, {-1}, {3, 0, 1, 1}},
     deleteAndHide},
    // The mother is hidden: her two children share one supplied mother, whose partner is the
    // father's row (index 0), and who comes last with ID 3.
    {"hidden_mother_supplied_once",
     {{M}, {F}, {F, 1, 0}, {M, 1, 0}},
     2,
     {{0, -1, -1, 1}, {-1}, {1, 0, 3}, {2, 0, 3, 1}, {3, -1, -1, 2, 0}},
     hideMother},
    // A mother adopted into the family is no parent here: the child gets a supplied mother.
    {"adopted_in_mother_supplied",
     {{M}, {F}, {F, 1, 0}},
     2,
     {{0, -1, -1, 1}, {-1}, {1, 0, 2}, {2, -1, -1, 2, 0}},
     adoptedMother},
    // Adopted in, possibly adopted in and a symbol for three are left out; adopted out stays.
    {"adopted_and_group_symbols",
     {{M}, {F}, {F, 1, 0}, {M, 1, 0}, {M, 1, 0}, {F, 1, 0}},
     5,
     {{0, -1, -1, 1}, {1}, {-1}, {-1}, {-1}, {2, 0, 1}},
     adoptAndGroup},
    // A spouse married in without children stands alone and goes, also when calculated for.
    {"spouse_without_children",
     {{M}, {F}, {F, 1, 0}, {M}},
     3,
     {{0, -1, -1, 1}, {1}, {2, 0, 1}, {-1}}},
    // Identical twins 2 and 3, the first the consultand: the second stays, takes over the
    // proband mark and the first one's children (5 with wife 4; 6 without a mother, whose
    // supplied mother goes with the co-twin).
    {"identical_twins_merged",
     {{M}, {F}, {M, 1, 0}, {M, 1, 0}, {F}, {F, 4, 2}, {M, -1, 2}},
     2,
     {{0, -1, -1, 1}, {1}, {-1}, {2, 0, 1, 1}, {3}, {4, 2, 3}, {5, 2, 6, 1}, {6, -1, -1, 2, 3}},
     twinsWithConsultand,
     3},
    // Twins that are not identical are both kept.
    {"non_identical_twins_kept",
     {{M}, {F}, {M, 1, 0}, {M, 1, 0}},
     2,
     {{0, -1, -1, 1}, {1}, {2, 0, 1, 1}, {3, 0, 1, 1}},
     nonIdenticalTwins},
};

class PreparedShapes : public PreparationTest, public ::testing::WithParamInterface<TShapeCase>
{
};

TEST_P(PreparedShapes, rowsKeepLinkAndNumberTheFamily)
{
    const TShapeCase &c = GetParam();
    buildPreparationFamily(fPedigree, c.people);
    if (c.adjust)
        c.adjust(fPedigree);
    ASSERT_TRUE(prepare(c.proband));
    ASSERT_EQ(fFamily.RiskOutputRecs.size(), c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const TRowWanted &want = c.rows[r];
        const TRiskOutputRec &got = row(int(r));
        EXPECT_EQ(got.ints[0], want.id);
        EXPECT_EQ(got.ints[49], int(r));
        if (want.id == -1)
            continue;
        EXPECT_EQ(got.ints[1], want.father);
        EXPECT_EQ(got.ints[2], want.mother);
        EXPECT_EQ(got.ints[3], want.sex);
        EXPECT_EQ(got.ints[48], want.partner);
        EXPECT_EQ(got.ints[4], 100 + int(r)); // the model's entries survive the preparation
        EXPECT_EQ(got.name, QStringLiteral("FTemp"));
    }
    const int expected = c.prbndSym >= 0 ? c.prbndSym : c.proband;
    EXPECT_EQ(fFamily.prbndSym, fPedigree.getSymbol(expected));
    ASSERT_TRUE(fFamily.kinship);
}

INSTANTIATE_TEST_SUITE_P(Shapes,
                         PreparedShapes,
                         ::testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreparationTest, aMergedTwinHandsOverItsMarkAndItsDiagnosesAndMapsToItsCoTwin)
{
    buildPreparationFamily(fPedigree, {{M}, {F}, {F, 1, 0}, {F, 1, 0}, {M, 1, 0}});
    makeIdenticalTwins(fPedigree, 2, 3, 5);
    fPedigree.getSymbol(2)->setProbandStatus(consultand);
    fPedigree.getSymbol(4)->setDeleteSymbol(1);
    ASSERT_TRUE(prepare(2));

    EXPECT_TRUE(fFamily.TwinIsProband);
    EXPECT_EQ(fFamily.TwinProbandID, 3);
    EXPECT_EQ(fPedigree.getSymbol(3)->probandStatus(), proband);
    EXPECT_EQ(fPedigree.getSymbol(2)->probandStatus(), consultand);
    EXPECT_EQ(fHooks.twins, (std::vector<std::pair<int, int>>{{2, 3}}));

    struct
    {
        int idx;
        int included;
    } const cases[] = {{2, 3}, {3, 3}, {0, 0}, {4, -1}, {-1, -1}, {5, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(includedIndex(fFamily, fPedigree, c.idx), c.included) << c.idx;

    // The model's values are asked for every row but the deleted one, with the general id.
    std::vector<int> asked;
    for (const auto &call : fHooks.values)
        asked.push_back(call.idx);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fHooks.values[2].name, fPedigree.getSymbol(2)->generalID());

    // Calculated for the father, the merged consultand is nobody's stand-in.
    ASSERT_TRUE(prepare(0));
    EXPECT_FALSE(fFamily.TwinIsProband);
    EXPECT_EQ(fFamily.prbndSym, fPedigree.getSymbol(0));
    EXPECT_EQ(row(2).ints[0], -1);
}

TEST_F(PreparationTest, aSuppliedParentIsAskedForUnnamedAndUnaffected)
{
    QString breast = QStringLiteral("Breast cancer");
    const int disease = Manifestations().findByName(breast, -1, 0, true, -1, QString());
    Manifestations().getManifestation(disease)->addTag(301);
    buildPreparationFamily(fPedigree, {{M}, {F}, {F, -1, 0}});
    int index = -1;
    bool changed = false;
    fPedigree.getSymbol(2)->addManifestation(disease, 40, 0, 0, 0, index, changed, -1);
    fFamily.affectedRecs[0].tag = 301;
    fFamily.affectedRecs[1].tag = 302;

    ASSERT_TRUE(prepare(2));
    EXPECT_TRUE(fProbandAffected);
    ASSERT_EQ(fFamily.RiskOutputRecs.size(), 4u);
    const auto &supplied = fHooks.values.back();
    EXPECT_EQ(supplied.idx, 3);
    EXPECT_EQ(supplied.sex, female);
    EXPECT_TRUE(supplied.name.isEmpty());
    EXPECT_FALSE(fFamily.affectedRecs[0].affected); // what the model reads for that row
    EXPECT_EQ(fFamily.affectedRecs[0].tag, 301);

    ASSERT_TRUE(prepare(0));
    EXPECT_FALSE(fProbandAffected);
}

TEST_F(PreparationTest, twinsForAFileAreMarkedByPregnancyInRowOrder)
{
    // Pregnancy 7 (children 2, 3) comes before pregnancy 3 (children 4, 5) in the rows.
    buildPreparationFamily(fPedigree,
                           {{M}, {F}, {F, 1, 0}, {F, 1, 0}, {M, 1, 0}, {M, 1, 0}, {F, 1, 0}});
    makeIdenticalTwins(fPedigree, 2, 3, 7);
    makeIdenticalTwins(fPedigree, 4, 5, 3);
    fPedigree.getSymbol(6)->setPregnancyNum(9); // a singleton's pregnancy number marks nothing
    fFamily.outputForMendel = true;
    ASSERT_TRUE(prepare(2));

    std::vector<int> ids, markers;
    for (const TRiskOutputRec &r : fFamily.RiskOutputRecs) {
        ids.push_back(r.ints[0]);
        markers.push_back(r.ints[6]);
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(markers, (std::vector<int>{0, 0, 1, 1, 2, 2, 0}));
    EXPECT_FALSE(fFamily.TwinIsProband);
    EXPECT_TRUE(fHooks.twins.empty());
}

TEST_F(PreparationTest, theGenerationLimitLeavesGapsAndDropsSuppliedParentsOfThoseBeyond)
{
    // Great-grandparents 0 = 1, grandparents 2 = 3, parents 4 = 5, proband 6; 7 a child of 0
    // by an unknown mother, who is supplied as row 8.
    buildPreparationFamily(fPedigree,
                           {{M}, {F}, {M, 1, 0}, {F}, {F, 3, 2}, {M}, {F, 4, 5}, {M, -1, 0}});
    fSettings.setLimitToGenerationsOutput(true);
    fSettings.setGenerationsLimit(2);
    ASSERT_TRUE(prepare(6));

    std::vector<int> ids, fathers;
    for (const TRiskOutputRec &r : fFamily.RiskOutputRecs) {
        ids.push_back(r.ints[0]);
        fathers.push_back(r.ints[1]);
    }
    // Two steps from the proband reach the grandparents; the rest keep their numbers.
    EXPECT_EQ(ids, (std::vector<int>{-1, -1, 2, 3, 4, 5, 6, -1, -1}));
    EXPECT_EQ(fathers[2], 0); // still the ID the great-grandfather had: not renumbered

    fSettings.setLimitToGenerationsOutput(false);
    ASSERT_TRUE(prepare(6));
    EXPECT_EQ(row(8).ints[0], 8);
    EXPECT_EQ(row(8).ints[48], 0);
}

// ---- The family label ----

TEST(RiskFamilyName, nameElseNumberElseTempWithoutBlanks)
{
    struct
    {
        const char *name;
        const char *number;
        const char *label;
    } const cases[] = {
        {"Anne Marie", "12 3", "FAnneMarie"},
        {"", "12 3", "F123"},
        {"", "", "FTemp"},
        {" Smith  Jones ", "", "FSmithJones"},
    };
    for (const auto &c : cases) {
        TPedigree pedigree;
        pedigree.setName(QString::fromUtf8(c.name));
        pedigree.setPedigreeNumber(QString::fromUtf8(c.number));
        EXPECT_EQ(riskFamilyName(pedigree), QString::fromUtf8(c.label)) << c.name;
    }
}

// ---- Refusal and warnings ----

TEST_F(PreparationTest, anIndividualAdoptedIntoTheFamilyIsRefusedAPossiblyAdoptedOneIsNot)
{
    buildPreparationFamily(fPedigree, {{M}, {F}, {F, 1, 0}});
    fPedigree.getSymbol(2)->setAdoptionStatus(Into_Family);
    fFamily.setAgeTo40 = true;
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(prepare(2));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    EXPECT_EQ(message.title, QStringLiteral("Calculating risk"));
    EXPECT_EQ(message.instruction, QStringLiteral("The proband was adopted into this family"));
    EXPECT_EQ(message.content, QStringLiteral("Please choose another proband"));
    EXPECT_EQ(message.icon, tiInformation);
    EXPECT_FALSE(fFamily.setAgeTo40);
    EXPECT_TRUE(fFamily.RiskOutputRecs.empty());

    fPedigree.getSymbol(2)->setAdoptionStatus(Possibly_Into_Family);
    EXPECT_TRUE(prepare(2));
}

TEST_F(PreparationTest, aParentOfTheWrongSexIsWarnedOncePerRowAndParentAndKept)
{
    // Parents given the other way round, two children: four warnings, the links kept.
    buildPreparationFamily(fPedigree, {{F}, {M}, {F, 1, 0}, {M, 1, 0}});
    for (int i = 0; i < 4; ++i)
        scriptedPresenter().answerMessage(mrOk);
    ASSERT_TRUE(prepare(2));
    const auto &messages = scriptedPresenter().messages;
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Adding relatives"));
    EXPECT_EQ(messages[0].instruction, QStringLiteral("The father is of the wrong sex"));
    EXPECT_EQ(messages[1].instruction, QStringLiteral("The mother is of the wrong sex"));
    EXPECT_EQ(messages[0].content,
              QStringLiteral("You may need to correct this to run the calculation"));
    EXPECT_EQ(messages[0].icon, tiWarning);
    EXPECT_EQ(row(2).ints[1], 0);
    EXPECT_EQ(row(2).ints[2], 1);
}

// ---- The age-of-40 question ----

TEST_F(PreparationTest, theAgeOf40QuestionPerAnswerAndMakeDefaultStaysForTheInstance)
{
    struct
    {
        const char *name;
        bool setting;
        int answer; // -1: no question
        bool setAgeTo40;
        bool noMore;
    } const cases[] = {
        {"setting off", false, -1, false, false},
        {"yes", true, mrYes, true, false},
        {"no", true, mrNo, false, false},
        {"closed", true, mrCancel, false, false},
        {"make default", true, mrCustomFirst, true, true},
    };
    for (const auto &c : cases) {
        scriptedPresenter().reset();
        fSettings.setAge40(c.setting);
        if (c.answer >= 0)
            scriptedPresenter().answerMessage(c.answer);
        bool setAgeTo40 = !c.setAgeTo40;
        bool noMore = false;
        askAgeOf40(setAgeTo40, noMore);
        EXPECT_EQ(setAgeTo40, c.setAgeTo40) << c.name;
        EXPECT_EQ(noMore, c.noMore) << c.name;
        EXPECT_EQ(scriptedPresenter().messages.size(), c.answer >= 0 ? 1u : 0u) << c.name;
    }
    const TMessageRequest &asked = scriptedPresenter().messages.at(0);
    EXPECT_EQ(asked.title, QStringLiteral("Risk calculations"));
    EXPECT_EQ(asked.instruction, QStringLiteral("Set age of the unaffected consultand to 40?"));
    EXPECT_EQ(asked.content, QStringLiteral("You can make this the default for this session."));
    EXPECT_EQ(asked.customButtons, QStringList{QStringLiteral("Make default")});
    EXPECT_EQ(asked.commonButtons, TCommonButtons(cbYes | cbNo));
    EXPECT_EQ(asked.icon, tiQuestion);

    // The standing default answers by itself for that model; another model asks again.
    scriptedPresenter().reset();
    bool thisModel = true;
    bool setAgeTo40 = false;
    askAgeOf40(setAgeTo40, thisModel);
    EXPECT_TRUE(setAgeTo40);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    bool otherModel = false;
    scriptedPresenter().answerMessage(mrNo);
    askAgeOf40(setAgeTo40, otherModel);
    EXPECT_FALSE(setAgeTo40);
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

// ---- Risk information ----

TEST_F(PreparationTest, riskInformationFillsItsEntriesFromTheFirstGiven)
{
    buildPreparationFamily(fPedigree, {{F}, {F}, {F}, {F}, {F}, {F}});
    const eBRCATestResults results[] = {
        trNoTest, trNegative, trBRCA1Positive, trBRCA2Positive, trBothPositive, trWaiting};
    for (int i = 0; i < 6; ++i)
        fPedigree.getSymbol(i)->RiskInfoRec().setBoadiceaTestResult(results[i]);
    TRiskInfoRec &info = fPedigree.getSymbol(2)->RiskInfoRec();
    info.setER(mvPositive);
    info.setCK14(mvNegative);
    info.setCK56(mvPositive);
    info.setPR(mvNegative);
    info.setOophorectomy(true);
    info.setOophorectomyAge(textToAgeCode(QStringLiteral("42")));
    info.setMLH1(mvNegative);
    info.setMSH2(mvPositive);
    info.setMSH6(mvNegative);
    info.setMSI(mvPositive);
    info.setCRClocation(clDistal);
    info.setExtraColonic(true);
    info.setCDKN2A(mvNegative);

    std::vector<TRiskOutputRec> rows(6);
    for (TRiskOutputRec &r : rows)
        r.ints.fill(7); // what a model wrote before: "left" entries keep it
    addTestResults(fPedigree, rows, 20, {});

    const std::pair<int, int> brca[] = {{7, 7}, {2, 2}, {1, 2}, {2, 1}, {1, 1}, {7, 7}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[std::size_t(i)].ints[20], brca[i].first) << i;
        EXPECT_EQ(rows[std::size_t(i)].ints[21], brca[i].second) << i;
    }
    // ER, CK14, CK56, PR, oophorectomy and its age, MLH1, MSH2, MSH6, MSI, site, extra, CDKN2A.
    const std::vector<int> full(rows[2].ints.begin() + 22, rows[2].ints.begin() + 35);
    EXPECT_EQ(full, (std::vector<int>{1, 2, 1, 2, 1, 42, 2, 1, 2, 1, 2, 1, 2}));
    const std::vector<int> empty(rows[0].ints.begin() + 22, rows[0].ints.begin() + 35);
    EXPECT_EQ(empty, (std::vector<int>{0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 7, 0}));
    EXPECT_EQ(rows[0].ints[19], 7);
    EXPECT_EQ(rows[0].ints[35], 7);
}

} // namespace
