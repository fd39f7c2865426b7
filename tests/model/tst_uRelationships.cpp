/*
 * Checks how a couple orders its children, derives its flags and starts out, and how the lists of
 * couple attributes and line crossings add, find and remove entries. The symbols are plain local
 * objects or held by unique_ptr, and the couples and lists are given raw pointers to them, so the
 * symbols are declared before what refers to them and are destroyed after it. Several checks
 * depend on the order of calls, because a getter or an earlier setter changes what a later read
 * returns. The attribute and crossing tests put their own settings or list instance in place
 * first, as the code under test reads shared instances.
 */
#include "foundation/uAttributes.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <gtest/gtest.h>

namespace {

// The number decides the grouping: -1 makes a single child, and children that share another
// number, such as 1 and 1, become one multiple pregnancy when they are added to a couple.
std::unique_ptr<TSymbol> child(int pregnancy)
{
    auto symbol = std::make_unique<TSymbol>();
    symbol->setPregnancyNum(pregnancy);
    return symbol;
}

TEST(Relationships, childrenOfMultiplePregnanciesFollowTheSingleChildren)
{
    auto single = child(-1);
    auto twinA = child(1);
    auto twinB = child(1);
    auto tripletA = child(2);
    auto tripletB = child(2);
    TRelationship couple;
    // The colour is set before the children are added, and the pregnancy made for the twins is
    // expected to carry it.
    couple.setLineColour(0x0000FF);
    // The single child is added second, after a twin, so that getChild(0) proves that the index
    // does not follow the order of adding.
    for (TSymbol *c : {twinA.get(), single.get(), twinB.get(), tripletA.get(), tripletB.get()})
        couple.addChild(c);
    couple.addChild(twinA.get()); // a member only once

    EXPECT_EQ(couple.numChildren(), 5);
    EXPECT_EQ(couple.numMultiplePregnancies(), 2);
    EXPECT_EQ(couple.getMultiplePregnancy(0)->ID(), 1);
    EXPECT_EQ(couple.getMultiplePregnancy(0)->LineColour(), 0x0000FF);
    EXPECT_EQ(couple.getChild(0), single.get());
    // The index runs over the single children first and then through the pregnancies: 0 is the
    // single child, 1 and 2 are the twins, 3 and 4 the triplets. With five children, 5 and -1 are
    // out of range and give null.
    EXPECT_EQ(couple.getChild(1), twinA.get());
    EXPECT_EQ(couple.getChild(3), tripletA.get()); // first member of the second pregnancy
    EXPECT_EQ(couple.getChild(5), nullptr);
    EXPECT_EQ(couple.getChild(-1), nullptr);
    EXPECT_TRUE(couple.isChild(single.get()));
    EXPECT_FALSE(couple.isChild(twinA.get())); // pregnancies are not searched
}

TEST(Relationships, aCoupleWithChildrenCannotBeMarkedWithoutIssue)
{
    TRelationship couple;
    couple.setNoissue(true);
    EXPECT_TRUE(couple.Noissue());

    auto twin = child(3);
    couple.addChild(twin.get());
    EXPECT_FALSE(couple.Noissue()); // reading clears the flag
    // Setting the flag again while a child exists has no visible effect. The child here belongs to
    // a pregnancy, so those children count as issue too.
    couple.setNoissue(true);
    EXPECT_FALSE(couple.Noissue());
}

TEST(Relationships, aKinshipCoefficientMakesTheCoupleConsanguineous)
{
    TRelationship couple;
    EXPECT_FALSE(couple.isConsanguineous());
    couple.setKinshipCoefficient(0.0625);
    EXPECT_TRUE(couple.isConsanguineous());
    // Going back to 0 does not undo the earlier result, so the order of these calls matters: the
    // same call on a new couple would not show it.
    couple.setKinshipCoefficient(0);
    EXPECT_TRUE(couple.isConsanguineous()); // the answer was stored
    EXPECT_TRUE(couple.Consanguineous());
}

TEST(Relationships, aNewPartnershipHasTheInitialValues)
{
    TRelationship couple;
    EXPECT_EQ(couple.lineType(), rlDefault);
    // These differ from a plain TFamAttributes, which starts with rlNormal and a PRSChildID of 0.
    EXPECT_EQ(couple.PRSChildID(), -1);
    EXPECT_EQ(couple.LineColour(), 0);
    EXPECT_EQ(couple.PedigreeDBID(), -1);
    EXPECT_EQ(couple.numChildren(), 0);
}

TEST(Relationships, aPregnancyWithoutMembersHasNoHeight)
{
    auto twin = child(4);
    // The constructor takes the first member, so an empty pregnancy can only be had here by
    // removing that member again.
    TMultiplePregnancy pregnancy(twin.get());
    pregnancy.removeChild(twin.get());
    EXPECT_EQ(pregnancy.size(), 0);
    // The smallest y of no members is this large number, not 0, so a caller taking a minimum over
    // several pregnancies is not misled by an empty one.
    EXPECT_EQ(pregnancy.yMin(), 9999999);
    EXPECT_EQ(pregnancy.midPoint(), 0);
}

TEST(FamAttributes, oneEntryPerCoupleFoundByBothPartners)
{
    TSymbol mum;
    TSymbol dad;
    TSymbol other;
    TFamAttributesList list;
    ASSERT_NE(list.add(std::make_unique<TFamAttributes>(&mum, &dad)), nullptr);
    // A refused entry is reported by null, and both forms of add refuse a pair that is already
    // listed. The list therefore still holds one entry after three attempts.
    EXPECT_EQ(list.add(std::make_unique<TFamAttributes>(&mum, &dad)), nullptr);
    EXPECT_EQ(list.add(&mum,
                       &dad,
                       true,
                       false,
                       false,
                       ptNormal,
                       QString(),
                       QString(),
                       QString(),
                       0,
                       0,
                       rlNormal,
                       -1,
                       -1,
                       0,
                       false),
              nullptr);
    EXPECT_EQ(list.number(), 1);
    EXPECT_EQ(list.locate(&dad, &mum), nullptr); // the order counts
    EXPECT_EQ(list.locate(nullptr, nullptr), nullptr);
    EXPECT_NE(list.locate(&mum, &dad), nullptr);
    EXPECT_TRUE(list.getAttributes(0)->isPartner(&dad));
    EXPECT_FALSE(list.getAttributes(0)->isPartner(&other));
    EXPECT_EQ(list.getAttributes(1), nullptr);
}

TEST(FamAttributes, addWithValuesAndLocateWithCreateDefaults)
{
    // The settings must be in place before the list is used. The scope object is declared after
    // them, so it is destroyed first and does not outlive the settings it refers to.
    TViewAttributes settings(nullptr);
    TDrawingControls controls;
    controls.include(dcCheckForCrossedLines);
    settings.setDrawingControls(controls);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);

