/*
 * Checks how a user's symbol rules turn rows of a user table into marks on pedigree symbols, lines
 * of text and a list of abbreviations. The fixture puts a reader of the user database and a fresh
 * rule list in place, gives the pedigree two symbols whose ids match two rows of Findings, and
 * selects four of its columns. A test adds its rules, creates fRules and calls getUserData for
 * family 7; linesOf and marked then read what that call left behind. The rules take effect when
 * both fRules and the rule list exist, which the second test shows by taking away one after the
 * other.
 */
#include "TUserDatabaseFixture.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uSymFields.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <optional>

namespace {

// The user's rules as the library puts them in place, read by the settings' reader of a family's
// user data on the fixture user database (Findings: Colour at 2, Notes 3, BodyWeight 5, Grade 8).
class UserSymbolRules : public TUserDatabaseTest
{
protected:
    void SetUp() override
    {
        TUserDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the next line would go on with a user database that may not be there.
        if (HasFatalFailure())
            return;
        fReaderInPlace.emplace(*fUserDB);
        fSymFields.emplace();
        // The ids equal the AccessionNo values inserted below: symbol 0 belongs to row 11 and
        // symbol 1 to row 12.
        for (const char *id : {"11", "12"})
            fPedigree.addSymbol()->setDBID(PedigreeDB, QString::fromUtf8(id));
        // The two rows lie on either side of the limit 80 that the tests use: 82.5 gets the mark
        // and 60 does not. Row 12 also has empty Notes, which give no line.
        exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Colour, Notes, "
                            "BodyWeight, Grade) VALUES (11, 7, 1, 'n', 82.5, 'x'), "
                            "(12, 7, 0, '', 60, 'y')"),
             userDB());
        fSettings.findUserTables();
        // Findings is looked up by name because its place among the user tables is not fixed here.
        for (int idx = 0; idx < fSettings.numUserTables(); ++idx)
            if (fSettings.getTableNames(idx) == QLatin1String("Findings"))
                fSettings.setUserFields(idx, {2, 3, 5, 8});
    }
    void TearDown() override
    {
        // Taken down in the reverse order of their making. The reader was built on the user
        // database, so it has to go before the base class ends that database.
        fRules.reset();
        fSymFields.reset();
        fReaderInPlace.reset();
        TUserDatabaseTest::TearDown();
    }
    void add(const char *key,
             const char *condition,
             const char *type,
             const char *value,
             eSymbolTypes mark,
             const char *abbreviation = "")
    {
        // The key is "table|column"; without the bar there would be no parts[1] to read.
        const QStringList parts = QString::fromUtf8(key).split(u'|');
        symFields()->addRule(std::make_unique<TUserSymbols>(parts[0],
                                                            parts[1],
                                                            QString::fromUtf8(condition),
                                                            QString::fromUtf8(type),
                                                            QString::fromUtf8(value),
                                                            mark,
                                                            QString::fromUtf8(abbreviation)));
    }
    QStringList linesOf(const char *id)
    {
        QStringList lines;
        fSettings.getSymbolStrings(QString::fromUtf8(id), lines);
        return lines;
    }
    bool marked(int symbol, eSymbolTypes mark)
    {
        return fPedigree.getSymbol(symbol)->SymbolSet().contains(mark);
    }

    // Optional, so that they can begin after the base SetUp and a test can end one of them
    // halfway.
    std::optional<TScopedInstance<IUserDataReader>> fReaderInPlace;
    std::optional<TFreshInstance<TSymFields>> fSymFields;
    std::optional<TUserSymbolRules> fRules;
    TPedigree fPedigree;
};

TEST_F(UserSymbolRules, rulesMarkTheSymbolsAndLabelTheValues)
{
    // Names in other cases find the rules.
    add("FINDINGS|bodyweight", ">", "d", "80", ePlus);
    add("Findings|Grade", "", "", "", clearSymbol, "Gr");
    add("Findings|Notes", "", "", "", clearSymbol, "NIL");
    // Symbol 1 starts with two marks so that their loss can be seen: ePlus goes because 60 > 80 is
    // false, eCarrier although no rule names it.
    fPedigree.getSymbol(1)->setSymbolSet(TSymbolSets{ePlus, eCarrier});
    fRules.emplace();
    fSettings.getUserData(7, fPedigree);

    // A column with a symbol rule is never written; one without a rule by its spaced name.
    EXPECT_EQ(linesOf("11"),
              (QStringList{QStringLiteral("Colour = Green"),
                           QStringLiteral("n"),
                           QStringLiteral("Gr = x")}));
    EXPECT_EQ(linesOf("12"),
              (QStringList{QStringLiteral("Colour = Red"), QStringLiteral("Gr = y")}));
    EXPECT_TRUE(marked(0, ePlus));
    EXPECT_EQ(fPedigree.symbolMeaning(ePlus), QStringLiteral("bodyweight>80"));
    EXPECT_FALSE(marked(1, ePlus)) << "the rule speaks for its mark on every row it reads";
    EXPECT_FALSE(marked(1, eCarrier)) << "a row that a rule reads gets the rules' marks only";
    EXPECT_EQ(Manifestations().abbreviations(),
              (QStringList{QStringLiteral("Gr = Grade"), QStringLiteral("NIL = Notes")}));
}

TEST_F(UserSymbolRules, withoutTheHooksOrTheRulesNothingIsMarked)
{
    add("Findings|BodyWeight", ">", "d", "80", ePlus);
    add("Findings|Grade", "", "", "", clearSymbol, "Gr");
    // Without rules the four selected columns are written in their order with their spaced names,
    // so BodyWeight, which a rule would keep out, appears as "Body Weight = 82.5".
    const QStringList plain{QStringLiteral("Colour = Green"),
                            QStringLiteral("Notes = n"),
                            QStringLiteral("Body Weight = 82.5"),
                            QStringLiteral("Grade = x")};
    // Taken back, as when the library closes.
    fRules.emplace();
    fRules.reset();
    fSettings.getUserData(7, fPedigree);
    EXPECT_EQ(linesOf("11"), plain);
    EXPECT_FALSE(marked(0, ePlus));
    EXPECT_TRUE(Manifestations().abbreviations().isEmpty());

    // In place, but the window has no rules.
    fRules.emplace();
    // The other half of the condition: fRules is back in place, but the list that it would consult
    // is gone.
    fSymFields.reset();
    fSettings.getUserData(7, fPedigree);
    EXPECT_EQ(linesOf("11"), plain);
    EXPECT_FALSE(marked(0, ePlus));
}

} // namespace
