/*
 * Shows one individual's symbol marks in a grid and carries changes back to the individual and the
 * database. showIndividual() has to come first: it sets the symbol and family that adding,
 * removing and saving work on, and fills the list and the grid. Adding and removing write at once
 * through pedigreeWriter(), while an edited age or check box sets a flag in the row's hidden
 * colChanged cell, which save() later looks for. The grid reports the page's own changes just as
 * it does the user's, so fLoading is raised around them to keep cellChanged() from counting them.
 */
#include "dataentry/forms/uSymbolsPage.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "ui_uSymbolsPage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <exception>

namespace {

/** A new row's ages, which read as no age. */
const QString kNoAgeText = QStringLiteral("-1");
// Texts of the hidden colChanged cell; save() writes a row when its cell equals kChanged and
// passes over it otherwise.
const QString kChanged = QStringLiteral("1");
const QString kUnchanged = QStringLiteral("0");
/** The age text a cell last held that reads, to go back to when a typed one does not. */
constexpr int kAcceptedTextRole = Qt::UserRole;

bool isAgeColumn(int column)
{
    return column == TSymbolsPage::colAge1 || column == TSymbolsPage::colAge2;
}

// Cells of these columns hold a check state instead of a typed text, so making them editable takes
// ItemIsUserCheckable where an age cell takes ItemIsEditable.
bool isCheckColumn(int column)
{
    return column == TSymbolsPage::colConfirmed1 || column == TSymbolsPage::colConfirmed2;
}

} // namespace

TSymbolsPage::TSymbolsPage(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TSymbolsPage>())
{
    fUi->setupUi(this);
    QTableWidget &grid = *fUi->SymbolGrid;
    grid.setColumnCount(kColumnCount);
    grid.setHorizontalHeaderLabels({QStringLiteral("Symbol"),
                                    QStringLiteral("Age1"),
                                    QStringLiteral("Conf"),
                                    QStringLiteral("Age2"),
                                    QStringLiteral("Conf"),
                                    QString(),
                                    QString()});
    // The mark and the change flag are the page's own bookkeeping.
    grid.setColumnHidden(colMark, true);
    grid.setColumnHidden(colChanged, true);
    // Sets the mode of all sections at once, so it has to come before the Stretch of the symbol
    // column, which it would otherwise overwrite.
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid.horizontalHeader()->setSectionResizeMode(colSymbol, QHeaderView::Stretch);
    // An item view receives drag and drop events on its viewport, so both the permission to drop
    // and the event filter belong there and not on the grid itself.
    grid.viewport()->setAcceptDrops(true);
    grid.viewport()->installEventFilter(this);
    fUi->SymbolList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A tree stretches its last section by default; switched off, the spare width goes to the
    // meaning in column 0 and the number column stays narrow.
    fUi->SymbolList->header()->setStretchLastSection(false);

    connect(fUi->AddSymbolBtn, &QPushButton::clicked, this, &TSymbolsPage::addChosenMark);
    connect(fUi->RemoveSymbolBtn, &QPushButton::clicked, this, &TSymbolsPage::removeSelectedMark);
    connect(fUi->SymbolList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // addChosenMark() works from the list's current item, so the entry that was double-clicked
        // is made current first.
        fUi->SymbolList->setCurrentItem(item);
        addChosenMark();
    });
    connect(&grid, &QTableWidget::itemChanged, this, &TSymbolsPage::cellChanged);
}

TSymbolsPage::~TSymbolsPage() = default;

QTableWidget *TSymbolsPage::grid() const
{
    return fUi->SymbolGrid;
}

QTreeWidget *TSymbolsPage::markList() const
{
    return fUi->SymbolList;
}

