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

} // namespace
