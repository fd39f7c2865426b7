#include "TMenuCaptions.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uRunTimeMenus.h"
#include "window/swf/forms/uSWFViewer.h"
#include "window/uHelpFiles.h"
#include "window/uPrinterMemory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

/**
 * A window whose folders lie under a root of the test's own, so the common data folder holds
 * only the films and manuals the test puts there and the settings start empty.
 */
class PedigreeFormMenus : public WindowFixture
{
protected:
    // The order matters: the former root is noted before it is replaced, the new root is in force
    // before the base fixture starts, and the common data folder exists before the form is made.
    // ASSERT_NO_FATAL_FAILURE is needed since a fatal failure inside the base SetUp() returns from
    // that function alone.
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_TRUE(QDir().mkpath(folders::commonDataFolder()));
        makeForm();
    }
    void TearDown() override
    {
        // The base goes first, while the test's own root still applies; with the order reversed
        // its cleaning up would run against the former folders.
        WindowFixture::TearDown();
        folders::setFolderRoot(fFormerRoot);
    }

    // Nothing is put between folder and name, so commonDataFolder() has to end in a separator.
    static QString common(const QString &name) { return folders::commonDataFolder() + name; }
    static void makeFile(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }

    // Deletes its folder with all content when the fixture is destroyed, which is after TearDown()
    // has set the former root back.
    QTemporaryDir fRoot;
    QString fFormerRoot;
};

} // namespace

TEST_F(PedigreeFormMenus, TheRunTimeMenusAreTheWindowsOwnUnderTheirNames)
{
    const std::map<QString, QMenu *> menus = {
        {QStringLiteral("CalculationsMenu"), fForm->CalculationsMenu()},
        {QStringLiteral("DemonstrationsMenu"), fForm->DemonstrationsMenu()},
        {QStringLiteral("PDFMenu"), fForm->PDFMenu()},
    };
    for (const auto &[name, menu] : menus) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), name);
        EXPECT_EQ(menu->parent(), fForm.get());
        // findChild() returns the first match, so equality also shows that no other menu found
        // earlier bears the name.
        EXPECT_EQ(fForm->findChild<QMenu *>(name), menu);
    }
}

TEST_F(PedigreeFormMenus, TheCalculationsMenuComesFromTheRiskModelsAndTheirShortcutsRun)
{
    // Owns the actions, so they end with the test and not with the form.
    QObject owner;
    std::map<QString, int> runs;
    const auto model = [&](const QString &name, const std::vector<QKeySequence> &keys) {
        QList<QAction *> actions;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto *action = new QAction(name + QString::number(i + 1), &owner);
            action->setShortcut(keys[i]);
            QObject::connect(
                action, &QAction::triggered, [&runs, action] { ++runs[action->text()]; });
            actions.append(action);
        }
        return TMenuActionProvider([actions](TPedigree *, int &count, QList<QAction *> &given) {
            count = int(actions.size());
            given = actions;
        });
    };
    TRiskModelMenus models;
    // The empty braces are an empty key sequence: "Breast 2" gets a menu item but no shortcut.
    models.models = {model(QStringLiteral("Breast "), {QKeySequence(Qt::CTRL | Qt::Key_K), {}}),
                     model(QStringLiteral("Bowel "), {QKeySequence(Qt::ALT | Qt::Key_F11)})};
    {
        // In place just while the menu is built. The shortcuts further down still run after the
        // models have gone, so the form has to keep what it needs from this one call.
        TScopedInstance<TRiskModelMenus> inPlace(models);
        fForm->AddtoCalculationsMenu();
    }
    EXPECT_EQ(menuCaptions(*fForm->CalculationsMenu()),
              (QStringList{"Breast 1", "Breast 2", "Bowel 1"}));
    EXPECT_TRUE(fForm->CalculationsMenu()->menuAction()->isEnabled());

    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *runs; // null: nothing runs
    };
    // Modifiers have to match exactly: Ctrl+Alt+F11 contains Alt+F11 but runs nothing, and neither
    // does K without Ctrl.
    const Case cases[] = {
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, "Breast 1"},
        {"Alt+F11", Qt::Key_F11, Qt::AltModifier, "Bowel 1"},
        {"K alone", Qt::Key_K, Qt::NoModifier, nullptr},
        {"Ctrl+Alt+F11", Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        EXPECT_EQ(fForm->runCalculationShortcut(c.key, c.modifiers), c.runs != nullptr);
        const std::map<QString, int> expected =
            c.runs ? std::map<QString, int>{{QString::fromLatin1(c.runs), 1}}
                   : std::map<QString, int>{};
        // Comparing whole maps catches a wrong action or a second run as well as a missing one.
        EXPECT_EQ(runs, expected);
    }

    // Built again without risk models, the menu is empty, offered greyed, and no shortcut is
    // left.
    fForm->AddtoCalculationsMenu();
    EXPECT_TRUE(fForm->CalculationsMenu()->actions().isEmpty());
    EXPECT_FALSE(fForm->CalculationsMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(fForm->runCalculationShortcut(Qt::Key_K, Qt::ControlModifier));
}

