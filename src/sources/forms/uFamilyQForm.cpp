/*
 * Runs the family questionnaire dialog, from the consultand's details and counts of relatives to a
 * drawn pedigree. Setup lays out one grid row per person; the user fills the rows in the table or
 * in a record form that steps from row to row, and OK checks the grid and draws it. fGrid holds
 * the answers and the table only mirrors it, with edits copied back at once. Each showing starts
 * with a reset, and Setup must run before OK can be pressed. The dialog closes only after OK has
 * succeeded or the user has cancelled.
 */
#include "sources/forms/uFamilyQForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uAgeCodes.h"
#include "foundation/uDBErrors.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "sources/forms/uQuestionnaireRecord.h"
#include "ui_uFamilyQForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

constexpr int kHelpContext = 10005;
const QString kSettingsSection = QStringLiteral("Questionnaire details");
const QString kUseFormKey = QStringLiteral("Use form");

/** A value of the Rezuz row as the consultand's box shows it; dates in the short date format. */
QString boxText(const QVariant &value)
{
    QDate date;
    // Real date values are converted directly; for anything else the first ten characters are
    // tried as an ISO date, so "1956-03-07T00:00:00" is shown as a date too. Text that is no date,
    // a name or number say, comes back unchanged.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        date = value.toDate();
    else
        date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (!date.isValid())
        return value.toString();
    TRezuzDate text;
    text.setAsDateTime(date);
    return text.AsString();
}

} // namespace

