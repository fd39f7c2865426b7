/*
 * Edits the diagnoses of one individual in a grid that works on copies until OK. Names come from
 * the disease tree, the external list, the family's list or a search, and double-click, F10, drag
 * and the add button all end in addManifestationText. Each grid row has its details at the same
 * position in fStatuses, so rows and details must be added and removed together. The individual's
 * diagnoses change only in apply, but a disease new to the family enters the key as soon as it is
 * added. One search list serves both modes, and fSearchListExternal tells whose entries it holds.
 */
#include "dataentry/forms/uManifestationsPage.h"

#include "admin/forms/uDiseaseList.h"
#include "admin/uUserDetails.h"
#include "database/uExtDiseaseList.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uDiseaseListSelectForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "ui_uManifestationsPage.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr int kNameColumn = 0;
constexpr int kStatusColumn = 1;
/** The external list is filtered from this many typed characters on. */
constexpr int kFilterFrom = 3;

/** The hourglass while a long list fills. */
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, and a copy would take off one more than was put on.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

QTableWidgetItem *statusItem(const QString &text)
{
    // The details are edited in their dialog, never typed into the cell.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TManifestationsPage::TManifestationsPage(IModelForms &forms, QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TManifestationsPage>())
    , fForms(forms)
{
    fUi->setupUi(this);
    fUi->ManifestationGrid->setRowCount(0);
    fUi->ManifestationGrid->setColumnWidth(kNameColumn, 260);
    // Both stay out of sight until showIndividual picks a list mode.
    fUi->SearchList->hide();
    fUi->ExtListBtn->hide();

    connect(fUi->AddManifestationBtn, &QPushButton::clicked, this, [this] { addSelected(); });
    connect(fUi->RemoveManifestationBtn, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(fUi->OtherListBtn, &QPushButton::clicked, this, [this] { chooseOtherList(); });
    connect(fUi->ExtListBtn, &QPushButton::clicked, this, [this] {
        if (fUsingExtDiseaseList)
            useTreeList();
        else
            useExternalList();
    });
    connect(fUi->SearchEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        searchChanged(text);
    });
    // Only the status column opens the details; a click on a name just selects, so the name can be
    // edited in place.
    connect(fUi->ManifestationGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kStatusColumn)
            showDetails(row);
    });
    connect(fUi->DiseaseTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        chooseFrom(fUi->DiseaseTree);
    });
    for (QListWidget *list : {fUi->FamilyList, fUi->SearchList})
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { chooseFrom(list); });
    for (QWidget *source : {static_cast<QWidget *>(fUi->DiseaseTree),
                            static_cast<QWidget *>(fUi->FamilyList),
                            static_cast<QWidget *>(fUi->SearchList)})
        source->installEventFilter(this);
    // Drag events of a scrolling view arrive at its viewport, so that is where drops are accepted
    // and filtered.
    fUi->ManifestationGrid->setAcceptDrops(true);
    fUi->ManifestationGrid->viewport()->setAcceptDrops(true);
    fUi->ManifestationGrid->viewport()->installEventFilter(this);
}

TManifestationsPage::~TManifestationsPage() = default;

// ---- Showing ----

void TManifestationsPage::showIndividual(TSymbol &symbol, TPedigree *pedigree)
{
    // Only the address is kept, so the individual has to live until apply has run.
    fSymbol = &symbol;
    fPedigree = pedigree;
    // A user without an external list would be left with an empty list and no button back.
    if (settings().UseExtDiseaseList() && extDiseaseListAvailable())
        useExternalList();
    else
        useTreeList();
    fillGrid(symbol);
    fillFamilyList();
}

// The buttons and the cell editor are switched off here. The other ways in (double-click, F10,
// drop, details) test fReadOnly themselves, and so must a new one. Searching and changing the list
// mode stay possible, as they alter no diagnosis.
void TManifestationsPage::setReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
    for (QWidget *control : {static_cast<QWidget *>(fUi->AddManifestationBtn),
                             static_cast<QWidget *>(fUi->RemoveManifestationBtn),
                             static_cast<QWidget *>(fUi->OtherListBtn)})
        control->setEnabled(!readOnly);
    fUi->ManifestationGrid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                                     : QAbstractItemView::DoubleClicked
                                                           | QAbstractItemView::EditKeyPressed
                                                           | QAbstractItemView::AnyKeyPressed);
}

