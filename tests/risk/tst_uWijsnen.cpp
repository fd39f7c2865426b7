#include "TManchesterFamily.h"
#include "TScriptedPresenter.h"
#include "risk/uRiskModels.h"
#include "risk/uRisks.h"
#include "risk/uWijsnen.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace {

constexpr int kColorectal = 351;
constexpr int kEndometrial = 352;

QString resultOf(TManchesterFamily &family)
{
    const std::optional<TWijnenEstimate> estimate = wijnenEstimate(family.pedigree);
    return estimate ? wijnenResultText(*estimate) : QStringLiteral("none");
}

// A grandmother (colorectal 60, aged 70), her daughter (at `daughter`, aged 70) and
// granddaughter (at `granddaughter`, aged 60); with `endometrial`, an unrelated woman with
// endometrial cancer.
template <int daughter, int granddaughter, bool endometrial>
void threeGenerations(TManchesterFamily &f)
{
    const int gran = f.woman(-1, -1, 70);
    const int mother = f.woman(gran, -1, 70);
    f.diagnose(gran, kColorectal, 60);
    f.diagnose(mother, kColorectal, daughter);
    f.diagnose(f.woman(mother, -1, 60), kColorectal, granddaughter);
    if (endometrial)
        f.diagnose(f.woman(-1, -1, 70), kEndometrial, 50);
}

// A woman (colorectal 55, aged 70) with a brother (58, aged 70), both of recorded unaffected
// parents, and her child (at `childAge`, aged `childCurrent`; 0: not recorded).
template <int childAge, int childCurrent> void siblingsAndChild(TManchesterFamily &f)
{
    const int mother = f.woman(-1, -1, 80);
    const int father = f.man(-1, -1, 80);
    const int a = f.woman(mother, father, 70);
    f.diagnose(a, kColorectal, 55);
    f.diagnose(f.man(mother, father, 70), kColorectal, 58);
    f.diagnose(f.woman(a, -1, childCurrent), kColorectal, childAge);
}

// A mother (colorectal 60), her daughter (55, aged 70) and son (at `sonAge`, aged `sonCurrent`).
template <int sonAge, int sonCurrent> void parentAndSiblings(TManchesterFamily &f)
{
    const int mother = f.woman(-1, -1, 80);
    const int father = f.man(-1, -1, 80);
    f.diagnose(mother, kColorectal, 60);
    f.diagnose(f.woman(mother, father, 70), kColorectal, 55);
    f.diagnose(f.man(mother, father, sonCurrent), kColorectal, sonAge);
}

} // namespace

