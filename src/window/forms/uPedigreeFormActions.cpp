/*
 * Turns the action table into the window's QActions, puts them into menus and the ribbon, and
 * keeps their enabling in step with the pedigree. setupActions has to come first, because the
 * menus and the ribbon find actions by name and pass over names that are not there yet. A
 * triggered table action goes to runAction, which runs the row's routine with its failures caught
 * and then refreshes through updateActions. That refresh judges the table rows against one
 * snapshot of the window, and since menus share the same QAction objects, a change of state shows
 * wherever an action appears. The context menu is a single QMenu, emptied and refilled for the
 * kind of thing that is selected.
 */
#include "database/uPedigreeDB.h"
#include "foundation/forms/uApplicationStyles.h"
#include "foundation/forms/uRibbon.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uFolders.h"
#include "foundation/uSaveOptions.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "risk/uRiskResultsFile.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uPedigreeActions.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeRibbon.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBox>

#include <exception>

// The pedigree window's commands: the actions made from the action table, their enabling, the
// pop-up menus and the subsets menu.

namespace {

/** Runs a command the way the key handler does: a failure is told, never passed on. */
template <typename Routine>
void guarded(Routine routine)
{
    // The handler matches std::exception, so a routine run through here has to report failure with
    // a type derived from it.
    try {
        routine();
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error);
    }
}

/**
 * While the in-place editor has the focus its keys are typed text: the window's shortcuts
 * must not take them.
 */
class TTypingKeepsKeys final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends ShortcutOverride before it tries a key as a shortcut. Other events pass through
        // to the editor untouched.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        // Accepting the event tells Qt that the focused widget wants the key, so it then arrives
        // as an ordinary key press instead of triggering an action.
        event->accept();
        return true;
    }
};

// Copies what the enabling rules need to know about one symbol, so that they work on plain values.
// A null symbol gives default facts, which lets snapshot call this without checking whether anyone
// is selected.
TSelectedFacts factsOf(const TPedigree &pedigree, const TSymbol *symbol)
{
    TSelectedFacts facts;
    if (!symbol)
        return facts;
    facts.mother = symbol->MumID();
    facts.father = symbol->DadID();
    facts.sex = symbol->sex();
    facts.pregnancyNum = symbol->PregnancyNum();
    facts.pregnancy = symbol->PregnancyType();
    facts.anchored = symbol->isAnchored();
    // Partnerships are counted by scanning the relationships for the symbol on either side.
    // Someone who is Mum in two relationships and Dad in none gets 2; null entries are passed
    // over.
    for (int i = 0; i < pedigree.numRelationships(); ++i)
        if (const TRelationship *rel = pedigree.getRelationship(i))
            if (rel->Mum() == symbol || rel->Dad() == symbol)
                ++facts.partnerships;
    return facts;
}

// Deleted symbols can still be in the pedigree's list, so being selected is not enough. The
// selection state is compared with notSelected, so any other state counts as selected.
bool isSelectedIndividual(const TSymbol *symbol)
{
    return symbol && !symbol->isDeleted() && symbol->isSelected() != notSelected;
}

} // namespace