void TManifestationsPage::fillGrid(TSymbol &symbol)
{
    QTableWidget &grid = *fUi->ManifestationGrid;
    grid.setRowCount(0);
    fStatuses.clear();
    for (int i = 0; i < symbol.numManifestations(); ++i) {
        const TIndManifestation *diagnosis = symbol.getManifestation(i);
        const TManifestation *disease = Manifestations().getManifestation(diagnosis->ID());
        auto copy = std::make_unique<TManifestationStatuses>();
        // The details dialog changes this copy, so leaving without OK keeps the individual as it
        // was.
        copy->Assign(diagnosis->ManifestationStatus());
        // A disease missing from the key gives a row with an empty name. Such a row is skipped by
        // apply, and its diagnosis is kept.
        appendRow(disease ? disease->description() : QString(), std::move(copy));
    }
    // Without a current cell selectionTop gives -1, so Remove does nothing until the user picks a
    // row.
    grid.setCurrentCell(-1, -1);
    grid.clearSelection();
}

void TManifestationsPage::fillFamilyList()
{
    // Diseases no one has any more are hidden in the key, not removed: they are not offered.
    fUi->FamilyList->clear();
    const TManifestations &key = Manifestations();
    for (int i = 0; i < key.numManifestations(); ++i) {
        const TManifestation *disease = key.getManifestation(i);
        if (disease && disease->isVisible())
            fUi->FamilyList->addItem(disease->description());
    }
}

void TManifestationsPage::appendRow(const QString &name,
                                    std::unique_ptr<TManifestationStatuses> statuses)
{
    QTableWidget &grid = *fUi->ManifestationGrid;
    const int row = grid.rowCount();
    grid.insertRow(row);
    grid.setItem(row, kNameColumn, new QTableWidgetItem(name));
    // The text has to be read here, before the next line moves the details away.
    grid.setItem(row, kStatusColumn, statusItem(statuses->statusInWords()));
    fStatuses.push_back(std::move(statuses));
}

int TManifestationsPage::rowCount() const
{
    return fUi->ManifestationGrid->rowCount();
}

// Null for a row outside the grid, and for a row whose details apply has already stored and
// released.
TManifestationStatuses *TManifestationsPage::rowStatus(int row) const
{
    if (row < 0 || row >= int(fStatuses.size()))
        return nullptr;
    return fStatuses[std::size_t(row)].get();
}

// Runs each time the page comes to the front, not only once per individual.
void TManifestationsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    pageShown();
}

void TManifestationsPage::pageShown()
{
    // The family's own diseases get the focus first, as long as there are some; otherwise the list
    // of the current mode does.
    if (fUi->FamilyList->count() > 0)
        fUi->FamilyList->setFocus();
    else if (fUsingExtDiseaseList && fUi->SearchList->isEnabled())
        fUi->SearchList->setFocus();
    else if (!fUsingExtDiseaseList && fUi->DiseaseTree->isEnabled())
        fUi->DiseaseTree->setFocus();
    if (TExtDiseaseList *list = extList())
        list->clearFilter();
    // If text was left in the box, this reaches searchChanged, which hides the search results over
    // the tree or fills the external list again. The filter is therefore lifted first.
    fUi->SearchEdit->clear();
}

// ---- The two list modes ----

TExtDiseaseList *TManifestationsPage::extList() const
{
    // A list set on the page goes before the data module's; without either the result is null,
    // which callers have to expect.
    if (fExtList)
        return fExtList;
    TPedigreeDataModule *module = PedigreeDataModule();
    return module ? &module->extDiseaseListCDS : nullptr;
}

bool TManifestationsPage::extDiseaseListAvailable() const
{
    // A description file whose list was never read into memory offers nothing to choose from.
    const TExtDiseaseList *list = extList();
    return UserDetails().ExtDiseaseListAvailable() && list && list->fieldCount() > 0;
}

