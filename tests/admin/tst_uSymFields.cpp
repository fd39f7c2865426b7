/*
 * These tests cover rules that tie a table and field either to a mark, set when a field value
 * meets a condition, or to an abbreviation. `checkSymbol` finds the rule by table and field,
 * compares the value, and then adds or removes the mark in the caller's set and reports its
 * meaning through a callback. Other tests check that rules stay unique and in order when added or
 * edited, and that they survive loading from and saving to numbered entries of an ini section.
 */
#include "admin/uSymFields.h"
#include "foundation/uIniFile.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

const QString kSection = QStringLiteral("UserSymbols");

// The argument order is that of the fields in a stored entry. The result is a unique_ptr because
// `addRule` takes over the rule and gives back a plain pointer to it.
std::unique_ptr<TUserSymbols> rule(const char *table,
                                   const char *field,
                                   const char *condition,
                                   const char *type,
                                   const char *value,
                                   eSymbolTypes mark,
                                   const char *abbreviation = "")
{
    return std::make_unique<TUserSymbols>(QString::fromUtf8(table),
                                          QString::fromUtf8(field),
                                          QString::fromUtf8(condition),
                                          QString::fromUtf8(type),
                                          QString::fromUtf8(value),
                                          mark,
                                          QString::fromUtf8(abbreviation));
}

// Lists the keys in the order the rules are held, so one comparison checks order, spelling and
// number.
QStringList keys(const TSymFields &fields)
{
    QStringList found;
    for (int i = 0; i < fields.count(); ++i)
        found << fields.rule(i).key();
    return found;
}

// Every stored entry of the section, by key.
std::map<QString, QString> stored(const TMemIniFile &ini)
{
    std::map<QString, QString> entries;
    for (const QString &key : ini.ReadSection(kSection))
        entries[key] = ini.ReadString(kSection, key, QString());
    return entries;
}

// Gathers what `checkSymbol` reports, one text for each mark. The callback keeps a pointer to this
// object, so the object must outlive it.
struct TMeaning
{
    std::map<eSymbolTypes, QString> texts;
    TSymFields::TSetMeaning setter()
    {
        return [this](eSymbolTypes mark, const QString &text) { texts[mark] = text; };
    }
};

} // namespace

