#include "sources/uSourceChecks.h"

#include "TScriptedPresenter.h"
#include "admin/uUserDetails.h"
#include "foundation/uPresenter.h"

#include <gtest/gtest.h>

namespace {

void logOn(int permission)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    if (permission >= 0)
        row.permissions.include(permission);
    UserDetails().fillFromLogOn(row);
}

} // namespace

TEST(SourceChecks, aUserWhoMayOnlyReadIsRefusedWithTheMessageAndAWriterIsNot)
{
    scriptedPresenter().reset();
    logOn(TUserDetails::kEditor);
    EXPECT_FALSE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    logOn(-1);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_TRUE(sources::refuseReadOnlyUser(QStringLiteral("Rezuz")));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Rezuz"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, sources::kReadOnlyUser);
    logOn(TUserDetails::kEditor);
}

TEST(SourceChecks, aCodeWithoutFamilyIsTold)
{
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(sources::refuseCodeWithoutFamily(521), -1);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Loading pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Input type 521 names no family to load."));
}

// The first message stops the load as it comes; the rest wait for its end, at most 20 of them
// shown with the count of the others.
TEST(SourceChecks, rowMessagesShowTheFirstAtOnceAndGatherTheRest)
{
    struct Case
    {
        int added;
        int shown; // messages on screen in all
        QString tail; // the last line of the gathered text
    };
    const Case cases[] = {
        {0, 0, QString()},
        {1, 1, QString()},
        {2, 2, QStringLiteral("row 2")},
        {21, 2, QStringLiteral("row 21")},
        {25, 2, QStringLiteral("... and 4 more.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        scriptedPresenter().reset();
        for (int i = 0; i < c.shown; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            sources::TRowMessages rows(QStringLiteral("Loading"));
            for (int i = 1; i <= c.added; ++i)
                rows.add(QStringLiteral("row %1").arg(i));
            EXPECT_EQ(rows.count(), c.added);
            if (c.added > 0) {
                ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
                EXPECT_EQ(scriptedPresenter().messages[0].instruction, QStringLiteral("row 1"));
            }
        }
        ASSERT_EQ(int(scriptedPresenter().messages.size()), c.shown);
        if (c.shown == 2) {
            const TMessageRequest &gathered = scriptedPresenter().messages[1];
            EXPECT_EQ(gathered.instruction,
                      QStringLiteral("%1 further messages while loading the pedigree:")
                          .arg(c.added - 1));
            const QStringList lines = gathered.content.split(QLatin1Char('\n'));
            EXPECT_EQ(lines.first(), QStringLiteral("row 2"));
            EXPECT_EQ(lines.last(), c.tail);
            EXPECT_LE(lines.size(), sources::TRowMessages::kShownAtEnd + 1);
        }
    }
}
