/*
 * Checks TRTTI, which ties the properties of a plain object to Qt controls through a table of
 * getters and setters. Each binder test builds a TSample, wraps it with binderFor, and names its
 * controls so that the binder can find their properties: "prop", the property name, then optional
 * digits or an underscore and a float format. Values then travel from the sample into the controls
 * and back, and the tests look at both ends. The default QLocale is shared by the whole process,
 * so tests that depend on the decimal sign set it before they format anything.
 */
#include "foundation/forms/URTTI.h"
#include "foundation/uEnumerations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A small object with one property of every kind the binder shows.
struct TSample
{
    // FirstName and FirstName2 differ only in the trailing digit and hold different texts, so a
    // test can tell whether the binder dropped or kept the digit of a control's name.
    QString FirstName = QStringLiteral("Ann");
    QString FirstName2 = QStringLiteral("second");
    double Weight = 72.5;
    double Size = 1234.5;
    int Count = 3;
    bool Flag = true;
    // The numeric tests below rely on this being number 1: male is 0, sexUnknown 2 and
    // sexAmbiguous 3.
    eSexes sex = female;
    TSymbolSets marks{qUR, eCarrier};
    // Its table entry has no setter, which makes it the read-only property of the sample.
    QString Fixed = QStringLiteral("fixed");
};

using TInfo = TPropertyInfo<TSample>;
// Each entry gives the name, the kind, a getter and a setter; enumerations and sets add the
// function that supplies their names. An enumeration travels as its int and a set as its bit mask
// in a qulonglong, so the setters must convert from exactly those forms. A null setter marks the
// property read-only. The test of PropertyCount expects the nine entries listed here, so a new
// entry changes that number too.
const TInfo kSampleProperties[] = {
    {"FirstName",
     ePropertyKind::pkString,
     [](const TSample &s) { return QVariant(s.FirstName); },
     [](TSample &s, const QVariant &v) { s.FirstName = v.toString(); }},
    {"FirstName2",
     ePropertyKind::pkString,
     [](const TSample &s) { return QVariant(s.FirstName2); },
     [](TSample &s, const QVariant &v) { s.FirstName2 = v.toString(); }},
    {"Weight",
     ePropertyKind::pkFloat,
     [](const TSample &s) { return QVariant(s.Weight); },
     [](TSample &s, const QVariant &v) { s.Weight = v.toDouble(); }},
    {"Size",
     ePropertyKind::pkFloat,
     [](const TSample &s) { return QVariant(s.Size); },
     [](TSample &s, const QVariant &v) { s.Size = v.toDouble(); }},
    {"Count",
     ePropertyKind::pkInteger,
     [](const TSample &s) { return QVariant(s.Count); },
     [](TSample &s, const QVariant &v) { s.Count = v.toInt(); }},
    {"Flag",
     ePropertyKind::pkBoolean,
     [](const TSample &s) { return QVariant(s.Flag); },
     [](TSample &s, const QVariant &v) { s.Flag = v.toBool(); }},
    {"sex",
     ePropertyKind::pkEnumeration,
     [](const TSample &s) { return QVariant(int(s.sex)); },
     [](TSample &s, const QVariant &v) { s.sex = eSexes(v.toInt()); },
     enumNames<eSexes>},
    {"marks",
     ePropertyKind::pkSet,
     [](const TSample &s) { return QVariant(qulonglong(s.marks.mask())); },
     [](TSample &s, const QVariant &v) { s.marks = TSymbolSets::fromMask(v.toULongLong()); },
     enumNames<eSymbolTypes>},
    {"Fixed", ePropertyKind::pkString, [](const TSample &s) { return QVariant(s.Fixed); }, nullptr},
};

// The binder works on the caller's sample, not on a copy: tests change the sample afterwards and
// expect the binder to see it. The sample must therefore be declared before the binder and outlive
// it.
TRTTI binderFor(TSample &sample)
{
    return TRTTI(TPropertyObject(sample, std::span<const TInfo>(kSampleProperties)));
}

