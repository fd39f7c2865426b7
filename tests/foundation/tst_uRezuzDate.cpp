#include "TScriptedPresenter.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uClock.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uRezuzDate.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

const QDate kToday(2026, 12, 12);

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Every test runs on a fixed day with the day/month/year format, whatever the machine's
// regional settings are.
class RezuzDateTest : public ::testing::Test
{
protected:
    TDateFormatGuard fFormat{QStringLiteral("DD/MM/YYYY"), QLatin1Char('/')};
    TFixedClock fClock{kToday};
};

// A date whose own order differs from the process-wide one, made as callers do: set the
// locale, then put the process-wide format back.
TRezuzDate dateWithOwnOrder(eDateTypes order)
{
    TRezuzDate date;
    TDateFormatGuard restore;
    date.setLocale(order);
    return date;
}

struct ParseCase
{
    const char *name;
    const char *format; // the process-wide short date format, separator "/" unless it has "-"
    eDateTypes own;     // the date's own order
    const char *text;
    QDate date;                  // invalid: the date is left empty
    TDateCertainties certainty;  // after a successful parse
    const char *error = nullptr; // the error text, nullptr when none
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

const TDateCertainties kYearAlone{dcNoMonth, dcNoDay};

const ParseCase kParseCases[] = {
    // Separated forms, day/month/year
    {"ukFull", "DD/MM/YYYY", dtUK, "15/06/1960", QDate(1960, 6, 15), {}},
    {"ukDayMarked", "DD/MM/YYYY", dtUK, "15?/06/1960", QDate(1960, 6, 15), {dcDay}},
    {"ukEveryPartMarked",
     "DD/MM/YYYY",
     dtUK,
     "?15/06?/1960?",
     QDate(1960, 6, 15),
     {dcDay, dcMonth, dcYear}},
    {"ukMonthAndYear", "DD/MM/YYYY", dtUK, "06/1960", QDate(1960, 6, 1), {dcNoDay}},
    {"ukMonthAndYearMarked",
     "DD/MM/YYYY",
     dtUK,
     "06?/1960?",
     QDate(1960, 6, 1),
     {dcNoDay, dcMonth, dcYear}},
    {"otherSeparatorsAccepted", "DD/MM/YYYY", dtUK, "15-06.1960", QDate(1960, 6, 15), {}},
    {"blanksAroundTrimmed", "DD/MM/YYYY", dtUK, "  15/06/1960 ", QDate(1960, 6, 15), {}},
    {"letterBeforeSeparatorIsMark", "DD/MM/YYYY", dtUK, "1x/06/1960", QDate(1960, 6, 1), {dcDay}},
    // Separated forms in the other process-wide orders
    {"usaFull", "MM/DD/YYYY", dtUSA, "06/15/1960", QDate(1960, 6, 15), {}},
    {"usaMonthYearReadYearFirst",
     "MM/DD/YYYY",
     dtUSA,
     "06/1960",
     QDate(),
     {},
     "Month is too large"},
    {"usaYearMonth", "MM/DD/YYYY", dtUSA, "1960/06", QDate(1960, 6, 1), {dcNoDay}},
    {"europeanFull", "YYYY-MM-DD", dtEuropean, "1960-06-15", QDate(1960, 6, 15), {}},
    {"europeanYearMonth", "YYYY-MM-DD", dtEuropean, "1960-06", QDate(1960, 6, 1), {dcNoDay}},
    {"standardProcessReadsDayFirst", "YYYYMMDD", dtStandard, "15/06/1960", QDate(1960, 6, 15), {}},
    // Compact forms, by the date's own order
    {"ukCompact", "DD/MM/YYYY", dtUK, "15061960", QDate(1960, 6, 15), {}},
    {"usaCompact", "DD/MM/YYYY", dtUSA, "06151960", QDate(1960, 6, 15), {}},
    {"ukYearAlone", "DD/MM/YYYY", dtUK, "1960", QDate(1960, 1, 1), kYearAlone},
    {"ukYearAloneMarked",
     "DD/MM/YYYY",
     dtUK,
     "1960?",
     QDate(1960, 1, 1),
     {dcNoMonth, dcNoDay, dcYear}},
    {"ukCompactSixDigits", "DD/MM/YYYY", dtUK, "150660", QDate(1960, 6, 15), {}},
    {"standardCompact", "DD/MM/YYYY", dtStandard, "19600615", QDate(1960, 6, 15), {}},
    {"standardYearMonthMarks",
     "DD/MM/YYYY",
     dtStandard,
     "196006{_?_}",
     QDate(1960, 6, 1),
     {dcNoDay, dcMonth}},
    {"standardYearMarks",
     "DD/MM/YYYY",
     dtStandard,
     "1960{__?}",
     QDate(1960, 1, 1),
     {dcNoMonth, dcNoDay, dcYear}},
    {"standardAllMarks",
     "DD/MM/YYYY",
     dtStandard,
     "19600615{???}",
     QDate(1960, 6, 15),
     {dcDay, dcMonth, dcYear}},
    {"europeanCompact", "DD/MM/YYYY", dtEuropean, "19600615", QDate(1960, 6, 15), {}},
    {"europeanCompactYearMonth", "DD/MM/YYYY", dtEuropean, "196006", QDate(1960, 6, 1), {dcNoDay}},
    // Centuries under the clock fixed in 2026: 20yy up to this year, 19yy after it
    {"twoDigitYearAfterThisYear", "DD/MM/YYYY", dtUK, "15/06/60", QDate(1960, 6, 15), {}},
    {"twoDigitYearThisYear", "DD/MM/YYYY", dtUK, "15/06/26", QDate(2026, 6, 15), {}},
    {"twoDigitYearNextYear", "DD/MM/YYYY", dtUK, "15/06/27", QDate(1927, 6, 15), {}},
    {"twoDigitYearZero", "DD/MM/YYYY", dtUK, "15/06/00", QDate(2000, 6, 15), {}},
    {"oneDigitYear", "DD/MM/YYYY", dtUK, "15/06/5", QDate(2005, 6, 15), {}},
    {"compactTwoDigitsThisYear", "DD/MM/YYYY", dtUK, "26", QDate(2026, 1, 1), kYearAlone},
    {"compactTwoDigitsNextYear", "DD/MM/YYYY", dtUK, "27", QDate(1927, 1, 1), kYearAlone},
    {"compactTwoDigitsEuropean", "DD/MM/YYYY", dtEuropean, "60", QDate(1960, 1, 1), kYearAlone},
    // Checks
    {"dayTooLargeForApril", "DD/MM/YYYY", dtUK, "31/04/2001", QDate(), {}, "Day is too large"},
    {"dayFirstInYearFirstOrderNamesTheOrder",
     "YYYY/MM/DD",
     dtEuropean,
     "14/03/1988",
     QDate(),
     {},
     "Day is too large: dates are read as yyyy/mm/dd (year, month, day)"},
    {"leapDayOfLeapYear", "DD/MM/YYYY", dtUK, "29/02/2000", QDate(2000, 2, 29), {}},
    {"leapDayOfCommonYear", "DD/MM/YYYY", dtUK, "29/02/2001", QDate(), {}, "Day is too large"},
    {"leapDayOfCenturyYear", "DD/MM/YYYY", dtUK, "29/02/1900", QDate(), {}, "Day is too large"},
    {"secondDayCheckWins", "DD/MM/YYYY", dtUK, "00/13/2001", QDate(), {}, "Day is zero"},
    {"monthZero", "DD/MM/YYYY", dtUK, "15/00/2001", QDate(), {}, "Month is zero"},
    {"monthTooLarge", "DD/MM/YYYY", dtUK, "15/13/2001", QDate(), {}, "Month is too large"},
    {"dayTooLargeOnlyWhenAllElsePassed",
     "DD/MM/YYYY",
     dtUK,
     "45/13/2001",
     QDate(),
     {},
     "Month is too large"},
    {"missingDay", "DD/MM/YYYY", dtUK, "/06/2001", QDate(), {}, "Day is zero"},
    {"missingYearHasItsOwnText", "DD/MM/YYYY", dtUK, "15/06/", QDate(), {}, "Year is invalid"},
    {"yearCheckAfterMonthCheck", "DD/MM/YYYY", dtUK, "15/13/", QDate(), {}, "Year is invalid"},
    {"shortCompactText", "DD/MM/YYYY", dtUK, "1", QDate(), {}, "Year is invalid"},
    {"compactMarkInYear", "DD/MM/YYYY", dtUK, "1506196_", QDate(), {}, "Year is invalid"},
    // Separators
    {"thirdSeparator",
     "DD/MM/YYYY",
     dtUK,
     "1/2/3/4",
     QDate(),
     {},
     "Invalid character in date - 1/2/3/4"},
    {"monthNamesNotRead",
     "DD/MM/YYYY",
     dtUK,
     "15/Jun/1960",
     QDate(),
     {},
     "Invalid character in date - 15/Jun/1960"},
    {"messageQuotesTheChangedText",
     "DD/MM/YYYY",
     dtUK,
     "1x/2/3/4",
     QDate(),
     {},
     "Invalid character in date - 1?/2/3/4"},
};

class ParseDates : public RezuzDateTest, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(ParseDates, readsValueCertaintyAndError)
{
    const ParseCase &c = GetParam();
    const QChar sep = QString::fromLatin1(c.format).contains(QLatin1Char('-')) ? QLatin1Char('-')
                                                                               : QLatin1Char('/');
    startDateFormat(q(c.format), sep);
    TRezuzDate date = dateWithOwnOrder(c.own);
    date.setAsString(q(c.text));
    if (c.error) {
        EXPECT_TRUE(date.error());
        EXPECT_EQ(date.errorString(), q(c.error));
        EXPECT_TRUE(date.isNull());
        EXPECT_EQ(date.AsDateTime(), 0.0);
    } else {
        EXPECT_FALSE(date.error()) << date.errorString().toStdString();
        EXPECT_FALSE(date.isNull());
        EXPECT_EQ(date.toQDate(), c.date);
        EXPECT_EQ(date.certainty(), c.certainty);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDates, ::testing::ValuesIn(kParseCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(RezuzDateTest, blankTextGivesAnEmptyDateWithoutError)
{
    TRezuzDate date;
    date.setAsString(QStringLiteral("15/06/1960"));
    date.setAsString(QStringLiteral("   "));
    EXPECT_TRUE(date.isNull());
    EXPECT_FALSE(date.error());
    EXPECT_EQ(date.AsDateTime(), 0.0);
    EXPECT_EQ(date.AsString(), QString());
}

TEST_F(RezuzDateTest, failingYearCheckReplacesAFormerErrorText)
{
    TRezuzDate date;
    date.setAsString(QStringLiteral("31/04/2001"));
    ASSERT_EQ(date.errorString(), QStringLiteral("Day is too large"));
    date.setAsString(QStringLiteral("15/06/"));
    EXPECT_TRUE(date.error());
    EXPECT_EQ(date.errorString(), QStringLiteral("Year is invalid"));
}

TEST_F(RezuzDateTest, successKeepsTheFormerErrorTextButClearsTheFlag)
{
    TRezuzDate date;
    date.setAsString(QStringLiteral("31/04/2001"));
    date.setAsString(QStringLiteral("15/06/1960"));
    EXPECT_FALSE(date.error());
    EXPECT_EQ(date.errorString(), QStringLiteral("Day is too large"));
}

TEST_F(RezuzDateTest, futureDateIsKeptAndFlagged)
{
    TRezuzDate date;
    date.setAsString(QStringLiteral("13/12/2026"));
    EXPECT_TRUE(date.error());
    EXPECT_EQ(date.errorString(), QStringLiteral("Date is in the future: 13/12/2026"));
    EXPECT_FALSE(date.isNull());
    EXPECT_EQ(date.toQDate(), QDate(2026, 12, 13));

    date.setAsString(QStringLiteral("12/12/2026"));
    EXPECT_FALSE(date.error()) << "today is not in the future";
}

TEST_F(RezuzDateTest, futureDateAllowedWhenAsked)
{
    TRezuzDate date;
    date.setAllowFutureDates(true);
    date.setAsString(QStringLiteral("13/12/2026"));
    EXPECT_FALSE(date.error());
    EXPECT_EQ(date.toQDate(), QDate(2026, 12, 13));
}

TEST_F(RezuzDateTest, centuryFollowsTheClock)
{
    TRezuzDate date;
    date.setAllowFutureDates(true);
    {
        TFixedClock earlier(QDate(2059, 1, 1));
        date.setAsString(QStringLiteral("15/06/60"));
        EXPECT_EQ(date.toQDate().year(), 1960);
    }
    {
        TFixedClock later(QDate(2060, 1, 1));
        date.setAsString(QStringLiteral("15/06/60"));
        EXPECT_EQ(date.toQDate().year(), 2060);
    }
}

TEST_F(RezuzDateTest, twoDigitYearOfNextYearIsFlaggedOnlyWhenItWereFuture)
{
    // 15/06/60 is 1960 in 2026; were it read as 2060 it would be in the future.
    TRezuzDate date;
    date.setAsString(QStringLiteral("15/06/60"));
    EXPECT_FALSE(date.error());
}

TEST_F(RezuzDateTest, yearBeyondTheDateRangeIsReportedAndLeavesNoDate)
{
    scriptedPresenter().answerMessage(mrOk);
    TRezuzDate date;
    date.setAllowFutureDates(true);
    date.setAsString(QStringLiteral("15/06/19600"));
    EXPECT_TRUE(date.isNull());
    EXPECT_TRUE(date.error());
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Setting date string"));
    EXPECT_EQ(message.instruction, QStringLiteral("Date '15/06/19600' has an error in it."));
    EXPECT_EQ(message.icon, tiError);
    EXPECT_EQ(message.commonButtons, unsigned(cbOK));
}

TEST_F(RezuzDateTest, showErrorMessageNamesTheSourceAndTheError)
{
    scriptedPresenter().answerMessage(mrOk);
    TRezuzDate date;
    date.setAsString(QStringLiteral("31/04/2001"));
    date.showErrorMessage(QStringLiteral("Date of birth"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages.front();
    EXPECT_EQ(message.title, QStringLiteral("Error in date"));
    EXPECT_EQ(message.instruction, QStringLiteral("Date of birth\nDay is too large"));
    EXPECT_EQ(message.content, QString());
    EXPECT_EQ(message.icon, tiError);
}

// ---- Writing ----

struct WriteCase
{
    const char *name;
    const char *format;
    eDateTypes own;
    TDateCertainties certainty;
    const char *text; // 15 June 1960 (or 5 March 960 for "shortParts") as written
    bool readsBack;   // the text parses back to the same value and certainty
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

const WriteCase kWriteCases[] = {
    {"ukFull", "DD/MM/YYYY", dtUK, {}, "15/06/1960", true},
    {"ukDayMarked", "DD/MM/YYYY", dtUK, {dcDay}, "15?/06/1960", true},
    {"ukAllMarked", "DD/MM/YYYY", dtUK, {dcDay, dcMonth, dcYear}, "15?/06?/1960?", true},
    {"ukNoDay", "DD/MM/YYYY", dtUK, {dcNoDay}, "06/1960", true},
    {"ukNoDayMarked", "DD/MM/YYYY", dtUK, {dcNoDay, dcMonth, dcYear}, "06?/1960?", true},
    {"ukYearAlone", "DD/MM/YYYY", dtUK, kYearAlone, "1960", true},
    {"ukYearAloneMarked", "DD/MM/YYYY", dtUK, {dcNoMonth, dcNoDay, dcYear}, "1960?", true},
    {"ukOneDigitParts", "D/M/YYYY", dtUK, {}, "15/6/1960", true},
    {"usaFull", "MM/DD/YYYY", dtUSA, {}, "06/15/1960", true},
    {"usaMarked", "MM/DD/YYYY", dtUSA, {dcDay, dcMonth}, "06?/15?/1960", true},
    // The month and year of a month/day/year text read as year and month.
    {"usaNoDay", "MM/DD/YYYY", dtUSA, {dcNoDay}, "06/1960", false},
    {"europeanFull", "YYYY/MM/DD", dtEuropean, {}, "1960/06/15", true},
    {"europeanMarked", "YYYY/MM/DD", dtEuropean, {dcYear, dcDay}, "1960?/06/15?", true},
    // A year/month/day text without its day ends with a separator, which reads as a zero day.
    {"europeanNoDay", "YYYY/MM/DD", dtEuropean, {dcNoDay}, "1960/06/", false},
    {"standardFull", "DD/MM/YYYY", dtStandard, {}, "19600615", true},
    {"standardNoDay", "DD/MM/YYYY", dtStandard, {dcNoDay}, "196006", true},
    {"standardYearAlone", "DD/MM/YYYY", dtStandard, kYearAlone, "1960", true},
    {"standardYearAloneMarked",
     "DD/MM/YYYY",
     dtStandard,
     {dcNoMonth, dcNoDay, dcYear},
     "1960{__?}",
     true},
    {"standardMonthMark", "DD/MM/YYYY", dtStandard, {dcNoDay, dcMonth}, "196006{_?_}", true},
    {"standardAllMarks", "DD/MM/YYYY", dtStandard, {dcDay, dcMonth, dcYear}, "19600615{???}", true},
};

class WriteDates : public RezuzDateTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteDates, writesInTheOwnOrderAndReadsBack)
{
    const WriteCase &c = GetParam();
    startDateFormat(q(c.format), QLatin1Char('/'));
    TRezuzDate date = dateWithOwnOrder(c.own);
    date.setAsDateTime(QDate(1960, 6, 15));
    if (c.certainty.contains(dcNoDay))
        date.setAsDateTime(QDate(1960, 6, 1));
    if (c.certainty.contains(dcNoMonth))
        date.setAsDateTime(QDate(1960, 1, 1));
    date.setCertainty(c.certainty);
    EXPECT_EQ(date.AsString(), q(c.text));

    TRezuzDate back = dateWithOwnOrder(c.own);
    back.setAsString(date.AsString());
    const bool same = !back.error() && back.AsDateTime() == date.AsDateTime()
                      && back.certainty() == date.certainty();
    EXPECT_EQ(same, c.readsBack) << back.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, WriteDates, ::testing::ValuesIn(kWriteCases), [](const auto &info) {
    return std::string(info.param.name);
});

TEST_F(RezuzDateTest, digitRulesComeFromTheStartingFormatNotFromLocaleWrites)
{
    startDateFormat(QStringLiteral("D/M/YYYY"), QLatin1Char('/'));
    TRezuzDate date;
    date.setLocale(dtUK); // rewrites the format to DD/MM/YYYY, but not the digit rules
    date.setAsDateTime(QDate(1960, 6, 5));
    EXPECT_EQ(shortDateFormat(), QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(date.AsString(), QStringLiteral("5/6/1960"));
}

TEST_F(RezuzDateTest, standardYearIsPaddedWithBlanks)
{
    TRezuzDate date = dateWithOwnOrder(dtStandard);
    date.setAsDateTime(QDate(960, 3, 5));
    EXPECT_EQ(date.AsString(), QStringLiteral(" 9600305"));
}

TEST_F(RezuzDateTest, writingUsesTheProcessSeparator)
{
    startDateFormat(QStringLiteral("DD.MM.YYYY"), QLatin1Char('.'));
    TRezuzDate date;
    date.setAsDateTime(QDate(1960, 6, 15));
    EXPECT_EQ(date.AsString(), QStringLiteral("15.06.1960"));
    date.setAsString(QStringLiteral("16.06.1960"));
    EXPECT_EQ(date.toQDate(), QDate(1960, 6, 16));
}

TEST_F(RezuzDateTest, asYearMarksAnUncertainYearAndIgnoresNull)
{
    TRezuzDate date;
    EXPECT_EQ(date.AsYear(), QStringLiteral("1899"));
    date.setAsString(QStringLiteral("1960?"));
    EXPECT_EQ(date.AsYear(), QStringLiteral("1960?"));
}

// ---- The object and the process-wide format ----

TEST_F(RezuzDateTest, newDateIsEmptyWithNoDateMark)
{
    TRezuzDate date;
    EXPECT_TRUE(date.isNull());
    EXPECT_FALSE(date.error());
    EXPECT_FALSE(date.AllowFutureDates());
    EXPECT_EQ(date.certainty(), TDateCertainties{dcNoDate});
    EXPECT_EQ(date.AsString(), QString());
}

TEST_F(RezuzDateTest, exactDateClearsCertaintyButNotTheError)
{
    TRezuzDate date;
    date.setAsString(QStringLiteral("31/04/2001"));
    date.setCertainty({dcDay});
    date.setAsDateTime(QDate(2001, 4, 30));
    EXPECT_TRUE(date.certainty().isEmpty());
    EXPECT_FALSE(date.isNull());
    EXPECT_TRUE(date.error());
}

TEST_F(RezuzDateTest, assignCopiesAllButTheLocale)
{
    TRezuzDate source = dateWithOwnOrder(dtStandard);
    source.setAllowFutureDates(true);
    source.setAsString(QStringLiteral("196006{_?_}"));
    source.setAsString(QStringLiteral("1/2/3/4"));
    source.setAsString(QStringLiteral("196006{_?_}"));
    TRezuzDate target;
    target.Assign(source);
    EXPECT_EQ(target.AsDateTime(), source.AsDateTime());
    EXPECT_EQ(target.certainty(), source.certainty());
    EXPECT_EQ(target.errorString(), source.errorString());
    EXPECT_TRUE(target.AllowFutureDates());
    EXPECT_FALSE(target.isNull());
    EXPECT_EQ(target.AsString(), QStringLiteral("06?/1960")) << "written in its own order";
}

struct OrderCase
{
    const char *name;
    const char *format;
    eDateTypes order;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

const OrderCase kOrderCases[] = {
    {"dayMonthYear", "DD/MM/YYYY", dtUK},
    {"shortDayMonthYear", "d.M.yy", dtUK},
    {"monthDayYear", "M/D/YY", dtUSA},
    {"yearMonthDay", "YYYY-MM-DD", dtEuropean},
    {"noSeparator", "YYYYMMDD", dtStandard},
    {"blankSeparatorsOnly", "DD MM YYYY", dtStandard},
    {"noYearCountsAsFirst", "DD/MM", dtEuropean},
};

class FormatOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(FormatOrder, followsThePositionsOfTheLetters)
{
    EXPECT_EQ(dateTypeOfFormat(q(GetParam().format)), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Formats,
                         FormatOrder,
                         ::testing::ValuesIn(kOrderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormat, qtPatternsMapToThePatternLetters)
{
    EXPECT_EQ(dateFormatFromQtPattern(QStringLiteral("dd/MM/yyyy")), QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(dateFormatFromQtPattern(QStringLiteral("M/d/yy")), QStringLiteral("M/D/YY"));
    EXPECT_EQ(dateFormatFromQtPattern(QStringLiteral("yyyy-MM-dd")), QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(dateFormatFromQtPattern(QStringLiteral("dd.MM.yy 'r.'")),
              QStringLiteral("DD.MM.YY r."));
    EXPECT_EQ(dateSeparatorFromQtPattern(QStringLiteral("dd.MM.yyyy")), QLatin1Char('.'));
    EXPECT_EQ(dateSeparatorFromQtPattern(QStringLiteral("d MMM yyyy")), QLatin1Char(' '));
    EXPECT_EQ(dateSeparatorFromQtPattern(QStringLiteral("yyyyMMdd")), QLatin1Char('/'));
}

TEST(DateFormat, guardRestoresFormatSeparatorAndDigitRules)
{
    const TDateFormatSettings before = dateFormatSettings();
    {
        TDateFormatGuard guard(QStringLiteral("D-M-YYYY"), QLatin1Char('-'));
        EXPECT_EQ(shortDateFormat(), QStringLiteral("D-M-YYYY"));
        EXPECT_EQ(dateSeparator(), QLatin1Char('-'));
        TRezuzDate date;
        date.setLocale(dtStandard);
        EXPECT_EQ(shortDateFormat(), QStringLiteral("YYYYMMDD"));
        EXPECT_EQ(date.locale(), dtStandard);
    }
    const TDateFormatSettings after = dateFormatSettings();
    EXPECT_EQ(after.shortDateFormat, before.shortDateFormat);
    EXPECT_EQ(after.dateSeparator, before.dateSeparator);
    EXPECT_EQ(after.twoDigitDay, before.twoDigitDay);
    EXPECT_EQ(after.twoDigitMonth, before.twoDigitMonth);
}

TEST_F(RezuzDateTest, localeWriteBuildsTheFormatWithTheSeparator)
{
    startDateFormat(QStringLiteral("DD.MM.YYYY"), QLatin1Char('.'));
    TRezuzDate date;
    date.setLocale(dtUSA);
    EXPECT_EQ(shortDateFormat(), QStringLiteral("MM.DD.YYYY"));
    date.setLocale(dtEuropean);
    EXPECT_EQ(shortDateFormat(), QStringLiteral("YYYY.MM.DD"));
    date.setLocale(dtUK);
    EXPECT_EQ(shortDateFormat(), QStringLiteral("DD.MM.YYYY"));
}

TEST_F(RezuzDateTest, separatedFormFollowsTheProcessOrderNotTheOwnOrder)
{
    TRezuzDate date = dateWithOwnOrder(dtUSA);
    date.setAsString(QStringLiteral("05/06/1960"));
    EXPECT_EQ(date.toQDate(), QDate(1960, 6, 5));
    EXPECT_EQ(date.AsString(), QStringLiteral("06/05/1960")) << "written in its own order";
}

// ---- Date-time values ----

TEST(DateTimeValues, countDaysFrom30December1899)
{
    EXPECT_EQ(qDateToDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(qDateToDateTime(QDate(1960, 6, 15)), 22082.0);
    EXPECT_EQ(dateTimeToQDate(22082.75), QDate(1960, 6, 15));
    EXPECT_EQ(dateTimeToQDateTime(22082.75), QDateTime(QDate(1960, 6, 15), QTime(18, 0)));
    EXPECT_EQ(qDateTimeToDateTime(QDateTime(QDate(1960, 6, 15), QTime(18, 0))), 22082.75);
    // Before day 0 the time still counts forwards: -1.25 is 29 December 1899 at 06:00.
    EXPECT_EQ(dateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(qDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_FALSE(dateTimeToQDate(std::numeric_limits<double>::quiet_NaN()).isValid());
}

} // namespace

// ---- The workstation's locale ----

struct WorkstationCase
{
    const char *name;
    QLocale locale;
    const char *full;       // 5 March 1978
    const char *noDay;      // March 1978
    const char *yearMarked; // 1978, the year uncertain
    const char *marked;     // 5 March 1978, day and year uncertain
    const char *testDate;   // 14 December 2026 as a test result shows it
    const char *gridDate;   // the same in a grid or a date picker
};

class WorkstationDates : public ::testing::TestWithParam<WorkstationCase>
{
protected:
    void TearDown() override { QLocale::setDefault(fFormerLocale); }

    TFixedClock fClock{kToday};
    TDateFormatGuard fFormat;
    QLocale fFormerLocale;
};

// Every date the program shows takes the workstation's short format; one that parts a date by
// no separator shows ISO 8601 instead, and what is shown reads back as the same date.
TEST_P(WorkstationDates, showDatesInTheWorkstationsFormAndReadThemBack)
{
    const WorkstationCase &c = GetParam();
    QLocale::setDefault(c.locale);
    setDateFormatSettings(workstationDateFormat(c.locale));

    const struct
    {
        QDate date;
        TDateCertainties certainty;
        const char *shown;
    } dates[] = {{QDate(1978, 3, 5), {}, c.full},
                 {QDate(1978, 3, 1), {dcNoDay}, c.noDay},
                 {QDate(1978, 1, 1), {dcNoMonth, dcNoDay}, "1978"},
                 {QDate(1978, 1, 1), {dcNoMonth, dcNoDay, dcYear}, c.yearMarked},
                 {QDate(1978, 3, 5), {dcDay, dcYear}, c.marked}};
    for (const auto &d : dates) {
        TRezuzDate date;
        date.setAsDateTime(d.date);
        date.setCertainty(d.certainty);
        EXPECT_EQ(date.AsString(), QLatin1String(d.shown));

        TRezuzDate back;
        back.setAsString(date.AsString());
        EXPECT_FALSE(back.error()) << d.shown << ": " << back.errorString().toStdString();
        EXPECT_EQ(back.toQDate(), d.date) << d.shown;
        EXPECT_EQ(back.certainty(), d.certainty) << d.shown;
    }
    const QDateTime testDate(QDate(2026, 12, 14), QTime(9, 5));
    EXPECT_EQ(formatDateTime(shortDateFormat(), testDate), QLatin1String(c.testDate));
    EXPECT_EQ(shownDateText(testDate.date()), QLatin1String(c.gridDate));
    EXPECT_EQ(testDate.date().toString(shownDatePattern()), QLatin1String(c.gridDate));
    EXPECT_TRUE(shownDateTimeText(testDate).startsWith(QLatin1String(c.gridDate)));
}

INSTANTIATE_TEST_SUITE_P(
    Locales,
    WorkstationDates,
    ::testing::Values(WorkstationCase{"C",
                                      QLocale::c(),
                                      "1978-03-05",
                                      "1978-03",
                                      "1978?",
                                      "1978?-03-05?",
                                      "2026-12-14",
                                      "2026-12-14"},
                      WorkstationCase{"enGB",
                                      QLocale(QLocale::English, QLocale::UnitedKingdom),
                                      "05/03/1978",
                                      "03/1978",
                                      "1978?",
                                      "05?/03/1978?",
                                      "14/12/2026",
                                      "14/12/2026"},
                      WorkstationCase{"deDE",
                                      QLocale(QLocale::German, QLocale::Germany),
                                      "05.03.1978",
                                      "03.1978",
                                      "1978?",
                                      "05?.03.1978?",
                                      "14.12.26",
                                      "14.12.26"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormat, onlyAWorkstationFormatWithoutSeparatorsShowsIso)
{
    const TDateFormatSettings c = workstationDateFormat(QLocale::c());
    EXPECT_EQ(c.shortDateFormat, QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(c.dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(dateTypeOfFormat(c.shortDateFormat), dtEuropean);
    // The digit rules stay those of the locale's own "d MMM yyyy".
    EXPECT_FALSE(c.twoDigitDay);
    EXPECT_TRUE(c.twoDigitMonth);
    const TDateFormatSettings gb =
        workstationDateFormat(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(gb.shortDateFormat, QStringLiteral("DD/MM/YYYY"));

    // A date's own order set for storing ends the ISO form until the settings are put back.
    const TDateFormatGuard guard;
    setDateFormatSettings(c);
    EXPECT_TRUE(showsIsoDates());
    {
        const TDateFormatGuard storing;
        TRezuzDate date;
        date.setLocale(dtStandard);
        date.setAsDateTime(QDate(1978, 3, 5));
        EXPECT_FALSE(showsIsoDates());
        EXPECT_EQ(date.AsString(), QStringLiteral("19780305"));
    }
    TRezuzDate date;
    date.setAsDateTime(QDate(1978, 3, 5));
    EXPECT_EQ(date.AsString(), QStringLiteral("1978-03-05"));
}

// ---- Dates as typed, per workstation locale ----

struct TypedDate
{
    const char *text;
    QDate date;                // invalid: refused
    const char *error = "";    // the parser's words when refused
    bool monthAndYear = false; // the day left out
};

struct TypedDatesCase
{
    const char *name;
    QLocale locale;
    const char *order; // shown beside every date box
    std::vector<TypedDate> dates;
};

void PrintTo(const TypedDatesCase &c, std::ostream *os)
{
    *os << c.name;
}

const QDate kMarch14(1988, 3, 14);

// Each locale reads its own order and ISO 8601 (year first), and the box says which order it
// expects; a date typed in another order is refused in the parser's words.
const TypedDatesCase kTypedDates[] = {
    {"C",
     QLocale::c(),
     "yyyy-mm-dd",
     {{"1988-03-14", kMarch14},
      {"1988-03", QDate(1988, 3, 1), "", true},
      {"14/03/1988", QDate(), "Day is too large: dates are read as yyyy-mm-dd (year, month, day)"},
      {"2001-04-31", QDate(), "Day is too large"}}},
    {"enGB",
     QLocale(QLocale::English, QLocale::UnitedKingdom),
     "dd/mm/yyyy",
     {{"14/03/1988", kMarch14},
      {"1988-03-14", kMarch14},
      {"1988-03", QDate(1988, 3, 1), "", true},
      {"03/1988", QDate(1988, 3, 1), "", true},
      {"03/14/1988", QDate(), "Month is too large"}}},
    {"enUS",
     QLocale(QLocale::English, QLocale::UnitedStates),
     "mm/dd/yyyy",
     {{"03/14/1988", kMarch14},
      {"1988-03-14", kMarch14},
      {"1988-03", QDate(1988, 3, 1), "", true},
      {"14/03/1988", QDate(), "Month is too large"}}},
    {"deDE",
     QLocale(QLocale::German, QLocale::Germany),
     "dd.mm.yyyy",
     {{"14.03.1988", kMarch14},
      {"1988-03-14", kMarch14},
      {"1988-03", QDate(1988, 3, 1), "", true}}},
};

class TypedDates : public ::testing::TestWithParam<TypedDatesCase>
{
protected:
    TFixedClock fClock{kToday};
    TDateFormatGuard fFormat;
};

TEST_P(TypedDates, readTheLocalesOrderAndIsoAndNameTheOrder)
{
    const TypedDatesCase &c = GetParam();
    setDateFormatSettings(workstationDateFormat(c.locale));
    EXPECT_EQ(typedDateOrder(), QLatin1String(c.order));
    for (const TypedDate &typed : c.dates) {
        SCOPED_TRACE(typed.text);
        TRezuzDate date;
        date.setAsString(q(typed.text));
        QString text = q(typed.text);
        TDateCertainties checked;
        const bool accepted = checkDateText(text, checked, true);
        if (!typed.date.isValid()) {
            EXPECT_TRUE(date.error());
            EXPECT_EQ(date.errorString(), q(typed.error));
            EXPECT_FALSE(accepted);
            continue;
        }
        EXPECT_FALSE(date.error()) << date.errorString().toStdString();
        EXPECT_EQ(date.toQDate(), typed.date);
        EXPECT_EQ(date.certainty().contains(dcNoDay), typed.monthAndYear);
        // The questionnaire keeps the text in the locale's own order, which reads back the same.
        ASSERT_TRUE(accepted);
        TRezuzDate back;
        back.setAsString(questionMarksToOnes(text));
        EXPECT_EQ(back.toQDate(), typed.date) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales,
                         TypedDates,
                         ::testing::ValuesIn(kTypedDates),
                         [](const auto &info) { return std::string(info.param.name); });