// Builds the commands and everything that offers them. The loop must make exactly one action per
// table row, without skipping any, because updateActions later pairs fActions with the rows by
// index.
void TPedigreeForm::setupActions()
{
    for (const TPedigreeActionRow &row : pedigreeActionRows()) {
        auto *item = new QAction(QString::fromUtf8(row.caption), this);
        const QString name = QString::fromLatin1(row.name);
        item->setObjectName(name);
        // An empty shortcut text means the row has none. The text is dereferenced here, so a row
        // must hold an empty string rather than a null pointer.
        if (*row.shortcut) {
            item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            item->setShortcutContext(Qt::WindowShortcut);
        }
        item->setToolTip(pedigreeActionToolTip(row));
        item->setProperty("tag", row.helpTopic);
        if (name == QLatin1String("InfoSrcAction"))
            item->setCheckable(true);
        // Added to the window so that their shortcuts act wherever the focus is in it.
        addAction(item);
        // The name is captured by value because the connection outlives this pass of the loop.
        connect(item, &QAction::triggered, this, [this, name] { runAction(name); });
        fActions.push_back(item);
        fActionByName.insert(name, item);
    }
    // A click on a side panel is a command as well.
    for (QButtonGroup *group : {fUi->AddRelativesGroup, fUi->SymbolsGroup})
        connect(group, &QButtonGroup::buttonClicked, this, [this] { updateActions(); });
    // The filter is a child of the editor it watches, so Qt deletes the two together.
    fUi->InPlaceEdit->installEventFilter(new TTypingKeepsKeys(fUi->InPlaceEdit));

    fSubsetsMenu = newMenu(QStringLiteral("SubsetsMenu"), QStringLiteral("Subset of pedigree"));
    // Needs the degree actions from the loop above; it would leave out those it could not find.
    fillSubsetsMenu(*fSubsetsMenu);
    fStyleMenu = newMenu(QStringLiteral("StyleMenu"), QStringLiteral("Application style"));
    fInsertMenu = newMenu(QStringLiteral("InsertMenu"), QStringLiteral("Insert pedigree..."));
    fPopupMenu = newMenu(QStringLiteral("PopupMenu"), QString());
    // The style box and the initials check box must exist before the ribbon is set up, since the
    // ribbon's widget lookup hands them out by object name.
    setupStyleControls();
    setupRibbon();
    fillStyleMenu();
}

// Makes a menu owned by the window. Tool tips are switched on because QMenu hides them by default,
// and updateActions puts the reason for a disabled command there.
QMenu *TPedigreeForm::newMenu(const QString &objectName, const QString &title)
{
    auto *menu = new QMenu(title, this);
    menu->setObjectName(objectName);
    menu->setToolTipsVisible(true);
    // What a menu offers follows the window as it is when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateActions(); });
    return menu;
}

// Gives null for an unknown name, so callers test the result before using it.
QAction *TPedigreeForm::action(const QString &name) const
{
    return fActionByName.value(name);
}

// Gathers the state that the enabling rules depend on in one pass, so that all rows are judged on
// the same moment. Where the database source or the undo manager is absent, the fields read from
// it keep their defaults.
TWindowSnapshot TPedigreeForm::snapshot() const
{
    TWindowSnapshot s;
    TPedigree &pedigree = PedigreeObject().Pedigree();
    s.selected = pedigree.numSymbolsSelected();
    // The pedigree is asked for its first selected symbol when the count says there is one;
    // otherwise the pointer stays null and factsOf returns defaults.
    const TSymbol *first = s.selected > 0 ? pedigree.firstSelectedSymbol() : nullptr;
    const TSymbol *second = nullptr;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        // Deleted symbols are left out here, so a pedigree whose symbols are all deleted counts as
        // having no individuals.
        if (!symbol || symbol->isDeleted())
            continue;
        s.hasIndividuals = true;
        if (symbol->visible())
            s.hasVisibleIndividuals = true;
        // The second individual is the earliest selected symbol in list order that is not the
        // first. With symbols 2, 5 and 7 selected and 2 given as first, this settles on 5 and the
        // test on second keeps 7 from replacing it.
        if (!second && s.selected >= 2 && symbol != first && isSelectedIndividual(symbol))
            second = symbol;
    }
    s.first = factsOf(pedigree, first);
    s.second = factsOf(pedigree, second);
    s.partial = pedigree.IsPartialPedigree();
    // Read only for good, as opposed to the user's own "Make read only" and the partial view.
    s.readOnly = pedigree.IsTruelyReadOnly() || pedigree.IsPlasticPedigree()
                 || currentUser().UserCanReadOnly();
    s.temporarilyReadOnly = pedigree.IsTemporarilyReadOnly();
    s.generationsMoved = !pedigree.GenerationDeviationPairs().empty();
    if (const TPedigreeDBSource *db = PedigreeObject().databaseSource()) {
        s.checkPointOpen = db->PedigreeIsCheckPointed();
        s.lockedMeanwhile = db->PedigreeHasBeenLocked();
    }
    if (const TUndoRedoManager *manager = undoManager()) {
        s.canUndo = manager->CanUndo() > 0;
        s.canRedo = manager->CanRedo() > 0;
        s.transactionOpen = manager->transactLevel() != 0;
    }
    s.dotAvailable = ::settings().getAnalysis(eaDot).isAvailable();
    s.merlinAvailable = ::settings().getAnalysis(eaMerlin).isAvailable();
    // Without a printer queue the window prints to a PDF file.
    s.printers = true;
    s.saveOnCommand = SaveOptions().saveOption == soOnCommand;
    s.useDiseaseSymbols = useDiseaseSymbols();
    // The disk is asked again at each snapshot, so a results file that appears or goes is noticed
    // at the next refresh.
    s.risksFilePresent = QFileInfo::exists(resultsFileName());
    return s;
}

