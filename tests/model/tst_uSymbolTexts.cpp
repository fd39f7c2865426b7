#include "TFakeLookups.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uClock.h"
#include "foundation/uDelimitedText.h"
#include "foundation/uRezuzDate.h"
#include "model/uDrawingStrings.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTextFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace {

struct TItem
{
    QString text;
    eItemIDs kind;
    friend bool operator==(const TItem &, const TItem &) = default;
};
using TItems = std::vector<TItem>;
using TItemList = std::vector<std::unique_ptr<TDrawingString>>;

void PrintTo(const TItem &item, std::ostream *os)
{
    *os << '"' << item.text.toStdString() << "\" kind " << int(item.kind);
}

// Every display option off, so that each case turns on exactly what it shows.
void showNothing(TViewAttributes &s)
{
    for (auto setter : {&TViewAttributes::setShowFirstName,
                        &TViewAttributes::setShowLastName,
                        &TViewAttributes::setShowPreviousName,
                        &TViewAttributes::setShowMaiden,
                        &TViewAttributes::setShowKnownAs,
                        &TViewAttributes::setShowDOB,
                        &TViewAttributes::setShowDOD,
                        &TViewAttributes::setShowAge,
                        &TViewAttributes::setShowAgeUpR,
                        &TViewAttributes::setShowCurrentAge,
                        &TViewAttributes::setShowDiagAge,
                        &TViewAttributes::setShowFullDiag,
                        &TViewAttributes::setShowConfirmations,
                        &TViewAttributes::setShowTestResults,
                        &TViewAttributes::setShowIDs,
                        &TViewAttributes::setShowGivenID,
                        &TViewAttributes::setShowSeqNum,
                        &TViewAttributes::setShowRomanNumerals,
                        &TViewAttributes::setShowComment,
                        &TViewAttributes::setCommentTopLeft,
                        &TViewAttributes::setShowAddress,
                        &TViewAttributes::setShowStreet,
                        &TViewAttributes::setShowTown,
                        &TViewAttributes::setShowCounty,
                        &TViewAttributes::setShowCountry,
                        &TViewAttributes::setShowZip,
                        &TViewAttributes::setShowAddInfo,
                        &TViewAttributes::setShowSampleNum,
                        &TViewAttributes::setShowEthnicity,
                        &TViewAttributes::setShowHealthNum,
                        &TViewAttributes::setShowSampleDetails,
                        &TViewAttributes::setShowInitials,
                        &TViewAttributes::setUseSymbolAssociations,
                        &TViewAttributes::setShowRiskInfo,
                        &TViewAttributes::setShowMMR,
                        &TViewAttributes::setShowBRCA,
                        &TViewAttributes::setShowER,
                        &TViewAttributes::setShowPrR,
                        &TViewAttributes::setShowHER2,
                        &TViewAttributes::setShowGrade,
                        &TViewAttributes::setShowMSI,
                        &TViewAttributes::setShowOophorectomy,
                        &TViewAttributes::setShowMelanoma,
                        &TViewAttributes::setShowGeneticMarkers,
                        &TViewAttributes::setShowUserFields,
                        &TViewAttributes::setNamePopup,
                        &TViewAttributes::setDOBDOD,
                        &TViewAttributes::setAddressPopup,
                        &TViewAttributes::setPopupComment,
                        &TViewAttributes::setAddInfoPopup,
                        &TViewAttributes::setExtraPopup,
                        &TViewAttributes::setTestPopup,
                        &TViewAttributes::setManifPopup})
        (s.*setter)(false);
}

std::unique_ptr<TRezuzDate> date(const QString &text)
{
    auto d = std::make_unique<TRezuzDate>();
    d->setAsString(text);
    return d;
}

class SymbolTexts : public ::testing::Test
{
protected:
    SymbolTexts()
        : fDateFormat(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'))
        , fClock(QDate(2020, 6, 15))
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
        showNothing(fSettings);
        // A radius of 96 tenths of a pixel and hairlines: items start 9 pixels below pY.
        fSettings.setHalfSymWidth(254);
        fSettings.setSymLineWidth(0);
        fSettings.textFont().Height = -12; // line height 15
        fCanvas.font().Height = -11;
        fLookups.ethnicities.insert(3, QStringLiteral("White British"));
        Manifestations().addManifestation(QStringLiteral("Breast cancer"), -1, 0, 11, QString());
        Manifestations().addManifestation(QStringLiteral("Colon polyps"), -1, 0, 12, QString());
    }
    ~SymbolTexts() override
    {
        resetManifestationState();
        setDrawingOrigin(0, 0);
    }

