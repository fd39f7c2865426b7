#include "foundation/uNumberFormats.h"
#include "foundation/uRezuzDate.h"

#include <gtest/gtest.h>

using namespace numberformats;

namespace {

struct FormatCase
{
    const char *name;
    double value;
    int id;
    const char *code;
    bool date1904;
    const char *shown;
};

// 43952 is 1 May 2020 in the 1900 system (a Friday); the same day is 42490 in the 1904 system.
const FormatCase kCases[] = {
    // dates, with the process-wide short date "DD/MM/YYYY" for id 14
    {"short date", 43952, 14, "", false, "01/05/2020"},
    {"short date whatever code the file gives id 14", 43952, 14, "m/d/yy", false, "01/05/2020"},
    {"iso code", 43952, 164, "yyyy-mm-dd", false, "2020-05-01"},
    {"digits only", 43952, 164, "yyyymmdd", false, "20200501"},
    {"built-in d-mmm-yy", 43952, 15, "", false, "1-May-20"},
    {"built-in mmm-yy", 43952, 17, "", false, "May-20"},
    {"names", 43952, 164, "dddd d mmmm yyyy", false, "Friday 1 May 2020"},
    {"short names", 43952, 164, "ddd, d mmm", false, "Fri, 1 May"},
    {"upper-case letters", 43952, 164, "DD/MM/YYYY", false, "01/05/2020"},
    {"locale and text sections", 43952, 164, "[$-409]d-mmm-yyyy;@", false, "1-May-2020"},
    {"1900 leap day", 60, 164, "yyyy-mm-dd", false, "1900-02-29"},
    {"day before it", 59, 164, "yyyy-mm-dd", false, "1900-02-28"},
    {"day after it", 61, 164, "yyyy-mm-dd", false, "1900-03-01"},
    {"first day", 1, 164, "yyyy-mm-dd", false, "1900-01-01"},
    {"1904 start", 0, 164, "yyyy-mm-dd", true, "1904-01-01"},
    {"1904 system", 42490, 164, "yyyy-mm-dd", true, "2020-05-01"},
    {"1904 weekday", 42490, 164, "dddd", true, "Friday"},
    {"date beyond the last day", 2958466, 164, "yyyy-mm-dd", false, "2958466"},
    {"negative date", -1, 14, "", false, "-1"},
    // times
    {"noon", 0.5, 20, "", false, "12:00"},
    {"evening, twelve hours", 0.75, 18, "", false, "6:00 PM"},
    {"morning, twelve hours", 0.25, 19, "", false, "6:00:00 AM"},
    {"midnight, twelve hours", 0, 18, "", false, "12:00 AM"},
    {"a/p", 0.75, 164, "h a/p", false, "6 p"},
    {"rounded up to the next day", 0.999999, 21, "", false, "0:00:00"},
    {"elapsed hours", 1.25, 46, "", false, "30:00:00"},
    {"minutes and seconds", 61.0 / 86400, 45, "", false, "01:01"},
    {"tenths of a second", 61.3 / 86400, 47, "", false, "0101.3"},
    {"milliseconds", (43200 + 0.25) / 86400, 164, "hh:mm:ss.000", false, "12:00:00.250"},
    {"date and time", 43952.5, 22, "", false, "01/05/2020 12:00"},
    {"minutes after the hour", 43952.5 + 5.0 / 1440, 164, "m/d/yy h:mm", false, "5/1/20 12:05"},
    {"minutes before the seconds", 125.0 / 86400, 164, "m:ss", false, "2:05"},
    {"quoted letters are no date", 5, 164, "\"day\" 0", false, "day 5"},
    {"escaped letters are no date", 5, 164, "0\\d", false, "5d"},
    // plain numbers
    {"General whole", 3, 0, "", false, "3"},
    {"General fraction", 1234.5, 0, "", false, "1234.5"},
    {"General sum", 0.1 + 0.2, 0, "", false, "0.3"},
    {"General large", 1e20, 0, "", false, "1E+20"},
    {"General by name", 2.5, 164, "General", false, "2.5"},
    {"two decimals", 1234.567, 2, "", false, "1234.57"},
    {"thousands", 1234567, 3, "", false, "1,234,567"},
    {"thousands and decimals", 1234.567, 4, "", false, "1,234.57"},
    {"negative", -1234.5, 4, "", false, "-1,234.50"},
    {"negative section", -1234.5, 39, "", false, "(1,234.50)"},
    {"positive of two sections", 1234.5, 37, "", false, "1,235 "},
    {"zero section", 0, 164, "0.00;-0.00;\"none\"", false, "none"},
    {"zero padding", 42, 164, "00000", false, "00042"},
    {"optional digits", 0.5, 164, "#.##", false, ".5"},
    {"optional digits of a whole number", 5, 164, "#.##", false, "5."},
    {"required then optional", 0.567, 164, "0.0#", false, "0.57"},
    {"required then optional, short", 0.5, 164, "0.0#", false, "0.5"},
    {"scaled by a thousand", 1234567, 164, "#,##0,", false, "1,235"},
    {"with a unit", 5, 164, "0.0 \"kg\"", false, "5.0 kg"},
    {"with a currency bracket", 5, 164, "[$€-407]0.00", false, "€5.00"},
    {"with a colour", 3.14159, 164, "[Red]0.00", false, "3.14"},
    {"a negative that rounds to zero", -0.001, 1, "", false, "0"},
    // anything else is General
    {"percent", 0.25, 9, "", false, "0.25"},
    {"scientific", 12345, 11, "", false, "12345"},
    {"fraction", 1.5, 12, "", false, "1.5"},
    {"text format", 5, 49, "", false, "5"},
    {"condition", 150, 164, "[>100]0;0.0", false, "150"},
    {"unknown built-in", 7.25, 5, "", false, "7.25"},
};

} // namespace

