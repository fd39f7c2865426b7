/*
 * Drives the pedigree source dialog without a user. Each test first gives the scripted presenter a
 * function that plays the user's part, then calls the code that opens the dialog; the function
 * inspects or fills the controls, clicks a button and returns the dialog's result. The first tests
 * call editPedigreeSource directly, and the last goes through the source list with that function
 * installed as its editor. CloseBtn accepts the changes and BitBtn1 cancels them.
 */
#include "TScriptedPresenter.h"
#include "foundation/forms/uPedigreeSourceForm.h"
#include "foundation/uPedigreeSources.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Looks a control up by object name and type. A missing one is reported but still returned as
// null, because a fatal assertion cannot be used in a function that returns a value.
template <typename T> T *control(QDialog &dialog, const char *name)
{
    auto *found = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QPlainTextEdit *memo(QDialog &dialog)
{
    return control<QPlainTextEdit>(dialog, "Memo1");
}

QCheckBox *permission(QDialog &dialog)
{
    return control<QCheckBox>(dialog, "PermissionsCB");
}

int click(QDialog &dialog, const char *button)
{
    auto *found = control<QPushButton>(dialog, button);
    if (found)
        found->click();
    // The click closes the dialog and sets its result, so this has to be read afterwards; it
    // becomes the answer of the modal call.
    return dialog.result();
}

// The comment holds a CR LF line break and the name holds angle brackets, so the tests can see
// line ends converted and markup left alone.
TPedigreeSourceEdit filledEdit()
{
    TPedigreeSourceEdit edit;
    edit.symbolName = QStringLiteral("Ann <Test>");
    edit.comment = QStringLiteral("Knew the grandparents\r\nand their siblings");
    edit.permissionGiven = true;
    return edit;
}

TEST(PedigreeSourceForm, isFilledFromTheEntry)
{
    // Must be set before editPedigreeSource is called, since the dialog is answered during that
    // call.
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pedigree sources"));
        EXPECT_EQ(control<QLabel>(dialog, "NameLbl")->text(),
                  QStringLiteral("Comment about source for:"));
        auto *name = control<QLabel>(dialog, "IDLbl");
        EXPECT_EQ(name->text(), QStringLiteral("Ann <Test>"));
        // With automatic format detection a QLabel could take "<Test>" for a tag and hide it.
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        // The editor holds bare line feeds, so the stored CR LF arrives as one "\n".
        EXPECT_EQ(memo(dialog)->toPlainText(),
                  QStringLiteral("Knew the grandparents\nand their siblings"));
        EXPECT_EQ(permission(dialog)->text(), QStringLiteral("Permission given to pass on info"));
        EXPECT_TRUE(permission(dialog)->font().bold());
        EXPECT_TRUE(permission(dialog)->isChecked());
        return click(dialog, "BitBtn1");
    });
    TPedigreeSourceEdit edit = filledEdit();
    EXPECT_FALSE(editPedigreeSource(edit));
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TPedigreeSourceForm")});
}

TEST(PedigreeSourceForm, okCopiesTheCommentAndPermissionBack)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        memo(dialog)->setPlainText(QStringLiteral("Line one\nLine two"));
        permission(dialog)->setChecked(false);
        return click(dialog, "CloseBtn");
    });
    TPedigreeSourceEdit edit = filledEdit();
    EXPECT_TRUE(editPedigreeSource(edit));
    // Line feeds typed in the editor go back as CR LF, the reverse of the conversion made when the
    // form is filled.
    EXPECT_EQ(edit.comment, QStringLiteral("Line one\r\nLine two"));
    EXPECT_FALSE(edit.permissionGiven);
    EXPECT_EQ(edit.symbolName, QStringLiteral("Ann <Test>"));
}

TEST(PedigreeSourceForm, cancelChangesNothingWhateverWasTyped)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        memo(dialog)->setPlainText(QStringLiteral("typed, then cancelled"));
        permission(dialog)->setChecked(false);
        return click(dialog, "BitBtn1");
    });
    TPedigreeSourceEdit edit = filledEdit();
    EXPECT_FALSE(editPedigreeSource(edit));
    // Compared with a freshly built entry, which also shows that cancelling leaves the CR LF in
    // the comment as it was.
    EXPECT_EQ(edit.comment, filledEdit().comment);
    EXPECT_TRUE(edit.permissionGiven);
}

// The list asks through the installed form and the presenter.
class PedigreeSourceFormInstalled : public ::testing::Test
{
protected:
    // Installs the real form as the editor the list asks. It is declared before the list, so it is
    // destroyed after it.
    TFreshInstance<TPedigreeSourceEditor> fEditor{TPedigreeSourceEditor{editPedigreeSource}};
    TPedigreeSourceDetails fList;
};

TEST_F(PedigreeSourceFormInstalled, addSymTakesTheFormsAnswer)
{
    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(control<QLabel>(dialog, "IDLbl")->text(), QStringLiteral("Ann Test"));
        EXPECT_TRUE(memo(dialog)->toPlainText().isEmpty());
        EXPECT_FALSE(permission(dialog)->isChecked());
        memo(dialog)->setPlainText(QStringLiteral("Gave the family tree"));
        permission(dialog)->setChecked(true);
        return click(dialog, "CloseBtn");
    });
    // Both start with values the call must replace, so the checks below prove that addSym set
    // them.
    bool newDetail = false;
    int detailID = -1;
    ASSERT_TRUE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    EXPECT_TRUE(newDetail);
    ASSERT_EQ(detailID, 0);
    EXPECT_EQ(fList.getSource(0)->Comment(), QStringLiteral("Gave the family tree"));
    // The ticked permission box is stored as the kind of source, not just as a flag of the form.
    EXPECT_EQ(fList.getSource(0)->SourceKind(), pskIndPermissionOK);

    scriptedPresenter().answerModal([](QDialog &dialog) {
        EXPECT_EQ(memo(dialog)->toPlainText(), QStringLiteral("Gave the family tree"));
        EXPECT_TRUE(permission(dialog)->isChecked());
        memo(dialog)->clear();
        return click(dialog, "BitBtn1");
    });
    // The same numbers 5 and 12 find the existing entry, so the form opens with its comment.
    // Cancelling returns false, keeps the single entry and its text although the memo was cleared,
    // and must reset newDetail, still true from the first call.
    EXPECT_FALSE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    EXPECT_FALSE(newDetail);
    EXPECT_EQ(fList.num(), 1);
    EXPECT_EQ(fList.getSource(0)->Comment(), QStringLiteral("Gave the family tree"));
}

} // namespace