    // One individual with something in every item.
    void fill(TSymbol &s)
    {
        s.setIndividualID(QStringLiteral("A12"));
        s.setPtNo(QStringLiteral("7"));
        s.setRomanNum(QStringLiteral("II:3"));
        s.setFirstName(QStringLiteral("John"));
        s.setLastName(QStringLiteral("Smith"));
        s.setKnownAs(QStringLiteral("Jack"));
        s.setMaidenName(QStringLiteral("Jones"));
        s.setSex(male);
        s.setIndState(Deceased);
        s.setDOB(date(QStringLiteral("01/02/1950")));
        s.setDOD(date(QStringLiteral("03/04/2001")));
        s.setAgeStr(QStringLiteral("49"));
        int index = 0;
        bool changed = false;
        s.addManifestation(0, 41, 52, 2, 1, index, changed, -1);
        s.addManifestation(1, 0, 0, 0, 0, index, changed, -1);
        auto test = std::make_unique<TTestResult>();
        test->ttResultOutput = QStringLiteral("BRCA1: +ve");
        test->ttAddDescription = true;
        test->ttDetail = QStringLiteral("c.68_69del");
        s.testResults().push_back(std::move(test));
        s.sample().sampleNum = QStringLiteral("S-1");
        s.sample().sampleIsRequired = true;
        s.sample().DNA = {true, QStringLiteral("Freezer 2")};
        s.sample().Blood = {true, QString()};
        s.setComment({QStringLiteral("First line"), QStringLiteral("Second line")});
        s.setAdditionalInfo({QStringLiteral("Adopted out")});
        s.setAddressLineOne(QStringLiteral("1 High St"));
        s.setAddressLineTwo(QStringLiteral("  "));
        s.setCity(QStringLiteral("Leeds"));
        s.setCounty(QStringLiteral("West Yorks"));
        s.setCountry(QStringLiteral("UK"));
        s.setZip(QStringLiteral("LS1"));
        s.setEthnicity(3);
        s.setHealthNumFormat(hnfNone);
        s.setHealthNum(QStringLiteral("4711"));
        s.setHealthNumVerified(true);
        s.RiskInfoRec().setOophorectomy(true);
        s.RiskInfoRec().setOophorectomyAge(45);
        s.RiskInfoRec().setMSI(mvPositive);
        s.RiskInfoRec().setMLH1(mvNegative);
        s.RiskInfoRec().setMSH6(mvPositive);
        s.RiskInfoRec().setCDKN2A(mvNegative);
        s.RiskInfoRec().setER(mvPositive);
        s.RiskInfoRec().setHER2(mvNegative);
        s.RiskInfoRec().setIDCGrade(bg2);
        s.RiskInfoRec().setBoadiceaTest(btMutation);
        s.RiskInfoRec().setBoadiceaTestResult(trBothPositive);
        s.setDBID(PedigreeDB, QStringLiteral("812"));
    }

    TItems itemsOf(TSymbol &s)
    {
        TItemList list;
        s.addStrings(fCanvas, 4, &list);
        TItems items;
        for (const auto &item : list)
            items.push_back({item->str(), item->itemID()});
        return items;
    }

    TDateFormatGuard fDateFormat;
    TFixedClock fClock;
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFakeLookups fLookups;
    TRecordingCanvas fCanvas;
};

struct TItemCase
{
    const char *name;
    std::function<void(TViewAttributes &, TSymbol &)> setUp;
    TItems expected;
};

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

