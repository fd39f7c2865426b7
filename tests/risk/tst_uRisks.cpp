#include "risk/uRisks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> tags(const TAnalysisTags &table)
{
    std::vector<int> found;
    for (const TAnalysisTag &row : table.rows())
        found.push_back(row.tag);
    return found;
}

const std::vector<int> kBuiltIn = {
    301, 302, 304, 305, 351, 352, 353, 354, 355, 356, 401, 713, 714, 929, 930, 931};

} // namespace

TEST(AnalysisTags, theBuiltInAnalysesStandInTagOrder)
{
    TFreshInstance<TAnalysisTags> table;
    EXPECT_EQ(tags(*table), kBuiltIn);
    ASSERT_GE(findAnalysisTag(401), 0);
    EXPECT_EQ(table->rows()[std::size_t(findAnalysisTag(401))].ID,
              QStringLiteral("Melanoma (not uveal)"));
    EXPECT_EQ(findAnalysisTag(301), 0);
    EXPECT_EQ(findAnalysisTag(931), 15);
    EXPECT_EQ(findAnalysisTag(300), -1);
}

TEST(AnalysisTags, anAddedTagKeepsTheOrderAndAListedOneChangesNothing)
{
    const struct
    {
        const char *name;
        int tag;
        int position; // where the tag stands afterwards
        int count;
    } cases[] = {
        {"Renal cancer", 500, 11, 17},  // between 401 and 713
        {"Later cancer", 1000, 16, 17}, // past every other: the end
        {"Early cancer", 1, 0, 17},     // before every other
        {"Breast again", 301, 0, 16},   // listed: the name stays
    };
    for (const auto &c : cases) {
        TFreshInstance<TAnalysisTags> table;
        addAnalysisTag(QLatin1String(c.name), c.tag);
        EXPECT_EQ(int(table->rows().size()), c.count) << c.name;
        EXPECT_EQ(findAnalysisTag(c.tag), c.position) << c.name;
        const std::vector<int> now = tags(*table);
        EXPECT_TRUE(std::is_sorted(now.begin(), now.end())) << c.name;
    }
    TFreshInstance<TAnalysisTags> table;
    addAnalysisTag(QStringLiteral("Breast again"), 301);
    EXPECT_EQ(table->rows().front().ID, QStringLiteral("Breast cancer"));
}

TEST(AnalysisDiseaseList, rowsTakeTheTablesNameAndUnknownTagsAddNothing)
{
    TFreshInstance<TAnalysisTags> table;
    TFreshInstance<TAnalysisDiseaseListRecs> list;
    EXPECT_TRUE(analysisDiseaseList().recs.empty());
    analysisDiseaseList().Add(QStringLiteral("Manchester score"), 301);
    analysisDiseaseList().Add(QStringLiteral("Manchester score"), 999);
    analysisDiseaseList().Add(QStringLiteral("Manchester score"), 301);
    addAnalysisTag(QStringLiteral("Renal cancer"), 500);
    analysisDiseaseList().Add(QStringLiteral("Other model"), 500);
    ASSERT_EQ(list->recs.size(), 3u);
    EXPECT_EQ(list->recs[0].Analysis, QStringLiteral("Manchester score"));
    EXPECT_EQ(list->recs[0].Tag, 301);
    EXPECT_EQ(list->recs[0].Name, QStringLiteral("Breast cancer"));
    EXPECT_EQ(list->recs[1].Tag, 301); // the same pair twice
    EXPECT_EQ(list->recs[2].Name, QStringLiteral("Renal cancer"));
    list->Clear();
    EXPECT_TRUE(analysisDiseaseList().recs.empty());
}
