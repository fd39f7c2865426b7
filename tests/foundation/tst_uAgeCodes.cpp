/*
 * Checks the compact age codes, in which a number up to 255 is combined with flag bits, and the
 * completion of typed dates. Tables of cases drive the reader and the writer separately, then a
 * loop over the codes shows that the two agree. The date tests share a fixture that fixes the date
 * format and the clock, since both decide how a short text is completed. Where a message is
 * expected, its answer is scripted before the call and the recorded request is examined
 * afterwards.
 */
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Decodes as UTF-8 because one case holds the sign U+2248, which takes three bytes there and would
// become three characters if read as Latin-1.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// ---- Age texts ----

struct AgeCase
{
    const char *name;
    const char *text;
    // The number combined with its flags, or one of the two special values kNoAge and
    // kAgeWithoutNumber.
    int code;
};

// GoogleTest finds this by its name and prints the case name in a failure instead of the bytes of
// the struct.
void PrintTo(const AgeCase &c, std::ostream *os)
{
    *os << c.name;
}

// A range keeps its lower bound and the kind of step, not the upper bound itself: 45 - 40 = 5
// gives the range of five, while 47 - 40 = 7 and 69 - 60 = 9 both give the range of ten. "+" ends
// the reading, so what follows it is ignored, but an unknown letter after a number makes the whole
// text unreadable. The two failures are distinct: kAgeWithoutNumber means that text is there
// without a readable number, as in "abc", and an empty text gives kNoAge.
const AgeCase kReadCases[] = {
    {"plain", "41", 41},
    {"about", "c42", 42 | kAgeAbout},
    {"aboutSign", "\u224842", 42 | kAgeAbout},
    {"decade", "40s", 40 | kAgeDecade},
    {"orMore", "40+", 40 | kAgeOrMore},
    {"orMoreIgnoresTheRest", "40+xyz", 40 | kAgeOrMore},
    {"rangeOfFive", "40-45", 40 | kAgeRangeOf5},
    {"rangeOfTen", "40-50", 40 | kAgeRangeOf10},
    {"rangeAboveFiveIsTen", "40-47", 40 | kAgeRangeOf10},
    {"rangeOfNine", "60-69", 60 | kAgeRangeOf10},
    {"months", "3m", 3 | kAgeMonths},
    {"monthsWord", "3mths", 3 | kAgeMonths},
    {"weeks", "2wks", 2 | kAgeWeeks},
    {"days", "5days", 5 | kAgeDays},
    {"hours", "7hours", 7 | kAgeHours},
    {"years", "41y", 41},
    {"aboutLessThanYears", "c<5y", 5 | kAgeAbout | kAgeLessThan},
    {"lessThanAfterNumber", "5<", 5 | kAgeLessThan},
    {"largestNumber", "255", 255},
    // After a range, reading goes on after the upper bound.
    {"rangeThenUnit", "40-45mths", 40 | kAgeRangeOf5 | kAgeMonths},
    {"rangeThenYears", "40-45y", 40 | kAgeRangeOf5},
    {"rangeThenDecade", "40-45s", 40 | kAgeRangeOf5 | kAgeDecade},
    // Not readable
    {"empty", "", kNoAge},
    {"minusOne", "-1", kNoAge},
    {"unknownLetter", "40x", kNoAge},
    {"aboutUnknownLetter", "c40x", kNoAge},
    {"rangeWithoutBound", "40-", kNoAge},
    {"numberTooLarge", "256", kNoAge},
    {"numberFarTooLarge", "99999999999", kNoAge},
    {"rangeThenUnknownLetter", "40-45x", kNoAge},
    // No number
    {"lettersOnly", "abc", kAgeWithoutNumber},
    {"aboutAfterLessThan", "<c42", kAgeWithoutNumber},
    {"aboutAlone", "c", kAgeWithoutNumber},
};

class ReadAges : public ::testing::TestWithParam<AgeCase>
{
};

