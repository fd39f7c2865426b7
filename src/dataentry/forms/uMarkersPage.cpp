/*
 * Keeps one query model over an individual's allele records and a list of the markers that the
 * grid does not hold yet. Choosing an entry opens the grid's query and then fills the list by
 * leaving out the names found in the grid, so the grid has to be opened first. Adding, pasting,
 * swapping and removing write through the database source, then reopen the query and rebuild the
 * list, so both show what is stored even after a failed write. The chosen entry is also kept in
 * the settings, from which the next showing of the page chooses it again.
 */
#include "dataentry/forms/uMarkersPage.h"

#include "database/uBoundQueryModel.h"
#include "database/uChromosomeEntries.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/uIndMarkersPage.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uMessageDialog.h"
#include "ui_uMarkersPage.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kMarkerName = QStringLiteral("MarkerName");
const QString kMarkerID = QStringLiteral("MarkerID");
const QString kIndividualID = QStringLiteral("IndividualID");
const QString kPasteButton = QStringLiteral("&Paste...");
// Each list item carries its marker's id under this role, so additions work from ids while the
// list shows names.
constexpr int kMarkerIDRole = Qt::UserRole;

/** A button's caption as it reads on screen: without the mnemonic's "&". */
QString shownCaption(QString caption)
{
    // Removes every "&", so "&Paste..." reads "Paste...".
    return caption.remove(QLatin1Char('&'));
}

void showPasteError(const QString &text)
{
    showMessageDialog(indmarkers::kPasteTitle, text, QString(), cbCancel, 0, tiError);
}

} // namespace

TMarkersPage::TMarkersPage(QWidget *parent)
    : QWidget(parent)
    , fUi(std::make_unique<Ui::TMarkersPage>())
{
    fUi->setupUi(this);
    // The note quotes kPasteButton and not the button's own text, so a change of the button's
    // caption has to be made in the constant too.
    fUi->ChromosomeNoteLabel->setText(
        QStringLiteral("Select a chromosome from the drop down list. Records can be added from "
                       "the clipboard using the \"")
        + shownCaption(kPasteButton) + QStringLiteral("\" button."));
    fUi->NotSavedLabel->hide();
    fUi->MarkersGrid->installEventFilter(this);
    fUi->MarkersGrid->horizontalHeader()->setStretchLastSection(true);
    fUi->MarkersGrid->horizontalHeader()->setMinimumSectionSize(40);

    // The activated signal comes only from a user's choice. Code that sets the index, as showPage
    // does, has to call chooseEntry itself.
    connect(fUi->ChromosomeCB, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseEntry(fUi->ChromosomeCB->itemText(index));
    });
    connect(fUi->AddBtn, &QPushButton::clicked, this, &TMarkersPage::addSelected);
    connect(fUi->AddAllBtn, &QPushButton::clicked, this, &TMarkersPage::addAll);
    connect(fUi->PasteBtn, &QPushButton::clicked, this, &TMarkersPage::paste);
    connect(fUi->SwapBtn, &QPushButton::clicked, this, &TMarkersPage::swapAlleles);
    connect(fUi->RemoveBtn, &QPushButton::clicked, this, &TMarkersPage::removeRecord);
}

// Defined here because the unique_ptr needs the complete Ui::TMarkersPage to delete it, and the
// header only declares that class.
TMarkersPage::~TMarkersPage() = default;

QComboBox *TMarkersPage::chromosomeList() const
{
    return fUi->ChromosomeCB;
}

QTableView *TMarkersPage::grid() const
{
    return fUi->MarkersGrid;
}

QListWidget *TMarkersPage::markersList() const
{
    return fUi->MarkersList;
}

QLabel *TMarkersPage::heading() const
{
    return fUi->GridHeadingLabel;
}

QLabel *TMarkersPage::notSavedNote() const
{
    return fUi->NotSavedLabel;
}

// Null when no button below the page has this object name.
QPushButton *TMarkersPage::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// Looked up at each call and possibly null. canWrite and prepareModel test for that, and the
// writing methods rely on one of them having passed.
TPedigreeDBSource *TMarkersPage::source() const
{
    return fSource ? fSource : libraryDBSource();
}

bool TMarkersPage::canWrite() const
{
    TPedigreeDBSource *db = source();
    return !fReadOnly && !fIndividualID.isEmpty() && db && !db->readOnlyUser();
}