TEST_F(PedigreeFormMenus, TheDemonstrationsMenuPlaysTheFilmsOfTheCommonDataFolder)
{
    makeFile(common(QStringLiteral("Intro.swf")));
    makeFile(common(QStringLiteral("adding.relatives.swf")));
    makeFile(common(QStringLiteral("R&D.swf")));
    makeFile(common(QStringLiteral("Getting started with Lineacor.pdf")));
    // A folder with a film's ending, and the pdf above, must both stay out of the menu.
    ASSERT_TRUE(QDir().mkpath(common(QStringLiteral("x.swf"))));
    std::vector<QUrl> played;
    TswfViewerForm::TFilmOpenerGiven opener;
    opener.opener = [&played](const QUrl &url) {
        played.push_back(url);
        return true;
    };
    TScopedInstance<TswfViewerForm::TFilmOpenerGiven> openerInPlace(opener);

    fForm->setupDemonstrationsMenu();
    QMenu &menu = *fForm->DemonstrationsMenu();
    EXPECT_TRUE(menu.isEnabled());
    // Three rules show here: the caption ends at the first dot, so "adding.relatives.swf" reads
    // "adding"; capitals do not count in the order, or "Intro" would come before "adding"; and "&"
    // is doubled, since Qt takes a single one as the mark of a mnemonic.
    ASSERT_EQ(menuCaptions(menu), (QStringList{"adding", "Intro", "R&&D"}));
    const QString files[] = {QStringLiteral("adding.relatives.swf"),
                             QStringLiteral("Intro.swf"),
                             QStringLiteral("R&D.swf")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        played.clear();
        menu.actions().at(i)->trigger();
        // The full file name is played, though the caption has lost ".relatives".
        EXPECT_EQ(played, (std::vector<QUrl>{QUrl::fromLocalFile(common(files[i]))}));
    }
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    // Without films the menu is empty and disabled.
    for (const QString &file : files)
        QFile::remove(common(file));
    // The folder x.swf and the pdf are still there, so the menu has to become empty in spite of
    // them.
    fForm->setupDemonstrationsMenu();
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_FALSE(menu.menuAction()->isEnabled());
}

