/*
 * Checks joining a list into one delimited text and splitting such a text back into its items. One
 * table of cases drives both directions: the first parameterised test joins the items, the second
 * splits the expected text, so a new row must hold both ways. Texts that joining does not produce
 * can't go in the table and have a test of their own.
 */
#include "foundation/uDelimitedText.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

struct DelimitedCase
{
    const char *name;
    QStringList items;
    // Only the first character is used, through at(0), so neither this nor quote may be empty.
    const char *delimiter;
    const char *quote;
    const char *expected;
};

void PrintTo(const DelimitedCase &c, std::ostream *os)
{
    *os << c.name;
}

class DelimitedText : public ::testing::TestWithParam<DelimitedCase>
{
};

TEST_P(DelimitedText, JoinsAndQuotesByTheRule)
{
    const DelimitedCase &c = GetParam();
    EXPECT_EQ(delimitedText(c.items, q(c.delimiter).at(0), q(c.quote).at(0)), q(c.expected));
}

TEST_P(DelimitedText, ReadsBackTheItemsItJoined)
{
    const DelimitedCase &c = GetParam();
    EXPECT_EQ(delimitedItems(q(c.expected), q(c.delimiter).at(0), q(c.quote).at(0)), c.items);
}

// An empty list gives an empty text, but a single empty item gives a pair of quotes; without them,
// splitting could not tell the two apart. Between other items an empty one needs no quotes, as in
// a,,b.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DelimitedText,
    ::testing::Values(
        DelimitedCase{"empty_list", {}, ",", "\"", ""},
        DelimitedCase{"one_empty_item", {q("")}, ",", "\"", "\"\""},
        DelimitedCase{"empty_items_among_others", {q("a"), q(""), q("b")}, ",", "\"", "a,,b"},
        DelimitedCase{"plain_items", {q("12"), q("Smith")}, ",", "\"", "12,Smith"},
        DelimitedCase{"blank_quotes", {q("Mary Ann"), q("x")}, ",", "\"", "\"Mary Ann\",x"},
        DelimitedCase{"delimiter_quotes", {q("a,b")}, ",", "\"", "\"a,b\""},
        DelimitedCase{"quote_doubled", {q("say \"hi\"")}, ",", "\"", "\"say \"\"hi\"\"\""},
        DelimitedCase{
            "tab_and_line_break_quote", {q("a\tb"), q("c\r\nd")}, ",", "\"", "\"a\tb\",\"c\r\nd\""},
        DelimitedCase{"not_sign_delimiter", {q("A¬B"), q("C")}, "¬", "\"", "\"A¬B\"¬C"},
        DelimitedCase{"own_quote_character", {q("x y"), q("z")}, ",", "¬", "¬x y¬,z"}),
    [](const auto &info) { return std::string(info.param.name); });

// Texts no join writes: an unclosed quote runs to the end, text after a closing quote belongs to
// its item, and a delimiter at the end leaves an empty last item.
TEST(DelimitedItems, ReadsTextsNoJoinWrites)
{
    const QChar not_ = QChar(0x00AC);
    EXPECT_EQ(delimitedItems(q("¬open,ended"), QLatin1Char(','), not_), QStringList{q("open,ended")});
    EXPECT_EQ(delimitedItems(q("¬a¬b,c"), QLatin1Char(','), not_), (QStringList{q("ab"), q("c")}));
    EXPECT_EQ(delimitedItems(q("a,b,"), QLatin1Char(','), not_), (QStringList{q("a"), q("b"), q("")}));
}

} // namespace