TFamilyQForm::TFamilyQForm(TPedigreeDataModule *module, bool qshire, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TFamilyQForm>())
    , fModule(module)
    , fQshire(qshire)
    , fRecord(nullptr)
{
    fUi->setupUi(this);
    showDateOrderBeside(fUi->DOBEB);
    fRecord = new TQuestionnaireRecordForm(this);
    // The record form's steps arrive as messages: after its own click has finished.
    connect(fRecord,
            &TQuestionnaireRecordForm::recordStep,
            this,
            &TFamilyQForm::recordStepMessage,
            Qt::QueuedConnection);

    QTableWidget &table = *fUi->FamilyGrid;
    table.setColumnCount(kQuestionnaireColumns);
    table.setHorizontalHeaderLabels(TQuestionnaireGrid::titles());
    table.horizontalHeader()->setDefaultSectionSize(100);
    table.verticalHeader()->setDefaultSectionSize(20);
    // Double-click is not among the edit triggers, because it opens the record form for that row
    // instead.
    table.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::SelectedClicked);
    connect(&table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Row 0 of fGrid is not shown in the table, so table row 0 is grid row 1; every crossing
        // between the two adds or subtracts one.
        FamilyGridDblClick(row + 1);
    });
    connect(&table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // fFilling keeps showGrid's own writes from being copied back into the grid they came
        // from.
        if (!fFilling && item->row() + 1 < fGrid.rowCount())
            fGrid.setCell(item->row() + 1, item->column(), item->text());
    });
    connect(fUi->SetupBtn, &QPushButton::clicked, this, [this] { SetupBtnClick(); });
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(fUi->AbortBtn, &QPushButton::clicked, this, [this] { AbortBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    fUi->DOBEB->installEventFilter(this);
    fUi->OKBtn->setEnabled(false);
    fUi->OKBtn->setVisible(false);
    showGrid();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
TFamilyQForm::~TFamilyQForm() = default;

int TFamilyQForm::showFor(TPedigree &pedigree, int runType)
{
    // Only the address is kept, so the pedigree must live as long as the dialog may use it.
    basePedigree = &pedigree;
    inputRunType = runType;
    // Cleared before every showing; a true value left from the last one would let the dialog close
    // without OK or cancel.
    OKToClose = false;
    FormShow();
    const int result = presenter().execModal(*this);
    fRecord->hide();
    return result;
}

void TFamilyQForm::FormShow()
{
    fGrid.clearRows();
    fUi->CaseNumEB->setText(basePedigree ? basePedigree->PedigreeNumber() : QString());
    if (fQshire) {
        lookUpRezuz();
    } else {
        fUi->SurnameEB->clear();
        fUi->FirstNamesEB->clear();
        fUi->DOBEB->clear();
        fUi->SexCB->setCurrentText(QString());
        for (QSpinBox *count : {fUi->NDauEB,
                                fUi->NSonEB,
                                fUi->NSisEB,
                                fUi->NBroEB,
                                fUi->NhSisEB,
                                fUi->NhBroEB,
                                fUi->NMoSibEB,
                                fUi->NFaSibEB})
            count->setValue(0);
        // Two grid rows, the hidden row 0 and one more, so the table starts with a single blank
        // line.
        fGrid.setRowCount(2);
    }
    GridSetup = false;
    // The button may still be visible from an earlier showing, so it is disabled until Setup has
    // laid out the new grid.
    fUi->OKBtn->setEnabled(false);
    fUi->DetailCB->setChecked(
        settingsFiles().userSettings().ReadBool(kSettingsSection, kUseFormKey, true));
    fUi->NoMatCB->setChecked(false);
    fUi->NoPatCB->setChecked(false);
    showGrid();
}

void TFamilyQForm::lookUpRezuz()
{
    // A connection of the form's own, closed whatever the look-up found.
    TDataConnection connection(QStringLiteral("QuestionnaireSMSDataConnection"));
    // The statement result below is declared later and so destroyed earlier: its query is gone by
    // the time the connection closes.
    const auto closeAfter = qScopeGuard([&connection] { connection.Close(); });
    if (!fModule || !fModule->openNamedConnection(connection, QStringLiteral("SMSData")))
        return;
    // The pedigree number is bound as a parameter and comes from the case number box, which
    // FormShow fills before this look-up. Only the first row found is used.
    TStatementResult found =
        connection.run(QStringLiteral("select DoB, FirstName, LastName, PedNo, PtNo, Sex ")
                           + QStringLiteral(" from PATIENT ")
                           + QStringLiteral("WHERE PATIENT.PedNo = :PedigreeNo;"),
                       {fUi->CaseNumEB->text()});
    if (!found.ok()) {
        showDBErrors(connection.connection());
        return;
    }
    QSqlQuery &query = found.query;
    if (!query.next()) {
        showMessageDialog(QStringLiteral("Checking entries in grid"),
                          QStringLiteral("Pedigree not registered in Rezuz database."),
                          QStringLiteral("Please register it before proceeding."),
                          cbOK,
                          0,
                          tiInformation);
        return;
    }
    const QSqlRecord row = query.record();
    fUi->CaseNumEB->setText(boxText(row.value(QStringLiteral("PedNo"))));
    fUi->SurnameEB->setText(boxText(row.value(QStringLiteral("LastName"))));
    fUi->FirstNamesEB->setText(boxText(row.value(QStringLiteral("FirstName"))));
    fUi->DOBEB->setText(boxText(row.value(QStringLiteral("DoB"))));
    fUi->SexCB->setCurrentText(boxText(row.value(QStringLiteral("Sex"))));
}

void TFamilyQForm::showGrid()
{
    fFilling = true;
    QTableWidget &table = *fUi->FamilyGrid;
    table.setRowCount(fGrid.rowCount() - 1);
    for (int row = 1; row < fGrid.rowCount(); ++row)
        for (int column = 0; column < kQuestionnaireColumns; ++column) {
            // Existing items are reused and only missing ones created; the table owns them once
            // they are set.
            QTableWidgetItem *item = table.item(row - 1, column);
            if (!item) {
                item = new QTableWidgetItem;
                table.setItem(row - 1, column, item);
            }
            item->setText(fGrid.cell(row, column));
        }
    fFilling = false;
}

void TFamilyQForm::sendRecordStep(int step, int row)
{
    // Queued even within the same thread, so the step runs after the current click handler has
    // returned. With this form as context, a pending step is dropped if the form is destroyed.
    QMetaObject::invokeMethod(
        this, [this, step, row] { recordStepMessage(step, row); }, Qt::QueuedConnection);
}

void TFamilyQForm::SetupBtnClick()
{
    GridSetup = true;
    TQuestionnaireCounts counts;
    counts.surname = fUi->SurnameEB->text();
    counts.firstNames = fUi->FirstNamesEB->text();
    counts.birth = fUi->DOBEB->text();
    counts.sex = fUi->SexCB->currentText();
    counts.daughters = fUi->NDauEB->value();
    counts.sons = fUi->NSonEB->value();
    counts.sisters = fUi->NSisEB->value();
    counts.brothers = fUi->NBroEB->value();
    counts.halfSisters = fUi->NhSisEB->value();
    counts.halfBrothers = fUi->NhBroEB->value();
    counts.mothersSiblings = fUi->NMoSibEB->value();
    counts.fathersSiblings = fUi->NFaSibEB->value();
    counts.fathersChildren = fUi->FathersChildrenRB->isChecked();
    counts.noMaternalRelatives = fUi->NoMatCB->isChecked();
    counts.noPaternalRelatives = fUi->NoPatCB->isChecked();
    nChildren = counts.daughters + counts.sons;
    nHalfSibs = counts.halfSisters + counts.halfBrothers;
    // Lays out the grid from the counts; the table and the record form still reflect the previous
    // layout until the next two calls.
    layOutQuestionnaire(fGrid, counts);
    showGrid();
    fRecord->resetList();
    fUi->OKBtn->setEnabled(true);
    fUi->OKBtn->setVisible(true);
    clickedOnGrid = false;
    // Row 0 stands for "nothing finished yet": the step opens the row after the one it is given,
    // here row 1.
    if (fUi->DetailCB->isChecked())
        sendRecordStep(TQuestionnaireRecordForm::kOpenNext, 0);
}

void TFamilyQForm::recordStepMessage(int step, int row)
{
    // The row is the one just finished, and its values are stored only when the record form was
    // closed with OK; other steps merely move on. The row is checked against the grid because the
    // message was queued and a new layout may have fewer rows by now.
    if (step == TQuestionnaireRecordForm::kClosedOK && fRecord->closedOK()
        && row < fGrid.rowCount()) {
        takeRecord(fGrid, row, fRecord->getValues());
        showGrid();
    }
    // With 5 grid rows, finishing row 3 opens row 4, and finishing row 4 gives 5, which is past
    // the end and hides the record form.
    const int next = row + 1;
    if (next >= fGrid.rowCount()) {
        fRecord->hide();
        return;
    }
    fRecord->setValues(loadRecord(fGrid, next));
    fRecord->setCurrentRow(next);
    fRecord->show();
}

void TFamilyQForm::FamilyGridDblClick(int row)
{
    // Before Setup there are no rows for people, so the first double-click does the layout instead
    // of opening the row clicked.
    if (!GridSetup) {
        SetupBtnClick();
        return;
    }
    clickedOnGrid = true;
    // One less than the wanted row, since the step opens the following one: a double-click on
    // table row 2 arrives as row 3, is sent as 2 and opens 3.
    sendRecordStep(TQuestionnaireRecordForm::kOpenNext, row - 1);
}

bool TFamilyQForm::checkGridEntries()
{
    return checkQuestionnaireGrid(fGrid);
}

void TFamilyQForm::OKBtnClick()
{
    OKToClose = false;
    gridOK = checkGridEntries();
    // Every early return leaves OKToClose false, so the dialog stays open with the entries in
    // place to be corrected.
    if (!gridOK || !basePedigree)
        return;
    if (!generateQuestionnaireDrawing(fGrid, *basePedigree, fUi->SurnameEB->text()))
        return;
    fUi->OKBtn->setEnabled(false);
    // Must be set before done(), which ignores the call otherwise.
    OKToClose = true;
    fRecord->hide();
    done(kDrawn);
}

void TFamilyQForm::AbortBtnClick()
{
    OKToClose = true;
    fRecord->hide();
    done(kCancelled);
}

void TFamilyQForm::HelpBtnClick()
{
    showHelpTopic(kHelpContext);
}

void TFamilyQForm::DOBEBExit()
{
    // Somebody on the way to the cancel button is not held back by an unfinished date.
    if (focusWidget() == fUi->AbortBtn)
        return;
    QString text = fUi->DOBEB->text();
    TDateCertainties certainty;
    // Focus is returned through a zero timer, because the box is still losing it at this moment;
    // setting it directly would interfere with the change under way.
    if (!checkDateText(text, certainty, false))
        QTimer::singleShot(0, fUi->DOBEB, [edit = fUi->DOBEB] { edit->setFocus(); });
}

// Refuses to close until OK or cancel has given leave. The "Use form" choice is saved on both ways
// out, so a cancelled questionnaire remembers it too.
void TFamilyQForm::done(int result)
{
    if (!OKToClose)
        return;
    (void)settingsFiles().userSettings().WriteBool(
        kSettingsSection, kUseFormKey, fUi->DetailCB->isChecked());
    QDialog::done(result);
}

// QDialog calls this on Escape. Going through the cancel button's handler sets OKToClose first;
// the inherited version would end in done() and be ignored.
void TFamilyQForm::reject()
{
    AbortBtnClick();
}

void TFamilyQForm::closeEvent(QCloseEvent *event)
{
    // Closing the window itself does not count as cancelling: the event is ignored while neither
    // OK nor cancel has been accepted.
    if (!OKToClose)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool TFamilyQForm::eventFilter(QObject *watched, QEvent *event)
{
    // The date is checked as a side effect only; the event is passed on, so the box still handles
    // its own loss of focus.
    if (watched == fUi->DOBEB && event->type() == QEvent::FocusOut)
        DOBEBExit();
    return QDialog::eventFilter(watched, event);
}

// ---- The questionnaire the library puts in place ----

TWindowFamilyQuestionnaire::~TWindowFamilyQuestionnaire()
{
    // Deleting null does nothing, so a questionnaire that was never shown needs no special case.
    delete fForm.data();
}

TFamilyQForm &TWindowFamilyQuestionnaire::form()
{
    // The form is made at first use and kept for later calls, so module, qshire and parent take
    // effect only if set before then. Its showFor resets the grid each time.
    if (!fForm)
        fForm = new TFamilyQForm(module, qshire, parent.data());
    return *fForm;
}

int TWindowFamilyQuestionnaire::showFor(TPedigree &basePedigree, int inputRunType)
{
    return form().showFor(basePedigree, inputRunType);
}
