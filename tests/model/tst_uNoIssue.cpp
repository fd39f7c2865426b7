/*
 * Exercises a TNoIssueRelationshipList, an ordered list of partner number pairs with a partnership
 * type, through adding, deleting, clearing and reading by index. The fixture fills the list with
 * three couples, a test then changes it, and entries() copies what is left into tuples so that one
 * comparison covers content and order together.
 */
#include "model/uNoIssueRelationships.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using TEntry = std::tuple<int, int, ePartnershipTypes>;

std::vector<TEntry> entries(const TNoIssueRelationshipList &list)
{
    std::vector<TEntry> result;
    // A null answer would be dereferenced here, so this walk depends on a non-null entry for the
    // indexes 0 to Count() - 1.
    for (int i = 0; i < list.Count(); ++i) {
        const TNoIssueRelationship *r = list.getRelationship(i);
        result.emplace_back(r->partner1(), r->partner2(), r->fRelationshipType);
    }
    return result;
}

class NoIssueList : public ::testing::Test
{
protected:
    NoIssueList()
    {
        fList.Add(0, 1, ptNormal);
        fList.Add(2, 3, ptNormal);
        fList.Add(4, 5, ptDivorced);
    }

    TNoIssueRelationshipList fList;
};

TEST(NoIssueListEmpty, newListIsEmptyAndAnswersNoEntry)
{
    TNoIssueRelationshipList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.getNumInList(), 0);
    EXPECT_EQ(list.getRelationship(0), nullptr);
}

TEST_F(NoIssueList, keepsEntriesInInsertionOrderAsGiven)
{
    // The man given first stays first: the list does not reorder a couple.
    fList.Add(7, 6, ptSeparated);
    EXPECT_EQ(entries(fList),
              (std::vector<TEntry>{
                  {0, 1, ptNormal}, {2, 3, ptNormal}, {4, 5, ptDivorced}, {7, 6, ptSeparated}}));
}

TEST_F(NoIssueList, indexOutsideTheListAnswersNoEntry)
{
    // With the three couples of the fixture Count() is 3, one past the last index, 2.
    EXPECT_EQ(fList.getRelationship(fList.Count()), nullptr);
    EXPECT_EQ(fList.getRelationship(-1), nullptr);
    ASSERT_NE(fList.getRelationship(fList.Count() - 1), nullptr);
    EXPECT_EQ(fList.getRelationship(fList.Count() - 1)->partner1(), 4);
}

TEST_F(NoIssueList, deletingAnAbsentCoupleChangesNothing)
{
    const auto before = entries(fList);
    fList.Delete(8, 9);
    fList.Delete(1, 0); // a stored couple named the other way round is not the same entry
    EXPECT_EQ(entries(fList), before);
}

TEST_F(NoIssueList, deletingFromTheMiddleKeepsTheOrderOfTheRest)
{
    fList.Delete(2, 3);
    EXPECT_EQ(entries(fList), (std::vector<TEntry>{{0, 1, ptNormal}, {4, 5, ptDivorced}}));
}

TEST_F(NoIssueList, duplicatesAreKeptAndDeleteRemovesOnlyTheFirst)
{
    // The couple is stored a second time with another type, at index 3. Delete names a couple
    // without its type, so the first match in list order, the ptNormal one at index 0, goes and
    // the ptSeparated one stays.
    fList.Add(0, 1, ptSeparated);
    ASSERT_EQ(fList.Count(), 4);
    fList.Delete(0, 1);
    EXPECT_EQ(entries(fList),
              (std::vector<TEntry>{{2, 3, ptNormal}, {4, 5, ptDivorced}, {0, 1, ptSeparated}}));
    fList.Delete(0, 1);
    EXPECT_EQ(entries(fList), (std::vector<TEntry>{{2, 3, ptNormal}, {4, 5, ptDivorced}}));
}

TEST_F(NoIssueList, clearEmptiesTheListForTheNextFamily)
{
    fList.clear();
    EXPECT_EQ(fList.Count(), 0);
    EXPECT_EQ(fList.getRelationship(0), nullptr);
    fList.Add(1, 2, ptNormal);
    EXPECT_EQ(entries(fList), (std::vector<TEntry>{{1, 2, ptNormal}}));
}

} // namespace