// The object name is what binds a control to a property, so a spelling error here silently leaves
// the control unbound. The parent owns the widget and deletes it with the page; callers must not
// delete it. The parent also decides the depth, which matters because applying reaches direct
// children only.
template <typename W> W *control(QWidget &parent, const char *name)
{
    auto *widget = new W(&parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

struct FloatCase
{
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char *name;
    double value;
    // Reads as width digit, decimals digit, prefix character, unit. An underscore stands for no
    // prefix.
    const char *format;
    const char *shown;
};

class FloatFormats : public ::testing::TestWithParam<FloatCase>
{
};

// Fixes the C locale first, because the expected texts are written with a point and another test
// or the workstation may have left a different default.
TEST_P(FloatFormats, showTheValueScaledWithItsUnit)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TRTTI::formatFloat(GetParam().value, QLatin1String(GetParam().format)),
              QLatin1String(GetParam().shown));
}

// With "52kmm", 1234.5 is divided by 1000 to 1.2345, rounded to two decimals and padded to five
// characters, giving " 1.23", then a space, the prefix and the unit. A format of only three
// characters does not scale and does not show its third character: "52k" gives "1234.50 ", longer
// than the width of five and ending in the space before an empty unit. An unknown prefix is
// written but leaves the value alone. A value of 1e21 in either sign shows four dashes instead of
// digits.
INSTANTIATE_TEST_SUITE_P(
    Binder,
    FloatFormats,
    ::testing::Values(FloatCase{"widthTwoOneDecimalNoPrefix", 72.5, "21_kg", "72.5 kg"},
                      FloatCase{"kiloPrefixScalesByAThousandth", 1234.5, "52kmm", " 1.23 kmm"},
                      FloatCase{"threeCharactersHaveNoPrefix", 1234.5, "52k", "1234.50 "},
                      FloatCase{"widthZeroIsNoPadding", 3.14159, "03_", "3.142 "},
                      FloatCase{"megaPrefix", 2.5e6, "31Mg", "2.5 Mg"},
                      FloatCase{"microPrefixMultiplies", 0.0000025, "01uV", "2.5 uV"},
                      FloatCase{"unknownPrefixWrittenNotScaled", 2.0, "11xV", "2.0 xV"},
                      FloatCase{"formatWithoutDigits", 72.5, "kg", "72.5 kg"},
                      FloatCase{"noFormat", 72.5, "", "72.5"},
                      FloatCase{"hugeValue", 1e21, "21_kg", "----"},
                      FloatCase{"hugeNegativeValue", -1e21, "", "----"}),
    [](const auto &info) { return std::string(info.param.name); });

struct LocaleNumberCase
{
    const char *name;
    QLocale locale;
    // Width nine does not cut the ten characters of 1234567.25, and the space before the empty
    // unit stays at the end.
    const char *twoDecimals;     // a label bound with the format "92"
    const char *plain;           // a label bound without a format
    const char *threeCharacters; // 1234.5 in the format "52k"
};

class NumbersInEveryLocale : public ::testing::TestWithParam<LocaleNumberCase>
{
protected:
    // Puts back the default locale after each case, so that a German decimal comma does not leak
    // into later tests.
    void TearDown() override { QLocale::setDefault(fFormer); }

private:
    // A default-constructed QLocale copies the current default, and the fixture is built before
    // the test body changes it, so this holds the locale to return to.
    QLocale fFormer;
};

