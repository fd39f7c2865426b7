/*
 * Tests the risk page at two levels: the field table and the rules as plain functions, and the
 * panel that connects them to widgets. Panel tests show a record, work on controls found by object
 * name, then read the boxes or apply the panel to a fresh record and compare. The fixture counts
 * change reports and collects the Ashkenazi ticks; its show() zeroes the count, so what is counted
 * afterwards comes from the test's own steps. Tests that switch the default locale put the former
 * one back before their expectations run.
 */
#include "dataentry/forms/uRiskInfoPanel.h"
#include "dataentry/uRiskInfoPage.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "model/uTestResults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace riskinfo;

namespace {

// W can be left out where only visibility or the enabled state matters, since QWidget offers both;
// reading a text or an index needs the concrete class.
template <typename W = QWidget> W *child(QWidget &page, const char *name)
{
    W *found = page.findChild<W *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

/** Gives every field a value that differs from the defaults and from its neighbours. */
void fillDistinct(TRiskInfoRec &record)
{
    record.setBoadiceaTest(btMutation);
    record.setBoadiceaTestResult(trBRCA2Positive);
    // Positive and negative alternate among the markers, so a value that lands in the neighbouring
    // marker's field is noticed.
    record.setER(mvPositive);
    record.setPR(mvNegative);
    record.setCK14(mvPositive);
    record.setCK56(mvNegative);
    record.setHER2(mvPositive);
    record.setIDCGrade(bg3);
    record.setOophorectomy(true);
    record.setOophorectomyAge(textToAgeCode(QStringLiteral("45")));
    record.setMenarcheAge(textToAgeCode(QStringLiteral("12")));
    record.setMenopauseStatus(2);
    record.setMenopauseAge(textToAgeCode(QStringLiteral("c51")));
    record.setAtypical(true);
    record.setLCIS(true);
    record.setHRTUse(3);
    record.setHRTType(1);
    record.setHRTLength(textToAgeCode(QStringLiteral("6")));
    record.setHRTAgo(textToAgeCode(QStringLiteral("2")));
    record.setHyperplasia(1);
    record.setMLH1(mvNegative);
    record.setMSH2(mvPositive);
    record.setMSH6(mvNegative);
    record.setMSI(mvPositive);
    record.setCRClocation(clDistal);
    record.setExtraColonic(true);
    record.setCDKN2A(mvNegative);
    // Metres and kilograms. In the imperial boxes they appear as 5 feet 11 and 12 stones 8, the
    // figures several tests expect.
    record.setHeight(1.8f);
    record.setWeight(80.0f);
}

// Does not derive from ::testing::Test, so that it can be combined with either the plain Test or
// TestWithParam, which already brings a Test base of its own.
class RiskPanelBase
{
protected:
    RiskPanelBase()
    {
        fPanel.setChangedHandler([this] { ++fChanges; });
        fPanel.setAshkenaziHandler([this](bool ticked) { fAshkenazi.push_back(ticked); });
    }
    void show(const TRiskInfoRec &record, bool metric = true, const QString &ethnicity = {})
    {
        // showRecord takes the ethnicity before the units, the reverse of this helper's order.
        fPanel.showRecord(record, ethnicity, metric);
        fChanges = 0;
    }
    QString text(const char *box) { return child<QLineEdit>(fPanel, box)->text(); }
    // Replaces the whole text at once. For this, QLineEdit emits textChanged but not textEdited,
    // and it does not consult the validator.
    void type(const char *box, const QString &text)
    {
        child<QLineEdit>(fPanel, box)->setText(text);
    }
    QComboBox *list(const char *name) { return child<QComboBox>(fPanel, name); }
    const TRiskInfoRec &distinct()
    {
        fillDistinct(fDistinct);
        return fDistinct;
    }

    // The settings and their scoped instance are declared before fPanel because members are built
    // in that order and destroyed in reverse: both exist for the panel's whole life.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TRiskInfoPanel fPanel;
    TRiskInfoRec fDistinct;
    int fChanges = 0;
    std::vector<bool> fAshkenazi;
};

class RiskPanel : public RiskPanelBase, public ::testing::Test
{
};

} // namespace

// ---- The field table ----

TEST(RiskFieldTable, everyFieldReadsBackWhatWasWrittenThroughItsEntry)
{
    for (const TRiskField &field : riskFields()) {
        // Picks a value the control can hold: 1 for a tick box, 0x400 + 42 = 1066 for a field
        // without list entries, and otherwise the last index, so a list of five entries gets 4.
        const int value = field.kind == eControlKind::check ? 1
                          : field.entries.isEmpty()         ? 0x400 + 42
                                                            : int(field.entries.size()) - 1;
        TRiskInfoRec record;
        field.set(record, value);
        // The grade list's empty last entry is no grade.
        const int expected =
            QLatin1String(field.control) == QLatin1String("IDCGradeCB") ? int(bgUnknown) : value;
        EXPECT_EQ(field.get(record), expected) << field.control;
    }
}

TEST_F(RiskPanel, showingThenApplyingGivesBackEveryField)
{
    TRiskInfoRec original;
    fillDistinct(original);
    show(original);
    // Starts with default values, so whatever matches `original` afterwards has travelled through
    // the controls.
    TRiskInfoRec copy;
    fPanel.applyTo(copy);
    for (const TRiskField &field : riskFields())
        EXPECT_EQ(field.get(copy), field.get(original)) << field.control;
    // Height and weight are compared apart from the table's fields, with a float tolerance,
    // because they pass through decimal text on the way.
    EXPECT_FLOAT_EQ(copy.Height(), 1.8f);
    EXPECT_FLOAT_EQ(copy.Weight(), 80.0f);
    EXPECT_EQ(fChanges, 0) << "filling the page is no change of the user's";
}

TEST_F(RiskPanel, controlsShowTheirFieldsAsListEntriesAndAgeTexts)
{
    show(distinct());
    EXPECT_EQ(list("BRCATestCB")->currentText(), QStringLiteral("Familial mutation"));
    EXPECT_EQ(list("IDCGradeCB")->currentText(), QStringLiteral("Grade III"));
    EXPECT_EQ(list("HRTUseCB")->currentText(), QStringLiteral("Current user"));
    EXPECT_EQ(text("OophorectomyAgeEB"), QStringLiteral("45"));
    // A radio group's buttons are named after the group, with "Entry" and the value appended, so
    // the stored 1 ticks Entry1.
    EXPECT_TRUE(child<QRadioButton>(fPanel, "HyperplasiaRGEntry1")->isChecked());
    EXPECT_EQ(child<QRadioButton>(fPanel, "HyperplasiaRGEntry1")->text(),
              QStringLiteral("Hyperplasia (not atypia)"));
    EXPECT_EQ(child<QLabel>(fPanel, "InchesLabel")->text(), QStringLiteral("Inches"));
}

TEST_F(RiskPanel, theGradeListsEmptyEntryStoresNoGrade)
{
    // The record starts with grade III, so the empty entry has a real grade to replace.
    show(distinct());
    list("IDCGradeCB")->setCurrentIndex(4);
    TRiskInfoRec copy;
    fPanel.applyTo(copy);
    EXPECT_EQ(copy.IDCGrade(), bgUnknown);
}

// ---- Conversions ----

TEST(RiskConversions, metricAndImperialBothWays)
{
    // Metric values show as the nearest whole inch or pound.
    EXPECT_EQ(metresToFeetInches(1.80), (TFeetInches{5, 11})); // 70.87 in
    EXPECT_EQ(metresToFeetInches(1.78), (TFeetInches{5, 10})); // 70.08 in
    EXPECT_EQ(metresToFeetInches(0), (TFeetInches{0, 0}));
    // Rounding to 63 inches gives 5 × 12 + 3; cutting the fraction off would give 5 feet 2.
    EXPECT_EQ(metresToFeetInches(1.60), (TFeetInches{5, 3})); // 62.99 in
    // The way back is not rounded: 70 inches × 0.0254 is 1.778, not 1.78.
    EXPECT_NEAR(feetInchesToMetres(5, 10), 1.778, 1e-9);
    // 80 kg is 176.37 pounds, typed or shown again.
    EXPECT_EQ(kilogramsToStonesPounds(80), (TStonesPounds{12, 8}));
    // The total is rounded before it is split. Splitting first would leave 9 stones 13.99 pounds,
    // which would round to 9 stones 14 instead of 10 stones 0.
    EXPECT_EQ(kilogramsToStonesPounds(63.5), (TStonesPounds{10, 0})); // 139.99 lb
    EXPECT_NEAR(stonesPoundsToKilograms(12, 8), 176 * 0.45359237, 1e-9);
}

struct RoundTripCase
{
    const char *name;
    const char *box;    // the box typed into
    const char *typed;  // what is typed there (metric in the C locale's decimals)
    const char *other;  // the box typed next, or nullptr
    const char *typed2; // what is typed there
};

class HeightAndWeightRoundTrip : public RiskPanelBase,
                                 public ::testing::TestWithParam<RoundTripCase>
{
};

// What is typed is kept in metres and kilograms at the boxes' precision; the individual data
// form shown again from that record shows every box as it was typed.
TEST_P(HeightAndWeightRoundTrip, showsAgainAsTyped)
{
    // A default-constructed QLocale takes on the current default, so this keeps it for putting
    // back. The C locale is needed because the cases are typed with a decimal point.
    const QLocale former;
    QLocale::setDefault(QLocale::c());
    // The units follow from the box's name: a box that starts with neither "Metres" nor "Kg"
    // counts as imperial.
    const bool imperial = !QLatin1String(GetParam().box).startsWith(QLatin1String("Metres"))
                          && !QLatin1String(GetParam().box).startsWith(QLatin1String("Kg"));
    show(TRiskInfoRec(), !imperial);
    type(GetParam().box, QLatin1String(GetParam().typed));
    if (GetParam().other)
        type(GetParam().other, QLatin1String(GetParam().typed2));
    const QStringList boxes = {QStringLiteral("MetresEB"),
                               QStringLiteral("FeetEB"),
                               QStringLiteral("InchesEB"),
                               QStringLiteral("KgEB"),
                               QStringLiteral("StonesEB"),
                               QStringLiteral("PoundsEB")};
    // The texts of all six boxes are kept, so the units that were only converted have to come back
    // unchanged too, not just the ones typed.
    QStringList typed;
    for (const QString &box : boxes)
        typed << text(box.toLatin1().constData());
    // The record carries metres and kilograms only, so the second panel has to work out the
    // imperial boxes again. For 12 stones 8, 176 pounds are 79.83 kg; even cut to 79.8 that is
    // 175.93 pounds, which rounds to 176 again.
    TRiskInfoRec stored;
    fPanel.applyTo(stored);

    // A second panel has no texts left over from typing, so what it shows comes from the stored
    // record.
    TRiskInfoPanel again;
    again.showRecord(stored, QString(), !imperial);
    QStringList shown;
    for (const QString &box : boxes)
        shown << child<QLineEdit>(again, box.toLatin1().constData())->text();
    QLocale::setDefault(former);
    EXPECT_EQ(shown, typed);
    EXPECT_EQ(shown.at(boxes.indexOf(QLatin1String(GetParam().box))),
              QLatin1String(GetParam().typed));
    if (GetParam().other) {
        EXPECT_EQ(shown.at(boxes.indexOf(QLatin1String(GetParam().other))),
                  QLatin1String(GetParam().typed2));
    }
}

// The 13 pounds and 11 inches lie one below the next stone or foot, where a rounding error would
// carry over. Sixteen stones are 224 pounds or 101.6 kg, which needs three digits before the
// decimal point.
INSTANTIATE_TEST_SUITE_P(
    RiskConversions,
    HeightAndWeightRoundTrip,
    ::testing::Values(RoundTripCase{"twelveStonesEight", "StonesEB", "12", "PoundsEB", "8"},
                      RoundTripCase{"nineStonesThirteen", "StonesEB", "9", "PoundsEB", "13"},
                      RoundTripCase{
                          "sixteenStonesOverAHundredKilograms", "StonesEB", "16", "PoundsEB", "0"},
                      RoundTripCase{"poundsAlone", "PoundsEB", "7", nullptr, nullptr},
                      RoundTripCase{"fiveFeetThree", "FeetEB", "5", "InchesEB", "3"},
                      RoundTripCase{"fiveFeetEleven", "FeetEB", "5", "InchesEB", "11"},
                      RoundTripCase{"sevenFeetEleven", "FeetEB", "7", "InchesEB", "11"},
                      RoundTripCase{"inchesAlone", "InchesEB", "9", nullptr, nullptr},
                      RoundTripCase{"kilograms", "KgEB", "79.8", nullptr, nullptr},
                      RoundTripCase{"kilogramsOverAHundred", "KgEB", "120.5", nullptr, nullptr},
                      RoundTripCase{"metres", "MetresEB", "1.78", nullptr, nullptr},
                      RoundTripCase{"metresOfAChild", "MetresEB", "0.52", nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RiskPanel, typedUnitsConvertToTheOtherUnitsAndBackOnlyOnce)
{
    fSettings.setMetric(false);
    show(TRiskInfoRec(), true);
    type("MetresEB", QLocale().toString(1.78, 'f', 2));
    // 1.78 m is 70.08 inches, rounded to 70, that is 5 × 12 + 10.
    EXPECT_EQ(text("FeetEB"), QStringLiteral("5"));
    EXPECT_EQ(text("InchesEB"), QStringLiteral("10"));
    EXPECT_EQ(text("MetresEB"), QLocale().toString(1.78, 'f', 2)) << "no conversion back";
    type("KgEB", QStringLiteral("80"));
    EXPECT_EQ(text("StonesEB"), QStringLiteral("12"));
    EXPECT_EQ(text("PoundsEB"), QStringLiteral("8"));
    type("FeetEB", QStringLiteral("6"));
    // The inches box still holds the 10 from before, so typing 6 feet gives 1.8288 + 0.254 = 2.08
    // m.
    EXPECT_EQ(text("MetresEB"), QLocale().toString(6 * 0.3048 + 10 * 0.0254, 'f', 2));
    type("StonesEB", QStringLiteral("10"));
    type("PoundsEB", QStringLiteral("0"));
    // Between the two entries the boxes stand at 10 stones 8; only after the 0 is typed do they
    // make 140 pounds, or 63.5 kg.
    EXPECT_EQ(text("KgEB"), QLocale().toString(63.503, 'f', 1));
    EXPECT_GT(fChanges, 0);
}

TEST_F(RiskPanel, showingFillsBothUnitsAndShowsTheChosenOnes)
{
    // This is the widget's own show(), the next line the fixture's. Without it isVisible() would
    // be false for every child, because a child counts as visible only when its parents are shown.
    fPanel.show();
    show(distinct(), false);
    EXPECT_EQ(text("FeetEB"), QStringLiteral("5"));
    EXPECT_EQ(text("InchesEB"), QStringLiteral("11")) << "1.80 m is 70.87 in";
    EXPECT_EQ(text("StonesEB"), QStringLiteral("12"));
    EXPECT_EQ(text("PoundsEB"), QStringLiteral("8"));
    EXPECT_EQ(text("MetresEB"), QLocale().toString(1.80, 'f', 2));
    EXPECT_TRUE(child(fPanel, "FeetEB")->isVisible());
    EXPECT_FALSE(child(fPanel, "MetresEB")->isVisible());
    // Choosing the units is the workstation's setting and no change of the individual.
    child<QRadioButton>(fPanel, "MetricRB")->click();
    // The click has to arrive in fSettings, the object the fixture put in place, and to swap the
    // boxes at once without another showing.
    EXPECT_TRUE(fSettings.Metric());
    EXPECT_TRUE(child(fPanel, "KgEB")->isVisible());
    EXPECT_FALSE(child(fPanel, "StonesEB")->isVisible());
    EXPECT_EQ(fChanges, 0);
}

TEST_F(RiskPanel, decimalsFollowTheWorkstationsLocale)
{
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRiskInfoRec record;
    record.setHeight(1.8f);
    record.setWeight(80.5f);
    show(record);
    EXPECT_EQ(text("MetresEB"), QStringLiteral("1,80"));
    EXPECT_EQ(text("KgEB"), QStringLiteral("80,5"));
    // Typing goes through the same locale as showing: the comma has to be read as the decimal sign
    // for the inches to follow.
    type("MetresEB", QStringLiteral("1,60"));
    EXPECT_EQ(text("InchesEB"), QStringLiteral("3")) << "1.60 m is 62.99 in";
    TRiskInfoRec copy;
    // Applied while the German locale is still the default, since the boxes hold "1,60" and "80,5"
    // and must be read by the rules they were written with.
    fPanel.applyTo(copy);
    QLocale::setDefault(former);
    EXPECT_FLOAT_EQ(copy.Height(), 1.6f);
    EXPECT_FLOAT_EQ(copy.Weight(), 80.5f);
}

TEST_F(RiskPanel, heightAndWeightBoxesHoldTheirLargestValues)
{
    // Two decimals need four characters, as in 1.80.
    EXPECT_GE(child<QLineEdit>(fPanel, "MetresEB")->maxLength(), 4);
    // 999.9: sixteen stones is already 101.6 kg.
    EXPECT_EQ(child<QLineEdit>(fPanel, "KgEB")->maxLength(), 5);
}

// ---- Rules ----

TEST(RiskRules, hrtLayoutFollowsTheUse)
{
    // An index of -1 is a combo box without a selection and is treated like uses 0 and 1: no
    // details and an empty caption. Uses 2 and 3 share one box and differ in its caption.
    const struct
    {
        int use;
        bool shown;
        const char *caption;
    } cases[] = {{-1, false, ""},
                 {0, false, ""},
                 {1, false, ""},
                 {2, true, "How long ago HRT last used"},
                 {3, true, "Intended length of use"}};
    for (const auto &c : cases) {
        const THrtLayout layout = hrtLayout(c.use);
        EXPECT_EQ(layout.detailsShown, c.shown) << c.use;
        EXPECT_EQ(layout.agoCaption, QString::fromLatin1(c.caption)) << c.use;
    }
}

TEST_F(RiskPanel, hrtBoxesFollowTheUseAtShowingAndOnChange)
{
    fPanel.show();
    TRiskInfoRec record;
    // Use 2 tests the layout made by showing a record; the index changes further down test the one
    // made by the list itself.
    record.setHRTUse(2);
    show(record);
    EXPECT_TRUE(child(fPanel, "HRTAgoEB")->isVisible());
    EXPECT_EQ(child<QLabel>(fPanel, "HRTAgoLabel")->text(),
              QStringLiteral("How long ago HRT last used"));
    list("HRTUseCB")->setCurrentIndex(3);
    EXPECT_EQ(child<QLabel>(fPanel, "HRTAgoLabel")->text(),
              QStringLiteral("Intended length of use"));
    list("HRTUseCB")->setCurrentIndex(1);
    EXPECT_FALSE(child(fPanel, "HRTAgoEB")->isVisible());
    EXPECT_FALSE(child(fPanel, "HRTTypeCB")->isVisible());
    EXPECT_FALSE(child(fPanel, "HRTLengthEB")->isVisible());
}

TEST_F(RiskPanel, withoutABrcaTestThereIsNoResult)
{
    // The plain rule first: without a test the result becomes trNoTest whatever it was, and with a
    // test it is left alone.
    EXPECT_EQ(brcaResultAfterChange(btNone, trBRCA1Positive), trNoTest);
    EXPECT_EQ(brcaResultAfterChange(btScreen, trBRCA1Positive), trBRCA1Positive);
    TRiskInfoRec record;
    record.setBoadiceaTest(btScreen);
    record.setBoadiceaTestResult(trNegative);
    show(record);
    // Any control of the page applies the rule, not only the test list.
    list("BRCATestCB")->setCurrentIndex(btNone);
    EXPECT_EQ(list("BRCATestResultCB")->currentIndex(), int(trNoTest));
    // With the test list still at btNone, choosing a result is undone at once, because a change in
    // the result list runs the rule as well.
    list("BRCATestResultCB")->setCurrentIndex(trNegative);
    EXPECT_EQ(list("BRCATestResultCB")->currentIndex(), int(trNoTest));
    EXPECT_GT(fChanges, 0);
}

TEST_F(RiskPanel, oophorectomyClickSetsTheAgeAndExtracolonicOnlyMarks)
{
    TRiskInfoRec record;
    record.setOophorectomy(true);
    record.setOophorectomyAge(textToAgeCode(QStringLiteral("45")));
    show(record);
    // Ticking another box leaves the 45 alone and counts as exactly one change.
    child<QCheckBox>(fPanel, "ExtraColonicCB")->click();
    EXPECT_EQ(text("OophorectomyAgeEB"), QStringLiteral("45"));
    EXPECT_EQ(fChanges, 1);
    child<QCheckBox>(fPanel, "OophorectomyCB")->click(); // now cleared
    // Clearing the tick writes 0 into the age box in place of the 45.
    EXPECT_EQ(text("OophorectomyAgeEB"), QStringLiteral("0"));
}

TEST_F(RiskPanel, ageBoxesTakeOnlyAgeCharacters)
{
    auto *box = child<QLineEdit>(fPanel, "MenarcheAgeEB");
    for (const char *good : {"41", "c42", "40s", "40+", "40-45"}) {
        QString text = QString::fromLatin1(good);
        int at = 0;
        // Anything but Invalid will do: a text the validator calls Intermediate can still be typed
        // and completed.
        EXPECT_NE(box->validator()->validate(text, at), QValidator::Invalid) << good;
    }
    QString bad = QStringLiteral("4x");
    int at = 0;
    EXPECT_EQ(box->validator()->validate(bad, at), QValidator::Invalid);
}

TEST(RiskRules, ashkenaziDescentIsFoundInTheEthnicityTexts)
{
    EXPECT_TRUE(isAshkenaziEthnicity(QStringLiteral("Jewish (Ashkenazi)")));
    EXPECT_TRUE(isAshkenaziEthnicity(QStringLiteral("Ashkenazy")));
    EXPECT_FALSE(isAshkenaziEthnicity(QStringLiteral("Sephardic")));
    const QStringList list{QStringLiteral("Ashkenazy"),
                           QStringLiteral("Other"),
                           QStringLiteral("Jewish (Ashkenazi)"),
                           QStringLiteral("Ashkenazi (mixed)")};
    // Showing ticks for "shkenaz"; ticking looks for "shkenazi".
    EXPECT_EQ(ashkenaziEntry(list), 2);
    // Without a matching entry the answer is -1, even though this very text counts as Ashkenazi
    // descent in the check above.
    EXPECT_EQ(ashkenaziEntry({QStringLiteral("Ashkenazy")}), -1);
}

TEST_F(RiskPanel, ashkenaziTickFollowsTheEthnicityAndReportsOnlyTheUsersClicks)
{
    show(TRiskInfoRec(), true, QStringLiteral("Jewish (Ashkenazi)"));
    EXPECT_TRUE(child<QCheckBox>(fPanel, "AshkenaziCB")->isChecked());
    // The fixture's show() does not clear this list, so its being empty means that setting the
    // tick from the ethnicity reported nothing.
    EXPECT_TRUE(fAshkenazi.empty());
    child<QCheckBox>(fPanel, "AshkenaziCB")->click();
    // The box was ticked by the ethnicity, so a click clears it and reports false once.
    EXPECT_EQ(fAshkenazi, std::vector<bool>{false});
    EXPECT_EQ(fChanges, 0) << "the tick is the ethnicity, not the risk record";
}

TEST_F(RiskPanel, aReaderChangesNothing)
{
    show(distinct());
    // Set after the record is shown, so it has to reach controls that are already filled; a list,
    // a tick box and a text box stand for the rest.
    fPanel.setReadOnly(true);
    EXPECT_FALSE(list("BRCATestCB")->isEnabled());
    EXPECT_FALSE(child(fPanel, "AshkenaziCB")->isEnabled());
    EXPECT_FALSE(child(fPanel, "MetresEB")->isEnabled());
}
