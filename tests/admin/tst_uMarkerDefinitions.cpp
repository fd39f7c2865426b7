/*
 * These tests cover converting a chromosome between its text, a set number from 1 and an index
 * from 0, and turning pasted text into markers. For a paste, an answer such as "1,4,3" gives the
 * column positions, the text is split into lines, and each line is read with those columns into a
 * marker or into nothing. Positions count from 1, and -1 stands for a column that is not there.
 */
#include "admin/uMarkerDefinitions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(MarkerChromosomes, textSetNumberAndIndexAreOneChromosome)
{
    struct TCase
    {
        QString text;
        int setNumber;
        int index;
    };
    // The index is one less than the set number, and X and Y carry on after 22 as 23 and 24.
    const std::vector<TCase> cases = {
        {QStringLiteral("1"), 1, 0},
        {QStringLiteral("17"), 17, 16},
        {QStringLiteral("22"), 22, 21},
        {QStringLiteral("X"), 23, 22},
        {QStringLiteral("Y"), 24, 23},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto byText = TChromosome::fromText(c.text);
        // The result is dereferenced below, so an unrecognised text has to end the test here.
        ASSERT_TRUE(byText);
        EXPECT_EQ(byText->setNumber(), c.setNumber);
        EXPECT_EQ(byText->index(), c.index);
        EXPECT_EQ(TChromosome::fromSetNumber(c.setNumber)->text(), c.text);
        EXPECT_EQ(TChromosome::fromIndex(c.index)->text(), c.text);
    }
    EXPECT_EQ(TChromosome::texts().size(), 24);
    EXPECT_EQ(TChromosome::texts().at(22), QStringLiteral("X"));
}

TEST(MarkerChromosomes, theSettingMayNameASetAfterItsChromosome)
{
    // The part before the first hyphen names the chromosome: "13-Set-2" is read as 13, which has
    // index 12.
    EXPECT_EQ(TChromosome::fromText(QStringLiteral("X-BRCA panel"))->index(), 22);
    EXPECT_EQ(TChromosome::fromText(QStringLiteral("13-Set-2"))->index(), 12);
    // The match is exact: leading zeros, small letters, numbers past 22 and a hyphen with nothing
    // in front are refused.
    for (const char *text : {"", "0", "23", "07", "x", "Z", "-X", "1.5"})
        EXPECT_FALSE(TChromosome::fromText(QLatin1String(text))) << text;
    EXPECT_FALSE(TChromosome::fromSetNumber(0));
    EXPECT_FALSE(TChromosome::fromSetNumber(25));
    EXPECT_FALSE(TChromosome::fromIndex(-1));
}

TEST(MarkerPaste, columnsAnswerIsThreePositionsOrOneMessage)
{
    struct TCase
    {
        QString answer;
        TMarkerColumns columns;
        QString fault;
        QString content;
    };
    // An empty item still counts towards the three, so "1,,3" fails as not numeric and not for its
    // length. Only a wrong number of items brings the example text in `content`.
    const std::vector<TCase> cases = {
        {QStringLiteral("1,4,3"), {1, 4, 3}, {}, {}},
        {QStringLiteral(" 2, -1 ,-1"), {2, -1, -1}, {}, {}},
        {QStringLiteral("1,2"),
         {},
         QStringLiteral("There must be three items in the list."),
         QStringLiteral("E.G. 2,5,3")},
        {QStringLiteral("1,2,3,4"),
         {},
         QStringLiteral("There must be three items in the list."),
         QStringLiteral("E.G. 2,5,3")},
        {QStringLiteral("1,b,3"), {}, QStringLiteral("The value is not numeric - b"), {}},
        {QStringLiteral("1,,3"), {}, QStringLiteral("The value is not numeric - "), {}},
        {QStringLiteral("0,2,3"), {}, QStringLiteral("The value is not a column position - 0"), {}},
        {QStringLiteral("1,2,-2"),
         {},
         QStringLiteral("The value is not a column position - -2"),
         {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        const TMarkerColumnsAnswer read = readMarkerColumns(c.answer);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.content, c.content);
        // After a fault the columns carry no promise, so they are compared only for accepted
        // answers.
        if (c.fault.isEmpty()) {
            EXPECT_EQ(read.columns, c.columns);
        }
    }
}

TEST(MarkerPaste, eachLineGivesItsColumnsOrDefaults)
{
    struct TCase
    {
        const char *what;
        QString line;
        TMarkerColumns columns;
        std::optional<TMarkerDefinition> marker;
    };
    const auto def = [](const char *name, const char *alleles, const char *rank) {
        return std::optional(
            TMarkerDefinition{QLatin1String(name), QLatin1String(alleles), QLatin1String(rank)});
    };
    // The columns stand for name, alleles and rank, in that order: {2, 4, 3} takes "D1S1", "12"
    // and "9" from the first line. A number that is missing or not wholly numeric becomes "0", so
    // "2b" is not read as 2. A line that does not reach the name column gives no marker, while a
    // name column that is there but empty gives one with an empty name.
    const std::vector<TCase> cases = {
        {"columns in any order",
         QStringLiteral("x\tD1S1\t9\t12"),
         {2, 4, 3},
         def("D1S1", "12", "9")},
        {"no numbers", QStringLiteral("D1S2"), {1, -1, -1}, def("D1S2", "0", "0")},
        {"a line too short for the numbers",
         QStringLiteral("D1S3\t5"),
         {1, 2, 3},
         def("D1S3", "5", "0")},
        {"an empty name column", QStringLiteral("\t4\t2"), {1, 2, 3}, def("", "4", "2")},
        {"a line too short for the name", QStringLiteral("D1S4\t4"), {3, 2, 1}, std::nullopt},
        {"no name column", QStringLiteral("D1S5\t4"), {-1, 2, 1}, std::nullopt},
        {"numbers that are not numbers are 0",
         QStringLiteral("D1S6\tmany\t2b"),
         {1, 2, 3},
         def("D1S6", "0", "0")},
        {"blanks round a number", QStringLiteral("D1S7\t 3 \t4"), {1, 2, 3}, def("D1S7", "3", "4")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(pastedMarker(c.line, c.columns), c.marker) << c.what;
}

TEST(MarkerPaste, linesSplitAtEitherBreakWithoutBlankOnes)
{
    // A heading row is kept like any other line; the line of two blanks is dropped along with the
    // empty one.
    EXPECT_EQ(
        pastedMarkerLines(QStringLiteral("Name\tN\r\nD1S1\t3\nD1S2\t4\r\n\r\n  \n")),
        QStringList(
            {QStringLiteral("Name\tN"), QStringLiteral("D1S1\t3"), QStringLiteral("D1S2\t4")}));
    EXPECT_TRUE(pastedMarkerLines(QString()).isEmpty());
    // The empty item between the two adjoining tabs counts too: three tabs make four items.
    EXPECT_EQ(pastedItemCount(QStringLiteral("a\tb\t\tc")), 4);
}