TEST(SymFieldsCheck, testsTheValueByTypeAndConditionAndAnswersForEverySymbolRule)
{
    struct TCase
    {
        const char *type;
        const char *condition;
        const char *field;
        const char *value;
        bool marks;
    };
    // Each row compares the field with the rule's value, in that order: "2" < "10" holds as
    // numbers though not as text. "#" means not equal. "apple" < "Banana" holds only because both
    // are folded first, as a capital B sorts before a small a. Yes-or-no rules know just "=" and
    // "#". The letters after \xA4 and \x84 stand in literals of their own because b and B are hex
    // digits and would extend the escape.
    const TCase cases[] = {
        // Whole numbers: 0, empty and non-numbers mark nothing, whatever the condition.
        {"i", "=", "3", "3", true},
        {"i", "<", "2", "10", true},
        {"i", ">", "12", "9", true},
        {"i", "#", "4", "4", false},
        {"i", "#", "4", "5", true},
        {"i", ">", "0", "-5", false},
        {"i", "=", "", "3", false},
        {"i", "=", "abc", "abc", false},
        {"i", "=", "3", "", false},
        {"i", "=", "3", "three", false},
        {"i", "=", "2.5", "2.5", false},
        {"i", "=", " 7 ", "7", true},
        // Decimals.
        {"d", "=", "2.5", "2.50", true},
        {"d", "<", "1.25", "1.5", true},
        {"d", ">", "-0.5", "-1", true},
        {"d", ">", "0.0", "-1", false},
        {"d", "#", "", "1", false},
        {"d", "=", "x", "x", false},
        {"d", "=", "4", "", false},
        // Text: only a to z are folded, code units compared.
        {"s", "=", "abc", "ABC", true},
        {"s",
         "=",
         "\xC3\xA4"
         "bc",
         "\xC3\x84"
         "BC",
         false},
        {"s", "<", "apple", "Banana", true},
        {"s", ">", "b", "A", true},
        {"s", "#", "a", "A", false},
        {"s", "#", "a", "b", true},
        {"s", "=", "", "", true},
        // Yes and no: a first letter T or Y is yes, anything else (1, empty) no.
        {"t", "=", "yes", "True", true},
        {"t", "=", "t", "Y", true},
        {"t", "=", "1", "no", true},
        {"t", "=", "", "n", true},
        {"t", "=", "Yes", "false", false},
        {"t", "#", "1", "yes", true},
        {"t", "#", "y", "T", false},
        {"t", "<", "n", "y", false},
        {"t", ">", "y", "n", false},
        // Only the first letter of the condition and type counts; others mark nothing.
        {"string", "= (equals)", "A", "a", true},
        {"x", "=", "1", "1", false},
        {"", "=", "1", "1", false},
        {"s", "!", "a", "a", false},
        {"s", "", "a", "a", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.condition + " '" + c.field + "' '" + c.value
                     + "'");
        TSymFields fields;
        fields.addRule(rule("Tests", "FamilyHistory", c.condition, c.type, c.value, ePlus));
        // The mark is present beforehand: a rule that does not hold takes it away.
        TSymbolSets marks{ePlus, eQuery};
        TMeaning meaning;
        // The probe carries only a table and a field, in another case than the rule. That is
        // enough for the lookup, which then points `us` at the stored rule.
        const TUserSymbols probe(
            QStringLiteral("TESTS"), QStringLiteral("familyhistory"), {}, {}, {}, clearSymbol, {});
        const TUserSymbols *us = &probe;
        EXPECT_TRUE(fields.checkSymbol(meaning.setter(), us, marks, QString::fromUtf8(c.field)));
        EXPECT_EQ(us, &fields.rule(0));
        EXPECT_EQ(marks.contains(ePlus), c.marks);
        EXPECT_TRUE(marks.contains(eQuery));
        // The text is the field name split into words, then condition and value as stored: the "=
        // (equals)" row gives "Family History= (equals)a". A rule that does not hold must not call
        // the callback at all.
        if (c.marks)
            EXPECT_EQ(meaning.texts[ePlus],
                      QStringLiteral("Family History") + QString::fromUtf8(c.condition)
                          + QString::fromUtf8(c.value));
        else
            EXPECT_TRUE(meaning.texts.empty());
    }
}

TEST(SymFieldsCheck, abbreviationRulesAndMissingRulesAnswerFalseAndLeaveTheSet)
{
    TSymFields fields;
    // The condition itself would hold for "y", so the false below comes from `clearSymbol`, which
    // makes this a rule for an abbreviation only.
    fields.addRule(rule("Tests", "Smoker", "=", "t", "y", clearSymbol, "Sm"));
    const TSymbolSets before{ePlus, clearSymbol};
    for (const char *field : {"Smoker", "Missing"}) {
        SCOPED_TRACE(field);
        TSymbolSets marks = before;
        TMeaning meaning;
        const TUserSymbols probe(
            QStringLiteral("Tests"), QString::fromUtf8(field), {}, {}, {}, clearSymbol, {});
        const TUserSymbols *us = &probe;
        EXPECT_FALSE(fields.checkSymbol(meaning.setter(), us, marks, QStringLiteral("y")));
        // Comparing the masks covers the whole set at once, including `clearSymbol`, which was put
        // in beforehand.
        EXPECT_EQ(marks.mask(), before.mask());
        EXPECT_TRUE(meaning.texts.empty());
    }
}

TEST(SymFieldsCheck, ofTwoRulesOnOneMarkTheLaterTestedDecides)
{
    TSymFields fields;
    fields.addRule(rule("T", "Carrier", "=", "t", "y", eCarrier));
    fields.addRule(rule("T", "Tested", "=", "t", "y", eCarrier));
    struct TCase
    {
        const char *first;
        const char *second;
        bool marked;
    };
    // Field values in the order tested: Carrier, then Tested.
    const TCase cases[] = {{"y", "n", false}, {"n", "y", true}, {"y", "y", true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.second);
        // One set goes through both checks, because a rule that fails takes the shared mark away
        // again. With "y" then "n", Carrier adds it and Tested removes it; with "n" then "y" it
        // stays.
        TSymbolSets marks;
        const TUserSymbols *carrier = &fields.rule(0);
        const TUserSymbols *tested = &fields.rule(1);
        // An empty callback is accepted when the caller does not want the meaning.
        EXPECT_TRUE(fields.checkSymbol({}, carrier, marks, QString::fromUtf8(c.first)));
        EXPECT_TRUE(fields.checkSymbol({}, tested, marks, QString::fromUtf8(c.second)));
        EXPECT_EQ(marks.contains(eCarrier), c.marked);
    }
}

