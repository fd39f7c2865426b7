/*
 * Checks how a symbol turns test results into display text, stored results, database rows or
 * information lines, and how it sums up its diagnoses in a table of affected records. ResultsTest
 * puts the date format, settings, lookups and a recording writer in place; AnalysedTest adds three
 * diseases and sixteen records to that. A test feeds results or diagnoses to the one symbol, then
 * reads the outcome from the symbol, the recorded calls or the records. The manifestation key is
 * shared beyond the fixture, so it is reset before and after each test, and a setting must be
 * changed before the call that depends on it.
 */
#include "TFakeLookups.h"
#include "TRecordingWriter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uSymbols.h"

#include <QDate>

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Member order matters: members are built top to bottom and destroyed bottom to top, so the symbol
// comes after the settings, lookups and writer and goes before them.
class ResultsTest : public ::testing::Test
{
protected:
    ResultsTest()
        : fDates(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'))
    {
        resetManifestationState();
        // Tests start with no date in the text, symbol marks left out of the analysis and DCIS
        // ignored; a test that needs something else changes the setting in its own body.
        fSettings.setShowTestDate(false);
        fSettings.setUseSymbolAssociations(false);
        fSettings.setDCISTreatment(dtIgnore);
        // A kind is the position in this list counted from 1, so kind 2 is "Level", while kinds 0
        // and 9 have no name here.
        fLookups.testKinds = {QStringLiteral("Mutation"),
                              QStringLiteral("Level"),
                              QStringLiteral("Report"),
                              QStringLiteral("Screen")};
        // Written rows must carry this id as their indID.
        fSymbol.setDBID(PedigreeDB, QStringLiteral("812"));
    }
    ~ResultsTest() override { resetManifestationState(); }

    // Adds a result as if read back from the database (first argument true), so it is kept on the
    // symbol and not written out. The default date 0 means no test date, while the default
    // received date is a real day, so a yes/no result other than 1 reads "-ve" and not "awaited".
    void addTest(int kind,
                 double value,
                 const QString &description,
                 double date = 0,
                 double received = kReceived)
    {
        fSymbol.addTestResult(
            true, date, received, value, kind, QStringLiteral("BRCA1"), description, false, false);
    }

    /** A day the result came. */
    static constexpr double kReceived = 45000;

    TDateFormatGuard fDates;
    TViewAttributes fSettings{nullptr};
    // Built from fSettings, so it has to be declared after it; it is then also destroyed before
    // it.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFakeLookups fLookups;
    TRecordingWriter fWriter;
    TSymbol fSymbol;
};

// One row of the text table. The name also becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores. The received date stands last so that most rows
// can leave it out.
struct ResultTextCase
{
    const char *name;
    int kind;
    double value;
    const char *description;
    const char *output;
    /** The received date (days since 30 December 1899): by default a day the result came. */
    double received = 45000;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure; without
// it the struct would be shown as raw bytes.
std::ostream &operator<<(std::ostream &out, const ResultTextCase &c)
{
    return out << c.name;
}

// NaN compares unequal to 1, so a yes/no result holding it can never count as positive.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Kinds 1 and 4 are yes/no: exactly 1 gives "+ve", and otherwise the received date chooses between
// "-ve" and "awaited". Kind 2 prints the number to four significant digits: 12.3456 gives 12.35,
// while 123456 has too many whole digits and becomes 1.235E5. Kind 3 prints the description and
// ignores both value and received date. Other kinds leave the test name and a trailing blank, even
// with a description such as "Seen".
const ResultTextCase kResultTexts[] = {
    {"positiveKindOneIsExactlyOne", 1, 1, "", "BRCA1 +ve"},
    {"halfIsNegative", 1, 0.5, "", "BRCA1 -ve"},
    {"kindFourReadsLikeKindOne", 4, 1, "", "BRCA1 +ve"},
    {"kindFourZeroIsNegative", 4, 0, "", "BRCA1 -ve"},
    {"measuredValueFourDigits", 2, 12.3456, "", "BRCA1 12.35"},
    {"measuredValueTrailingZerosGo", 2, 0.5, "", "BRCA1 0.5"},
    {"measuredWholeValue", 2, 1234, "", "BRCA1 1234"},
    {"largeValueScientific", 2, 123456, "", "BRCA1 1.235E5"},
    {"smallValueStaysFixed", 2, 0.00001234, "", "BRCA1 0.00001234"},
    {"tinyValueScientific", 2, 0.000001, "", "BRCA1 1E-6"},
    {"describedResultIsItsDescription", 3, 1, "Frameshift", "BRCA1 Frameshift"},
    {"kindZeroWithoutDescriptionIsNameAndBlank", 0, 1, "", "BRCA1 "},
    {"unknownKindHasNoText", 9, 1, "Seen", "BRCA1 "},
    // Nothing received: a yes/no test not positive is awaited, never negative.
    {"nothingTickedIsAwaited", 1, 0, "", "BRCA1 awaited", 0},
    {"noValueIsAwaited", 1, kNoValue, "awaiting report", "BRCA1 awaited", 0},
    {"kindFourNothingReceivedIsAwaited", 4, 0, "", "BRCA1 awaited", 0},
    {"positiveWithoutReceivedDateIsPositive", 1, 1, "", "BRCA1 +ve", 0},
    {"noValueReceivedIsNegative", 1, kNoValue, "", "BRCA1 -ve"},
    {"measuredWithoutReceivedDateKeepsItsValue", 2, 0.5, "", "BRCA1 0.5", 0},
    {"describedWithoutReceivedDateKeepsItsText", 3, 0, "Frameshift", "BRCA1 Frameshift", 0},
    // Only exactly 1 is positive, whatever else a file or an older store holds.
    {"aValueAboveOneIsNegative", 1, 12.5, "", "BRCA1 -ve"},
    {"twoIsNegative", 4, 2, "", "BRCA1 -ve"},
    {"minusOneNotReceivedIsAwaited", 1, -1, "", "BRCA1 awaited", 0},
    // A day before 1900 is no date: 31 December 1899 (day 1) as well as day 0.
    {"receivedTheDayAfterDayZeroIsAwaited", 1, 0, "", "BRCA1 awaited", 1},
    {"receivedBeforeDayZeroIsAwaited", 1, 12.5, "", "BRCA1 awaited", -3},
    {"receivedOnTheFirstDayOf1900IsNegative", 1, 0, "", "BRCA1 -ve", 2},
};

class ResultTexts : public ResultsTest, public ::testing::WithParamInterface<ResultTextCase>
{
};

TEST_P(ResultTexts, outputTextFollowsTheKind)
{
    const ResultTextCase &c = GetParam();
    addTest(c.kind, c.value, QString::fromUtf8(c.description), 0, c.received);
    // A fatal check, because the next line indexes element 0 and would read past the end of an
    // empty list.
    ASSERT_EQ(fSymbol.testResults().size(), 1u);
    EXPECT_EQ(fSymbol.testResults()[0]->ttResultOutput, QString::fromUtf8(c.output));
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         ResultTexts,
                         ::testing::ValuesIn(kResultTexts),
                         [](const auto &info) { return std::string(info.param.name); });

// The text is made when the result is added, not when it is read: the first result is added while
// dates are hidden and stays without one after the setting is switched on.
TEST_F(ResultsTest, testDateFollowsOnlyWhenShownAndGiven)
{
    // Day 2 and month 3 differ, so a swap of the two would show in the expected 02/03/2020.
    const double date = qDateToDateTime(QDate(2020, 3, 2));
    addTest(1, 1, QString(), date);
    fSettings.setShowTestDate(true);
    addTest(1, 1, QString(), date);
    addTest(1, 1, QString(), 0);
    // 31 December 1899 stands for none, as day 0 does.
    addTest(1, 1, QString(), 1);
    ASSERT_EQ(fSymbol.testResults().size(), 4u);
    EXPECT_EQ(fSymbol.testResults()[0]->ttResultOutput, QStringLiteral("BRCA1 +ve"));
    EXPECT_EQ(fSymbol.testResults()[1]->ttResultOutput, QStringLiteral("BRCA1 +ve 02/03/2020"));
    EXPECT_EQ(fSymbol.testResults()[2]->ttResultOutput, QStringLiteral("BRCA1 +ve"));
    EXPECT_EQ(fSymbol.testResults()[3]->ttResultOutput, QStringLiteral("BRCA1 +ve"));
}

// One row of the description table; shown is the expected ttAddDescription flag, which tells
// whether the description gets a line of its own.
struct DescriptionCase
{
    const char *name;
    int kind;
    const char *description;
    bool shown;
};

std::ostream &operator<<(std::ostream &out, const DescriptionCase &c)
{
    return out << c.name;
}

// The kinds are "Mutation", "Level", "Report", "Screen" (kinds 1 to 4).
const DescriptionCase kDescriptions[] = {
    {"ownTextIsShown", 1, "Exon 11 deletion", true},
    {"emptyIsNotShown", 1, "", false},
    {"kindNameIsNotShown", 1, "Mutation", false},
    {"otherKindsNameIsShown", 2, "Mutation", true},
    {"describedResultNeverRepeatsIt", 3, "Exon 11 deletion", false},
    {"kindOutsideTheListHasNoNameToMatch", 9, "Mutation", true},
    {"kindZeroHasNoName", 0, "Mutation", true},
};

class Descriptions : public ResultsTest, public ::testing::WithParamInterface<DescriptionCase>
{
};

// The flag is set unless the description is empty, equals the name of the result's own kind, or
// belongs to kind 3, whose text already is the description. "Mutation" is therefore dropped for
// kind 1 but kept for kind 2, which is called "Level".
TEST_P(Descriptions, descriptionLineOnlyWhenItSaysSomethingOfItsOwn)
{
    const DescriptionCase &c = GetParam();
    addTest(c.kind, 1, QString::fromUtf8(c.description));
    ASSERT_EQ(fSymbol.testResults().size(), 1u);
    EXPECT_EQ(fSymbol.testResults()[0]->ttAddDescription, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         Descriptions,
                         ::testing::ValuesIn(kDescriptions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResultsTest, newResultKeepsEveryArgument)
{
    // The arguments run: from the database, test date, received date, value, kind, test name,
    // description, the bit, and whether it goes to the additional information. Neighbouring
    // numbers all differ, so two swapped arguments would be noticed.
    fSymbol.addTestResult(true,
                          43000,
                          43010,
                          0.25,
                          2,
                          QStringLiteral("CA125"),
                          QStringLiteral("raised"),
                          true,
                          false);
    ASSERT_EQ(fSymbol.testResults().size(), 1u);
    const TTestResult &t = *fSymbol.testResults()[0];
    EXPECT_EQ(t.ttKind, 2);
    EXPECT_EQ(t.ttTest, QStringLiteral("CA125"));
    EXPECT_EQ(t.ttDate, 43000);
    EXPECT_EQ(t.ttDateReceived, 43010);
    EXPECT_EQ(t.ttResult, 0.25);
    EXPECT_TRUE(t.ttBit);
    EXPECT_EQ(t.ttDetail, QStringLiteral("raised"));
    // A result read from the database must not be written straight back.
    EXPECT_TRUE(fWriter.calls().empty());
}

// Two conditions together send a result straight to the writer: it does not come from the
// database, and the writer knows the test's name. It then stays off the symbol, and the last
// argument, which asks for an information line, has no effect.
TEST_F(ResultsTest, knownTestNotFromTheDatabaseIsWrittenNotAdded)
{
    fWriter.knownTests = {QStringLiteral("BRCA1")};
    fSymbol.addTestResult(false,
                          43000,
                          43010,
                          1,
                          1,
                          QStringLiteral("BRCA1"),
                          QStringLiteral("c.68_69del"),
                          true,
                          true);

    EXPECT_EQ(fSymbol.testResults().size(), 0u);
    EXPECT_TRUE(fSymbol.AdditionalInfo().isEmpty());
    const auto writes = fWriter.callsTo(QStringLiteral("saveIndTest"));
    ASSERT_EQ(writes.size(), 1u);
    const TWriterCall &call = writes[0];
    EXPECT_EQ(call.testKind, 1);
    EXPECT_EQ(call.testName, QStringLiteral("BRCA1"));
    EXPECT_EQ(call.testDate, 43000);
    EXPECT_EQ(call.testReceived, 43010);
    EXPECT_EQ(call.indID, QStringLiteral("812"));
    EXPECT_EQ(call.testResult, 1);
    EXPECT_EQ(call.testDesc, QStringLiteral("c.68_69del"));
    EXPECT_TRUE(call.indtestPM);
    // Both ids are -1 because the row is new and has no id yet.
    EXPECT_EQ(call.indTestID, -1);
    EXPECT_EQ(call.testID, -1);
    // No statement list is passed on this path, unlike in saveTestResults, where the caller
    // collects the statements.
    EXPECT_FALSE(call.withOutList);
}

// Each call breaks one of the two conditions for a direct write: MLH1 is not among the known
// tests, and the BRCA1 result comes from the database. Both are kept on the symbol instead.
TEST_F(ResultsTest, unknownTestOrOneReadFromTheDatabaseIsAdded)
{
    fWriter.knownTests = {QStringLiteral("BRCA1")};
    fSymbol.addTestResult(
        false, 0, 0, 1, 1, QStringLiteral("MLH1"), QString(), false, false); // not known
    fSymbol.addTestResult(
        true, 0, 0, 1, 1, QStringLiteral("BRCA1"), QString(), false, false); // read back
    EXPECT_EQ(fSymbol.testResults().size(), 2u);
    EXPECT_EQ(fWriter.count(QStringLiteral("saveIndTest")), 0);
}

TEST_F(ResultsTest, resultForTheAdditionalInformationBecomesALineOnly)
{
    // A line already present shows that the new one is appended and does not replace the list.
    fSymbol.AdditionalInfo() = {QStringLiteral("Seen in clinic")};
    fSettings.setShowTestDate(true);
    fSymbol.addTestResult(true,
                          qDateToDateTime(QDate(2019, 12, 31)),
                          0,
                          1,
                          4,
                          QStringLiteral("PMS2"),
                          QString(),
                          false,
                          true);
    EXPECT_EQ(fSymbol.testResults().size(), 0u);
    // The line is the same text a stored result would show, date included. The received date is 0,
    // yet the value 1 still reads "+ve".
    EXPECT_EQ(
        fSymbol.AdditionalInfo(),
        QStringList({QStringLiteral("Seen in clinic"), QStringLiteral("PMS2 +ve 31/12/2019")}));
    EXPECT_TRUE(fWriter.calls().empty());
}

TEST_F(ResultsTest, savingWritesEveryResultAsANewRowInOrder)
{
    // Both results are added as coming from the database, so adding writes nothing and the calls
    // counted below come from saving alone.
    fSymbol.addTestResult(
        true, 43000, 43005, 1, 1, QStringLiteral("BRCA1"), QStringLiteral("a"), true, false);
    fSymbol.addTestResult(
        true, 44000, 0, 3.5, 2, QStringLiteral("CA125"), QStringLiteral("b"), false, false);
    QStringList statements;
    fSymbol.saveTestResults(&statements);

    const auto calls = fWriter.callsTo(QStringLiteral("saveIndTest"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].testName, QStringLiteral("BRCA1"));
    EXPECT_EQ(calls[0].testKind, 1);
    EXPECT_EQ(calls[0].testDate, 43000);
    EXPECT_EQ(calls[0].testReceived, 43005);
    EXPECT_EQ(calls[0].testDesc, QStringLiteral("a"));
    EXPECT_TRUE(calls[0].indtestPM);
    EXPECT_EQ(calls[1].testName, QStringLiteral("CA125"));
    EXPECT_EQ(calls[1].testResult, 3.5);
    EXPECT_FALSE(calls[1].indtestPM);
    for (const TWriterCall &call : calls) {
        EXPECT_EQ(call.indID, QStringLiteral("812"));
        EXPECT_EQ(call.indTestID, -1);
        EXPECT_EQ(call.testID, -1);
        // The caller's list reaches each write, which is why two results leave two statements in
        // it.
        EXPECT_TRUE(call.withOutList);
    }
    EXPECT_EQ(statements.size(), 2);
}

// ---- Analysed diagnoses ----

constexpr int kBreast = 10;
constexpr int kOvary = 20;
constexpr int kDCIS = 304;
// No disease carries this tag, so record 3 can only be affected through a symbol mark.
constexpr int kMarkTag = 30;

// Adds a small key of diseases and a record table for the analysis. A record's tag says what it
// asks about; a diagnosis affects the record when its disease carries that tag. Index 15 is a slot
// for early diagnoses and is filled by age instead.
class AnalysedTest : public ResultsTest
{
protected:
    AnalysedTest()
    {
        fBreast = addDisease("Breast cancer", {kBreast});
        fOvary = addDisease("Ovarian cancer", {kOvary});
        fDCISDisease = addDisease("DCIS", {kDCIS});
        // Sixteen is the least the analysis accepts, since it needs index 15.
        fRecords.resize(16);
        // Tags 10, 20, 304, 30 asked about; the rest (and the early slot) ask about nothing.
        const int tags[] = {kBreast, kOvary, kDCIS, kMarkTag};
        for (int i = 0; i < 4; ++i)
            fRecords[std::size_t(i)].tag = tags[i];
        fRecords[15].tag = kBreast; // the early slot's own tag does not matter
    }

    // Appends a disease to the shared key and returns its position, which is the number diagnose()
    // expects. The new disease is the last one, hence the count minus 1.
    int addDisease(const char *name, std::initializer_list<int> tags)
    {
        Manifestations().addManifestation(
            QString::fromUtf8(name), 1, 1, 100 + Manifestations().numManifestations(), QString());
        const int position = Manifestations().numManifestations() - 1;
        for (int tag : tags)
            Manifestations().getManifestation(position)->addTag(tag);
        return position;
    }

    // Records a diagnosis on the symbol; a second age of 0 means there was no second affection.
    // The index and changed outputs are required by the call but not used here.
    void diagnose(int position, int age1, int age2 = 0)
    {
        int index = -1;
        bool changed = false;
        fSymbol.addManifestation(position, age1, age2, 0, 0, index, changed, -1);
    }

    // Can be called repeatedly on the same records: results of an earlier analysis must not
    // linger, which several tests rely on.
    void analyse(int count = 16) { fSymbol.analysedManifestations(fRecords, count); }

    int fBreast = -1;
    int fOvary = -1;
    int fDCISDisease = -1;
    TAffectedRecs fRecords;
};

TEST_F(AnalysedTest, diagnosisWithAndWithoutAge)
{
    fSymbol.setAge(70);
    diagnose(fBreast, 50);
    diagnose(fOvary, 0);
    analyse();

    const TAffectedRec &breast = fRecords[0];
    EXPECT_TRUE(breast.affected);
    EXPECT_EQ(breast.timesAffected, 1);
    EXPECT_EQ(breast.age[1], 50);
    EXPECT_FALSE(breast.ageEstimated[1]);
    EXPECT_EQ(breast.age[2], 70); // untouched entries keep the individual's age

    const TAffectedRec &ovary = fRecords[1];
    EXPECT_TRUE(ovary.affected);
    // A diagnosis without an age is estimated at 65, and the matching flag tells it from a real
    // 65.
    EXPECT_EQ(ovary.age[1], 65);
    EXPECT_TRUE(ovary.ageEstimated[1]);
    EXPECT_FALSE(ovary.ageEstimated[2]);

    EXPECT_FALSE(fRecords[2].affected);
    EXPECT_EQ(fRecords[2].age[1], 70);
    // Neither 50 nor the estimated 65 is below 45, so the early slot stays clear.
    EXPECT_FALSE(fRecords[15].affected);
    EXPECT_EQ(fRecords[0].currentAge, 70);
}

TEST_F(AnalysedTest, secondAffectionAndLaterDiagnosisOverwrites)
{
    fSymbol.setAge(60);
    diagnose(fBreast, 52, 58);
    // A second disease asking about the same tag overwrites the first.
    const int other = addDisease("Bilateral breast cancer", {kBreast});
    diagnose(other, 47);
    analyse();
    EXPECT_TRUE(fRecords[0].affected);
    // The later diagnosis replaces the record and does not add to it: 52 and 58 had made two
    // affections, and the single 47 brings the count back to 1.
    EXPECT_EQ(fRecords[0].timesAffected, 1);
    EXPECT_EQ(fRecords[0].age[1], 47);

    fSymbol.clearManifestations();
    diagnose(fBreast, 52, 58);
    analyse();
    EXPECT_EQ(fRecords[0].timesAffected, 2);
    EXPECT_EQ(fRecords[0].age[1], 52);
    EXPECT_EQ(fRecords[0].age[2], 58);
}

TEST_F(AnalysedTest, secondAffectionWithoutAgeIsEstimated)
{
    fSymbol.setAge(-1); // no age known: entries start below 0
    // A second age given in months still counts as an affection, but the expected age is the
    // estimate of 65 and not 3.
    diagnose(fBreast, 52, kAgeMonths | 3);
    analyse();
    EXPECT_EQ(fRecords[0].timesAffected, 2);
    EXPECT_EQ(fRecords[0].age[2], 65);
    EXPECT_TRUE(fRecords[0].ageEstimated[2]);
    EXPECT_FALSE(fRecords[0].ageEstimated[3]);
}

// The limit is strict: 40 sets slot 15 and 45 does not. The second half also shows that the slot
// is cleared again by a new analysis.
TEST_F(AnalysedTest, diagnosisBefore45SetsTheEarlySlotWhateverItsTag)
{
    diagnose(fOvary, 40);
    // No disease has tag 999, so only the age can have set the slot.
    fRecords[15].tag = 999;
    analyse();
    EXPECT_TRUE(fRecords[15].affected);
    EXPECT_EQ(fRecords[15].age[1], 65); // an affected slot without an age gets the estimate

    fSymbol.clearManifestations();
    diagnose(fOvary, 45);
    analyse();
    EXPECT_FALSE(fRecords[15].affected);
}

TEST_F(AnalysedTest, DCISCountsUnlessIgnored)
{
    diagnose(fDCISDisease, 48);
    // The diagnosis stays the same while the setting changes, so each round must read the
    // treatment anew.
    for (const eDCISTreatments treatment : {dtIgnore, dtAdd10, dtAsBrCa}) {
        fSettings.setDCISTreatment(treatment);
        analyse();
        EXPECT_EQ(fRecords[2].affected, treatment != dtIgnore) << "treatment " << int(treatment);
    }
}

TEST_F(AnalysedTest, symbolMarksCountWhenAssociationsAreUsed)
{
    // The tag table is indexed by the mark's enum value; this entry links the plus mark to record
    // 3.
    symbolAnalysisTags()[std::size_t(ePlus)] = kMarkTag;
    TSymbolSets marks;
    marks.include(ePlus);
    fSymbol.setSymbolSet(marks);
    TSymDiagnosis onset;
    onset.AgeOfOnset1 = 42;
    onset.AgeOfOnset2 = 61;
    fSymbol.setSymbolDiagnoses(ePlus, onset);

    // With associations off, neither the mark's own record nor the early slot may react, although
    // 42 is below 45.
    analyse();
    EXPECT_FALSE(fRecords[3].affected);
    EXPECT_FALSE(fRecords[15].affected);

    fSettings.setUseSymbolAssociations(true);
    analyse();
    EXPECT_TRUE(fRecords[3].affected);
    // Two onset ages, 42 and 61, count as two affections, just as the two ages of a diagnosis do.
    EXPECT_EQ(fRecords[3].timesAffected, 2);
    EXPECT_EQ(fRecords[3].age[1], 42);
    EXPECT_EQ(fRecords[3].age[2], 61);
    EXPECT_TRUE(fRecords[15].affected);
}

TEST_F(AnalysedTest, currentAgeOfRecordZeroIsTheLargestAge)
{
    fSymbol.setAge(30);
    diagnose(fOvary, 0); // record 1 estimated at 65
    analyse();
    // Record 0 takes the largest age found in any record: the 65 estimated for record 1 outweighs
    // the symbol's own 30.
    EXPECT_EQ(fRecords[0].currentAge, 65);

    fSymbol.clearManifestations();
    diagnose(fBreast, 35, 72);
    analyse();
    EXPECT_EQ(fRecords[0].currentAge, 72);
}

TEST_F(AnalysedTest, tooFewRecordsFailBeforeAnyIsTouched)
{
    diagnose(fBreast, 40);
    // The first pair has a consistent count but lacks index 15; the second asks for one record
    // more than the vector holds.
    for (const auto &[size, count] : {std::pair{15, 15}, std::pair{16, 17}}) {
        TAffectedRecs records;
        records.resize(std::size_t(size));
        // These values differ from what an analysis would leave, so a partial run before the
        // exception would be seen.
        records[0].tag = kBreast;
        records[0].age[1] = 12;
        records[0].currentAge = 3;
        EXPECT_THROW(fSymbol.analysedManifestations(records, count), std::out_of_range);
        EXPECT_FALSE(records[0].affected);
        EXPECT_EQ(records[0].age[1], 12);
        EXPECT_EQ(records[0].currentAge, 3);
    }
}

} // namespace
