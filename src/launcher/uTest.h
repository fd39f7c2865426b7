#pragma once

#include "launcher/uCommandLine.h"
#include "launcher/uFeatureReply.h"
#include "launcher/uLibraryBinding.h"
#include "launcher/uWebUpdate.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QUrl;
class TMemIniFile;
class TSplashForm;

namespace Ui {
class TStartupForm;
}

/**
 * The launcher's main window. Making it runs the whole start-up: the command line, the splash,
 * the folders, the first-run offer of the manual, "Famyra.ini", the main library and the
 * log-on, and in the one-family modes that family. Closing it writes "Famyra.ini" back and lets
 * the library go.
 */
class TStartupForm : public QMainWindow
{
    Q_OBJECT

public:
    TStartupForm();
    ~TStartupForm() override;

    // What tests put in place of the process's own (`TScopedInstance<...>`), installed before
    // the form is made.
    /** The arguments, the program first; none or empty: the process's. */
    struct TArgumentsGiven
    {
        QStringList arguments;
    };
    /** The main library's file name in the program's folder; empty: "libStirpex.so". */
    static void setMainLibraryFileName(const QString &fileName);
    using TUrlOpener = std::function<bool(const QUrl &)>;
    /** Opens the manual and the help pages; none or null: QDesktopServices::openUrl. */
    struct TUrlOpenerGiven
    {
        TUrlOpener opener;
    };

    /** The main library while it is loaded. */
    TMainLibrary showHandle;
    bool dllOpened = false;
    /** A family is showing: showFamily runs and its window is open. */
    bool showingFamily = false;
    bool validUser = false;
    bool runSilentAsReadOnly = false;
    /** The program's full path, Windows-1252; the filler of openDll's reply buffer. */
    QByteArray appPathName;
    bool fIsRemote = false;
    std::vector<TExternalSourceItem> externalList;
    /** The keyboard letters that currently run a command. */
    std::set<char> clickChars;
    bool useVAZERA = false;
    bool useGEDCOM = false;
    bool useOrvane2 = false;
    bool useOrvane3 = false;
    bool useRezuz = false;
    /** The folder of the demonstration films, with "/". */
    QString fDataPathName;
    QString driveLetter;
    bool isOnNetwork = false;
    bool startedOK = true;
    /** The longest the web update waits for the update server (at most kUpdateWaitLimit). */
    int webUpdateWaitMilliseconds = kUpdateWaitLimit;

    /** The command line as read at start. */
    const TCommandLine &commandLine() const { return fCommandLine; }
    /** The user name: from "Famyra.ini" or "/OPEN" before the log-on, as it answered after. */
    QString userName() const { return fUserName; }
    /** "Famyra.ini" in the user's folder. */
    QString settingsFileName() const { return fSettingsFileName; }

    /**
     * Loads the main library, reads its feature reply into the rows and letters and logs the
     * user on. False only when the log-on was refused or cancelled.
     */
    bool loadMainLibrary(bool gedcomMode);
    /** Appends one "code" + caption item to externalList. */
    void parseExternalSources(const QString &item);
    /** Opens one family through the library, the form hidden meanwhile and shown again after. */
    void runShowFamily(int code,
                       const QString &pedigreeNumber,
                       const QString &individualId,
                       const QString &addPedInfo);
    /** Runs the command of an enabled letter. */
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    /**
     * Opens the family of an external source: the code is the sender's "tag" when the sender
     * is a button or a menu item, else 517; the external-source button's -1 does nothing.
     */
    void RezuzBtnClick(const QObject *sender);
    /** Closes the library (closedll only after a successful openDll) and lets it go. */
    void closeDown();
    /**
     * The session is about to end: false while a family is showing (the end is refused);
     * otherwise the library is closed, the form closes and the answer is true.
     */
    bool WMQueryEndSession();

public Q_SLOTS:
    /** Creates a new family: code 201, or 214 with "/QTOC". */
    void qViewerBtnClick();
    void PedDBBtnClick();
    /** Loads a GEDCOM file through its source: code 458. */
    void GEDCOMBtnClick();
    /**
     * Picks a family file of the earlier program, starting in "Family files" of "Orvane", and
     * loads it with code 425: its name without extension as the number, its folder (with "/")
     * as the additional information, and that folder kept for the next pick.
     */
    void FamBtnClick();
    /** Loads a family of the earlier program's version-3 database: code 717. */
    void Orvane3BtnClick();
    /** Loads from the VAZERA database: code 335, or 325 or 315 from the command line. */
    void VAZERALabelClick();
    /** Loads a family from an XML file: code 111 without individual id. */
    void XMLBtnClick();
    /**
     * Closes the library, shows "Update for Stirpex" with the address of "Web update" in the
     * global settings file, and closes the form, which ends the program.
     */
    void WebBtnClick();
    void AdminLabelClick();
    void RunReportsBtnClick();
    void CopyBtnClick();
    void HelpLabelClick();
    void CloseLabelClick();
    /**
     * One menu item per "*.swf" file of the films' folder, in the order the folder lists them,
     * captioned with the file name up to its first "."; called once. Without a film the two
     * "Demonstrations" buttons say so when clicked, as an empty menu would not show.
     */
    void fillDemoMenu();
    /** Plays the film of the menu item's caption (its first "&" removed) from the films' folder. */
    void DemoBtnClick(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void offerGettingStarted();
    void openGettingStarted();
    void readSettings();
    void writeSettings();
    void styleForm();
    void applyFeatureReply(const TFeatureFlags &flags);
    void buildExternalMenu();
    void hideSourceRows();
    bool logOn(bool gedcomMode);
    void hideRow(QPushButton *row);
    QLabel *bulletOf(const QPushButton *row) const;
    void moveUp(const std::vector<QWidget *> &widgets);
    /**
     * The check-in and check-out row follows the user's right as the library now tells it:
     * setting up a laptop in the administration gives it at once, without a new start.
     */
    void followCopyRight();
    void openFromPedigreeDatabase(Qt::KeyboardModifiers shift);
    void runCommand(const char *exportName);
    void openOneFamily();
    void releaseSplash();

    std::unique_ptr<Ui::TStartupForm> ui;
    QPointer<TSplashForm> fSplash;
    QMenu *fExternalMenu = nullptr;
    QMenu *DemoMenu = nullptr;
    TCommandLine fCommandLine;
    QString fUserFolder;
    QString fSettingsFileName;
    QString fUserName;
    std::unique_ptr<TMemIniFile> fSettings;
};

/**
 * The help routine handed to the main library: shows the help topic of that context number
 * from the help the library copied to the common data folder; nothing when that help is absent.
 */
void helpCallback(const int32_t *context);

/** The launcher's version as four numbers, "4.2.0" as "4.2.0.0". */
QString fourNumberVersion(const QString &version);