void TManifestationsPage::useTreeList()
{
    fUsingExtDiseaseList = false;
    hideSearchList();
    fUi->DiseaseTree->show();
    fUi->OtherListBtn->show();
    fUi->TreeModeNote->show();
    fUi->ExtListBtn->setText(QStringLiteral("Load external disease list"));
    fUi->ExtListBtn->setVisible(extDiseaseListAvailable());
    // An empty answer means no file name to remember, so the former one stays.
    const QString loaded = loadUserDiseaseTree(*fUi->DiseaseTree);
    if (!loaded.isEmpty())
        fListFileName = loaded;
}

void TManifestationsPage::useExternalList()
{
    fUsingExtDiseaseList = true;
    fUi->DiseaseTree->hide();
    fUi->OtherListBtn->hide();
    fUi->TreeModeNote->hide();
    fUi->ExtListBtn->setText(QStringLiteral("Load tree list"));
    fUi->ExtListBtn->setVisible(extDiseaseListAvailable());
    {
        // The mode flag is already set, so an unblocked clear could make searchChanged fill the
        // external list before the leftovers of a tree search are dealt with.
        const QSignalBlocker quiet(fUi->SearchEdit);
        fUi->SearchEdit->clear();
    }
    // What a search of the tree left in the list is no part of the external list.
    if (!fSearchListExternal)
        fUi->SearchList->clear();
    showSearchList();
    // Entries still there from the external list are kept, which saves the slow fill when the user
    // switches back and forth.
    if (fUi->SearchList->count() == 0)
        fillExternalList();
    // From now on searchChanged may act on the external list; before this it ignores typing in
    // that mode.
    fDiagnosisInitialised = true;
}

void TManifestationsPage::showSearchList()
{
    fUi->SearchList->show();
    // In tree mode the tree stays shown beneath, so the results must be raised to be seen.
    fUi->SearchList->raise();
}

void TManifestationsPage::hideSearchList()
{
    fUi->SearchList->hide();
}

// Field 0 is the name and each further field that is not null adds a code with its field name.
// With fields Name, A and B holding Gout, 12 and null, the entry is "Gout [12|A]".
// splitDiseaseText depends on this form.
QString TManifestationsPage::extListEntry(const TExtDiseaseList &list, int record)
{
    QString entry = list.value(record, 0).toString();
    for (int field = 1; field < list.fieldCount(); ++field) {
        const QVariant code = list.value(record, field);
        if (code.isNull())
            continue;
        entry += QStringLiteral(" [") + code.toString() + QLatin1Char('|')
                 + list.fieldNames().at(field) + QLatin1Char(']');
    }
    return entry;
}

void TManifestationsPage::fillExternalList()
{
    const TWaitCursor wait;
    fUi->SearchList->clear();
    // Set before the test for a missing list, so that an emptied list no longer counts as tree
    // results.
    fSearchListExternal = true;
    const TExtDiseaseList *list = extList();
    if (!list)
        return;
    // Collected first and added in one call, which spares the widget an update per entry.
    QStringList entries;
    for (int record = 0; record < list->recordCount(); ++record)
        if (!list->value(record, 0).isNull())
            entries << extListEntry(*list, record);
    fUi->SearchList->addItems(entries);
}

void TManifestationsPage::loadTree(const QString &fileName)
{
    // The name is remembered only after a successful load, so it keeps matching the tree on
    // screen.
    if (loadDiseaseTreeFile(*fUi->DiseaseTree, fileName))
        fListFileName = fileName;
}

void TManifestationsPage::chooseOtherList()
{
    if (fReadOnly)
        return;
    TUserDetails &user = UserDetails();
    // A name that is no plain file name of the folder has been told and is not taken.
    const std::optional<QString> chosen = chooseDiseaseList(user.diseaseList(), this);
    if (!chosen)
        return;
    try {
        user.setDiseaseList(*chosen);
    } catch (const TDatabaseError &) {
        // Reported; the list is shown all the same.
    }
    const QString folder = diseaseListFolder();
    // A file missing from the folder leaves the tree as it is, and the user is only told.
    if (QFileInfo::exists(folder + *chosen)) {
        loadTree(folder + *chosen);
        return;
    }
    showMessageDialog(QStringLiteral("Load disease list"),
                      folder + *chosen + QStringLiteral("is not available"),
                      QStringLiteral("Please add it to folder"),
                      cbOK,
                      0,
                      tiInformation);
}