TEST(NumberFormats, aNumberShowsThroughItsFormat)
{
    const TDateFormatGuard dates(QStringLiteral("DD/MM/YYYY"), u'/');
    for (const FormatCase &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayedText(c.value, c.id, QString::fromUtf8(c.code), c.date1904),
                  QString::fromUtf8(c.shown));
    }
}

TEST(NumberFormats, theShortDateFollowsTheProcess)
{
    const TDateFormatGuard dates(QStringLiteral("MM-DD-YYYY"), u'-');
    EXPECT_EQ(displayedText(43952, 14, QString(), false), u"05-01-2020");
}

TEST(NumberFormats, datesAreTheBuiltInDateIdsAndCodesWithDateLettersOutsideQuotes)
{
    for (const int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47})
        EXPECT_TRUE(isDateFormat(id, QString())) << id;
    for (const int id : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 23, 44, 48, 49})
        EXPECT_FALSE(isDateFormat(id, QString())) << id;
    EXPECT_TRUE(isDateFormat(164, QStringLiteral("yyyy")));
    EXPECT_TRUE(isDateFormat(164, QStringLiteral("[h]:mm")));
    EXPECT_FALSE(isDateFormat(164, QStringLiteral("General")));
    EXPECT_FALSE(isDateFormat(164, QStringLiteral("0 \"days\"")));
    EXPECT_FALSE(isDateFormat(164, QStringLiteral("[Red]0.00")));
    EXPECT_FALSE(isDateFormat(164, QStringLiteral("0\\s")));
}

TEST(NumberFormats, aDateGoesIntoAPositionalMask)
{
    const QDate date(2020, 5, 1);
    const struct
    {
        const char *mask;
        const char *text;
    } cases[] = {
        {"yyyymmdd", "20200501"},
        {"dd/mm/yyyy", "01/05/2020"},
        {"yymmdd", "200501"},
        {"d.m.yyyy", "1.5.2020"},
        {"", ""},
        {"DDMMYYYY", "DDMMYYYY"}, // only lower-case letters are the date's
    };
    for (const auto &c : cases)
        EXPECT_EQ(textInDateMask(date, QString::fromUtf8(c.mask)), QString::fromUtf8(c.text))
            << c.mask;
}