// The workstation gives the decimal sign alone: a format has no thousands separator, and the
// shown text reads back as the same value.
TEST_P(NumbersInEveryLocale, showAsTheFormatSaysAndReadBack)
{
    QLocale::setDefault(GetParam().locale);
    TSample sample;
    // Large enough to show a thousands separator if one were written, and with a fraction of one
    // quarter, which a double holds exactly and two decimals show in full. The comparison after
    // reading back can therefore be exact.
    sample.Size = 1234567.25;
    TRTTI binder = binderFor(sample);
    QWidget page;
    auto *formatted = control<QLabel>(page, "propSize_92");
    // The digit 1 belongs to the control's name and is no format: the label shows Size
    // unformatted.
    auto *plain = control<QLabel>(page, "propSize1");
    auto *edited = control<QLineEdit>(page, "propSize_02");
    binder.PropertiesToAllControls(&page);
    EXPECT_EQ(formatted->text(), QLatin1String(GetParam().twoDecimals));
    EXPECT_EQ(plain->text(), QLatin1String(GetParam().plain));
    EXPECT_EQ(TRTTI::formatFloat(1234.5, QStringLiteral("52k")),
              QLatin1String(GetParam().threeCharacters));

    // Cleared first, so that the value found afterwards can only have come from the line edit. Its
    // text ends in a space, and in German has a comma, and must still be read as the number.
    sample.Size = 0;
    binder.ApplyControlsToProperties(&page);
    EXPECT_EQ(sample.Size, 1234567.25) << edited->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Binder,
    NumbersInEveryLocale,
    ::testing::Values(LocaleNumberCase{"C", QLocale::c(), "1234567.25 ", "1234567.25", "1234.50 "},
                      LocaleNumberCase{"enUS",
                                       QLocale(QLocale::English, QLocale::UnitedStates),
                                       "1234567.25 ",
                                       "1234567.25",
                                       "1234.50 "},
                      LocaleNumberCase{"deDE",
                                       QLocale(QLocale::German, QLocale::Germany),
                                       "1234567,25 ",
                                       "1234567,25",
                                       "1234,50 "}),
    [](const auto &info) { return std::string(info.param.name); });

// EXPECT_THROW looks at the type of the exception alone, so the call is made once more to read its
// message.
TEST(Binder, formatDigitsOutsideZeroToNineRaise)
{
    EXPECT_THROW(TRTTI::formatFloat(1.0, QStringLiteral("a2")), ERTTI);
    EXPECT_THROW(TRTTI::formatFloat(1.0, QStringLiteral("2a")), ERTTI);
    try {
        TRTTI::formatFloat(1.0, QStringLiteral("a2"));
    } catch (const ERTTI &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Float digits must be 0..9"));
    }
}

TEST(Binder, readsEnumerationsAndSetsAsNamesOrNumbers)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    EXPECT_EQ(binder.PropertyCount(), 9);
    // The name is found without regard to case: "SEX" reaches the property sex. The last argument
    // chooses between the identifier and the number, here "female" or 1.
    EXPECT_EQ(binder.GetPropertyValueByName(QStringLiteral("SEX"), true, true).toString(),
              QStringLiteral("female"));
    EXPECT_EQ(binder.GetPropertyValueByName(QStringLiteral("sex"), true, false).toInt(), 1);
    EXPECT_EQ(binder.GetPropertyValueByName(QStringLiteral("marks"), true, true).toString(),
              QStringLiteral("qUR,eCarrier"));
    // The second argument decides what a missing name does: false gives an invalid QVariant, true
    // raises ERTTI.
    EXPECT_FALSE(binder.GetPropertyValueByName(QStringLiteral("missing"), false, true).isValid());
    EXPECT_THROW(binder.GetPropertyValueByName(QStringLiteral("missing"), true, true), ERTTI);
}

