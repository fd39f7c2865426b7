#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"

#include <QMainWindow>
#include <QPicture>
#include <QPrinter>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class TCanvas;
class TPedigreeObject;
class TSettingsFiles;

namespace Ui {
class TPedigreeForm;
}

/**
 * The library's one pedigree window. It owns the settings files, the registered pedigree
 * sources and everything else the library keeps while it is open; one family at a time is
 * loaded into it and shown.
 */
class TPedigreeForm : public QMainWindow
{
    Q_OBJECT
public:
    /** Runs FormCreate. With `diagnostics`, start-up steps show what they found. */
    TPedigreeForm(QWidget *parent, bool diagnostics);
    /** Runs FormDestroy. */
    ~TPedigreeForm() override;

    /** Appends the source (owned from now on); the pedigree database source's place is kept. */
    void AddPedigreeSource(std::unique_ptr<TPedigreeSources> source, bool isPedigreeDBSource);
    /** The registered sources, in registration order. */
    const std::vector<std::unique_ptr<TPedigreeSources>> &PedigreeSources() const
    {
        return fPedigreeSources;
    }
    /** The pedigree database source, or null while it is not registered. */
    TPedigreeSources *pedigreeDBSource() const;

    /** Builds the insert menu from the sources: filled once the family actions exist. */
    void setupAppendMenu();
    /**
     * Adds the host's entries to the individual pop-up menu: the caption split at each "{}",
     * numbered from 1 by position.
     */
    void addToRMenu(const QString &caption);
    /** The host's entries: their numbers and captions. */
    const std::vector<std::pair<int, QString>> &hostMenuEntries() const { return fHostEntries; }

    TSettingsFiles &settings() const { return *fSettings; }
    QPicture &sharedMetafile() { return fMetafile; }
    QPrinter &printer() { return fPrinter; }

    /** Whether the system has a printer; tests replace it. */
    using TPrinterProbe = std::function<bool()>;
    static TPrinterProbe setPrinterProbe(TPrinterProbe probe);

    /** The file beside a library on a local drive that older versions kept global meanings in. */
    static QString oldGlobalSettingsFileName();
    /** The per-user file standing for the registry key of the installation path. */
    static QString installPathFileName();
    static const QString kInstallPathKey;

    int pedDBSourceID = -1;
    int pedigreeSourceID = -1;
    QString PedNum;
    bool destroyOnExit = false;
    bool firstShowing = true;
    bool closingDown = false;
    int barStyle = 0;
    bool fCheckCentrePositions = false;
    bool fAllowGenerationOverlap = true;
    bool fIgnorePaint = false;
    eSideOfPedigree sideOfPedigree = spBoth;
    int numGenerations = 6;
    int fCurrentPopupIdx = -1;

    QWidget *DisplayBox() const;
    QAction *PrintPreviewAction() const;
    QAction *PrintSetupAction() const;
    QAction *DefaultSymbolMeaningsAction() const;
    QTimer &PopupTimer() { return fPopupTimer; }

    /** The controller holding the family on screen; it lives as long as the window. */
    TPedigreeObject &PedigreeObject() const { return *fPedigreeObject; }

    // ==== Window life: loading, showing and closing a family ====
    /**
     * Loads a family into the window through the sources (the last three digits of inputType
     * choose the source). False when the source failed or was cancelled: the window has then
     * been closed on the empty family. A batch code (419, 719) only stores a new family; the
     * codes without a window (thousands 5 to 7) release the lock at once and write the file.
     */
    bool loadPedigree(const QString &Num,
                      const QString &indID,
                      int inputType,
                      const QString &addPedInfo);
    /** Empties the family on screen; the family object itself lives on. */
    void FreeObjects();
    /** A source appended a family to the one on screen: laid out again and repainted. */
    void pedigreeAppended();
    /** What is done each time the window is shown. */
    void FormShow();
    /**
     * Shows the window modally through the presenter; when it returns, the window has been
     * closed (FormClose has run). Answers the modal result.
     */
    int showModalWindow();
    /** The drawing as a JPEG or PNG file, without a dialog; the action is logged. */
    void exportJPEGAnonymously(const QString &FileName);
    void exportPNGAnonymously(const QString &FileName);
    // ==== end of window life ====