TEST_F(PedigreeFormMenus, AManualOpensFromTheCommonDataFolderOrTheFailureIsTold)
{
    std::vector<QUrl> opened;
    bool desktopTakesIt = true;
    TDocumentOpenerGiven opener;
    // Captures by reference, so a case can change what the desktop answers after the opener is in
    // place.
    opener.opener = [&](const QUrl &url) {
        opened.push_back(url);
        return desktopTakesIt;
    };
    TScopedInstance<TDocumentOpenerGiven> openerInPlace(opener);
    const QString gettingStarted = common(QStringLiteral("Getting started with Lineacor.pdf"));
    const QString managing = common(QStringLiteral("Managing Lineacor.pdf"));
    makeFile(gettingStarted);
    ASSERT_TRUE(QDir().mkpath(managing)) << "a folder where the manual should be";

    struct Case
    {
        const char *name;
        int tag;
        bool desktopTakesIt;
        QString opens;       // empty: nothing handed to the desktop
        QString instruction; // empty: no message
    };
    // Tags 1 to 4 stand for manuals; 0 and 5 lie just outside and do nothing, without a message.
    // Tag 2 has no file here, and tag 3 meets the folder made above, which exists but is no file,
    // so it gets a different message from the missing one.
    const Case cases[] = {
        {"opened", 1, true, gettingStarted, QString()},
        {"no program for pdf files",
         1,
         false,
         gettingStarted,
         QStringLiteral("There does not appear to be an application associated with pdf files.")},
        {"missing", 2, true, QString(), QStringLiteral("The pdf file is missing.")},
        {"not a file",
         3,
         true,
         QString(),
         QStringLiteral("An unspecified error occurred opening this file.")},
        {"no such tag", 0, true, QString(), QString()},
        {"past the last tag", 5, true, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        opened.clear();
        desktopTakesIt = c.desktopTakesIt;
        if (!c.instruction.isEmpty())
            scriptedPresenter().answerMessage(mrOk);
        fForm->PDFActionExecute(c.tag);
        EXPECT_EQ(opened,
                  c.opens.isEmpty() ? std::vector<QUrl>{}
                                    : std::vector<QUrl>{QUrl::fromLocalFile(c.opens)});
        // Asserted, not expected: front() below needs a message to be there.
        ASSERT_EQ(scriptedPresenter().messages.size(), c.instruction.isEmpty() ? 0u : 1u);
        if (c.instruction.isEmpty())
            continue;
        const TMessageRequest &told = scriptedPresenter().messages.front();
        EXPECT_EQ(told.title, QStringLiteral("Help functions"));
        EXPECT_EQ(told.instruction, c.instruction);
        EXPECT_EQ(told.icon, tiInformation);
        EXPECT_EQ(told.commonButtons, TCommonButtons(cbOK));
    }
}

TEST_F(PedigreeFormMenus, AMissingManualsMessageNamesTheFolderItWasLookedFor)
{
    scriptedPresenter().answerMessage(mrOk);
    fForm->PDFActionExecute(4);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    // cleanPath() drops the separator at the end of the folder, so the message names the folder
    // without it, with the platform's own separators.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(folders::commonDataFolder()));
    EXPECT_EQ(scriptedPresenter().messages.front().content,
              QStringLiteral("The file \"")
                  + QDir::toNativeSeparators(common(QStringLiteral("Using Lineacor for risk "
                                                                   "analysis.pdf")))
                  + QStringLiteral("\" should be on your distribution CD. Move it to the folder \"")
                  + folder + QStringLiteral("\" if you want to access it from the program."));
}

TEST_F(PedigreeFormMenus, ThePDFMenuHoldsTheWindowsManualActionsInItsOrder)
{
    // The window fills the menu as it is made, from its own manual actions.
    QStringList order;
    // An action without an object name is listed by its text, as "Risk analysis..." is.
    for (const QAction *action : fForm->PDFMenu()->actions())
        order << (action->objectName().isEmpty() ? action->text() : action->objectName());
    EXPECT_EQ(order,
              (QStringList{"PDFGSAction", "PDFManageAction", "PDFAdvAction", "Risk analysis..."}));
}

namespace {

/** Printers stand in for the system's: the window finds them, named as the test says. */
class PrinterMenus : public PedigreeFormMenus
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PedigreeFormMenus::SetUp());
        // The functions read the fixture's fields when they are called, not now, so a test may
        // change fHasPrinters, fPrinters or fPrinterInUse at any time afterwards.
        fProbe.emplace([this] { return fHasPrinters; });
        fCatalogue.printerNames = [this] { return fPrinters; };
        fCatalogue.makeAndModel = [](const QString &name) {
            return name + QStringLiteral(" make and model");
        };
        // Qt keeps no printer name it does not find on the system, so the stand-in names it.
        fCatalogue.nameOf = [this](const QPrinter &) { return fPrinterInUse; };
    }

    /** The user settings file as it is on disk. */
    static TMemIniFile userFile() { return TMemIniFile(TSettingsFiles::userSettingsFileName()); }
    // Reads the file anew at each call, so it shows what has been saved, not what the form merely
    // holds. A missing key gives an empty text, like a key stored empty.
    static QString stored(const char *key)
    {
        return userFile().ReadString(kPrintersSection, QString::fromLatin1(key), QString());
    }

    bool fHasPrinters = true;
    QStringList fPrinters{QStringLiteral("Office laser")};
    QString fPrinterInUse = QStringLiteral("Office laser");
    std::optional<TFreshInstance<TPedigreeForm::TPrinterProbe>> fProbe;
    TPrinterCatalogue fCatalogue;
    // Has to stand below fCatalogue: members are constructed in the order of declaration and
    // destroyed in reverse, so the catalogue exists for as long as it is in place.
    TScopedInstance<TPrinterCatalogue> fCatalogueInPlace{fCatalogue};
};

} // namespace

