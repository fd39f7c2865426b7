/*
 * Drives the symbol meanings form by filling its fields, typing into its grid and pressing its
 * buttons in code, then compares the result with two program-wide lists and one program-wide flag.
 * Those three are shared state: the fixture saves them, puts known text in both lists and restores
 * them afterwards, so a test may change them freely. Messages and modal dialogs are answered by a
 * scripted presenter. Its answers have to be queued before the call that opens a dialog, and what
 * was asked can be read back from it later.
 */
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uSymbolMeanings.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

const QString kPlus = QStringLiteral("Tested positive for the family variant");

// The program's meanings and flag, put back after each test.
class SymbolMeanings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        fMeanings = symbolMeanings();
        fGlobal = globalSymbolMeanings();
        fFlag = useDiseaseSymbols();
        // A disease meaning equal to the mark's name counts as none, so this leaves both lists
        // without one until ePlus is set below.
        for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
            symbolMeanings()[std::size_t(m)] = symbolTypeName(eSymbolTypes(m));
            globalSymbolMeanings()[std::size_t(m)] = symbolTypeName(eSymbolTypes(m));
        }
        // One mark with a disease meaning; the others' disease meaning is their name.
        globalSymbolMeanings()[ePlus] = kPlus;
        // Differs from the pedigree's text for the same mark, so a cell shows which list filled
        // it.
        symbolMeanings()[eCarrier] = QStringLiteral("Default carrier");
        setUseDiseaseSymbols(false);
    }
    void TearDown() override
    {
        symbolMeanings() = fMeanings;
        globalSymbolMeanings() = fGlobal;
        setUseDiseaseSymbols(fFlag);
        // An answer still pending means that an expected dialog did not open. The check has to
        // come before reset, which clears the queue.
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }

    static QTableWidget &grid(QDialog &form)
    {
        return *form.findChild<QTableWidget *>(QStringLiteral("SymbolGrid"));
    }
    // The grid has one row per mark at the mark's enum value; column 0 holds its name and column 1
    // its meaning.
    static QString cell(QDialog &form, eSymbolTypes mark, int column = 1)
    {
        return grid(form).item(int(mark), column)->text();
    }
    // Sets the item directly, without an editor, so it would change a read-only row as well.
    static void type(QDialog &form, eSymbolTypes mark, const QString &text)
    {
        grid(form).item(int(mark), 1)->setText(text);
    }
    static QPushButton &button(QDialog &form, const char *name)
    {
        return *form.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QCheckBox &checkBox(QDialog &form)
    {
        return *form.findChild<QCheckBox *>(QStringLiteral("UseDiseaseCB"));
    }
    /** A pedigree's meanings: each mark's name, eCarrier its own text. */
    static TSymbolMeanings pedigreeMeanings()
    {
        TSymbolMeanings meanings;
        for (int m = 0; m < enumCount<eSymbolTypes>; ++m)
            meanings[std::size_t(m)] = symbolTypeName(eSymbolTypes(m));
        meanings[eCarrier] = QStringLiteral("Carrier in this family");
        return meanings;
    }

    TSymbolMeanings fMeanings;
    TSymbolMeanings fGlobal;
    bool fFlag = false;
};

