/*
 * Drives the pedigree window's GEDCOM export and e-mail actions against a small placed family and
 * checks what they leave behind. The scripted presenter holds the answers to dialogs and records
 * each request, so an answer has to be queued before the action runs. The real GEDCOM writer
 * produces files in a temporary folder, while the recording writer keeps the logged user actions.
 * Each test then compares the dialog request, the file's bytes, the remembered folder and the log.
 * Tests that run an action more than once clear these records in between, because they accumulate.
 */
#include "TPlacedFamilyWindow.h"
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uMail.h"
#include "foundation/uScopedInstance.h"
#include "model/uGedcomHooks.h"
#include "model/uPedigree.h"
#include "sources/uGedcomWriter.h"
#include "window/forms/uPedigreeForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The window's GEDCOM actions: a couple and their daughter, the real writer in place.
class PedigreeFormGedcom : public PlacedFamilyWindowFixture
{
protected:
    // Individuals 0 and 1 are the parents of individual 2. Only 0 gets a name and the family a
    // number, the two values the exports are later searched for. The recording writer is cleared
    // after the layout, so calls made during the set-up do not count. The start folder is really
    // created, because a remembered folder that does not exist gives way to the documents folder.
    void build() override
    {
        object().FreeObjects();
        addPlacedPeople(pedigree(),
                        {{female, -1, -1, 10, 10}, {male, -1, -1, 30, 10}, {female, 0, 1, 20, 30}});
        pedigree().getSymbol(0)->setFirstName(QStringLiteral("Ada"));
        pedigree().setPedigreeNumber(QStringLiteral("P-7"));
        layOutAsPlaced();
        fWriter.clear();
        QDir().mkpath(fFolder.path() + QStringLiteral("/start/"));
        fSettings.setGEDCOMDir(fFolder.path() + QStringLiteral("/start/"));
    }

    /** The user actions logged, in order. */
    std::vector<eUserActionKinds> logged() const
    {
        std::vector<eUserActionKinds> kinds;
        for (const TWriterCall &call : fWriter.callsTo(QStringLiteral("recordUserAction")))
            kinds.push_back(call.actionKind);
        return kinds;
    }

    // A file that cannot be opened reads as empty, so a check that some text is absent also passes
    // for a missing file and needs a check for content beside it.
    QByteArray contentOf(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ASSERT_NE returns from this helper only: with an unknown action name the test is marked as
    // failed, yet the caller carries on.
    void trigger(const char *actionName)
    {
        QAction *action = fForm->action(QString::fromLatin1(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }

    QTemporaryDir fFolder;
    TGedcomWriter fGedcomWriter{&gedcom::exportToGedcom};
    // Declared after the writer it refers to, and so destroyed before it.
    TScopedInstance<TGedcomWriter> fGedcomWriterInPlace{fGedcomWriter};
};

} // namespace

// "GEDCOM..." and "Anonymised GEDCOM...": the save dialog proposes the number in the GEDCOM
// folder; the file is written plain or anonymised, the folder remembered and the export logged.
TEST_F(PedigreeFormGedcom, theExportActionsWriteTheChosenFileAndLogTheExport)
{
    struct Case
    {
        const char *action;
        bool anonymised;
        eUserActionKinds logged;
    };
    const Case cases[] = {{"ExportGEDCOMAction", false, uaExportGEDCOM},
                          {"AnonGEDCOMAction", true, uaAnonymousGEDCOM}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        fWriter.clear();
        scriptedPresenter().reset();
        // The export moves the remembered folder to "/out/", so without this the second case would
        // open its dialog there and not in "/start/".
        fSettings.setGEDCOMDir(fFolder.path() + QStringLiteral("/start/"));
        const QString chosen = fFolder.path() + QStringLiteral("/out/") + QLatin1String(c.action)
                               + QStringLiteral(".ged");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).absolutePath()));
        scriptedPresenter().answerFile(chosen);
        trigger(c.action);

        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        const TFileRequest &request = scriptedPresenter().files[0];
        EXPECT_EQ(request.kind, TFileRequest::Save);
        EXPECT_EQ(request.title, QStringLiteral("Save to GEDCOM file"));
        EXPECT_EQ(request.folder, fFolder.path() + QStringLiteral("/start/"));
        EXPECT_EQ(request.fileName, QStringLiteral("P-7.ged"));
        EXPECT_EQ(request.filter, QStringLiteral("GEDCOM files (*.ged)"));
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("ged"));

        const QByteArray bytes = contentOf(chosen);
        EXPECT_TRUE(bytes.startsWith("0 HEAD\r\n"));
        EXPECT_TRUE(bytes.endsWith("0 TRLR\r\n"));
        // Both texts must be present in the plain file and absent from the anonymised one: with
        // anonymised false, contains() has to give true. The name ends in "//" because Ada was
        // given a first name only.
        EXPECT_EQ(bytes.contains("1 NAME Ada//"), !c.anonymised);
        EXPECT_EQ(bytes.contains("2 _FAMNUM P-7"), !c.anonymised);
        EXPECT_EQ(fSettings.GEDCOMDir(), fFolder.path() + QStringLiteral("/out/"));
        EXPECT_EQ(logged(), std::vector<eUserActionKinds>{c.logged});
        EXPECT_TRUE(scriptedPresenter().messages.empty());
    }
}

