/*
 * Edits the general data of one pedigree in a modal form and shows its update history and stored
 * risk results. FormShow fills the controls while fShowing holds back the change marks; afterwards
 * an edit adds its item to fPedInfo. OKBtnClick checks the number, writes the boxes into the
 * pedigree in memory and hands the marked items with their texts to pedigreeWriter. The rows of
 * fResults stand behind those of ObjectsGrid and feed viewing and printing. setPedigree and
 * setSource come before FormShow, and FormClose comes last, an order showPedigreeInformation keeps
 * even when an exception passes through.
 */
#include "dataentry/forms/uPedigreeInfoForm.h"

#include "admin/forms/uGroupsForm.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uQZAddons.h"
#include "database/uUserTables.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/URTTI.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAddOnsContract.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uPedigreeProperties.h"
#include "model/uPedigreeWriter.h"
#include "ui_uPedigreeInfoForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>

namespace {

constexpr int kHelpContext = 175;
const QColor kResultColour(0x00, 0x00, 0x80); // navy

QString localText(const QDateTime &time)
{
    return time.isValid() ? shownDateTimeText(time) : QString();
}

void setColumns(QTableWidget &grid, const QStringList &titles, std::initializer_list<int> widths)
{
    grid.setColumnCount(int(titles.size()));
    grid.setHorizontalHeaderLabels(titles);
    int column = 0;
    for (const int width : widths)
        grid.setColumnWidth(column++, width);
    grid.verticalHeader()->hide();
}

// The row must exist already, so callers set the row count first; the grid takes ownership of the
// items.
void setRow(QTableWidget &grid, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column)
        grid.setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

} // namespace

TPedigreeInfoForm::TPedigreeInfoForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPedigreeInfoForm>())
{
    fUi->setupUi(this);
    Ui::TPedigreeInfoForm &ui = *fUi;
    for (QLineEdit *date : {ui.DateCreatedEB, ui.DateTakenEB, ui.ReviewDateEB})
        showDateOrderBeside(date);

    // The ids are one less than the pedigree's consanguinity values: unknown is 0 here and 1
    // there. With no button checked the group answers -1.
    fConsanguinity = new QButtonGroup(this);
    fConsanguinity->addButton(ui.ConsanguinityUnknownRB, 0);
    fConsanguinity->addButton(ui.ConsanguinityYesRB, 1);
    fConsanguinity->addButton(ui.ConsanguinityNoRB, 2);

    setColumns(
        *ui.UpdatesGrid, {QStringLiteral("Updated by"), QStringLiteral("Date & time")}, {120, 72});
    setColumns(
        *ui.ObjectsGrid,
        {QStringLiteral("Risk"), QStringLiteral("Date"), QStringLiteral("Type of calculation")},
        {56, 72, 256});

    fResultsMenu = new QMenu(this);
    fShowResultAction = fResultsMenu->addAction(QStringLiteral("Show result..."));
    fPrintAction = fResultsMenu->addAction(QStringLiteral("Print result..."));
    ui.ObjectsGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    // Change marks: only what the user changes, not the filling of the boxes.
    const auto markOn = [this](QLineEdit *edit, ePedInfo item) {
        // textChanged comes for setText as well as for typing, so mark has to tell the two apart
        // by fShowing.
        connect(edit, &QLineEdit::textChanged, this, [this, item] { mark(item); });
    };
    markOn(ui.propName, piName);
    markOn(ui.propPedigreeNumber, piNumber);
    markOn(ui.propReviewReason, piReason);
    // The user picks groups in another form; showGroups then changes this box, and that change
    // sets the mark.
    markOn(ui.GroupEB, piGroup);
    markOn(ui.ReviewDateEB, piDateRev);
    markOn(ui.propReviewBy, piWhoRev);
    markOn(ui.DateTakenEB, piDateTaken);
    connect(ui.propComment, &QPlainTextEdit::textChanged, this, [this] { mark(piComment); });
    // idClicked comes from the user's clicks, so setChecked in FormShow sends nothing.
    connect(fConsanguinity, &QButtonGroup::idClicked, this, [this] { mark(piFamConsang); });

    ui.DateTakenEB->installEventFilter(this);
    ui.ReviewDateEB->installEventFilter(this);

    connect(ui.OKBtn, &QPushButton::clicked, this, &TPedigreeInfoForm::OKBtnClick);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &TPedigreeInfoForm::reject);
    connect(ui.HelpBtn, &QPushButton::clicked, this, &TPedigreeInfoForm::HelpBtnClick);
    connect(ui.GroupsBtn, &QPushButton::clicked, this, &TPedigreeInfoForm::GroupsBtnClick);
    connect(ui.btnViewSnapshots,
            &QPushButton::clicked,
            this,
            &TPedigreeInfoForm::btnViewSnapshotsClick);
    connect(
        ui.ObjectsGrid, &QTableWidget::cellDoubleClicked, this, [this] { ObjectsGridDblClick(); });
    connect(fShowResultAction, &QAction::triggered, this, &TPedigreeInfoForm::ObjectsGridDblClick);
    connect(fPrintAction, &QAction::triggered, this, &TPedigreeInfoForm::printActionExecute);
    connect(ui.ObjectsGrid,
            &QWidget::customContextMenuRequested,
            this,
            &TPedigreeInfoForm::ObjectsGridMouseUp);
}