// Three usages, each with the flag off and on. The row with a disease meaning is locked only when
// the flag is on and the usage is not sfAdmin, because then the disease meaning replaces the text
// being edited. With the flag off, sfUser has both default buttons, sfDefault has just the lower
// one, captioned Restore, and sfAdmin has neither but alone has the check box.
TEST_F(SymbolMeanings, usageAndFlagDecideEditableRowsAndShownButtons)
{
    struct
    {
        const char *name;
        TSymbolFormUsage usage;
        bool flag;
        bool plusEditable; // the mark with a disease meaning
        bool plusShowsDisease;
        bool upperDefault;
        bool lowerDefault;
        const char *lowerCaption;
        bool checkBox;
    } const cases[] = {
        {"user_flag_off", sfUser, false, true, false, true, true, "Default", false},
        {"user_flag_on", sfUser, true, false, true, false, false, "Default", false},
        {"default_flag_off", sfDefault, false, true, false, false, true, "Restore", false},
        {"default_flag_on", sfDefault, true, false, true, false, false, "Restore", false},
        {"admin_flag_off", sfAdmin, false, true, false, false, false, "Default", true},
        {"admin_flag_on", sfAdmin, true, true, true, false, false, "Default", true},
    };
    for (const auto &c : cases) {
        setUseDiseaseSymbols(c.flag);
        TSymbolMeaningsForm form;
        form.symbolFormUsage = c.usage;
        form.symMeanings = pedigreeMeanings();
        form.FormShow();

        const TSymbolMeaningRules rules = symbolMeaningRules(c.usage, c.flag);
        EXPECT_EQ(rules.diseaseRowsReadOnly, !c.plusEditable) << c.name;
        EXPECT_EQ(form.canEditRow[ePlus], c.plusEditable) << c.name;
        // canEditRow and the item flag are two records of one rule and have to agree.
        EXPECT_EQ(bool(grid(form).item(ePlus, 1)->flags() & Qt::ItemIsEditable), c.plusEditable)
            << c.name;
        EXPECT_EQ(cell(form, ePlus), c.plusShowsDisease ? kPlus : QStringLiteral("ePlus"))
            << c.name;
        // A mark whose disease meaning is its name shows the meaning edited, always editable.
        EXPECT_TRUE(form.canEditRow[eCarrier]) << c.name;
        EXPECT_EQ(cell(form, eCarrier), QStringLiteral("Carrier in this family")) << c.name;
        EXPECT_EQ(cell(form, eCarrier, 0), QStringLiteral("eCarrier")) << c.name;
        EXPECT_FALSE(grid(form).item(eCarrier, 0)->flags() & Qt::ItemIsEditable) << c.name;

        // isHidden asks about the button itself; isVisible would also depend on the form being on
        // screen.
        EXPECT_EQ(!button(form, "DefaultBtn").isHidden(), c.upperDefault) << c.name;
        EXPECT_EQ(!button(form, "RestoreBtn").isHidden(), c.lowerDefault) << c.name;
        EXPECT_EQ(button(form, "RestoreBtn").text(), QString::fromLatin1(c.lowerCaption)) << c.name;
        EXPECT_EQ(!checkBox(form).isHidden(), c.checkBox) << c.name;
        EXPECT_EQ(checkBox(form).isChecked(), c.flag) << c.name;
    }
}

// OKBtnClick copies the grid into symMeanings and checks the texts against maxMeaningLength. A
// text over the limit gives one message and is then cut, and the form still closes as accepted.
TEST_F(SymbolMeanings, okTakesTheGridAndCutsAMeaningLongerThanTheColumn)
{
    TSymbolMeaningsForm form;
    // The pedigree's 22-character carrier text is over the limit, but it is typed over before OK
    // and so causes no message.
    form.symMeanings = pedigreeMeanings();
    form.maxMeaningLength = 15;
    form.FormShow();
    type(form, eQuery, QStringLiteral("Fifteen chars!!"));    // exactly the width: kept
    type(form, eCarrier, QStringLiteral("Sixteen chars!!!")); // one more: told and cut
    // Characters, not UTF-16 units: 15 characters in 16 units are kept whole.
    const QString dna = QStringLiteral("\U0001F9EC") + QStringLiteral("DNA test done!");
    type(form, eCross, dna);
    scriptedPresenter().answerMessage(mrOk);
    form.OKBtnClick();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.symMeanings[eQuery], QStringLiteral("Fifteen chars!!"));
    EXPECT_EQ(form.symMeanings[eCarrier], QStringLiteral("Sixteen chars!!"));
    EXPECT_EQ(form.symMeanings[eCross], dna);
    // Not typed over: the name is exactly 15 characters long and passes unchanged.
    EXPECT_EQ(form.symMeanings[ePresymptomatic], QStringLiteral("ePresymptomatic"));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &told = scriptedPresenter().messages[0];
    EXPECT_EQ(told.title, QStringLiteral("Editing symbol meanings"));
    EXPECT_EQ(told.instruction,
              QStringLiteral("Please check the text \"Sixteen chars!!!\" as it is too long"));
    EXPECT_EQ(told.content, QStringLiteral("The maximum length is 15 characters"));
    EXPECT_EQ(told.icon, int(tiError));
}

