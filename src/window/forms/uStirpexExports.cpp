#include "window/forms/uStirpexExports.h"

#include "admin/forms/uAdministrationTools.h"
#include "admin/forms/uDBDiseasesEditForm.h"
#include "admin/forms/uDiseaseList.h"
#include "admin/forms/uEditPedsForm.h"
#include "admin/forms/uEthnicityForm.h"
#include "admin/forms/uExcelDiseaseListForm.h"
#include "admin/forms/uExtDiseaseListForm.h"
#include "admin/forms/uGeneticMarkersForm.h"
#include "admin/forms/uInformationSourcesForm.h"
#include "admin/forms/uLogOn.h"
#include "admin/forms/uManifestationAnalysesForm.h"
#include "admin/forms/uManifestationColourForm.h"
#include "admin/forms/uMessageMemoForm.h"
#include "admin/forms/uSetCloseDrawingOptions.h"
#include "admin/forms/uUserAdministrationForm.h"
#include "admin/forms/uUserDetailsForms.h"
#include "admin/forms/uUserLogsForm.h"
#include "admin/uUserDetails.h"
#include "database/forms/uPedigreeCopyForm.h"
#include "database/forms/uSQLCopyForm.h"
#include "database/uConnectionTransaction.h"
#include "database/uDBConnections.h"
#include "database/uFamilyAccess.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "dataentry/forms/uAdvancedSearchForm.h"
#include "dataentry/forms/uDiseaseListSelectForm.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uMarkersPage.h"
#include "dataentry/forms/uSymbolMeanings.h"
#include "dataentry/forms/uSymbolsListForm.h"
#include "dataentry/forms/uTestAdministrationForm.h"
#include "foundation/forms/uEmailSettingsForm.h"
#include "foundation/forms/uProgressForm.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSettingsHelpers.h"
#include "model/forms/uPartnershipForm.h"
#include "model/uCsvExport.h"
#include "model/uDebugDump.h"
#include "model/uPedigree.h"
#include "sources/forms/uFindExternalPedigree.h"
#include "sources/forms/uFindOrvane3Form.h"
#include "sources/forms/uFindRezuzPedigree.h"
#include "sources/forms/uMatchEthnicityForm.h"
#include "sources/forms/uOrvaneWaitForm.h"
#include "sources/forms/uTMatchManifestationForm.h"
#include "sources/uExtDllInterface.h"
#include "sources/uExternalDB.h"
#include "sources/uGedcomWriter.h"
#include "sources/uOrvane3DB.h"
#include "sources/uOrvaneHandOver.h"
#include "sources/uOrvaneSource.h"
#include "sources/uQuestionnaire.h"
#include "sources/uRezuzSource.h"
#include "sources/uVAZERA.h"
#include "sources/uXMLInput.h"
#include "window/forms/uAbout.h"
#include "window/forms/uAdditionEditForm.h"
#include "window/forms/uCsvOutputForm.h"
#include "window/forms/uHideUnhide.h"
#include "window/forms/uLeastForms.h"
#include "window/forms/uLoadProgressForm.h"
#include "window/forms/uMatchGenerations.h"
#include "window/forms/uOptionsForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uQuickIndForm.h"
#include "window/forms/uStirpexExportsContext.h"
#include "window/uDrawingExport.h"
#include "window/uLauncherProtocol.h"
#include "window/uPedigreeObject.h"
#include "window/uWaitingSources.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <array>
#include <exception>
#include <optional>

namespace {

const QString kNotInitialised = QStringLiteral("DLL has not been initialised or has been closed");
const QString kUserNotValid = QStringLiteral("User name and/or password are not valid");
const QString kReadOnlyUser = QStringLiteral("This user may only read pedigrees.");
/** The launcher's batch log-on text, whole: "/G" sends exactly this. */
const QString kBatchMarker = QStringLiteral("@FAMREC@)");
const QString kOpenMarker = QStringLiteral("|PeekModeGuestVisits");

struct TSourceSlot
{
    QString className;
    stirpex::TSourceMaker maker;
};

} // namespace

namespace stirpex {

/** Where the open library's context is kept between openDll and closedll. */
struct TLibrary
{
    std::unique_ptr<TLibraryContext> context;
};

} // namespace stirpex