TEST(SymFieldsCheck, decimalsReadInTheLocaleAndThenWithAPoint)
{
    // A default-constructed QLocale takes on the current default, so this has to come before the
    // change below.
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TSymFields fields;
    // In German the comma is the decimal sign, so the rule's value is 1.5. The second field value
    // has a point, fails in the locale and is read the other way, giving the same number.
    fields.addRule(rule("T", "Dose", "=", "d", "1,5", eX));
    for (const char *value : {"1,5", "1.5"}) {
        SCOPED_TRACE(value);
        TSymbolSets marks;
        const TUserSymbols *us = &fields.rule(0);
        // These checks are EXPECT and not ASSERT, so that a failure still reaches the line that
        // restores the locale.
        EXPECT_TRUE(fields.checkSymbol({}, us, marks, QString::fromUtf8(value)));
        EXPECT_TRUE(marks.contains(eX));
    }
    QLocale::setDefault(former);
}

TEST(SymFields, oneRulePerTableAndFieldWhateverTheCaseInCaseInsensitiveOrder)
{
    TSymFields fields;
    ASSERT_TRUE(fields.addRule(rule("tests", "Weight", "=", "i", "1", ePlus)));
    ASSERT_TRUE(fields.addRule(rule("Family", "zeta", "", "", "", clearSymbol, "Z")));
    ASSERT_TRUE(fields.addRule(rule("Tests", "age", "=", "i", "1", eMinus)));
    // Differs from the first rule only in case, so it is the same key. The rule already there
    // wins.
    EXPECT_FALSE(fields.addRule(rule("TESTS", "WEIGHT", "", "", "", clearSymbol, "W")));
    // The order is by key and not by time of adding, and each rule keeps the spelling it was
    // given.
    EXPECT_EQ(keys(fields),
              QStringList({QStringLiteral("Family|zeta"),
                           QStringLiteral("Tests|age"),
                           QStringLiteral("tests|Weight")}));
    EXPECT_EQ(fields.isASymField(QStringLiteral("TESTS"), QStringLiteral("weight")),
              &fields.rule(2));
    EXPECT_EQ(fields.isASymField(QStringLiteral("Tests"), QStringLiteral("Height")), nullptr);

    QStringList lines{QStringLiteral("kept")};
    fields.addRule(rule("Habits", "Smoker", "", "", "", clearSymbol, "Sm"));
    // Appends to what the list already holds, in key order, and passes over the two rules that
    // have a mark and no abbreviation.
    fields.setAbbreviationList(lines);
    EXPECT_EQ(
        lines,
        QStringList(
            {QStringLiteral("kept"), QStringLiteral("Z = zeta"), QStringLiteral("Sm = Smoker")}));
}

TEST(SymFields, anEditIsRefiledUnderItsKeyAndRefusedOnAnotherRulesKey)
{
    TSymFields fields;
    TUserSymbols *age = fields.addRule(rule("T", "Age", "=", "i", "1", ePlus));
    TUserSymbols *weight = fields.addRule(rule("T", "Weight", "=", "i", "2", eMinus));

    // Edits are made on a copy and handed over with the original, so a refused edit leaves the
    // stored rule as it was.
    TUserSymbols clash = *age;
    clash.FieldName = QStringLiteral("WEIGHT");
    EXPECT_FALSE(fields.editRule(*age, clash));
    EXPECT_EQ(age->FieldName, QStringLiteral("Age"));
    EXPECT_EQ(keys(fields), QStringList({QStringLiteral("T|Age"), QStringLiteral("T|Weight")}));

    // Its own key in another case, and a new key, are taken; the list stays in order.
    TUserSymbols recased = *age;
    recased.FieldName = QStringLiteral("AGE");
    recased.Value = QStringLiteral("5");
    // A rule's own key in another case is no clash, since the only rule it matches is the one
    // being edited.
    EXPECT_TRUE(fields.editRule(*age, recased));
    TUserSymbols moved = *age;
    moved.FieldName = QStringLiteral("Zygosity");
    // The new key sorts behind "T|Weight", so the rule has to change places.
    EXPECT_TRUE(fields.editRule(*age, moved));
    EXPECT_EQ(keys(fields),
              QStringList({QStringLiteral("T|Weight"), QStringLiteral("T|Zygosity")}));
    // The address is unchanged after the move, so pointers that callers hold stay good across an
    // edit.
    EXPECT_EQ(fields.isASymField(QStringLiteral("t"), QStringLiteral("zygosity")), age);
    EXPECT_EQ(age->Value, QStringLiteral("5"));

    fields.removeRule(weight);
    EXPECT_EQ(keys(fields), QStringList({QStringLiteral("T|Zygosity")}));
}

