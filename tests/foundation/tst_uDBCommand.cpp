/*
 * Tests the GEDCOM helpers: decoding lines into a TGedRecord, turning GEDCOM dates into the
 * program's date text, writing dates as GEDCOM, and mapping sexes to words and back. Tables drive
 * the line decoding and the date reading. A TGedRecord keeps state from one line to the next, so
 * some rows decode a former line first. The date text uses a process-wide separator, which the
 * tests set through a TDateFormatGuard.
 */
#include "foundation/uDBCommand.h"
#include "foundation/uRezuzDate.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Generic, so that one lambda names the rows of both tables. GoogleTest needs these names unique
// within a table and made of letters, digits and underscores.
auto caseName = [](const auto &info) { return std::string(info.param.name); };

// ---- GEDCOM lines ----

struct GedLineCase
{
    const char *name;
    const char *previous; // a line decoded first, or nullptr
    const char *line;
    bool ok;
    int level;
    const char *xRef;
    // On a continuation line this is the tag of the line being continued, not CONT.
    const char *tag;
    const char *value;
    bool continuation;
    // Continuation lines since the last line with a tag of its own; 0 on that line itself.
    int lineNum;
};

void PrintTo(const GedLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// In rows with ok false the columns after it are fillers, as the test returns before comparing
// them.
const GedLineCase kGedLines[] = {
    {"recordWithXRef", nullptr, "0 @I12@ INDI", true, 0, "I12", "INDI", "", false, 0},
    {"dateValue", nullptr, "2 DATE 15 JUN 1960", true, 2, "", "DATE", "15 JUN 1960", false, 0},
    {"tagOnly", nullptr, "0 TRLR", true, 0, "", "TRLR", "", false, 0},
    {"blanksTrimmed",
     nullptr,
     "  1 NAME  Ann /Smith/  ",
     true,
     1,
     "",
     "NAME",
     "Ann /Smith/",
     false,
     0},
    {"pointerValue", nullptr, "1 FAMC @F3@", true, 1, "", "FAMC", "@F3@", false, 0},
    {"continuationKeepsTag",
     "1 NOTE first",
     "2 CONT more text",
     true,
     2,
     "",
     "NOTE",
     "more text",
     true,
     1},
    {"xRefKeptOnSubLines", "0 @I7@ INDI", "1 SEX F", true, 1, "I7", "SEX", "F", false, 0},
    {"noBlank", nullptr, "0HEAD", false, 0, "", "", "", false, 0},
    {"levelNotANumber", nullptr, "X NAME Ann", false, 0, "", "", "", false, 0},
    {"loneAtSign", nullptr, "0 @I12 INDI", false, 0, "", "", "", false, 0},
    {"atSignOnly", nullptr, "0 @", false, 0, "", "", "", false, 0},
    {"emptyLine", nullptr, "", false, 0, "", "", "", false, 0},
    {"blanksOnly", nullptr, "    ", false, 0, "", "", "", false, 0},
};

class GedLine : public ::testing::TestWithParam<GedLineCase>
{
};

TEST_P(GedLine, decodes)
{
    const GedLineCase &c = GetParam();
    TGedRecord record;
    // The former line goes into the same record because parts of it carry over: "1 SEX F" after "0
    // @I7@ INDI" still has the xRef I7.
    if (c.previous) {
        ASSERT_TRUE(record.decode(q(c.previous)));
    }
    EXPECT_EQ(record.decode(q(c.line)), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(record.level, c.level);
    EXPECT_EQ(record.xRef, q(c.xRef));
    EXPECT_EQ(record.tag, q(c.tag));
    EXPECT_EQ(record.value, q(c.value));
    EXPECT_EQ(record.continuationLine, c.continuation);
    EXPECT_EQ(record.lineNum, c.lineNum);
}

INSTANTIATE_TEST_SUITE_P(Lines, GedLine, ::testing::ValuesIn(kGedLines), caseName);

TEST(GedRecord, malformedLineChangesNothing)
{
    TGedRecord record;
    ASSERT_TRUE(record.decode(q("1 NOTE text")));
    ASSERT_TRUE(record.decode(q("2 CONT more")));
    // Two kinds of refusal, a level that is no number and an at sign without its partner. The
    // record must still hold the CONT line before them, with no field half overwritten.
    EXPECT_FALSE(record.decode(q("x CONT again")));
    EXPECT_FALSE(record.decode(q("2 @broken")));
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(record.tag, q("NOTE"));
    EXPECT_EQ(record.value, q("more"));
    EXPECT_EQ(record.lineNum, 1);
}

TEST(GedRecord, continuationLinesCountUpThenReset)
{
    TGedRecord record;
    for (const char *line : {"1 NOTE a", "2 CONT b", "2 CONT c"})
        ASSERT_TRUE(record.decode(q(line)));
    EXPECT_EQ(record.lineNum, 2);
    EXPECT_EQ(record.tag, q("NOTE"));
    // A line with its own tag ends the continuation and starts the count over.
    ASSERT_TRUE(record.decode(q("1 SEX M")));
    EXPECT_EQ(record.lineNum, 0);
    EXPECT_FALSE(record.continuationLine);
}

TEST(GedcomText, stripEndsNeverReadsPastTheText)
{
    // One character goes from each end; a text of fewer than two characters gives an empty one.
    EXPECT_EQ(stripEnds(q("@I12@")), q("I12"));
    EXPECT_EQ(stripEnds(q("@@")), QString());
    EXPECT_EQ(stripEnds(q("@")), QString());
    EXPECT_EQ(stripEnds(QString()), QString());
}

struct GedDateCase
{
    const char *name;
    const char *gedcom;
    const char *text;
};

void PrintTo(const GedDateCase &c, std::ostream *os)
{
    *os << c.name;
}

// A month name becomes its number, in capitals or small letters, and a missing day or month is
// filled with 1. A word that is no month stays as it is, so "ABT 1960" gives 1/ABT/1960. Two
// numbers get no filler: "15 1960" gives 15/1960.
const GedDateCase kGedDates[] = {
    {"dayMonthYear", "15 JUN 1960", "15/6/1960"},
    {"monthYear", "JUN 1960", "1/6/1960"},
    {"yearAlone", "1960", "1/1/1960"},
    {"notAMonth", "ABT 1960", "1/ABT/1960"},
    {"lowerCaseMonth", "3 dec 2001", "3/12/2001"},
    {"unknown", "? 1960", ""},
    {"empty", "", ""},
    {"blanksOnly", "   ", ""},
    {"dayAndYear", "15 1960", "15/1960"},
};

class GedcomDate : public ::testing::TestWithParam<GedDateCase>
{
};

TEST_P(GedcomDate, becomesTheProgramsDateText)
{
    // Pins the process-wide separator to the slash that the table's texts are written with.
    TDateFormatGuard guard(q("DD/MM/YYYY"), QLatin1Char('/'));
    EXPECT_EQ(gedcomDateToText(q(GetParam().gedcom)), q(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Dates, GedcomDate, ::testing::ValuesIn(kGedDates), caseName);

TEST(GedcomDateSeparator, followsTheProcessWideSeparator)
{
    TDateFormatGuard guard(q("DD.MM.YYYY"), QLatin1Char('.'));
    // Only the separator follows the format: the month is 6, without the leading zero that MM
    // might suggest.
    EXPECT_EQ(gedcomDateToText(q("15 JUN 1960")), q("15.6.1960"));
}

TEST(GedcomWriter, datesWithoutLeadingZeros)
{
    EXPECT_EQ(dateToGedcom(QDate(1960, 6, 15)), q("15 Jun 1960"));
    EXPECT_EQ(dateToGedcom(QDate(2001, 1, 5)), q("5 Jan 2001"));
    EXPECT_EQ(dateToGedcom(qDateToDateTime(QDate(1999, 12, 31))), q("31 Dec 1999"));
}

TEST(GedcomWriter, partialDatesWriteTheirKnownParts)
{
    TRezuzDate date;
    EXPECT_EQ(rezuzDateToGedcom(date), QString());

    date.setAsDateTime(QDate(1960, 6, 15));
    EXPECT_EQ(rezuzDateToGedcom(date), q("15 Jun 1960"));
    // The date stays 15 June 1960 and only the marks change what is written: dcNoDay drops the
    // day, dcNoMonth beside it the month too, and dcDay alone drops nothing. Each call replaces
    // the former marks, or the last text would still be the bare year.
    date.setCertainty({dcNoDay});
    EXPECT_EQ(rezuzDateToGedcom(date), q("Jun 1960"));
    date.setCertainty({dcNoDay, dcNoMonth});
    EXPECT_EQ(rezuzDateToGedcom(date), q("1960"));
    date.setCertainty({dcDay});
    EXPECT_EQ(rezuzDateToGedcom(date), q("15 Jun 1960"));

    // Emptied by the parser: no marks, day 0, and nothing to write.
    date.setAsString(QString());
    ASSERT_TRUE(date.isNull());
    EXPECT_EQ(rezuzDateToGedcom(date), QString());
}

TEST(GedcomSex, textsBothWays)
{
    EXPECT_EQ(sexToText(male), q("Male"));
    EXPECT_EQ(sexToText(female), q("Female"));
    EXPECT_EQ(sexToText(sexUnknown), q("Unknown"));
    EXPECT_EQ(sexToText(sexAmbiguous), q("sex ambiguous"));

    // Reading takes single letters as well as words. A text it does not know, such as "x" or an
    // empty one, becomes sexUnknown and not a failure.
    EXPECT_EQ(textToSex(q("M")), male);
    EXPECT_EQ(textToSex(q("female")), female);
    EXPECT_EQ(textToSex(q("ambiguous")), sexAmbiguous);
    EXPECT_EQ(textToSex(q("U")), sexUnknown);
    EXPECT_EQ(textToSex(q("x")), sexUnknown);
    EXPECT_EQ(textToSex(QString()), sexUnknown);
    for (eSexes sex : {male, female, sexUnknown})
        EXPECT_EQ(textToSex(sexToText(sex)), sex);
}

} // namespace
