/*
 * Checks how view settings become one style text and are read back from it, and how named styles
 * are stored, replaced, deleted and refused. A style text is a row of slots, each either one flag
 * character or a value between two marks. Two helpers find and alter a slot by its index, so a
 * test can change a single slot and compare whole texts or one getter. Messages to the user land
 * in a scripted presenter shared by the tests, which the fixture resets before and after each of
 * them.
 */
#include "TPrivateSettings.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens and closes a text or number slot, so a value that holds this character itself would end
// its slot too early.
const QChar kMark(0x00AC);

/** The position of slot `slot` in a style text and the length it takes there. */
std::pair<qsizetype, qsizetype> slotSpan(const QString &text, int slot)
{
    // Marked slots differ in length, so a position is found by walking over the slots before it.
    // In a text of a flag, the value ab between marks and another flag, the slots are {0, 1}, {1,
    // 4} and {5, 1}.
    qsizetype pos = 0;
    // The loop has no end of its own: the text must hold the wanted slot, and each opening mark
    // before it must have its closing one.
    for (int n = 0;; ++n) {
        const qsizetype length = text[pos] == kMark ? text.indexOf(kMark, pos + 1) - pos + 1 : 1;
        if (n == slot)
            return {pos, length};
        pos += length;
    }
}

/** `text` with slot `slot` changed: a flag toggled, a text or number given another value. */
QString withSlotChanged(const QString &text, int slot)
{
    // A length of 1 means a flag, since even an empty marked value takes two characters. A marked
    // slot gets a number made from its index, so slot 78 becomes 978 and a value that lands in the
    // wrong setting can be told apart.
    const auto [pos, length] = slotSpan(text, slot);
    QString changed = text;
    if (length == 1)
        changed[pos] = text[pos] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    else
        changed.replace(pos, length, kMark + QString::number(900 + slot) + kMark);
    return changed;
}

} // namespace

class StylesTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the reset also drops whatever building the
    // settings may have left in the presenter.
    StylesTest() { scriptedPresenter().reset(); }
    ~StylesTest() override
    {
        // A scripted answer that no message used up fails the test here, which catches a message
        // that was expected but not shown.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }
    // Reads the stored lines rather than the list in fSettings, so a test can check that the two
    // agree.
    static QStringList storedLines() { return TPrivateSettings::storedStyles(); }

    // Must stay above fSettings, whose initialiser reads it: members are initialised in the order
    // of their declaration.
    TPrivateSettings fPrivate;
    TViewAttributes *const fSettings = fPrivate.settings.get();
};

TEST_F(StylesTest, everySlotIsWrittenAndReadBack)
{
    // The defaults hold empty headings; each slot changed alone must come back as it went in.
    const QString defaults = fSettings->currentStyleToString();
    // Guards the premise of the loop: with no empty heading in the defaults, the case of two
    // adjoining marks would go untested.
    ASSERT_TRUE(defaults.contains(QString(2, kMark))) << "an empty heading is two marks";
    for (int slot = 0; slot < TViewAttributes::kStyleSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const QString changed = withSlotChanged(defaults, slot);
        ASSERT_TRUE(fSettings->applyStyleText(changed));
        // Slots 52 and 96 both carry the proportional spacing: 96 has the last word, and
        // writing puts the one setting into both.
        const QString expected = slot == 52   ? defaults
                                 : slot == 96 ? withSlotChanged(changed, 52)
                                              : changed;
        // Comparing whole texts also shows that no other slot moved. For slot 96 the expected text
        // toggles 52 as well, which matches because both are flags; as marked values they would
        // hold 952 and 996.
        EXPECT_EQ(fSettings->currentStyleToString(), expected);
        // Each round must start from the defaults, or the changes of earlier slots would add up
        // and spoil the comparison.
        ASSERT_TRUE(fSettings->applyStyleText(defaults));
    }
    EXPECT_EQ(fSettings->currentStyleToString(), defaults);
}