// logit = 1.4 - 0.1 x mean age + 1.7 x v2 + 2.4 x v3; risk = e^logit / (1 + e^logit).
// Individuals aged 70 unless said otherwise (a single diagnosis's second age is the current
// age, and below 50 it makes the family young; an age never recorded does not).
TEST(WijnenEstimate, handWorkedFamilies)
{
    const struct
    {
        const char *family;
        void (*build)(TManchesterFamily &f);
        const char *text;
    } cases[] = {
        {"one colorectal cancer at 45: logit -3.1",
         [](TManchesterFamily &f) { f.diagnose(f.woman(-1, -1, 70), kColorectal, 45); },
         "age = 45.00; v2 =  0.00; v3 =  0.00; risk =  0.043107"},
        {"two diagnoses at 40 and 60: mean 50, logit -3.6",
         [](TManchesterFamily &f) { f.diagnose(f.man(-1, -1, 70), kColorectal, 40, 60); },
         "age = 50.00; v2 =  0.00; v3 =  0.00; risk =  0.026597"},
        {"grandmother 60, daughter 48, granddaughter 45, an endometrial cancer: the daughter "
         "has an affected parent and child, 48 is young: mean 51, logit 0.4",
         threeGenerations<48, 45, true>,
         "age = 51.00; v2 =  1.00; v3 =  1.00; risk =  0.598688"},
        {"parent and child at 60, 55, 50, nobody young: v3 stays 0; mean 55, logit -4.1",
         threeGenerations<55, 50, false>,
         "age = 55.00; v2 =  0.00; v3 =  0.00; risk =  0.016302"},
        {"sibling and child at 55, 58, 52, nobody young: 0; mean 55",
         siblingsAndChild<52, 60>,
         "age = 55.00; v2 =  0.00; v3 =  0.00; risk =  0.016302"},
        {"sibling and child at 55, 58, 46 (the child young): v3 1; mean 53, logit -1.5",
         siblingsAndChild<46, 60>,
         "age = 53.00; v2 =  0.00; v3 =  1.00; risk =  0.182426"},
        {"the same child at 52 with no current age recorded: an unknown age is not young, "
         "so v3 stays 0; mean 55, logit -4.1",
         siblingsAndChild<52, 0>,
         "age = 55.00; v2 =  0.00; v3 =  0.00; risk =  0.016302"},
        {"parent 60 and siblings 55 and 46 (aged 48): young, sibling and parent: v3 1; "
         "mean (60 + 55 + 46) / 3 = 53.67, logit 1.4 - 5.3667 + 2.4 = -1.5667",
         parentAndSiblings<46, 48>,
         "age = 53.67; v2 =  0.00; v3 =  1.00; risk =  0.172692"},
        {"parent 60 and siblings 55 and 52, nobody young: v3 0; mean 55.67, logit -4.1667",
         parentAndSiblings<52, 70>,
         "age = 55.67; v2 =  0.00; v3 =  0.00; risk =  0.015267"},
        {"parent 60 and one child 45: young, but parent alone is no criterion: v3 0; "
         "mean 52.5, logit -3.85",
         [](TManchesterFamily &f) {
             const int mother = f.woman(-1, -1, 80);
             f.diagnose(mother, kColorectal, 60);
             f.diagnose(f.woman(mother, -1, 50), kColorectal, 45);
         },
         "age = 52.50; v2 =  0.00; v3 =  0.00; risk =  0.020836"},
        {"two at 45 and 47 with no recorded parents are no siblings: v3 0; mean 46, "
         "logit -3.2",
         [](TManchesterFamily &f) {
             f.diagnose(f.woman(-1, -1, 70), kColorectal, 45);
             f.diagnose(f.man(-1, -1, 70), kColorectal, 47);
         },
         "age = 46.00; v2 =  0.00; v3 =  0.00; risk =  0.039166"},
        {"a deleted individual's cancers (colorectal 30, endometrial 40) do not count",
         [](TManchesterFamily &f) {
             f.diagnose(f.woman(-1, -1, 70), kColorectal, 45);
             const int gone = f.woman(-1, -1, 70);
             f.diagnose(gone, kColorectal, 30);
             f.diagnose(gone, kEndometrial, 40);
             f[gone].setDeleteSymbol(1);
         },
         "age = 45.00; v2 =  0.00; v3 =  0.00; risk =  0.043107"},
        {"a hidden individual counts: colorectal 45 and 65, endometrial: mean 55, logit -2.4",
         [](TManchesterFamily &f) {
             f.diagnose(f.woman(-1, -1, 70), kColorectal, 45);
             const int hidden = f.woman(-1, -1, 70);
             f.diagnose(hidden, kColorectal, 65);
             f.diagnose(hidden, kEndometrial, 60);
             f[hidden].setVisible(false);
         },
         "age = 55.00; v2 =  1.00; v3 =  0.00; risk =  0.083173"},
        {"three endometrial cancers and no colorectal cancer: no estimate",
         [](TManchesterFamily &f) {
             for (int k = 0; k < 3; ++k)
                 f.diagnose(f.woman(-1, -1, 70), kEndometrial, 50);
         },
         "none"},
    };
    for (const auto &c : cases) {
        TManchesterFamily family;
        c.build(family);
        EXPECT_EQ(resultOf(family), QString::fromUtf8(c.text)) << c.family;
    }
}

// The text is read back by the mismatch-repair display, which expects "." whatever the
// user's locale.
TEST(WijnenEstimate, theTextKeepsThePointUnderACommaLocale)
{
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string formerC = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where the system has it
    TWijnenEstimate estimate;
    estimate.meanAge = 51;
    estimate.v2 = 1;
    estimate.v3 = 1;
    estimate.risk = 0.5986876601124521;
    const QString text = wijnenResultText(estimate);
    std::setlocale(LC_NUMERIC, formerC.c_str());
    QLocale::setDefault(former);
    EXPECT_EQ(text, QStringLiteral("age = 51.00; v2 =  1.00; v3 =  1.00; risk =  0.598688"));
}