TEST_F(PrinterMenus, PrintSetupRemembersThePrinterOnOKAndSavesTheSettings)
{
    // Disabled by hand first, so that a cancelled dialog can be seen to leave it alone and OK to
    // enable it again.
    fForm->PrintPreviewAction()->setEnabled(false);
    scriptedPresenter().answerModal(mrCancel);
    fForm->PrinterSetupActionExecute();
    EXPECT_FALSE(userFile().SectionExists(kPrintersSection));
    EXPECT_FALSE(fForm->PrintPreviewAction()->isEnabled());

    scriptedPresenter().answerModal([](QDialog &dialog) {
        QPrinter &printer = *static_cast<QPrintDialog &>(dialog).printer();
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setCopyCount(3);
        printer.setColorMode(QPrinter::GrayScale);
        return int(mrOk);
    });
    fForm->PrinterSetupActionExecute();
    EXPECT_EQ(scriptedPresenter().modals, (std::vector<QString>{"QPrintDialog", "QPrintDialog"}));
    EXPECT_TRUE(fForm->PrintPreviewAction()->isEnabled());
    EXPECT_EQ(stored("Printer name"), QStringLiteral("Office laser"));
    EXPECT_EQ(stored("Printer driver"), QStringLiteral("Office laser make and model"));
    // stored() cannot tell an empty port from a missing one, hence the separate question.
    EXPECT_TRUE(userFile().ValueExists(kPrintersSection, QStringLiteral("Printer port")));
    EXPECT_EQ(stored("Printer port"), QString());
    const auto mode = readDeviceModeText(stored("Device mode"));
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->orientation, int(QPageLayout::Landscape));
    EXPECT_EQ(mode->pageSize, int(QPageSize::A5));
    EXPECT_EQ(mode->copies, 3);
    // The dialog chose grey scale, yet colour is what gets remembered.
    EXPECT_EQ(mode->colour, TDeviceMode::kColour) << "remembered as colour";
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(PrinterMenus, TheRememberedPrinterComesBackAndFollowsTheStoredColour)
{
    struct Case
    {
        const char *name;
        int colour;
        bool alwaysInColour;
        QPrinter::ColorMode expected;
    };
    const Case cases[] = {
        {"colour", TDeviceMode::kColour, false, QPrinter::Color},
        {"monochrome", TDeviceMode::kMonochrome, false, QPrinter::GrayScale},
        {"monochrome, colour forced", TDeviceMode::kMonochrome, true, QPrinter::Color},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFreshInstance<TViewAttributes> attributes(nullptr);
        attributes->setAlwaysOutputInColour(c.alwaysInColour);
        // Of the numbers in the device mode, 5 comes back as the page size and 2 as the number of
        // copies; the second one is the colour under test.
        ASSERT_TRUE(writeRememberedPrinter(
            fForm->settings().userSettings(),
            {QStringLiteral("Office laser"), QString(), QString(), {1, c.colour, 1, 5, 0, 2}}));
        QPrinter &printer = fForm->printer();
        // Orientation, copies and colour start at values other than the expected ones, so a
        // restore that does nothing fails.
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setCopyCount(1);
        printer.setColorMode(c.expected == QPrinter::Color ? QPrinter::GrayScale : QPrinter::Color);
        fForm->restorePrinter();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::PageSizeId(5));
        EXPECT_EQ(printer.copyCount(), 2);
        EXPECT_EQ(printer.colorMode(), c.expected);
    }
}