TPedigreeInfoForm::~TPedigreeInfoForm() = default;

void TPedigreeInfoForm::setPedigree(TPedigree *pedigree)
{
    fPedigree = pedigree;
}

// The source may be null: the grids then stay empty, the snapshots button stays off and a changed
// number is not looked up for duplicates.
void TPedigreeInfoForm::setSource(TPedigreeDBSource *source)
{
    fSource = source;
}

void TPedigreeInfoForm::mark(ePedInfo item)
{
    if (!fShowing)
        fPedInfo.include(item);
}

// No pedigree counts as read-only. That test comes first, as the next one uses the pointer.
bool TPedigreeInfoForm::readOnly() const
{
    return !fPedigree || fPedigree->IsReadOnlyPedigree() || currentUser().UserCanReadOnly();
}

// ---- Showing ----

void TPedigreeInfoForm::FormShow()
{
    if (!fPedigree)
        return;
    TPedigree &pedigree = *fPedigree;
    Ui::TPedigreeInfoForm &ui = *fUi;
    // Stays set until the boxes are filled, groups included, so that filling them does not count
    // as editing.
    fShowing = true;
    fApplied = false;
    // 1.
    fRTTI = std::make_unique<TRTTI>(TPropertyObject(pedigree, pedigreePropertyTable()));
    fRTTI->PropertiesToAllControls(this);
    // Marks left from an earlier showing would be written again on the next OK.
    fPedInfo = {};
    // 2.
    ui.DateCreatedEB->setText(pedigree.DateCreated().AsString());
    ui.DateTakenEB->setText(pedigree.DatePedigreeTaken().AsString());
    ui.ReviewDateEB->setText(pedigree.ReviewDate().AsString());
    // 3.
    ui.GroupsBtn->setVisible(currentUser().isAdministrator());
    ui.GroupsBtn->setEnabled(currentUser().canWritePedigree());
    // The cast keeps the bit pattern, so a group on the top bit, which makes the int negative, is
    // not lost.
    fGroups = bitset::fromMask(std::uint32_t(pedigree.Group()));
    showGroups();
    // 4.
    fOldPedigreeNumber = ui.propPedigreeNumber->text();
    // Stored values 1 to 3 map to ids 0 to 2. For a value outside that range button gives null and
    // no choice is made here.
    if (QAbstractButton *choice = fConsanguinity->button(pedigree.familyConsanguinity() - 1))
        choice->setChecked(true);
    // 5.
    ui.btnViewSnapshots->setEnabled(false);
    // The grids and fResults are emptied first, so a pedigree that is not in the database, or a
    // read that fails, shows no rows from an earlier showing.
    ui.UpdatesGrid->setRowCount(0);
    ui.ObjectsGrid->setRowCount(0);
    fResults.clear();
    TDataConnection *connection = fSource ? fSource->pedigreeConnection() : nullptr;
    // fillUpdates and fillResults use the source, the connection and the pedigree's id without
    // testing them, so all of that is settled here.
    if (pedigree.fromDatabase() && pedigree.DBPedigreeID() >= 0 && connection
        && connection->Connected()) {
        ui.btnViewSnapshots->setEnabled(pedigreeHasSnapshots(*connection, pedigree.DBPedigreeID()));
        fillUpdates();
        fillResults();
    }
    const bool anyResult = !fResults.empty();
    fShowResultAction->setEnabled(anyResult);
    fPrintAction->setEnabled(anyResult && !QPrinterInfo::availablePrinters().isEmpty());
    // Comes after GroupsBtn was enabled above, since makeReadOnly switches that button off again.
    if (readOnly())
        makeReadOnly();
    // 6.
    makeResultsWindow();
    fShowing = false;
}

