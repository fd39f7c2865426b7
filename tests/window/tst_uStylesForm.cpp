/*
 * Clicks the buttons of the styles form and checks what becomes of the stored styles and of the
 * settings in force. The fixture stores two styles, changes the settings so that they match
 * neither, and keeps both states as text for the tests to compare with. Dialogs are answered by a
 * scripted presenter: a test queues its answers first, then clicks, and the answers run while the
 * click is handled. Results are read from three places that must agree: the form's list box, the
 * settings' own list of styles and the stored lines.
 */
#include "TPrivateSettings.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uIniFile.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "window/forms/uStylesForm.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Keeps the rows in display order, so a comparison with the result checks the order as well as the
// names.
QStringList itemTexts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// Takes everything after the first "=", so "A=b=c" gives "b=c" and an entry without "=" gives an
// empty text.
QString styleText(const QString &entry)
{
    return entry.section(QLatin1Char('='), 1);
}

} // namespace

// Two stored styles, "Plain" (first names off) and "Rich" (ages shown, its own heading),
// neither of them the settings in force.
class StylesForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptedPresenter().reset();
        // Taken before the first change and applied again after each StoreStyle. Without that,
        // "Rich" would also carry the first names that were switched off for "Plain".
        const QString inForce = fSettings->currentStyleToString();
        fSettings->setShowFirstName(false);
        ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("Plain")));
        ASSERT_TRUE(fSettings->applyStyleText(inForce));
        // Toggled rather than set, so that "Rich" differs from the settings in force whatever
        // their starting value is.
        fSettings->setShowAge(!fSettings->showAge());
        fSettings->setHeading(QStringLiteral("Rich heading"));
        ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("Rich")));
        ASSERT_TRUE(fSettings->applyStyleText(inForce));
        // From here on the changes belong to no stored style. The two fonts get different faces,
        // so a test can tell whether each of them was restored.
        fSettings->setHeading(QStringLiteral("In force"));
        fSettings->originalFont(0).Name = QStringLiteral("Edited face");
        fSettings->textFont().Name = QStringLiteral("Working face");
        // Both snapshots follow the last change above; taken earlier, they would not match what a
        // cancelled edit has to bring back.
        fInForce = fSettings->currentStyleToString();
        fStored = fSettings->Styles();
        fForm = std::make_unique<TStylesForm>(*fSettings);
        // Called directly because the form is not put on screen here. It fills the list, so a test
        // that stores another style has to call it again.
        fForm->FormShow();
    }
    // An answer still pending means that a dialog the test counted on did not appear, so this
    // check covers each test without a line of its own.
    void TearDown() override
    {
        fForm.reset();
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }
    // Finds the button by object name. The click is handled before this returns, so the caller can
    // check the results on its next line. A missing button ends only this helper, not the test.
    void click(const char *name)
    {
        QPushButton *button = fForm->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    /** The settings dialog: checks what it shows, changes the first names, answers `result`. */
    void answerSettingsDialog(int result, std::optional<QString> expectedShown = std::nullopt)
    {
        // The body runs when the dialog opens, not when the answer is queued. It therefore
        // captures its arguments by value, and what it reads are the settings at that moment.
        scriptedPresenter().answerModal([this, result, expectedShown](QDialog &) {
            fShownInDialog = fSettings->currentStyleToString();
            if (expectedShown) {
                EXPECT_EQ(fShownInDialog, *expectedShown);
            }
            // Both changes come after the text is recorded and before the result is returned: OK
            // then has something new to store, and Cancel has something to take back.
            fSettings->setShowFirstName(!fSettings->showFirstName());
            fSettings->originalFont(0).Name = QStringLiteral("Chosen in the dialog");
            return result;
        });
    }
    static QStringList storedLines() { return TPrivateSettings::storedStyles(); }

    // Declared first because fSettings is initialised from it. Members are destroyed in reverse
    // order, so the form goes before the settings it was built on.
    TPrivateSettings fPrivate;
    TViewAttributes *const fSettings = fPrivate.settings.get();
    std::unique_ptr<TStylesForm> fForm;
    QString fInForce;
    QStringList fStored;
    // Filled by answerSettingsDialog when the dialog opens; it stays empty if that answer is not
    // used.
    QString fShownInDialog;
};

TEST_F(StylesForm, listsTheStoredStylesInOrder)
{
    EXPECT_EQ(fForm->windowTitle(), QStringLiteral("Display Styles"));
    EXPECT_EQ(itemTexts(*fForm->StylesListBox()),
              (QStringList{QStringLiteral("Plain"), QStringLiteral("Rich")}));
}