void TSymbolsPage::setReadOnly(bool readOnly)
{
    fReadOnly = readOnly;
    fUi->AddSymbolBtn->setEnabled(!readOnly);
    fUi->RemoveSymbolBtn->setEnabled(!readOnly);
    fUi->SymbolGrid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                              : QAbstractItemView::DoubleClicked
                                                    | QAbstractItemView::EditKeyPressed
                                                    | QAbstractItemView::AnyKeyPressed);
    // NoEditTriggers stops the text editors but not a click on a check box, so the flags of the
    // cells already in the grid are changed as well. Rows appended later take theirs from
    // fReadOnly in appendRow().
    for (int row = 0; row < fUi->SymbolGrid->rowCount(); ++row)
        for (int column : {colAge1, colConfirmed1, colAge2, colConfirmed2})
            if (QTableWidgetItem *item = fUi->SymbolGrid->item(row, column))
                item->setFlags(readOnly
                                   ? item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable)
                                   : item->flags()
                                         | (isCheckColumn(column) ? Qt::ItemIsUserCheckable
                                                                  : Qt::ItemIsEditable));
}

// With a family the meaning comes from that family, otherwise from the general table
// symbolMeanings(). In the general table a number below 0 or past the end gives an empty text
// instead of reading outside it.
QString TSymbolsPage::meaningOf(int mark) const
{
    if (fPedigree)
        return fPedigree->symbolMeaning(mark);
    const TSymbolMeanings &meanings = symbolMeanings();
    return mark >= 0 && mark < int(meanings.size()) ? meanings[std::size_t(mark)] : QString();
}

// The address of `sym` is kept, not a copy, so the individual has to stay alive for as long as the
// page can add, remove or save. Calling it again for another individual drops the rows of the
// former one, including edits that save() has not written.
void TSymbolsPage::showIndividual(TSymbol &sym, TPedigree *pedigree)
{
    fSymbol = &sym;
    fPedigree = pedigree;
    fLoading = true;
    // 1.
    if (TPedigreeDataModule *module = PedigreeDataModule())
        module->readSymbolAssociations();
    // Removes the rows but keeps the columns and their headings from the constructor, which
    // QTableWidget::clear() would take away too.
    fUi->SymbolGrid->setRowCount(0);
    fUi->SymbolList->clear();
    // 2, 3.
    const auto &tags = symbolAnalysisTags();
    const TSymbolSets marks = sym.SymbolSet();
    for (int m = 0; m < enumCount<eSymbolTypes>; ++m) {
        // A tag of 0 keeps the mark out of the list and the grid even when the individual carries
        // it. It stays in the individual's set all the same, because adding and removing change a
        // single mark of that set.
        if (tags[std::size_t(m)] == 0)
            continue;
        const QString meaning = meaningOf(m);
        auto *entry = new QTreeWidgetItem(fUi->SymbolList, {meaning, QString::number(m)});
        entry->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The number is also kept as data of column 0, where addChosenMark() reads it without
        // parsing the text shown.
        entry->setData(0, Qt::UserRole, m);
        if (!marks.contains(eSymbolTypes(m)))
            continue;
        // These rows start as unchanged, so save() leaves their stored records alone until a cell
        // is edited.
        const TSymDiagnosis record = sym.getSymbolDiagnoses(eSymbolTypes(m));
        appendRow(meaning,
                  ageToText(record.AgeOfOnset1),
                  record.Confirmed1,
                  ageToText(record.AgeOfOnset2),
                  record.Confirmed2,
                  m,
                  false);
    }
    fLoading = false;
}

void TSymbolsPage::appendRow(const QString &meaning,
                             const QString &age1,
                             bool confirmed1,
                             const QString &age2,
                             bool confirmed2,
                             int mark,
                             bool changed)
{
    // The former state is put back at the end instead of plain false: showIndividual() calls this
    // with loading already on and goes on filling, while addMark() calls it with loading off.
    const bool wasLoading = fLoading;
    fLoading = true;
    QTableWidget &grid = *fUi->SymbolGrid;
    const int row = grid.rowCount();
    grid.insertRow(row);
    const auto fixed = [&](int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, column, item);
    };
    // The text is stored a second time under kAcceptedTextRole, so the first edit already has a
    // value to fall back to.
    const auto age = [&](int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setData(kAcceptedTextRole, text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (fReadOnly ? Qt::NoItemFlags : Qt::ItemIsEditable));
        grid.setItem(row, column, item);
    };
    const auto check = [&](int column, bool checked) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (fReadOnly ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        grid.setItem(row, column, item);
    };
    fixed(colSymbol, meaning);
    age(colAge1, age1);
    check(colConfirmed1, confirmed1);
    age(colAge2, age2);
    check(colConfirmed2, confirmed2);
    // Kept as text; removeSelectedMark() and save() turn it back into a mark with toInt(), so it
    // has to remain a plain number.
    fixed(colMark, QString::number(mark));
    fixed(colChanged, changed ? kChanged : kUnchanged);
    fLoading = wasLoading;
}

