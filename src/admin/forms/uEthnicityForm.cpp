/*
 * Shows the ethnicities held by the data module in a tree and adds or edits one through a chain of
 * three questions. The rows are rebuilt from the module when the dialog is shown, and each carries
 * its record's id as text, which is how an edit finds its record again. Adding and editing both
 * write through the module at once, so OK only closes the dialog and has nothing left to store.
 */
#include "admin/forms/uEthnicityForm.h"

#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uEthnicityForm.h"

#include <QPushButton>
#include <QTreeWidget>

#include <optional>

namespace {

// Column positions in the tree; ecID holds the key that EditBtnClick parses back into a number.
enum eEthnicityColumn { ecDescription, ecProvenance, ecCode, ecID };

void showEthnicity(QTreeWidgetItem &row, const TPedigreeDataModule::TEthnicity &ethnicity)
{
    row.setText(ecDescription, ethnicity.description);
    row.setText(ecProvenance, ethnicity.provenance);
    row.setText(ecCode, ethnicity.externalCode);
    row.setText(ecID, QString::number(ethnicity.id));
}

/** The answer, or nothing when it was cancelled or left empty. */
std::optional<QString> ask(const QString &title, const QString &instruction, const QString &start)
{
    std::optional<QString> answer = inputDialogOrCancel(title, instruction, start);
    // An empty answer becomes no value, so callers test one condition for both cases. Clearing the
    // provenance during an edit therefore stops the edit and does not store an empty text.
    if (answer && answer->isEmpty())
        answer.reset();
    return answer;
}

} // namespace

TEthnicityForm::TEthnicityForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TEthnicityForm>())
{
    fUi->setupUi(this);
    // FormShow turns the button off after filling the list, so it stays off until a row is
    // clicked.
    connect(fUi->EthnicitiesLV, &QTreeWidget::itemClicked, this, [this] {
        fUi->EditBtn->setEnabled(true);
    });
    connect(fUi->AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(fUi->EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(260); });
    connect(fUi->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Defaulted here because the unique_ptr needs the complete generated Ui class to delete it.
TEthnicityForm::~TEthnicityForm() = default;

void TEthnicityForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TEthnicityForm::FormShow()
{
    QTreeWidget &list = *fUi->EthnicitiesLV;
    list.clear();
    if (const TPedigreeDataModule *module = PedigreeDataModule()) {
        for (const TPedigreeDataModule::TEthnicity &ethnicity : module->ethnicities())
            showEthnicity(*new QTreeWidgetItem(&list), ethnicity);
    }
    fUi->EditBtn->setEnabled(false);
}

void TEthnicityForm::AddBtnClick()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return;
    const std::optional<QString> description = ask(QStringLiteral("Description of ethnicity"),
                                                   QStringLiteral("Enter the new ethnicity"),
                                                   QString());
    if (!description)
        return;
    const std::optional<QString> provenance =
        ask(*description, QStringLiteral("Enter the new provenance"), QString());
    if (!provenance)
        return;
    const std::optional<QString> code =
        ask(*description, QStringLiteral("Enter the new external code"), QString());
    if (!code)
        return;
    const int id = module->createEthnicity(*description, *provenance, *code);
    // The row is added only after the write succeeded, since it needs the new record's id.
    if (id < 0)
        return; // reported by the data module
    showEthnicity(*new QTreeWidgetItem(fUi->EthnicitiesLV), {id, *description, *provenance, *code});
}

void TEthnicityForm::EditBtnClick()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    QTreeWidgetItem *row = fUi->EthnicitiesLV->currentItem();
    // A tree can have a current row that is not selected, so both are checked before the row is
    // used.
    if (!module || !row || !row->isSelected())
        return;
    const QString title = QStringLiteral("Ethnicity edit");
    const std::optional<QString> description =
        ask(title,
            QStringLiteral("Please edit the name of this ethnic group"),
            row->text(ecDescription));
    if (!description)
        return;
    const std::optional<QString> provenance = ask(
        title, QStringLiteral("Please edit the provenance of this name"), row->text(ecProvenance));
    if (!provenance)
        return;
    const std::optional<QString> code =
        ask(title, QStringLiteral("Please edit the code for this name"), row->text(ecCode));
    if (!code)
        return;
    // Three unchanged answers end here without a write.
    if (*description == row->text(ecDescription) && *provenance == row->text(ecProvenance)
        && *code == row->text(ecCode))
        return;
    bool numeric = false;
    // toInt gives 0 for text that is not a number, so the flag is tested to keep that 0 from being
    // used as an id.
    const int id = row->text(ecID).toInt(&numeric);
    if (!numeric)
        return;
    module->ModifyEthnicities(id, *description, *provenance, *code);
    // The row shows what the data module holds now: the old values after a failed write.
    for (const TPedigreeDataModule::TEthnicity &ethnicity : module->ethnicities()) {
        if (ethnicity.id == id)
            showEthnicity(*row, ethnicity);
    }
}

void editEthnicities(QWidget *owner)
{
    if (refuseAndTellBesideCheckPoint(QStringLiteral("Edit ethnicities")))
        return;
    TEthnicityForm form(owner);
    // The result is ignored because every change was written while the form was open.
    presenter().execModal(form);
}
