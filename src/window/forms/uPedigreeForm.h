#pragma once

#include "database/interfaces.h"
#include "foundation/forms/uRibbon.h"
#include "foundation/uEnumerations.h"
#include "foundation/uRegistration.h"
#include "foundation/uScopedInstance.h"
#include "window/forms/uCustomizeDlg.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uScaleDlg.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPalette>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class IPedigreeAppendHost;
struct TCheckPointEndedHook;
class TCanvas;
class TPedigreeObject;
class TPedigreeRiskFunctions;
class TSettingsFiles;
class TSymFields;
class TUndoRedoManager;

namespace Ui {
class TPedigreeForm;
}

/**
 * The pedigree window's title for a family: "Pedigree", its number and its name, those it has
 * ("Pedigree 2026101 - Smith", "Pedigree Smith", a name equal to the number once); "New
 * pedigree" for a family without either.
 */
QString familyCaption(const QString &number, const QString &name);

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

    /**
     * Builds the insert menu from the registered sources in order: each source's append actions
     * for the window's family, at most 64 entries in all. Called once the last source is
     * registered; a second call builds it afresh.
     */
    void setupAppendMenu();
    /** The insert menu ("Insert pedigree..."): the sources' append actions. */
    QMenu *InsertMenu() const;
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

    /**
     * Whether the system has a printer, asked of the one in place
     * (`TScopedInstance<TPrinterProbe>`: tests) rather than of the system.
     */
    struct TPrinterProbe
    {
        std::function<bool()> hasPrinter;
    };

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
    /** The letters menu, LettersAction's; filled at the first showing and after the settings. */
    QMenu *fLettersMenu = nullptr;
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
    /**
     * A source appended a family to the one on screen: laid out again and repainted;
     * `firstAdded`: the first individual it brought, -1 when the family did not grow.
     */
    void pedigreeAppended(int firstAdded);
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

    /**
     * Paints the drawing area on the canvas: the in-place editor's ageing, the selection kept
     * in view, the background, the status bar, the family, the mouse overlays, the scroll bars
     * and, in quick-edit mode, the legend. Nothing while fIgnorePaint is set.
     */
    void DisplayBoxPaint(TCanvas &canvas);
    /** Asks for the drawing area to be painted again. */
    void repaintDrawing();
    /** The text of status panel 0..8 as the last paint set it. */
    QString statusPanelText(int panel) const;
    /**
     * The quick-edit legend at the top left, or beside (else below) the disease key when the
     * key stands there; qDiseaseStart is where the quick diseases begin.
     */
    void drawQuickEditLegend(TCanvas &canvas);

    // Scrolling. The drawing origin is the scroll position; the bars follow it.
    enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack };
    /** A scroll bar's event; position is the bar's position (the new one for the thumb). */
    void ScrollBarScroll(Qt::Orientation orientation, TScrollCode code, int position);
    /** One line back (direction < 0: up or left) or forward, as a scroll bar's arrow does. */
    void scrollLine(Qt::Orientation orientation, int direction);
    /** Sets both bars for a drawing of this extent in the drawing area as it is now. */
    void setScrollBars(int extentX, int extentY);
    /**
     * With deselect, selected individuals outside the visible area leave the selection;
     * without, the origin moves so that the first selected individual is in view.
     */
    void keepSelectionInView(bool deselect);
    /** What the drawing area's wheel does: Ctrl zooms, Shift scrolls across, else down. */
    void DisplayBoxMouseWheel(int angleDelta, Qt::KeyboardModifiers Shift);

    // Zoom. The settings object refuses scales outside its range, which then stay as they are.
    /** The scale changes by delta (+0.05 or -0.05 for the wheel) and the window repaints. */
    void zoomBy(double delta);
    /** "Fit to screen": a drawing larger than the drawing area is scaled down to fit it. */
    void FitToScreen();
    /** "Scale to 100%". */
    void ScaleTo100();
    /** The scale bar moved to position (percent); ignored while NoScaleBarSignal is set. */
    void ScaleBarChange(int position);
    /**
     * "Scale drawing": the scale dialog for the screen scale, not fitted to a page, on top and
     * not modal (the open one is brought forward). The scale bar only follows the scale until
     * the dialog closes (message 2025), which releases it.
     */
    void ScaleActionExecute();
    /** The scale dialog while it is open; null otherwise. */
    TScaleDlg *scaleDialog() const { return fScaleDlg; }
    /** F5: the pop-up information on or off. */
    void togglePopups();
    /** The pop-up timer fired: the information shows while the mouse is still over the same
     * individual. */
    void PopupTimerTimer();
    /** The text shown by the last pop-up, empty when none was shown. */
    QString popupText() const { return fPopupText; }

    // Side panels.
    enum TSidePanel { spAddRelatives, spManifestations, spSymbols };
    /** Opens a page of the side panel (Alt+R, Alt+M, Alt+S). */
    void showSidePanel(TSidePanel panel);
    /** A click on an item of the "Add relatives" panel. */
    void AddRelativesClick(int tag);
    /** A click on an item of the "Symbols" panel. */
    void SymbolsClick(int tag);
    /**
     * A diagnosis item: 0 clears the selected individuals' manifestations, above 1001 quick
     * disease n - 1001, otherwise item n of the manifestations panel. With Shift the disease's
     * colour is edited instead of being added to the selection.
     */
    void diagnosisItem(int n, Qt::KeyboardModifiers Shift);
    /**
     * "Parents unknown": parents marked as not known for a selected individual without
     * parents; otherwise the user is told why not.
     */
    void ParentsUnknown();
    /** The captions of the manifestations panel, by item number. */
    QStringList manifestationsPanelCaptions() const;

    class QScrollBar *HorzScrollBar() const;
    class QScrollBar *VertScrollBar() const;
    class QSlider *ScaleBar() const;
    class QComboBox *ChromosomeCB() const;
    class QStatusBar *PedigreeStatusBar() const;
    class QToolBox *SymbolsBar() const;
    class QLineEdit *InPlaceEdit() const;
    /** The pop-up information's box; null until the first pop-up. */
    class QLabel *SymbolMessageBox() const { return fSymbolMessageBox; }
    /** The scroll bar settings as the last paint or resize left them. */
    struct TScrollState
    {
        int position = 0;
        int min = 0;
        int max = 0;
        int pageSize = 1;
        int largeChange = 1;
        int smallChange = 1;
    };
    const TScrollState &scrollState(Qt::Orientation orientation) const
    {
        return orientation == Qt::Horizontal ? fHorzScroll : fVertScroll;
    }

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
    /**
     * The host's routine for a new individual while installed
     * (`TScopedInstance<TNewIndividualHost>`: the library's while it is open, a test's for a
     * scope); none, or a null routine: Ctrl+Alt+N does nothing.
     */
    struct TNewIndividualHost
    {
        TNewIndividualCallback callback = nullptr;
    };
    /**
     * The key the table reads. The digits of the top row count by their place on the keyboard
     * (X key codes 10 to 18), so that 1 to 9 stay digits with Shift or on a layout whose top
     * row types other characters; other keys are taken as they come.
     */
    static int tableKey(int key, quint32 nativeScanCode, bool fromX11);
    // ==== end of keys ====

    // ==== GraphViz: the graph layout and the marriage-node graph ====
    /**
     * F3: the family laid out again from dot's layout, undoably, and repainted. When dot gives
     * no layout the built-in layout places the family and the user is told why; without dot the
     * user is told how to set it up.
     */
    Q_INVOKABLE void RedrawPositionsActionExecute();
    /** The marriage-node graph window of the family, maximised and modal; without dot a notice. */
    Q_INVOKABLE void PedigreeGraphActionExecute();
    // ==== end of GraphViz ====

    // ==== The pedigree information form ====
    /** "Pedigree Info...": the information form for the family shown, then the drawing again. */
    Q_INVOKABLE void PedigreeActionExecute();
    /**
     * "Symbol meanings...": the family's 25 meanings in the symbol meanings dialog; after OK
     * they are the family's, stored with it unless it is read only, and the symbols panel
     * shows them.
     */
    void SymbolsMeaningActionExecute();
    /** "Default symbol meanings...": the administrator's meanings edited, then the user's. */
    void DefMeaningsActionExecute();
    // ==== end of the pedigree information form ====

    // ==== Adding relatives: one routine per action of the "Add relatives" panel ====
    // Each does nothing for a family that forbids adding relatives (the user is told).
    // `modifiers` are those read when the action runs: Ctrl leaves out the other parent of a
    // child, Shift puts a child to the left. For sisters and brothers Shift asks for a sibling
    // of unknown sex, as the ribbon and the menus read it: keys and the panel pass none.
    /** "Parents"; from "Parents unknown" with noInfoOnParents. */
    void AddParentActionExecute(bool noInfoOnParents = false);
    void AddMotherActionExecute();
    void AddFatherActionExecute();
    void AddSisRActionExecute(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void AddSisLActionExecute(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void AddBroRActionExecute();
    void AddBroLActionExecute(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void ActionAddSiblingRExecute();
    void ActionAddSiblingLExecute();
    void AddPartnerRActionExecute();
    void AddPartnerLActionExecute();
    void AddDauActionExecute(Qt::KeyboardModifiers modifiers);
    void AddSonActionExecute(Qt::KeyboardModifiers modifiers);
    void ActionAddChildRExecute(Qt::KeyboardModifiers modifiers);
    void ActionAddChildLExecute(Qt::KeyboardModifiers modifiers);
    void MiscarriageActionExecute(Qt::KeyboardModifiers modifiers);
    void MonozygoticTwinExecute();
    void DizygoticTwinExecute();
    void QueryTwinExecute();
    void AddToPregnancyActionExecute();
    void BreakPregnancyActionExecute();
    void SpermDonorActionExecute();
    void OvumDonorActionExecute();
    void SurrogateActionExecute();
    void SurrogateDonorActionExecute();
    /** The "Add relatives" item of that tag (0-24, 101) with the modifiers held. */
    void addRelativesItem(int tag, Qt::KeyboardModifiers modifiers);
    /** Quick-edit P: "Parents" for an individual without any; otherwise the user is told. */
    void quickEditParents();
    /**
     * An edit that failed: the user is told that the change could not be stored in the database
     * when a write failed (after the database's own report), else that it could not be
     * completed, and why. A family lost to another workstation was told of already.
     */
    static void tellChangeNotCompleted(const std::exception &error,
                                       const QString &title = QStringLiteral("Editing pedigree"));
    // ==== end of adding relatives ====

    // ==== Deleting, undo and redo, hide and show, the additional edit ====
    /**
     * "Delete symbol": the selected individuals are deleted, each with an undo record made
     * before the deletion; the records of one deletion make one step of Undo. Repainted.
     */
    void DeleteSymbolClick();
    /**
     * Takes the newest step back; the family is laid out again from where it then stands and
     * the positions are stored. Repainted; a refusal of the undo manager is told.
     */
    void UndoActionExecute();
    /** Does the newest step taken back again, laid out and stored as after Undo. */
    void RedoActionExecute();
    /** The hide-and-show form; on OK the family is laid out again from its positions. */
    void HideUnhideActionExecute();
    /** The additional quick edit form for the first selected individual. */
    void AddActionExecute();
    // ==== end of deleting and undo ====

    // ==== Actions: the table, the enabling, the ribbon, the menus and the keys ====
    // (uPedigreeActions, uPedigreeFormActions.cpp)
    /** The window's action of that object name (a row of the action table); null for none. */
    QAction *action(const QString &name) const;
    /** The window as the enabling reads it now. */
    TWindowSnapshot snapshot() const;
    /**
     * Every action enabled as the window's state allows; Undo takes the manager's caption and
     * the title names the family (familyCaption).
     */
    void updateActions();
    /**
     * Runs the routine of the action of that name, as its button, menu entry, shortcut or key
     * does: a failure is told and never leaves; then the enabling follows and the window
     * repaints. Nothing for an action without a routine.
     */
    void runAction(const QString &name);
    /**
     * While installed (`TScopedInstance`), told the name of every action about to run; when it
     * answers false the routine is left out (tests count runs without their effects).
     */
    struct TActionRunObserver
    {
        std::function<bool(const QString &)> running;
    };

    /** The pop-up menus of the drawing area. */
    enum ePopupMenu { pmNone, pmManifestations, pmAllele, pmGeneral, pmIndividual };
    /** F1's topic: that of the ribbon button under the mouse pointer, else 10. */
    int helpTopicUnderPointer() const;

    /** Which menu a right-button release shows, from what is selected. */
    static ePopupMenu popupMenuFor(bool diseaseKeySelected,
                                   int individualsSelected,
                                   bool alleleSelected,
                                   bool lineSelected);
    /** The pop-up menu of that kind as it would show now (made afresh each time). */
    QMenu *popupMenu(ePopupMenu kind);
    /** The kind of the last menu popped up, pmNone when none was. */
    ePopupMenu lastPopupMenu() const { return fLastPopup; }
    /** The named styles ("StyleBox") and the check box "Show initials only" ("ShowInitialsCB"). */
    class QComboBox *StyleBox() const { return fStyleBox; }
    class QCheckBox *ShowInitialsCB() const { return fShowInitialsCB; }
    /** The style box filled again with the stored styles' names, none chosen. */
    void fillStyleBox();
    /** The subsets menu of "Subset of pedigree" and the "Application style" menu. */
    QMenu *SubsetsMenu() const { return fSubsetsMenu; }
    QMenu *StyleMenu() const { return fStyleMenu; }
    /** The ribbon of the window's commands. */
    class TRibbon *Ribbon() const { return fRibbon; }
    /** The ribbon's own menu (right button): "Customize..." and the bar styles. */
    QMenu *ToolbarsMenu() const { return fToolbarsMenu; }
    // ==== end of actions ====

    // ==== Customised toolbars (uPedigreeFormToolbars.cpp) ====
    /** Where the customised toolbars are kept: "Stirpex.tab" in the per-user folder. */
    static QString toolbarLayoutFileName();
    /**
     * "Customize...": the customise dialog on top of the window, not modal; the ribbon follows
     * each change, and the layout is saved when the dialog closes. Shown again when open.
     */
    void CusomizeActionExecute();
    /** "Standard": the standard bar style, kept as the window's bar style. */
    void StandardExecute();
    /** The customise dialog while it is open; null otherwise. */
    TCustomizeDlg *CustomizeDlg() const { return fCustomizeDlg; }
    /** The toolbars as the ribbon shows them now. */
    const TToolbarLayout &toolbarLayout() const { return fToolbarLayout; }
    // ==== end of customised toolbars ====

    // ==== Views and the database actions ====
    /**
     * "Unhide all symbols": a partial view shown is dropped (ending the undo transaction the
     * view opened, when it opened one, and undoing that one step); then everything is shown.
     */
    void ShowAllActionExecute();
    /** "Limit view of pedigree...": the limit-view dialog for the first selected individual. */
    void LimitViewActionExecute();
    /** "Subset of pedigree": a partial view shown is dropped as by "Unhide all symbols". */
    void SubsetsActionExecute();
    /** A degree entry of the subsets menu: the view limited to that many degrees on that side. */
    void limitViewToDegrees(int degrees, eSideOfPedigree side);
    /** "Kinship" of the two selected individuals. */
    void KinshipActionExecute();
    /** "Adjust symbol positions" (F4). */
    void SetPositionsActionExecute();
    /** "Layout again". */
    void actResetPlainExecute();
    /** "Reset generations". */
    void ResetGenerationsActionExecute();
    /** "Move to origin". */
    void ActionMoveToOriginExecute();
    /** "Remove anchors" (Ctrl+F4). */
    void RemoveAnchorsActionExecute();
    /** "Update settings from server". */
    void UpdateSettingsActionExecute();
    /** The check-point actions. */
    void CheckPointStartActionExecute();
    void CheckPointPostActionExecute();
    void CheckPointClearActionExecute();
    /** "Make read only" and "Reset RO status". */
    void ROActionExecute();
    void ResetROActionExecute();
    // ==== end of views and the database actions ====

    // ==== Run-time menus, the printer, help files and films ====
    /**
     * The calculations menu from the risk models' menu actions, in their order, at most 64
     * entries (at creation; a second call builds it afresh). The entries' shortcuts act
     * through runCalculationShortcut. The first call adds the window's own BayesMendel model
     * to the list the library has in place.
     */
    void AddtoCalculationsMenu();
    /**
     * "Print setup": the print dialog for the window's printer; on OK the printer is
     * remembered and "Print preview..." enabled.
     */
    void PrinterSetupActionExecute();
    /**
     * "Reset printer": the registry's printer key and the remembered printer are removed, and
     * the user told whether both files could be written.
     */
    void ResetPrinterActionExecute();
    /** A "PDF files..." entry by its tag (1 to 4): the manual from the common data folder. */
    void PDFActionExecute(int tag);
    /**
     * The menus filled at run time, "CalculationsMenu", "DemonstrationsMenu" and "PDFMenu";
     * they are made with the window and live as long as it does.
     */
    QMenu *CalculationsMenu() const;
    QMenu *DemonstrationsMenu() const;
    QMenu *PDFMenu() const;
    /**
     * The demonstrations menu from the films of the common data folder (at creation): one
     * entry per film, which plays it. Without films the menu is disabled.
     */
    void setupDemonstrationsMenu();
    /** The "PDF files..." menu from the window's manual actions; again whenever it opens. */
    void setupPDFMenu();
    /** A calculation entry's shortcut with exactly these modifiers runs it; false for none. */
    bool runCalculationShortcut(int Key, Qt::KeyboardModifiers Shift);
    /**
     * The printer remembered in the user settings becomes the window's (at the first
     * showing); without printers nothing happens. A remembered printer that cannot be
     * restored is told.
     */
    void restorePrinter();
    /**
     * The window's printer is remembered in the user settings, which are saved; nothing
     * without printers or for a printer without a name.
     */
    void rememberPrinter();
    /** Whether the system has a printer; the probe's answer while one is set. */
    static bool systemHasPrinters();
    // ==== end of run-time menus, the printer, help files and films ====

    // ==== Individual, file and help actions ====
    // Each runs in the window's guard, which tells a failure; those that edit repaint after.
    /** "Alive|Dead", "Proband +|-", "Adopted +|-": the selected individuals' states go round. */
    void AliveDeadActionExecute();
    void ProbandActionExecute();
    void AdoptedActionExecute();
    /** "Edit individual details...", as F6 alone: nothing without a selected individual. */
    void IndEditActionExecute();
    /** The individual data form on that page for the selection, then the panel and user data. */
    void editDetailsOnPage(int page);
    /** "Edit manifestations...": the data form on its manifestations page, then the panel. */
    void EditIndManifestationsActionExecute();
    void HideSymbolActionExecute();
    /** "Hide|Show information" toggles it; "Unhide information" shows it. */
    void HideInfoActionExecute();
    void UnhideInfoActionExecute();
    void BreakPedigreeLinksActionExecute();
    /** The first selected individual's only partnership, edited or removed. */
    void EditMarriageActionExecute();
    void DeleteMarriageActionExecute();
    /**
     * "Information source": an individual already listed is taken off the list when the user
     * agrees; otherwise (and for one not listed) its source entry is edited.
     */
    void InfoSrcActionExecute();
    /**
     * "Anchor to symbol": with the disease key or an individual selected, the anchoring cursor
     * until the next mouse release on the drawing. Nothing is repainted.
     */
    void AnchorActionExecute();
    void RemoveAnchorActionExecute();
    /** "Find individual..." (Ctrl+F): the one the user picks becomes the selection alone. */
    void FindIndividualActionExecute();
    /** "Annotation...": the selected one is edited, else one made (none when read-only). */
    void AnnotationActionExecute();
    /** ".csv file...". */
    void CSVActionExecute();
    /** "Exit": the window closes. */
    void ExitActionExecute();
    /** "Help", "Hints & Tips", "Problems": their help pages. */
    void HelpActionExecute();
    void HintsActionExecute();
    void ProblemHelpActionExecute();
    /** "About viewer": the about box, modal. */
    void AboutActionExecute();
    /** "Kbd shortcuts": the shortcut list, opened under its ribbon button. */
    void ShortcutListActionExecute();
    /**
     * The screen rectangle of the ribbon button that shows "Kbd shortcuts"; empty when no
     * such button is on the page shown.
     */
    QRect shortcutListButtonRect() const;
    /** Whether the first selected individual is in the family's list of information sources. */
    bool firstSelectedIsInformationSource() const;
    /**
     * Host entry k of the individual menu: the host edits the first selected individual; when
     * it did, the source that loaded the family (`pedigreeSourceID`) reads it again. The
     * window then takes the focus and repaints.
     */
    void hostEntryClick(int k);
    /**
     * Rebuilds the letters menu ("Letters && reports" of the individual menu) from the data
     * module's letters, read again first: one entry per letter, hidden with none.
     */
    void buildLettersMenu();
    /**
     * Letter t of the letters menu: below 1000 a letter of the user database for the first
     * selected individual, else folder template t filled with the family's symbol text. The
     * window hides meanwhile; it comes back with its cursor and the focus also after an error.
     */
    void lettersClick(int t);
    // ==== end of individual, file and help actions ====

    // ==== Drawing export: files, the clipboard, save drawing and the debug dump ====
    /**
     * The drawing recorded into the shared picture and sent on by kind (a file, the clipboard,
     * the snapshot file, or only kept, as for the printer). True when it was made and sent.
     */
    bool makePedigreeMetafile(eMetafileTypes kind);
    /**
     * The drawing as a file of that type: named by the save-on-close options when they are the
     * sender, else through a save dialog. True when it was written.
     */
    bool saveDrawingAs(eSaveOptionsFileType type, const class TSaveOptions *sender);
    /** "Save drawing": the save-on-close options' file type, named by them. */
    void SaveDrawingActionExecute();
    /** "Bitmap...", "JPEG...", "PNG...", "Metafile...": through a save dialog. */
    void BitmapActionExecute();
    void JPEGActionExecute();
    void PNGActionExecute();
    void MetafileActionExecute();
    /** "Copy": the drawing, or the area marked, to the clipboard; the user is told. */
    void EditCopyActionExecute();
    /** "Document Pedigree": the debug dump with the drawing's origin and size. */
    void DocPedActionExecute();
    /**
     * "GEDCOM..." and "Anonymised GEDCOM...": the family as a GEDCOM file named in a save
     * dialog that starts in the settings' GEDCOM folder (which becomes the chosen folder), and
     * the export logged. A failed write is told; Cancel writes nothing.
     */
    void ExportGEDCOMActionExecute(bool anonymised);
    /**
     * "Email pedigree...": the family as GEDCOM, enciphered with the user's pass key and
     * handed to the mail composer when the e-mail settings say so; logged as mailed or as
     * enciphered. With e-mail encryption on in the settings no name is asked: the file is
     * "temp.GED" in the per-user data folder.
     */
    void EmailActionExecute();
    // ==== end of drawing export ====

    // ==== Print preview and printing ====
    /**
     * "Print preview...": the drawing at scale 1.0 from (0, 0) in the preview, made again and
     * shown again while the preview asks for it (result 4); the window as it was afterwards and
     * the printer remembered. A printer that is not valid gets the printer set-up first.
     */
    void PrintActionExecute();
    /**
     * One showing of the preview on the window's printer for a drawing: its modal result.
     * The opener sets the drawing's origin and size and where it came from.
     */
    int showPrintPreview(const QPicture &drawing, eOutput source, const QRect &extent);
    // ==== end of print preview ====

    // ==== The settings dialog and styles ====
    /**
     * "Attributes...": the settings dialog on its drawing page, then the window follows what
     * changed (spacing, partnership lines after 101, consanguinity, user data, panels, fonts).
     */
    void AttributesActionExecute();
    /** "Create/edit styles": the styles dialog, then the style box is filled again. */
    void StyleActionExecute();
    /**
     * What the window does after the settings dialog answered `result`; after OK with the
     * test-date display changed the family's test results are read again, as they carry it.
     */
    void settingsDialogAftermath(int result,
                                 bool manifestationsAdded,
                                 bool testDateDisplayChanged = false);
    // ==== end of the settings dialog ====

    // ==== Genetic markers and haplotypes (uPedigreeFormMarkers.cpp) ====
    // Each runs the family's operation under the hourglass where building takes a while, tells a
    // failure that the database layer has not told already, and repaints.
    /** "Allow crossing over": haplotypes built with `ehGeneral`. */
    Q_INVOKABLE void GenHapActionExecute();
    /** "No crossing over": haplotypes built with `ehNoCrossOver`. */
    Q_INVOKABLE void NoCrossOverActionExecute();
    /** "Recessive affected haplotypes": `ehGeneral`, then `ehRecessive` on the selection. */
    Q_INVOKABLE void AffRecActionExecute();
    /** "Dominant affected haplotype": `ehGeneral`, then `ehDominant`. */
    Q_INVOKABLE void AffDomActionExecute();
    /** "Merlin haplotyping": haplotypes built by the outside program. */
    Q_INVOKABLE void MerlinActionExecute();
    /** "Swap alleles" of the chosen marker. */
    Q_INVOKABLE void SwapAllelesActionExecute();
    /** "Swap status": nothing but the repaint. */
    Q_INVOKABLE void SwapStatusActionExecute();
    /** "Select...": a colour dialog on the chosen allele's origin fill, taken on OK. */
    Q_INVOKABLE void ChooseColourActionExecute();
    /** A colour entry of the allele menu: the chosen allele's origin re-coded by `code`. */
    Q_INVOKABLE void ChangeBoxColoursClick(int code);
    /** Selects the individual at list index `index` alone (the affected child of a recessive
     * building chosen from outside the window); another index clears the selection. */
    Q_INVOKABLE void selectIndividual(int index);
    // ==== end of genetic markers ====

    /**
     * The lines of a risk model no menu offers yet ("wijnen", "mmr") for the individual at
     * `index`, or with -1 the one the models choose (`riskModelLines`).
     */
    Q_INVOKABLE QStringList riskModelLines(const QString &model, int index);

protected:
    // ---- window life ----
    /** Runs FormClose; the window may always close. */
    void closeEvent(QCloseEvent *event) override;
    /** The private messages 2025 to 2027. */
    void customEvent(QEvent *event) override;
    // ---- end of window life ----
    // ---- keys ----
    void keyReleaseEvent(QKeyEvent *event) override;
    /** Notes, for the releases to come, the keys whose press reached the window. */
    void watchKeyPresses();
    class TKeyPressWatch;
    QSet<quint32> fKeysDown;
    // ---- end of keys ----

private:
    void FormCreate();
    void FormDestroy();
    void openGlobalSettings();
    void showDiagnostic(const QString &text);

    std::unique_ptr<Ui::TPedigreeForm> fUi;
    bool fDiagnostics = false;
    std::unique_ptr<TSettingsFiles> fSettings;
    /** Puts `fSettings` in place as settingsFiles() while the window is open. */
    std::optional<TScopedInstance<TSettingsFiles>> fSettingsInPlace;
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
    bool exportBitmap(const QString &FileName, eSaveOptionsFileType type);
    /** Ends the modal show's event loop, while one runs. */
    std::function<void()> fEndModalShow;
    // ---- end of window life ----
    // ---- private members of painting ----
    void setScrollBar(Qt::Orientation orientation, int extent, int page);
    void updateStatusPanels();
    void paintBackground(TCanvas &canvas);
    class QLabel *statusPanel(int panel) const;
    void showScrollBarMessage(const QString &instruction, const QString &content);
    void scrollBarAction(Qt::Orientation orientation, int action);

    TScrollState fHorzScroll;
    TScrollState fVertScroll;
    QSize fScrollMessageArea{-1, -1};
    int fWheelRest = 0;
    QString fPopupText;
    QStringList fManifestationCaptions;
    bool fStoreMarkersPosted = false;
    /**
     * The paint moved the family (with its boxes and annotations when movedAll): its places
     * are stored after the paint, as one edit.
     */
    void storeAfterPaint(bool movedAll);
    void storePaintMoves();
    bool fPaintMovesPosted = false;
    bool fPaintMovedAll = false;
    class QLabel *fSymbolMessageBox = nullptr;
    QTimer fPopupHideTimer;
    QPointer<TScaleDlg> fScaleDlg;

private Q_SLOTS:
    void on_ScaleBar_valueChanged(int value);
    void on_HorzScrollBar_actionTriggered(int action);
    void on_VertScrollBar_actionTriggered(int action);
    void on_AddRelativesGroup_buttonClicked(class QAbstractButton *button);
    void on_SymbolsGroup_buttonClicked(class QAbstractButton *button);

private:
    // ---- end of painting ----
    // ---- private members of mouse ----
    /** The library's annotation editor, made here when the window stands alone. */
    class TAnnotationForm *annotationEditor();
    bool fInPlaceEditConnected = false;
    // ---- end of mouse ----
    // ---- private members of keys ----
    /** The key with its exact modifiers; false when the key does nothing. */
    bool applyKey(int Key, Qt::KeyboardModifiers Shift);
    /** One row of the key table. */
    struct TKeyRow
    {
        int key;                         // a key, or a group of keys of the table
        Qt::KeyboardModifiers modifiers; // exactly these, or whatever is held
        bool quickEditOnly;
        /** Runs the key; false when nothing happened. */
        std::function<bool(TPedigreeForm &, int, Qt::KeyboardModifiers)> routine;
        bool fits(int Key, Qt::KeyboardModifiers Shift, bool quickEdit) const;
    };
    /** The key table, in the order its rows are tried. */
    static const std::vector<TKeyRow> &keyRows();
    /** Ctrl+Alt+N: the host makes the individual in its own database and gives its id. */
    void newIndividualFromHost();
    /** Quick disease n goes to the selected individuals (with Shift: its colour is edited). */
    void addQuickDisease(int n, Qt::KeyboardModifiers Shift);
    // ---- end of keys ----
    // ---- what the window puts in place while it lives: the user's symbol rules, the history
    // of edits, and the host the sources' appends reach ----
    std::unique_ptr<TSymFields> fSymFields;
    std::optional<TRegistration<TSymFields>> fSymFieldsInPlace;
    std::unique_ptr<TUndoRedoManager> fHistory;
    std::optional<TRegistration<TUndoRedoManager>> fHistoryInPlace;
    class TAppendHost;
    std::unique_ptr<TAppendHost> fAppendHost;
    std::optional<TRegistration<IPedigreeAppendHost>> fAppendHostInPlace;
    // The family shown as stored once the database has ended its check-point.
    std::unique_ptr<TCheckPointEndedHook> fCheckPointEndedHook;
    std::optional<TRegistration<TCheckPointEndedHook>> fCheckPointEndedHookInPlace;
    // ---- end of what the window puts in place ----
    // ---- private members of actions ----
    void setupActions();
    void setupStyleControls();
    /** The ribbon in place of the top bar, built from the window's ribbon table. */
    void setupRibbon();
    /** The "Application style" menu: one entry per style. */
    void fillStyleMenu();
    /** The style's palettes on the ribbon, the pop-up box and, where it brings them, the side
     * panel and the status bar. */
    void applyApplicationStyle(int styler, int style);
    class TRibbon *fRibbon = nullptr;
    /** How the ribbon's table reaches the window's actions, menus and controls. */
    TRibbon::TParts fRibbonParts;
    /** The layout read at start, changed by the customise dialog. */
    TToolbarLayout fToolbarLayout;
    QPointer<TCustomizeDlg> fCustomizeDlg;
    QMenu *fToolbarsMenu = nullptr;
    /** The layout from "Stirpex.tab"; a file that cannot be read is told, the standard kept. */
    void readToolbarLayoutFile();
    /** The ribbon built again with the layout, on the page it showed. */
    void rebuildRibbon();
    /** The layout written to "Stirpex.tab"; a failure is told. */
    void saveToolbarLayout();
    /** Each command of the ribbon's table as the user knows it, by its object name. */
    QHash<QString, QString> ribbonCaptions() const;
    void setupToolbarsMenu();
    /** The pop-up box's palette, from the application style. */
    QPalette fInformationBoxPalette;
    /** FormShow: the application style, ribbon page and named styles the settings hold. */
    void showStoredStyles();
    /** FormClose: the privacy view ends with the window. */
    void clearShowInitialsOnly();
    QMenu *newMenu(const QString &objectName, const QString &title);
    void addTableActions(QMenu &menu, std::initializer_list<const char *> names);
    void fillIndividualMenu(QMenu &menu);
    void fillGeneralMenu(QMenu &menu);
    void fillAlleleMenu(QMenu &menu);
    void fillSubsetsMenu(QMenu &menu);
    void popupAt(ePopupMenu kind, const QPoint &globalPos);
    /** The key table's row for the key, if it names an action shortcut it passes over it. */
    bool isActionShortcut(int Key, Qt::KeyboardModifiers Shift) const;
    std::vector<QAction *> fActions; // in the table's order
    QHash<QString, QAction *> fActionByName;
    QMenu *fSubsetsMenu = nullptr;
    QMenu *fStyleMenu = nullptr;
    QMenu *fInsertMenu = nullptr;
    class QComboBox *fStyleBox = nullptr;
    class QCheckBox *fShowInitialsCB = nullptr;
    QMenu *fPopupMenu = nullptr;
    ePopupMenu fLastPopup = pmNone;
    /** Submenus standing for a row of the table: enabled by its rule. */
    std::vector<std::pair<QMenu *, QString>> fRowMenus;
    // ---- end of actions ----
    // ---- private members of views and the database actions ----
    /**
     * A partial view shown goes: the family is whole again (the individuals it hid stay hidden
     * until shown). When the view opened an undo transaction, it is ended, and what was done
     * meanwhile is taken back as one step; nothing else is undone.
     */
    void dropPartialView();
    /**
     * The view of the individual at chosenIdx limited to the relatives within `degrees` on
     * that side: the others are hidden, the family becomes partial, and the individual is
     * selected alone. With withTransaction the view opens an undo transaction it records.
     */
    void limitViewTo(int chosenIdx, int degrees, eSideOfPedigree side, bool withTransaction);
    /** The pedigree database source holding check-points; null when none is registered. */
    class TPedigreeDBSource *checkPointSource() const;
    /**
     * The family read again from the pedigree database as loads without the window are, then
     * an empty history of edits.
     */
    void reloadFromDatabase();
    /**
     * The family read again as reloadFromDatabase reads it, from the event loop once no message
     * or form is open and no edit or store is under way: the database has ended the family's
     * check-point, and what the window shows of it is no longer stored.
     */
    void showFamilyAsStoredWhenIdle();
    /** The partial view shown opened the undo transaction still open. */
    bool fViewOpenedTransaction = false;
    // ---- end of views ----
    // ---- private members of run-time menus, the printer and help files ----
    QMenu *makeRunTimeMenu(const char *name);
    /** The caption of the template action of that name; `fallback` while there is none. */
    QString templateCaption(const char *actionName, const QString &fallback) const;
    QMenu *fCalculationsMenu = makeRunTimeMenu("CalculationsMenu");
    QMenu *fDemonstrationsMenu = makeRunTimeMenu("DemonstrationsMenu");
    QMenu *fPDFMenu = makeRunTimeMenu("PDFMenu");
    /** The calculation entries' shortcuts, and what each runs, in the same order. */
    QList<QKeySequence> shortCuts;
    std::vector<std::function<void()>> shortCutProcs;
    /**
     * Adds the window's BayesMendel model to the risk-model list: the web service when the
     * global settings name a licence, else the model through a local R when the library makes
     * one. Once per window.
     */
    void addBayesMendelModel();
    /** Takes the model addBayesMendelModel added out of the list again, and frees it. */
    void removeBayesMendelModel();
    /** The model this window added to the list (owned there); null for none. */
    TPedigreeRiskFunctions *fBayesMendelModel = nullptr;
    // ---- end of run-time menus ----
    // ---- private members of individual, file and help actions ----
    // ---- end of individual actions ----
    // ---- private members of drawing export ----
    // ---- end of drawing export ----
    // ---- private members of print preview ----
    /** The printer got its first page layout (A4, 25 mm margins) in this window. */
    bool fFirstPageLayoutSet = false;
    /** The warnings about unset consanguinity or sources; false when the user cancelled. */
    bool confirmPrintWarnings();
    // ---- end of print preview ----
    // ---- private members of the settings dialog ----
    // ---- end of the settings dialog ----
};