    TSymbol mum;
    TSymbol dad;
    TSymbol single;
    TFamAttributesList list;
    TFamAttributes *given = list.add(&mum,
                                     &dad,
                                     true,
                                     true,
                                     true,
                                     ptDivorced,
                                     QStringLiteral("n"),
                                     QStringLiteral("c"),
                                     QStringLiteral("r"),
                                     300,
                                     -4,
                                     rlBelow,
                                     77,
                                     5,
                                     0xFF,
                                     true);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->descentMoved(), 300);
    EXPECT_EQ(given->sibLineMoved(), -4);
    EXPECT_EQ(given->lineType(), rlBelow);
    EXPECT_EQ(given->relDBID(), 77);
    EXPECT_EQ(given->PRSChildID(), 5);
    EXPECT_EQ(given->LineColour(), 0xFF);
    EXPECT_TRUE(given->PossibleRelationship());
    EXPECT_TRUE(given->checkForLineCrossings());

    // One partner may be null. The first call adds an entry and the second finds the same one, so
    // the count rises from 1 to 2 and not to 3.
    TFamAttributes *made = list.locateWithCreate(&single, nullptr);
    EXPECT_EQ(list.locateWithCreate(&single, nullptr), made);
    EXPECT_EQ(made->lineType(), rlDefault);
    EXPECT_EQ(made->relDBID(), -1);
    EXPECT_EQ(made->PRSChildID(), -1);
    EXPECT_EQ(made->famType(), ptNormal);
    EXPECT_FALSE(made->consanguineous());
    EXPECT_EQ(list.number(), 2);

    // A plain new entry keeps the object defaults.
    TFamAttributes plain;
    EXPECT_EQ(plain.PRSChildID(), 0);
    EXPECT_EQ(plain.lineType(), rlNormal);
    EXPECT_EQ(plain.relDBID(), -1);

    list.Delete(&mum, &dad);
    EXPECT_EQ(list.number(), 1);
    // The later entry moves up to index 0, and the pointer obtained before the removal still
    // refers to it.
    EXPECT_EQ(list.getAttributes(0), made);
    list.clear();
    EXPECT_EQ(list.number(), 0);
}

TEST(Crossings, theListFillsAndEmpties)
{
    // The free functions below work on a shared list; a new instance keeps entries from elsewhere
    // out of the count of exactly one.
    TFreshInstance<TCrossingsList> crossings;
    addCrossing(makeRect(0, 10, 50, 10), 2, 0);
    ASSERT_EQ(crossingsList().size(), 1u);
    EXPECT_EQ(crossingsList()[0].relationshipID, 2);
    clearCrossings();
    EXPECT_TRUE(crossingsList().empty());
}

} // namespace
