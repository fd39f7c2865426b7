/*
 * Runs a modal dialog in which an imported name is matched to a listed row or made into a new one,
 * with the writes left to derived classes. The caller fills in the imported values, then execute
 * has the derived FormShow load the grid and the presenter show the form. A derived button handler
 * runs its writes through guarded, which either lets them finish and close the form or keeps the
 * exception and closes with the cancel result. The two functions of TWindowImportMatchForms go
 * through showMatchForm, which throws a kept exception again after the modal loop has ended.
 */
#include "sources/forms/uImportMatchForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "sources/forms/uMatchEthnicityForm.h"
#include "sources/forms/uTMatchManifestationForm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

TImportMatchForm::TImportMatchForm(TPedigreeDataModule *module, int cancelResult, QWidget *parent)
    // A parented dialog opens centred on its parent.
    : QDialog(parent ? parent : mainForm())
    , fModule(module ? module : PedigreeDataModule())
    , fCancelResult(cancelResult)
{}

TImportMatchForm::~TImportMatchForm() = default;

int TImportMatchForm::execute()
{
    // FormShow can end with an error already kept in fError. Calling done on a dialog that is not
    // yet shown would not stop a later modal run, so the error has to be tested here before the
    // presenter is asked.
    FormShow();
    if (fError)
        return fCancelResult;
    return presenter().execModal(*this);
}

// The control pointers are null until this has run, so a derived constructor must call it after
// creating its widgets and before anything calls fillGrid, chosenRow or newName.
void TImportMatchForm::bindControls(QTableWidget *grid,
                                    QPushButton *matchButton,
                                    QLineEdit *newEdit,
                                    QPushButton *newButton,
                                    QPushButton *cancelButton)
{
    fGrid = grid;
    fMatchButton = matchButton;
    fNewEdit = newEdit;
    fNewButton = newButton;
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at most can be selected, which lets chosenRow answer with a single number.
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fGrid->verticalHeader()->hide();
    connect(fGrid, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(fMatchButton, &QPushButton::clicked, this, [this] { MatchListBtnClick(); });
    connect(fNewEdit, &QLineEdit::textChanged, this, [this] {
        fNewButton->setEnabled(!newName().isEmpty());
    });
    connect(fNewButton, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void TImportMatchForm::fillGrid(const QStringList &headers, const std::vector<QStringList> &rows)
{
    // QTableWidget::clear empties cells and headers but keeps the table's dimensions, so both
    // counts are set again. The column count comes before the labels, because labels are only
    // applied to columns that exist.
    fGrid->clear();
    fGrid->setColumnCount(int(headers.size()));
    fGrid->setHorizontalHeaderLabels(headers);
    fGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            fGrid->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)][c]));
    fGrid->resizeColumnsToContents();
    fGrid->clearSelection();
    // Together with clearSelection this leaves no row preselected, so the user has to pick one
    // before the match button is enabled.
    fGrid->setCurrentItem(nullptr);
    fMatchButton->setEnabled(false);
    fNewEdit->setText(displayName);
    // textChanged is not emitted when the box already holds the same text, so the button's state
    // is set here as well as in the connected handler.
    fNewButton->setEnabled(!newName().isEmpty());
}

// The answer doubles as an index into the rows last given to fillGrid: the third row gives 2.
int TImportMatchForm::chosenRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = fGrid->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

QString TImportMatchForm::newName() const
{
    return fNewEdit->text().trimmed();
}

// The trimmed name is put between the question and a question mark: "Really create a new ethnicity
// type - " with " Welsh " typed in the box asks "Really create a new ethnicity type - Welsh?". Any
// answer but Yes counts as no.
bool TImportMatchForm::reallyCreate(const QString &title, const QString &question) const
{
    return showMessageDialog(title,
                             question + newName() + QLatin1Char('?'),
                             newName(),
                             cbYes | cbNo,
                             0,
                             tiQuestion)
           == mrYes;
}

void TImportMatchForm::guarded(const std::function<void()> &writes)
{
    try {
        writes();
    } catch (const std::exception &error) {
        // current_exception is taken inside the handler, so the kept pointer refers to the
        // exception with its original type and a caller of rethrowError can still catch it by that
        // type.
        closeWithError(std::current_exception(), QString::fromLocal8Bit(error.what()));
    }
}

void TImportMatchForm::closeWithError(std::exception_ptr error, const QString &text)
{
    // The error is stored before done, so it is in place by the time the modal loop returns to
    // execute.
    fError = std::move(error);
    fErrorString = text;
    done(fCancelResult);
}

// This replaces the form's own textsCut; showMatchForm is what adds it to the caller's list.
void TImportMatchForm::took(const importmatch::TMatched &matched)
{
    outputValue = matched.name;
    textsCut = matched.textsCut;
}

void TImportMatchForm::rethrowError() const
{
    if (fError)
        std::rethrow_exception(fError);
}

void TImportMatchForm::reject()
{
    done(fCancelResult);
}

void TImportMatchForm::selectionChanged()
{
    fMatchButton->setEnabled(chosenRow() >= 0);
}

namespace {

/**
 * Shows the form for the imported values; its modal result, or the error that closed it. The
 * texts the match cut join `textsCut`.
 */
int showMatchForm(TImportMatchForm &form,
                  const QString &code,
                  const QString &codeSystemName,
                  const QString &displayName,
                  QStringList &textsCut)
{
    form.code = code;
    form.codeSystemName = codeSystemName;
    form.displayName = displayName;
    // The imported values must be set by now, since FormShow reads them. When rethrowError throws,
    // the append below is skipped and the caller's list stays as it was.
    const int result = form.execute();
    form.rethrowError();
    textsCut.append(form.textsCut);
    return result;
}

} // namespace

int TWindowImportMatchForms::matchEthnicity(TPedigreeDataModule &module,
                                            const QString &code,
                                            const QString &codeSystemName,
                                            const QString &displayName,
                                            QStringList &textsCut)
{
    // The form lives on the stack, so a rethrown error destroys it on the way out. The modal
    // result goes back unchanged: the ethnicity's id, or TMatchEthnicityForm::kCancelled.
    TMatchEthnicityForm form(&module);
    return showMatchForm(form, code, codeSystemName, displayName, textsCut);
}

std::optional<QString> TWindowImportMatchForms::matchDiagnosis(TPedigreeDataModule &module,
                                                               const QString &code,
                                                               const QString &codeSystemName,
                                                               const QString &displayName,
                                                               const QString &age,
                                                               QStringList &textsCut)
{
    TMatchManifestationForm form(&module);
    // The age is specific to this form, so it is set here before showMatchForm runs it. Here the
    // modal result only says whether there was a match, and the name itself comes from
    // outputValue.
    form.age = age;
    if (showMatchForm(form, code, codeSystemName, displayName, textsCut) != mrOk)
        return std::nullopt;
    return form.outputValue;
}