// Builds the window title from the trimmed parts, dropping blanks and repeats. " 12 " and "North"
// give "Pedigree 12 - North", "12" and "12" give "Pedigree 12", and two blank texts give "New
// pedigree".
QString familyCaption(const QString &number, const QString &name)
{
    QStringList parts;
    for (const QString &part : {number.trimmed(), name.trimmed()})
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    if (parts.isEmpty())
        return QStringLiteral("New pedigree");
    return QStringLiteral("Pedigree ") + parts.join(QStringLiteral(" - "));
}

// Brings the title, enabling and tool tips up to date. It runs after commands, after clicks on the
// side panels and whenever a menu made by newMenu is about to open, so it should stay cheap and
// free of side effects on the pedigree.
void TPedigreeForm::updateActions()
{
    if (fPedigreeObject)
        setWindowTitle(familyCaption(PedigreeObject().Pedigree().PedigreeNumber(),
                                     PedigreeObject().Pedigree().name()));
    const TWindowSnapshot state = snapshot();
    // The actions were made in the table's order.
    const auto rows = pedigreeActionRows();
    // Row i belongs to action i. The second bound keeps the index inside fActions should it hold
    // fewer entries than the table.
    for (std::size_t i = 0; i < rows.size() && i < fActions.size(); ++i) {
        const bool enabled = actionEnabled(rows[i], state);
        fActions[i]->setEnabled(enabled);
        const QString reason = enabled ? QString() : pedigreeActionDisabledReason(rows[i]);
        // The tool tip is rebuilt from the row instead of being added to, so reasons from earlier
        // refreshes do not pile up.
        fActions[i]->setToolTip(reason.isEmpty()
                                    ? pedigreeActionToolTip(rows[i])
                                    : pedigreeActionToolTip(rows[i]) + QLatin1Char('\n') + reason);
    }
    // A submenu that stands for a table row is greyed through its menuAction, the entry that shows
    // it in the parent menu. A name without a row leaves its submenu as it was.
    for (const auto &[menu, rowName] : fRowMenus)
        if (const TPedigreeActionRow *row = pedigreeActionRow(rowName))
            menu->menuAction()->setEnabled(actionEnabled(*row, state));
    // Undo carries a changing caption, so its text and tool tip are set after the loop, which has
    // just given it the table's fixed tool tip.
    if (QAction *undo = action(QStringLiteral("UndoAction"))) {
        const TUndoRedoManager *manager = undoManager();
        undo->setText(manager ? manager->Caption() : QStringLiteral("Undo"));
        // Works on a copy of the row so that the table keeps its own caption. The lookup can be
        // dereferenced because the action got its object name from a table row.
        TPedigreeActionRow row = *pedigreeActionRow(undo->objectName());
        // The row's caption points into this byte array, which must therefore live until the tool
        // tip has been made. Calling constData on a temporary would leave the pointer dangling.
        const QByteArray caption = undo->text().toUtf8();
        row.caption = caption.constData();
        undo->setToolTip(pedigreeActionToolTip(row));
    }
}