// ---- Searching ----

void TManifestationsPage::searchChanged(const QString &text)
{
    // Over the tree, matching starts with the first character, and an empty text uncovers the tree
    // again.
    if (!fUsingExtDiseaseList) {
        QListWidget &found = *fUi->SearchList;
        if (text.isEmpty()) {
            hideSearchList();
            found.clear();
            return;
        }
        if (fUi->DiseaseTree->topLevelItemCount() == 0)
            return;
        const QStringList texts = diseaseTreeMatches(*fUi->DiseaseTree, text);
        found.clear();
        // Marks the entries as tree results, so useExternalList throws them away instead of taking
        // them for its own.
        fSearchListExternal = false;
        found.addItems(texts);
        showSearchList();
        return;
    }
    TExtDiseaseList *list = extList();
    if (!fDiagnosisInitialised || !list)
        return;
    // A text of one or two characters changes nothing. Typing "ast" filters by it, going back to
    // "as" still shows the entries for "ast", and only an empty box brings back the whole list.
    if (text.isEmpty()) {
        list->clearFilter();
        fillExternalList();
    } else if (text.size() >= kFilterFrom) {
        // The filter is on only while the list is filled, so other readers of the shared list find
        // it unfiltered.
        list->setFilter(text);
        fillExternalList();
        list->clearFilter();
    }
}

// ---- Choosing and removing ----

TManifestationsPage::TDiseaseText TManifestationsPage::splitDiseaseText(const QString &text)
{
    // Cuts at the first bracket and drops one space before it: "Gout [12|A]" gives the name "Gout"
    // and the codes "[12|A]". A text without a bracket is all name.
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return {text, QString()};
    QString name = text.left(bracket);
    if (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return {name, text.mid(bracket)};
}

// Red sits in the lowest byte, then green, then blue: 10, 20 and 30 give 10 + 5120 + 1966080 =
// 1971210. bounded(255) ends at 254, so pure white never comes up. The draws are separate
// statements to fix their order, so a given seed gives the same colour each time.
TColor TManifestationsPage::randomDiseaseColour(QRandomGenerator &generator)
{
    const TColor red = TColor(generator.bounded(255));
    const TColor green = TColor(generator.bounded(255));
    const TColor blue = TColor(generator.bounded(255));
    return red + 256 * green + 65536 * blue;
}

// True only if a row was added; read-only mode, a blank name and a name already in the grid all
// give false.
bool TManifestationsPage::addManifestationText(const QString &text)
{
    if (fReadOnly)
        return false;
    // 1.
    const TDiseaseText disease = splitDiseaseText(text);
    // A blank name names no disease.
    if (disease.name.trimmed().isEmpty())
        return false;
    // 2.
    QTableWidget &grid = *fUi->ManifestationGrid;
    // The comparison is exact, so names that differ in case count as two diseases here.
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, kNameColumn) && grid.item(row, kNameColumn)->text() == disease.name)
            return false;
    // 3. A disease new to the family is in the key from now on, with its codes.
    QString name = disease.name;
    // The lookup may shorten the name, so it gets a copy and the row keeps the full text until
    // apply looks it up again. It also comes before the row is added: if it throws, no row is left
    // behind.
    Manifestations().findByName(
        name, randomDiseaseColour(*QRandomGenerator::global()), 0, true, -1, disease.codes);
    // 4.
    appendRow(disease.name, std::make_unique<TManifestationStatuses>());
    const int row = grid.rowCount() - 1;
    // Said outright: a modifier key last seen held would make the move extend the selection.
    grid.setCurrentCell(row, kStatusColumn, QItemSelectionModel::ClearAndSelect);
    // 5.
    showDetails(row);
    // 6.
    grid.setFocus();
    // A search text is dropped once its hit is taken, which also resets the list by way of
    // searchChanged.
    fUi->SearchEdit->clear();
    if (!fUsingExtDiseaseList)
        hideSearchList();
    // The row stays even when the details dialog is cancelled.
    return true;
}

