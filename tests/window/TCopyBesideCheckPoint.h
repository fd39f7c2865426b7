#pragma once

// While the window holds a check-point on the clinic's showcase family "10", a check-out, a
// check-in, a copy to the centre and an "Ignore" of family "99" are refused before a row of
// either pair is touched: their marks would join the check-point's transaction, and a "Clear"
// would take them back while the laptop keeps its side. The check-point stays as it was.

#include "TCopyPairs.h"

#include <gtest/gtest.h>

namespace copybesidecheckpoint {

struct TRouteCase
{
    const char *name;
    copypairs::eRightsRoute route;
    const char *title;
};

inline const TRouteCase kRouteCases[] = {
    {"checkOut", copypairs::eRightsRoute::checkOut, "Copying pedigrees"},
    {"checkIn", copypairs::eRightsRoute::checkIn, "Copying pedigrees"},
    {"copyToCentre", copypairs::eRightsRoute::copyToCentre, "Copying pedigrees"},
    {"ignore", copypairs::eRightsRoute::ignore, "Releasing checked-out pedigrees"},
};

/** The route beside a check-point, on the pairs of `Pairs` (a CopyPairsTest). */
template <typename Pairs>
class TCopyBesideCheckPoint : public Pairs, public ::testing::WithParamInterface<TRouteCase>
{
protected:
    void expectRefusedBeforeARowIsTouched()
    {
        using copypairs::eRightsRoute;
        const TRouteCase &c = this->GetParam();
        const QString number = QStringLiteral("99");
        // The laptop side the route works on, made before the check-point.
        if (c.route == eRightsRoute::checkIn || c.route == eRightsRoute::ignore) {
            this->ui().answerMessage(mrOk); // the clinic's user table the laptop lacks
            ASSERT_EQ(this->checkOut({number}).copied, 1);
        } else if (c.route == eRightsRoute::copyToCentre) {
            ASSERT_NO_FATAL_FAILURE(this->onlyTheLaptopHolds(number));
        }
        this->ui().reset();

        TPedigree shown;
        QString showcase = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(
            this->fSource->getPedigree(601, shown, showcase, TCheckDBPedigree(), boxSet, false), 0);
        this->ui().answerMessage(mrOk);
        ASSERT_TRUE(this->fSource->CreateCheckPoint(shown));
        this->ui().reset();

        const auto before = this->everyTable();
        const int copied = this->copiedBy(c.route, number);
        const std::vector<TMessageRequest> told = this->ui().messages;
        this->ui().reset();
        EXPECT_EQ(copied, 0);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(told[0].instruction,
                  QStringLiteral("The pedigree window holds a checkpoint, so nothing else can be "
                                 "written to the database now."));
        EXPECT_EQ(told[0].content,
                  QStringLiteral("Post the changes or clear the checkpoint, and try again."));
        this->expectEveryTableAsBefore(before);
        // The check-point is as it was: it posts.
        EXPECT_TRUE(this->fSource->PedigreeIsCheckPointed());
        EXPECT_TRUE(this->fSource->PostFromCheckPoint());
        EXPECT_FALSE(this->central().transactionOpen());
    }
};

} // namespace copybesidecheckpoint
