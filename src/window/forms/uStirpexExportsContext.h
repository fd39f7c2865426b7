#pragma once

#include "admin/forms/uAdministrationTools.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uUserDetails.h"
#include "database/forms/uCheckInOutForm.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "database/uQZAddons.h"
#include "database/uUserDatabase.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uRegistration.h"
#include "foundation/uUserDataReader.h"
#include "model/forms/uAnnotationForm.h"
#include "model/forms/uPartnershipForm.h"
#include "model/uCsvExport.h"
#include "model/uDebugDump.h"
#include "model/uGedcomHooks.h"
#include "model/uModelForms.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uPedigreeXMLExport.h"
#include "sources/forms/uFamilyQForm.h"
#include "sources/forms/uImportMatchForm.h"
#include "sources/forms/uListIndsForm.h"
#include "sources/forms/uTemplateForm.h"
#include "sources/forms/uVAZERAIDForm.h"
#include "window/forms/uAbout.h"
#include "window/forms/uAdditionEditForm.h"
#include "window/forms/uHideUnhide.h"
#include "window/forms/uLibraryHooks.h"
#include "window/forms/uMatchGenerations.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uRiskWindows.h"
#include "window/forms/uQuickIndForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uLauncherProtocol.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace stirpex {

/**
 * Everything the open library owns and installs, from openDll to closedll: openLibrary makes
 * one, closeLibrary destroys it (after logging the session off while the source still exists).
 *
 * Each form or hook the library provides to the lower units is a member here, whose
 * constructor puts it in place and whose destructor takes it back: a `TRegistration<Slot>` (the
 * lower unit reaches it through `TScopedInstance<Slot>::installed()`, or an accessor over it), or
 * an object that installs itself for its lifetime. Members are declared in the order openLibrary
 * puts them in place, so destroying the context takes everything back in the reverse order and
 * closeLibrary undoes nothing by hand. A registration made later than openLibrary (setupIndEdit)
 * is declared last.
 *
 * The rule for what comes next: a new form or hook that the open library provides registers as
 * a member of this context, in its place in that order. It needs no file-scope mutable global and
 * no `set…()` function of its own in the lower unit: the lower unit declares the hook's type and
 * reads `TScopedInstance<Hook>::installed()` (nullptr: no library open).
 */
struct TLibraryContext
{
    TLibraryContext() = default;
    TLibraryContext(const TLibraryContext &) = delete;
    TLibraryContext &operator=(const TLibraryContext &) = delete;

    // 1, 2. The host's command line and routines.
    TLibraryCommandLine commandLine;
    /** Puts `commandLine` in place for the forms that read a switch of it ("/QSHIRE"). */
    std::optional<TRegistration<TLibraryCommandLine>> commandLineInPlace;
    // The users' table, as the user object asks it for names and keeps disease lists in it.
    TUserTableHooks userTableHooks = userTableHooksOfTheDatabase();
    std::optional<TRegistration<TUserTableHooks>> userTableHooksInPlace;
    TStirpexRoutine newIndividualCallback = nullptr;
    /** Hands `newIndividualCallback` to the window while the library is open. */
    TPedigreeForm::TNewIndividualHost newIndividualHost;
    std::optional<TRegistration<TPedigreeForm::TNewIndividualHost>> newIndividualHostInPlace;
    TStirpexRoutine helpCallback = nullptr;

    // The add-ons library beside this one, loaded before any form exists and freed after the
    // last one has gone; the letters menu and the snapshot browser look its exports up through
    // qzAddOns() while the library is open.
    TQZAddons addOns;
    std::optional<TRegistration<TQZAddons>> addOnsInPlace;

    // The data module lives longer than the window, whose sources keep it; it installs itself as
    // PedigreeDataModule() and is opened once the window's hooks can ask for a connection (step 5).
    std::unique_ptr<TPedigreeDataModule> dataModule;

    // The risk models, made before the window whose calculations menu lists them.
    std::optional<TLibraryRiskModels> riskModels;

