/*
 * Runs one fixed moment through formatDateTime with a table of format texts and compares the
 * results exactly. The parts of the moment all differ, so a mix-up between two of them shows.
 */
#include "foundation/uDateTimeFormat.h"
#include "foundation/uRezuzDate.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char *name;
    const char *format;
    const char *expected;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateTimeFormat : public ::testing::TestWithParam<FormatCase>
{
};

// Friday 5 March 2027, 07:08:09.045.
TEST_P(DateTimeFormat, FormatsTheMoment)
{
    // A slash in a format stands for the process-wide separator, set to a dash here so that a
    // slash merely copied would fail.
    TDateFormatGuard guard(QStringLiteral("DD/MM/YYYY"), QLatin1Char('-'));
    const QDateTime moment(QDate(2027, 3, 5), QTime(7, 8, 9, 45));
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatDateTime(QString::fromUtf8(c.format), moment), QString::fromUtf8(c.expected));
}

// After an hour mm means minutes, otherwise the month: "hh:mm" gives 07:08, "dd mm yy" gives 05 03
// 27. Quoted letters are copied, so "h"h gives h7.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DateTimeFormat,
    ::testing::Values(
        FormatCase{"save_default", "yyyymmddHHmmss", "20270305070809"},
        FormatCase{"minutes_after_hour_past_separator", "hh:mm", "07:08"},
        FormatCase{"month_after_other_letters", "dd mm yy", "05 03 27"},
        FormatCase{"unpadded", "d m h n s z", "5 3 7 8 9 45"},
        FormatCase{"names", "ddd dddd mmm mmmm", "Fri Friday Mar March"},
        FormatCase{"date_separator_and_quotes", "yyyy/mm/dd 'at' \"h\"h", "2027-03-05 at h7"},
        FormatCase{"milliseconds_padded", "zzz", "045"},
        FormatCase{"other_characters_kept", "yyyy_#!x", "2027_#!x"},
        FormatCase{"empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
