#include "window/forms/uPedigreeForm.h"

#include "admin/uSymFields.h"
#include "database/uPedigreeDB.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uHistory.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "risk/uRiskFunctions.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uRunTimeMenus.h"
#include "window/uLauncherProtocol.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrinterInfo>
#include <QRandomGenerator>

#include <utility>

namespace {

const QString kBarStyles = QStringLiteral("Bar styles");
const QString kCurrentStyle = QStringLiteral("Current style");
const QString kMeaningsSection = QStringLiteral("Symbol meanings");

bool systemHasPrinter()
{
    const auto *probe = TScopedInstance<TPedigreeForm::TPrinterProbe>::installed();
    if (probe && probe->hasPrinter)
        return probe->hasPrinter();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace

const QString TPedigreeForm::kInstallPathKey = QStringLiteral("\\SOFTWARE\\\\Quenmark\\\\Lineacor");

/**
 * Appending merges the family read by a source into the one on screen, and the window then lays
 * the whole of it out again.
 */
class TPedigreeForm::TAppendHost final : public IPedigreeAppendHost
{
public:
    explicit TAppendHost(TPedigreeForm &window)
        : fWindow(window)
    {}
    void appendPedigree(TPedigree &basePedigree, TPedigree &appended) override
    {
        const int before = basePedigree.numSymbols();
        // A family read without places of its own is laid out before it joins, as a family
        // of its own, so that it joins beside the other with its people apart.
        fWindow.PedigreeObject().layOutBeforeJoining(appended);
        basePedigree.appendPedigree(appended);
        fFirstAdded = basePedigree.numSymbols() > before ? before : -1;
    }
    void pedigreeAppended() override { fWindow.pedigreeAppended(std::exchange(fFirstAdded, -1)); }

private:
    TPedigreeForm &fWindow;
    int fFirstAdded = -1; // the first individual the last append brought; -1: none
};

TPedigreeForm::TPedigreeForm(QWidget *parent, bool diagnostics)
    : QMainWindow(parent)
    , fUi(std::make_unique<Ui::TPedigreeForm>())
    , fDiagnostics(diagnostics)
{
    fUi->setupUi(this);
    setupActions();
    watchKeyPresses();
    fPopupTimer.setInterval(300);
    fPopupTimer.setSingleShot(true);
    FormCreate();
    updateActions();
    fAppendHost = std::make_unique<TAppendHost>(*this);
    fAppendHostInPlace.emplace(QStringLiteral("pedigree append host"), *fAppendHost);
    fCheckPointEndedHook = std::make_unique<TCheckPointEndedHook>(
        TCheckPointEndedHook{[this] { showFamilyAsStoredWhenIdle(); }});
    fCheckPointEndedHookInPlace.emplace(QStringLiteral("check-point ended hook"),
                                        *fCheckPointEndedHook);
}

TPedigreeForm::~TPedigreeForm()
{
    fCheckPointEndedHookInPlace.reset();
    fAppendHostInPlace.reset();
    FormDestroy();
    // The risk models outlive the window; none may keep its family.
    if (fPedigreeObject)
        TPedigreeRiskFunctions::forgetPedigree(&fPedigreeObject->Pedigree());
}

bool TPedigreeForm::systemHasPrinters()
{
    return systemHasPrinter();
}

QString TPedigreeForm::oldGlobalSettingsFileName()
{
    return folders::libraryFolder() + TSettingsFiles::kLibraryName + QStringLiteral(".ini");
}

QString TPedigreeForm::installPathFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("Registry.ini");
}

QWidget *TPedigreeForm::DisplayBox() const
{
    return fUi->DisplayBox;
}

QAction *TPedigreeForm::PrintPreviewAction() const
{
    return action(QStringLiteral("PrintAction"));
}

QAction *TPedigreeForm::PrintSetupAction() const
{
    return action(QStringLiteral("PrinterSetupAction"));
}

QAction *TPedigreeForm::DefaultSymbolMeaningsAction() const
{
    return action(QStringLiteral("DefMeaningsAction"));
}

void TPedigreeForm::showDiagnostic(const QString &text)
{
    showMessageDialog(QStringLiteral("GlobalIniFIle"), text, QString(), cbOK, 0, tiInformation);
}

void TPedigreeForm::FormCreate()
{
    // 1. The user settings file (with the other two) and the window's place.
    const bool userFileExisted = QFileInfo::exists(TSettingsFiles::userSettingsFileName());
    const bool onNetwork = isOnNetworkDrive();
    fSettings = std::make_unique<TSettingsFiles>(onNetwork, folders::libraryFolder());
    fSettingsInPlace.emplace(*fSettings);
    if (!fSettings->readErrorString().isEmpty())
        showMessageDialog(QStringLiteral("Reading settings"),
                          QStringLiteral("The settings could not be read."),
                          fSettings->readErrorString(),
                          cbClose,
                          0,
                          tiWarning);
    // Until a place is stored, the window opens in the middle of the screen's free area.
    centreFormOnScreen(this);
    restoreFormPlacement(&fSettings->userSettings(), this);
    // The status panels, filled at the first paint, can widen it once it is shown.
    keepFormOnScreenAsItGrows(this);

    // 2.
    QRandomGenerator::global()->generate();
    firstShowing = true;
    setDrawingOrigin(0, 0);

    // 3. The second per-user file is open with the first.

    // 4. Printers. Without a printer queue the print actions stay: they print to a PDF file.
    if (systemHasPrinter() && !userFileExisted) {
        fPrinter.setPageOrientation(QPageLayout::Landscape);
        PrinterSetupActionExecute();
    }

    // 5. The global settings file.
    openGlobalSettings();

    // 6.
    HistoryStartup(fSettings->secondUserSettings());
    loadSymbolMeanings(fSettings->userSettings());

    // 7.
    DefaultSymbolMeaningsAction()->setEnabled(!useDiseaseSymbols());

    // 8. The source list is empty; the drawing area paints double-buffered by itself.
    fPedigreeSources.clear();
    fPedigreeObject = std::make_unique<TPedigreeObject>();

    // 9.
    AddtoCalculationsMenu();
    setupDemonstrationsMenu();
    setupPDFMenu();

    // 10.
    barStyle = fSettings->userSettings().ReadInteger(kBarStyles, kCurrentStyle, 0);
    // The other styles leave the bars as they are.
    if (barStyle == bsStandard)
        Ribbon()->setStandardStyle(true);

    // 11. The installation path, where nothing in the system reads it.
    TMemIniFile registry(installPathFileName());
    registry.WriteString(kInstallPathKey, QStringLiteral("InstallPath"), folders::libraryFolder());
    if (!registry.UpdateFile())
        showMessageDialog(QStringLiteral("Lineacor"),
                          QStringLiteral("The installation path could not be recorded."),
                          registry.errorString(),
                          cbClose,
                          0,
                          tiError);

    // 12.
    fSymFields = std::make_unique<TSymFields>();
    fSymFieldsInPlace.emplace(QStringLiteral("symbol rules"), *fSymFields);
    fSymFields->loadStrings(fSettings->userSettings());
    fMetafile = QPicture();
    pedigreeSourceID = -1;
    pedDBSourceID = -1;
    fHistory = std::make_unique<TUndoRedoManager>();
    fHistoryInPlace.emplace(QStringLiteral("undo manager"), *fHistory);

    // 13.
    loadOriginColours(fSettings->globalSettings());

    // 14.
    destroyOnExit = false;
    fAllowGenerationOverlap = true;
}

void TPedigreeForm::openGlobalSettings()
{
    TMemIniFile &global = fSettings->globalSettings();
    if (fSettings->libraryOnNetworkDrive()) {
        if (fDiagnostics)
            showDiagnostic(global.FileName());
        loadGlobalSymbolMeanings(global);
        return;
    }
    const QString oldFile = oldGlobalSettingsFileName();
    if (QFileInfo::exists(oldFile)) {
        // Older versions kept the administrator's meanings beside the library. They move to
        // the global file once: a file that cannot be deleted (a read-only folder) must not
        // overwrite meanings the global file holds by now, and it is only deleted once the
        // global file holds its meanings.
        bool moved = true;
        if (!global.SectionExists(kMeaningsSection)) {
            loadGlobalSymbolMeanings(TMemIniFile(oldFile));
            saveGlobalSymbolMeanings(global);
            moved = global.UpdateFile();
        }
        if (moved)
            QFile::remove(oldFile);
    }
    if (fDiagnostics)
        showDiagnostic(global.FileName());
    loadGlobalSymbolMeanings(global);
}

void TPedigreeForm::FormDestroy()
{
    removeBayesMendelModel();
    fHistoryInPlace.reset();
    fHistory.reset();
    fPopupTimer.stop();
    saveOriginColours(fSettings->globalSettings());
    fMetafile = QPicture();
    if (TSymFields *fields = symFields())
        fields->saveStrings(fSettings->userSettings());
    fSymFieldsInPlace.reset();
    fSymFields.reset();
    HistoryShutdown(fSettings->secondUserSettings());
    Manifestations().clearAll();
    geneticMarkerBox().clearAll();
    fPedigreeObject.reset();
    for (const std::unique_ptr<TPedigreeSources> &source : fPedigreeSources)
        source->closeConnections();
    fPedigreeSources.clear();
    pedDBSourceID = -1;

    TMemIniFile &user = fSettings->userSettings();
    saveFormPlacement(&user, this);
    saveSymbolMeanings(user);
    user.WriteInteger(kBarStyles, kCurrentStyle, barStyle);

    // A file that cannot be written is told about; the window goes on closing.
    QStringList failures;
    for (TMemIniFile *file :
         {&user, &fSettings->globalSettings(), &fSettings->secondUserSettings()})
        if (!file->UpdateFile())
            failures << file->FileName() + QStringLiteral(": ") + file->errorString();
    if (!failures.isEmpty())
        showMessageDialog(QStringLiteral("Saving settings"),
                          QStringLiteral("The settings could not be saved."),
                          failures.join(QLatin1Char('\n')),
                          cbClose,
                          0,
                          tiError);
    fSettingsInPlace.reset();
    fSettings.reset();
}

void TPedigreeForm::AddPedigreeSource(std::unique_ptr<TPedigreeSources> source,
                                      bool isPedigreeDBSource)
{
    if (!source)
        return;
    fPedigreeSources.push_back(std::move(source));
    if (isPedigreeDBSource)
        pedDBSourceID = int(fPedigreeSources.size()) - 1;
}

TPedigreeSources *TPedigreeForm::pedigreeDBSource() const
{
    if (pedDBSourceID < 0 || pedDBSourceID >= int(fPedigreeSources.size()))
        return nullptr;
    return fPedigreeSources[std::size_t(pedDBSourceID)].get();
}

QMenu *TPedigreeForm::InsertMenu() const
{
    return fInsertMenu;
}

void TPedigreeForm::setupAppendMenu()
{
    // Each registered source in order gives its append actions for the window's family; they
    // are owned by the source's form, the menu only shows them.
    std::vector<TMenuActionProvider> providers;
    for (const auto &source : fPedigreeSources)
        providers.push_back(
            [given = source.get()](TPedigree *family, int &count, QList<QAction *> &actions) {
                given->getMenuActions(family, count, actions);
            });
    buildRunTimeMenu(*InsertMenu(),
                     providers,
                     &PedigreeObject().Pedigree(),
                     templateCaption("PlaceAppendAction", QStringLiteral("---")));
}

void TPedigreeForm::addToRMenu(const QString &caption)
{
    for (const auto &entry : indEditMenuEntries(caption))
        fHostEntries.push_back(entry);
}
