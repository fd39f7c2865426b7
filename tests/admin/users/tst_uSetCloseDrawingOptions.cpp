/*
 * Checks the form that sets how a drawing is saved when it is closed: the parts of the file name,
 * the folder, the file type and when to save. FormShow() carries the form's fields into its
 * controls and CloseBtnClick() takes them back, so fields are set before the first and controls
 * before the second. Without a folder or anything to name the file, the save option falls back to
 * soNever with a message. The last test goes through editCloseDrawingOptions(), which also stores
 * the options in the database.
 */
#include "TSQLiteSource.h"
#include "TScriptedPresenter.h"
#include "admin/forms/uSetCloseDrawingOptions.h"
#include "database/uUserTables.h"
#include "foundation/uSaveOptions.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// `name` must be the object name of a line edit in the form, since the pointer found is
// dereferenced at once.
QLineEdit &edit(QDialog &form, const char *name)
{
    return *form.findChild<QLineEdit *>(QLatin1String(name));
}

/** Ticks the radio button of the ordinal in the group box. */
void choose(QDialog &form, const char *group, int ordinal)
{
    // A button is named after its group with the ordinal behind it: `TitleRG` and 2 give
    // `TitleRG2`.
    auto *button = form.findChild<QRadioButton *>(QLatin1String(group) + QString::number(ordinal));
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(button) << group << ordinal;
    button->setChecked(true);
}

TEST(SetCloseDrawingOptions, closingSetsNeverWhenTheNameOrFolderIsMissing)
{
    struct Case
    {
        const char *what;
        eSaveOptionsName title;
        const char *spacer;
        const char *dateFormat;
        const char *location;
        eSaveOptionsClose expected;
        const char *instruction; // "" for no message
    };
    // One part is enough to name the file: a title, a spacer or a date format. A folder of blanks
    // counts as no folder.
    const Case cases[] = {
        {"a folder and a title keep the option", soNumber, "", "", "/drawings/", soAlways, ""},
        {"no folder", soNumber, "!", "yyyy", "", soNever, "There is no file location"},
        {"a blank folder", soNumber, "!", "yyyy", "   ", soNever, "There is no file location"},
        {"nothing names the file",
         soNoTitle,
         "",
         "",
         "/drawings/",
         soNever,
         "There is no content for the file name."},
        {"a spacer alone names it", soNoTitle, "_", "", "/drawings/", soAlways, ""},
        {"a date alone names it", soNoTitle, "", "yyyy", "/drawings/", soAlways, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scriptedPresenter().reset();
        if (*c.instruction)
            scriptedPresenter().answerMessage(mrOk);
        TSetCloseDrawingOptionsForm form;
        form.useN = c.title;
        form.spc = QString::fromUtf8(c.spacer);
        form.dtFormat = QString::fromUtf8(c.dateFormat);
        form.fileLoc = QString::fromUtf8(c.location);
        form.saveOpt = soAlways;
        form.fileType = soBMP;
        form.FormShow();
        form.CloseBtnClick();
        // Falling back to soNever does not keep the form open.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.saveOpt, c.expected);
        EXPECT_EQ(form.fileType, soBMP);
        EXPECT_EQ(form.useN, c.title);
        if (*c.instruction) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Save options"));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                      QString::fromUtf8(c.instruction));
            EXPECT_EQ(scriptedPresenter().messages[0].content,
                      QStringLiteral("The save option has been set to Never."));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
    }
    // The presenter is shared with other tests, so no answer or message may stay behind in it.
    scriptedPresenter().reset();
}

TEST(SetCloseDrawingOptions, theGridOffersItsCharactersAndCopyAppendsTheSelectedOne)
{
    TSetCloseDrawingOptionsForm form;
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("SpacerCharGrid"));
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 7);
    // Read row by row, the 21 cells give the string below, seven characters to a row.
    QString rows;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c)
            rows += grid->item(r, c)->text();
    EXPECT_EQ(rows, QStringLiteral("\u00AC+,;=[]@~#_-!\u00A3$%^(){}"));

    form.spc = QStringLiteral("_");
    form.FormShow();
    form.AddBtnClick(); // nothing selected: nothing added
    // Row 1, column 2 is the tenth character, `#`, so two clicks turn `_` into `_##`.
    grid->setCurrentCell(1, 2);
    form.AddBtnClick();
    form.AddBtnClick();
    EXPECT_EQ(edit(form, "SpacerEB").text(), QStringLiteral("_##"));

    // The folder picker's folder, with its slash, becomes the location; Cancel keeps it.
    scriptedPresenter().reset();
    scriptedPresenter().answerFile(QStringLiteral("/srv/drawings"));
    form.LocationBtnClick();
    EXPECT_EQ(form.fileLoc, QStringLiteral("/srv/drawings/"));
    // An empty file name stands for Cancel in the picker.
    scriptedPresenter().answerFile(QString());
    form.LocationBtnClick();
    EXPECT_EQ(edit(form, "FileLocationEB").text(), QStringLiteral("/srv/drawings/"));
    scriptedPresenter().reset();
}