const TItemCase kItemCases[] = {
    {"seqNumAlone",
     [](auto &s, auto &) { s.setShowIDs(true), s.setShowSeqNum(true); },
     {{q("7"), iiIDs}}},
    {"givenIdZeroIsLeftOutButStillCounts",
     [](auto &s, auto &y) {
         s.setShowIDs(true), s.setShowSeqNum(true), s.setShowGivenID(true);
         y.setIndividualID(q("0"));
     },
     {{q("{7}"), iiIDs}}},
    {"allThreeIdsAreMarked",
     [](auto &s, auto &) {
         s.setShowIDs(true), s.setShowSeqNum(true), s.setShowGivenID(true);
         s.setShowRomanNumerals(true);
     },
     {{q("\"A12\"{7}'II:3'"), iiIDs}}},
    {"idsNeedTheirMasterSwitch", [](auto &s, auto &) { s.setShowSeqNum(true); }, {}},
    {"namesWithKnownAsAndMaidenName",
     [](auto &s, auto &) {
         s.setShowFirstName(true), s.setShowLastName(true), s.setShowKnownAs(true);
         s.setShowMaiden(true), s.setShowPreviousName(true);
     },
     {{q("John (Jack)"), iiFirstName}, {q("Smith (;Jones)"), iiLastName}}},
    {"previousAndMaidenName",
     [](auto &s, auto &y) {
         s.setShowLastName(true), s.setShowMaiden(true), s.setShowPreviousName(true);
         y.setPreviousName(q("Brown"));
     },
     {{q("Smith (Brown;Jones)"), iiLastName}}},
    {"initialsWithBirthAndDeathYears",
     [](auto &s, auto &) { s.setShowInitials(true), s.setShowFirstName(true); },
     {{q("J S"), iiFirstName}, {q("1950"), iiNull}, {q("d. 2001"), iiNull}}},
    {"initialsOfTheDeadWithoutDatesShowTheAgeOnce",
     [](auto &s, auto &y) {
         s.setShowInitials(true);
         y.setDOB(nullptr), y.setDOD(nullptr), y.setFirstName(QString());
     },
     {{q("S"), iiFirstName}, {q("49"), iiNull}}},
    {"initialsOfTheDeadWithABirthYearAddTheAge",
     [](auto &s, auto &y) {
         s.setShowInitials(true);
         y.setDOD(nullptr);
     },
     {{q("J S"), iiFirstName}, {q("1950"), iiNull}, {q("49"), iiNull}}},
    {"ageAndCurrentAge",
     [](auto &s, auto &) { s.setShowAge(true), s.setShowCurrentAge(true); },
     {{q("Age: 49"), iiAge}, {q("Age 51"), iiCurrentAge}}},
    {"unknownCurrentAgeOfTheDeadIsNotShown",
     [](auto &s, auto &y) { s.setShowCurrentAge(true), y.setDOD(nullptr), y.setAge(-1); },
     {}},
    {"ageUpRightIsNotBelow",
     [](auto &s, auto &) { s.setShowAge(true), s.setShowAgeUpR(true); },
     {}},
    {"diagnosesShortenedAndConfirmed",
     [](auto &s, auto &) { s.setShowDiagAge(true), s.setShowConfirmations(true); },
     {{q("Breast @41(c) & 52(n)"), iiDiagnosisAge}}},
    {"diagnosesWithoutMarksKeepThePaddingBlank",
     [](auto &s, auto &) { s.setShowDiagAge(true); },
     {{q("Breast @41  & 52"), iiDiagnosisAge}}},
    {"fullDiagnosesAndOneWithoutAge",
     [](auto &s, auto &) { s.setShowDiagAge(true), s.setShowFullDiag(true); },
     {{q("Breast cancer @41  & 52"), iiDiagnosisAge}, {q("Colon polyps"), iiFullDiagnosis}}},
    {"symbolMarksAsDiagnoses",
     [](auto &s, auto &y) {
         s.setShowDiagAge(true), s.setUseSymbolAssociations(true), s.setShowConfirmations(true);
         y.setSymbolSet(TSymbolSets{qUR, qLR});
         y.setSymbolDiagnoses(qUR, TSymDiagnosis{0, 30, 0, true, false});
         y.setSymbolDiagnoses(qLR, TSymDiagnosis{0, 0, 0, false, false}); // no onset: no item
         globalSymbolMeanings()[qUR] = q("Ovarian cancer");
         symbolAnalysisTags()[qUR] = 5;
         y.clearManifestations();
     },
     {{q("Ovarian @30(c)"), iiDiagnosisAge}}},
    {"birthAndDeathDates",
     [](auto &s, auto &) { s.setShowDOB(true), s.setShowDOD(true); },
     {{q("01/02/1950 (03/04/2001)"), iiDOB}}},
    {"noBirthDateNoDateLine",
     [](auto &s, auto &y) {
         s.setShowDOB(true), s.setShowDOD(true);
         y.setDOB(nullptr);
     },
     {}},
    {"testsWithTheirDetail",
     [](auto &s, auto &) { s.setShowTestResults(true); },
     {{q("BRCA1: +ve"), iiTests}, {q("c.68_69del"), iiTests}}},
    {"samples",
     [](auto &s, auto &) { s.setShowSampleNum(true), s.setShowSampleDetails(true); },
     {{q("S-1"), iiSampleNum},
      {q("A sample is required"), iiSamples},
      {q("DNA stored in Freezer 2"), iiSampleLocations},
      {q("Blood stored"), iiSampleLocations}}},
    {"commentAndAdditionalInformation",
     [](auto &s, auto &) { s.setShowComment(true), s.setShowAddInfo(true); },
     {{q("First line"), iiComment}, {q("Second line"), iiComment}, {q("Adopted out"), iiAddInfo}}},
    {"addressWithoutGapForTheBlankLine",
     [](auto &s, auto &) {
         s.setShowAddress(true), s.setShowStreet(true), s.setShowTown(true);
         s.setShowCounty(true), s.setShowCountry(true), s.setShowZip(true);
     },
     {{q("1 High St"), iiAddress1},
      {q("Leeds"), iiCity},
      {q("West Yorks"), iiCounty},
      {q("UK"), iiCountry},
      {q("LS1"), iiZip}}},
    {"addressNeedsItsMasterSwitch", [](auto &s, auto &) { s.setShowTown(true); }, {}},
    {"ethnicityFromTheLookups",
     [](auto &s, auto &) { s.setShowEthnicity(true); },
     {{q("White British"), iiEthnicity}}},
    {"healthNumberVerified",
     [](auto &s, auto &) { s.setShowHealthNum(true); },
     {{q("HN=4711 v"), iiHealthNum}}},
    {"healthNumberOfThreeCharactersIsHidden",
     [](auto &s, auto &y) {
         s.setShowHealthNum(true);
         y.setHealthNum(q("471"));
     },
     {}},
    {"riskFindings",
     [](auto &s, auto &) {
         s.setShowRiskInfo(true), s.setShowOophorectomy(true), s.setShowMSI(true);
         s.setShowMMR(true), s.setShowMelanoma(true), s.setShowER(true), s.setShowPrR(true);
         s.setShowHER2(true), s.setShowGrade(true), s.setShowBRCA(true);
     },
     {{q("Oophorectomy @ 45"), iiOophorectomy},
      {q("MSI +ve"), iiMSI},
      // Wider than the widest column (169 pixels here): broken at a blank.
      {q("MLH1 -ve, MSH6 +ve,"), iiMMR},
      {q("CDKN2A -ve"), iiMMR},
      {q("CDKN2A -ve"), iiMMR},
      {q("ER +ve, HER2 -ve"), iiReceptors},
      {q("IDC Grade II"), iiGrade},
      {q("BRCA1&2 +ve"), iiBRCA}}},
    {"riskFindingsNeedTheirMasterSwitch", [](auto &s, auto &) { s.setShowMSI(true); }, {}},
    {"waitingForABrcaResult",
     [](auto &s, auto &y) {
         s.setShowRiskInfo(true), s.setShowBRCA(true);
         y.RiskInfoRec().setBoadiceaTest(btWaiting);
     },
     {{q("Waiting BRCA result"), iiBRCA}}},
    {"userFieldsOfThisIndividual",
     [](auto &s, auto &) {
         s.setShowUserFields(true);
         s.userStringLists() = {{q("811"), q("Other = 1")},
                                {q("812"), q("Tumour Site = Left"), q("Grade = 2")}};
     },
     {{q("Tumour Site = Left"), iiNull}, {q("Grade = 2"), iiNull}}},
    {"everythingInItsOrder",
     [](auto &s, auto &) {
         s.setShowIDs(true), s.setShowSeqNum(true), s.setShowLastName(true);
         s.setShowCurrentAge(true), s.setShowDiagAge(true), s.setShowDOB(true);
         s.setShowTestResults(true), s.setShowSampleNum(true), s.setShowComment(true);
         s.setShowAddress(true), s.setShowZip(true), s.setShowEthnicity(true);
         s.setShowHealthNum(true), s.setShowRiskInfo(true), s.setShowGrade(true);
         s.setShowUserFields(true);
         s.userStringLists() = {{q("812"), q("Site = Left")}};
     },
     {{q("7"), iiIDs},
      {q("Smith"), iiLastName},
      {q("Age 51"), iiCurrentAge},
      {q("Breast @41  & 52"), iiDiagnosisAge},
      {q("01/02/1950"), iiDOB},
      {q("BRCA1: +ve"), iiTests},
      {q("c.68_69del"), iiTests},
      {q("S-1"), iiSampleNum},
      {q("First line"), iiComment},
      {q("Second line"), iiComment},
      {q("LS1"), iiZip},
      {q("White British"), iiEthnicity},
      {q("HN=4711 v"), iiHealthNum},
      {q("IDC Grade II"), iiGrade},
      {q("Site = Left"), iiNull}}},
};