// Runs for each change of a cell. fLoading is raised during the work because setData() and
// setText() below report a change themselves and would lead back here. Example: a cell holds "-1"
// and is given a text that checkAgeText() refuses; it shows "-1" again and the row's flag stays as
// it was, so a row edited earlier is still written by save().
void TSymbolsPage::cellChanged(QTableWidgetItem *item)
{
    if (fLoading || !item)
        return;
    const int column = item->column();
    if (!isAgeColumn(column) && !isCheckColumn(column))
        return;
    fLoading = true;
    bool changed = true;
    if (isAgeColumn(column)) {
        // A typed age that does not read is told and goes back to what the cell held.
        const QString text = item->text().trimmed();
        // The text for no age is accepted before checkAgeText() is asked, so a cell can be set
        // back to it without a message.
        if (text == kNoAgeText || checkAgeText(text)) {
            item->setData(kAcceptedTextRole, item->text());
        } else {
            item->setText(item->data(kAcceptedTextRole).toString());
            changed = false;
        }
    }
    QTableWidgetItem *flag = fUi->SymbolGrid->item(item->row(), colChanged);
    if (changed && flag)
        flag->setText(kChanged);
    fLoading = false;
}

void TSymbolsPage::writeSymbolSet()
{
    // The form is told before the write, so it counts the set as changed even when the write
    // throws. Without a family nothing is written here and this call is all that happens.
    if (fSymbolSetChanged)
        fSymbolSetChanged();
    if (fPedigree)
        pedigreeWriter().saveIndDetail(setSymInfo{siSymSet}, *fSymbol, *fPedigree);
}

// Writes the mark's own record first and the individual's set second. A failure of the first
// undoes the change in memory and adds no row; a failure of the second still leaves the mark
// added. Marks are compared by meaning, so of two marks with the same meaning just one can be
// listed.
bool TSymbolsPage::addMark(eSymbolTypes mark)
{
    if (fReadOnly || !fSymbol)
        return false;
    QTableWidget &grid = *fUi->SymbolGrid;
    // 1.
    const QString meaning = meaningOf(mark);
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.item(row, colSymbol) && grid.item(row, colSymbol)->text() == meaning)
            return false;
    // 2. The stored row starts as the new grid row shows it: no ages, nothing confirmed.
    TSymDiagnosis record = fSymbol->getSymbolDiagnoses(mark);
    // Kept so that a failed write can put the individual back to what it held before the call.
    const TSymDiagnosis former = record;
    record.AgeOfOnset1 = record.AgeOfOnset2 = 0;
    record.Confirmed1 = record.Confirmed2 = false;
    fSymbol->setSymbolDiagnoses(mark, record);
    try {
        pedigreeWriter().saveIndividualSymbolDetail(*fSymbol, mark, nullptr);
    } catch (const std::exception &) {
        // The database has told the user; the mark is not added.
        fSymbol->setSymbolDiagnoses(mark, former);
        return false;
    }
    TSymbolSets marks = fSymbol->SymbolSet();
    marks.include(mark);
    fSymbol->setSymbolSet(marks);
    try {
        writeSymbolSet();
    } catch (const std::exception &) {
        // Told already; the mark's own row is written, and the set goes with the form's close.
    }
    // 3.
    appendRow(meaning, kNoAgeText, false, kNoAgeText, false, int(mark), true);
    // The new row is the last one. It is made current first, because stepAboveSelection() starts
    // from the selection. It was appended as changed, so save() writes it again with whatever ages
    // were typed meanwhile.
    const int row = grid.rowCount() - 1;
    grid.setCurrentCell(row, colAge1);
    grid.setFocus();
    // 4.
    stepAboveSelection();
    return true;
}

int TSymbolsPage::topSelectedRow() const
{
    const QTableWidget &grid = *fUi->SymbolGrid;
    const QList<QTableWidgetSelectionRange> ranges = grid.selectedRanges();
    // A grid without a selection can still have a current cell, which then decides; currentRow()
    // is -1 when there is none either.
    return ranges.isEmpty() ? grid.currentRow() : ranges.first().topRow();
}