// A width of -1 or 0 means that no limit is known: 200 characters go through uncut, and no answer
// is queued because no message may open.
TEST_F(SymbolMeanings, anUnknownWidthCutsNothing)
{
    const QString longText(200, QLatin1Char('m'));
    for (const int width : {-1, 0}) {
        TSymbolMeaningsForm form;
        form.maxMeaningLength = width;
        form.FormShow();
        type(form, eQuery, longText);
        form.OKBtnClick();
        EXPECT_EQ(form.symMeanings[eQuery], longText) << width;
    }
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// sfAdmin is used because only there is the check box shown. Ticking it leaves the program's flag
// alone until OKBtnClick; the cancel case ticks the same box and the flag stays false.
TEST_F(SymbolMeanings, theFlagTakesTheCheckBoxOnlyAtOK)
{
    struct
    {
        const char *name;
        bool ok;
        bool flagAfter;
    } const cases[] = {{"ok", true, true}, {"cancel", false, false}};
    for (const auto &c : cases) {
        // The ok case leaves the flag on, so the cancel case would start from true without this.
        setUseDiseaseSymbols(false);
        TSymbolMeaningsForm form;
        form.symbolFormUsage = sfAdmin;
        form.symMeanings = globalSymbolMeanings();
        form.FormShow();
        checkBox(form).setChecked(true);
        if (c.ok)
            form.OKBtnClick();
        else
            button(form, "CancelBtn").click();
        EXPECT_EQ(useDiseaseSymbols(), c.flagAfter) << c.name;
    }
}

// Traces one text both ways: "Possibly affected" goes from grid to defaults, the grid is changed,
// and Restore brings the text back. With OK the pedigree's meanings and the program's defaults
// both keep it; with Cancel both end as they began.
TEST_F(SymbolMeanings, theDefaultButtonsCopyBetweenGridAndDefaultsAndCancelKeepsThem)
{
    struct
    {
        const char *name;
        bool ok;
    } const cases[] = {{"ok_stores_the_defaults", true}, {"cancel_changes_nothing", false}};
    for (const auto &c : cases) {
        symbolMeanings()[eCarrier] = QStringLiteral("Default carrier");
        symbolMeanings()[eQuery] = QStringLiteral("eQuery");
        TSymbolMeanings meanings = pedigreeMeanings();
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            type(dialog, eQuery, QStringLiteral("Possibly affected"));
            button(dialog, "DefaultBtn").click(); // grid -> defaults
            type(dialog, eQuery, QStringLiteral("Changed again"));
            button(dialog, "RestoreBtn").click(); // defaults -> grid
            EXPECT_EQ(cell(dialog, eQuery), QStringLiteral("Possibly affected")) << c.name;
            // Accepted is 1, so 0 shows that neither default button has accepted the dialog.
            EXPECT_EQ(dialog.result(), 0) << "still open";
            if (c.ok)
                button(dialog, "OKBtn").click();
            else
                button(dialog, "CancelBtn").click();
            return dialog.result();
        });
        const bool changed = editSymbolMeanings(
            meanings, sfUser, QStringLiteral("Edit pedigree symbol meanings"), 50);
        EXPECT_EQ(changed, c.ok) << c.name;
        EXPECT_EQ(meanings[eQuery],
                  c.ok ? QStringLiteral("Possibly affected") : QStringLiteral("eQuery"))
            << c.name;
        EXPECT_EQ(symbolMeanings()[eQuery],
                  c.ok ? QStringLiteral("Possibly affected") : QStringLiteral("eQuery"))
            << c.name;
        // DefaultBtn copies the whole grid, so the carrier default changes although just eQuery
        // was typed.
        EXPECT_EQ(symbolMeanings()[eCarrier],
                  c.ok ? QStringLiteral("Carrier in this family")
                       : QStringLiteral("Default carrier"))
            << c.name;
        ASSERT_EQ(scriptedPresenter().modals.size(), 1u);
        scriptedPresenter().reset();
    }
}

