#include "TEnvironmentOverride.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "foundation/uSendKeys.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

// Only for the keysym names; Xlib's macros come after every other header.
#include <X11/Xlib.h>

namespace {

QString modifierName(TKeyModifier modifier)
{
    switch (modifier) {
    case TKeyModifier::Shift:
        return QStringLiteral("Shift");
    case TKeyModifier::Control:
        return QStringLiteral("Ctrl");
    case TKeyModifier::Alt:
        return QStringLiteral("Alt");
    }
    return {};
}

QString keysymName(unsigned long keysym)
{
    const char *name = keysym ? XKeysymToString(keysym) : nullptr;
    return name ? QString::fromLatin1(name) : QStringLiteral("NoSymbol");
}

// "+Shift a -Shift Tab*3 [No Close]!": modifiers down (+) and up (-), keys by
// keysym name with a count when not 1, boxes in brackets ("!": typing ends).
QString describe(const std::vector<TKeyStep> &steps)
{
    QStringList parts;
    for (const TKeyStep &step : steps) {
        switch (step.kind) {
        case TKeyStep::ModifierDown:
            parts << u'+' + modifierName(step.modifier);
            break;
        case TKeyStep::ModifierUp:
            parts << u'-' + modifierName(step.modifier);
            break;
        case TKeyStep::Key:
            parts << keysymName(step.keysym)
                         + (step.count == 1 ? QString() : u'*' + QString::number(step.count));
            break;
        case TKeyStep::NumLock:
            parts << QStringLiteral("NumLock")
                         + (step.count == 1 ? QString() : u'*' + QString::number(step.count));
            break;
        case TKeyStep::Message:
            parts << u'[' + step.text + u']' + (step.stops ? QStringLiteral("!") : QString());
            break;
        }
    }
    return parts.join(u' ');
}

struct ParseCase
{
    const char *name;
    const char16_t *keys;
    const char *steps;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

const ParseCase kParseCases[] = {
    {"plainCharacters", u"ab 1", "a b space 1"},
    {"upperCaseIsItsOwnKeysym", u"aB", "a B"},
    {"shiftLastsForOneKey", u"+ab", "+Shift a -Shift b"},
    {"modifiersReleasedInReverse", u"^%x", "+Ctrl +Alt x -Alt -Ctrl"},
    {"modifierPressedOnce", u"++a", "+Shift a -Shift"},
    {"groupHoldsAlt", u"%(FA)", "+Alt F A -Alt"},
    {"modifierInsideGroupLastsToItsEnd", u"(+ab)c", "+Shift a b -Shift c"},
    {"unclosedGroupReleasedAtEnd", u"+(ab", "+Shift a b -Shift"},
    {"strayCloseDoesNothing", u"a)b", "a b"},
    {"tildeIsEnter", u"a~", "a Return"},
    {"namesInAnyCase", u"{tab}{Tab}{TAB}", "Tab Tab Tab"},
    {"namesMapToKeysyms",
     u"{PGDN}{PGUP}{PRTSC}{BKSP}{BS}{ESC}{DEL}{INS}{BREAK}{ENTER}{F10}{F2}{F16}{SCROLLLOCK}",
     "Next Prior Print BackSpace BackSpace Escape Delete Insert Break Return F10 F2 F16 "
     "Scroll_Lock"},
    {"countRepeatsTheKey", u"{TAB 3}", "Tab*3"},
    {"countOfZeroStillEndsTheModifier", u"+{TAB 0}a", "+Shift Tab*0 -Shift a"},
    {"bracedCharacterWithCount", u"{x 2}", "x*2"},
    {"bracedBlank", u"{ }{  3}", "space space*3"},
    {"literalBraces", u"{{}{}}", "braceleft braceright"},
    {"literalBraceRepeated", u"{} 2}", "braceright*2"},
    {"escapedSpecialCharacters",
     u"{+}{^}{%}{~}{(}{)}",
     "plus asciicircum percent asciitilde parenleft parenright"},
    {"bracedCharacterKeepsItsCase", u"{a}", "a"},
    {"numLockToggles", u"{NUMLOCK}{numlock 2}", "NumLock NumLock*2"},
    {"unknownNameGoesOn", u"a{BOGUS}b", "a [Invalid Key Name] b"},
    {"unknownNameEndsTheModifier", u"+{BOGUS}b", "+Shift [Invalid Key Name] -Shift b"},
    {"countThatIsNoNumberMakesAnUnknownName", u"{TAB x}", "[Invalid Key Name]"},
    {"nameOverTwentyCharacters", u"{ABCDEFGHIJKLMNOPQRSTU}", "[Invalid Key Name]"},
    {"unclosedBraceStops", u"ab{TAB", "a b [No Close]!"},
    {"loneOpeningBraceStops", u"+a{", "+Shift a -Shift [No Close]!"},
    {"emptyBracesStop", u"{}", "[No Close]!"},
    {"latin1AndUnicodeCharacters", u"\u00e9\u20ac\u4e2d", "eacute EuroSign U4E2D"},
    {"controlCharacters", u"\t\n\u0001", "Tab Return NoSymbol"},
};

using SendKeysParse = ::testing::TestWithParam<ParseCase>;

TEST_P(SendKeysParse, readsTheKeyLanguageIntoSteps)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(describe(parseSendKeys(QString::fromUtf16(c.keys))), QString::fromUtf8(c.steps));
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         SendKeysParse,
                         ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase> &info) {
                             return info.param.name;
                         });