class DrawOnClose : public TSQLiteSourceTest
{
protected:
    // Built anew for each test, so the form starts from the defaults and not from options stored
    // earlier.
    TFreshInstance<TSaveOptions> fOptions;
};

TEST_F(DrawOnClose, okStoresTheOptionsBoundAndTheLogOnReadsThemBack)
{
    // The quote, semicolon and dashes would upset a statement pieced together from text; they come
    // back unchanged when bound as a value.
    const QString spacer = QStringLiteral("it's'; --");
    ui().answerModal([&](QDialog &dialog) {
        auto &form = static_cast<TSetCloseDrawingOptionsForm &>(dialog);
        EXPECT_EQ(edit(form, "SpacerEB").text(), QStringLiteral("!")) << "a new installation's";
        EXPECT_EQ(edit(form, "DateFormatEB").text(), QStringLiteral("yyyymmddHHmmss"));
        choose(form, "TitleRG", soName);
        choose(form, "FileTypeRG", soEMF);
        choose(form, "SaveOptionsRG", soSometimes);
        edit(form, "SpacerEB").setText(spacer);
        edit(form, "DateFormatEB").setText(QStringLiteral("dd'mm"));
        edit(form, "FileLocationEB").setText(QStringLiteral("/srv/o'brien/"));
        // Takes the controls' values into the form and sets the result returned here, so it has to
        // follow the last edit.
        form.CloseBtnClick();
        return form.result();
    });
    ASSERT_TRUE(editCloseDrawingOptions(nullptr));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(SaveOptions().spacer, spacer);

    // A separate object, so the values below come from the database and not from what
    // SaveOptions() still holds.
    TSaveOptions read;
    readCloseOptions(fModule->PedigreeDBConnection, read);
    EXPECT_EQ(read.useNameOrNumber, soName);
    EXPECT_EQ(read.spacer, spacer);
    EXPECT_EQ(read.dateFormat, QStringLiteral("dd'mm"));
    EXPECT_EQ(read.useFileType, soEMF);
    EXPECT_EQ(read.fileLocation, QStringLiteral("/srv/o'brien/"));
    EXPECT_EQ(read.saveOption, soSometimes);

    // Cancel changes neither the options nor the row.
    ui().answerModal([](QDialog &dialog) {
        auto &form = static_cast<TSetCloseDrawingOptionsForm &>(dialog);
        edit(form, "SpacerEB").setText(QStringLiteral("changed"));
        return int(mrCancel);
    });
    // The box held `changed`, so the checks below would notice a Cancel that was treated as OK.
    EXPECT_FALSE(editCloseDrawingOptions(nullptr));
    EXPECT_EQ(SaveOptions().spacer, spacer);
    EXPECT_EQ(scalar(QStringLiteral("SELECT OnCloseSpacer FROM DatabaseInformation")).toString(),
              spacer);
}

} // namespace
