/*
 * Checks the grouping of a pedigree's individuals into families for a graph, the base pedigree
 * source with the list that picks a source by code, and the readers that turn field values into
 * numbers, text and dates. The graph tests add symbols, run createFamilies with a callback that
 * keeps just the symbol index, and compare the resulting ids. Tests that make a pedigree first put
 * a settings object in place. No database is opened: sources are built with a null argument and
 * field values by hand.
 */
#include "admin/uUserDetails.h"
#include "database/interfaces.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QSqlField>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The graph's individual: just the index.
class TIndex final : public IPedigreeIndividual
{
public:
    explicit TIndex(int id)
        : fID(id)
    {}
    int ID() const override { return fID; }

private:
    int fID;
};

// createFamilies calls this to make the graph's individual for a symbol. Keeping the index lets
// the tests compare families directly with the numbers person() returned.
const indFunc kWrap = [](TSymbol *, int index, TPedigreeIndividualRef &individual) {
    individual = std::make_shared<TIndex>(index);
};

// An empty parent place reads as -1, the same value person() takes for "no parent".
int idOf(const TPedigreeIndividualRef &individual)
{
    return individual ? individual->ID() : -1;
}

// A pedigree built individual by individual; settings of its own.
class GraphFamilies : public ::testing::Test
{
protected:
    // Returns the new symbol's index, which is what later calls take as mum or dad, so parents
    // have to be added before their children.
    int person(eSexes sex, int mum = -1, int dad = -1)
    {
        TSymbol *symbol = fPedigree.addSymbol();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        return fPedigree.numSymbols() - 1;
    }
    // Each family as (mother, father, children...).
    std::vector<std::vector<int>> shape()
    {
        std::vector<std::vector<int>> result;
        for (const auto &family : fFamilies.families) {
            // The two parent places are written even when empty, so children start at position 2
            // and {mum, -1, h1} can't be mistaken for a couple.
            std::vector<int> row{idOf(family->mother), idOf(family->father)};
            for (int i = 0; i < family->numChildren(); ++i)
                row.push_back(idOf(family->getchild(i)));
            result.push_back(row);
        }
        return result;
    }

    // The order of these members matters: the settings are in place before the pedigree is built
    // and, as members are destroyed in reverse, are still there when it goes.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TPedigree fPedigree;
    TPGFamilies fFamilies;
};

using Shape = std::vector<std::vector<int>>;

TEST_F(GraphFamilies, siblingsShareAFamilyHalfSiblingsAndHiddenParentsDoNot)
{
    const int mum = person(female);
    const int dad = person(male);
    const int otherDad = person(male);
    const int a = person(female, mum, dad);
    const int b = person(male, mum, dad);
    const int half = person(male, mum, otherDad);
    const int deleted = person(male, mum, dad);
    fPedigree.getSymbol(deleted)->setDeleteSymbol(1);
    // Hidden father: each child of his gets a family of its own, his place empty.
    const int hidden = person(male);
    fPedigree.getSymbol(hidden)->setVisible(false);
    const int h1 = person(female, mum, hidden);
    const int h2 = person(female, mum, hidden);

    // By index the result is {0, 1, 3, 4}, {0, 2, 5}, {0, -1, 8}, {0, -1, 9}. Symbol 6 is marked
    // deleted and is missing from its siblings' family. Children 8 and 9 share a mother and a
    // hidden father but are not joined, since nothing visible shows that they are full siblings.
    fFamilies.createFamilies(fPedigree, kWrap);
    EXPECT_EQ(shape(),
              (Shape{{mum, dad, a, b}, {mum, otherDad, half}, {mum, -1, h1}, {mum, -1, h2}}));
}