// Returns texts rather than items, because adding the first one may clear the search list and
// delete its items. The tree can give several texts, a list at most one.
QStringList TManifestationsPage::chosenTexts(QWidget *source) const
{
    QStringList texts;
    if (source == fUi->DiseaseTree) {
        for (const QTreeWidgetItem *item : fUi->DiseaseTree->selectedItems())
            texts << item->text(0);
    } else if (source == fUi->FamilyList || source == fUi->SearchList) {
        const auto *list = static_cast<QListWidget *>(source);
        // An item can remain current after it has been deselected, so both are asked.
        if (const QListWidgetItem *item = list->currentItem(); item && item->isSelected())
            texts << item->text();
    }
    return texts;
}

void TManifestationsPage::addTexts(const QStringList &texts)
{
    for (const QString &text : texts) {
        // Caught per text, so one failure does not end the loop.
        try {
            addManifestationText(text);
        } catch (...) {
            // The writer has reported it; the other texts are still added.
        }
    }
}

// The topmost selected row, or the current row when nothing is selected, which is -1 without a
// current cell. Selected rows 4 to 5 and 2 give 2.
int TManifestationsPage::selectionTop() const
{
    const QTableWidget &grid = *fUi->ManifestationGrid;
    const QList<QTableWidgetSelectionRange> ranges = grid.selectedRanges();
    if (ranges.isEmpty())
        return grid.currentRow();
    int top = ranges.first().topRow();
    for (const QTableWidgetSelectionRange &range : ranges)
        top = std::min(top, range.topRow());
    return top;
}

void TManifestationsPage::moveAboveSelection()
{
    // A row just added as number 3 passes the selection on to row 2; from row 0 there is nowhere
    // to go and it stays.
    const int above = selectionTop() - 1;
    if (above >= 0 && above < rowCount())
        fUi->ManifestationGrid->setCurrentCell(
            above, kStatusColumn, QItemSelectionModel::ClearAndSelect);
}

void TManifestationsPage::addSelected()
{
    if (fReadOnly)
        return;
    // The list the user sees is the one chosen from: the external list, or a search lying over
    // the tree (whose own selection is out of sight then).
    const bool fromList = fUsingExtDiseaseList || !fUi->SearchList->isHidden();
    QWidget *source = fromList ? static_cast<QWidget *>(fUi->SearchList)
                               : static_cast<QWidget *>(fUi->DiseaseTree);
    addTexts(chosenTexts(source));
    moveAboveSelection();
    // isHidden tells whether the widget itself was hidden; isVisible would also be false whenever
    // the page is not on screen.
    if (!fUi->DiseaseTree->isHidden() && fUi->SearchList->isHidden())
        fUi->DiseaseTree->setFocus();
    else
        fUi->SearchList->setFocus();
}

void TManifestationsPage::chooseFrom(QWidget *source)
{
    if (fReadOnly)
        return;
    addTexts(chosenTexts(source));
    moveAboveSelection();
    fUi->ManifestationGrid->setFocus();
}

void TManifestationsPage::dropFrom(QWidget *source)
{
    if (fReadOnly)
        return;
    // A drag from another application has no source widget and comes in as null, which ends here
    // too.
    if (source != fUi->DiseaseTree && source != fUi->FamilyList && source != fUi->SearchList)
        return;
    // Called from an event filter, and Qt does not support exceptions that leave an event handler.
    try {
        chooseFrom(source);
    } catch (...) {
        // A failing drop changes nothing more than it has.
    }
}

void TManifestationsPage::removeSelected()
{
    if (fReadOnly)
        return;
    QTableWidget &grid = *fUi->ManifestationGrid;
    const int top = selectionTop();
    if (top >= 0 && top < grid.rowCount()) {
        // The rows below move up with their details; nothing is written before OK.
        grid.removeRow(top);
        // Row and details go as a pair; otherwise the rows below would show and store their
        // neighbour's details.
        fStatuses.erase(fStatuses.begin() + top);
    }
    grid.setFocus();
}

void TManifestationsPage::showDetails(int row)
{
    TManifestationStatuses *statuses = rowStatus(row);
    if (fReadOnly || !statuses)
        return;
    QTableWidget &grid = *fUi->ManifestationGrid;
    const QTableWidgetItem *name = grid.item(row, kNameColumn);
    // The dialog works directly on the row's details, and the cell's wording follows only when it
    // ends with OK.
    if (fForms.showDiagnosisDetailsForm(name ? name->text() : QString(), *statuses) == mrOk)
        grid.item(row, kStatusColumn)->setText(statuses->statusInWords());
    grid.viewport()->update();
}