TEST_F(PrinterMenus, APrinterThatCannotBeRestoredIsToldAndNothingElseIs)
{
    struct Case
    {
        const char *name;
        bool hasPrinters;
        QString remembered; // empty: none
        QString deviceMode;
        bool told;
    };
    const QString good = deviceModeText({1, TDeviceMode::kColour, 1, 5, 0, 2});
    // Without printers nothing is told even though the device mode is unreadable: their absence
    // ends the matter before the text counts. "Old inkjet" fails because the catalogue lists just
    // "Office laser"; there the device mode itself is good.
    const Case cases[] = {
        {"nothing remembered", true, QString(), QString(), false},
        {"no printers", false, QStringLiteral("Office laser"), QStringLiteral("zz"), false},
        {"a printer that went", true, QStringLiteral("Old inkjet"), good, true},
        {"an unreadable device mode",
         true,
         QStringLiteral("Office laser"),
         QStringLiteral("zz"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        fHasPrinters = c.hasPrinters;
        TMemIniFile &user = fForm->settings().userSettings();
        user.EraseSection(kPrintersSection);
        if (!c.remembered.isEmpty()) {
            user.WriteString(kPrintersSection, QStringLiteral("Printer name"), c.remembered);
            user.WriteString(kPrintersSection, QStringLiteral("Device mode"), c.deviceMode);
        }
        fForm->printer().setPageOrientation(QPageLayout::Portrait);
        if (c.told)
            scriptedPresenter().answerMessage(mrOk);
        fForm->restorePrinter();
        // A device mode that was applied in spite of the failure would show here: the good one
        // restores Landscape, as the test above proves.
        EXPECT_EQ(fForm->printer().pageLayout().orientation(), QPageLayout::Portrait);
        ASSERT_EQ(scriptedPresenter().messages.size(), c.told ? 1u : 0u);
        if (!c.told)
            continue;
        const TMessageRequest &told = scriptedPresenter().messages.front();
        EXPECT_EQ(told.title, QStringLiteral("Creating a printer connection"));
        EXPECT_EQ(told.instruction,
                  QStringLiteral("There was a problem, probably due to there not being a default "
                                 "printer\r\nor it being invalid"));
        EXPECT_TRUE(told.content.contains(c.remembered));
        EXPECT_EQ(told.icon, tiError);
    }
}

TEST_F(PrinterMenus, APrinterIsRememberedOnlyWithPrintersAndAName)
{
    const struct
    {
        const char *name;
        bool hasPrinters;
        QString printer;
        bool remembered;
    } cases[] = {
        {"no printers", false, QStringLiteral("Office laser"), false},
        {"no name", true, QString(), false},
        {"both", true, QStringLiteral("Office laser"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fForm->settings().userSettings().EraseSection(kPrintersSection);
        // The erased section has to reach the disk too, since stored() below reads the file and
        // could otherwise find what was saved earlier.
        ASSERT_TRUE(fForm->settings().userSettings().UpdateFile());
        fHasPrinters = c.hasPrinters;
        fPrinterInUse = c.printer;
        fForm->rememberPrinter();
        EXPECT_EQ(fForm->settings().userSettings().SectionExists(kPrintersSection), c.remembered);
        EXPECT_EQ(stored("Printer name"), c.remembered ? c.printer : QString()) << "saved at once";
    }
}

TEST_F(PrinterMenus, ResetPrinterForgetsThePrinterInBothFiles)
{
    // After C++ escaping the section name holds two backslashes in a row.
    const QString registryKey = QStringLiteral("Lineacor\\\\Printer");
    {
        TMemIniFile registry(TPedigreeForm::installPathFileName());
        registry.WriteString(registryKey, QStringLiteral("DeviceMode"), QStringLiteral("00"));
        ASSERT_TRUE(registry.UpdateFile());
    }
    ASSERT_TRUE(writeRememberedPrinter(fForm->settings().userSettings(),
                                       {QStringLiteral("Office laser"), QString(), QString(), {}}));
    // The printer now stands in memory and on disk, so the two checks at the end can each fail on
    // their own.
    ASSERT_TRUE(fForm->settings().userSettings().UpdateFile());

    scriptedPresenter().answerMessage(mrOk);
    fForm->ResetPrinterActionExecute();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().title, QStringLiteral("Lineacor"));
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              QStringLiteral("The current printer settings have been deleted from the registry"));
    // Opened after the action, to see the file as the action left it.
    const TMemIniFile registry(TPedigreeForm::installPathFileName());
    EXPECT_FALSE(registry.SectionExists(registryKey));
    EXPECT_EQ(registry.ReadString(
                  TPedigreeForm::kInstallPathKey, QStringLiteral("InstallPath"), QString()),
              folders::libraryFolder())
        << "the rest of the registry file stays";
    EXPECT_FALSE(userFile().SectionExists(kPrintersSection));
    EXPECT_FALSE(fForm->settings().userSettings().SectionExists(kPrintersSection));
}

TEST_F(PrinterMenus, ARegistryFileThatCannotBeWrittenIsTold)
{
    // A folder where the registry file should be: it can be neither read nor replaced.
    const QString registry = TPedigreeForm::installPathFileName();
    // Removal succeeds because the file is there already, before anything in this test writes it.
    ASSERT_TRUE(QFile::remove(registry));
    ASSERT_TRUE(QDir().mkpath(registry));
    scriptedPresenter().answerMessage(mrOk);
    fForm->ResetPrinterActionExecute();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages.front().instruction,
              QStringLiteral("Unable to delete the printer key"));
    EXPECT_TRUE(scriptedPresenter().messages.front().content.contains(registry));
    ASSERT_TRUE(QDir(registry).removeRecursively());
}
