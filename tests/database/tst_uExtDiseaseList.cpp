/*
 * Fills a TExtDiseaseList by hand and checks which records can be seen with and without a filter.
 * Record numbers count the visible rows, so the same number can mean another row once the filter
 * changes.
 */
#include "database/uExtDiseaseList.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const TExtDiseaseList &list)
{
    QStringList all;
    for (int record = 0; record < list.recordCount(); ++record)
        all << list.value(record, 0).toString();
    return all;
}

} // namespace

TEST(ExtDiseaseList, theFilterKeepsNamesContainingTheTextInAnyCaseUntilCleared)
{
    TExtDiseaseList list;
    list.setData({QStringLiteral("Name"), QStringLiteral("ICD10")},
                 {{QStringLiteral("Breast cancer"), QStringLiteral("C50")},
                  {QVariant(), QStringLiteral("C18")},
                  {QStringLiteral("Cancer of the colon")},
                  {QStringLiteral("Melanoma"), QVariant()}});
    EXPECT_EQ(list.recordCount(), 4);
    EXPECT_TRUE(list.value(1, 0).isNull());
    EXPECT_TRUE(list.value(2, 1).isNull()); // a short row
    // A record past the end gives a null value, just as a missing cell does.
    EXPECT_TRUE(list.value(9, 0).isNull());

    list.setFilter(QStringLiteral("CANCER"));
    EXPECT_TRUE(list.isFiltered());
    // The row with the null name is left out, as it contains no text to match.
    EXPECT_EQ(
        names(list),
        QStringList({QStringLiteral("Breast cancer"), QStringLiteral("Cancer of the colon")}));
    EXPECT_EQ(list.value(0, 1).toString(), QStringLiteral("C50"));
    list.setFilter(QStringLiteral("zzz"));
    EXPECT_EQ(list.recordCount(), 0);
    list.clearFilter();
    EXPECT_FALSE(list.isFiltered());
    EXPECT_EQ(list.recordCount(), 4);

    // This filter would hide Other, so seeing that name afterwards proves that setData drops the
    // filter.
    list.setFilter(QStringLiteral("mel"));
    list.setData({QStringLiteral("Name")}, {{QStringLiteral("Other")}});
    EXPECT_FALSE(list.isFiltered());
    EXPECT_EQ(names(list), QStringList{QStringLiteral("Other")});
}