    // 3. The window and the hooks for it; the window owns the forms made after it.
    std::unique_ptr<TPedigreeForm> window;
    std::optional<TLibraryHooks> hooks;
    // The windows the risk models show their results in.
    std::optional<TLibraryRiskWindows> riskWindows;

    // 4.
    QPointer<TPartnershipForm> partnershipForm;
    /** Puts `partnershipForm` in place as partnershipEditor() while the library is open. */
    std::optional<TRegistration<IPartnershipEditor>> partnershipFormInPlace;

    // 6. The user database's own tables: the settings and the individual data form reach them
    // through these while the library is open, and its connection is tried once in that time.
    std::unique_ptr<TUserDatabase> userDatabase;
    std::optional<TRegistration<TUserDatabase>> userDatabaseInPlace;
    std::optional<TRegistration<IUserDataReader>> userDataReaderInPlace;
    std::unique_ptr<TViewAttributes> attributes;
    /** Puts `attributes` in place as settings() while the library is open. */
    std::optional<TRegistration<TViewAttributes>> attributesInPlace;
    // The user's symbol rules, as the user database's reader and the disease key ask for them.
    std::optional<TUserSymbolRules> userSymbolRules;
    // 7. The external disease list of the data module, as the user object loads and defines it.
    TExtDiseaseListStore extDiseaseListStore;
    std::optional<TRegistration<TExtDiseaseListStore>> extDiseaseListStoreInPlace;

    // 8. The forms the model opens.
    QPointer<TIndDataForm> indDataForm;
    /** Puts `indDataForm` in place as the model's forms while the library is open. */
    std::optional<TRegistration<IModelForms>> indDataFormInPlace;
    QPointer<TAnnotationForm> annotationForm;
    /** Puts `annotationForm` in place as the editor of the annotations a family is read with. */
    std::optional<TRegistration<IAnnotationEditor>> annotationFormInPlace;
    QPointer<TMessageMemoForm> messageMemoForm;
    // The log-on shows the administrator's memo in that window, and the memo editor edits in it.
    TLoginMemoWindow loginMemoWindow;
    std::optional<TRegistration<TLoginMemoWindow>> loginMemoWindowInPlace;
    // The hide-and-show and match-generations forms the model opens, while the library is open.
    TWindowHideUnhideForm hideUnhideForm;
    std::optional<TRegistration<IHideUnhideForm>> hideUnhideFormInPlace;
    TWindowMatchGenerations matchGenerationsForm;
    std::optional<TRegistration<IMatchGenerationsForm>> matchGenerationsFormInPlace;
    // The additional quick edit form "Additional edit" shows, while the library is open.
    TWindowAdditionEditForm additionEditForm;
    std::optional<TRegistration<IAdditionalEditForm>> additionEditFormInPlace;
    // The CSV export's field selection, a new form per export on the library's databases.
    TCsvOutputFormMaker csvOutputFormMaker;
    std::optional<TRegistration<TCsvOutputFormMaker>> csvOutputFormMakerInPlace;
    // The quick individual form a window makes when quick-edit mode is switched on.
    TQuickIndividualFormMaker quickIndividualFormMaker = quickIndFormMaker();
    std::optional<TRegistration<TQuickIndividualFormMaker>> quickIndividualFormMakerInPlace;
    // The form that asks whether a record of an outside database is an individual drawn already.
    TWindowListIndsForm listIndsForm;
    std::optional<TRegistration<IListIndsForm>> listIndsFormInPlace;
    // The forms that match an imported ethnicity or diagnosis name, for the family-history import.
    TWindowImportMatchForms importMatchForms;
    std::optional<TRegistration<IImportMatchForms>> importMatchFormsInPlace;
    // The questionnaire of a new family, its forms made once and kept while the library is open.
    TWindowFamilyQuestionnaire familyQuestionnaire;
    std::optional<TRegistration<IFamilyQuestionnaire>> familyQuestionnaireInPlace;
    // The number form of a new family, with its template families to copy.
    TWindowTemplateForm templateForm;
    std::optional<TRegistration<ITemplateForm>> templateFormInPlace;
    // The form that asks the VAZERA source for an ID or a file number.
    TWindowVAZERAIDForm vazeraIDForm;
    std::optional<TRegistration<IVAZERAIDForm>> vazeraIDFormInPlace;

