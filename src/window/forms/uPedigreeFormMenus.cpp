#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "risk/uBayesMendelWebService.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uRiskWindows.h"
#include "window/forms/uRunTimeMenus.h"
#include "window/swf/forms/uSWFViewer.h"
#include "window/uHelpFiles.h"
#include "window/uPedigreeObject.h"
#include "window/uPrinterMemory.h"

#include <QAction>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace {

const QString kPrinterProblem = QStringLiteral("There was a problem with the printer");

const TPrinterCatalogue &printerCatalogue()
{
    static const TPrinterCatalogue system{
        [] { return QPrinterInfo::availablePrinterNames(); },
        [](const QString &name) { return QPrinterInfo::printerInfo(name).makeAndModel(); },
        [](const QPrinter &printer) { return printer.printerName(); },
    };
    const auto *installed = TScopedInstance<TPrinterCatalogue>::installed();
    return installed ? *installed : system;
}

TDeviceMode deviceModeOf(QPrinter &printer)
{
    TDeviceMode mode;
    mode.colour =
        printer.colorMode() == QPrinter::Color ? TDeviceMode::kColour : TDeviceMode::kMonochrome;
    mode.orientation = int(printer.pageLayout().orientation());
    mode.pageSize = int(printer.pageLayout().pageSize().id());
    mode.duplex = int(printer.duplex());
    mode.copies = printer.copyCount();
    return mode;
}

void applyDeviceMode(const TDeviceMode &mode, bool forceColour, QPrinter &printer)
{
    printer.setPageOrientation(QPageLayout::Orientation(mode.orientation));
    const auto id = QPageSize::PageSizeId(mode.pageSize);
    if (id != QPageSize::Custom && id <= QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(id));
    printer.setDuplex(QPrinter::DuplexMode(mode.duplex));
    printer.setCopyCount(mode.copies);
    const bool colour = forceColour || mode.colour == TDeviceMode::kColour;
    printer.setColorMode(colour ? QPrinter::Color : QPrinter::GrayScale);
}

/** A settings file that could not be written is told; what it holds in memory stays. */
bool saveUserSettings(TMemIniFile &user)
{
    if (user.UpdateFile())
        return true;
    showMessageDialog(QStringLiteral("Saving settings"),
                      QStringLiteral("The settings could not be saved."),
                      user.FileName() + QStringLiteral(": ") + user.errorString(),
                      cbClose,
                      0,
                      tiError);
    return false;
}

} // namespace

QMenu *TPedigreeForm::makeRunTimeMenu(const char *name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    menu->setToolTipsVisible(true);
    return menu;
}

QMenu *TPedigreeForm::CalculationsMenu() const
{
    return fCalculationsMenu;
}

QMenu *TPedigreeForm::DemonstrationsMenu() const
{
    return fDemonstrationsMenu;
}

QMenu *TPedigreeForm::PDFMenu() const
{
    return fPDFMenu;
}

QString TPedigreeForm::templateCaption(const char *actionName, const QString &fallback) const
{
    const auto *action = findChild<QAction *>(QString::fromLatin1(actionName));
    return action ? action->text() : fallback;
}

void TPedigreeForm::addBayesMendelModel()
{
    TLibraryRiskModels *models = TScopedInstance<TLibraryRiskModels>::installed();
    if (!models || fBayesMendelModel)
        return;
    const TMemIniFile &global = fSettings->globalSettings();
    const QString licence =
        global.ReadString(kWebServicesSection, kBayesMendelLicenceKey, QString());
    std::unique_ptr<TPedigreeRiskFunctions> model;
    if (!licence.isEmpty()) {
        auto webService = std::make_unique<TBayesMendelRisks>();
        webService->bmLicence = licence;
        webService->bmWSDL =
            global.ReadString(kWebServicesSection, kBayesMendelEndpointKey, QString());
        model = std::move(webService);
    } else if (models->makeLocalBayesMendelModel) {
        model = models->makeLocalBayesMendelModel();
    }
    if (!model)
        return;
    fBayesMendelModel = model.get();
    models->append(std::move(model));
}

void TPedigreeForm::removeBayesMendelModel()
{
    // The list outlives the window: a model left there would be offered again, beside the next
    // window's own, by every later window.
    if (TLibraryRiskModels *models = TScopedInstance<TLibraryRiskModels>::installed();
        models && fBayesMendelModel)
        models->remove(fBayesMendelModel);
    fBayesMendelModel = nullptr;
}

void TPedigreeForm::AddtoCalculationsMenu()
{
    addBayesMendelModel();
    shortCuts.clear();
    shortCutProcs.clear();
    const std::vector<TRunTimeShortcut> shortcuts = buildRunTimeMenu(
        *CalculationsMenu(),
        riskModelMenuProviders(),
        &PedigreeObject().Pedigree(),
        templateCaption("PlaceMarkerAction", QStringLiteral("&PlaceMarkerAction")));
    for (const TRunTimeShortcut &shortcut : shortcuts) {
        shortCuts.append(shortcut.key);
        shortCutProcs.push_back(shortcut.run);
    }
    // Without risk models the menu has nothing to offer: its button shows greyed, and says why.
    QMenu &menu = *CalculationsMenu();
    const bool offered = !menu.isEmpty();
    menu.setEnabled(offered);
    menu.menuAction()->setEnabled(offered);
    menu.menuAction()->setToolTip(offered ? QString()
                                          : QStringLiteral("Calculations...\n") + kNotAvailableYet);
}

