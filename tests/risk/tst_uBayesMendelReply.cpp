#include "TFamilyHistoryChecks.h"
#include "risk/uBayesMendelReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace familyhistorychecks;

/** A reply document and the result lines the window shows of it. */
struct TReplyCase
{
    const char *file;
    const char *version;
    std::vector<const char *> lines;
    bool readingFails; // the lines before the failure stay
};

// Carrier lines put each value in twelve columns after two blanks; risk lines the age in eight,
// then each risk in twelve after three blanks. Every model but one with an error (or, for
// Tyrer-Cuzick and CCRAT, without risk rows) closes with empty lines.
const TReplyCase kReplies[] = {
    {"reply_brcapro_with_messages.xml",
     "2.1-4",
     {"BrCaPro Breast|Ovarian calculation",
      "Messages:",
      "Family checked",
      " Carrier probabilities",
      "  Overall       BRCA1         BRCA2         Both",
      "  0.1234        0.0800        0.0400        0.0010      ",
      "Cancer risks",
      "     Age   Breast         Ovarian",
      "      40   0.012          0.003       ",
      "     100   0.25           0.08        ",
      ""},
     false},
    {"reply_brcapro_error_then_mmrpro.xml",
     "2.1-4",
     {"BrCaPro Breast|Ovarian calculation",
      "Error message:",
      "Too few relatives",
      "MMRPro HNPPC calculation",
      " Carrier probabilities",
      "  Overall       MLH1          MSH2          MSH6",
      "  0.03          0.01          0.015         0.005       ",
      "Cancer risks",
      "     Age   Colon          Endometrium",
      "      50   0.06           0.04        ",
      "",
      ""},
     false},
    {"reply_pancpro_and_melapro.xml",
     "2.1-4",
     {"PancPro results",
      " Carrier probability",
      "  Pancreas",
      "  0.002       ",
      "Cancer risks",
      "     Age   Pancreas",
      "      60   0.011       ",
      "",
      "",
      "MelaPRO melanoma calculation",
      " Carrier probability",
      "  Melanoma",
      "  0.0007      ",
      "Cancer risks",
      "     Age   Melanoma",
      "      70   0.02        ",
      "      80   0.031       ",
      "",
      ""},
     false},
    {"reply_tyrer_cuzick_without_rows.xml",
     "8",
     {"Tyrer-Cuzick Breast|Ovarian calculation", "Messages:", "No age given"},
     false},
    {"reply_tyrer_cuzick_with_error_and_rows.xml",
     "8",
     {"Tyrer-Cuzick Breast|Ovarian calculation",
      "Error message:",
      "Height missing",
      " Carrier probability",
      "  Overall       BRCA1         BRCA2",
      "  0.1           0.06          0.04        ",
      "Cancer risks",
      "     Age   Breast         Population",
      "      85   0.21           0.11        ",
      "",
      ""},
     false},
    {"reply_ccrat_without_carrier_table.xml",
     "1",
     {"CCRAT colorectal calculation",
      " Cancer risks",
      "     Age   Colorectal",
      "      55   0.009       ",
      "",
      ""},
     false},
    {"reply_ccrat_without_rows.xml", "1", {"CCRAT colorectal calculation"}, false},
    {"reply_unknown_model_skipped_but_gives_the_version.xml",
     "9.9",
     {"PancPro results", "Cancer risks", "     Age   Pancreas", "      60   0.011       ", "", ""},
     false},
    {"reply_brcapro_empty_tables.xml",
     "2",
     {"BrCaPro Breast|Ovarian calculation",
      "Cancer risks",
      "     Age   Breast         Ovarian",
      ""},
     false},
    {"reply_non_integer_age_keeps_the_lines_before.xml",
     "2",
     {"MelaPRO melanoma calculation",
      "Cancer risks",
      "     Age   Melanoma",
      "      70   0.02        "},
     true},
    {"reply_empty_method_list.xml", "", {}, false},
    {"reply_without_risk.xml", "", {}, false},
};

class BayesMendelReplyLines : public ::testing::TestWithParam<TReplyCase>
{
};

TEST_P(BayesMendelReplyLines, replyGivesTheModelsLines)
{
    const TReplyCase &c = GetParam();
    const QByteArray bytes = readData(QStringLiteral("bayesmendel/") + QString::fromLatin1(c.file));
    ASSERT_FALSE(bytes.isEmpty());
    if (!c.readingFails) {
        EXPECT_EQ(schemaErrors(bytes), QString());
    }

    const TBayesMendelReply reply = readBayesMendelReply(bytes);
    QStringList expected;
    for (const char *line : c.lines)
        expected << QString::fromLatin1(line);
    EXPECT_EQ(reply.lines, expected);
    EXPECT_EQ(reply.version, QString::fromLatin1(c.version));
    EXPECT_EQ(reply.error.isEmpty(), !c.readingFails) << reply.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures,
                         BayesMendelReplyLines,
                         ::testing::ValuesIn(kReplies),
                         [](const ::testing::TestParamInfo<TReplyCase> &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(BayesMendelReply, anAnswerThatIsNoDocumentGivesTheReadingErrorAndNoLines)
{
    for (const QByteArray &answer : {QByteArray("VALID"),
                                     QByteArray("<FamilyHistory><risk>"),
                                     QByteArray("<Other/>"),
                                     QByteArray()}) {
        const TBayesMendelReply reply = readBayesMendelReply(answer);
        EXPECT_TRUE(reply.lines.isEmpty()) << answer.constData();
        EXPECT_FALSE(reply.error.isEmpty()) << answer.constData();
    }
}

} // namespace