// The way by which triggered table actions reach their routines. A name without a row, or a row
// without a routine, does nothing.
void TPedigreeForm::runAction(const QString &name)
{
    const TPedigreeActionRow *row = pedigreeActionRow(name);
    if (!row || !row->routine)
        return;
    // An installed observer with a running callback is asked first, and an answer of false stops
    // the command before its routine starts.
    const TActionRunObserver *observer = TScopedInstance<TActionRunObserver>::installed();
    if (observer && observer->running && !observer->running(name))
        return;
    guarded([this, row] { row->routine(*this); });
    // The routine may have closed the window, which then paints and offers nothing.
    if (closingDown)
        return;
    // Reached after a failed routine too, since guarded has dealt with the exception; the commands
    // then reflect whatever state the routine left behind.
    updateActions();
    DisplayBox()->update();
}

// ---- The pop-up menus ----

TPedigreeForm::ePopupMenu TPedigreeForm::popupMenuFor(bool diseaseKeySelected,
                                                     int individualsSelected,
                                                     bool alleleSelected,
                                                     bool lineSelected)
{
    // The tests go in order of precedence: disease key, individuals, allele, line. With an
    // individual and an allele both selected, the individual's menu wins.
    if (diseaseKeySelected)
        return pmManifestations;
    if (individualsSelected > 0)
        return pmIndividual;
    if (alleleSelected)
        return pmAllele;
    // A selected line on its own gives pmNone, for which popupAt opens nothing; with nothing
    // selected the general menu is used.
    return lineSelected ? pmNone : pmGeneral;
}

// Puts table actions into a menu in the order given. An empty name makes a separator, and a name
// without an action is skipped. The menu does not take ownership of these actions, so clearing or
// deleting it leaves them alive for other menus.
void TPedigreeForm::addTableActions(QMenu &menu, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (!*name) {
            menu.addSeparator();
            continue;
        }
        if (QAction *item = action(QString::fromLatin1(name)))
            menu.addAction(item);
    }
}

