/*
 * Runs the dialog that pairs spreadsheet columns with fields by dragging an entry of one list onto
 * an entry of the other. A drop, or a header that names a field, ends in makePair, which moves
 * both entries out of their lists into the pair tree; deletePair moves them back. The headers must
 * be set before FormShow, which fills the lists and applies the stored pairs, and the form is run
 * after that. OKBtnClick copies the state of the widgets into plain members, and TFieldListDialog
 * passes those to the settings only if the dialog ended with mrOk.
 */
#include "plugins/spreadsheet/forms/uGetFieldList.h"

#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uGetFieldList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

using namespace spreadsheet;

namespace {

// Holds the zero-based column index of a ColumnLB entry. Row numbers can't serve for this, since
// they shift as entries are paired and removed.
constexpr int kColumnRole = Qt::UserRole;

/** A column's entry in ColumnLB: its letters in two places, an arrow and its header text. */
QString columnEntry(int column, const QString &header)
{
    // A one-letter column is padded with a blank, so the arrow comes third and lettersOfEntry can
    // read the letters back from the first two characters.
    return columnLetters(column).leftJustified(2, u' ') + QStringLiteral("→") + header;
}

const QString kNoEffect = QStringLiteral("Read, but changes nothing in the family.");

/** A field without effect shows grey and slanted wherever it is listed, with the reason. */
QFont markedFont(QFont font, const QString &field)
{
    font.setItalic(fieldsWithoutEffect().contains(field));
    return font;
}

// The item must already be in a list, because the grey is taken from that list's palette.
void markField(QListWidgetItem *item)
{
    if (!fieldsWithoutEffect().contains(item->text()))
        return;
    item->setFont(markedFont(item->font(), item->text()));
    item->setForeground(item->listWidget()->palette().brush(QPalette::Disabled, QPalette::Text));
    item->setToolTip(kNoEffect);
}

/** The column letters of a ColumnLB entry: its first two characters without blanks. */
QString lettersOfEntry(const QListWidgetItem *item)
{
    return item->text().left(2).remove(u' ');
}

} // namespace

// ---- TFieldListBox ----

TFieldListBox::TFieldListBox(QWidget *parent)
    : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // With a copy action the view doesn't remove the dragged row itself after the drop; makePair
    // deletes both entries.
    setDefaultDropAction(Qt::CopyAction);
}

QString TFieldListBox::mimeType()
{
    return QStringLiteral("application/x-lineacor-field-list-entry");
}

QStringList TFieldListBox::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *TFieldListBox::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The data is the list's object name and the row, parted by a line break. Only the first item
    // is carried, as a drop makes one pair.
    data->setData(mimeType(),
                  (objectName() + u'\n' + QString::number(row(items.constFirst()))).toUtf8());
    return data;
}

// Gives the dragged row, or -1 unless the data has exactly two parts, the second is a number and
// the first names the list in acceptsFrom. A drag that starts and ends in the same list is refused
// this way.
int TFieldListBox::sourceRow(const QMimeData *data) const
{
    if (!data || !data->hasFormat(mimeType()))
        return -1;
    const QStringList parts = QString::fromUtf8(data->data(mimeType())).split(u'\n');
    bool ok = false;
    const int row = parts.size() == 2 ? parts.at(1).toInt(&ok) : -1;
    return ok && parts.at(0) == acceptsFrom ? row : -1;
}

void TFieldListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (sourceRow(event->mimeData()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFieldListBox::dragMoveEvent(QDragMoveEvent *event)
{
    // Unlike on entering, an entry must lie under the pointer here, since a pair needs a target;
    // over the empty part of the list the drop is refused.
    if (sourceRow(event->mimeData()) >= 0 && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFieldListBox::dropEvent(QDropEvent *event)
{
    const int from = sourceRow(event->mimeData());
    QListWidgetItem *target = itemAt(event->position().toPoint());
    if (from < 0 || !target) {
        event->ignore();
        return;
    }
    // The lists keep their entries themselves: the drop only makes a pair.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The handler may delete the target entry, so target must not be used after this call.
    if (onDrop)
        onDrop(row(target), from);
}

// ---- TGetFieldListForm ----

TGetFieldListForm::TGetFieldListForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TGetFieldListForm>())
{
    fUi->setupUi(this);
    // The accepted source is known by its object name, so this has to follow setupUi, which
    // creates the lists.
    fUi->ColumnLB->acceptsFrom = fUi->FieldLB->objectName();
    fUi->FieldLB->acceptsFrom = fUi->ColumnLB->objectName();
    fUi->FieldLB->setSortingEnabled(true);
    fUi->NoEffectLabel->setText(
        QStringLiteral("Fields in grey (%1) are read but change nothing in the family; a date of "
                       "death marks a person as dead.")
            .arg(fieldsWithoutEffect().join(QStringLiteral(", "))));
    // The dropping list reports its own row first, so the two handlers order the arguments
    // differently to give makePair the column row first.
    fUi->ColumnLB->onDrop = [this](int columnRow, int fieldRow) { makePair(columnRow, fieldRow); };
    fUi->FieldLB->onDrop = [this](int fieldRow, int columnRow) { makePair(columnRow, fieldRow); };
    connect(
        fUi->ColumnLB, &QListWidget::currentRowChanged, this, [this](int row) { ColumnIdx = row; });
    connect(
        fUi->FieldLB, &QListWidget::currentRowChanged, this, [this](int row) { FieldIdx = row; });
    QTreeWidget *pairs = fUi->ColumnFieldLB;
    pairs->setColumnCount(2);
    pairs->setColumnWidth(0, 48);
    pairs->setColumnWidth(1, 128);
    pairs->setHeaderHidden(true);
    pairs->setRootIsDecorated(false);
    pairs->setSortingEnabled(true);
    pairs->sortByColumn(1, Qt::AscendingOrder);
    pairs->installEventFilter(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defined here because unique_ptr can only destroy a complete type, and the generated form class
// is included in this file.
TGetFieldListForm::~TGetFieldListForm() = default;

TFieldListBox *TGetFieldListForm::ColumnLB() const
{
    return fUi->ColumnLB;
}

TFieldListBox *TGetFieldListForm::FieldLB() const
{
    return fUi->FieldLB;
}

QTreeWidget *TGetFieldListForm::ColumnFieldLB() const
{
    return fUi->ColumnFieldLB;
}

QCheckBox *TGetFieldListForm::HeaderCB() const
{
    return fUi->HeaderCB;
}

QLineEdit *TGetFieldListForm::DateformatEB() const
{
    return fUi->DateformatEB;
}

QLineEdit *TGetFieldListForm::SexStringEB() const
{
    return fUi->SexStringEB;
}

// Clears all three lists first, so it can be called again. Stored pairs are applied before the
// header names and so win over them: their columns and fields have left the lists by the time
// assignNamedColumns looks for free ones.
void TGetFieldListForm::FormShow(const TExcelSettings &settings)
{
    fUi->ColumnLB->clear();
    fUi->FieldLB->clear();
    fUi->ColumnFieldLB->clear();
    for (int i = 0; i < headerText.size(); ++i) {
        auto *item = new QListWidgetItem(columnEntry(i, headerText.at(i)), fUi->ColumnLB);
        item->setData(kColumnRole, i);
    }
    fUi->FieldLB->addItems(fieldNames());
    for (int row = 0; row < fUi->FieldLB->count(); ++row)
        markField(fUi->FieldLB->item(row));
    fUi->DateformatEB->setText(settings.dateFormat);
    fUi->HeaderCB->setChecked(settings.header);
    fUi->SexStringEB->setText(settings.female);

    const TStoredPairs stored = readMatches(settings.matches);
    for (const TPair &pair : stored.pairs) {
        // The pair is shown even if this spreadsheet lacks the column; then there is just no entry
        // to take out of ColumnLB.
        addPair(pair.column, pair.field);
        // Deleting a list item also takes it out of its list.
        for (QListWidgetItem *field : fUi->FieldLB->findItems(pair.field, Qt::MatchExactly))
            delete field;
        for (int row = 0; row < fUi->ColumnLB->count(); ++row)
            if (lettersOfEntry(fUi->ColumnLB->item(row)) == pair.column) {
                // takeItem hands the entry over to the caller, who has to delete it. The loop ends
                // here, as the rows behind have moved up.
                delete fUi->ColumnLB->takeItem(row);
                break;
            }
    }
    if (stored.dropped > 0)
        showMessageDialog(kSection,
                          QStringLiteral("Some stored column assignments were left out."),
                          QStringLiteral("Only the columns A to AP, each given once with one of "
                                         "the fields, can be assigned. Assign the missing "
                                         "fields again."),
                          cbOK,
                          0,
                          tiWarning);
    assignNamedColumns();
    // Clearing and deleting entries can change the current row, and the connected handlers then
    // write these members, so the reset comes last.
    ColumnIdx = -1;
    FieldIdx = -1;
}

void TGetFieldListForm::assignNamedColumns()
{
    // A column headed with a field's name is given that field; the user can still take the pair
    // apart and assign the column otherwise. Such a first row holds headers, not an individual.
    bool assigned = false;
    int row = 0;
    while (row < fUi->ColumnLB->count()) {
        const int column = fUi->ColumnLB->item(row)->data(kColumnRole).toInt();
        // Columns beyond the limit are passed over here; otherwise makePair would show its warning
        // for them while the dialog is being filled.
        const QString field =
            column < kMapColumns ? fieldOfHeader(headerText.value(column)) : QString();
        const QList<QListWidgetItem *> free =
            field.isEmpty() ? QList<QListWidgetItem *>()
                            : fUi->FieldLB->findItems(field, Qt::MatchExactly);
        // A successful pair removes this row and the next column moves into its place, so row only
        // advances when nothing was paired. If two columns carry the same field name, the first
        // gets the field and the second stays in the list.
        if (!free.isEmpty() && makePair(row, fUi->FieldLB->row(free.constFirst())))
            assigned = true;
        else
            ++row;
    }
    if (assigned)
        fUi->HeaderCB->setChecked(true);
}

// Returns true only if the pair was made; on false both lists are unchanged. Both row numbers are
// stale after a success.
bool TGetFieldListForm::makePair(int columnRow, int fieldRow)
{
    QListWidgetItem *column = fUi->ColumnLB->item(columnRow);
    QListWidgetItem *field = fUi->FieldLB->item(fieldRow);
    if (!column || !field)
        return false;
    const QString letters = lettersOfEntry(column);
    if (column->data(kColumnRole).toInt() >= kMapColumns) {
        showMessageDialog(kSection,
                          QStringLiteral("Column %1 cannot be assigned.").arg(letters),
                          QStringLiteral("Only the columns A to AP can be read into fields."),
                          cbOK,
                          0,
                          tiWarning);
        return false;
    }
    // Both texts are read before the entries holding them are deleted.
    addPair(letters, field->text());
    delete fUi->FieldLB->takeItem(fieldRow);
    delete fUi->ColumnLB->takeItem(columnRow);
    return true;
}

void TGetFieldListForm::addPair(const QString &column, const QString &field)
{
    auto *item = new QTreeWidgetItem(fUi->ColumnFieldLB, {column, field});
    if (fieldsWithoutEffect().contains(field)) {
        item->setFont(1, markedFont(item->font(1), field));
        item->setForeground(
            1, fUi->ColumnFieldLB->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(1, kNoEffect);
    }
    // The tree is kept in field order, so a new pair can shift the rows of the others; don't hold
    // a row number across this call.
    fUi->ColumnFieldLB->sortByColumn(1, Qt::AscendingOrder);
}

void TGetFieldListForm::restoreColumn(int column)
{
    if (column < 0 || column >= headerText.size())
        return; // a stored pair of a column this file does not offer
    // Finds the first entry with an equal or higher column index, so the list stays in spreadsheet
    // order. With A, B and E listed, C (index 2) passes A and B and is inserted at row 2, before
    // E.
    int row = 0;
    while (row < fUi->ColumnLB->count()
           && fUi->ColumnLB->item(row)->data(kColumnRole).toInt() < column)
        ++row;
    auto *item = new QListWidgetItem(columnEntry(column, headerText.at(column)));
    item->setData(kColumnRole, column);
    fUi->ColumnLB->insertItem(row, item);
}

void TGetFieldListForm::deletePair(int row)
{
    QTreeWidgetItem *pair = fUi->ColumnFieldLB->topLevelItem(row);
    if (!pair)
        return;
    restoreColumn(columnIndex(pair->text(0)));
    // Created inside FieldLB, which sorts it into place and gives markField the palette it needs.
    auto *field = new QListWidgetItem(pair->text(1), fUi->FieldLB);
    markField(field);
    // Deleted last, since both of its texts are needed to restore the entries.
    delete fUi->ColumnFieldLB->takeTopLevelItem(row);
}

QList<TPair> TGetFieldListForm::pairs() const
{
    QList<TPair> list;
    for (int row = 0; row < fUi->ColumnFieldLB->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = fUi->ColumnFieldLB->topLevelItem(row);
        list.append({item->text(0), item->text(1)});
    }
    return list;
}

void TGetFieldListForm::OKBtnClick()
{
    const QList<TPair> list = pairs();
    listboxItems = matchesText(list);
    // Finds the rightmost assigned column by index: pairs for B and F give 5, hence "F". The pairs
    // come in field order, so the last one in the list needn't be the rightmost.
    int last = -1;
    for (const TPair &pair : list)
        last = std::max(last, columnIndex(pair.column));
    lastCol = columnLetters(last);
    firstRowHeader = fUi->HeaderCB->isChecked();
    dateFormat = fUi->DateformatEB->text();
    femaleString = fUi->SexStringEB->text();
    done(mrOk);
}

void TGetFieldListForm::HelpBtnClick()
{
    showMessageDialog(windowTitle(),
                      fUi->InstructionLabel->text(),
                      fUi->StepsLabel->text(),
                      cbOK,
                      0,
                      tiInformation);
}

bool TGetFieldListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fUi->ColumnFieldLB && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The tree holds top-level items only, so the row of the index is the row deletePair
        // expects.
        const QModelIndex current = fUi->ColumnFieldLB->currentIndex();
        if (current.isValid())
            deletePair(current.row());
        // The Delete key is consumed even when no pair is current.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TFieldListDialog ----

bool TFieldListDialog::assignColumns(const QStringList &headerText, TExcelSettings &settings)
{
    TGetFieldListForm form;
    form.headerText = headerText;
    form.FormShow(settings);
    // On any other result the caller's settings keep their old values, since they are written only
    // below.
    if (presenter().execModal(form) != mrOk)
        return false;
    settings.matches = form.listboxItems;
    settings.header = form.firstRowHeader;
    settings.dateFormat = form.dateFormat;
    settings.female = form.femaleString;
    return true;
}
