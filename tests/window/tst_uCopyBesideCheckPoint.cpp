#include "TCopyPairs.h"

#include <gtest/gtest.h>

#include <functional>

// While the window holds a check-point on the clinic's showcase family "10", a check-out, a
// check-in, a copy to the centre and an "Ignore" of family "99" are refused before a row of
// either pair is touched: their marks would join the check-point's transaction, and a "Clear"
// would take them back while the laptop keeps its side. The check-point stays as it was.

namespace {

enum class eRoute { checkOut, checkIn, copyToCentre, ignore };

struct TRouteCase
{
    const char *name;
    eRoute route;
    const char *title;
};

const TRouteCase kRouteCases[] = {
    {"checkOut", eRoute::checkOut, "Copying pedigrees"},
    {"checkIn", eRoute::checkIn, "Copying pedigrees"},
    {"copyToCentre", eRoute::copyToCentre, "Copying pedigrees"},
    {"ignore", eRoute::ignore, "Releasing checked-out pedigrees"},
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
    if (c.route == eRoute::checkIn || c.route == eRoute::ignore) {
        ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
        ASSERT_EQ(checkOut({number}).copied, 1);
    } else if (c.route == eRoute::copyToCentre) {
        ui().answerMessage(mrOk);
        TCopyEntryList list = entries({number});
        ASSERT_EQ(copyCheckedPedigrees(
                      list, central(), laptop(), centralUser(), laptopUser(), ckJustCopy, uaCopiedOut)
                      .copied,
                  1);
        fSource->EraseFamily(number, false);
    }
    ui().reset();

    TPedigree shown;
    QString showcase = QStringLiteral("10");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, shown, showcase, TCheckDBPedigree(), boxSet, false), 0);
    ui().answerMessage(mrOk);
    ASSERT_TRUE(fSource->CreateCheckPoint(shown));
    ui().reset();

    const auto everyTable = [this] {
        return std::vector<std::map<QString, QStringList>>{
            copypairs::databaseDump(pedigreeDB()),
            copypairs::databaseDump(userDB()),
            copypairs::databaseDump(laptop().database()),
            copypairs::databaseDump(laptopUser().database())};
    };
    const auto before = everyTable();
    for (int i = 0; i < 4; ++i)
        ui().answerMessage(mrYes);
    const QString entry = QStringLiteral("[x] ") + number;
    int copied = 0;
    switch (c.route) {
    case eRoute::checkOut:
        copied = checkOut({number}).copied;
        break;
    case eRoute::checkIn:
        copied = checkIn({entry}).copied;
        break;
    case eRoute::copyToCentre:
        copied = copyToCentre({number}).copied;
        break;
    case eRoute::ignore:
        release({entry});
        break;
    }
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
    const auto after = everyTable();
    for (std::size_t db = 0; db < before.size(); ++db)
        EXPECT_EQ(copypairs::asText(after[db]), copypairs::asText(before[db])) << db;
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