TEST(SendKeysNames, everyNameOfTheTableIsFound)
{
    const char *names[] = {"BACKSPACE", "BKSP",   "BREAK",      "BS",      "CAPSLOCK", "CLEAR",
                           "DEL",       "DELETE", "DOWN",       "END",     "ENTER",    "ESC",
                           "ESCAPE",    "F1",     "F10",        "F11",     "F12",      "F13",
                           "F14",       "F15",    "F16",        "F2",      "F3",       "F4",
                           "F5",        "F6",     "F7",         "F8",      "F9",       "HELP",
                           "HOME",      "INS",    "LEFT",       "NUMLOCK", "PGDN",     "PGUP",
                           "PRTSC",     "RIGHT",  "SCROLLLOCK", "TAB",     "UP"};
    std::set<QString> seen;
    for (const char *name : names) {
        EXPECT_NE(keysymOfKeyName(QString::fromLatin1(name)), 0u) << name;
        seen.insert(QString::fromLatin1(name));
    }
    EXPECT_EQ(seen.size(), 41u);
    EXPECT_EQ(keysymOfKeyName(QStringLiteral("tab")), 0u) << "the caller upper-cases";
    EXPECT_EQ(keysymOfKeyName(QStringLiteral("A")), 0u);
}

// Records what the sender does; the focused window and the untypeable keys are set by the test.
class TRecordingTarget final : public TKeyTarget
{
public:
    unsigned long focusedWindow() override { return focus; }
    bool canType(unsigned long keysym) override { return !untypeable.count(keysym); }
    void sendModifier(TKeyModifier modifier, bool down) override
    {
        events << modifierName(modifier) + (down ? u'v' : u'^');
    }
    void sendKey(unsigned long keysym, bool down) override
    {
        events << keysymName(keysym) + (down ? u'v' : u'^');
    }
    void toggleNumLock() override { events << QStringLiteral("NumLock"); }

    unsigned long focus = 7;
    std::set<unsigned long> untypeable;
    QStringList events; // "v" down, "^" up
};

class SendKeysSender : public ::testing::Test
{
protected:
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const TMessageRequest &request : scriptedPresenter().messages) {
            EXPECT_EQ(request.title, QStringLiteral("SendKeys"));
            texts.push_back(request.instruction);
        }
        return texts;
    }

    TRecordingTarget target;
    TPauseRecorder pauses;
};

TEST_F(SendKeysSender, groupHoldsTheModifierForEveryKey)
{
    EXPECT_TRUE(sendKeysTo(target, QStringLiteral("%(FA)"), false, false));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("Altv Fv F^ Av A^ Alt^"));
    EXPECT_TRUE(pauses.pauses.empty());
}

TEST_F(SendKeysSender, countSendsDownAndUpEachTime)
{
    EXPECT_TRUE(sendKeysTo(target, QStringLiteral("{TAB 3}"), false, false));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("Tabv Tab^ Tabv Tab^ Tabv Tab^"));
}

TEST_F(SendKeysSender, emptyTextTypesNothing)
{
    EXPECT_FALSE(sendKeysTo(target, QString(), false, true));
    EXPECT_TRUE(target.events.isEmpty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(SendKeysSender, unknownNameShowsItsBoxAndTypingGoesOn)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeysTo(target, QStringLiteral("a{BOGUS}b"), false, false));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("av a^ bv b^"));
    EXPECT_EQ(boxTexts(), std::vector<QString>{QStringLiteral("Invalid Key Name")});
}

