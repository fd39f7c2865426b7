#include "foundation/uDBCommand.h"
#include "foundation/uRezuzDate.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

auto caseName = [](const auto &info) { return std::string(info.param.name); };

// ---- INSERT builder ----

class InsertBuilder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDb = QSqlDatabase::addDatabase(q("QSQLITE"), kConnection);
        fDb.setDatabaseName(q(":memory:"));
        ASSERT_TRUE(fDb.open());
        QSqlQuery create(fDb);
        ASSERT_TRUE(create.exec(q("CREATE TABLE T (A TEXT, B TEXT, C INTEGER, D TEXT)")));
        QString wide = q("CREATE TABLE W (");
        for (int i = 0; i < 12; ++i)
            wide += (i ? q(", c") : q("c")) + QString::number(i) + q(" TEXT");
        ASSERT_TRUE(create.exec(wide + q(")")));
        fCommand.resetStrings();
    }
    void TearDown() override
    {
        fDb.close();
        fDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
    }

    int rowsIn(const char *table)
    {
        QSqlQuery count(fDb);
        if (!count.exec(q("SELECT COUNT(*) FROM ") + q(table)) || !count.next())
            return -1;
        return count.value(0).toInt();
    }

    const QString kConnection = q("insertBuilderTest");
    QSqlDatabase fDb;
    TDBCommand fCommand;
};