// Returns false without a connection and leaves an existing model alone. A model belongs to one
// connection, so a changed connection gets a new model with its columns, target and writer set up
// again.
bool TMarkersPage::prepareModel()
{
    TPedigreeDBSource *db = source();
    TDataConnection *connection = db ? db->pedigreeConnection() : nullptr;
    if (!connection)
        return false;
    if (!fModel || connection != fConnection) {
        delete fModel;
        fConnection = connection;
        fModel = new TBoundQueryModel(*connection, this);
        std::vector<TBoundQueryModel::TColumn> columns;
        columns.push_back({kMarkerName, QString(), false});
        for (int a = 1; a <= 4; ++a)
            columns.push_back({QStringLiteral("Allele") + QString::number(a),
                               QString(),
                               true,
                               TBoundQueryModel::eValueKind::vkWholeNumber,
                               QString(),
                               Qt::AlignRight | Qt::AlignVCenter});
        fModel->setColumns(std::move(columns));
        // The two key fields are not grid columns, yet currentField and refresh read them by name,
        // so the grid's queries must deliver them.
        fModel->setTarget(QStringLiteral("IndAlleles"), {kIndividualID, kMarkerID});
        fModel->setMessageTitle(QStringLiteral("Editing marker data"));
        // A typed allele is written as the page's other changes are: through the source, which
        // confirms the family's lock, writes into its check-point and reports a failure once.
        fModel->setCellWriter([this](const QString &sql, const QVariantList &values) {
            TPedigreeDBSource *db = source();
            if (!db)
                return false;
            try {
                db->writeStatement(sql, values);
            } catch (const TDatabaseError &) {
                return false; // reported by the source; the cell keeps its value
            }
            return true;
        });
        fUi->MarkersGrid->setModel(fModel);
        QHeaderView &header = *fUi->MarkersGrid->horizontalHeader();
        header.setDefaultSectionSize(64);
        // Has to follow setModel, because section 0 exists in the header only once the model
        // supplies its columns.
        header.setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    // Set at every call, since a kept model may now serve another individual or a form that only
    // reads.
    fModel->setReadOnly(!canWrite());
    return true;
}

// Only resets the page; showPage fills it. With fEntry empty, adding, pasting and refreshing do
// nothing until an entry is chosen.
void TMarkersPage::showIndividual(const QString &individualID, bool male, bool readOnly)
{
    fIndividualID = individualID;
    fMale = male;
    fReadOnly = readOnly;
    fEntry.clear();
    fSetMode = false;
    if (fModel)
        fModel->close();
    fUi->MarkersList->clear();
    fUi->GridHeadingLabel->setText(QStringLiteral("Markers for chromosome :"));
    const bool stored = !individualID.isEmpty();
    // Without a stored individual there is no record to show or write: the note says why.
    fUi->NotSavedLabel->setVisible(!stored);
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *control : {static_cast<QWidget *>(fUi->ChromosomeCB),
                             static_cast<QWidget *>(fUi->MarkersGrid),
                             static_cast<QWidget *>(fUi->MarkersList)})
        control->setEnabled(stored);
    // canWrite reads fIndividualID and fReadOnly, so both must be set before this. Remove and Swap
    // get their state only here; the other three buttons are set again by setEntryButtons.
    const bool writable = canWrite();
    for (QPushButton *b :
         {fUi->PasteBtn, fUi->AddBtn, fUi->AddAllBtn, fUi->RemoveBtn, fUi->SwapBtn})
        b->setEnabled(writable);
    prepareModel();
}

void TMarkersPage::setEntryButtons(bool enabled)
{
    // Asking for enabled buttons is not enough: they stay off while the page cannot write.
    const bool on = enabled && canWrite();
    fUi->PasteBtn->setEnabled(on);
    fUi->AddBtn->setEnabled(on);
    fUi->AddAllBtn->setEnabled(on);
}

void TMarkersPage::showPage()
{
    if (fIndividualID.isEmpty() || !prepareModel())
        return;
    // 1.
    setEntryButtons(false);
    fUi->MarkersList->setEnabled(false);
    fUi->ChromosomeCB->clear();
    if (TPedigreeDataModule *module = source()->dataModule()) {
        QStringList entries;
        module->getChromosomeList(entries);
        fUi->ChromosomeCB->addItems(entries);
    }
    // Filling an empty combo box selects its first entry. Index -1 undoes that, so no entry looks
    // chosen while fEntry says otherwise.
    fUi->ChromosomeCB->setCurrentIndex(-1);
    // 2.
    const QString last = settings().ChromosomeOrSet();
    if (last.isEmpty())
        return;
    // 3.
    const int index = fUi->ChromosomeCB->findText(last, Qt::MatchExactly);
    // The remembered entry may be absent from the refilled list; then nothing is chosen and the
    // entry buttons stay off.
    if (index < 0)
        return;
    fUi->ChromosomeCB->setCurrentIndex(index);
    // When the remembered entry is a marker set and the page can write, merely showing the page
    // records the set's missing markers for this individual.
    chooseEntry(last);
}