TEST(SymFieldsStored, readsUpToTheFirstGapAndPassesOverBadEntries)
{
    TMemIniFile ini;
    // An entry needs at least six "|", with the mark's number before the sixth and the
    // abbreviation as all that follows. Number 7 is absent, which ends the reading. Entry 6 has
    // the key of entry 0 in another case and is dropped, so the earlier one stands.
    const std::map<int, const char *> entries = {
        {0, "Tests|Weight|>|d|80|6|"},
        {1, "Tests|Age|<|i|"},             // five "|": passed over
        {2, "Tests|Height|=|i|1|25|"},     // no such mark
        {3, "Tests|Height|=|i|1|-1|"},     // no such mark
        {4, "Tests|Height|=|i|1|plus|"},   // not a number
        {5, "Habits|Smoker||||0|Sm|oker"}, // the abbreviation keeps its "|"
        {6, "tests|WEIGHT|=|s|x|7|"},      // a second rule on one column
        {8, "Tests|Late|=|s|x|7|"},        // after the gap: never read
    };
    for (const auto &[n, text] : entries)
        ini.WriteString(kSection, QStringLiteral("SymbolField%1").arg(n), QString::fromUtf8(text));
    TSymFields fields;
    fields.loadStrings(ini);
    // Has to be fatal, because the rules are fetched by index below.
    ASSERT_EQ(keys(fields),
              QStringList({QStringLiteral("Habits|Smoker"), QStringLiteral("Tests|Weight")}));
    const TUserSymbols &weight = fields.rule(1);
    EXPECT_EQ(weight.Condition, QStringLiteral(">"));
    EXPECT_EQ(weight.TreatAs, QStringLiteral("d"));
    EXPECT_EQ(weight.Value, QStringLiteral("80"));
    EXPECT_EQ(weight.Symbol, ePlus);
    EXPECT_EQ(fields.rule(0).Abbreviation, QStringLiteral("Sm|oker"));
    EXPECT_EQ(fields.rule(0).Symbol, clearSymbol);

    // Saving numbers the rules without gaps and drops everything else of the section.
    fields.saveStrings(ini);
    const std::map<QString, QString> expected = {
        {QStringLiteral("SymbolField0"), QStringLiteral("Habits|Smoker||||0|Sm|oker")},
        {QStringLiteral("SymbolField1"), QStringLiteral("Tests|Weight|>|d|80|6|")},
    };
    EXPECT_EQ(stored(ini), expected);

    // What was saved must load as the same rules in the same order.
    TSymFields again;
    again.loadStrings(ini);
    EXPECT_EQ(keys(again), keys(fields));
}

TEST(SymFieldsStored, entriesZeroOneAndThreeLoadTwoRules)
{
    TMemIniFile ini;
    // Number 2 is left out, so loading stops there and the rule for F3 is not seen.
    for (int n : {0, 1, 3})
        ini.WriteString(kSection,
                        QStringLiteral("SymbolField%1").arg(n),
                        QStringLiteral("T|F%1|=|s|y|11|").arg(n));
    TSymFields fields;
    fields.loadStrings(ini);
    EXPECT_EQ(keys(fields), QStringList({QStringLiteral("T|F0"), QStringLiteral("T|F1")}));
    fields.saveStrings(ini);
    EXPECT_EQ(stored(ini).size(), 2u);
    // Saving clears the section before it numbers the rules, so the entry behind the gap is lost
    // from the store too.
    EXPECT_FALSE(stored(ini).count(QStringLiteral("SymbolField3")));
}