    // The Rezuz source (owned by the window) that the check-out page asks for its clinics; put
    // in place while the sources are registered, before the database source below.
    TClinicTreeSource clinicTreeSource;
    std::optional<TRegistration<TClinicTreeSource>> clinicTreeSourceInPlace;
    // The XML source (owned by the window) as the model's XML export reaches it.
    TPedigreeXMLExport xmlExport;
    std::optional<TRegistration<TPedigreeXMLExport>> xmlExportInPlace;

    // 9. The pedigree database source (owned by the window), the one every form reaches through
    // libraryDBSource(), and its writers.
    TPedigreeDBSource *dbSource = nullptr;
    std::optional<TRegistration<TPedigreeDBSource>> dbSourceInPlace;
    std::unique_ptr<TPedigreeDBWriter> writer;
    /** Puts `writer` in place as pedigreeWriter() while the library is open. */
    std::optional<TRegistration<IPedigreeWriter>> writerInPlace;
    /** Puts `writer` in place as the information-source list's writer. */
    std::optional<TRegistration<IPedigreeSourceWriter>> sourceWriterInPlace;

    // 10 to 12.
    QPointer<TAboutBox> aboutBox;
    TFeatureReply reply;

    // 13 on. "Document Pedigree" writes its dump through the drawing export.
    TDebugDumpWriter debugDumpWriter;
    std::optional<TRegistration<TDebugDumpWriter>> debugDumpWriterInPlace;
    // The GEDCOM writer and the hand-over to the earlier program, as the model reaches them.
    TGedcomWriter gedcomWriter;
    std::optional<TRegistration<TGedcomWriter>> gedcomWriterInPlace;
    TOrvaneHandOver orvaneHandOver;
    std::optional<TRegistration<TOrvaneHandOver>> orvaneHandOverInPlace;
    // The search wizard in its edit run type, with which the pedigree details grid picks.
    TPedigreeEditWizardFactory pedigreeEditWizard;
    std::optional<TRegistration<TPedigreeEditWizardFactory>> pedigreeEditWizardInPlace;
    // The search wizard in its search run type, behind the find dialog's "&Advanced search...".
    TFindSearchWizardFactory findSearchWizard;
    std::optional<TRegistration<TFindSearchWizardFactory>> findSearchWizardInPlace;
    // The administration tools: the settings dialog and the external connections.
    admintools::TSettingsDialog settingsDialog;
    std::optional<TRegistration<admintools::TSettingsDialog>> settingsDialogInPlace;
    TExternalConnectionRun externalConnections;
    std::optional<TRegistration<TExternalConnectionRun>> externalConnectionsInPlace;
    // The pedigree-copy dialog over the external pair ("Copy pedigrees...").
    admintools::TPedigreeCopyDialog pedigreeCopyDialog;
    std::optional<TRegistration<admintools::TPedigreeCopyDialog>> pedigreeCopyDialogInPlace;
    // The forms of the higher libraries the user administration opens, and its batch loads.
    adminforms::TAdministrationForms administrationForms;
    std::optional<TRegistration<adminforms::TAdministrationForms>> administrationFormsInPlace;

    // From setupIndEdit on: the host's individual-edit routine as the model reaches it.
    TIndEditCallback indEditCallback = nullptr;
    int indEditConnection = 0;
    TPedigree::TIndEditHost indEditHost;
    std::optional<TRegistration<TPedigree::TIndEditHost>> indEditHostInPlace;

    /** True while the current family is run without the window. */
    bool runWithoutWindow = false;
};

} // namespace stirpex