TEST_F(SymbolMeanings, restoreInDefaultUsePutsTheStoredDefaultsBackWithoutClosing)
{
    TSymbolMeaningsForm form;
    form.symbolFormUsage = sfDefault;
    // This list has "eCarrier" where the stored defaults have "Default carrier", so the text
    // checked after Restore can only come from the defaults.
    form.symMeanings = globalSymbolMeanings();
    form.FormShow();
    type(form, eCarrier, QStringLiteral("Typed"));
    type(form, eQuery, QStringLiteral("Typed too"));
    button(form, "RestoreBtn").click();
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(cell(form, eCarrier), QStringLiteral("Default carrier"));
    EXPECT_EQ(cell(form, eQuery), QStringLiteral("eQuery"));
}

// editProgramMeanings picks the list from the usage: sfDefault writes symbolMeanings(), sfAdmin
// writes globalSymbolMeanings(), and sfUser writes neither. In the last case a width of 3 turns
// "Query" into "Que" on its way into the list.
TEST_F(SymbolMeanings, theProgramsListsChangeByUsageAfterOKOnly)
{
    // The open library's source gives the longest meaning: its column's width, known already.
    TPedigreeDBSource source(nullptr);
    int &width = source.symbolMeaningMaxLength;
    // Declared after source and so destroyed first, while the source still exists.
    TScopedInstance<TPedigreeDBSource> sourceInPlace(source);
    struct
    {
        const char *name;
        TSymbolFormUsage usage;
        int width;
        bool ok;
        const char *caption;
        const char *defaultsAfter; // symbolMeanings()[eQuery]
        const char *globalAfter;   // globalSymbolMeanings()[eQuery]
    } const cases[] = {
        {"user_ok", sfUser, 50, true, "Edit pedigree symbol meanings", "eQuery", "eQuery"},
        {"default_ok", sfDefault, 50, true, "Edit default symbol meanings", "Query", "eQuery"},
        {"default_cancel",
         sfDefault,
         50,
         false,
         "Edit default symbol meanings",
         "eQuery",
         "eQuery"},
        {"admin_ok", sfAdmin, 50, true, "Edit symbol disease meanings", "eQuery", "Query"},
        {"admin_cut", sfAdmin, 3, true, "Edit symbol disease meanings", "eQuery", "Que"},
    };
    for (const auto &c : cases) {
        symbolMeanings()[eQuery] = QStringLiteral("eQuery");
        globalSymbolMeanings()[eQuery] = QStringLiteral("eQuery");
        width = c.width;
        TSymbolMeaningsForm form;
        QString caption;
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            caption = dialog.windowTitle();
            type(dialog, eQuery, QStringLiteral("Query"));
            button(dialog, c.ok ? "OKBtn" : "CancelBtn").click();
            return dialog.result();
        });
        // Every meaning longer than the width is told, each once.
        for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
            // The text counted for each row when OK is pressed. At width 50 both "Query" and kPlus
            // fit; at width 3, "Query" with 5 characters and kPlus with 38 each need an answer, as
            // does each name longer than 3. The answers have to be queued now because the messages
            // open inside the call below.
            const QString shown = m == eQuery  ? QStringLiteral("Query")
                                  : m == ePlus ? kPlus
                                               : symbolTypeName(eSymbolTypes(m));
            if (c.ok && shown.size() > c.width)
                scriptedPresenter().answerMessage(mrOk);
        }
        EXPECT_EQ(form.editProgramMeanings(int(c.usage)),
                  c.ok ? QDialog::Accepted : QDialog::Rejected)
            << c.name;
        EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(form.symbolFormUsage, c.usage) << c.name;
        EXPECT_EQ(form.maxMeaningLength, c.width) << c.name;
        EXPECT_EQ(symbolMeanings()[eQuery], QString::fromLatin1(c.defaultsAfter)) << c.name;
        EXPECT_EQ(globalSymbolMeanings()[eQuery], QString::fromLatin1(c.globalAfter)) << c.name;
        EXPECT_EQ(scriptedPresenter().pending(), 0u) << c.name;
        scriptedPresenter().reset();
    }
    // A number that is no known usage gives Rejected before a dialog opens, so no answer is
    // queued.
    TSymbolMeaningsForm form;
    EXPECT_EQ(form.editProgramMeanings(7), QDialog::Rejected) << "no such usage";
    EXPECT_TRUE(scriptedPresenter().modals.empty());
}

} // namespace