TMemoForm *TPedigreeInfoForm::resultsWindow() const
{
    return fResultsWindow.data();
}

// A new window for each showing keeps the text, font and colours of the last one from carrying
// over. On the first call there is nothing to delete, and deleting null does nothing.
void TPedigreeInfoForm::makeResultsWindow()
{
    delete fResultsWindow.data();
    fResultsWindow = new TMemoForm(this);
    fResultsWindow->setWindowTitle(QStringLiteral("Results of risk calculations"));
}

void TPedigreeInfoForm::fillUpdates()
{
    TDataConnection &connection = *fSource->pedigreeConnection();
    const auto rows = readPedigreeUpdates(connection, fPedigree->DBPedigreeID());
    // No value means that the read failed, not that there are no updates: the errors are shown and
    // the grid keeps its zero rows.
    if (!rows) {
        showDBErrors(connection.connection());
        return;
    }
    QTableWidget &grid = *fUi->UpdatesGrid;
    grid.setRowCount(int(rows->size()));
    for (int row = 0; row < int(rows->size()); ++row) {
        const TPedigreeUpdateRow &update = rows->at(std::size_t(row));
        setRow(grid, row, {update.updatedBy, localText(update.updated)});
    }
}

void TPedigreeInfoForm::fillResults()
{
    TDataConnection &connection = *fSource->pedigreeConnection();
    auto rows = readStoredResults(connection, fPedigree->DBPedigreeID());
    if (!rows) {
        showDBErrors(connection.connection());
        return;
    }
    // The rows are kept because the grid holds just the shown texts. currentResultLines finds a
    // result by its row number, so grid and list must stay in the same order.
    fResults = std::move(*rows);
    QTableWidget &grid = *fUi->ObjectsGrid;
    grid.setRowCount(int(fResults.size()));
    for (int row = 0; row < int(fResults.size()); ++row) {
        const TStoredResultRow &result = fResults.at(std::size_t(row));
        setRow(grid,
               row,
               {QLocale().toString(result.risk),
                localText(result.calculated),
                result.calculationType});
    }
    // A current row from the start lets the menu actions work before the user has clicked a row.
    if (!fResults.empty())
        grid.setCurrentCell(0, 0);
}

void TPedigreeInfoForm::makeReadOnly()
{
    // Everything stays readable and selectable; nothing can be changed.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setReadOnly(true);
    fUi->propComment->setReadOnly(true);
    // Radio buttons have no read-only state, so they are disabled; the text boxes stay enabled for
    // selecting and copying.
    for (QAbstractButton *choice : fConsanguinity->buttons())
        choice->setEnabled(false);
    fUi->GroupsBtn->setEnabled(false);
}

// ---- Leaving the date boxes ----

