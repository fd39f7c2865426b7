#include "TScriptedPresenter.h"
#include "foundation/uUserActionList.h"

#include <gtest/gtest.h>

namespace {

TEST(UserActionList, offersNoLetterProceduresAndKeepsTheList)
{
    TLetterList letters{{QStringLiteral("Referral"), 0}, {QStringLiteral("Clinic form"), 1003}};
    const TLetterList before = letters;
    userActionList().addActions(
        letters, 1, QStringLiteral(LINEACOR_TEST_DATA "/userPedigreeData.mdb"));
    ASSERT_EQ(letters.size(), before.size());
    for (qsizetype i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(letters[i].name, before[i].name);
        EXPECT_EQ(letters[i].object, before[i].object);
    }
    EXPECT_TRUE(userActionList().AstrProcNames().isEmpty());
    EXPECT_FALSE(userActionList().AppWasRunning());
    EXPECT_TRUE(scriptedPresenter().messages.empty()); // no dialog for an empty offer
}

TEST(UserActionList, refusesToRunAProcedureWithTheErrorDialog)
{
    scriptedPresenter().answerMessage(mrClose);
    TUserActionList list;
    EXPECT_FALSE(list.runAccessFunction(QStringLiteral("QZLetterInvite(17, \"U1\")")));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &request = scriptedPresenter().messages.front();
    EXPECT_EQ(request.title, QStringLiteral("Running Access function"));
    EXPECT_EQ(request.instruction, QStringLiteral("Access procedures cannot run on this system."));
    EXPECT_EQ(request.content, QStringLiteral("QZLetterInvite(17, \"U1\")"));
    EXPECT_EQ(request.icon, int(tiError));
    EXPECT_EQ(request.commonButtons, TCommonButtons(cbClose));
}

} // namespace
