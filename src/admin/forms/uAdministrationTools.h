#pragma once

#include "admin/uUserDetails.h"
#include "foundation/uScopedInstance.h"

#include <QString>

#include <functional>

class QWidget;

// The administrator's tools that do more than open a form: each checks the rights, asks, checks
// the state of the database, does its work and tells the outcome. The user administration form
// binds its actions to them.
namespace admintools {

/**
 * Whether the logged-on user holds the administrator's bit; without it the refusal "User
 * administration" / "You do not have the rights for this operation." is shown.
 */
bool hasToolRights();

/**
 * "Orvane2 batch": the folder of family files chosen, ending in "/", and kept in the user
 * settings ("Batch directory=ies", "Orvane"); false on Cancel.
 */
bool chooseBatchFolder(QWidget *owner, QString &folder);
/** "Erase family": asks for the number, checks it and erases the family. */
void eraseFamily(QWidget *owner);
/** "Delete Relationships": asks for the number and erases the family's relationships. */
void deleteRelationships(QWidget *owner);
/** "Compact/repair...": compacts and checks an embedded database file. */
void compactDatabase(QWidget *owner);
/**
 * "Upload settings": the administrator's settings file copied beside the library for all,
 * without its personal sections (`personalSettingsSections`).
 */
void uploadSettings(QWidget *owner);
/** "Edit disease lists...": the disease-list editor with the database's default list. */
void editDiseaseLists(QWidget *owner);
/**
 * "Edit symbol...": the installation's symbol disease meanings (`TSymbolMeaningsForm` in its
 * administrator's usage, reached by its registered name), written to the global settings file
 * after OK; nothing while the dialog is not registered.
 */
void editSymbolMeanings(QWidget *owner);
/**
 * "Attributes...": the settings dialog on freshly read files, written back when it closes.
 * The dialog lives in the window library, which puts it in place (`TSettingsDialog`); nothing
 * happens while none is.
 */
void editAttributes(QWidget *owner);
/**
 * The settings dialog (`TScopedInstance<TSettingsDialog>`): `show` shows the dialog and answers
 * its modal result.
 */
struct TSettingsDialog
{
    std::function<int(QWidget *owner)> show;
};
/** "Database connections...": the connections dialog. */
void editConnections(QWidget *owner);
/** "Copy pedigrees...": the external connections, then the pedigree-copy dialog. */
void copyPedigrees(QWidget *owner);

/**
 * The pedigree-copy dialog over the external connections (`TScopedInstance<TPedigreeCopyDialog>`):
 * `pedigreesToCopy` counts what may be copied, `show` shows the dialog. Until the dialog exists
 * none is in place and the count is 0.
 */
struct TPedigreeCopyDialog
{
    std::function<int()> pedigreesToCopy;
    std::function<void()> show;
};

/**
 * The external connections form and the copy over the chosen pair, for the user's
 * `getExternalConnection`; the open library puts it in place.
 */
TExternalConnectionRun externalConnections();

} // namespace admintools
