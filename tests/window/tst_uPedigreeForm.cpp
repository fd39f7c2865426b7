/*
 * Checks what creating and closing a TPedigreeForm does to the settings files on disk, and which
 * messages and modal windows it raises on the way. A test first prepares the files, the printer
 * probe or the scripted answers, then builds the form. Closing the form saves the settings, so
 * tests that read saved values back let the form's scope end first. The scripted presenter needs
 * its answer before the step that asks for it, and keeps the requests for checking afterwards.
 */
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"
#include "window/forms/uPedigreeForm.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Used for both writing and reading back, so it has to match the section
// saveGlobalSymbolMeanings() fills; otherwise firstMarkKey() returns an empty string.
const QString kMeanings = QStringLiteral("Symbol meanings");

class PedigreeFormLife : public WindowFoldersFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFoldersFixture::SetUp());
        removeSettingsFiles();
    }

    static QString globalFile() { return TSettingsFiles::globalSettingsFileName(false, QString()); }

    /** The first mark's key in the meanings section, as the meanings are stored. */
    static QString firstMarkKey()
    {
        // Given no file name and never updated to disk, so asking for the key leaves the files
        // under test alone.
        TMemIniFile probe;
        saveGlobalSymbolMeanings(probe);
        return probe.ReadSection(kMeanings).value(0);
    }
};

} // namespace

TEST_F(PedigreeFormLife, OldMeaningsBesideTheLibraryMoveOnlyIntoAnEmptyGlobalFile)
{
    const QString key = firstMarkKey();
    // value(0) gives an empty string for a section without keys; stopping here avoids writing
    // meanings under an empty key.
    ASSERT_FALSE(key.isEmpty());
    struct Case
    {
        const char *name;
        QString globalMeaning; // empty: the global file holds no meanings
        QString expected;
        bool oldFileGone;
    };
    const Case cases[] = {
        {"empty global file", QString(), QStringLiteral("Old meaning"), true},
        {"global file with meanings",
         QStringLiteral("Current meaning"),
         QStringLiteral("Current meaning"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a global file behind, whose meanings would spoil the next
        // case's starting point.
        QFile::remove(globalFile());
        if (!c.globalMeaning.isEmpty()) {
            TMemIniFile global(globalFile());
            global.WriteString(kMeanings, key, c.globalMeaning);
            ASSERT_TRUE(global.UpdateFile());
        }
        TMemIniFile old(TPedigreeForm::oldGlobalSettingsFileName());
        old.WriteString(kMeanings, key, QStringLiteral("Old meaning"));
        ASSERT_TRUE(old.UpdateFile());

        {
            // The meaning must already be in force while the form lives; the files are compared
            // after its destructor has run.
            TPedigreeForm form(nullptr, false);
            EXPECT_EQ(globalSymbolMeanings()[0], c.expected);
        }
        EXPECT_EQ(QFile::exists(TPedigreeForm::oldGlobalSettingsFileName()), !c.oldFileGone);
        EXPECT_EQ(TMemIniFile(globalFile()).ReadString(kMeanings, key, QString()), c.expected);
    }
}

TEST_F(PedigreeFormLife, PrintersDecideTheActionsAndTheFirstRunSetUp)
{
    struct Case
    {
        bool printer;
        bool userFileExists;
        bool setUpShown;
    };
    const Case cases[] = {
        {false, false, false},
        {true, true, false},
        {true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.printer << c.userFileExists);
        scriptedPresenter().reset();
        // Installed before the form is built, so that construction already sees this case's
        // answer. Capturing c by reference is sound because the probe ends with the loop pass.
        const TFreshInstance<TPedigreeForm::TPrinterProbe> probe([&c] { return c.printer; });
        // The form of the previous pass saved this file when it closed, so a first run has to be
        // recreated.
        QFile::remove(TSettingsFiles::userSettingsFileName());
        if (c.userFileExists) {
            TMemIniFile user(TSettingsFiles::userSettingsFileName());
            user.WriteString(QStringLiteral("Any"), QStringLiteral("Key"), QStringLiteral("1"));
            ASSERT_TRUE(user.UpdateFile());
        }
        if (c.setUpShown)
            scriptedPresenter().answerModal(mrCancel);
        TPedigreeForm form(nullptr, false);
        // Without a printer queue the window prints to a PDF file: both actions stay.
        form.updateActions();
        EXPECT_TRUE(form.PrintPreviewAction()->isEnabled());
        EXPECT_TRUE(form.PrintSetupAction()->isEnabled());
        // Only a printer together with a missing user file asks for the set-up: {true, false}
        // gives one modal, {true, true} gives none.
        EXPECT_EQ(scriptedPresenter().modals.size(), c.setUpShown ? 1u : 0u);
        if (c.setUpShown) {
            // Landscape holds although the set-up was answered with cancel.
            EXPECT_EQ(form.printer().pageLayout().orientation(), QPageLayout::Landscape);
        }
    }
}

TEST_F(PedigreeFormLife, CreationRecordsThePathAndDestructionSavesTheSettings)
{
    {
        TPedigreeForm form(nullptr, false);
        EXPECT_EQ(form.pedigreeSourceID, -1);
        EXPECT_EQ(form.pedDBSourceID, -1);
        EXPECT_TRUE(form.fAllowGenerationOverlap);
        EXPECT_FALSE(form.destroyOnExit);
        EXPECT_EQ(&settingsFiles(), &form.settings());
        // Differs from the 0 an untouched form saves, so reading 3 back shows that the destructor
        // stored this change.
        form.barStyle = 3;
    }
    EXPECT_EQ(TScopedInstance<TSettingsFiles>::installed(), nullptr);
    EXPECT_EQ(
        TMemIniFile(TPedigreeForm::installPathFileName())
            .ReadString(TPedigreeForm::kInstallPathKey, QStringLiteral("InstallPath"), QString()),
        folders::libraryFolder());
    EXPECT_EQ(TMemIniFile(TSettingsFiles::userSettingsFileName())
                  .ReadInteger(QStringLiteral("Bar styles"), QStringLiteral("Current style"), -1),
              3);
    EXPECT_TRUE(QFile::exists(globalFile()));
    EXPECT_TRUE(QFile::exists(TSettingsFiles::secondUserSettingsFileName()));
}

TEST_F(PedigreeFormLife, AGlobalFileThatCannotBeSavedIsToldAndTheCloseGoesOn)
{
    {
        TPedigreeForm form(nullptr, false);
        // A folder where the file should go: the file cannot be written.
        QFile::remove(globalFile());
        ASSERT_TRUE(QDir().mkpath(globalFile()));
        scriptedPresenter().answerMessage(mrClose);
    }
    // Done before the assertions, since a failing ASSERT returns at once and would leave the
    // folder blocking the file for later tests.
    QDir(globalFile()).removeRecursively();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Saving settings"));
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(globalFile()));
    // Reading 0 and not the fallback -1 shows that the user file was written despite the global
    // file's failure.
    EXPECT_EQ(TMemIniFile(TSettingsFiles::userSettingsFileName())
                  .ReadInteger(QStringLiteral("Bar styles"), QStringLiteral("Current style"), -1),
              0);
}

TEST_F(PedigreeFormLife, DiagnosticsShowTheGlobalFileName)
{
    // The message comes from the constructor, so its answer has to be queued before the form
    // exists.
    scriptedPresenter().answerMessage(mrOk);
    TPedigreeForm form(nullptr, true);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("GlobalIniFIle"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction, globalFile());
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiInformation);
}