namespace {

/** The forms and checks the user administration reaches through hooks. */
adminforms::TAdministrationForms administrationForms();

using stirpex::TLibrary;
using stirpex::TLibraryContext;

TLibrary &library()
{
    static TLibrary state;
    return TScopedInstance<TLibrary>::installedOr(state);
}

/** The open library's context once its window is made; null otherwise. */
TLibraryContext *openContext()
{
    TLibraryContext *context = library().context.get();
    return context && context->window ? context : nullptr;
}

std::vector<TSourceSlot> defaultSlots(TLibraryContext &lib)
{
    return {
        TSourceSlot{QStringLiteral("TOrvaneSource"),
                    [](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TOrvaneSource>(
                            owner,
                            libraryDBSource,
                            [owner](int intervalMs, const std::function<bool()> &tick) {
                                return waitForOrvaneFile(owner, intervalMs, tick);
                            });
                    }},
        TSourceSlot{QStringLiteral("TOrvane3Source"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TOrvane3Source>(
                            owner, lib.dataModule.get(), libraryDBSource, findOrvane3Family);
                    }},
        TSourceSlot{QStringLiteral("TRezuzSource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TRezuzSource>(
                            owner, lib.dataModule.get(), libraryDBSource, findRezuzFamily);
                    }},
        TSourceSlot{QStringLiteral("TPedigreeDBSource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TPedigreeDBSource>(owner, lib.dataModule.get());
                    }},
        TSourceSlot{QStringLiteral("TExternalSource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        TExternalSourceForms forms;
                        forms.findPedigree = findExternalPedigree;
                        return std::make_unique<TExternalSource>(
                            owner, lib.dataModule.get(), std::move(forms));
                    }},
        TSourceSlot{QStringLiteral("TExternalDllSource"),
                    [](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        auto source = std::make_unique<TExternalDllSource>(owner, libraryDBSource);
                        // Registered only when a plug-in gave its name for the menu.
                        if (source->DBName().isEmpty())
                            return nullptr;
                        return source;
                    }},
        TSourceSlot{QStringLiteral("TQuestionnaireSource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TQuestionnaireSource>(
                            owner, lib.dataModule.get(), libraryDBSource);
                    }},
        TSourceSlot{QStringLiteral("TVAZERASource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TVAZERASource>(
                            owner, lib.dataModule.get(), libraryDBSource);
                    }},
        TSourceSlot{QStringLiteral("TXMLSource"),
                    [&lib](QWidget *owner) -> std::unique_ptr<TPedigreeSources> {
                        return std::make_unique<TXMLSource>(
                            owner, lib.dataModule.get(), libraryDBSource);
                    }},
    };
}

/** The slots in their order, with the makers installed in place of their own. */
std::vector<TSourceSlot> sourceSlotTable(TLibraryContext &lib)
{
    std::vector<TSourceSlot> slots = defaultSlots(lib);
    if (const auto *makers = TScopedInstance<stirpex::TSourceMakers>::installed())
        for (TSourceSlot &slot : slots) {
            const auto given = makers->byClassName.find(slot.className);
            if (given != makers->byClassName.end())
                slot.maker = given->second;
        }
    return slots;
}

/** Marks the loads of a family run without the window for as long as it lives. */
class TNoWindowLoad
{
public:
    explicit TNoWindowLoad(bool withoutWindow)
        : fFormer(loadingWithoutWindow())
    {
        setLoadingWithoutWindow(withoutWindow);
    }
    ~TNoWindowLoad() { setLoadingWithoutWindow(fFormer); }
    TNoWindowLoad(const TNoWindowLoad &) = delete;
    TNoWindowLoad &operator=(const TNoWindowLoad &) = delete;

private:
    bool fFormer;
};

/**
 * In place while a family is run without the window: nobody is there to answer, so messages
 * and texts go to the log and are answered with Cancel, questions for a text or a file are
 * cancelled, and forms of the sources (the find-pedigree form) are shown as before.
 */
class TNoWindowPresenter final : public TPresenter
{
public:
    // The presenter in place before this one (not presenter(), which would ask this one).
    TNoWindowPresenter()
        : fFormer(TScopedInstance<TPresenter>::installed())
        , fInPlace(*this)
    {}
    TNoWindowPresenter(const TNoWindowPresenter &) = delete;
    TNoWindowPresenter &operator=(const TNoWindowPresenter &) = delete;

    int showMessage(const TMessageRequest &request) override
    {
        qWarning("%s: %s %s",
                 qPrintable(request.title),
                 qPrintable(request.instruction),
                 qPrintable(request.content));
        return mrCancel;
    }
    std::optional<QString> input(const TInputRequest &request) override
    {
        qWarning("%s: %s (not asked without the window)",
                 qPrintable(request.title),
                 qPrintable(request.instruction));
        return std::nullopt;
    }
    QString chooseFile(const TFileRequest &) override { return {}; }
    void showText(const TTextRequest &request) override
    {
        qWarning("%s: %s", qPrintable(request.title), qPrintable(request.text));
    }
    int execModal(QDialog &dialog) override
    {
        return fFormer ? fFormer->execModal(dialog) : int(mrCancel);
    }

private:
    TPresenter *fFormer;
    TScopedInstance<TPresenter> fInPlace;
};

/** Shows a message; a message that cannot be shown is dropped, never thrown on. */
void tell(const QString &title, const QString &instruction, const QString &content = QString())
{
    try {
        if (hasPresenter())
            showMessageDialog(title, instruction, content, cbClose, 0, tiError);
    } catch (...) {
    }
}