TEST_F(StylesForm, newStoresTheSettingsOnlyWhenNamedAndConfirmed)
{
    struct NewCase
    {
        const char *label;
        // No value means that the name dialog was cancelled, while an empty string is a confirmed
        // but empty name. Both must stop before the settings dialog.
        std::optional<QString> name;
        bool refusedName;
        std::optional<int> dialog; // the settings dialog's answer; none: not shown
        bool stored;
    };
    // The one case that stores comes last, because the cases before it compare with the two styles
    // in fStored. The name "a=b" is refused because "=" parts the name from the text in a stored
    // entry.
    const NewCase cases[] = {
        {"name dialog cancelled", std::nullopt, false, std::nullopt, false},
        {"empty name", QString(), false, std::nullopt, false},
        {"name the file cannot hold", QStringLiteral("a=b"), true, std::nullopt, false},
        {"settings dialog cancelled", QStringLiteral("Clinic"), false, mrCancel, false},
        {"settings dialog confirmed", QStringLiteral("Clinic"), false, mrOk, true},
    };
    for (const NewCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case recorded, so that inputs[0] and the count of modals belong
        // to this case.
        scriptedPresenter().reset();
        scriptedPresenter().answerInput(c.name);
        if (c.refusedName)
            scriptedPresenter().answerMessage(mrOk);
        if (c.dialog)
            answerSettingsDialog(*c.dialog);
        click("NewBtn");
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        ASSERT_EQ(scriptedPresenter().inputs.size(), 1u);
        EXPECT_EQ(scriptedPresenter().inputs[0].title, QStringLiteral("Name of the new style"));
        EXPECT_EQ(scriptedPresenter().inputs[0].instruction, QStringLiteral("Please enter the name"));
        EXPECT_EQ(scriptedPresenter().modals.size(), c.dialog ? 1u : 0u);
        if (!c.stored) {
            EXPECT_EQ(fSettings->Styles(), fStored);
            EXPECT_EQ(itemTexts(*fForm->StylesListBox()).size(), 2);
            continue;
        }
        EXPECT_EQ(scriptedPresenter().modals[0], QStringLiteral("TOptionsForm"));
        ASSERT_EQ(fSettings->Styles().size(), 3);
        // The new style is appended: the two old entries keep their places and texts, and "Clinic"
        // becomes entry 2.
        EXPECT_EQ(fSettings->Styles().mid(0, 2), fStored);
        EXPECT_EQ(styleText(fSettings->Styles()[2]), fSettings->currentStyleToString());
        EXPECT_NE(fSettings->currentStyleToString(), fInForce) << "the dialog's changes are stored";
        EXPECT_EQ(itemTexts(*fForm->StylesListBox()),
                  (QStringList{QStringLiteral("Plain"), QStringLiteral("Rich"), QStringLiteral("Clinic")}));
        EXPECT_EQ(storedLines(), fSettings->Styles());
    }
}

TEST_F(StylesForm, editShowsTheStyleWithoutTheSettingsFileAndStoresItOnOk)
{
    // The user's own file says otherwise; the dialog must show the style, not the file.
    fPrivate.files->userSettings().WriteString(
        QStringLiteral("Text"), QStringLiteral("Heading"), QStringLiteral("From the file"));
    // Row 1 is "Rich", the same position as fStored[1], whose text the dialog is expected to show.
    fForm->StylesListBox()->setCurrentRow(1);
    answerSettingsDialog(mrOk, styleText(fStored[1]));
    click("EditBtn");
    // After OK the edited style stays in force, here seen by its heading, which is neither "In
    // force" nor the one from the file.
    EXPECT_EQ(fSettings->heading(), QStringLiteral("Rich heading"));
    ASSERT_EQ(fSettings->Styles().size(), 2);
    EXPECT_EQ(fSettings->Styles()[0], fStored[0]);
    EXPECT_EQ(fSettings->Styles()[1],
              QStringLiteral("Rich=") + fSettings->currentStyleToString());
    EXPECT_NE(fSettings->Styles()[1], fStored[1]);
    EXPECT_EQ(storedLines(), fSettings->Styles());
}

