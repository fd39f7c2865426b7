/*
 * Drives the report format dialog without a user. Each test builds the form from a list of field
 * names, presets its public values and gives the scripted presenter a callback that works on the
 * widgets and returns the modal result. Once execModal is back, the form's own values show whether
 * the edits were taken over or dropped. The presenter is shared between tests, so the fixture
 * resets it before and after each one, and answers must be queued before execModal is called.
 */
#include "TScriptedPresenter.h"
#include "dataentry/forms/uReportFormatForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>

// "Format report": the fields with their widths and the two choices in, the edited ones out at
// OK only; a width that is not a whole number keeps the form open.

namespace {

// The row numbers in the tests follow this order: row 1 is FamilyName, the name the bad-width test
// looks for in the message.
const QStringList kFields = {
    QStringLiteral("UserPedigreeID"), QStringLiteral("FamilyName"), QStringLiteral("Author")};

QTableWidget &grid(QDialog &form)
{
    auto *found = form.findChild<QTableWidget *>(QStringLiteral("FieldGrid"));
    EXPECT_NE(found, nullptr);
    return *found;
}

QRadioButton &radio(QDialog &form, const char *name)
{
    auto *found = form.findChild<QRadioButton *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

void click(QDialog &form, const char *button)
{
    form.findChild<QPushButton *>(QLatin1String(button))->click();
}

// Reads one column from top to bottom; column 0 holds the field names and column 1 the widths.
QStringList column(QDialog &form, int c)
{
    QStringList texts;
    for (int row = 0; row < grid(form).rowCount(); ++row)
        texts.append(grid(form).item(row, c)->text());
    return texts;
}

// Writes to the cell's item directly, past the in-cell editor and its validator. That is how a
// text such as "abc" can get into a width cell.
void setWidth(QDialog &form, int row, const QString &text)
{
    grid(form).item(row, 1)->setText(text);
}

class ReportFormatForm : public ::testing::Test
{
protected:
    ReportFormatForm() { scriptedPresenter().reset(); }
    ~ReportFormatForm() override { scriptedPresenter().reset(); }

    /** Shows the form through the presenter; `act` works on it and ends it. */
    int show(TReportFormatForm &form, const std::function<void(QDialog &)> &act)
    {
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            dialog.show();
            act(dialog);
            // The button clicked in `act` has set this result; handing it on lets the caller
            // compare it with mrOk or mrCancel.
            return dialog.result();
        });
        return presenter().execModal(form);
    }
};

} // namespace

// One set of preset values with the width texts expected for them. `name` becomes part of the
// test's name, so it has to be unique and without spaces or dashes.
struct ShownCase
{
    const char *name;
    bool landscape;
    bool showSQL;
    QVector<int> widths;
    QStringList shownWidths;
};

class ReportFormatShown : public ReportFormatForm, public ::testing::WithParamInterface<ShownCase>
{
};

