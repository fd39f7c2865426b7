#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/forms/uRibbon.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "window/forms/uCustomizeDlg.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeRibbon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

// The toolbars customised through "Customize...": shown, hidden and ordered per toolbar, kept in
// "Stirpex.tab" and read back at the next start; a damaged file leaves the standard toolbars and
// says so; and the bar styles.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class CustomizedToolbars : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        removeSettingsFiles();
        QFile::remove(TPedigreeForm::toolbarLayoutFileName());
    }
    void TearDown() override
    {
        QFile::remove(TPedigreeForm::toolbarLayoutFileName());
        WindowFixture::TearDown();
    }

    static void writeLayoutFile(const QByteArray &text)
    {
        // A test run alone comes before any window has made the per-user folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(TPedigreeForm::toolbarLayoutFileName()).path()));
        QFile file(TPedigreeForm::toolbarLayoutFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    static QByteArray layoutFile()
    {
        QFile file(TPedigreeForm::toolbarLayoutFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    /** The object names of a ribbon group's entries, left to right. */
    QStringList groupNames(int page, int group) const
    {
        QStringList names;
        for (const QWidget *entry : fForm->Ribbon()->groupEntries(page, group))
            names << entry->objectName().remove(q("RibbonButton"));
        return names;
    }

    /** Shows the toolbar in the dialog and finds the command's row. */
    static int rowOf(TCustomizeDlg &dialog, int bar, const QString &caption)
    {
        dialog.ToolbarsLB->setCurrentRow(bar);
        for (int row = 0; row < dialog.ActionsLB->count(); ++row)
            if (dialog.ActionsLB->item(row)->text() == caption)
                return row;
        ADD_FAILURE() << "no command " << caption.toStdString();
        return -1;
    }

    static void expectSameLayout(const TToolbarLayout &read, const TToolbarLayout &saved)
    {
        ASSERT_EQ(read.size(), saved.size());
        for (std::size_t bar = 0; bar < saved.size(); ++bar) {
            SCOPED_TRACE(saved[bar].bar.toStdString());
            EXPECT_EQ(read[bar].bar, saved[bar].bar);
            ASSERT_EQ(read[bar].entries.size(), saved[bar].entries.size());
            for (std::size_t i = 0; i < saved[bar].entries.size(); ++i) {
                EXPECT_EQ(read[bar].entries[i].name, saved[bar].entries[i].name) << i;
                EXPECT_EQ(read[bar].entries[i].shown, saved[bar].entries[i].shown) << i;
            }
        }
    }
};

// Bars 0 "File export" and 9 "Scaling the drawing" of the ribbon's table.
constexpr int kFileExport = 0;
constexpr int kScaling = 9;

TEST_F(CustomizedToolbars, aLayoutSavedIsReadBackFieldByFieldAtTheNextStart)
{
    makeForm();
    fForm->runAction(q("CusomizeAction"));
    TCustomizeDlg *dialog = fForm->CustomizeDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog->ToolbarsLB->item(kFileExport)->text(), q("File operations: File export"));

    // ".csv file..." hidden, "PNG..." moved two places up: the ribbon follows at once.
    const int csv = rowOf(*dialog, kFileExport, q(".csv file..."));
    dialog->ActionsLB->item(csv)->setCheckState(Qt::Unchecked);
    dialog->ActionsLB->setCurrentRow(rowOf(*dialog, kFileExport, q("PNG...")));
    dialog->MoveUpBtnClick();
    dialog->MoveUpBtnClick();
    EXPECT_EQ(fForm->Ribbon()->buttonFor(q("CSVAction")), nullptr);
    EXPECT_EQ(groupNames(0, 0),
              (QStringList{q("BitmapAction"),
                           q("JPEGAction"),
                           q("MetafileAction"),
                           q("ExportGEDCOMAction"),
                           q("PNGAction"),
                           q("AnonGEDCOMAction")}));
    // The scale bar hidden and shown again comes back into its toolbar.
    const int scaleBar = rowOf(*dialog, kScaling, q("Scale bar"));
    dialog->ActionsLB->item(scaleBar)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(fForm->ScaleBar()->isHidden());
    dialog->ActionsLB->item(scaleBar)->setCheckState(Qt::Checked);
    EXPECT_FALSE(fForm->ScaleBar()->isHidden());
    dialog->ActionsLB->item(rowOf(*dialog, kScaling, q("Scale to 100%")))
        ->setCheckState(Qt::Unchecked);

    dialog->CloseBtnClick();
    const TToolbarLayout saved = fForm->toolbarLayout();
    EXPECT_NE(saved, defaultToolbarLayout(pedigreeRibbonPages()));
    EXPECT_NE(layoutFile(), QByteArray("<missing>"));
    // Private, as every per-user file is (owner, group and other bits; Qt's "user" bits repeat
    // the owner's).
    EXPECT_EQ(QFileInfo(TPedigreeForm::toolbarLayoutFileName()).permissions()
                  & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    fForm.reset();
    makeForm();
    expectSameLayout(fForm->toolbarLayout(), saved);
    EXPECT_EQ(fForm->Ribbon()->buttonFor(q("CSVAction")), nullptr);
    EXPECT_EQ(fForm->Ribbon()->buttonFor(q("Scale100Action")), nullptr);
    EXPECT_EQ(groupNames(0, 0).indexOf(q("PNGAction")), 4);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// What a file of another version holds is laid over the table: commands it does not know come
// last and shown, commands and toolbars the table no longer has are passed over.
TEST_F(CustomizedToolbars, aStoredLayoutIsLaidOverTheTable)
{
    writeLayoutFile(R"({"toolbars": [
        {"toolbar": "File export", "commands": [
            {"name": "PNGAction", "shown": false},
            {"name": "NoLongerThere", "shown": true},
            {"name": "BitmapAction", "shown": true},
            {"name": "PNGAction", "shown": true}]},
        {"toolbar": "Gone toolbar", "commands": []}]})");
    QString reason;
    const std::optional<TToolbarLayout> read =
        readToolbarLayout(TPedigreeForm::toolbarLayoutFileName(), pedigreeRibbonPages(), &reason);
    ASSERT_TRUE(read) << reason.toStdString();
    TToolbarLayout expected = defaultToolbarLayout(pedigreeRibbonPages());
    expected[0].entries = {{q("PNGAction"), false},
                           {q("BitmapAction"), true},
                           {q("JPEGAction"), true},
                           {q("MetafileAction"), true},
                           {q("ExportGEDCOMAction"), true},
                           {q("AnonGEDCOMAction"), true},
                           {q("CSVAction"), true}};
    expectSameLayout(*read, expected);
}

TEST_F(CustomizedToolbars, aDamagedFileLeavesTheStandardToolbarsAndSaysSo)
{
    const struct
    {
        const char *name;
        QByteArray text;
        const char *reason; // empty: the JSON reader's own words, with the place
    } cases[] = {
        {"cut short", R"({"toolbars": [)", ""},
        {"not a layout", "[1, 2]", "it holds no list of toolbars"},
        {"toolbar without commands",
         R"({"toolbars": [{"toolbar": "File export"}]})",
         "a toolbar has no name or no list of commands"},
        {"command without state",
         R"({"toolbars": [{"toolbar": "Exit", "commands": [{"name": "ExitAction"}]}]})",
         "a command of the toolbar \"Exit\" has no name or no shown state"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        writeLayoutFile(c.text);
        scriptedPresenter().answerMessage(mrOk);
        makeForm();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &message = scriptedPresenter().messages[0];
        EXPECT_EQ(message.title, q("Customized toolbars"));
        EXPECT_EQ(message.instruction, q("The customized toolbars could not be read."));
        const QString start = TPedigreeForm::toolbarLayoutFileName() + q(": ");
        const QString end = q("\nThe standard toolbars are shown.");
        if (*c.reason)
            EXPECT_EQ(message.content, start + q(c.reason) + end);
        else
            EXPECT_TRUE(message.content.startsWith(start) && message.content.endsWith(end)
                        && message.content.contains(q(" at character ")))
                << message.content.toStdString();
        EXPECT_EQ(message.icon, tiWarning);
        EXPECT_EQ(fForm->toolbarLayout(), defaultToolbarLayout(pedigreeRibbonPages()));
        EXPECT_NE(fForm->Ribbon()->buttonFor(q("CSVAction")), nullptr);
        fForm.reset();
        // Nothing customised: the damaged file is left for the user to look at.
        EXPECT_EQ(layoutFile(), c.text);
    }
}

TEST_F(CustomizedToolbars, theRibbonMenuOffersCustomizeAndTheBarStylesOfWhichOnlyStandardActs)
{
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(TSettingsFiles::userSettingsFileName()).path()));
        TMemIniFile user(TSettingsFiles::userSettingsFileName());
        user.WriteInteger(q("Bar styles"), q("Current style"), bsXp);
        ASSERT_TRUE(user.UpdateFile());
    }
    makeForm();
    QStringList entries;
    for (const QAction *entry : fForm->ToolbarsMenu()->actions())
        entries << (entry->isSeparator() ? q("-") : entry->objectName() + q("=") + entry->text());
    EXPECT_EQ(entries,
              (QStringList{q("CusomizeAction=Customize..."),
                           q("-"),
                           q("Standard=Standard"),
                           q("XPStyleAction=XP Style"),
                           q("Office2003SilverAction=Office 2003 Silver"),
                           q("Office2003OliveAction=Office 2003 Olive"),
                           q("Office2003BlueAction=Office 2003 Blue"),
                           q("Office2003ClassicAction=Office 2003 Classic"),
                           q("Office2003AutoAction=Office 2003 Automatic")}));

    // The styles this system does not have are greyed, and their tooltip says why.
    for (const QAction *entry : fForm->ToolbarsMenu()->actions()) {
        if (!entry->objectName().contains(q("Style")) && !entry->objectName().startsWith(q("Office")))
            continue;
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
        EXPECT_TRUE(entry->toolTip().endsWith(
            q("This bar style does not exist on this system: the bars keep their look.")))
            << entry->toolTip().toStdString();
    }
    EXPECT_TRUE(fForm->action(q("Standard"))->isEnabled());

    // A stored style other than the standard one leaves the bars as they are.
    EXPECT_FALSE(fForm->Ribbon()->standardStyle());
    fForm->runAction(q("Office2003BlueAction"));
    EXPECT_FALSE(fForm->Ribbon()->standardStyle());
    EXPECT_EQ(fForm->barStyle, bsXp);
    fForm->runAction(q("Standard"));
    EXPECT_TRUE(fForm->Ribbon()->standardStyle());
    EXPECT_EQ(fForm->barStyle, bsStandard);

    fForm.reset();
    makeForm();
    EXPECT_TRUE(fForm->Ribbon()->standardStyle());
}

} // namespace