TEST_F(SendKeysSender, characterWithoutKeyShowsItsBoxAndTypingGoesOn)
{
    target.untypeable = {0x20ac};
    scriptedPresenter().answerMessage(mrOk);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeysTo(target, QString::fromUtf16(u"a\u20acb{BOGUS}"), false, false));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("av a^ bv b^"));
    EXPECT_EQ(boxTexts(),
              (std::vector<QString>{QStringLiteral("Invalid KeyName"),
                                    QStringLiteral("Invalid Key Name")}));
}

TEST_F(SendKeysSender, unclosedBraceStopsAndReleasesTheHeldModifier)
{
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeysTo(target, QStringLiteral("(+a{b"), false, false));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("Shiftv av a^ Shift^"));
    EXPECT_EQ(boxTexts(), std::vector<QString>{QStringLiteral("No Close")});
}

TEST_F(SendKeysSender, slowPausesHalfASecondAfterEachKeyStep)
{
    EXPECT_TRUE(sendKeysTo(target, QStringLiteral("ab{TAB 3}{NUMLOCK}+c"), false, true));
    EXPECT_EQ(pauses.pauses, (std::vector<int>{500, 500, 500, 500, 500}));
    EXPECT_EQ(target.events.join(u' '),
              QStringLiteral("av a^ bv b^ Tabv Tab^ Tabv Tab^ Tabv Tab^ NumLock "
                             "Shiftv cv c^ Shift^"));
}

TEST_F(SendKeysSender, focusMovedDuringTypingStopsWithOneBox)
{
    pauses.onPause = [this] { target.focus = 8; };
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeysTo(target, QStringLiteral("(+abc)"), false, true));
    EXPECT_EQ(target.events.join(u' '), QStringLiteral("Shiftv av a^ Shift^"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_TRUE(boxTexts().front().contains(QStringLiteral("focus")));
}

TEST_F(SendKeysSender, waitRunsTheEventLoopBetweenKeys)
{
    for (const bool wait : {false, true}) {
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(sendKeysTo(target, QStringLiteral("a"), wait, false));
        EXPECT_EQ(ran, wait);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST(SendKeysDisplay, withoutDisplayOneBoxSaysWhy)
{
    const TEnvironmentOverride noDisplay("DISPLAY", std::nullopt);
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_FALSE(sendKeys(QStringLiteral("abc{TAB}"), true, true));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, QStringLiteral("SendKeys"));
    EXPECT_TRUE(
        scriptedPresenter().messages.front().instruction.contains(QStringLiteral("X11 display")));
    EXPECT_FALSE(sendKeys(QString(), false, false)) << "an empty text needs no box";
}

} // namespace

namespace {

struct KeyTextCase
{
    const char16_t *name;
    const char16_t *text;
    const char16_t *escaped;
};

// A path typed as keys must come out as the same characters: every command character of the
// key language in braces, everything else as written.
const KeyTextCase kKeyTexts[] = {
    {u"plainPath", u"/home/ann/fam/smith.fam", u"/home/ann/fam/smith.fam"},
    {u"tildeOfAShortName", u"C:\\PEDIGR~1\\A.FAM", u"C:\\PEDIGR{~}1\\A.FAM"},
    {u"everySpecialCharacter", u"+^%~(){}[]", u"{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}"},
    {u"specialsInsideNames", u"/data/a+b (old)/50%/x{1}.fam",
     u"/data/a{+}b {(}old{)}/50{%}/x{{}1{}}.fam"},
    {u"notSignStaysAsItIs", u"/tmp/a\u00acb.ged", u"/tmp/a\u00acb.ged"},
    {u"emptyText", u"", u""},
    {u"lettersOutsideAscii", u"/home/z\u00fcrich/\u00e9t\u00e9.ged", u"/home/z\u00fcrich/\u00e9t\u00e9.ged"},
};

} // namespace

TEST(SendKeysEscaping, escapingMakesEveryCommandCharacterOfAPathLiteral)
{
    for (const KeyTextCase &c : kKeyTexts) {
        const QString text = QString::fromUtf16(c.text);
        const QString escaped = escapeKeyText(text);
        EXPECT_EQ(escaped, QString::fromUtf16(c.escaped)) << QString::fromUtf16(c.name).toStdString();

        // The key sender reads the escaped text back as the characters of the path, one key
        // each, with no modifier held and no box.
        QString typed;
        for (const TKeyStep &step : parseSendKeys(escaped)) {
            EXPECT_EQ(step.kind, TKeyStep::Key) << QString::fromUtf16(c.name).toStdString();
            if (step.kind == TKeyStep::Key)
                typed += step.text;
        }
        EXPECT_EQ(typed, text) << QString::fromUtf16(c.name).toStdString();
    }
}