TEST_P(ReadAges, givesTheCode)
{
    EXPECT_EQ(textToAgeCode(q(GetParam().text)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadAges, ::testing::ValuesIn(kReadCases), [](const auto &info) {
    return std::string(info.param.name);
});

// Here the code is the input and the text the expected result. The upper bound is computed as the
// number plus 5 or 10, so "40-47", read as a range of ten, is written back as "40-50". Units lose
// their plural for 1: "1mth" but "3mths". Zero and both special values give an empty text.
const AgeCase kWriteCases[] = {
    {"plain", "41", 41},
    {"about", "c42", 42 | kAgeAbout},
    {"decade", "40s", 40 | kAgeDecade},
    {"orMore", "40+", 40 | kAgeOrMore},
    {"rangeOfFive", "40-45", 40 | kAgeRangeOf5},
    {"rangeOfTen", "40-50", 40 | kAgeRangeOf10},
    {"months", "3mths", 3 | kAgeMonths},
    {"oneMonth", "1mth", 1 | kAgeMonths},
    {"oneWeek", "1wk", 1 | kAgeWeeks},
    {"days", "4days", 4 | kAgeDays},
    {"oneHour", "1hour", 1 | kAgeHours},
    {"lessThanOneWeek", "<1wk", 1 | kAgeWeeks | kAgeLessThan},
    {"rangeInMonths", "40-45mths", 40 | kAgeRangeOf5 | kAgeMonths},
    // About stays in front of "<", where the reader takes it.
    {"aboutLessThan", "c<42", 42 | kAgeAbout | kAgeLessThan},
    // A range comes before the marks that end the reading.
    {"rangeAndDecade", "40-45s", 40 | kAgeRangeOf5 | kAgeDecade},
    {"rangeAndOrMore", "40-50+", 40 | kAgeRangeOf10 | kAgeOrMore},
    {"zero", "", 0},
    {"noAge", "", kNoAge},
    {"noNumber", "", kAgeWithoutNumber},
};

class WriteAges : public ::testing::TestWithParam<AgeCase>
{
};

TEST_P(WriteAges, givesTheText)
{
    // Without a font to ask, the writer uses the letter c for "about", never the sign.
    EXPECT_EQ(ageToText(GetParam().code), q(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Codes, WriteAges, ::testing::ValuesIn(kWriteCases), [](const auto &info) {
    return std::string(info.param.name);
});

// Starts at 1 because 0 is written as an empty text, which reads back as kNoAge. The loops cover
// 255 numbers, 16 combinations of the four optional flags and 7 endings, 28560 codes in all, each
// written both with the sign and with the letter c.
TEST(AgeCodes, everyTextWrittenReadsBackToItsCode)
{
    // Every code the reader can make: a number, about and less-than, any ranges, and at most one
    // of the marks that end the reading.
    const int enders[] = {0, kAgeDecade, kAgeOrMore, kAgeMonths, kAgeWeeks, kAgeDays, kAgeHours};
    const int optional[] = {kAgeAbout, kAgeLessThan, kAgeRangeOf5, kAgeRangeOf10};
    const auto hasSign = [](char32_t) { return true; };
    const auto noSign = [](char32_t) { return false; };
    int checked = 0;
    for (int number = 1; number <= 255; ++number) {
        for (int mask = 0; mask < 16; ++mask) {
            int flags = 0;
            // Each bit of mask switches one entry of optional: mask 5 has bits 0 and 2 and gives
            // kAgeAbout with kAgeRangeOf5.
            for (int bit = 0; bit < 4; ++bit)
                if (mask & (1 << bit))
                    flags |= optional[bit];
            for (int ender : enders) {
                const int code = number | flags | ender;
                // ASSERT stops at the first mismatch; EXPECT could report thousands of them.
                ASSERT_EQ(textToAgeCode(ageToText(code, noSign)), code)
                    << ageToText(code).toStdString();
                ASSERT_EQ(textToAgeCode(ageToText(code, hasSign)), code);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(AgeCodes, approximatelySignOnlyWhenTheFontHasIt)
{
    // Records which character the writer asks about, to show that it is the sign it is going to
    // write.
    char32_t asked = 0;
    const QString withSign = ageToText(42 | kAgeAbout, [&asked](char32_t c) {
        asked = c;
        return true;
    });
    EXPECT_EQ(asked, char32_t(0x2248));
    EXPECT_EQ(withSign, QString(QChar(0x2248)) + QStringLiteral("42"));
    EXPECT_EQ(ageToText(42 | kAgeAbout, [](char32_t) { return false; }), QStringLiteral("c42"));
    EXPECT_EQ(ageToText(42 | kAgeAbout), QStringLiteral("c42"));

    // The overload with a canvas must decide by the glyphs of that canvas just as the one with a
    // function does.
    TRecordingCanvas canvas;
    canvas.setCoversAllGlyphs(true);
    EXPECT_EQ(ageToText(42 | kAgeAbout, canvas), QString(QChar(0x2248)) + QStringLiteral("42"));
    canvas.setCoversAllGlyphs(false);
    EXPECT_EQ(ageToText(42 | kAgeAbout, canvas), QStringLiteral("c42"));
}

// About and decade do not change the number of years, an age in months or hours counts as 0 years,
// and the two special values pass through unchanged, so callers must still test for them.
TEST(AgeCodes, yearsOfACode)
{
    EXPECT_EQ(ageCodeYears(41), 41);
    EXPECT_EQ(ageCodeYears(40 | kAgeDecade | kAgeAbout), 40);
    EXPECT_EQ(ageCodeYears(3 | kAgeMonths), 0);
    EXPECT_EQ(ageCodeYears(1 | kAgeHours | kAgeLessThan), 0);
    EXPECT_EQ(ageCodeYears(kNoAge), kNoAge);
    EXPECT_EQ(ageCodeYears(kAgeWithoutNumber), kAgeWithoutNumber);
}

TEST(AgeCodes, checkAgeTextRefusesUnreadableTextsWithTheHint)
{
    // The answer has to be queued before the call, because the check shows its message while it
    // runs.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(checkAgeText(QStringLiteral("40x")));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Editing age at last observation"));
    EXPECT_EQ(message.instruction,
              QStringLiteral("This format of the age is incorrect. Please reenter it."));
    EXPECT_EQ(message.content,
              QStringLiteral("It should be something like: 41, c42, 40s, 40+, 40-45, 40-50"));
    EXPECT_EQ(message.icon, tiInformation);
    EXPECT_EQ(message.commonButtons, unsigned(cbOK));
}

// 300 does not fit the largest number, 255, and is refused like any unreadable text.
TEST(AgeCodes, checkAgeTextRefusesNumbersAboveTheByte)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(checkAgeText(QStringLiteral("300")));
}

// "unknown" has no number and reads as kAgeWithoutNumber, which is accepted as a remark; only
// texts that read as kNoAge without being empty are refused.
TEST(AgeCodes, checkAgeTextAcceptsEmptyReadableAndNumberlessTexts)
{
    // Nothing scripted: any message would fail the test.
    EXPECT_TRUE(checkAgeText(QString()));
    EXPECT_TRUE(checkAgeText(QStringLiteral("c42")));
    EXPECT_TRUE(checkAgeText(QStringLiteral("unknown")));
}

// ---- Roman numerals, months, two-digit years ----

TEST(AgeCodes, romanNumerals)
{
    // Covers the subtractive pairs: 1949 is M, CM, XL and IX. Zero and negative numbers have no
    // numeral and give an empty string.
    EXPECT_EQ(romanNumeral(1949), QStringLiteral("MCMXLIX"));
    EXPECT_EQ(romanNumeral(4), QStringLiteral("IV"));
    EXPECT_EQ(romanNumeral(3888), QStringLiteral("MMMDCCCLXXXVIII"));
    EXPECT_EQ(romanNumeral(0), QString());
    EXPECT_EQ(romanNumeral(-3), QString());
}

TEST(AgeCodes, monthAbbreviationsStartWithJanuary)
{
    ASSERT_EQ(monthAbbreviations().size(), 12);
    EXPECT_EQ(monthAbbreviations().front(), QStringLiteral("Jan"));
    // The list counts from 0, so the month number is the index plus one: index 8 is September.
    EXPECT_EQ(monthAbbreviations().at(8), QStringLiteral("Sep"));
}

// Two digits up to the clock's own year belong to its century, later ones to the century before:
// in 2026, "26" becomes 2026 and "27" becomes 1927. The second argument is the position of the
// first year digit counted from 1, so it is 5 in "1/1/26". The text is changed in place, and stays
// as it is when two digits are not found there.
TEST(AgeCodes, twoDigitYearsTakeTheirCenturyFromTheClock)
{
    TFixedClock clock(QDate(2026, 5, 1));
    EXPECT_EQ(currentTwoDigitYear(), 26);
    QString text = QStringLiteral("1/1/26");
    expandTwoDigitYear(text, 5);
    EXPECT_EQ(text, QStringLiteral("1/1/2026"));
    text = QStringLiteral("27");
    expandTwoDigitYear(text, 1);
    EXPECT_EQ(text, QStringLiteral("1927"));
    text = QStringLiteral("2x");
    expandTwoDigitYear(text, 1);
    EXPECT_EQ(text, QStringLiteral("2x"));
    text = QStringLiteral("2");
    expandTwoDigitYear(text, 1);
    EXPECT_EQ(text, QStringLiteral("2"));
}

TEST(AgeCodes, questionMarksBecomeOnes)
{
    EXPECT_EQ(questionMarksToOnes(QStringLiteral("?/?/1960")), QStringLiteral("1/1/1960"));
}

// ---- Typed dates ----

class DateTexts : public ::testing::Test
{
protected:
    // Both members are built before each test body: the format puts the parts in order, and the
    // clock makes "26" mean 2026 and "60" mean 1960 whenever the tests run.
    TDateFormatGuard fFormat{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
    TFixedClock fClock{QDate(2026, 12, 12)};
};

struct DateTextCase
{
    const char *name;
    const char *format;
    const char *text;
    const char *result; // nullptr: refused
    // The parts that the text leaves open, empty for a full date; not used when the text is
    // refused.
    TDateCertainties certainty;
};

void PrintTo(const DateTextCase &c, std::ostream *os)
{
    *os << c.name;
}

// What remains open when only a year is typed.
const TDateCertainties kDayAndMonth{dcDay, dcMonth};

// Missing parts are filled with "?" at the place the format gives them: "06/1960" becomes
// "?/06/1960" with the day first but "06/?/1960" with the month first. Blanks go and other
// separators turn into the format's own. Marks typed again are accepted, but an open month with a
// given day, as in "15/?/1960", is refused. The limits on the year show in 1699 and 19600, both
// refused.
const DateTextCase kDateTextCases[] = {
    {"fullDate", "DD/MM/YYYY", "15/06/1960", "15/06/1960", {}},
    {"blanksRemoved", "DD/MM/YYYY", " 15 / 06 / 1960 ", "15/06/1960", {}},
    {"otherSeparators", "DD/MM/YYYY", "15-06.1960", "15/06/1960", {}},
    {"twoDigitYear", "DD/MM/YYYY", "15/06/60", "15/06/1960", {}},
    {"twoDigitYearThisYear", "DD/MM/YYYY", "15/06/26", "15/06/2026", {}},
    {"monthAndYear", "DD/MM/YYYY", "06/1960", "?/06/1960", {dcDay}},
    {"yearAlone", "DD/MM/YYYY", "1960", "?/?/1960", kDayAndMonth},
    {"yearAloneTwoDigits", "DD/MM/YYYY", "60", "?/?/1960", kDayAndMonth},
    {"markedFormAgain", "DD/MM/YYYY", "?/06/1960", "?/06/1960", {dcDay}},
    {"markedYearAgain", "DD/MM/YYYY", "?/?/1960", "?/?/1960", kDayAndMonth},
    {"usaMonthAndYear", "MM/DD/YYYY", "06/1960", "06/?/1960", {dcDay}},
    {"usaMarkedAgain", "MM/DD/YYYY", "06/?/1960", "06/?/1960", {dcDay}},
    {"usaYearAlone", "MM/DD/YYYY", "1960", "?/?/1960", kDayAndMonth},
    {"europeanFull", "YYYY/MM/DD", "1960/06/15", "1960/06/15", {}},
    {"europeanYearMonth", "YYYY/MM/DD", "1960/06", "1960/06/?", {dcDay}},
    {"europeanTwoDigitYear", "YYYY/MM/DD", "60/06/15", "1960/06/15", {}},
    {"europeanYearAlone", "YYYY/MM/DD", "1960", "1960/?/?", kDayAndMonth},
    {"yearBefore1700", "DD/MM/YYYY", "15/06/1699", nullptr, {}},
    {"noSuchDay", "DD/MM/YYYY", "31/04/2001", nullptr, {}},
    {"tooManyParts", "DD/MM/YYYY", "1/2/3/1960", nullptr, {}},
    {"emptyPart", "DD/MM/YYYY", "15//1960", nullptr, {}},
    {"yearBeyond9999", "DD/MM/YYYY", "15/06/19600", nullptr, {}},
    {"monthAloneMarkedIsNoDate", "DD/MM/YYYY", "15/?/1960", nullptr, {}},
};

class CheckDateTexts : public DateTexts, public ::testing::WithParamInterface<DateTextCase>
{
};

TEST_P(CheckDateTexts, completesOrRefuses)
{
    const DateTextCase &c = GetParam();
    // Replaces the format of the fixture and must come before the check, which reads the format in
    // force.
    startDateFormat(q(c.format), QLatin1Char('/'));
    QString text = q(c.text);
    // No accepted case expects dcYear, so this start value shows both that acceptance overwrites
    // the set and that refusal leaves it alone.
    TDateCertainties certainty{dcYear};
    // With true as the last argument a refusal shows no message, which is why no answer is
    // scripted here.
    const bool accepted = checkDateText(text, certainty, true);
    EXPECT_EQ(accepted, c.result != nullptr);
    if (c.result) {
        EXPECT_EQ(text, q(c.result));
        EXPECT_EQ(certainty, c.certainty);
        // What it writes it accepts again, unchanged.
        QString again = text;
        // Starts empty, so the open parts must be found again from the question marks in the text.
        TDateCertainties againCertainty;
        EXPECT_TRUE(checkDateText(again, againCertainty, true));
        EXPECT_EQ(again, text);
        EXPECT_EQ(againCertainty, c.certainty);
    } else {
        EXPECT_EQ(text, q(c.text)) << "a refused text is left as typed";
        EXPECT_EQ(certainty, TDateCertainties{dcYear});
    }
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         CheckDateTexts,
                         ::testing::ValuesIn(kDateTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A text of only marks, separators and blanks says nothing about the date: it is accepted and
// emptied. The last argument is false, so a refusal would ask for a message, and none is scripted.
TEST_F(DateTexts, emptyOrMarksOnlyAreAccepted)
{
    QString text;
    TDateCertainties certainty;
    EXPECT_TRUE(checkDateText(text, certainty, false));
    text = QStringLiteral(" ?/ ");
    EXPECT_TRUE(checkDateText(text, certainty, false));
    EXPECT_EQ(text, QString());
}

// 1650 is a proper number but too early a year, so the message names the year and adds the format
// to follow.
TEST_F(DateTexts, badYearMessageQuotesTheTextAndTheFormat)
{
    scriptedPresenter().answerMessage(mrCancel);
    QString text = QStringLiteral("15/06/1650");
    TDateCertainties certainty;
    EXPECT_FALSE(checkDateText(text, certainty, false));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Checking date"));
    EXPECT_EQ(message.instruction, QStringLiteral("Error in year - \"15/06/1650\"."));
    EXPECT_EQ(message.content, QStringLiteral("Format should be DD/MM/YYYY"));
    EXPECT_EQ(message.icon, tiError);
    EXPECT_EQ(message.commonButtons, unsigned(cbCancel));
}

// April has 30 days. The message quotes the text with slashes although it was typed with dashes,
// so the separators are replaced before the date is judged.
TEST_F(DateTexts, badDateMessageQuotesTheText)
{
    scriptedPresenter().answerMessage(mrCancel);
    QString text = QStringLiteral("31-04-2001");
    TDateCertainties certainty;
    EXPECT_FALSE(checkDateText(text, certainty, false));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              QStringLiteral("Error in date \"31/04/2001\""));
}

// Follows a short text all the way to a date: "06/1960" is completed to "?/06/1960", the mark
// becomes 1, and "1/06/1960" is read as 1 June 1960.
TEST_F(DateTexts, completedTextReadsAsADateOnceMarksAreOnes)
{
    QString text = QStringLiteral("06/1960");
    TDateCertainties certainty;
    ASSERT_TRUE(checkDateText(text, certainty, true));
    TRezuzDate date;
    date.setAsString(questionMarksToOnes(text));
    EXPECT_EQ(date.toQDate(), QDate(1960, 6, 1));
}

struct MarkCase
{
    const char *name;
    const char *format;
    const char *text;
    // The parts to replace by a question mark, named by meaning and not by position.
    TDateCertainties certainty;
    const char *marked;
};

void PrintTo(const MarkCase &c, std::ostream *os)
{
    *os << c.name;
}

// The same dcDay marks the first, second or third part depending on the format. dcYear marks
// nothing, and a text with only two parts is returned unchanged, since its parts cannot be matched
// to the three of the format.
const MarkCase kMarkCases[] = {
    {"ukDay", "DD/MM/YYYY", "15/06/1960", {dcDay}, "?/06/1960"},
    {"ukDayAndMonth", "DD/MM/YYYY", "15/06/1960", kDayAndMonth, "?/?/1960"},
    {"ukMonth", "DD/MM/YYYY", "15/06/1960", {dcMonth}, "15/?/1960"},
    {"usaDay", "MM/DD/YYYY", "06/15/1960", {dcDay}, "06/?/1960"},
    {"europeanDay", "YYYY/MM/DD", "1960/06/15", {dcDay}, "1960/06/?"},
    {"yearCertaintyMarksNothing", "DD/MM/YYYY", "15/06/1960", {dcYear}, "15/06/1960"},
    {"twoPartsUnmarked", "DD/MM/YYYY", "06/1960", {dcDay}, "06/1960"},
};

class MarkDateParts : public DateTexts, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(MarkDateParts, replacesThePartsInTheProcessOrder)
{
    const MarkCase &c = GetParam();
    // The marking takes the order of the parts from this process-wide format, not from an
    // argument, so it must be set first.
    startDateFormat(q(c.format), QLatin1Char('/'));
    EXPECT_EQ(markUncertainDateParts(q(c.text), c.certainty), q(c.marked));
}

INSTANTIATE_TEST_SUITE_P(Texts,
                         MarkDateParts,
                         ::testing::ValuesIn(kMarkCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