TEST_P(ReportFormatShown, listsEveryFieldWithItsWidthAndTheChoices)
{
    const ShownCase &c = GetParam();
    TReportFormatForm form(kFields);
    // The values are assigned after construction, so the form has to read them when it is shown,
    // not in its constructor.
    form.isLandscape = c.landscape;
    form.showSQL = c.showSQL;
    form.colWidths = c.widths;
    show(form, [&](QDialog &dialog) {
        EXPECT_EQ(column(dialog, 0), kFields);
        EXPECT_EQ(column(dialog, 1), c.shownWidths);
        EXPECT_EQ(radio(dialog, "LandscapeRB").isChecked(), c.landscape);
        // Both buttons of each pair are checked, so a pair with neither or both ticked fails as
        // well.
        EXPECT_EQ(radio(dialog, "PortraitRB").isChecked(), !c.landscape);
        EXPECT_EQ(radio(dialog, "SqlForQueryRB").isChecked(), c.showSQL);
        EXPECT_EQ(radio(dialog, "BriefDescriptionRB").isChecked(), !c.showSQL);
        // The names are not for editing.
        EXPECT_FALSE(grid(dialog).item(0, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(grid(dialog).item(0, 1)->flags() & Qt::ItemIsEditable);
        click(dialog, "CancelBtn");
    });
}

INSTANTIATE_TEST_SUITE_P(
    Choices,
    ReportFormatShown,
    ::testing::Values(
        ShownCase{"portrait_brief_widths_for_all",
                  false,
                  false,
                  {130, 40, 80},
                  {QStringLiteral("130"), QStringLiteral("40"), QStringLiteral("80")}},
        // A field past the end of the widths shows 95.
        ShownCase{"landscape_sql_fewer_widths",
                  true,
                  true,
                  {60},
                  {QStringLiteral("60"), QStringLiteral("95"), QStringLiteral("95")}},
        ShownCase{"landscape_brief_more_widths",
                  true,
                  false,
                  {1, 2, 3, 4, 5},
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportFormatForm, okTakesOneWidthPerFieldAndBothChoices)
{
    TReportFormatForm form(kFields);
    // One width for three fields: row 1 is not edited below, so it shows 95 and OK stores that 95
    // too.
    form.colWidths = {130};
    const int result = show(form, [](QDialog &dialog) {
        setWidth(dialog, 0, QStringLiteral("200"));
        // Blanks around the number are accepted; " 7 " is stored as 7.
        setWidth(dialog, 2, QStringLiteral(" 7 "));
        radio(dialog, "LandscapeRB").setChecked(true);
        radio(dialog, "SqlForQueryRB").setChecked(true);
        click(dialog, "OKBtn");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(form.applied());
    EXPECT_EQ(form.colWidths, (QVector<int>{200, 95, 7}));
    EXPECT_TRUE(form.isLandscape);
    EXPECT_TRUE(form.showSQL);
}

TEST_F(ReportFormatForm, cancelKeepsEverythingAsItWas)
{
    TReportFormatForm form(kFields);
    form.isLandscape = true;
    form.colWidths = {10, 20, 30};
    const int result = show(form, [](QDialog &dialog) {
        setWidth(dialog, 1, QStringLiteral("99"));
        radio(dialog, "PortraitRB").setChecked(true);
        radio(dialog, "SqlForQueryRB").setChecked(true);
        click(dialog, "CancelBtn");
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(form.applied());
    EXPECT_EQ(form.colWidths, (QVector<int>{10, 20, 30}));
    EXPECT_TRUE(form.isLandscape);
    // showSQL was not preset, so false is the value the form started with, although the SQL button
    // was ticked before Cancel.
    EXPECT_FALSE(form.showSQL);
}

struct BadWidthCase
{
    const char *name;
    const char *text;
};

class ReportFormatBadWidth : public ReportFormatForm,
                             public ::testing::WithParamInterface<BadWidthCase>
{
};

TEST_P(ReportFormatBadWidth, isReportedAndTheFormStaysOpenOnThatCell)
{
    const QString bad = QString::fromUtf8(GetParam().text);
    TReportFormatForm form(kFields);
    form.colWidths = {10, 20, 30};
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        dialog.show();
        setWidth(dialog, 0, QStringLiteral("50"));
        setWidth(dialog, 1, bad);
        click(dialog, "OKBtn");
        // The refused OK leaves the dialog showing and moves to the faulty cell, row 1 of the
        // width column, passing over the valid 50 in row 0.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(grid(dialog).currentRow(), 1);
        EXPECT_EQ(grid(dialog).currentColumn(), 1);
        // Mended, the same OK ends the form.
        setWidth(dialog, 1, QStringLiteral("25"));
        click(dialog, "OKBtn");
        return dialog.result();
    });
    // Answers the error message of the first OK. It is queued here because the form asks for it
    // from inside execModal.
    scriptedPresenter().answerMessage(mrOk);
    EXPECT_EQ(presenter().execModal(form), mrOk);
    // Exactly one message also means that the second OK raised none. The assertion ends the test
    // before messages[0] is read from an empty list.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &message = scriptedPresenter().messages[0];
    // The message quotes the typed text between apostrophes; for the empty case that is just two
    // apostrophes in a row.
    EXPECT_TRUE(message.instruction.contains(QLatin1Char('\'') + bad + QLatin1Char('\'')))
        << qPrintable(message.instruction);
    EXPECT_TRUE(message.content.contains(QStringLiteral("FamilyName")))
        << qPrintable(message.content);
    EXPECT_EQ(message.icon, tiError);
    // The 50 entered before the refused OK survives, the mended 25 replaces the bad text, and the
    // untouched 30 stays.
    EXPECT_EQ(form.colWidths, (QVector<int>{50, 25, 30}));
}

// "-5" is a whole number and refused all the same. "99999999999" has nothing but digits, yet lies
// beyond the 2147483647 that a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(Cells,
                         ReportFormatBadWidth,
                         ::testing::Values(BadWidthCase{"empty", ""},
                                           BadWidthCase{"letters", "abc"},
                                           BadWidthCase{"fraction", "12.5"},
                                           BadWidthCase{"negative", "-5"},
                                           BadWidthCase{"digits_then_letter", "12a"},
                                           BadWidthCase{"too_large", "99999999999"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportFormatForm, theWidthEditorTakesDigitsOnly)
{
    TReportFormatForm form(kFields);
    show(form, [](QDialog &dialog) {
        QTableWidget &table = grid(dialog);
        table.setCurrentCell(0, 1);
        // Qt creates the in-cell editor only when editing starts, and as a child of the table's
        // viewport, which is why the line edit is looked up there.
        table.editItem(table.item(0, 1));
        auto *editor = table.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->validator(), nullptr);
        QString text = QStringLiteral("12a");
        int position = 0;
        // Invalid, unlike Intermediate, makes a line edit refuse the keystroke, so the letter
        // never appears in the cell.
        EXPECT_EQ(editor->validator()->validate(text, position), QValidator::Invalid);
        text = QStringLiteral("120");
        EXPECT_EQ(editor->validator()->validate(text, position), QValidator::Acceptable);
        click(dialog, "CancelBtn");
    });
}