class SymbolTextItems : public SymbolTexts, public ::testing::WithParamInterface<TItemCase>
{
};

TEST_P(SymbolTextItems, followTheDisplayOptions)
{
    TSymbol s;
    fill(s);
    GetParam().setUp(fSettings, s);
    EXPECT_EQ(itemsOf(s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         SymbolTextItems,
                         ::testing::ValuesIn(kItemCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SymbolTexts, itemsStackBelowTheSymbolFromTheDrawingOrigin)
{
    fSettings.setShowFirstName(true);
    fSettings.setShowKnownAs(true);
    fSettings.setShowLastName(true);
    fSettings.setShowZip(true);
    fSettings.setShowAddress(true);
    TSymbol s;
    fill(s);
    s.setPosition(TPoint{300, 200});
    setDrawingOrigin(50, 40);

    TItemList list;
    s.addStrings(fCanvas, 4, &list);

    ASSERT_EQ(int(list.size()), 3);
    // pY is 160; the radius adds 9 and each line 15 (a 12-pixel font: 12 * 5 / 4).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->position(), (TPoint{300, 200 + 9 + 15 * i})) << i;
        EXPECT_EQ(list[i]->symbolID(), 4);
        EXPECT_EQ(list[i]->alignment(), taCenter | taTop);
        EXPECT_EQ(list[i]->font(), nullptr);
    }
    EXPECT_EQ(s.lastStringY(), 160 + 9 + 45);
    // "John (Jack)" is the widest: 11 characters of 7 pixels at the canvas's 11-pixel font.
    EXPECT_EQ(s.strWidth(), 77);
}

TEST_F(SymbolTexts, shownTextsKeepWithinTheWidestColumnWhileEditedOnesStayWhole)
{
    fSettings.setShowFirstName(true);
    fSettings.setShowTestResults(true);
    // Fifteen cells of the separation unit: the widest column, less a cell.
    const int column =
        (TViewAttributes::kMaxHorizontalSeparation - 1) * fSettings.SeparationUnits() / 10;
    const QString longName(column / TRecordingCanvas::kCharWidth + 5, QLatin1Char('N'));
    const QString result = QStringLiteral("BRCA1 c.68_69delAG pathogenic variant found in the "
                                          "proband and confirmed (14 Dec 2026)");
    const QString oneWord(column / TRecordingCanvas::kCharWidth + 5, QLatin1Char('x'));
    TSymbol s;
    s.setPosition(TPoint{300, 200});
    s.setFirstName(longName);
    for (const QString &text : {result, oneWord}) {
        auto test = std::make_unique<TTestResult>();
        test->ttResultOutput = text;
        s.testResults().push_back(std::move(test));
    }

    TItemList list;
    s.addStrings(fCanvas, 0, &list);
    ASSERT_GE(list.size(), 4u);
    // The name is edited in place: it stays one item, however wide.
    EXPECT_EQ(list[0]->str(), longName);
    EXPECT_EQ(list[0]->itemID(), iiFirstName);
    QStringList resultLines;
    for (std::size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->itemID(), iiTests);
        EXPECT_LE(list[i]->width(), column);
        EXPECT_EQ(list[i]->position().Y - list[i - 1]->position().Y, 15) << "a line each";
        if (i + 1 < list.size())
            resultLines << list[i]->str();
    }
    EXPECT_GT(resultLines.size(), 1);
    EXPECT_EQ(resultLines.join(QLatin1Char(' ')), result) << "broken at blanks, nothing lost";
    // A word wider than the column on its own is cut with an ellipsis.
    const QString cut = list.back()->str();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(oneWord.startsWith(cut.chopped(1)));
}

TEST_F(SymbolTexts, lineHeightIsAtLeastOnePixelMoreThanTheScaledFont)
{
    fSettings.setShowFirstName(true);
    fSettings.setShowLastName(true);
    fSettings.textFont().Height = -3; // 3 * 5 / 4 = 3, so the line is 4
    TSymbol s;
    fill(s);
    TItemList list;
    s.addStrings(fCanvas, 0, &list);
    ASSERT_EQ(int(list.size()), 2);
    EXPECT_EQ(list[1]->position().Y - list[0]->position().Y, 4);

    fSettings.textFont().Height = -10;
    fSettings.setScaling(1.5f); // 15 pixels: lines of 18
    list.clear();
    s.addStrings(fCanvas, 0, &list);
    EXPECT_EQ(list[1]->position().Y - list[0]->position().Y, 18);
}

TEST_F(SymbolTexts, withoutItemsTheWidthIsMinusOneAndTheLastLineIsTheFirst)
{
    TSymbol s;
    s.setPosition(TPoint{0, 100});
    s.addStrings(fCanvas, 0, nullptr);
    EXPECT_EQ(s.strWidth(), -1);
    EXPECT_EQ(s.lastStringY(), 109);
}

TEST_F(SymbolTexts, itemsAreMeasuredWithoutAListToKeepThem)
{
    fSettings.setShowLastName(true);
    TSymbol s;
    fill(s);
    s.addStrings(fCanvas, 0, nullptr);
    EXPECT_EQ(s.strWidth(), 5 * TRecordingCanvas::kCharWidth);
    EXPECT_EQ(s.lastStringY(), 9 + 15);
}

TEST_F(SymbolTexts, topLeftCommentsStackUpwardsAndLeaveTheLinesBelowInPlace)
{
    fSettings.setShowLastName(true);
    fSettings.setShowComment(true);
    fSettings.setCommentTopLeft(true);
    fSettings.setShowZip(true);
    fSettings.setShowAddress(true);
    TSymbol s;
    fill(s);
    s.setComment({q("Line one is long"), q("Line two")});
    s.setPosition(TPoint{400, 300});
    setDrawingOrigin(0, 20);

    TItemList list;
    s.addStrings(fCanvas, 2, &list);

    ASSERT_EQ(int(list.size()), 4);
    EXPECT_EQ(list[0]->str(), q("Smith"));
    EXPECT_EQ(list[1]->str(), q("Line one is long"));
    EXPECT_EQ(list[2]->str(), q("Line two"));
    EXPECT_EQ(list[3]->str(), q("LS1"));
    // The zip follows the last name directly: the comment took no line below.
    EXPECT_EQ(list[3]->position().Y - list[0]->position().Y, 15);
    EXPECT_EQ(s.lastStringY(), 280 + 9 + 30);

    // A font of 8 pixels (8/10 of 11), right-aligned at 96 / 8 left of the symbol; the last
    // line sits half a line above 96 / 15 over the centre, the first one line higher.
    for (int i : {1, 2}) {
        ASSERT_NE(list[i]->font(), nullptr);
        EXPECT_EQ(list[i]->font()->Height, -8);
        EXPECT_EQ(list[i]->alignment(), taRight | taTop);
        EXPECT_EQ(list[i]->itemID(), iiComment);
        EXPECT_EQ(list[i]->position().X, 400 - 12);
    }
    EXPECT_EQ(list[2]->position().Y, 300 - 6 - 4);
    EXPECT_EQ(list[1]->position().Y, 300 - 6 - 8 - 4);
    // Not wider than "Smith": the comments are not below the symbol.
    EXPECT_EQ(s.strWidth(), 5 * TRecordingCanvas::kCharWidth);
    // The lines after the comments are measured in the canvas's own font again.
    EXPECT_EQ(fCanvas.font().Height, -11);
    EXPECT_EQ(list[3]->calculatedPosition().Bottom - list[3]->position().Y,
              TRecordingCanvas::kLineHeight);
}

TEST_F(SymbolTexts, hiddenInformationLeavesOnlyTheIdsAndTheLastLine)
{
    fSettings.setShowIDs(true);
    fSettings.setShowSeqNum(true);
    fSettings.setShowLastName(true);
    fSettings.setShowComment(true);
    TSymbol s;
    fill(s);
    s.addStrings(fCanvas, 0, nullptr);
    const int before = s.lastStringY();
    ASSERT_EQ(before, 9 + 4 * 15);

    s.setHideInfo(true);
    s.setPosition(TPoint{0, 500});
    EXPECT_EQ(itemsOf(s), (TItems{{q("7"), iiIDs}}));
    EXPECT_EQ(s.lastStringY(), before);
    EXPECT_EQ(s.strWidth(), TRecordingCanvas::kCharWidth);
}

TEST_F(SymbolTexts, theItemsStartBelowTheMarkerBlock)
{
    fSettings.setShowLastName(true);
    fSettings.setShowGeneticMarkers(true);
    TSymbol s;
    fill(s);
    for (const char *name : {"D1S1", "D1S2", "D1S3"})
        s.Markers().AddMarker(q(name), q("1"), 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, -1, false);
    // The row step and font height the markers use, on a canvas of their own.
    TRecordingCanvas probe;
    s.Markers().prepareDisplay(probe);
    const int yInc = s.Markers().YInc();
    const int halfFont = std::abs(probe.font().Height) / 2;
    ASSERT_GT(yInc, 0);

    QStringList shown{q("D1S1"), q("D1S2")};
    struct
    {
        QStringList *list;
        const char *set;
        int rows;
    } cases[] = {{nullptr, "1", 3}, {&shown, "1", 2}, {&shown, "0", 6}};
    for (const auto &c : cases) {
        s.setPedigreeMarkerList(c.list);
        fSettings.setChromosomeOrSet(q(c.set));
        TItemList list;
        s.addStrings(fCanvas, 0, &list);
        ASSERT_EQ(int(list.size()), 1);
        EXPECT_EQ(list[0]->position().Y, c.rows * yInc + halfFont + 9) << c.rows;
        EXPECT_EQ(fCanvas.font().Height, -11) << "the canvas has its own font back";
    }

    fSettings.setShowGeneticMarkers(false);
    TItemList list;
    s.addStrings(fCanvas, 0, &list);
    EXPECT_EQ(list[0]->position().Y, 9);
}

TEST_F(SymbolTexts, popupTextLabelsTabsAndLineBreaks)
{
    fSettings.setNamePopup(true);
    fSettings.setDOBDOD(true);
    fSettings.setAddressPopup(true);
    fSettings.setPopupComment(true);
    fSettings.setExtraPopup(true);
    fSettings.setTestPopup(true);
    fSettings.setManifPopup(true);
    fSettings.setShowRomanNumerals(true);
    TSymbol s;
    fill(s);
    s.setComment({q("Seen in clinic in March"), q("about her sister")});
    s.setPopupInfo({q("Detail one"), q("Detail two")});

    const QString expected = q(" [II:3] Name:\tJohn Smith\r\n"
                               "\tborn 01/02/1950 died 03/04/2001\r\n"
                               "Address:1 High St\r\n"
                               "\t  \r\n"
                               "\tLeeds\r\n"
                               "\tWest Yorks\r\n"
                               "\tUK\r\n"
                               "\tLS1\r\n"
                               "Comment:\t \r\n"
                               "  Seen in clinic in March about\r\n"
                               "  her sister\r\n"
                               "\r\n"
                               "Details:\t \r\n"
                               "\tDetail one\r\n"
                               "\tDetail two\r\n"
                               "\tBRCA1: +ve\r\n"
                               "\tBreast cancer @41(confirmed) & 52(not confirmed)\r\n"
                               "\tColon polyps");
    EXPECT_EQ(s.getPopupText(fCanvas, true), expected);
}

TEST_F(SymbolTexts, popupTextRulesForMissingValues)
{
    struct
    {
        const char *name;
        std::function<void(TViewAttributes &, TSymbol &)> setUp;
        bool withNumber;
        const char *expected;
    } cases[] = {
        {"numberWithoutNames",
         [](auto &, auto &y) { y.setFirstName(QString()), y.setLastName(QString()); },
         true,
         " [7] "},
        {"namesOnlyWithTheOption",
         [](auto &s, auto &) { s.setNamePopup(true); },
         false,
         "Name:\tJohn Smith"},
        {"noNamesNoNumberNothing", [](auto &, auto &) {}, false, ""},
        {"deathAloneKeepsItsBlank",
         [](auto &s, auto &y) {
             s.setDOBDOD(true);
             y.setDOB(nullptr);
         },
         false,
         "\t died 03/04/2001"},
        {"emptiedBirthDateIsNotBorn",
         [](auto &s, auto &y) {
             s.setDOBDOD(true);
             y.setDOB(date(QString()));
             y.setDOD(nullptr);
         },
         false,
         ""},
        {"noFirstAddressLineNoLabel",
         [](auto &s, auto &y) {
             s.setAddressPopup(true);
             y.setAddressLineOne(QString()), y.setAddressLineTwo(QString());
         },
         false,
         "\tLeeds\r\n\tWest Yorks\r\n\tUK\r\n\tLS1"},
        {"additionalInformationWrapped",
         [](auto &s, auto &) { s.setAddInfoPopup(true); },
         false,
         "Additional information:\t \r\n  Adopted out\r\n"},
        {"emptyListsNoHeading",
         [](auto &s, auto &y) {
             s.setPopupComment(true), s.setExtraPopup(true);
             y.setComment({});
         },
         false,
         ""},
    };
    for (const auto &c : cases) {
        TSymbol s;
        fill(s);
        showNothing(fSettings);
        c.setUp(fSettings, s);
        EXPECT_EQ(s.getPopupText(fCanvas, c.withNumber), q(c.expected)) << c.name;
    }
}

TEST_F(SymbolTexts, letterRecordQuotesWhatWouldSplitIt)
{
    TSymbol s;
    fill(s);
    s.setLastName(q("O\"Neil"));
    s.setAddressLineTwo(QString());
    s.setComment({q("one"), q("two|three"), q("four")});
    s.getManifestation(0)->ManifestationStatus().setDateDiagnosed(1, date(q("05/06/1991")));
    s.getManifestation(0)->ManifestationStatus().setHospital(1, q("St James"));

    const QStringList expected{
        q("A12"),
        q("15/06/2020"),
        q("4711"),
        q("\"O\"\"Neil\""),
        q("John"),
        q("Jones"),
        q("Male"),
        // The address is joined by the same rule first, then quoted as one item.
        q("\"\"\"1 High St\"\"|Leeds|\"\"West Yorks\"\"|UK\""),
        q("\"\"\"1 High St\"\",Leeds,\"\"West Yorks\"\",UK\""),
        q("LS1"),
        q("01/02/1950"),
        q("03/04/2001"),
        q("No"),
        q("\"Breast cancer;Colon polyps\""),
        q("05/06/1991;"),
        q("\"St James;\""),
        q("\"one|\"\"two|three\"\"|four\""),
        QString()};
    EXPECT_EQ(s.getSymbolString(), expected.join(QChar(0x00AC)));
    EXPECT_TRUE(scriptedPresenter().inputs.empty()) << "an individual id needs no question";
}

TEST_F(SymbolTexts, letterRecordLivingStates)
{
    for (const auto &[state, answer] : {std::pair{IndStateUnknown, "Yes"},
                                        std::pair{Alive, "Yes"},
                                        std::pair{Pregnancy, "Yes"},
                                        std::pair{Deceased, "No"},
                                        std::pair{Miscarriage, "No"}}) {
        TSymbol s;
        s.setIndividualID(q("X"));
        s.setIndState(state);
        EXPECT_EQ(s.getSymbolString().split(QChar(0x00AC)).at(12), q(answer)) << int(state);
    }
}

TEST_F(SymbolTexts, letterRecordAsksForAMissingIdOnEveryCallAndNeverKeepsIt)
{
    TSymbol s;
    fill(s);
    s.setIndividualID(QString());
    scriptedPresenter().answerInput(q("B 7"));
    scriptedPresenter().answerInput(q(""));
    scriptedPresenter().answerInput(std::nullopt);

    bool cancelled = true;
    EXPECT_TRUE(s.getSymbolString(&cancelled).startsWith(q("\"B 7\"") + QChar(0x00AC)));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(s.individualID().isEmpty());

    EXPECT_TRUE(s.getSymbolString(&cancelled).startsWith(QChar(0x00AC)));
    EXPECT_FALSE(cancelled) << "an empty answer given with OK is no Cancel";

    const QString afterCancel = s.getSymbolString(&cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(afterCancel.startsWith(QChar(0x00AC) + q("15/06/2020")))
        << "the record is still made, without an id";

    ASSERT_EQ(scriptedPresenter().inputs.size(), 3u);
    EXPECT_EQ(scriptedPresenter().inputs[0].title, q("Output for forms"));
    EXPECT_EQ(scriptedPresenter().inputs[0].instruction, q("Please enter the ID for John Smith"));
    EXPECT_TRUE(scriptedPresenter().inputs[0].initialText.isEmpty());
}

TEST_F(SymbolTexts, pedigreeRecordIsTodayTheFamilyAndTheFirstSelectedIndividual)
{
    TPedigree pedigree;
    pedigree.setPedigreeNumber(q("F 101"));
    const QChar sep(0x00AC);
    EXPECT_EQ(pedigree.SymbolString(), q("15/06/2020") + sep + q("\"F 101\"") + sep)
        << "nothing selected: no individual's record; the number with a blank is quoted";

    pedigree.addSymbol();
    TSymbol *second = pedigree.addSymbol();
    second->setIndividualID(QString());
    pedigree.setSelectedSymbol(1);
    scriptedPresenter().answerInput(std::nullopt);
    bool cancelled = false;
    const QString record = pedigree.SymbolString(&cancelled);
    EXPECT_TRUE(cancelled);
    const QStringList emptyRecord{QString(),
                                  q("15/06/2020"),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  q("Unknown"),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  q("Yes"),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString(),
                                  QString()};
    EXPECT_EQ(record, q("15/06/2020") + sep + q("\"F 101\"") + sep + emptyRecord.join(sep));
    const QStringList fields = delimitedItems(record, sep);
    ASSERT_EQ(fields.size(), 2 + emptyRecord.size()) << "the blank in the number shifts nothing";
    EXPECT_EQ(fields.at(1), q("F 101"));
}

TEST(SymbolTextFormats, generalNumbersStayFixedInTheOrdinaryRange)
{
    struct
    {
        double value;
        const char *expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {100, "100"},
        {3.14159, "3.142"},
        {1234, "1234"},
        {1234.6, "1235"},
        {0.1, "0.1"},
        {0.00001234, "0.00001234"},
        // Outside it: scientific, in one form.
        {9999.7, "1E4"},
        {12346, "1.235E4"},
        {-123456789, "-1.235E8"},
        {0.000001, "1E-6"},
        {0.0000012345678, "1.235E-6"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatGeneral(c.value), q(c.expected)) << c.expected;
}

TEST(UserDatabaseItems, linesOfTheIndividualWithoutItsId)
{
    TViewAttributes settings(nullptr);
    settings.userStringLists() = {{q("17"), q("A = 1")}, {q("18"), q("B = 2"), q("C = 3")}};
    QStringList lines{q("kept")};
    settings.getSymbolStrings(q("19"), lines);
    EXPECT_EQ(lines, QStringList{q("kept")}) << "no lines: the list is left alone";
    settings.getSymbolStrings(q("18"), lines);
    EXPECT_EQ(lines, (QStringList{q("B = 2"), q("C = 3")}));
}

} // namespace