TEST_F(GraphFamilies, childlessCoupleHasTheWomanAsMother)
{
    struct Case
    {
        eSexes sex1;
        eSexes sex2;
        bool second; // partner 2 present
        int mother;  // 0 partner 1, 1 partner 2, -1 none
        int father;
    };
    const Case cases[] = {
        {female, male, true, 0, 1},       // entered woman first
        {male, female, true, 1, 0},       // entered man first
        {sexUnknown, female, true, 1, 0}, // the woman, whoever the other is
        {female, sexUnknown, true, 0, 1},
        {male, male, true, 0, 1},           // no woman: partner 1 in the mother's place
        {male, sexUnknown, false, -1, 0},   // alone and male: father only
        {female, sexUnknown, false, 0, -1}, // alone and not male: mother only
    };
    for (const Case &c : cases) {
        TPedigree pedigree;
        TSymbol *p1 = pedigree.addSymbol();
        p1->setSex(c.sex1);
        TSymbol *p2 = pedigree.addSymbol();
        p2->setSex(c.sex2);
        // Partners are given by symbol index, 0 and 1, so the expected mother and father columns
        // can be compared with the ids as they are. Without a second partner, symbol 1 still
        // exists but belongs to no couple and must not produce a family.
        pedigree.noIssueRelationshipList.Add(0, c.second ? 1 : -1, ptNormal);
        pedigree.noIssueRelationshipList.Add(-1, -1, ptNormal); // no partners: nothing
        TPGFamilies families;
        families.createFamilies(pedigree, kWrap);
        // One family for two entries: the entry without partners adds nothing.
        ASSERT_EQ(families.families.size(), 1u);
        EXPECT_EQ(idOf(families.families[0]->mother), c.mother) << c.sex1 << c.sex2 << c.second;
        EXPECT_EQ(idOf(families.families[0]->father), c.father) << c.sex1 << c.sex2 << c.second;
        EXPECT_EQ(families.families[0]->numChildren(), 0);
    }
}

TEST_F(GraphFamilies, largeSibshipKeepsEveryChild)
{
    const int mum = person(female);
    const int dad = person(male);
    std::vector<int> row{mum, dad};
    for (int i = 0; i < 120; ++i)
        row.push_back(person(i % 2 ? male : female, mum, dad));
    fFamilies.createFamilies(fPedigree, kWrap);
    EXPECT_EQ(shape(), Shape{row});
    TPGFamily &family = *fFamilies.families[0];
    // The parents are 0 and 1 and the 120 children 2 to 121, so child 119 is symbol 121. Positions
    // outside 0 to 119 give null instead of failing.
    EXPECT_EQ(idOf(family.getchild(119)), row.back());
    EXPECT_EQ(family.getchild(120), nullptr);
    EXPECT_EQ(family.getchild(-1), nullptr);
}

TEST_F(GraphFamilies, cursorWalksTheFamiliesOnceAndStopsAtTheEnd)
{
    // Before createFamilies has run there is nothing to walk, and both calls give null.
    EXPECT_EQ(fFamilies.firstFamily(), nullptr);
    EXPECT_EQ(fFamilies.nextFamily(), nullptr);

    const int mum = person(female);
    const int dad = person(male);
    person(male, mum, dad);
    // A child with a mother alone doesn't join the couple's family, which gives the cursor a
    // second one to visit.
    person(male, mum);
    fFamilies.createFamilies(fPedigree, kWrap);
    ASSERT_EQ(fFamilies.families.size(), 2u);
    EXPECT_EQ(fFamilies.firstFamily(), fFamilies.families[0].get());
    EXPECT_EQ(fFamilies.nextFamily(), fFamilies.families[1].get());
    EXPECT_EQ(fFamilies.nextFamily(), nullptr);
    // Asking again past the end stays at null and doesn't wrap round to the first family.
    EXPECT_EQ(fFamilies.nextFamily(), nullptr);
    // Starting again goes back to the first.
    EXPECT_EQ(fFamilies.firstFamily(), fFamilies.families[0].get());
}