void TMarkersPage::leavePage()
{
    if (fModel)
        fModel->close();
}

// Needs a model from prepareModel and a chosen entry, and fSetMode must already match fEntry. A
// failed open is reported here and not passed on, so callers carry on.
void TMarkersPage::openGrid()
{
    QString sql;
    QVariantList values;
    if (fSetMode) {
        sql = indmarkers::TIndMarkerStatements::setQuery(fEntry, fIndividualID, values);
    } else {
        sql = indmarkers::TIndMarkerStatements::chromosomeQuery();
        values = indmarkers::TIndMarkerStatements::chromosomeValues(fEntry, fIndividualID);
    }
    if (!fModel->open(sql, values))
        showDBErrors(fConnection->connection());
}

void TMarkersPage::chooseEntry(const QString &entry)
{
    if (entry.isEmpty() || fIndividualID.isEmpty() || !prepareModel())
        return;
    // 1.
    fModel->close();
    fEntry = entry;
    fSetMode = chromosomes::isSetEntry(entry);
    settings().setUsingChromosomeSet(fSetMode);
    openGrid();
    rebuildMarkersList();
    if (fSetMode) {
        // 2. A set's markers are all recorded as soon as it is chosen.
        setEntryButtons(false);
        // The list already leaves out recorded markers. For a set of 5 with 2 in the grid, 3 ids
        // are collected; choosing the set again once all are stored collects none and writes
        // nothing.
        std::vector<int> ids;
        for (int row = 0; row < fUi->MarkersList->count(); ++row)
            ids.push_back(fUi->MarkersList->item(row)->data(kMarkerIDRole).toInt());
        if (canWrite() && !ids.empty())
            addMarkers(ids);
    } else {
        // 3.
        setEntryButtons(true);
    }
    // 4.
    fUi->GridHeadingLabel->setText(QStringLiteral("Markers for chromosome ") + entry
                                   + QLatin1Char(':'));
    settings().setChromosomeOrSet(entry);
}

void TMarkersPage::rebuildMarkersList()
{
    QListWidget &list = *fUi->MarkersList;
    list.setEnabled(true);
    list.clear();
    TPedigreeDBSource *db = source();
    if (!db || fEntry.isEmpty())
        return;
    indmarkers::TIndMarkerStatements statements(*db);
    // Recorded markers are recognised by name in the open grid, so this must run after openGrid.
    // The list owns the items created here.
    for (const indmarkers::TMarkerEntry &marker : statements.markersOf(fEntry)) {
        if (fModel && fModel->findRow(kMarkerName, marker.name) >= 0)
            continue;
        auto *item = new QListWidgetItem(marker.name, &list);
        item->setData(kMarkerIDRole, marker.id);
    }
}

void TMarkersPage::refresh(const QVariant &currentMarker)
{
    if (!fModel || fEntry.isEmpty())
        return;
    openGrid();
    rebuildMarkersList();
    // The record is found again by marker id because its row may have moved. An invalid marker
    // selects nothing; column 1 is Allele1, as column 0 holds the name.
    const int row = currentMarker.isValid() ? fModel->findRow(kMarkerID, currentMarker) : -1;
    if (row >= 0)
        fUi->MarkersGrid->setCurrentIndex(fModel->index(row, 1));
}

void TMarkersPage::addMarkers(const std::vector<int> &markerIDs)
{
    // Callers must have checked canWrite, which ensures a source. The exception stops here so that
    // the refresh follows a failure too.
    try {
        indmarkers::TIndMarkerStatements(*source()).addMarkers(fIndividualID, markerIDs);
    } catch (const TDatabaseError &) {
        // Reported by the writer; the grid shows what was stored.
    }
    refresh(QVariant());
}

void TMarkersPage::addSelected()
{
    if (!canWrite() || fEntry.isEmpty())
        return;
    // 1. and 2.
    std::vector<int> ids;
    for (QListWidgetItem *item : fUi->MarkersList->selectedItems())
        ids.push_back(item->data(kMarkerIDRole).toInt());
    if (ids.empty())
        return;
    // The ids are copied first because deleting an item also takes it out of the list. If a marker
    // was not stored, the rebuild in addMarkers lists it again.
    qDeleteAll(fUi->MarkersList->selectedItems());
    addMarkers(ids);
    // 3.
    fUi->MarkersGrid->setFocus();
}