// A string is taken as an identifier and a number as the ordinal. Set texts may have brackets and
// blanks after the commas, and integer texts may have blanks around them, so " 12 " is stored as
// 12.
TEST(Binder, writesEnumerationsAndSetsFromNamesOrNumbers)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    binder.SetPropertyValueByName(QStringLiteral("sex"), QStringLiteral("sexAmbiguous"));
    EXPECT_EQ(sample.sex, sexAmbiguous);
    binder.SetPropertyValueByName(QStringLiteral("sex"), 0);
    EXPECT_EQ(sample.sex, male);
    binder.SetPropertyValueByName(QStringLiteral("marks"), QStringLiteral("[eO, mNormal]"));
    EXPECT_EQ(sample.marks, (TSymbolSets{eO, mNormal}));
    binder.SetPropertyValueByName(QStringLiteral("Flag"), false);
    EXPECT_FALSE(sample.Flag);
    binder.SetPropertyValueByName(QStringLiteral("Count"), QStringLiteral(" 12 "));
    EXPECT_EQ(sample.Count, 12);

    EXPECT_THROW(binder.SetPropertyValueByName(QStringLiteral("sex"), QStringLiteral("other")),
                 ERTTI);
    // The enumeration has four values, 0 to 3, so 7 is out of range and is refused rather than
    // cast.
    EXPECT_THROW(binder.SetPropertyValueByName(QStringLiteral("sex"), 7), ERTTI);
    EXPECT_THROW(binder.SetPropertyValueByName(QStringLiteral("Count"), QStringLiteral("x")),
                 ERTTI);
    // The refused writes above must leave the last good values, male and 12, untouched.
    EXPECT_EQ(sample.sex, male);
    EXPECT_EQ(sample.Count, 12);
    try {
        binder.SetPropertyValueByName(QStringLiteral("Fixed"), QStringLiteral("x"));
        // Reached only when nothing was raised; without it the test would pass although the write
        // went through.
        ADD_FAILURE() << "a read-only property took a value";
    } catch (const ERTTI &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Property \"Fixed\" is read-only"));
    }
    try {
        binder.SetPropertyValueByName(QStringLiteral("Nothing"), 1);
        ADD_FAILURE() << "a missing property took a value";
    } catch (const ERTTI &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Property \"Nothing\" not found"));
    }
}

TEST(Binder, fillsAtAnyDepthButAppliesDirectChildrenOnly)
{
    QLocale::setDefault(QLocale::c());
    TSample sample;
    TRTTI binder = binderFor(sample);
    QWidget page;
    auto *first = control<QLineEdit>(page, "propFirstName");
    auto *again = control<QLabel>(page, "propFirstName2");
    auto *inner = control<QWidget>(page, "inner");
    // Lies inside inner and not directly on the page: filling descends to it, applying does not.
    auto *deep = control<QLineEdit>(*inner, "propCount");
    auto *weight = control<QLabel>(page, "propWeight_21_kg");
    // "a2" is no valid format and raises ERTTI while this label is filled. The error must stay
    // with this control, so its text remains "kept" and the others are still filled.
    auto *badFormat = control<QLabel>(page, "propWeight_a2");
    auto *flag = control<QCheckBox>(page, "propFlag");
    // The control says Sex and the property sex; the binder matches them without regard to case
    // and fills the list itself, since no items are added here.
    auto *sex = control<QComboBox>(page, "propSex");
    // Without the "prop" prefix the name binds nothing, although a property of that name exists.
    auto *unbound = control<QLineEdit>(page, "FirstName");
    badFormat->setText(QStringLiteral("kept"));

    // Sets the changed mark beforehand, so that finding it cleared below proves that the full fill
    // resets it.
    binder.OnControlsChanged();
    binder.PropertiesToAllControls(&page);

    EXPECT_FALSE(binder.ControlsChanged());
    EXPECT_EQ(first->text(), QStringLiteral("Ann"));
    EXPECT_EQ(again->text(), QStringLiteral("Ann")) << "trailing digits are dropped when filling";
    EXPECT_EQ(deep->text(), QStringLiteral("3"));
    EXPECT_EQ(weight->text(), QStringLiteral("72.5 kg"));
    EXPECT_EQ(badFormat->text(), QStringLiteral("kept")) << "an error touches its control only";
    EXPECT_TRUE(flag->isChecked());
    ASSERT_EQ(sex->count(), 4);
    EXPECT_EQ(sex->itemText(0), QStringLiteral("Male")) << "a list shows captions, not identifiers";
    EXPECT_EQ(sex->itemText(3), QStringLiteral("Ambiguous"));
    EXPECT_EQ(sex->currentIndex(), 1);
    EXPECT_TRUE(unbound->text().isEmpty());

    first->setText(QStringLiteral("Beth"));
    deep->setText(QStringLiteral("9"));
    flag->setChecked(false);
    // Index 2 is applied as the ordinal, which is sexUnknown.
    sex->setCurrentIndex(2);
    binder.ApplyControlsToProperties(&page);

    EXPECT_EQ(sample.FirstName, QStringLiteral("Beth"));
    EXPECT_EQ(sample.Count, 3) << "a nested control is not applied";
    EXPECT_FALSE(sample.Flag);
    EXPECT_EQ(sample.sex, sexUnknown);
    EXPECT_EQ(sample.FirstName2, QStringLiteral("second"))
        << "applying keeps the digits: propFirstName2 writes FirstName2, a label writes nothing";
}