bool TManifestationsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUi->ManifestationGrid->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Both drag events derive from QDropEvent, so one cast serves the two cases.
            auto *drag = static_cast<QDropEvent *>(event);
            const QObject *source = drag->source();
            const bool accepted = !fReadOnly
                                  && (source == fUi->DiseaseTree || source == fUi->FamilyList
                                      || source == fUi->SearchList);
            if (accepted)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // The event stops here, so the grid's own drag handling cannot overrule the answer.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            dropFrom(qobject_cast<QWidget *>(drop->source()));
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
        }
    }
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F10) {
        // Besides the viewport handled above, the constructor installs this filter only on the
        // tree and the two lists, so the cast to a widget holds.
        chooseFrom(static_cast<QWidget *>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- OK ----

void TManifestationsPage::apply()
{
    // Works in three passes over the same row numbers: find the disease of each row, delete the
    // diagnoses no row names any more, then store the rest. A row that is skipped keeps the id -1,
    // which the last pass leaves out.
    if (fReadOnly || !fSymbol)
        return;
    TSymbol &sym = *fSymbol;
    TManifestations &key = Manifestations();
    QTableWidget &grid = *fUi->ManifestationGrid;
    // 1. Every row's disease; a name over the key's length is cut, in the cell too.
    std::vector<int> ids(std::size_t(grid.rowCount()), -1);
    for (int row = 0; row < grid.rowCount(); ++row) {
        QTableWidgetItem *cell = grid.item(row, kNameColumn);
        QString name = cell ? cell->text() : QString();
        // A row whose name was typed away names no disease; its diagnosis goes.
        if (name.trimmed().isEmpty() || !rowStatus(row))
            continue;
        const QString typed = name;
        // A name typed into the cell may be new to the key as well; it then comes without codes.
        const int id = key.findByName(
            name, randomDiseaseColour(*QRandomGenerator::global()), 0, true, -1, QString());
        if (name != typed)
            cell->setText(name);
        // A disease no one had any more is hidden in the key; having it again shows it again.
        if (TManifestation *disease = key.getManifestation(id))
            disease->setVisible(true);
        ids[std::size_t(row)] = id;
    }
    // 2. From the last to the first, so that the positions still to visit do not move.
    for (int i = sym.numManifestations() - 1; i >= 0; --i) {
        // With diagnoses 5, 8 and 9 and only 8 left in the grid, i = 2 drops 9, i = 1 keeps 8 and
        // i = 0 drops 5. The id is read now because it is still needed after the diagnosis is
        // gone.
        const int id = sym.getManifestation(i)->ID();
        // A diagnosis of a disease the key does not know had no name to show: the grid cannot
        // have meant to drop it.
        if (!key.getManifestation(id) || std::find(ids.begin(), ids.end(), id) != ids.end())
            continue;
        // The writer is told the position, so it must run while the diagnosis still stands there.
        // If it throws, the individual in memory still has the diagnosis.
        if (fPedigree)
            pedigreeWriter().deleteIndManifestation(*fPedigree, i, sym);
        sym.deleteManifestation(i);
        if (fPedigree)
            fPedigree->checkManifestation(id);
    }
    // 3.
    for (int row = 0; row < grid.rowCount(); ++row) {
        const int id = ids[std::size_t(row)];
        if (id < 0)
            continue;
        // Both are filled in by addManifestation: where the diagnosis stands, and whether anything
        // has to be saved.
        int index = -1;
        bool changed = false;
        sym.addManifestation(id, *fStatuses[std::size_t(row)], index, changed, -1, -1);
        // Unchanged diagnoses cause no write, and without a family only the individual in memory
        // is updated.
        if (changed && fPedigree)
            pedigreeWriter().saveIndividualManifestation(*fPedigree, sym, index, nullptr);
        // Released once stored, so from here on rowStatus gives null for this row.
        fStatuses[std::size_t(row)].reset();
    }
}