TEST(WijnenCalculation, nobodyWithColorectalCancerIsToldAndGivesNoText)
{
    TScriptedPresenter presenter;
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    TManchesterFamily family;
    const int woman = family.woman(-1, -1, 60);
    family.diagnose(woman, kEndometrial, 50);
    presenter.answerMessage(mrOk);
    QString results = QStringLiteral("untouched");
    EXPECT_FALSE(calculateWijnen(family.pedigree, woman, results));
    EXPECT_EQ(results, QStringLiteral("untouched"));
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].title, QStringLiteral("Calculating Wijnen risk"));
    EXPECT_EQ(presenter.messages[0].instruction,
              QStringLiteral("No individuals affected with colorectal cancer!"));
    EXPECT_EQ(presenter.messages[0].icon, int(tiWarning));
    EXPECT_EQ(presenter.messages[0].commonButtons, TCommonButtons(cbOK));

    // Colorectal 45 and the endometrial cancer: logit 1.4 - 4.5 + 1.7 = -1.4.
    family.diagnose(woman, kColorectal, 45);
    EXPECT_TRUE(calculateWijnen(family.pedigree, woman, results));
    EXPECT_EQ(results, QStringLiteral("age = 45.00; v2 =  1.00; v3 =  0.00; risk =  0.197816"));
    EXPECT_EQ(presenter.messages.size(), 1u);
}

// The list holds one Wijnen model (number 457, no menu action), found for the mismatch-repair
// display; the list also gives the Manchester score its analysis rows.
TEST(WijnenRisks, theOneInstanceIsFoundInTheInstalledList)
{
    TFreshInstance<TAnalysisTags> tags;
    TFreshInstance<TAnalysisDiseaseListRecs> rows;
    EXPECT_EQ(wijnenRisks(), nullptr);
    TRiskObjectList list;
    fillRiskObjectList(list);
    const TScopedInstance<TRiskObjectList> listInPlace(list);
    TWijnenRisks *model = wijnenRisks();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->riskID(), 457);

    std::vector<std::pair<int, QString>> manchester;
    for (const TAnalysisDiseaseListRec &row : rows->recs) {
        if (row.Analysis == QLatin1String("Manchester score"))
            manchester.emplace_back(row.Tag, row.Name);
    }
    EXPECT_EQ(manchester,
              (std::vector<std::pair<int, QString>>{{301, QStringLiteral("Breast cancer")},
                                                    {302, QStringLiteral("Ovarian cancer")},
                                                    {713, QStringLiteral("Prostate cancer")},
                                                    {714, QStringLiteral("Pancreatic cancer")}}));

    TManchesterFamily family;
    const int woman = family.woman(-1, -1, 70);
    family.diagnose(woman, kColorectal, 45);
    int count = -1;
    QList<QAction *> actions;
    model->getMenuActions(&family.pedigree, count, actions);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(actions.isEmpty());
    bool affected = false;
    QString results;
    ASSERT_TRUE(model->calculateRisk(woman, affected, results));
    EXPECT_EQ(results, QStringLiteral("age = 45.00; v2 =  0.00; v3 =  0.00; risk =  0.043107"));
}

TEST(WijnenRisks, theDisplayListsTheFamilyAndStoresUnderItsSourceText)
{
    TManchesterFamily family;
    family.pedigree.setPedigreeNumber(QStringLiteral("F9"));
    family.woman();
    const int woman = family.add(female, -1, -1, "Ann", 60);
    family.diagnose(woman, kColorectal, 45);
    family.pedigree.addProband(&family[woman]);
    TRecordingModel<TWijnenRisks> model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    TManchesterResultsWindow window;
    model.itemClick();
    EXPECT_EQ(window.shownCaption, QStringLiteral("Wijnen results"));
    EXPECT_EQ(window.shownLines,
              (QStringList{"Family number F9",
                           "",
                           "  Calculations for Ann Smith [1]",
                           "",
                           "Affected individuals :-",
                           ""}));
    EXPECT_EQ(model.storedSource, QByteArrayLiteral("Wijsnen HNPCC calculation"));
    EXPECT_EQ(model.storedRisk, 0);
}