bool TPedigreeInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    // Filling or hiding the form can also move the focus; the date is checked just when the user
    // leaves a box that can be edited.
    if (event->type() == QEvent::FocusOut && !fShowing && isVisible() && !readOnly()) {
        // A message or menu of our own taking the focus is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == fUi->DateTakenEB)
                DateCreatedEBExit();
            else if (watched == fUi->ReviewDateEB)
                ReviewDateEBExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPedigreeInfoForm::DateCreatedEBExit()
{
    // The box's own text, not the creation date's.
    TRezuzDate date;
    // This date serves for the check alone: a future date is an error here, the text in the box
    // stays as typed and the focus stays where the user moved it.
    date.setAllowFutureDates(false);
    date.setAsString(fUi->DateTakenEB->text());
    if (date.error())
        date.showErrorMessage(QStringLiteral("Date pedigree taken"));
}

void TPedigreeInfoForm::ReviewDateEBExit()
{
    TRezuzDate date;
    // Unlike the date taken, a review date may lie in the future, and after an error the focus
    // goes back to its box.
    date.setAllowFutureDates(true);
    date.setAsString(fUi->ReviewDateEB->text());
    if (date.error()) {
        date.showErrorMessage(QStringLiteral("Review date"));
        fUi->ReviewDateEB->setFocus();
    }
}

// ---- Groups and snapshots ----

void TPedigreeInfoForm::GroupsBtnClick()
{
    // Choosing a pedigree's groups is a write of the pedigree.
    if (!fPedigree || readOnly() || !currentUser().canWritePedigree())
        return;
    TGroupsForm form(this);
    form.usage = forPedigree;
    form.userGroups = bitset::fromMask(std::uint32_t(fPedigree->Group()));
    const bitset member = currentUser().GroupMembership();
    // A user in no group would otherwise be offered nothing; a mask with all 32 bits set offers
    // every group.
    form.ownerGroups = member.isEmpty() ? bitset::fromMask(0xFFFFFFFFu) : member;
    // The form's own words are for a member of several groups; an administrator here may be in
    // one group or in none, and is then offered every group.
    if (member.isEmpty())
        form.PedLabel->setText(
            QStringLiteral("You are not a member of any group, so every group can be assigned to "
                           "this pedigree. Please check the groups you wish to assign to it."));
    else if (member.count() == 1)
        form.PedLabel->setText(
            QStringLiteral("You are a member of one group. Please check the groups you wish to "
                           "assign to this pedigree. Unavailable groups have a greyed out "
                           "checkbox."));
    if (form.showModalForm() != mrOk)
        return;
    fPedigree->setGroup(int(form.userGroups.mask()));
    // showGroups reads fGroups, so it is set first; the changed text in GroupEB then marks piGroup
    // for writing.
    fGroups = form.userGroups;
    showGroups();
}

void TPedigreeInfoForm::showGroups()
{
    // Each group by its name where the list of groups gives it one; a group the list does not
    // name (its name is its number, or empty), or a list that cannot be read, shows the number.
    std::optional<QList<TUserGroupRow>> rows;
    TDataConnection *connection = fSource ? fSource->pedigreeConnection() : nullptr;
    if (!fGroups.isEmpty() && connection && connection->Connected())
        rows = readUserGroups(*connection);
    QStringList shown;
    for (bits group = 0; group < bitset::kCapacity; ++group) {
        if (!fGroups.contains(group))
            continue;
        // The number stands unless a usable name is found: groups 2 and 5, with only 5 named in
        // the list, as Adults, come out as "2,Adults".
        QString text = QString::number(group);
        for (const TUserGroupRow &row : rows.value_or(QList<TUserGroupRow>()))
            if (row.groupID == group && !row.name.trimmed().isEmpty() && row.name != text)
                text = row.name.trimmed();
        shown << text;
    }
    fUi->GroupEB->setText(shown.isEmpty() ? groupSetToText(fGroups) : shown.join(QLatin1Char(',')));
}

void TPedigreeInfoForm::btnViewSnapshotsClick()
{
    // The browser is the add-ons library's, the one the open library loaded beside itself.
    const auto show = reinterpret_cast<TShowSnapshots>(qzAddOns().resolve("ShowSnapshots"));
    if (show && fPedigree && fSource && fSource->pedigreeConnection()) {
        // The pointers passed to the viewer point into these strings, so the strings are held in
        // variables that last until the call returns.
        const QString connection = fSource->pedigreeConnection()->ConnectionString();
        const QString number = fPedigree->PedigreeNumber();
        show(reinterpret_cast<const char16_t *>(connection.utf16()),
             reinterpret_cast<const char16_t *>(number.utf16()),
             std::int32_t(fPedigree->DBPedigreeID()));
        return;
    }
    showMessageDialog(QStringLiteral("Snapshot Viewer"),
                      QStringLiteral("The Viewer is not available."),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
}

// ---- Stored results ----

QStringList TPedigreeInfoForm::currentResultLines() const
{
    const int row = fUi->ObjectsGrid->currentRow();
    // The current row is -1 when the grid has none. The empty list returned here makes viewing and
    // printing do nothing.
    if (row < 0 || row >= int(fResults.size()))
        return {};
    return storedResultLines(fResults.at(std::size_t(row)).content);
}

void TPedigreeInfoForm::ObjectsGridDblClick()
{
    const QStringList lines = currentResultLines();
    if (lines.isEmpty())
        return;
    if (!fResultsWindow)
        makeResultsWindow();
    // The result only: no printing, results file, storing or annotation from here.
    TMemoForm &window = *fResultsWindow;
    // Set before showModal, which copies Lines into the memo. They are set anew on each opening,
    // so edits made in the window do not show up the next time.
    window.Lines = lines;
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    window.Memo()->setFont(font);
    QPalette colours = window.Memo()->palette();
    colours.setColor(QPalette::Text, kResultColour);
    window.Memo()->setPalette(colours);
    window.showModal();
}

bool TPedigreeInfoForm::printResult(QPrinter &printer)
{
    const QStringList lines = currentResultLines();
    if (lines.isEmpty())
        return false;
    QTextDocument document;
    const QFont font(QStringLiteral("Consolas"), 11);
    document.setDefaultFont(font);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(kResultColour);
    QTextCursor(&document).insertText(lines.join(QLatin1Char('\n')), format);
    // A printer of this job alone: the user's default printer keeps its own settings.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Printing results"));
    document.print(&printer);
    return true;
}

void TPedigreeInfoForm::printActionExecute()
{
    // Checked again, since the last printer may have been removed after FormShow enabled the
    // action.
    if (QPrinterInfo::availablePrinters().isEmpty())
        return;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printResult(printer);
}

void TPedigreeInfoForm::ObjectsGridMouseUp(const QPoint &position)
{
    // The position counts from the grid's viewport, so that is the widget to map it by.
    fResultsMenu->popup(fUi->ObjectsGrid->viewport()->mapToGlobal(position));
}

void TPedigreeInfoForm::HelpBtnClick()
{
    showHelpTopic(kHelpContext);
}

// ---- OK and closing ----

int TPedigreeInfoForm::consanguinityChoice() const
{
    return fConsanguinity->checkedId();
}

bool TPedigreeInfoForm::numberRefused(const QString &number)
{
    // This test comes before the one for an unchanged number, so a blank number is refused even if
    // the pedigree already had it.
    if (number.trimmed().isEmpty())
        return true;
    // With no open database there is nothing to compare with, so a number that is not blank
    // passes.
    if (number == fOldPedigreeNumber || !fSource || !fSource->pedigreeConnection()
        || !fSource->pedigreeConnection()->Connected())
        return false;
    QString looked = number;
    try {
        const TPedigreeDBSource::TNumberLookUp found = fSource->lookUpNumber(looked, false);
        // For a pedigree with id 12 an answer of -1 (number free) or 12 (its own record) passes,
        // while 15 means that another pedigree has the number.
        return found.id != -1 && found.id != fPedigree->DBPedigreeID();
    } catch (const TDatabaseError &) {
        // Reported already; a number that could not be looked up is not taken on trust.
        return true;
    }
}

void TPedigreeInfoForm::OKBtnClick()
{
    // A read-only form closes with OK like any other, but nothing is copied from the boxes or
    // handed to the writer.
    if (!fPedigree || readOnly()) {
        done(mrOk);
        return;
    }
    Ui::TPedigreeInfoForm &ui = *fUi;
    TPedigree &pedigree = *fPedigree;
    // 1.
    if (numberRefused(ui.propPedigreeNumber->text())) {
        showMessageDialog(QStringLiteral("Editing pedigree information"),
                          QStringLiteral("Please ensure that the pedigree has a number"),
                          QStringLiteral("Pedigrees must have a unique pedigree number, and "
                                         "cannot be empty"),
                          cbOK,
                          0,
                          tiInformation);
        // Nothing has been copied from the boxes at this point, so ending with mrCancel leaves
        // their edits unapplied.
        ui.propPedigreeNumber->setText(fOldPedigreeNumber);
        done(mrCancel);
        return;
    }
    // The boxes into the family in memory.
    fRTTI->ApplyControlsToProperties(this);
    pedigree.setComment(ui.propComment->toPlainText());
    if (consanguinityChoice() >= 0)
        pedigree.setFamilyConsanguinity(consanguinityChoice() + 1);
    // 2.
    pedigree.DateCreated().setAsString(ui.DateCreatedEB->text());
    pedigree.DatePedigreeTaken().setAsString(ui.DateTakenEB->text());
    // Allowed before the text is set, so that a future review date is accepted here as it was on
    // leaving the box.
    pedigree.ReviewDate().setAllowFutureDates(true);
    pedigree.ReviewDate().setAsString(ui.ReviewDateEB->text());
    // 3.
    piStrings.clear();
    // The list carries no item names. It gets one string for each marked item, in the order of
    // ePedInfo, so with just the name and the comment changed it holds two. An item newly marked
    // elsewhere in the form needs a case here too, or it is in the set without a string.
    for (int m = 0; m < enumCount<ePedInfo>; ++m) {
        const auto item = ePedInfo(m);
        if (!fPedInfo.contains(item))
            continue;
        switch (item) {
        case piName:
            piStrings << ui.propName->text();
            break;
        case piNumber:
            piStrings << ui.propPedigreeNumber->text();
            break;
        case piReason:
            piStrings << ui.propReviewReason->text();
            break;
        case piGroup:
            // The mask as a decimal number, not the names that GroupEB shows.
            piStrings << QString::number(fGroups.mask());
            break;
        case piDateRev:
            piStrings << ui.ReviewDateEB->text();
            break;
        case piWhoRev:
            piStrings << ui.propReviewBy->text();
            break;
        case piComment:
            piStrings << ui.propComment->toPlainText();
            break;
        case piFamConsang:
            // Back to the pedigree's numbering: Yes has id 1 and is written as 2.
            piStrings << QString::number(consanguinityChoice() + 1);
            break;
        case piDateTaken:
            piStrings << ui.DateTakenEB->text();
            break;
        default:
            // Items this form does not change are never marked.
            break;
        }
    }
    // 4.
    pedigreeWriter().refreshPedigreeData(pedigree, fPedInfo, piStrings);
    piStrings.clear();
    fApplied = true;
    done(mrOk);
}

void TPedigreeInfoForm::reject()
{
    done(mrCancel);
}

void TPedigreeInfoForm::FormClose()
{
    delete fResultsWindow.data();
    // fRTTI was built on the pedigree and OKBtnClick uses it, so FormClose must not run before the
    // last possible OK.
    fRTTI.reset();
    fResults.clear();
    fUi->UpdatesGrid->setRowCount(0);
    fUi->ObjectsGrid->setRowCount(0);
}

int showPedigreeInformation(TPedigree &pedigree, TPedigreeDBSource *source, QWidget *parent)
{
    TPedigreeInfoForm form(parent);
    form.setPedigree(&pedigree);
    form.setSource(source);
    form.FormShow();
    int result = mrCancel;
    try {
        result = presenter().execModal(form);
        // A presenter that answers OK without the form ending itself answers for the OK
        // button, which may still refuse the number.
        if (result == mrOk && form.result() == 0) {
            // The form's result is 0 until done has run, so the OK is carried out here. A refused
            // number turns the answer into mrCancel, which is why the result is read again.
            form.OKBtnClick();
            result = form.result();
        }
    } catch (...) {
        // The results window, fRTTI and the stored rows are released before the exception goes on
        // to the caller.
        form.FormClose();
        throw;
    }
    form.FormClose();
    return result;
}