void TMarkersPage::addAll()
{
    // Selects everything only if the list's selection mode allows several items. An empty list
    // ends in addSelected without a write.
    fUi->MarkersList->selectAll();
    addSelected();
}

void TMarkersPage::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!canWrite() || text.isEmpty() || fEntry.isEmpty() || fSetMode)
        return;
    // 1.
    fModel->close();
    // The prompt's field count comes from the first line alone, and is 0 when the text gives no
    // lines. The query is closed by now, so every way on, cancelling included, must reach the
    // refresh at the end.
    const QStringList lines = indmarkers::pastedLines(text);
    const int fields = lines.isEmpty() ? 0 : indmarkers::fieldCount(lines.first());
    // 2. and 3.
    const int minimum = indmarkers::minimumAllelePositions(fMale, settings().ChromosomeOrSet());
    const std::optional<QString> answer =
        inputDialogOrCancel(QStringLiteral("Paste marker definitions"),
                            indmarkers::positionsPrompt(fields),
                            settings().defIndMarkerPos());
    // 4.
    if (answer && !answer->trimmed().isEmpty()) {
        // 5. to 7.
        settings().setDefIndMarkerPos(*answer);
        const indmarkers::TPositionsAnswer read = indmarkers::readPositions(*answer, minimum);
        for (const QString &error : read.errors)
            showPasteError(error);
        // 8.
        if (read.positions) {
            // Stays empty when the paste throws, so no unknown-marker messages follow a failed
            // paste.
            QStringList unknown;
            try {
                unknown = indmarkers::TIndMarkerStatements(*source()).paste(
                    fIndividualID, lines, *read.positions);
            } catch (const TDatabaseError &) {
                // Reported by the writer; nothing of the paste was kept.
            }
            for (const QString &name : unknown)
                showPasteError(indmarkers::unknownMarkerMessage(name));
        }
    }
    // 9.
    refresh(QVariant());
}

// Gives an invalid value without an open query or a current cell, so callers must read their
// fields before closing the model.
QVariant TMarkersPage::currentField(const QString &field) const
{
    if (!fModel || !fModel->isOpen())
        return {};
    const QModelIndex current = fUi->MarkersGrid->currentIndex();
    return current.isValid() ? fModel->fieldValue(current.row(), field) : QVariant();
}

void TMarkersPage::swapAlleles()
{
    const QVariant marker = currentField(kMarkerID);
    if (!canWrite() || marker.isNull() || !marker.isValid())
        return;
    // 1. and 2.
    const QString individual = currentField(kIndividualID).toString();
    const QVariant allele1 = currentField(QStringLiteral("Allele1"));
    const QVariant allele2 = currentField(QStringLiteral("Allele2"));
    fModel->close();
    // 3.
    try {
        indmarkers::TIndMarkerStatements(*source()).swapAlleles(
            individual, marker.toInt(), allele1, allele2);
    } catch (const TDatabaseError &) {
        // Reported by the writer; the record stays as it was.
    }
    // 4.
    refresh(marker);
}

void TMarkersPage::removeRecord()
{
    const QVariant marker = currentField(kMarkerID);
    // A set's grid refuses removal; a marker missing from a set would be added again when that set
    // is next chosen.
    if (!canWrite() || fSetMode || marker.isNull() || !marker.isValid())
        return;
    // 1.
    const QString individual = currentField(kIndividualID).toString();
    fModel->close();
    // 2.
    try {
        indmarkers::TIndMarkerStatements(*source()).removeMarker(individual, marker.toInt());
    } catch (const TDatabaseError &) {
        // Reported by the writer; the record stays.
    }
    // 3.
    refresh(QVariant());
}

void TMarkersPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Skipping them here and in hideEvent keeps the open query and the current record.
    if (!event->spontaneous())
        showPage();
}

void TMarkersPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        leavePage();
}

bool TMarkersPage::eventFilter(QObject *watched, QEvent *event)
{
    // Records are removed with "Remove" only: Ctrl+Delete in the grid does nothing.
    if (watched == fUi->MarkersGrid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifier test is bitwise, so Ctrl+Shift+Delete is swallowed as well, while plain
        // Delete still reaches the grid.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