QStringList TPedigreeForm::riskModelLines(const QString &model, int index)
{
    return ::riskModelLines(PedigreeObject().Pedigree(), model, index);
}

bool TPedigreeForm::runCalculationShortcut(int Key, Qt::KeyboardModifiers Shift)
{
    const int i = findRunTimeShortcut(shortCuts, Key, Shift);
    if (i < 0 || std::size_t(i) >= shortCutProcs.size())
        return false;
    shortCutProcs[std::size_t(i)]();
    return true;
}

void TPedigreeForm::setupDemonstrationsMenu()
{
    QMenu &menu = *DemonstrationsMenu();
    menu.clear();
    const std::vector<TDemonstrationFilm> films = demonstrationFilms(folders::commonDataFolder());
    for (const TDemonstrationFilm &film : films) {
        // The entry keeps the film's own file: a caption cut at the first "." names another
        // file for "intro.part2.swf", and "&" in a name is a mnemonic in a caption.
        QString caption = film.caption;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *entry = menu.addAction(caption);
        const QString fileName = film.fileName;
        connect(entry, &QAction::triggered, this, [this, fileName] {
            try {
                playDemonstrationFilm(this, fileName);
            } catch (const std::exception &error) {
                tellChangeNotCompleted(error);
            }
        });
    }
    menu.setEnabled(!films.empty());
    menu.menuAction()->setEnabled(!films.empty());
    // A greyed button says why.
    menu.menuAction()->setToolTip(
        films.empty() ? QStringLiteral("Demonstrations\nNo demonstration films are installed in ")
                            + folders::commonDataFolder()
                      : QString());
}

void TPedigreeForm::setupPDFMenu()
{
    fillPDFMenu(*PDFMenu(), [this](const QString &name) { return findChild<QAction *>(name); });
    // Manual actions made after this call still reach the menu: it is filled before it shows.
    connect(
        PDFMenu(), &QMenu::aboutToShow, this, &TPedigreeForm::setupPDFMenu, Qt::UniqueConnection);
}

void TPedigreeForm::PDFActionExecute(int tag)
{
    openManual(tag);
}

void TPedigreeForm::rememberPrinter()
{
    if (!systemHasPrinters())
        return;
    const TPrinterCatalogue &catalogue = printerCatalogue();
    TRememberedPrinter remembered;
    remembered.name = catalogue.nameOf ? catalogue.nameOf(fPrinter) : QString();
    if (remembered.name.isEmpty())
        return;
    remembered.driver =
        catalogue.makeAndModel ? catalogue.makeAndModel(remembered.name) : QString();
    remembered.mode = deviceModeOf(fPrinter);
    // Kept as colour whatever the printer was set to, so a restored printer prints in colour.
    remembered.mode.colour = TDeviceMode::kColour;
    TMemIniFile &user = fSettings->userSettings();
    if (writeRememberedPrinter(user, remembered))
        saveUserSettings(user);
}

void TPedigreeForm::restorePrinter()
{
    if (!systemHasPrinters())
        return;
    QString error;
    const std::optional<TRememberedPrinter> remembered =
        readRememberedPrinter(fSettings->userSettings(), error);
    if (remembered) {
        const QStringList names =
            printerCatalogue().printerNames ? printerCatalogue().printerNames() : QStringList();
        if (!names.contains(remembered->name))
            error = QStringLiteral("The printer \"%1\" is not available on this computer.")
                        .arg(remembered->name);
    }
    if (!error.isEmpty()) {
        showMessageDialog(QStringLiteral("Creating a printer connection"),
                          QStringLiteral("There was a problem, probably due to there not being a "
                                         "default printer\r\nor it being invalid"),
                          error,
                          cbOK,
                          0,
                          tiError);
        return;
    }
    if (!remembered)
        return;
    fPrinter.setPrinterName(remembered->name);
    applyDeviceMode(remembered->mode, ::settings().AlwaysOutputInColour(), fPrinter);
}

void TPedigreeForm::PrinterSetupActionExecute()
{
    try {
        QPrintDialog setup(&fPrinter, this);
        if (presenter().execModal(setup) == QDialog::Accepted) {
            rememberPrinter();
            PrintPreviewAction()->setEnabled(true);
        }
    } catch (const std::exception &error) {
        showMessageDialog(QStringLiteral("Running Windows print setup dialog"),
                          kPrinterProblem,
                          QString::fromLocal8Bit(error.what()),
                          cbOK,
                          0,
                          tiError);
    }
    repaintDrawing();
}

void TPedigreeForm::ResetPrinterActionExecute()
{
    TMemIniFile registry(installPathFileName());
    registry.EraseSection(kPrinterRegistryKey);
    TMemIniFile &user = fSettings->userSettings();
    user.EraseSection(kPrintersSection);
    QString failures;
    for (TMemIniFile *file : {&registry, &user})
        if (!file->UpdateFile())
            failures +=
                file->FileName() + QStringLiteral(": ") + file->errorString() + QLatin1Char('\n');
    if (failures.isEmpty())
        showMessageDialog(
            QStringLiteral("Lineacor"),
            QStringLiteral("The current printer settings have been deleted from the registry"),
            QString(),
            cbOK,
            0,
            tiInformation);
    else
        showMessageDialog(QStringLiteral("Lineacor"),
                          QStringLiteral("Unable to delete the printer key"),
                          failures.trimmed(),
                          cbOK,
                          0,
                          tiInformation);
}
