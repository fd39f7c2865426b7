// Keys typed into a real X11 window: these tests run inside the X11 test bed
// (Xvfb with openbox), one stand-in window logging what it receives.
#include "TEnvironmentOverride.h"
#include "TKeylogWindow.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "foundation/uSendKeys.h"
#include "foundation/uX11Windows.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Typed after the keys under test: its line shows that everything before it
// has arrived, and its modifier state 0 that no modifier was left down.
const QString kSentinelKeys = QStringLiteral("{F12}");
const QString kSentinelLine = QStringLiteral("press F12 0x0");

struct TypingCase
{
    const char *name;
    const char16_t *keys;
    const char *log; // the stand-in's lines, joined by "|"
};

void PrintTo(const TypingCase &c, std::ostream *os)
{
    *os << c.name;
}

// States: Shift 0x1, Control 0x4, Alt (Mod1) 0x8, Num Lock (Mod2) 0x10.
const TypingCase kTypingCases[] = {
    {"plainAndShiftedCharacters",
     u"aB",
     "press a 0x0|release a 0x0|press Shift_L 0x0|press B 0x1|release B 0x1|release Shift_L 0x1"},
    {"altHeldOverAGroup",
     u"%(FA)",
     "press Alt_L 0x0|press Shift_L 0x8|press F 0x9|release F 0x9|release Shift_L 0x9|"
     "press Shift_L 0x8|press A 0x9|release A 0x9|release Shift_L 0x9|release Alt_L 0x8"},
    {"namedKeysCountsAndEnter",
     u"+{tab}{PGDN 2}~",
     "press Shift_L 0x0|press ISO_Left_Tab 0x1|release ISO_Left_Tab 0x1|release Shift_L 0x1|"
     "press Next 0x0|release Next 0x0|press Next 0x0|release Next 0x0|"
     "press Return 0x0|release Return 0x0"},
    {"controlAndLiteralBrace",
     u"^a{{}",
     "press Control_L 0x0|press a 0x4|release a 0x4|release Control_L 0x4|"
     "press Shift_L 0x0|press braceleft 0x1|release braceleft 0x1|release Shift_L 0x1"},
    {"numLockTogglesTheLockState",
     u"{NUMLOCK}1{NUMLOCK}2",
     "press 1 0x10|release 1 0x10|press 2 0x0|release 2 0x0"},
};

using X11Typing = ::testing::TestWithParam<TypingCase>;

TEST_P(X11Typing, standInReceivesExactlyTheKeys)
{
    const TypingCase &c = GetParam();
    const QString title = QStringLiteral("Typing target");
    TKeylogWindow target(title);
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(activateWindowByTitle(title));

    EXPECT_TRUE(sendKeys(QString::fromUtf16(c.keys), true, false));
    EXPECT_TRUE(sendKeys(kSentinelKeys, false, false));
    const QString logged = target.logUpTo(kSentinelLine).join(u'|');
    EXPECT_EQ(logged, QString::fromUtf8(c.log)) << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         X11Typing,
                         ::testing::ValuesIn(kTypingCases),
                         [](const ::testing::TestParamInfo<TypingCase> &info) {
                             return info.param.name;
                         });

TEST(X11SendKeys, characterTheLayoutCannotTypeIsSkippedWithItsBox)
{
    const QString title = QStringLiteral("Typing target");
    TKeylogWindow target(title);
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(activateWindowByTitle(title));

    // The US layout of the test server has no key for "ß".
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeys(QString::fromUtf16(u"a\u00dfb"), false, false));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction, QStringLiteral("Invalid KeyName"));
    EXPECT_TRUE(sendKeys(kSentinelKeys, false, false));
    EXPECT_EQ(target.logUpTo(kSentinelLine).join(u'|'),
              QStringLiteral("press a 0x0|release a 0x0|press b 0x0|release b 0x0"));
}

TEST(X11SendKeys, focusMovedToAnotherProgramStopsTyping)
{
    const QString first = QStringLiteral("Typing target");
    const QString second = QStringLiteral("Another program");
    TKeylogWindow target(first);
    TKeylogWindow other(second);
    ASSERT_TRUE(target.started());
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(activateWindowByTitle(first));

    // Another program takes the focus during the first slow pause.
    TPauseRecorder pauses;
    bool moved = false;
    pauses.onPause = [&] {
        if (!moved)
            moved = activateWindowByTitle(second);
    };
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeys(QStringLiteral("(+abc)"), false, true));
    EXPECT_TRUE(moved);
    EXPECT_EQ(pauses.pauses, std::vector<int>{500});
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, QStringLiteral("SendKeys"));
    EXPECT_TRUE(scriptedPresenter().messages.front().instruction.contains(QStringLiteral("focus")));

    // The sentinel goes to the window that has the focus now: the second one.
    EXPECT_TRUE(sendKeys(kSentinelKeys, false, false));
    EXPECT_EQ(other.logUpTo(kSentinelLine).join(u'|'), QStringLiteral("release Shift_L 0x1"))
        << "only the release of the Shift that was down reaches the other program";
    ASSERT_TRUE(activateWindowByTitle(first));
    EXPECT_TRUE(sendKeys(kSentinelKeys, false, false));
    EXPECT_EQ(target.logUpTo(kSentinelLine).join(u'|'),
              QStringLiteral("press Shift_L 0x0|press A 0x1|release A 0x1"));
}

TEST(X11SendKeys, withoutDisplayKeysAreRefusedWithOneBox)
{
    const TEnvironmentOverride noDisplay("DISPLAY", std::nullopt);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeys(QStringLiteral("abc"), true, false));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(
        scriptedPresenter().messages.front().instruction.contains(QStringLiteral("X11 display")));
}

} // namespace
