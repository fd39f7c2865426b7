/*
 * Carries out the administrator's maintenance actions as chains of early returns: a refused right,
 * an empty answer or a failed check ends the action before anything is changed. The family tools
 * share one path, in which openPedigreeModule supplies the connection, familyThatMayGo vets the
 * number, the user confirms, and withSource runs the eraser. The settings tools work on the
 * in-memory ini files of settings() and write them out afterwards. Copying between databases is
 * split into two callbacks: one returns a pair of connection strings, the other lends them to the
 * module's external connections while the copy dialog runs.
 */
#include "admin/forms/uAdministrationTools.h"

#include "admin/forms/uConnectionsForm.h"
#include "admin/forms/uDiseaseList.h"
#include "admin/uUserAdministration.h"
#include "admin/uUserDetails.h"
#include "database/forms/uExternalConnectionsForm.h"
#include "database/uEmbeddedCompaction.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"
#include "model/uManifestations.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaType>
#include <QObject>
#include <QSaveFile>

namespace admintools {

namespace {

const QString kEraseTitle = QStringLiteral("Removing family from Pedigree database");
const QString kRelationshipsTitle = QStringLiteral("Removing relationships from Pedigree database");
const QString kCompactTitle = QStringLiteral("Compacting/repairing external database");
const QString kUploadTitle = QStringLiteral("User settings");

void tell(const QString &title, const QString &instruction, const QString &content, int icon)
{
    showMessageDialog(title, instruction, content, cbOK, 0, icon);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

/** The data module with its pedigree connection open; null after the failure is reported. */
TPedigreeDataModule *openPedigreeModule()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return nullptr;
    TDataConnection &connection = module->PedigreeDBConnection;
    // A connection that is already open is used as it stands; the label is looked up only when it
    // is closed.
    if (!connection.Connected()
        && !module->openNamedConnection(connection, QStringLiteral("PedigreeDB"))) {
        showDBErrors(connection.connection());
        return nullptr;
    }
    return module;
}

/**
 * The family of the number as the erasing tools may touch it: told and nothing when it does not
 * exist (exactly one row), is in use or cannot be read.
 */
std::optional<TFamilyToErase>
familyThatMayGo(TPedigreeDataModule &module, const QString &number, const QString &title)
{
    TDataConnection &connection = module.PedigreeDBConnection;
    // The database's own time is preferred, so the check does not depend on this workstation's
    // clock; clockNow() steps in only when the database yields no valid time.
    const QDateTime now = TSqlDialect::databaseNow(connection.database());
    const std::optional<TFamilyToErase> family =
        readFamilyToErase(connection, number, now.isValid() ? now : clockNow());
    if (!family)
        return std::nullopt;
    // The count must be exactly one: 0 matches and 2 matches are both refused with the same
    // message, so a duplicated number never reaches an eraser.
    if (family->matches != 1) {
        tell(title,
             QStringLiteral("Family ") + quoted(number) + QStringLiteral(" does not exist."),
             QStringLiteral("Please enter the correct number."),
             tiError);
        return std::nullopt;
    }
    if (family->inUse) {
        tell(title,
             QStringLiteral("Family ") + quoted(number) + QStringLiteral(" is in use."),
             QStringLiteral("It is locked or checked out. Try again when it is free."),
             tiError);
        return std::nullopt;
    }
    return family;
}

/** Runs an eraser of the pedigree source over the module; a database error is reported. */
void withSource(TPedigreeDataModule &module, const std::function<void(TPedigreeDBSource &)> &work)
{
    // Locals are destroyed in reverse order, so the source goes first, while the owner passed to
    // it still exists.
    QObject owner;
    TPedigreeDBSource source(&owner, &module);
    // Only database errors stop here; another kind of exception passes on to the caller. As
    // nothing is returned, a caller cannot tell a failed erasure from a finished one.
    try {
        work(source);
    } catch (const TDatabaseError &) {
        // The source reported the failure; nothing is left half done (one transaction).
    }
}

} // namespace

bool hasToolRights()
{
    return useradmin::checkRights(useradmin::eAdminOperation::aoTool);
}

bool chooseBatchFolder(QWidget *, QString &folder)
{
    if (!hasToolRights())
        return false;
    // Without settings files this stays null: the chooser then opens with no starting folder and
    // the choice is not remembered, but the folder is still returned.
    TMemIniFile *user =
        settings().settingsFiles() ? &settings().settingsFiles()->userSettings() : nullptr;
    const QString section = QStringLiteral("Batch directory=ies");
    const QString key = QStringLiteral("Orvane");
    TFileRequest request;
    request.kind = TFileRequest::Folder;
    request.title = QStringLiteral("Looking for .fam files");
    request.folder = user ? user->ReadString(section, key, QString()) : QString();
    const QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    // The cleaned path is what is stored, while the caller gets it with the closing slash.
    // Choosing "/data/fam/" stores "/data/fam" and returns "/data/fam/". On Cancel the caller's
    // string is left untouched.
    const QString bare = QDir::cleanPath(chosen);
    folder = folders::withSlash(bare);
    if (user)
        user->WriteString(section, key, bare);
    return true;
}

void eraseFamily(QWidget *)
{
    if (!hasToolRights())
        return;
    const QString number =
        inputDialog(QStringLiteral("Erase family dialog"),
                    QStringLiteral("Please enter the number of the family you want to remove"),
                    QString());
    // An empty answer ends the tool before the database is opened.
    if (number.isEmpty())
        return;
    TPedigreeDataModule *module = openPedigreeModule();
    if (!module)
        return;
    const std::optional<TFamilyToErase> family = familyThatMayGo(*module, number, kEraseTitle);
    if (!family)
        return;
    QString question =
        QStringLiteral("Do you really want to remove family number ") + quoted(number);
    // The name is added only when the family has one, so an unnamed family is asked about by its
    // number alone.
    if (!family->name.isEmpty())
        question += QStringLiteral("(name ") + quoted(family->name) + QStringLiteral(")");
    question += QStringLiteral("?");
    // Every answer other than Yes, closing the box included, leaves the family alone.
    if (showMessageDialog(kEraseTitle,
                          question,
                          QStringLiteral("The family will not be able to be recovered.\r\nAs an "
                                         "alternative, you could just change the number in the "
                                         "family information dialog."),
                          cbYes | cbNo,
                          0,
                          tiWarning)
        != mrYes)
        return;
    withSource(*module, [&](TPedigreeDBSource &source) { source.EraseFamily(number, true); });
}

void deleteRelationships(QWidget *)
{
    if (!hasToolRights())
        return;
    const QString number = inputDialog(QStringLiteral("Erase relationship"),
                                       QStringLiteral("Please enter the number of the family from "
                                                      "which\r\nyou want to remove the "
                                                      "relationships"),
                                       QString());
    if (number.isEmpty())
        return;
    TPedigreeDataModule *module = openPedigreeModule();
    // The order matters: the module is dereferenced only after the null test. The family's details
    // are not needed here, so the result serves as a plain yes or no.
    if (!module || !familyThatMayGo(*module, number, kRelationshipsTitle))
        return;
    if (showMessageDialog(
            kRelationshipsTitle,
            QStringLiteral("Do you really want to remove the relationships of family ") + number
                + QStringLiteral("?"),
            QStringLiteral("The relationships will be reformed when the family is "
                           "opened, but partners without children will not be "
                           "linked."),
            cbYes | cbNo,
            0,
            tiQuestion)
        != mrYes)
        return;
    withSource(*module,
               [&](TPedigreeDBSource &source) { source.EraseRelationships(number, true); });
}

void compactDatabase(QWidget *)
{
    if (!hasToolRights())
        return;
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Locate external database");
    request.filter = QStringLiteral("MSAccess (*.mdb)");
    request.fileName = QStringLiteral(".mdb");
    request.folder = QDir::homePath();
    const QString chosen = presenter().chooseFile(request);
    if (chosen.isEmpty())
        return;
    // The dialog's filter does not decide what is compacted; the chosen file itself must pass this
    // test first.
    if (!isEmbeddedDatabaseFile(chosen)) {
        tell(kCompactTitle,
             QStringLiteral("This file is not an embedded database."),
             QStringLiteral("A database on a server is maintained with the server's own tools."),
             tiError);
        return;
    }
    // Override cursors form a stack, so each set needs its restore. The restore comes before the
    // message, which would otherwise appear under the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const TCompactionResult result = compactEmbeddedDatabase(chosen);
    QGuiApplication::restoreOverrideCursor();
    if (result.outcome != TCompactionResult::Done)
        tell(kCompactTitle,
             QStringLiteral("An error occurred in the instructions for this operation"),
             result.error + QStringLiteral(" - ") + result.copyFile + QStringLiteral("?"),
             tiError);
}

void uploadSettings(QWidget *)
{
    if (!hasToolRights() || !settings().settingsFiles())
        return;
    TMemIniFile &user = settings().settingsFiles()->userSettings();
    const QString folder = folders::withSlash(folders::libraryFolder());
    const QString target = folder + QFileInfo(user.FileName()).fileName();

    // Stays empty as long as all goes well; any text in it later selects the failure message.
    QString reason;
    // The administrator's own file is brought up to date first; if that fails, nothing is
    // uploaded.
    if (!user.UpdateFile()) {
        reason = user.errorString();
    } else {
        // The sections are erased from a separate copy, because erasing them in the live object
        // would strip the administrator's own settings.
        TMemIniFile copy;
        copy.SetText(user.Text());
        for (const QString &section : personalSettingsSections())
            copy.EraseSection(section);
        // Written through a temporary file renamed over an earlier upload, so a workstation
        // that reads it at its log-on never sees half a file.
        QSaveFile file(target);
        // The conditions run left to right and stop at the first failure. The target is replaced
        // only by commit(), so a failed open or write leaves an earlier upload as it was.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(TMemIniFile::encodeUtf16(copy.Text())) < 0 || !file.commit())
            reason = file.errorString();
        else
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Runs after success and failure alike; the error text has already been copied into reason by
    // then.
    user.Reload();
    if (!reason.isEmpty()) {
        tell(kUploadTitle,
             QStringLiteral("The settings could not be copied to:-\r\n") + folder,
             reason,
             tiError);
        return;
    }
    tell(kUploadTitle,
         QStringLiteral("Settings copied to:-\r\n") + folder,
         QString(),
         tiInformation);
}

void editDiseaseLists(QWidget *owner)
{
    if (!hasToolRights())
        return;
    TPedigreeDataModule *module = openPedigreeModule();
    if (!module)
        return;
    const std::optional<QString> stored =
        readDefaultDiseaseList(module->PedigreeDBConnection, UserDetails().CommonDataPathName());
    // A list that could not be read opens no editor, so an empty form cannot be saved over the
    // stored list.
    if (!stored)
        return;
    TDiseaseListForm form(owner);
    // The form's field carries the list both ways: filled before the dialog, read back after it.
    // The DSLChanged flag, not the dialog's result, decides whether it is stored.
    form.DefaultDSL = *stored;
    presenter().execModal(form);
    if (form.DSLChanged)
        storeDefaultDiseaseList(module->PedigreeDBConnection, form.DefaultDSL);
}

void editSymbolMeanings(QWidget *owner)
{
    if (!hasToolRights())
        return;
    // The dialog lives in a higher library, which registers it by name when the library opens;
    // its usage 2 edits the installation's disease meanings.
    constexpr int kAdministratorsMeanings = 2;
    // For a registered pointer type, metaObject() describes the class pointed to, which allows the
    // dialog to be created without its header. An unregistered name gives an invalid type, then a
    // null object, and the cast below ends the tool.
    const QMetaType type = QMetaType::fromName("TSymbolMeaningsForm*");
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    // Deleting a QObject also removes it from its parent, so this pointer and the owner widget do
    // not both delete the dialog.
    std::unique_ptr<QObject> made(meta ? meta->newInstance(Q_ARG(QWidget *, owner)) : nullptr);
    auto *form = qobject_cast<QDialog *>(made.get());
    if (!form)
        return;
    // 0 equals QDialog::Rejected, so if the call by name fails, nothing is saved.
    int result = 0;
    QMetaObject::invokeMethod(form,
                              "editProgramMeanings",
                              Q_RETURN_ARG(int, result),
                              Q_ARG(int, kAdministratorsMeanings));
    if (result != QDialog::Accepted || !settings().settingsFiles())
        return;
    // The administrator's meanings reach every workstation through the global settings file.
    TMemIniFile &global = settings().settingsFiles()->globalSettings();
    saveGlobalSymbolMeanings(global);
    if (!global.UpdateFile())
        tell(QStringLiteral("Edit symbol disease meanings"),
             QStringLiteral("The meanings could not be written."),
             global.errorString(),
             tiError);
}

void editAttributes(QWidget *owner)
{
    // The rights are tested first, so a refusal is shown even when no dialog is installed. The
    // test of show matters because calling an empty std::function throws.
    const TSettingsDialog *dialog = TScopedInstance<TSettingsDialog>::installed();
    if (!hasToolRights() || !dialog || !dialog->show)
        return;
    // Loading must come before the dialog and writing after it; the dialog's result is not looked
    // at, so the attributes are written however it closes.
    settings().loadAttributes(true);
    dialog->show(owner);
    settings().writeAttributes();
}

void editConnections(QWidget *owner)
{
    if (!hasToolRights())
        return;
    TConnectionsForm form(DBConnections(), owner);
    presenter().execModal(form);
}

void copyPedigrees(QWidget *)
{
    if (!hasToolRights())
        return;
    UserDetails().getExternalConnection();
}

namespace {

/** A connection given another string for a while; the former string and state come back. */
class TBorrowedConnection
{
public:
    // The former string and state are captured in the initialiser list, before the body closes the
    // connection; read later, they would describe the borrowed state. A failed open is reported
    // but does not throw, so the destructor still runs and puts everything back.
    TBorrowedConnection(TDataConnection &connection, const QString &text)
        : fConnection(connection)
        , fFormerText(connection.ConnectionString())
        , fWasConnected(connection.Connected())
    {
        fConnection.Close();
        fConnection.setConnectionString(text);
        if (!fConnection.Open())
            showDBErrors(fConnection.connection());
    }
    ~TBorrowedConnection()
    {
        fConnection.Close();
        fConnection.setConnectionString(fFormerText);
        // A connection that was closed before gets its string back and stays closed.
        if (fWasConnected && !fConnection.Open())
            showDBErrors(fConnection.connection());
    }
    // A copy would restore the connection a second time, perhaps in the middle of another loan.
    TBorrowedConnection(const TBorrowedConnection &) = delete;
    TBorrowedConnection &operator=(const TBorrowedConnection &) = delete;

private:
    // Held by reference, so the connection must outlive this object.
    TDataConnection &fConnection;
    QString fFormerText;
    bool fWasConnected;
};

void copyOverPair(const TExternalPair &pair)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return;
    // The loan lasts until this function returns, which covers both the count and the dialog
    // below. The user connection is declared later and so is given back first.
    const TBorrowedConnection pedigree(module->ExternalPedigreeConnection, pair.pedigree);
    std::optional<TBorrowedConnection> user;
    // An empty user string means no user database was chosen; that connection is then neither
    // closed nor changed.
    if (!pair.user.isEmpty())
        user.emplace(module->externalUserConnection, pair.user);
    const TPedigreeCopyDialog *dialog = TScopedInstance<TPedigreeCopyDialog>::installed();
    // The count must follow the loans, since it looks at the external connections. A count of 0
    // and a dialog that is not installed both lead to the message below.
    if (dialog && dialog->pedigreesToCopy && dialog->pedigreesToCopy() != 0) {
        if (dialog->show)
            dialog->show();
        return;
    }
    tell(QStringLiteral("External connection"),
         QStringLiteral("There are no pedigrees that can be copied -\r\nthe two databases contain "
                        "the same set of pedigrees."),
         QString(),
         tiInformation);
}

std::optional<TExternalPair> chooseExternalPair()
{
    if (!settings().settingsFiles())
        return std::nullopt;
    TExternalConnectionsForm form(settings().settingsFiles()->userSettings());
    // Only OK yields a pair; its user string may be empty, which copyOverPair allows for.
    if (presenter().execModal(form) != mrOk)
        return std::nullopt;
    return TExternalPair{form.ConnectionStr(), form.userConnectionStr()};
}

} // namespace

TExternalConnectionRun externalConnections()
{
    return {chooseExternalPair, copyOverPair};
}

} // namespace admintools