// The save dialog opens in the folder of the last GEDCOM file, or in the documents folder: never
// wherever the program happened to be started.
TEST_F(PedigreeFormGedcom, theSaveDialogStartsInTheLastGedcomFolderOrTheDocumentsFolder)
{
    const QString documents = folders::homeFolder() + QStringLiteral("Documents/");
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString start = fFolder.path() + QStringLiteral("/start/");
    const struct
    {
        const char *why;
        QString kept;
        // The last case keeps a path that is not empty but was never created, so a remembered
        // value alone is not enough to be used.
        QString startsIn;
    } cases[] = {
        {"the last folder", start, start},
        {"none yet", QString(), documents},
        {"a folder that is gone", fFolder.path() + QStringLiteral("/gone/"), documents},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scriptedPresenter().reset();
        fSettings.setGEDCOMDir(c.kept);
        // An empty file name stands for a cancelled dialog: the request with its folder is still
        // recorded, but no export follows.
        scriptedPresenter().answerFile(QString());
        fForm->ExportGEDCOMActionExecute(false);
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].folder, c.startsIn);
    }
}

TEST_F(PedigreeFormGedcom, cancellingTheDialogWritesAndLogsNothing)
{
    scriptedPresenter().answerFile(QString());
    fForm->ExportGEDCOMActionExecute(false);
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(fSettings.GEDCOMDir(), fFolder.path() + QStringLiteral("/start/"));
    // Only plain files directly in the folder are listed, so the "start" directory made by build()
    // does not count.
    EXPECT_TRUE(QDir(fFolder.path()).entryList(QDir::Files).isEmpty());
}

// A file that cannot be written is told as the export's failure and not logged.
TEST_F(PedigreeFormGedcom, aFailedWriteIsToldAndNotLogged)
{
    // A directory already bears the chosen name, so opening it as a file for writing fails
    // whatever the user's permissions.
    const QString aFolder = fFolder.path() + QStringLiteral("/taken.ged");
    ASSERT_TRUE(QDir().mkpath(aFolder));
    scriptedPresenter().answerFile(aFolder);
    scriptedPresenter().answerMessage(mrOk);
    fForm->ExportGEDCOMActionExecute(false);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Exporting GEDCOM file"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The GEDCOM file has not been written."));
    // The message shows the path in the platform's form, with backslashes on Windows, so the
    // expected path is converted before the search.
    EXPECT_TRUE(scriptedPresenter().messages[0].content.contains(QDir::toNativeSeparators(aFolder)));
    EXPECT_TRUE(logged().empty());
}

// "Email pedigree...": without mail the family is exported under an ".ebl" name and
// enciphered in place of the plain file; with e-mail encryption on no name is asked, the file
// is "temp.GED" in the per-user folder, and the enciphered file goes to the composer.
TEST_F(PedigreeFormGedcom, theEmailActionEnciphersTheExportAndLogsWhatBecameOfIt)
{
    fSettings.setPassKey(QStringLiteral("a shared phrase"));

    const QString chosen = fFolder.path() + QStringLiteral("/mail/P-7.ebl");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).absolutePath()));
    scriptedPresenter().answerFile(chosen);
    scriptedPresenter().answerMessage(mrOk); // "Pedigree has been exported to the encrypted file"
    trigger("EmailAction");
    ASSERT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_EQ(scriptedPresenter().files[0].title, QStringLiteral("Save to encrypted GEDCOM file"));
    EXPECT_EQ(scriptedPresenter().files[0].fileName, QStringLiteral("P-7.ebl"));
    EXPECT_EQ(scriptedPresenter().files[0].filter, QStringLiteral("Encrypted GEDCOM files (*.ebl)"));
    const QByteArray enciphered = contentOf(chosen);
    // Needed beside the next check, which an absent or empty file would pass as well.
    EXPECT_FALSE(enciphered.isEmpty());
    EXPECT_FALSE(enciphered.contains("0 HEAD"));
    EXPECT_EQ(logged(), (std::vector<eUserActionKinds>{uaExportGEDCOM, uaEncrypted}));

    // The second half starts with empty records; otherwise the first half's save dialog and its
    // two logged actions would be counted again.
    fWriter.clear();
    scriptedPresenter().reset();
    fSettings.setEmailEncrypt(true);
    QStringList mailed;
    // Stands in for starting a mail program: it keeps the arguments for the check below and
    // returns 0. The list is captured by reference, so it is declared before the composer and
    // outlives it.
    TMailComposerGiven composer{[&mailed](const QString &, const QStringList &arguments) {
        mailed += arguments;
        return 0;
    }};
    const TScopedInstance<TMailComposerGiven> composerInPlace(composer);
    trigger("EmailAction");
    EXPECT_TRUE(scriptedPresenter().files.empty());
    const QString temp = folders::perUserDataFolder() + QStringLiteral("temp.GED");
    EXPECT_FALSE(QFileInfo::exists(temp)); // the plain file is gone once enciphered
    EXPECT_TRUE(QFileInfo::exists(folders::perUserDataFolder() + QStringLiteral("temp.ebl")));
    EXPECT_TRUE(mailed.join(u' ').contains(QStringLiteral("temp.ebl")));
    // The export is logged first, then what became of the file: uaEmailed here, where the first
    // half ended with uaEncrypted.
    EXPECT_EQ(logged(), (std::vector<eUserActionKinds>{uaExportGEDCOM, uaEmailed}));
}