/** Runs an export's body; an exception is told under the export's title and `fallback` answered. */
template <typename Result, typename Body>
Result guarded(const QString &title, Result fallback, Body &&body)
{
    try {
        return body();
    } catch (const std::exception &error) {
        tell(title, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        tell(title, QStringLiteral("An unknown error occurred."));
    }
    return fallback;
}

template <typename Body> void guardedVoid(const QString &title, Body &&body)
{
    guarded(title, 0, [&body] {
        body();
        return 0;
    });
}

QStringList hostArguments()
{
    const auto *given = TScopedInstance<stirpex::TLibraryArguments>::installed();
    if (given && !given->arguments.isEmpty())
        return given->arguments;
    return QCoreApplication::arguments().mid(1);
}

void registerSources(TLibraryContext &lib, TFeatureReplyInput &replyInput)
{
    for (const TSourceSlot &slot : sourceSlotTable(lib)) {
        if (slot.className == QLatin1String("TVAZERASource") && !lib.commandLine.vazera)
            continue;
        if (!slot.maker)
            continue;
        std::unique_ptr<TPedigreeSources> source;
        try {
            source = slot.maker(lib.window.get());
        } catch (const std::exception &error) {
            // One source that cannot start is told about and left out; the others go on.
            tell(QStringLiteral("Opening Lineacor"),
                 QStringLiteral("The pedigree source %1 could not be started.").arg(slot.className),
                 QString::fromLocal8Bit(error.what()));
            continue;
        }
        if (!source)
            continue;
        const bool isDBSource = slot.className == QLatin1String("TPedigreeDBSource");
        TPedigreeSources *registered = source.get();
        lib.window->AddPedigreeSource(std::move(source), isDBSource);
        if (isDBSource) {
            lib.dbSource = dynamic_cast<TPedigreeDBSource *>(registered);
            if (lib.dbSource)
                lib.dbSource->getSymbolImages();
        }
        if (slot.className == QLatin1String("TRezuzSource")) {
            lib.clinicTreeSource.source = registered;
            lib.clinicTreeSourceInPlace.emplace(QStringLiteral("clinic tree source"),
                                                lib.clinicTreeSource);
        }
        // The outside database's name is the description its menu entry shows.
        if (auto *external = dynamic_cast<TExternalSource *>(registered))
            if (const QString name = external->DBName(); !name.isEmpty())
                DBConnections().Connections[std::size_t(ExternalDB)].description = name;
        if (slot.className == QLatin1String("TVAZERASource"))
            replyInput.vazeraRegistered = true;
        // The model's XML export hands the family to this source.
        if (slot.className == QLatin1String("TXMLSource")) {
            lib.xmlExport.savePedigree = [registered](TPedigree &pedigree) {
                return registered->savePedigree(pedigree, false);
            };
            lib.xmlExportInPlace.emplace(QStringLiteral("XML export"), lib.xmlExport);
        }
        if (slot.className == QLatin1String("TExternalDllSource")) {
            replyInput.externalDllRegistered = true;
            if (const auto *plugins = dynamic_cast<const TExternalDllSource *>(registered))
                replyInput.pluginList = plugins->DBName();
        }
    }
}

void readDatabaseVersion(TLibraryContext &lib)
{
    if (!lib.dbSource && lib.dataModule) {
        if (const QString version = lib.dataModule->readDBVersion(); !version.isEmpty())
            lib.attributes->setDBVersion(version);
    }
}

bool openLibrary(intptr_t appHandle,
                 char *reply,
                 TStirpexRoutine *newIndividualCallback,
                 TStirpexRoutine *helpCallback)
{
    if (const TLibraryContext *open = openContext()) {
        // Already open: the reply is written again, nothing else changes.
        writeFeatureReply(reply, open->reply);
        return true;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    if (!hasPresenter())
        installWidgetPresenter();
    if (UserDetails().dllPathname().isEmpty())
        UserDetails().Create();

    // Everything from here on is owned by the context; closeLibrary, or a failed open, destroys it.
    std::unique_ptr<TLibraryContext> &context = library().context;
    context = std::make_unique<TLibraryContext>();
    TLibraryContext &lib = *context;

    // 1, 2.
    lib.commandLine = scanLibraryCommandLine(hostArguments());
    lib.commandLineInPlace.emplace(QStringLiteral("library command line"), lib.commandLine);
    lib.userTableHooksInPlace.emplace(QStringLiteral("user table hooks"), lib.userTableHooks);
    lib.newIndividualCallback = newIndividualCallback ? *newIndividualCallback : nullptr;
    lib.newIndividualHost.callback =
        reinterpret_cast<TPedigreeForm::TNewIndividualCallback>(lib.newIndividualCallback);
    lib.newIndividualHostInPlace.emplace(QStringLiteral("new individual host"),
                                         lib.newIndividualHost);
    lib.helpCallback = helpCallback ? *helpCallback : nullptr;

    // The add-ons library: a missing one is told once, at the first family (showFamily), and the
    // library goes on without it.
    lib.addOns.openDll();
    lib.addOnsInPlace.emplace(QStringLiteral("add-ons library"), lib.addOns);

    // The data module, made before the window whose sources keep it and opened at step 5.
    lib.dataModule = std::make_unique<TPedigreeDataModule>();

    lib.riskModels.emplace();

    // 3. The host's application decides only who owns the window.
    QWidget *owner = appHandle ? QWidget::find(WId(appHandle)) : nullptr;
    lib.window = std::make_unique<TPedigreeForm>(owner, lib.commandLine.diagnostics);
    // From here on the lower units reach the library's forms, the connection form of step 5
    // among them.
    lib.hooks.emplace(lib.window.get());
    lib.riskWindows.emplace(*lib.window);

    // 4.
    lib.partnershipForm = new TPartnershipForm(lib.window.get());
    lib.partnershipFormInPlace.emplace(QStringLiteral("partnership form"), *lib.partnershipForm);

    // 5.
    if (!lib.dataModule->openNamedConnection(lib.dataModule->PedigreeDBConnection,
                                             QStringLiteral("PedigreeDB"))) {
        tell(
            QStringLiteral("Opening Lineacor"),
            QStringLiteral("Cannot continue as there is no access\r\nto the pedigree database."),
            QStringLiteral("Check the file \"%1\". \r\nIf need be, just delete the file and ensure "
                           "that the files \r\nFamyra.exe and PedigreeDatabase.mdb are in the "
                           "same folder.")
                .arg(DBConnections().connectionsFile()));
        context.reset();
        return false;
    }

    // 6. The user tables are found as the settings object is made, through the reader.
    lib.userDatabase = std::make_unique<TUserDatabase>(*lib.dataModule);
    lib.userDatabaseInPlace.emplace(QStringLiteral("user database"), *lib.userDatabase);
    lib.userDataReaderInPlace.emplace(QStringLiteral("user data reader"), *lib.userDatabase);
    lib.attributes = std::make_unique<TViewAttributes>(&lib.window->settings());
    lib.attributesInPlace.emplace(QStringLiteral("settings"), *lib.attributes);
    lib.userSymbolRules.emplace();
    readDatabaseVersion(lib);
    lib.dataModule->CheckDBVersions();

    // 7. The user's external disease-list settings are read once the user is known.
    lib.attributes->loadAttributes(true);
    lib.extDiseaseListStore = extDiseaseListStore(*lib.dataModule);
    lib.extDiseaseListStoreInPlace.emplace(QStringLiteral("external disease list"),
                                           lib.extDiseaseListStore);
    UserDetails().readIni(lib.commandLine.diagnostics);

    // 8.
    lib.indDataForm = new TIndDataForm(lib.window.get());
    // The user tables are classified once, as the form is made: a table added later (the
    // earlier program's user fields) gets its button when the program starts again.
    lib.userDatabase->prepare();
    lib.indDataFormInPlace.emplace(QStringLiteral("individual data form"), *lib.indDataForm);
    lib.annotationForm = new TAnnotationForm(lib.window.get());
    lib.annotationFormInPlace.emplace(QStringLiteral("annotation editor"), *lib.annotationForm);
    lib.messageMemoForm = new TMessageMemoForm(lib.window.get());
    // The log-on shows the administrator's memo in this window, and the memo editor edits in it.
    lib.loginMemoWindow.window = lib.messageMemoForm;
    lib.loginMemoWindowInPlace.emplace(QStringLiteral("log-in memo window"), lib.loginMemoWindow);
    lib.hideUnhideFormInPlace.emplace(QStringLiteral("hide and show form"), lib.hideUnhideForm);
    lib.matchGenerationsFormInPlace.emplace(QStringLiteral("match generations form"),
                                            lib.matchGenerationsForm);
    lib.additionEditFormInPlace.emplace(QStringLiteral("additional edit form"),
                                        lib.additionEditForm);
    // The CSV export's field selection: a new form per export, on the library's databases.
    lib.csvOutputFormMaker.make = [&lib] {
        return std::make_unique<TcsvOutputForm>(lib.dataModule.get(), lib.userDatabase.get());
    };
    lib.csvOutputFormMakerInPlace.emplace(QStringLiteral("CSV field selection"),
                                          lib.csvOutputFormMaker);
    lib.quickIndividualFormMakerInPlace.emplace(QStringLiteral("quick individual form"),
                                                lib.quickIndividualFormMaker);
    lib.listIndsFormInPlace.emplace(QStringLiteral("match individuals form"), lib.listIndsForm);
    lib.importMatchFormsInPlace.emplace(QStringLiteral("import match forms"), lib.importMatchForms);
    lib.familyQuestionnaire.parent = lib.window.get();
    lib.familyQuestionnaire.module = lib.dataModule.get();
    lib.familyQuestionnaire.qshire = lib.commandLine.qshire;
    lib.familyQuestionnaireInPlace.emplace(QStringLiteral("family questionnaire"),
                                           lib.familyQuestionnaire);
    lib.templateFormInPlace.emplace(QStringLiteral("new family number form"), lib.templateForm);
    lib.vazeraIDFormInPlace.emplace(QStringLiteral("VAZERA ID form"), lib.vazeraIDForm);

    // 9. The sources in their fixed order, with the writers of the pedigree database.
    TFeatureReplyInput replyInput;
    registerSources(lib, replyInput);
    if (lib.dbSource) {
        lib.dbSourceInPlace.emplace(QStringLiteral("library database source"), *lib.dbSource);
        lib.writer = std::make_unique<TPedigreeDBWriter>(*lib.dbSource);
        lib.writerInPlace.emplace(QStringLiteral("pedigree writer"), *lib.writer);
        lib.sourceWriterInPlace.emplace(QStringLiteral("information source writer"), *lib.writer);
    }

    // 10, 11.
    lib.window->setupAppendMenu();
    lib.aboutBox = new TAboutBox(lib.window.get());

    // 12. The feature reply.
    const auto &connections = DBConnections().Connections;
    for (std::size_t i = 0; i < connections.size(); ++i)
        replyInput.hasConnectionString[i] = !connections[i].connectionStr.isEmpty();
    replyInput.externalDescription = connections[std::size_t(ExternalDB)].description;
    replyInput.allowGEDCOM = lib.attributes->AllowGEDCOM();
    replyInput.allowOrvane2 = lib.attributes->AllowOrvane2();
    lib.reply = featureReply(replyInput);
    writeFeatureReply(reply, lib.reply);

    // 13.
    installHelpFile();

    // The disease lists: the fallback list of a new installation, and the editor for hosts.
    prepareDiseaseLists();
    // The symbol-meanings dialog for hosts, the meanings' width read through the source.
    prepareSymbolMeanings();

    // The symbol sets form stores through the pedigree database source; hosts open it by name.
    prepareSymbolsListForm();
    // The genetic markers form, for hosts by name, on the pedigree database source.
    prepareGeneticMarkersForm();
    // The close-drawing options form, for hosts by name.
    prepareCloseDrawingOptions();
    // "Document Pedigree" writes its dump through the drawing export.
    lib.debugDumpWriter.write = &writeDebugDumpFile;
    lib.debugDumpWriterInPlace.emplace(QStringLiteral("debug dump writer"), lib.debugDumpWriter);
    // The family's GEDCOM export and its hand-over to the earlier program, for the model.
    lib.gedcomWriter.write = &gedcom::exportToGedcom;
    lib.gedcomWriterInPlace.emplace(QStringLiteral("GEDCOM writer"), lib.gedcomWriter);
    lib.orvaneHandOver.send = &orvane::sendToOrvaneWindow;
    lib.orvaneHandOverInPlace.emplace(QStringLiteral("hand-over to Orvane"), lib.orvaneHandOver);
    // The pedigree details grid picks its pedigrees with the search wizard in its edit run type.
    lib.pedigreeEditWizard.make = [](QWidget *owner) -> std::unique_ptr<IPedigreeEditWizard> {
        return libraryAdvancedSearch(asfEdit, owner);
    };
    lib.pedigreeEditWizardInPlace.emplace(QStringLiteral("pedigree details wizard"),
                                          lib.pedigreeEditWizard);
    // The find dialog's "&Advanced search..." runs it in its search run type.
    lib.findSearchWizard.make = [](QWidget *owner) -> std::unique_ptr<IFindSearchWizard> {
        return libraryAdvancedSearch(asfSearch, owner);
    };
    lib.findSearchWizardInPlace.emplace(QStringLiteral("find search wizard"), lib.findSearchWizard);
    // The administration tools: the settings dialog and the external connections.
    lib.settingsDialog.show = [](QWidget *owner) {
        TOptionsForm options(owner);
        options.activeTab = 0;
        return presenter().execModal(options);
    };
    lib.settingsDialogInPlace.emplace(QStringLiteral("settings dialog"), lib.settingsDialog);
    lib.externalConnections = admintools::externalConnections();
    lib.externalConnectionsInPlace.emplace(QStringLiteral("external connections"),
                                           lib.externalConnections);
    // The pedigree-copy dialog: the form made to count what may be copied is the one shown.
    auto copyForm = std::make_shared<std::unique_ptr<TPedigreeCopyForm>>();
    lib.pedigreeCopyDialog.pedigreesToCopy = [&lib, copyForm] {
        if (!lib.dataModule)
            return 0;
        *copyForm = std::make_unique<TPedigreeCopyForm>(*lib.dataModule, lib.window.get());
        const int count = (*copyForm)->pedigreesToCopy();
        if (count == 0)
            copyForm->reset();
        return count;
    };
    lib.pedigreeCopyDialog.show = [copyForm] {
        if (const std::unique_ptr<TPedigreeCopyForm> form = std::move(*copyForm))
            presenter().execModal(*form);
    };
    lib.pedigreeCopyDialogInPlace.emplace(QStringLiteral("pedigree copy dialog"),
                                          lib.pedigreeCopyDialog);
    // The SQL copy form, for hosts by name.
    qRegisterMetaType<TSQLCopyForm *>();
    // The import's match forms, for hosts by name until the family-history import shows them.
    qRegisterMetaType<TMatchEthnicityForm *>();
    qRegisterMetaType<TMatchManifestationForm *>();
    // The user administration: the forms of the higher libraries it opens, and the batch loads
    // enabled only when their source is real.
    lib.administrationForms = administrationForms();
    lib.administrationFormsInPlace.emplace(QStringLiteral("administration forms"),
                                           lib.administrationForms);
    return true;
}

void closeLibrary()
{
    std::unique_ptr<TLibraryContext> &context = library().context;
    if (!context)
        return;
    if (openContext()) {
        // The session row is closed first, while the source that writes it still exists; a
        // failure is reported by the source and the library closes all the same.
        try {
            loggingOff(UserDetails());
        } catch (const TDatabaseError &) {
        }
        // The user goes with the library: no name, no rights, the default options and disease
        // list.
        closeUserDetails();
    }
    // Everything the context owns is taken back in the reverse order it was put in place.
    context.reset();
}

QString fromAnsi(const char *text)
{
    return text ? fromWindows1252(QByteArray(text)) : QString();
}

// ---- user administration forms ----
adminforms::TAdministrationForms administrationForms()
{
    adminforms::TAdministrationForms forms;
    forms.diseaseListChooser = [](QWidget *owner, const QString &current) {
        return chooseDiseaseList(current, owner);
    };
    forms.openers[QStringLiteral("EditListOfTestsAction")] = [](QWidget *owner) {
        // The form reads the list as it shows; shown bare, it listed nothing it added.
        TTestAdministrationForm form(owner);
        form.execute();
    };
    forms.openers[QStringLiteral("EditMarkersAction")] = [](QWidget *owner) {
        editGeneticMarkers(owner, libraryDBSource());
    };
    forms.openers[QStringLiteral("EditEthnicitiesAction")] = editEthnicities;
    forms.openers[QStringLiteral("EditAnalysesAction")] = editManifestationAnalyses;
    forms.openers[QStringLiteral("EditDiseasesAction")] = [](QWidget *owner) {
        editDatabaseDiseases(owner);
    };
    // The installation's default colours and patterns, for every family.
    forms.openers[QStringLiteral("EditColoursAction")] = [](QWidget *owner) {
        showManifestationColours(nullptr, false, owner);
    };
    forms.openers[QStringLiteral("EDLAction")] = getDatabaseDiseaseList;
    forms.openers[QStringLiteral("ExcelDiseaseListAction")] = getExcelDiseaseList;
    forms.openers[QStringLiteral("InformationSourcesAction")] = editInformationSources;
    forms.batchLoadsAvailable = [](int result) {
        TLibraryContext *lib = openContext();
        if (!lib)
            return false;
        for (const auto &source : lib->window->PedigreeSources()) {
            if (dynamic_cast<TWaitingSource *>(source.get()))
                continue;
            if (result == 57 ? dynamic_cast<stirpex::IOrvane3Batch *>(source.get()) != nullptr
                             : source->actionsVersionNumber(419))
                return true;
        }
        return false;
    };
    return forms;
}
// ---- end of user administration forms ----

// The administration form's results that ask for a batch load.
constexpr int kBatchFromFolder = 55;
constexpr int kBatchFromOrvane3 = 57;

/** Every family file of the folder is stored in the pedigree database. */
void loadBatchFolder(TLibraryContext &lib, const QString &folder)
{
    // No folder chosen is no folder at all, never the current one.
    const QStringList files =
        folder.isEmpty()
            ? QStringList()
            : QDir(folder).entryList({QStringLiteral("*.fam")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    writeBatchLogLine(QStringLiteral("Loading Orvane Batch File"));
    writeBatchLogLine(QStringLiteral(" from folder ") + folder);
    writeBatchLogLine(QString());
    for (const QString &file : files)
        lib.window->loadPedigree(file.section(QLatin1Char('.'), 0, 0), QString(), 419, folder);
}

/**
 * Every family of the earlier program's version-3 database is stored in the pedigree database.
 * False when there was nothing to load.
 */
bool loadOrvane3Batch(TLibraryContext &lib)
{
    stirpex::IOrvane3Batch *batch = nullptr;
    for (const auto &source : lib.window->PedigreeSources())
        if ((batch = dynamic_cast<stirpex::IOrvane3Batch *>(source.get())))
            break;
    int count = 0;
    if (!batch || !batch->initOrvane3Batch(count))
        return false;
    writeBatchLogLine(QStringLiteral("Loading families from Orvane3 database"));
    writeBatchLogLine(QStringLiteral(" from DB ") + batch->DatabaseName());
    writeBatchLogLine(QString());
    std::unique_ptr<TprogressForm> progress;
    std::optional<TLoadProgressForm> loadProgress;
    if (!lib.runWithoutWindow) {
        progress = std::make_unique<TprogressForm>(lib.window.get());
        progress->setWindowTitle(QStringLiteral("Loading Pedigree"));
        progress->setLabel(QStringLiteral("Importing ") + QString::number(count)
                           + QStringLiteral(" families ..."));
        progress->show();
        // A family read from a database on the way reports into the batch's own form.
        loadProgress.emplace(*progress);
    }
    clockPause(1000);
    if (progress)
        progress->setPercent(0);
    int loaded = 0;
    QString id;
    while (batch->nextOrvane3Batch(id)) {
        lib.window->loadPedigree(id, QString(), 719, QString());
        ++loaded;
        if (progress) {
            progress->setLabel(QStringLiteral("Importing family ") + id);
            if (count > 0)
                progress->setPercent(loaded * 100 / count);
        }
    }
    return true;
}

/**
 * The create exports' test of the user: a message under the export's title and false when
 * nobody valid is logged on or the user may only read.
 */
bool userMayCreate(const QString &title)
{
    if (!UserDetails().isValid()) {
        tell(title, kUserNotValid);
        return false;
    }
    if (!UserDetails().canWritePedigree()) {
        tell(title, kReadOnlyUser);
        return false;
    }
    return true;
}

/**
 * The create exports' test of the database: while the window holds a check-point, every row
 * written on the pedigree connection would join its transaction and go when the user clears it,
 * so nothing is written then; the user is told under the export's title.
 */
bool databaseTakesRows(const QString &title, const TPedigreeDBSource &source)
{
    return !refuseAndTellBesideCheckPoint({source.pedigreeConnection()}, title);
}

} // namespace

STIRPEX_EXPORT bool openDll(intptr_t appHandle,
                            char *reply,
                            TStirpexRoutine *newIndividualCallback,
                            TStirpexRoutine *helpCallback)
{
    return guarded(QStringLiteral("Opening Lineacor"), false, [&] {
        try {
            return openLibrary(appHandle, reply, newIndividualCallback, helpCallback);
        } catch (...) {
            // A half-made library is taken down again before the error is told.
            closeLibrary();
            throw;
        }
    });
}

STIRPEX_EXPORT void closedll()
{
    guardedVoid(QStringLiteral("Closing Lineacor"), [] { closeLibrary(); });
}

STIRPEX_EXPORT void showFamily(int32_t *inputType,
                               const char *pedigreeNumber,
                               const char *individualID,
                               const char * /*userName*/,
                               const char *addPedInfo,
                               void * /*reserved*/)
{
    const QString title = QStringLiteral("Showing family");
    // The codes that run without the window never wait on a dialog: their messages are logged.
    const int thousandsDigit = inputType ? *inputType / 1000 : 0;
    std::optional<TNoWindowPresenter> quiet;
    if (thousandsDigit >= 5 && thousandsDigit <= 7)
        quiet.emplace();
    guardedVoid(title, [&] {
        if (!UserDetails().isValid()) {
            tell(title, kUserNotValid);
            return;
        }
        TLibraryContext *const open = openContext();
        if (!open) {
            tell(title, kNotInitialised);
            return;
        }
        TLibraryContext &lib = *open;
        // 3.
        const int code = inputType ? *inputType : 0;
        lib.attributes->setInputType(code);
        const int thousands = code / 1000;
        lib.runWithoutWindow = thousands >= 5 && thousands <= 7;
        // Nobody answers a message on a route without the window: the log says it instead.
        lib.addOns.tellFailure(!lib.runWithoutWindow);
        lib.attributes->setScaling(1.0f);
        if (lib.dbSource)
            lib.dbSource->SetPedigreeConnection(lib.dataModule->PedigreeDBConnection);

        // 4 to 8. The progress form is the load's sink and shows only once a load lasts; the
        // codes without the window never show it.
        std::optional<TLoadProgressForm> progress;
        TNoWindowLoad noWindow(lib.runWithoutWindow);
        QString stage;
        const auto releaseProgress = [&] {
            stage = QStringLiteral("Showing family - releasing progress form");
            progress.reset();
        };
        try {
            if (!lib.runWithoutWindow)
                progress.emplace(lib.window.get());
            stage = QStringLiteral("Showing family - Loading pedigree");
            const bool loaded = lib.window->loadPedigree(
                fromAnsi(pedigreeNumber), fromAnsi(individualID), code, fromAnsi(addPedInfo));
            if (!loaded) {
                releaseProgress();
            } else if (lib.runWithoutWindow) {
                lib.window->FreeObjects();
            } else {
                releaseProgress();
                stage = QStringLiteral("Showing family - showing pedigree form");
                lib.window->showModalWindow();
                lib.attributes->writeAttributes();
            }
        } catch (const std::exception &error) {
            tell(stage, QString::fromLocal8Bit(error.what()));
            progress.reset();
        } catch (...) {
            tell(stage, QStringLiteral("An unknown error occurred."));
            progress.reset();
        }
    });
}

STIRPEX_EXPORT bool isUserAdministrator(bool *validUser, bool *cancelled, char *userName)
{
    bool dummyValid = false;
    bool dummyCancelled = false;
    bool &valid = validUser ? *validUser : dummyValid;
    bool &gaveUp = cancelled ? *cancelled : dummyCancelled;
    valid = false;
    gaveUp = true;
    return guarded(QStringLiteral("Logging on"), false, [&] {
        if (!openContext() || !userName)
            return false;
        QString name = userNameFromBuffer(userName).trimmed();
        // Only the launcher's own texts for its open and batch modes choose those routes;
        // everything else is a name whose password is checked.
        TLogOnRoute route = TLogOnRoute::lrName;
        if (name.endsWith(kOpenMarker)
            && !name.chopped(kOpenMarker.size()).contains(QLatin1Char('|'))) {
            route = TLogOnRoute::lrOpen;
            name.chop(kOpenMarker.size());
        } else if (name == kBatchMarker) {
            route = TLogOnRoute::lrBatch;
        }
        bool administrator = false;
        try {
            administrator = logOnUser(valid, name, gaveUp, route);
        } catch (const TDatabaseError &) {
            // The session row could not be written; the source has told the user.
            valid = false;
        }
        // The name written back never carries a password; its copy flag is the library's own
        // answer to whether the user may check pedigrees in and out.
        name = name.section(QLatin1Char('|'), 0, 0);
        writeUserNameReply(
            userName, userNameReply(name, canCopyPedigrees(), UserDetails().canWritePedigree()));
        return valid && administrator;
    });
}

STIRPEX_EXPORT void UserAdministration()
{
    guardedVoid(QStringLiteral("User administration"), [] {
        TLibraryContext *const open = openContext();
        if (!open || !UserDetails().isValid())
            return;
        TLibraryContext &lib = *open;
        if (!UserDetails().isAdministrator()) {
            lib.attributes->loadAttributes(true);
            TOptionsForm options(lib.window.get());
            options.activeTab = 0;
            presenter().execModal(options);
            lib.attributes->writeAttributes();
            return;
        }
        QString folder;
        const int result = showUserAdministration(folder, lib.window.get());
        if (result != kBatchFromFolder && result != kBatchFromOrvane3)
            return;
        if (!OpenBatchLogFile())
            return;
        // A batch runs unattended: a missing add-ons library goes to the log.
        lib.addOns.tellFailure(false);
        bool showLog = true;
        if (result == kBatchFromFolder) {
            std::optional<TLoadProgressForm> progress;
            if (!lib.runWithoutWindow)
                progress.emplace(lib.window.get());
            loadBatchFolder(lib, folder);
        } else
            showLog = loadOrvane3Batch(lib);
        if (showLog)
            showBatchLogFile();
        else
            CloseBatchLogFile();
    });
}

STIRPEX_EXPORT void copyPedigrees()
{
    const QString title = QStringLiteral("Copying pedigrees");
    guardedVoid(title, [&title] {
        TLibraryContext *const open = openContext();
        if (!open) {
            tell(title, kNotInitialised);
            return;
        }
        checkPedigreesInOut(open->window.get());
    });
}

STIRPEX_EXPORT bool canCopyPedigrees()
{
    try {
        return openContext() && mayCheckPedigreesInOut(UserDetails());
    } catch (...) {
        return false;
    }
}

STIRPEX_EXPORT void runReports()
{
    guardedVoid(QStringLiteral("Pedigree reports"), [] {
        TLibraryContext *const open = openContext();
        if (!open || !UserDetails().isValid())
            return;
        showPedigreeReports(open->window.get());
    });
}

STIRPEX_EXPORT void
setupIndEdit(const char *caption, int32_t connectionIndex, TIndEditCallback *callback)
{
    guardedVoid(QStringLiteral("Setting up individual editing"), [&] {
        TLibraryContext *const open = openContext();
        if (!open)
            return;
        TLibraryContext &lib = *open;
        lib.indEditCallback = callback ? *callback : nullptr;
        lib.indEditConnection = indEditConnectionIndex(connectionIndex);
        lib.indEditHost.callback = nullptr;
        if (TIndEditCallback routine = lib.indEditCallback)
            lib.indEditHost.callback = [routine](int tag, int *id, const char *data, int length) {
                return routine(tag, id, data, length);
            };
        lib.indEditHost.slot = TDBs(lib.indEditConnection);
        if (!lib.indEditHostInPlace)
            lib.indEditHostInPlace.emplace(QStringLiteral("individual edit host"), lib.indEditHost);
        if (caption)
            lib.window->addToRMenu(fromWindows1252(QByteArray(caption)));
    });
}

STIRPEX_EXPORT int32_t createPedigree(const char *ID)
{
    const QString title = QStringLiteral("Creating pedigree");
    return guarded(title, int32_t(-1), [&]() -> int32_t {
        TLibraryContext *const open = openContext();
        if (!open) {
            tell(title, kNotInitialised);
            return -1;
        }
        TLibraryContext &lib = *open;
        if (!ID)
            return -1;
        if (!userMayCreate(title) || !lib.dbSource || !databaseTakesRows(title, *lib.dbSource))
            return -1;
        TTemporaryPedigree family;
        QString number = fromWindows1252(QByteArray(ID));
        return lib.dbSource->createNewPedigree(*family, number);
    });
}

STIRPEX_EXPORT int32_t createIndividual(int32_t *pedigreeID, int32_t *idNum)
{
    const QString title = QStringLiteral("Creating individual");
    return guarded(title, int32_t(-1), [&]() -> int32_t {
        TLibraryContext *const open = openContext();
        if (!open) {
            tell(title, kNotInitialised);
            return -1;
        }
        TLibraryContext &lib = *open;
        if (!pedigreeID || *pedigreeID < 0)
            return -1;
        if (!userMayCreate(title) || !lib.dbSource || !databaseTakesRows(title, *lib.dbSource)
            || !lib.dbSource->pedigreeConnection()
            || !familyOpenToUser(*lib.dbSource->pedigreeConnection(), *pedigreeID, title))
            return -1;
        int number = 0;
        // While the window holds the family, the individual joins it as the window's next
        // newcomer: a row written beside the window would take the number the window gives its
        // next newcomer, and a place in the stored order that the window's links count on.
        if (TPedigreeObject &shown = lib.window->PedigreeObject();
            shown.holdsStoredFamily(*pedigreeID)) {
            const int id = shown.addHostIndividual(number);
            lib.window->repaintDrawing();
            if (id != -1 && idNum)
                *idNum = number;
            return id;
        }
        TTemporaryPedigree family;
        const int id = lib.dbSource->createNewIndividual(*family, *pedigreeID, number);
        if (idNum)
            *idNum = number;
        return id;
    });
}

namespace stirpex {

TPedigreeForm *pedigreeForm()
{
    const TLibraryContext *open = openContext();
    return open ? open->window.get() : nullptr;
}

TLibraryRiskModels *riskModels()
{
    TLibraryContext *open = openContext();
    return open && open->riskModels ? &*open->riskModels : nullptr;
}

TPedigreeDBSource *pedigreeDBSource()
{
    const TLibraryContext *open = openContext();
    return open ? open->dbSource : nullptr;
}

bool diagnosticsFlag()
{
    const TLibraryContext *open = openContext();
    return open ? open->commandLine.diagnostics : false;
}

TStirpexRoutine newIndividualCallback()
{
    const TLibraryContext *open = openContext();
    return open ? open->newIndividualCallback : nullptr;
}

TStirpexRoutine helpCallback()
{
    const TLibraryContext *open = openContext();
    return open ? open->helpCallback : nullptr;
}

TIndEditCallback indEditCallback()
{
    const TLibraryContext *open = openContext();
    return open ? open->indEditCallback : nullptr;
}

int indEditConnection()
{
    const TLibraryContext *open = openContext();
    return open ? open->indEditConnection : 0;
}

bool runWithoutWindow()
{
    const TLibraryContext *open = openContext();
    return open ? open->runWithoutWindow : false;
}

TFreshLibrary::TFreshLibrary()
    : fLibrary(std::make_unique<TLibrary>())
    , fInPlace(std::make_unique<TScopedInstance<TLibrary>>(*fLibrary))
{}

TFreshLibrary::~TFreshLibrary()
{
    closeLibrary();
}

} // namespace stirpex