TEST_F(StylesForm, editShowsTheStylesOwnFontsNotTheFontFiles)
{
    // The font file holds one face, the style another: the dialog shows the style's.
    fSettings->originalFont(0).Name = QStringLiteral("File face");
    // Three faces end up in three places: "File face" in the font file, "Style face" in the style
    // and "In force" in the settings. The face seen in the dialog therefore tells where it came
    // from.
    ASSERT_TRUE(fSettings->writeFontFile());
    fSettings->originalFont(0).Name = QStringLiteral("Style face");
    ASSERT_TRUE(fSettings->StoreStyle(QStringLiteral("Fonts")));
    fSettings->originalFont(0).Name = QStringLiteral("In force");
    fForm->FormShow();
    fForm->StylesListBox()->setCurrentRow(2);
    QString shown;
    scriptedPresenter().answerModal([this, &shown](QDialog &) {
        shown = fSettings->originalFont(0).Name;
        return int(mrCancel);
    });
    click("EditBtn");
    EXPECT_EQ(shown, QStringLiteral("Style face"));
    EXPECT_EQ(fSettings->originalFont(0).Name, QStringLiteral("In force")) << "Cancel restores";
}

TEST_F(StylesForm, editThenCancelRestoresTheSettingsInForce)
{
    // Copies, not references, so they keep the faces from before the edit while the dialog changes
    // the live fonts.
    const TFont storedBefore = fSettings->originalFont(0);
    const TFont workingBefore = fSettings->textFont();
    fForm->StylesListBox()->setCurrentRow(0);
    answerSettingsDialog(mrCancel);
    click("EditBtn");
    // The text was recorded before the dialog's own changes, so the difference can only come from
    // the style that was applied.
    EXPECT_NE(fShownInDialog, fInForce) << "the style was applied while the dialog showed";
    EXPECT_EQ(fSettings->currentStyleToString(), fInForce);
    EXPECT_EQ(fSettings->heading(), QStringLiteral("In force"));
    EXPECT_EQ(fSettings->originalFont(0), storedBefore);
    EXPECT_EQ(fSettings->textFont(), workingBefore);
    EXPECT_EQ(fSettings->Styles(), fStored);
}

TEST_F(StylesForm, editOfAStyleThatCannotBeReadIsToldAndChangesNothing)
{
    // Styles() gives access to the list itself, so this replaces the entry in memory after the
    // form has filled its rows. Row 0 can still be chosen, but its text no longer reads as a
    // style.
    fSettings->Styles()[0] = QStringLiteral("Plain=") + QString(78, QLatin1Char('1'))
                             + QChar(0x00AC) + QStringLiteral("red") + QChar(0x00AC);
    fForm->StylesListBox()->setCurrentRow(0);
    scriptedPresenter().answerMessage(mrOk);
    click("EditBtn");
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(fSettings->currentStyleToString(), fInForce);
}

TEST_F(StylesForm, deleteRemovesTheStyleFromTheListAtOnce)
{
    fForm->StylesListBox()->setCurrentRow(0);
    click("DeleteBtn");
    EXPECT_EQ(itemTexts(*fForm->StylesListBox()), QStringList{QStringLiteral("Rich")});
    EXPECT_EQ(fSettings->Styles(), QStringList{fStored[1]});
    EXPECT_EQ(storedLines(), QStringList{fStored[1]});
    EXPECT_EQ(fSettings->currentStyleToString(), fInForce);
}

TEST_F(StylesForm, editAndDeleteWithoutASelectionDoNothing)
{
    fForm->StylesListBox()->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared to leave the buttons
    // nothing to work on.
    fForm->StylesListBox()->setCurrentItem(nullptr);
    click("EditBtn");
    click("DeleteBtn");
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(fSettings->Styles(), fStored);
    EXPECT_EQ(fSettings->currentStyleToString(), fInForce);
}

TEST_F(StylesForm, entryShowsTheFormFilledForTheProgramsSettings)
{
    // showStylesForm takes only a parent, so the test's settings are made the program's instance
    // for the length of this test.
    TScopedInstance<TViewAttributes> inPlace{*fSettings};
    scriptedPresenter().answerModal([](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("StylesListBox"));
        EXPECT_NE(list, nullptr);
        // The lambda returns a value, which rules out the ASSERT macros; the plain check keeps a
        // missing list from being dereferenced.
        if (list) {
            EXPECT_EQ(itemTexts(*list), (QStringList{QStringLiteral("Plain"), QStringLiteral("Rich")}));
        }
        return int(mrClose);
    });
    showStylesForm(nullptr);
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TStylesForm")});
}