    // ==== Painting, scrolling, zoom, status bar and side panels ====
    /** Pop-up information on the individual at this index (window message 2026). */
    void showPopupInformation(int index);
    /** Rebuilds the manifestations panel. */
    void setManifestationsPanel();
    /** The "Symbols" panel's captions and hints show the family's symbol meanings. */
    void setSymbolsPanelMeanings();

    // Drawing and editing state shared by painting, the mouse and the keys.
    int editCount = 2;
    int qDiseaseStart = 0;
    bool NoScaleBarSignal = false;
    int pedXorigin = 0;
    int pedYorigin = 0;
    int pedigreeWidth = 0;
    int pedigreeHeight = 0;
    int maxVertChange = 0;
    int maxHorzChange = 0;
    int ClickedBtn = -1;
    // ==== end of painting ====

    // ==== Mouse and in-place editing ====
    /** The drawing area's mouse events, in drawing-area coordinates. */
    void DisplayBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DisplayBoxMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void DisplayBoxMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DisplayBoxDblClick();
    /** Enter in the in-place editor: its text becomes the label's value and is stored. */
    void InPlaceEditEnter();
    // ==== end of mouse ====

    // ==== Keys ====
    /** The key table, acted on when the key comes up; modifiers are compared exactly. */
    void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
    /**
     * The host's new-individual routine: (var new id, pedigree number, first name, last name,
     * date of birth, date of death, not alive, sex, father's index, mother's index, proband).
     * The names are UTF-16, the dates Windows-1252, each ending in a zero.
     */
    using TNewIndividualCallback = void (*)(int *newId,
                                            const char16_t *pedigreeNumber,
                                            const char16_t *firstName,
                                            const char16_t *lastName,
                                            const char *dateOfBirth,
                                            const char *dateOfDeath,
                                            bool notAlive,
                                            int sex,
                                            int fatherIndex,
                                            int motherIndex,
                                            bool isProband);
    /** Tests give the routine here; until then (and after `overridden` false) openDll's is used. */
    static void setNewIndividualCallbackForTests(bool overridden, TNewIndividualCallback callback);
    // ==== end of keys ====

protected:
    // ---- window life ----
    /** Runs FormClose; the window may always close. */
    void closeEvent(QCloseEvent *event) override;
    /** The private messages 2025 to 2027. */
    void customEvent(QEvent *event) override;
    // ---- end of window life ----
    // ---- keys ----
    void keyReleaseEvent(QKeyEvent *event) override;
    // ---- end of keys ----

private:
    void FormCreate();
    void FormDestroy();
    void openGlobalSettings();
    void showDiagnostic(const QString &text);

    std::unique_ptr<Ui::TPedigreeForm> fUi;
    bool fDiagnostics = false;
    std::unique_ptr<TSettingsFiles> fSettings;
    TSettingsFiles *fFormerSettings = nullptr;
    std::vector<std::unique_ptr<TPedigreeSources>> fPedigreeSources;
    std::vector<std::pair<int, QString>> fHostEntries;
    QPicture fMetafile;
    QPrinter fPrinter;
    QTimer fPopupTimer;
    std::unique_ptr<TPedigreeObject> fPedigreeObject;

    // ---- private members of window life ----
    void FormClose();
    void closeStoredFamily();
    void offerSnapshot();
    void saveDrawingOnClose();
    void storeMarkersAfterDisplay();
    bool writeSnapshotFile();
    bool exportBitmap(const QString &FileName, const char *format);
    /** Ends the modal show's event loop, while one runs. */
    std::function<void()> fEndModalShow;
    // ---- end of window life ----
    // ---- private members of painting ----
    // ---- end of painting ----
    // ---- private members of mouse ----
    bool fInPlaceEditConnected = false;
    // ---- end of mouse ----
    // ---- private members of keys ----
    /** The key with its exact modifiers; false when the key does nothing. */
    bool applyKey(int Key, Qt::KeyboardModifiers Shift);
    /** Ctrl+Alt+N: the host makes the individual in its own database and gives its id. */
    void newIndividualFromHost();
    /** Quick disease n goes to the selected individuals. */
    void addQuickDisease(int n);
    // ---- end of keys ----
};