// Empties and refills the one context menu. The returned pointer stays owned by the window, and
// its entries last until the next call.
QMenu *TPedigreeForm::popupMenu(ePopupMenu kind)
{
    QMenu &menu = *fPopupMenu;
    // The entries of our own the last menu had go with it (clear deletes them), and so do its
    // submenus, which own their entries.
    menu.clear();
    // Direct children are enough, because deleting a submenu deletes the submenus nested in it. A
    // recursive list would contain those nested ones too and delete them twice.
    qDeleteAll(menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    // Must come before the filling, since fillGeneralMenu copies the enabled state of one action
    // into an entry of its own.
    updateActions();
    switch (kind) {
    case pmManifestations:
        addTableActions(menu,
                        {"EditManifestationColoursAction", "AnchorAction", "ClearAnchorAction"});
        break;
    case pmAllele:
        fillAlleleMenu(menu);
        break;
    case pmGeneral:
        fillGeneralMenu(menu);
        break;
    case pmIndividual:
        fillIndividualMenu(menu);
        break;
    case pmNone:
        break;
    }
    // A waiting entry says so when the pointer rests on it.
    for (QMenu *sub : menu.findChildren<QMenu *>())
        sub->setToolTipsVisible(true);
    return &menu;
}

void TPedigreeForm::fillIndividualMenu(QMenu &menu)
{
    // Letters as they stand now: templates put in the folder, or taken away, since the window
    // first showed are listed (or the line on how to list them is shown) at once.
    buildLettersMenu();
    addTableActions(menu, {"DeleteSymbolAction", "BreakPedigreeLinksAction", ""});
    QMenu *relatives = menu.addMenu(QStringLiteral("Add relative"));
    addTableActions(*relatives,
                    {"AddParentAction",
                     "AddMotherAction",
                     "AddFatherAction",
                     "AddSisLAction",
                     "AddSisRAction",
                     "AddBroLAction",
                     "AddBroRAction",
                     "AddPartnerLAction",
                     "AddPartnerRAction",
                     "AddDauAction",
                     "AddSonAction"});
    menu.addSeparator();
    addTableActions(menu,
                    {"EditIndManifestationsAction",
                     "HideSymbolAction",
                     "HideInfoAction",
                     "UnhideInfoAction",
                     "ShowDescendantsAction",
                     "",
                     "EditMarriageAction",
                     "DeleteMarriageAction",
                     "RemoveAnchorAction",
                     "",
                     "InfoSrcAction",
                     "LettersAction"});
    // The tick shows the state of the first selected individual. setChecked emits toggled but not
    // triggered, so setting it here does not run the command.
    if (QAction *source = action(QStringLiteral("InfoSrcAction")))
        source->setChecked(firstSelectedIsInformationSource());
    for (const auto &[number, caption] : hostMenuEntries()) {
        // These entries are made for this opening and belong to the menu, so the next clear
        // deletes them along with their connections.
        QAction *entry = menu.addAction(caption);
        // The number goes into a plain variable because lambdas cannot capture a structured
        // binding before C++20.
        const int k = number;
        connect(entry, &QAction::triggered, this, [this, k] {
            // These entries bypass runAction, so they repeat its protection: failures are caught,
            // and a window that is closing is not refreshed.
            guarded([this, k] { hostEntryClick(k); });
            if (!closingDown)
                updateActions();
        });
    }
}

void TPedigreeForm::fillGeneralMenu(QMenu &menu)
{
    addTableActions(menu, {"SetPositionsAction", "ShowAllAction"});
    QMenu *output = menu.addMenu(QStringLiteral("Output"));
    addTableActions(*output,
                    {"BitmapAction",
                     "JPEGAction",
                     "MetafileAction",
                     "ExportGEDCOMAction",
                     "SaveToDBAction",
                     "UpdateDBAction"});
    QMenu *edit = menu.addMenu(QStringLiteral("Edit"));
    addTableActions(*edit, {"AttributesAction", "DefMeaningsAction"});
    // The manifestations form under the name this menu has always given it.
    if (QAction *manifestations = action(QStringLiteral("EditIndManifestationsAction"))) {
        // A separate action is needed because the shared one has a single caption for all the
        // places it appears in. Triggering this entry triggers the shared action, so the command
        // still passes through runAction.
        QAction *entry = edit->addAction(QStringLiteral("Edit manifestation list"));
        // Copied once, not linked. That suffices because popupMenu refreshes the actions and
        // rebuilds this menu each time it is asked for.
        entry->setEnabled(manifestations->isEnabled());
        entry->setToolTip(QStringLiteral("Edit manifestation list"));
        connect(entry, &QAction::triggered, manifestations, &QAction::trigger);
    }
    addTableActions(*edit, {"PedigreeAction"});
    addTableActions(menu,
                    {"FitScreenAction",
                     "ScaleAction",
                     "Scale100Action",
                     "PrinterSetupAction",
                     "PrintAction",
                     "HelpAction",
                     "ExitAction"});
}

void TPedigreeForm::fillAlleleMenu(QMenu &menu)
{
    addTableActions(menu, {"SwapAllelesAction"});
    QMenu *colours = menu.addMenu(QStringLiteral("Change colours"));
    QMenu *affected = colours->addMenu(QStringLiteral("Affected"));
    addTableActions(*affected,
                    {"PatAffAction", "MatAffAction", "UnkAffPatAction", "UnkAffMatAction"});
    QMenu *normal = colours->addMenu(QStringLiteral("Normal"));
    addTableActions(*normal,
                    {"PatUnaffAction", "MatUnaffAction", "UnkNormPatAction", "UnkNormMatAction"});
    addTableActions(*colours,
                    {"MatUninfAction",
                     "PatAction",
                     "PatUninfAction",
                     "HapErrorAction",
                     "ChooseColourAction"});
    QMenu *haplotype = menu.addMenu(QStringLiteral("Haplotype"));
    addTableActions(*haplotype, {"AffRecAction", "AffDomAction"});
    haplotype->menuAction()->setVisible(false);
    QMenu *general = menu.addMenu(QStringLiteral("General haplotyping"));
    addTableActions(*general, {"GenHapAction", "NoCrossOverAction"});
    addTableActions(menu, {"MerlinAction"});
}

void TPedigreeForm::fillSubsetsMenu(QMenu &menu)
{
    addTableActions(menu, {"SubsetShowAllAction"});
    // Makes one submenu of degrees 1 to 6, titled with the caption of its table row. For
    // "Paternal" and n = 3 the action looked up is "DegreePaternal3"; a degree without an action
    // is left out.
    const auto degrees = [this, &menu](const char *rowName, const char *side) {
        // The row is used unchecked below, so the names passed to this lambda must stay in the
        // action table.
        const TPedigreeActionRow *row = pedigreeActionRow(QString::fromLatin1(rowName));
        QMenu *sub = menu.addMenu(QString::fromUtf8(row->caption));
        sub->setObjectName(QString::fromLatin1(rowName));
        sub->setToolTipsVisible(true);
        for (int n = 1; n <= 6; ++n)
            if (QAction *entry = action(QStringLiteral("Degree%1%2").arg(QLatin1String(side)).arg(n)))
                sub->addAction(entry);
        // Registers the submenu under its row name, so that updateActions can enable or grey it as
        // a whole.
        fRowMenus.emplace_back(sub, sub->objectName());
    };
    degrees("SubsetRestrictAction", "Both");
    degrees("SubsetPaternalAction", "Paternal");
    degrees("SubsetMaternalAction", "Maternal");
    addTableActions(menu, {"SubsetDescendantAction", "SubsetDirectAction"});
}

void TPedigreeForm::popupAt(ePopupMenu kind, const QPoint &globalPos)
{
    // Recorded before the test, so that pmNone is remembered as well even though no menu opens.
    fLastPopup = kind;
    if (kind == pmNone)
        return;
    // popup returns at once, unlike exec, so the menu has to outlive this call; it does, being
    // owned by the window.
    popupMenu(kind)->popup(globalPos);
}

int TPedigreeForm::helpTopicUnderPointer() const
{
    // The ribbon button under the pointer gives its topic; anywhere else, or a button without
    // one, the general topic.
    constexpr int kGeneralHelp = 10;
    // Without a ribbon the topic is -1. Zero and negative topics both fall back to the general
    // one, while 25 would be returned as it is.
    const int topic = fRibbon ? fRibbon->helpTopicAt(QCursor::pos()) : -1;
    return topic > 0 ? topic : kGeneralHelp;
}

// ---- The ribbon and the application styles ----

void TPedigreeForm::setupRibbon()
{
    // Buttons whose icon the desktop's theme lacks take the fallback theme's.
    useFallbackIconTheme();
    fRibbon = new TRibbon(this);
    fRibbon->setObjectName(QStringLiteral("Ribbon"));
    TRibbon::TParts &parts = fRibbonParts;
    // The ribbon knows its contents by name, and these callbacks turn names into objects. They
    // read the members when called, so they give what exists at that moment.
    parts.action = [this](const QString &name) { return action(name); };
    // Menus are matched by object name, not title. Null entries in the list are passed over, and
    // an unknown name gives null.
    parts.menu = [this](const QString &name) -> QMenu * {
        for (QMenu *menu : {fStyleMenu,
                            fInsertMenu,
                            fSubsetsMenu,
                            CalculationsMenu(),
                            DemonstrationsMenu(),
                            PDFMenu()})
            if (menu && menu->objectName() == name)
                return menu;
        return nullptr;
    };
    parts.widget = [this](const QString &name) -> QWidget * {
        for (QWidget *widget : std::initializer_list<QWidget *>{
                 ScaleBar(), ChromosomeCB(), fStyleBox, fShowInitialsCB})
            if (widget && widget->objectName() == name)
                return widget;
        return nullptr;
    };
    // Has to precede the build, which applies fToolbarLayout to the standard pages.
    readToolbarLayoutFile();
    fRibbon->build(customisedRibbonPages(pedigreeRibbonPages(), fToolbarLayout), parts);
    setupToolbarsMenu();
    // The ribbon takes the top bar's place; the bar's controls now sit in its groups.
    fUi->TopBar->hide();
    // Takes the bar out of the layout so that the ribbon can have the top row, spanning three
    // columns.
    fUi->ClientLayout->removeWidget(fUi->TopBar);
    fUi->ClientLayout->addWidget(fRibbon, 0, 0, 1, 3);
    // Connected after the build, so that page changes signalled while the pages are being made do
    // not overwrite the stored page.
    connect(fRibbon, &TRibbon::currentPageChanged, this, [](int page) {
        ::settings().setToolbarPageIndex(page);
    });
}

void TPedigreeForm::fillStyleMenu()
{
    for (const TApplicationStyle &entry : applicationStyles()) {
        QAction *item = fStyleMenu->addAction(entry.caption);
        // The two numbers are copied out because the action's lambda outlives the loop's reference
        // to the entry.
        const int styler = entry.styler;
        const int style = entry.style;
        connect(item, &QAction::triggered, this, [this, styler, style] {
            applyApplicationStyle(styler, style);
            ::settings().setStyler(styler);
            ::settings().setStyle(style);
        });
    }
}

// Colours the ribbon, message box, side panel and status bar to match a style. The ribbon is
// dereferenced, so setupRibbon must have run.
void TPedigreeForm::applyApplicationStyle(int styler, int style)
{
    const QPalette ribbon = applyRibbonStyle(*fRibbon, styler, style);
    // Kept as well as applied, since the message box can be absent at this point.
    fInformationBoxPalette = ribbon;
    if (QLabel *box = SymbolMessageBox())
        box->setPalette(ribbon);
    // A style pair without a side panel style gives no value, and the panel then keeps its present
    // colours. The status bar below works the same way.
    if (const std::optional<int> side = sidePanelStyleFor(styler, style)) {
        SymbolsBar()->setPalette(sidePanelPalette(*side));
        // A child widget does not fill its background by default, so without this the palette's
        // window colour would not show.
        SymbolsBar()->setAutoFillBackground(true);
    }
    if (const std::optional<int> status = statusBarStyleFor(styler, style)) {
        PedigreeStatusBar()->setPalette(statusBarPalette(*status));
        PedigreeStatusBar()->setAutoFillBackground(true);
    }
}

// ---- Styles ----

void TPedigreeForm::setupStyleControls()
{
    fStyleBox = new QComboBox(this);
    fStyleBox->setObjectName(QStringLiteral("StyleBox"));
    // Choosing a style must not take the keyboard focus away from where the user is working.
    fStyleBox->setFocusPolicy(Qt::NoFocus);
    fStyleBox->setMinimumContentsLength(16);
    // activated is emitted for the user's choice and not for changes made in code, so refilling
    // the list does not set a style.
    connect(fStyleBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const QString name = fStyleBox->itemText(index);
        guarded([name] { ::settings().SetCurrentStyle(name); });
        DisplayBox()->update();
    });
    fShowInitialsCB = new QCheckBox(QStringLiteral("Show initials only"), this);
    fShowInitialsCB->setObjectName(QStringLiteral("ShowInitialsCB"));
    fShowInitialsCB->setFocusPolicy(Qt::NoFocus);
    // toggled also fires when code changes the box, which clearShowInitialsOnly relies on to reach
    // the setting.
    connect(fShowInitialsCB, &QCheckBox::toggled, this, [this](bool checked) {
        ::settings().SetPrivacy(checked);
        DisplayBox()->update();
    });
    fUi->TopBarLayout->insertWidget(1, fStyleBox);
    fUi->TopBarLayout->insertWidget(2, fShowInitialsCB);
}

void TPedigreeForm::fillStyleBox()
{
    QStringList names;
    ::settings().SetStyleListBox(names);
    // Keeps the box's change signals quiet while its list is emptied and refilled.
    const QSignalBlocker quiet(fStyleBox);
    fStyleBox->clear();
    fStyleBox->addItems(names);
    // Qt selects the first item added to an empty combo box; -1 takes that back, so no style
    // appears to be chosen.
    fStyleBox->setCurrentIndex(-1);
}

// Applies the stored style and ribbon page and fills the style list. The ribbon and the style box
// are used unchecked, so setupActions must have run.
void TPedigreeForm::showStoredStyles()
{
    applyApplicationStyle(::settings().Styler(), ::settings().Style());
    fRibbon->setCurrentPage(::settings().ToolbarPageIndex());
    fillStyleBox();
}

void TPedigreeForm::clearShowInitialsOnly()
{
    // If the box was ticked, its toggled handler clears the privacy setting and repaints. If it
    // was not, Qt emits nothing and the setting stays as it is.
    fShowInitialsCB->setChecked(false);
}