TEST_F(GraphFamilies, foundersMarriedInAreTakenOutOfTheirFamilies)
{
    const int grandma = person(female);
    const int grandpa = person(male);
    const int son = person(male, grandma, grandpa);
    const int wife = person(female); // married in
    const int grandchild = person(female, wife, son);
    const int daughter = person(female, grandma, grandpa);
    const int husband = person(male); // married in
    const int other = person(male, daughter, husband);

    fFamilies.createFamilies(fPedigree, kWrap);
    // The list starts with a leftover entry; the expected size of 2 shows that the call empties
    // the list before filling it.
    std::vector<TUnprocessedParent> list{TUnprocessedParent(9, 9, male)};
    // Works on the families createFamilies has made. A parent without parents, whose partner has
    // some, loses the place in the family and goes into the list with that partner's id. Here wife
    // (3) is listed with son (2), and husband (6) with daughter (5).
    fFamilies.extractParentsWithoutParents(fPedigree, &list);

    // Both grandparents are founders: that family stays whole.
    EXPECT_EQ(
        shape(),
        (Shape{{grandma, grandpa, son, daughter}, {-1, son, grandchild}, {daughter, -1, other}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].fProcessedParent, son);
    EXPECT_EQ(list[0].fUnprocessedParent, wife);
    EXPECT_EQ(list[0].fSex, female);
    EXPECT_EQ(list[1].fProcessedParent, daughter);
    EXPECT_EQ(list[1].fUnprocessedParent, husband);
    EXPECT_EQ(list[1].fSex, male);

    // Without a list nothing changes.
    TPGFamilies again;
    again.createFamilies(fPedigree, kWrap);
    again.extractParentsWithoutParents(fPedigree, nullptr);
    // Family 1 is the wife, the son and their child; with no list to receive her, the wife keeps
    // her place.
    EXPECT_EQ(idOf(again.families[1]->mother), wife);
}

// A source that answers one code; the base answers none.
class TOneCodeSource final : public TPedigreeSources
{
public:
    TOneCodeSource(int code)
        : TPedigreeSources(nullptr)
        , fCode(code)
    {}
    bool actionsVersionNumber(int num) override { return num == fCode; }

private:
    int fCode;
};

TEST(PedigreeSources, baseAcceptsNoCodeAndTheListPicksTheFirstThatDoes)
{
    TPedigreeSources base(nullptr);
    TOneCodeSource first(601);
    TOneCodeSource second(601);
    TOneCodeSource other(101);
    for (int code : {0, 101, 601, 617, 5617})
        EXPECT_FALSE(base.actionsVersionNumber(code));

    // Declared after the sources it points at, so the list is destroyed before them.
    TPedigreeSourcesList list;
    list.Add(&base);
    list.Add(&second);
    list.Insert(1, &first);
    // A position beyond the end appends. The order is now base, first, second, other, so code 601
    // finds first although second was added earlier.
    list.Insert(99, &other);
    EXPECT_EQ(list.sourceFor(601), &first);
    EXPECT_EQ(list.sourceFor(101), &other);
    EXPECT_EQ(list.sourceFor(617), nullptr);
    EXPECT_EQ(list.IndexOf(&other), 3);
    EXPECT_EQ(list.Remove(&first), 1);
    // Remove returns the position the source had, or -1 when it is no longer in the list.
    EXPECT_EQ(list.Remove(&first), -1);
    EXPECT_EQ(list.sourceFor(601), &second);
    // Three sources are left, at 0 to 2, so position 3 is out of range and gives null.
    EXPECT_EQ(list.getItem(3), nullptr);

    // Starts as true, like the count of 7 below, so the test can tell a value that was written
    // from one left alone.
    bool locked = true;
    EXPECT_FALSE(base.locatePedigree(QStringLiteral("12"), locked));
    EXPECT_FALSE(locked);
    int count = 7;
    QList<QAction *> items;
    base.getMenuActions(nullptr, count, items);
    EXPECT_EQ(count, 0);
}

TEST(PedigreeSources, baseLoadClearsTheFamilyAndStampsAuthorAndToday)
{
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    // "Today" is read from this clock, which makes the two date checks independent of the day the
    // test runs.
    TFixedClock clock(QDate(2024, 2, 29));
    TUserRow row;
    row.userID = QStringLiteral("tester");
    row.fullName = QStringLiteral("Ada Tester");
    UserDetails().fillFromLogOn(row);
    {
        TPedigree pedigree;
        pedigree.setPedigreeNumber(QStringLiteral("77"));
        pedigree.setName(QStringLiteral("Old"));
        TPedigreeSources source(nullptr);
        QString info = QStringLiteral("12");
        bool boxSet = true;
        // The return value is -1, yet the call has its effects: the old number and name are
        // cleared, the box flag is reset, and author and dates are filled in from the logged-on
        // user and the clock.
        EXPECT_EQ(source.getPedigree(601, pedigree, info, {}, boxSet, false), -1);
        EXPECT_FALSE(boxSet);
        EXPECT_TRUE(pedigree.PedigreeNumber().isEmpty());
        EXPECT_TRUE(pedigree.name().isEmpty());
        EXPECT_EQ(pedigree.CreatedBy(), QStringLiteral("Ada Tester"));
        EXPECT_EQ(pedigree.DateCreated().toQDate(), QDate(2024, 2, 29));
        EXPECT_EQ(pedigree.DatePedigreeTaken().toQDate(), QDate(2024, 2, 29));
    }
    // The user details outlive this test, so an empty row is put back; otherwise Ada Tester would
    // remain logged on for tests that follow.
    UserDetails().fillFromLogOn(TUserRow{});
}

TEST(PedigreeSources, basePedigreeIsForgottenWhenItsPedigreeIsFreed)
{
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigreeSources a(nullptr);
    TPedigreeSources b(nullptr);
    TPedigree kept;
    {
        // Frees its pedigree at the end of this block. Source a must then drop its pointer, which
        // would otherwise dangle, while b, based on another pedigree, must keep its own.
        TTemporaryPedigree passing;
        a.setBasePedigree(passing.get());
        b.setBasePedigree(&kept);
    }
    EXPECT_EQ(a.basePedigree(), nullptr);
    EXPECT_EQ(b.basePedigree(), &kept);
}

TEST(FieldReaders, nullsDefaultsAndText)
{
    EXPECT_EQ(intFromField(QVariant(), 5), 5);
    EXPECT_EQ(intFromField(QVariant(QStringLiteral(" 42 ")), 5), 42);
    // The whole text must be a whole number once the surrounding blanks are off; a leading digit
    // is not enough, and "2.5" is not rounded.
    EXPECT_EQ(intFromField(QVariant(QStringLiteral("4x")), 5), 5);
    EXPECT_EQ(intFromField(QVariant(QStringLiteral("2.5")), -1), -1);
    EXPECT_EQ(intFromField(QVariant(17), 5), 17);
    // Whole numbers of every width read as their text reads: out of range, the default.
    EXPECT_EQ(intFromField(QVariant(qlonglong(-42)), 5), -42);
    // Two to the power 40 is beyond the int range; a plain cast would keep the low 32 bits and
    // return 0 instead of the default. In the same way 4000000000 would turn into -294967296.
    EXPECT_EQ(intFromField(QVariant(qlonglong(1) << 40), 5), 5);
    EXPECT_EQ(intFromField(QVariant(4000000000u), 5), 5);
    EXPECT_EQ(intFromField(QVariant(qulonglong(7)), 5), 7);
    // The text of a boolean is "true", which is no number, so the default comes back and not 1.
    // The double 3.0 has the text "3" and passes.
    EXPECT_EQ(intFromField(QVariant(true), 5), 5);
    EXPECT_EQ(intFromField(QVariant(3.0), 5), 3);
    EXPECT_EQ(stringFromField(QVariant()), QString());
    EXPECT_EQ(stringFromField(QVariant(12)), QStringLiteral("12"));
    // Text keeps its blanks, unlike numbers, where they are ignored.
    EXPECT_EQ(stringFromField(QVariant(QStringLiteral(" as stored "))), QStringLiteral(" as stored "));
    // Zero stands for "no date", for null and for unreadable text alike.
    EXPECT_EQ(dateFromField(QVariant()), 0);
    EXPECT_EQ(dateFromField(QVariant(QStringLiteral("not a date"))), 0);
    const double stored = dateFromField(QVariant(QStringLiteral("2024-03-01 12:00:00")));
    EXPECT_EQ(dateTimeToQDateTime(stored), QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    // A column may deliver text or a date-time value; both must give exactly the same number.
    EXPECT_EQ(dateFromField(QVariant(QDateTime(QDate(2024, 3, 1), QTime(12, 0)))), stored);
    // A field that was never given a value is null, so the overload taking a field returns the
    // default.
    QSqlField field(QStringLiteral("n"), QMetaType(QMetaType::QString));
    EXPECT_EQ(intFromField(field, 3), 3);
}

} // namespace