// With rows 0 to 2 and a new mark in row 3, the current cell ends in row 2. The first mark of an
// empty grid is row 0, has no row above it and stays current.
void TSymbolsPage::stepAboveSelection()
{
    QTableWidget &grid = *fUi->SymbolGrid;
    const int top = topSelectedRow();
    if (top - 1 >= 0)
        grid.setCurrentCell(top - 1, colAge1);
}

void TSymbolsPage::addChosenMark()
{
    const QTreeWidgetItem *entry = fUi->SymbolList->currentItem();
    if (!entry || fReadOnly)
        return;
    addMark(eSymbolTypes(entry->data(0, Qt::UserRole).toInt()));
}

// The database goes first: when the deletion throws, the individual's set and the grid are still
// untouched. A failure to write the set afterwards does not bring the row back.
void TSymbolsPage::removeSelectedMark()
{
    if (fReadOnly || !fSymbol)
        return;
    QTableWidget &grid = *fUi->SymbolGrid;
    const int top = topSelectedRow();
    if (top < 0 || top >= grid.rowCount() || !grid.item(top, colMark))
        return;
    const auto mark = eSymbolTypes(grid.item(top, colMark)->text().toInt());
    // 1.
    try {
        pedigreeWriter().deleteIndividualSymbol(*fSymbol, mark);
    } catch (const std::exception &) {
        // The database has told the user; the mark stays.
        return;
    }
    // 2.
    TSymbolSets marks = fSymbol->SymbolSet();
    marks.exclude(mark);
    fSymbol->setSymbolSet(marks);
    try {
        writeSymbolSet();
    } catch (const std::exception &) {
        // Told already; the set goes with the form's close.
    }
    // 3. The rows below move up whole: texts, check boxes and change flags.
    fLoading = true;
    // save() goes by the rows of the grid, so edits waiting in this row are dropped with it and
    // cannot write the deleted mark again.
    grid.removeRow(top);
    fLoading = false;
    // 4.
    grid.setFocus();
}

// Goes through the grid and writes the rows whose flag is set, each on its own, so one failure
// does not stop the rest. The flags are not reset, so a second call writes the same rows again.
void TSymbolsPage::save()
{
    if (fReadOnly || !fSymbol)
        return;
    const QTableWidget &grid = *fUi->SymbolGrid;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto text = [&](int column) {
            const QTableWidgetItem *item = grid.item(row, column);
            return item ? item->text() : QString();
        };
        const auto checked = [&](int column) {
            const QTableWidgetItem *item = grid.item(row, column);
            return item && item->checkState() == Qt::Checked;
        };
        if (text(colChanged) != kChanged)
            continue;
        // 1-3.
        const auto mark = eSymbolTypes(text(colMark).toInt());
        // Starting from the individual's record keeps whatever it holds besides the two ages and
        // confirmations that the grid shows.
        TSymDiagnosis record = fSymbol->getSymbolDiagnoses(mark);
        record.AgeOfOnset1 = textToAgeCode(text(colAge1));
        record.AgeOfOnset2 = textToAgeCode(text(colAge2));
        record.Confirmed1 = checked(colConfirmed1);
        record.Confirmed2 = checked(colConfirmed2);
        fSymbol->setSymbolDiagnoses(mark, record);
        try {
            pedigreeWriter().saveIndividualSymbolDetail(*fSymbol, mark, nullptr);
        } catch (const std::exception &) {
            // Told already; the other rows are still written.
        }
    }
}

bool TSymbolsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != fUi->SymbolGrid->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only the mark list's entries are taken.
        auto *drag = static_cast<QDropEvent *>(event);
        // source() is null for a drag from another program, so such a drag is refused as well.
        if (!fReadOnly && drag->source() == fUi->SymbolList)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!fReadOnly && drop->source() == fUi->SymbolList) {
            drop->acceptProposedAction();
            try {
                // The mark is the list's current entry; the data carried by the drop is not read.
                addChosenMark();
            } catch (...) {
                // Whatever goes wrong in a drop is dropped with it.
            }
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