// Filling drops the digit, so propFirstName3 shows FirstName. Applying keeps it and looks for
// FirstName3, finds no such property, and writes nothing without raising. A numbered control can
// thus show a property a second time without overwriting it.
TEST(Binder, appliesANumberedControlToItsNumberedProperty)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    QWidget page;
    auto *numbered = control<QLineEdit>(page, "propFirstName3");
    binder.PropertiesToAllControls(&page);
    EXPECT_EQ(numbered->text(), QStringLiteral("Ann"));
    numbered->setText(QStringLiteral("Changed"));
    binder.ApplyControlsToProperties(&page);
    EXPECT_EQ(sample.FirstName, QStringLiteral("Ann")) << "FirstName3 does not exist";
}

TEST(Binder, nonEditFillSkipsEditableControls)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    QWidget page;
    auto *edit = control<QLineEdit>(page, "propFirstName");
    auto *label = control<QLabel>(page, "propCount");
    auto *memo = control<QPlainTextEdit>(page, "propFirstName1");
    auto *shownMemo = control<QPlainTextEdit>(page, "propFirstName4");
    // The read-only state, not the class of the control, decides here: this memo counts as display
    // and is filled, while the editable one above is skipped.
    shownMemo->setReadOnly(true);
    binder.OnControlsChanged();
    binder.PropertiesToNonEditControls(&page);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(shownMemo->toPlainText(), QStringLiteral("Ann"));
    EXPECT_EQ(label->text(), QStringLiteral("3"));
    // Unlike the full fill, this one keeps the changed mark, because the edits still hold input
    // that has not been applied.
    EXPECT_TRUE(binder.ControlsChanged());
}

// The new text goes to the top and thirty of the older entries stay below it. From 35 entries,
// "entry 0" to "entry 29" survive, which makes 31 items with "Ann". Filling with "entry 5" then
// takes that entry out of its old place and puts it on top, so the count remains 31 and "Ann"
// moves down to index 1.
TEST(Binder, freeTextComboKeepsThirtyRecentEntriesBelowTheNewText)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    QWidget page;
    auto *combo = control<QComboBox>(page, "propFirstName");
    combo->setEditable(true);
    for (int i = 0; i < 35; ++i)
        combo->addItem(QStringLiteral("entry %1").arg(i));
    binder.PropertiesToAllControls(&page);
    ASSERT_EQ(combo->count(), 31);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Ann"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("entry 0"));
    EXPECT_EQ(combo->itemText(30), QStringLiteral("entry 29"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Ann"));

    sample.FirstName = QStringLiteral("entry 5");
    binder.PropertiesToAllControls(&page);
    EXPECT_EQ(combo->count(), 31) << "a listed text moves to the top";
    EXPECT_EQ(combo->itemText(0), QStringLiteral("entry 5"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Ann"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("entry 5"));
}

// The first call has nothing to compare with and reports a change. Each call also takes the
// present values as the new base, so asking twice without a change in between gives true, then
// false.
TEST(Binder, reportsPropertyChangesSinceTheLastCall)
{
    TSample sample;
    TRTTI binder = binderFor(sample);
    EXPECT_TRUE(binder.PropertiesChanged());
    EXPECT_FALSE(binder.PropertiesChanged());
    sample.Count = 4;
    EXPECT_TRUE(binder.PropertiesChanged());
    EXPECT_FALSE(binder.PropertiesChanged());
}