// The round trip above would still pass if two slots were swapped both in reading and in writing.
// Reading the settings through their getters ties a slot number to its meaning.
TEST_F(StylesTest, slotsReachTheirSettings)
{
    struct SlotCase
    {
        int slot;
        // Gives the setting as text, so that flags, numbers and names can go through the same
        // comparison.
        std::function<QString(TViewAttributes &)> setting;
    };
    // The fonts do not follow their index order in the text: slot 56 names font 5, while slot 58
    // names font 1.
    const SlotCase cases[] = {
        {0, [](TViewAttributes &a) { return QString::number(a.showFirstName()); }},
        {27, [](TViewAttributes &a) { return QString::number(a.showAddress()); }},
        {28, [](TViewAttributes &a) { return a.ManifestationListHeading(); }},
        {30, [](TViewAttributes &a) { return QString::number(a.ShowManifestationBox()); }},
        {35, [](TViewAttributes &a) { return a.heading(); }},
        {54, [](TViewAttributes &a) { return a.originalFont(0).Name; }},
        {55, [](TViewAttributes &a) { return QString::number(a.originalFont(0).size()); }},
        {56, [](TViewAttributes &a) { return a.originalFont(5).Name; }},
        {58, [](TViewAttributes &a) { return a.originalFont(1).Name; }},
        {62, [](TViewAttributes &a) { return a.originalFont(2).Name; }},
        {65, [](TViewAttributes &a) { return QString::number(a.originalFont(3).size()); }},
        {69, [](TViewAttributes &a) { return QString::number(a.originalFont(6).size()); }},
        {78, [](TViewAttributes &a) { return QString::number(a.PopupColour()); }},
        {81, [](TViewAttributes &a) { return QString::number(a.SrcTxtColour()); }},
        {91, [](TViewAttributes &a) { return QString::number(a.HalfSymWidth()); }},
        {95, [](TViewAttributes &a) { return QString::number(a.VerticalSeparation()); }},
        {96, [](TViewAttributes &a) { return QString::number(a.PropSpacing()); }},
        {98, [](TViewAttributes &a) { return QString::number(a.UseHaplotypePatterns()); }},
    };
    const QString defaults = fSettings->currentStyleToString();
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.slot);
        const QString before = c.setting(*fSettings);
        ASSERT_TRUE(fSettings->applyStyleText(withSlotChanged(defaults, c.slot)));
        const QString after = c.setting(*fSettings);
        EXPECT_NE(after, before);
        // A marked slot must arrive with its exact value, as 991 for slot 91. A flag was merely
        // toggled, so differing from before is enough.
        if (slotSpan(defaults, c.slot).second > 1) {
            EXPECT_EQ(after, QString::number(900 + c.slot));
        }
        ASSERT_TRUE(fSettings->applyStyleText(defaults));
    }
}

TEST_F(StylesTest, storedStyleIsAppliedAgainAfterARestart)
{
    // These values are chosen to differ from those of freshly loaded settings, and the empty
    // headings take the two-mark form through the store.
    fSettings->setHeading(QString());
    fSettings->setManifestationListHeading(QString());
    fSettings->setShowFirstName(false);
    fSettings->setVerticalSeparation(20);
    fSettings->originalFont(4).Name = QStringLiteral("Serif Heading");
    const QString stored = fSettings->currentStyleToString();
    ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("Clinic")));

    // A second settings object over its own files object plays the restarted program. It gets a
    // pointer to files, which is declared first and so outlives it.
    TSettingsFiles files;
    TViewAttributes restarted(&files);
    restarted.loadAttributes(true);
    // Loading alone must not bring the style back; otherwise the equality after SetCurrentStyle
    // would prove nothing.
    EXPECT_NE(restarted.currentStyleToString(), stored);
    ASSERT_TRUE(restarted.SetCurrentStyle(QStringLiteral("CLINIC")));
    EXPECT_EQ(restarted.currentStyleToString(), stored);
    EXPECT_FALSE(restarted.showFirstName());
    EXPECT_EQ(restarted.VerticalSeparation(), 20);
    EXPECT_EQ(restarted.originalFont(4).Name, QStringLiteral("Serif Heading"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(StylesTest, nameInAnotherCaseReplacesTheStyleInItsPlace)
{
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        ASSERT_TRUE(fSettings->StoreStyle(QString::fromLatin1(name)));
    fSettings->setShowAge(!fSettings->showAge());
    ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("bETA")));

    QStringList names;
    fSettings->SetStyleListBox(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("bETA"), QStringLiteral("Gamma")}));
    EXPECT_EQ(storedLines(), fSettings->Styles());
    // section from field 1 takes everything after the first equals sign, including further equals
    // signs in the style text.
    EXPECT_EQ(fSettings->Styles()[1].section(QLatin1Char('='), 1), fSettings->currentStyleToString());

    fSettings->DeleteStyle(QStringLiteral("ALPHA"));
    fSettings->DeleteStyle(QStringLiteral("Delta")); // not stored: nothing changes
    // The list still holds three names from the first call; finding two afterwards shows that it
    // is refilled, not added to.
    fSettings->SetStyleListBox(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("bETA"), QStringLiteral("Gamma")}));
    EXPECT_EQ(storedLines(), fSettings->Styles());
}