TEST_F(InsertBuilder, writesInlineValuesAndBindsTheRest)
{
    fCommand.addStrings(q("A"), q("'x'"), false, false);
    fCommand.addStrings(q("B"), q("O'Neill"), true, true);
    fCommand.addStrings(q("C"), q("42"), false, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, B, C"));
    EXPECT_EQ(fCommand.valueStr(), q("'x', :param0, 42"));
    // The apostrophe the user typed is kept: the value is bound, never spliced.
    EXPECT_EQ(fCommand.parameters(), QStringList{q("O'Neill")});

    QSqlQuery insert(fDb);
    ASSERT_TRUE(fCommand.InsertCommand(q("T"), insert)) << fCommand.errorString().toStdString();
    EXPECT_EQ(insert.lastQuery(), q("INSERT INTO T (A, B, C) VALUES ('x', :param0, 42);"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT A, B, C, D FROM T")) && read.next());
    EXPECT_EQ(read.value(0).toString(), q("x"));
    EXPECT_EQ(read.value(1).toString(), q("O'Neill"));
    EXPECT_EQ(read.value(2).toInt(), 42);
    EXPECT_TRUE(read.value(3).isNull());
}

TEST_F(InsertBuilder, parametersKeepTheirOrderPastTen)
{
    // ":param1" and ":param10" must not be confused.
    for (int i = 0; i < 12; ++i)
        fCommand.addStrings(q("c") + QString::number(i), q("v") + QString::number(i), true, false);
    QSqlQuery insert(fDb);
    ASSERT_TRUE(fCommand.InsertCommand(q("W"), insert));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT * FROM W")) && read.next());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read.value(i).toString(), q("v") + QString::number(i)) << "column " << i;
}

TEST_F(InsertBuilder, emptyValuesLeaveTheirColumnOut)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    fCommand.addStrings(q("B"), QString(), true, false);
    fCommand.addStrings(q("C"), QString(), false, false);
    fCommand.addStrings(q("D"), q("d"), true, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, D"));
    EXPECT_EQ(fCommand.valueStr(), q(":param0, :param1"));

    QSqlQuery insert(fDb);
    ASSERT_TRUE(fCommand.InsertCommand(q("T"), insert));
    ASSERT_TRUE(insert.exec());
    QSqlQuery read(fDb);
    ASSERT_TRUE(read.exec(q("SELECT A, B, D FROM T")) && read.next());
    EXPECT_EQ(read.value(0).toString(), q("a"));
    EXPECT_TRUE(read.value(1).isNull());
    EXPECT_EQ(read.value(2).toString(), q("d"));
}

TEST_F(InsertBuilder, insertEmptiesOnlyTheParameters)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    QSqlQuery insert(fDb);
    ASSERT_TRUE(fCommand.InsertCommand(q("T"), insert));
    EXPECT_TRUE(fCommand.parameters().isEmpty());
    EXPECT_EQ(fCommand.fieldStr(), q("A"));

    // Without resetStrings the next statement carries the former fields along.
    fCommand.addStrings(q("C"), q("7"), false, false);
    EXPECT_EQ(fCommand.fieldStr(), q("A, C"));
    EXPECT_EQ(fCommand.valueStr(), q(":param0, 7"));
    fCommand.resetStrings();
    EXPECT_TRUE(fCommand.fieldStr().isEmpty());
    EXPECT_TRUE(fCommand.valueStr().isEmpty());
}

TEST_F(InsertBuilder, refusedInjectionRunsNothing)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    fCommand.addStrings(q("C"), q("1); DROP TABLE T; --"), false, false);
    QSqlQuery insert(fDb);
    EXPECT_FALSE(fCommand.InsertCommand(q("T"), insert));
    EXPECT_TRUE(fCommand.errorString().contains(q("DROP TABLE")));
    EXPECT_TRUE(fCommand.parameters().isEmpty());
    EXPECT_FALSE(insert.exec());
    EXPECT_EQ(rowsIn("T"), 0);

    // The refusal holds until the builder is reset.
    QSqlQuery again(fDb);
    EXPECT_FALSE(fCommand.InsertCommand(q("T"), again));
    fCommand.resetStrings();
    fCommand.addStrings(q("A"), q("a"), true, false);
    QSqlQuery clean(fDb);
    EXPECT_TRUE(fCommand.InsertCommand(q("T"), clean));
}

TEST_F(InsertBuilder, namesMustBeIdentifiers)
{
    fCommand.addStrings(q("A"), q("a"), true, false);
    QSqlQuery insert(fDb);
    EXPECT_FALSE(fCommand.InsertCommand(q("T (A) VALUES ('z'); --"), insert));
    EXPECT_EQ(rowsIn("T"), 0);

    fCommand.resetStrings();
    fCommand.addStrings(q("A) VALUES ('z'); --"), q("a"), true, false);
    EXPECT_FALSE(fCommand.InsertCommand(q("T"), insert));
    EXPECT_EQ(rowsIn("T"), 0);
}

struct InlineCase
{
    const char *name;
    const char *value;
    bool accepted;
};

void PrintTo(const InlineCase &c, std::ostream *os)
{
    *os << c.name;
}

const InlineCase kInline[] = {
    {"integer", "12", true},
    {"negative", "-1", true},
    {"decimal", "1.5", true},
    {"quotedText", "'x'", true},
    {"doubledApostrophe", "'O''Neill'", true},
    {"emptyLiteral", "''", true},
    {"bareApostrophe", "O'Neill", false},
    {"unquotedWord", "abc", false},
    {"literalThenMore", "'x', 'y'", false},
    {"closedEarly", "'x'); DROP TABLE T; --'", false},
    {"numberThenCondition", "1 OR 1=1", false},
    {"commentAfterNumber", "1--", false},
};

class InlineValue : public ::testing::TestWithParam<InlineCase>
{
};

TEST_P(InlineValue, onlyNumbersAndOneCompleteLiteral)
{
    EXPECT_EQ(isSqlInlineValue(q(GetParam().value)), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Values, InlineValue, ::testing::ValuesIn(kInline), caseName);

TEST(InsertBuilderGlobal, oneSharedInstance)
{
    EXPECT_EQ(&dbCommand(), &dbCommand());
}

// ---- GEDCOM lines ----

struct GedLineCase
{
    const char *name;
    const char *previous; // a line decoded first, or nullptr
    const char *line;
    bool ok;
    int level;
    const char *xRef;
    const char *tag;
    const char *value;
    bool continuation;
    int lineNum;
};

void PrintTo(const GedLineCase &c, std::ostream *os)
{
    *os << c.name;
}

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
    ASSERT_TRUE(record.decode(q("1 SEX M")));
    EXPECT_EQ(record.lineNum, 0);
    EXPECT_FALSE(record.continuationLine);
}

TEST(GedcomText, stripEndsNeverReadsPastTheText)
{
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
    TDateFormatGuard guard(q("DD/MM/YYYY"), QLatin1Char('/'));
    EXPECT_EQ(gedcomDateToText(q(GetParam().gedcom)), q(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Dates, GedcomDate, ::testing::ValuesIn(kGedDates), caseName);

TEST(GedcomDateSeparator, followsTheProcessWideSeparator)
{
    TDateFormatGuard guard(q("DD.MM.YYYY"), QLatin1Char('.'));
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
