#include "TCopyPairs.h"

#include <gtest/gtest.h>

#include <functional>

// While the window holds a check-point on the clinic's showcase family "10", a check-out, a
// check-in, a copy to the centre and an "Ignore" of family "99" are refused before a row of
// either pair is touched: their marks would join the check-point's transaction, and a "Clear"
// would take them back while the laptop keeps its side. The check-point stays as it was.

namespace {

using copypairs::eRightsRoute;

struct TRouteCase
{
    const char *name;
    eRightsRoute route;
    const char *title;
};

const TRouteCase kRouteCases[] = {
    {"checkOut", eRightsRoute::checkOut, "Copying pedigrees"},
    {"checkIn", eRightsRoute::checkIn, "Copying pedigrees"},
    {"copyToCentre", eRightsRoute::copyToCentre, "Copying pedigrees"},
    {"ignore", eRightsRoute::ignore, "Releasing checked-out pedigrees"},
};

class CopyBesideCheckPoint : public CopyPairsTest,
                             public ::testing::WithParamInterface<TRouteCase>
{
};

TEST_P(CopyBesideCheckPoint, aCopyRouteIsRefusedBeforeItTouchesARow)
{
    const TRouteCase &c = GetParam();
    const QString number = QStringLiteral("99");
    // The laptop side the route works on, made before the check-point.
    if (c.route == eRightsRoute::checkIn || c.route == eRightsRoute::ignore) {
        ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
        ASSERT_EQ(checkOut({number}).copied, 1);
    } else if (c.route == eRightsRoute::copyToCentre) {
        ASSERT_NO_FATAL_FAILURE(onlyTheLaptopHolds(number));
    }
    ui().reset();

    TPedigree shown;
    QString showcase = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, shown, showcase, TCheckDBPedigree(), boxSet, false), 0);
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(shown));
    ui().reset();

    const auto before = everyTable();
    const int copied = copiedBy(c.route, number);
    const std::vector<TMessageRequest> told = ui().messages;
    ui().reset();
    EXPECT_EQ(copied, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, QString::fromLatin1(c.title));
    EXPECT_EQ(told[0].instruction,
              QStringLiteral("The pedigree window holds a checkpoint, so nothing else can be "
                             "written to the database now."));
    EXPECT_EQ(told[0].content,
              QStringLiteral("Post the changes or clear the checkpoint, and try again."));
    expectEveryTableAsBefore(before);
    // The check-point is as it was: it posts.
    EXPECT_TRUE(fSource->PedigreeIsCheckPointed());
    EXPECT_TRUE(fSource->PostFromCheckPoint());
    EXPECT_FALSE(central().transactionOpen());
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         CopyBesideCheckPoint,
                         ::testing::ValuesIn(kRouteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