TEST_F(StylesTest, styleThatCannotBeReadChangesNothingAndIsTold)
{
    const QString defaults = fSettings->currentStyleToString();
    const auto [colourPos, colourLength] = slotSpan(defaults, 78);
    // Slot 0 is a valid change ahead of the bad one, there to reveal a partly applied style. It is
    // a flag, so toggling it leaves the positions measured in defaults correct.
    QString notANumber = withSlotChanged(defaults, 0);
    notANumber.replace(colourPos, colourLength, kMark + QStringLiteral("red") + kMark);
    // Cuts the text two characters into slot 54: its opening mark and one more character remain,
    // without the closing mark.
    const QString unclosed = withSlotChanged(defaults, 0).left(slotSpan(defaults, 54).first + 2);
    const QString texts[] = {notANumber, unclosed};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Written straight into the list, because these lines have to be there without StoreStyle
        // having made them.
        fSettings->Styles() = {QStringLiteral("Broken=") + text};
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(fSettings->SetCurrentStyle(QStringLiteral("broken")));
        EXPECT_EQ(fSettings->currentStyleToString(), defaults) << "slot 0 came before the bad one";
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        // The message quotes the name as it is stored, not in the lower case it was asked for.
        EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QStringLiteral("\"Broken\"")));
    }
}

TEST_F(StylesTest, shortStyleSetsOnlyTheSlotsItHolds)
{
    fSettings->setHeading(QStringLiteral("Kept"));
    // 28 characters fill slots 0 to 27, which are flags, and stop right before the first heading
    // in slot 28. The second style holds no slot at all, yet counts as readable.
    fSettings->Styles() = {QStringLiteral("Names=") + QString(28, QLatin1Char('0')),
                           QStringLiteral("Empty=")};
    const QString before = fSettings->currentStyleToString();
    EXPECT_TRUE(fSettings->SetCurrentStyle(QStringLiteral("Empty")));
    EXPECT_EQ(fSettings->currentStyleToString(), before);
    EXPECT_TRUE(fSettings->SetCurrentStyle(QStringLiteral("Names")));
    const QString after = fSettings->currentStyleToString();
    EXPECT_EQ(after.left(28), QString(28, QLatin1Char('0')));
    // Position 28 is also slot 28, as the flags before it take one character each. From there on
    // the text must be as it was.
    EXPECT_EQ(after.mid(28), before.mid(28));
    EXPECT_EQ(fSettings->heading(), QStringLiteral("Kept"));
    // A name that is not stored changes nothing and asks nothing.
    EXPECT_FALSE(fSettings->SetCurrentStyle(QStringLiteral("Nowhere")));
    EXPECT_EQ(fSettings->currentStyleToString(), after);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(StylesTest, namesAndTextsTheFileCannotHoldAreRefused)
{
    ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("Kept")));
    const QStringList before = fSettings->Styles();
    struct RefusedCase
    {
        const char *label;
        QString name;
        QString heading;
    };
    // Each case has one thing wrong. A style is kept as a line of name, equals sign and text, so
    // an equals sign in the name would move the split and a line break would cut the line in two.
    // The name Fine is acceptable, which leaves the heading as the cause.
    const RefusedCase cases[] = {
        {"empty name", QString(), QString()},
        {"equals sign", QStringLiteral("a=b"), QString()},
        {"line feed", QStringLiteral("a\nb"), QString()},
        {"carriage return", QStringLiteral("a\rb"), QString()},
        {"heading with the mark", QStringLiteral("Fine"), QStringLiteral("x") + kMark},
        {"heading with a line break", QStringLiteral("Fine"), QStringLiteral("x\r\ny")},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.label);
        // The setter takes the bad heading without complaint; the refusal comes from StoreStyle,
        // when the heading would enter the style text.
        fSettings->setHeading(c.heading);
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        EXPECT_FALSE(fSettings->StoreStyle(c.name));
        EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(fSettings->Styles(), before);
        EXPECT_EQ(storedLines(), before);
    }
}
