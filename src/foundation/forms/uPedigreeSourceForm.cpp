/*
 * Shows one informant's comment and permission in a modal dialog. editPedigreeSource fills the
 * controls, runs the form through the presenter and reads the two editable values back on mrOk
 * only. The controls themselves hold the state, so the getters give the current edits whether or
 * not OK was pressed.
 */
#include "foundation/forms/uPedigreeSourceForm.h"

#include "foundation/forms/uFormPlacement.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uPresenter.h"
#include "ui_uPedigreeSourceForm.h"

TPedigreeSourceForm::TPedigreeSourceForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPedigreeSourceForm>())
{
    fUi->setupUi(this);
    connect(fUi->CloseBtn, &QPushButton::clicked, this, &TPedigreeSourceForm::accept);
    connect(fUi->BitBtn1, &QPushButton::clicked, this, &TPedigreeSourceForm::reject);
}

TPedigreeSourceForm::~TPedigreeSourceForm() = default;

void TPedigreeSourceForm::setSymbolName(const QString &name)
{
    fUi->IDLbl->setText(name);
}

void TPedigreeSourceForm::setComment(const QString &comment)
{
    // Works as a pair with comment(): a stored "a\r\nb" is edited as "a\nb" and read back as
    // "a\r\nb".
    fUi->Memo1->setPlainText(crlfToLf(comment));
}

QString TPedigreeSourceForm::comment() const
{
    return lfToCrlf(fUi->Memo1->toPlainText());
}

void TPedigreeSourceForm::setPermissionGiven(bool given)
{
    fUi->PermissionsCB->setChecked(given);
}

bool TPedigreeSourceForm::permissionGiven() const
{
    return fUi->PermissionsCB->isChecked();
}

// Answers with mrOk, the code editPedigreeSource compares with, and leaves reading the controls to
// the caller.
void TPedigreeSourceForm::accept()
{
    done(mrOk);
}

void TPedigreeSourceForm::reject()
{
    done(mrCancel);
}

bool editPedigreeSource(TPedigreeSourceEdit &edit)
{
    // A parented dialog opens centred on its parent.
    TPedigreeSourceForm form(mainForm());
    form.setSymbolName(edit.symbolName);
    form.setComment(edit.comment);
    form.setPermissionGiven(edit.permissionGiven);
    if (presenter().execModal(form) != mrOk)
        return false;
    // The name went in for display only, so just these two fields change.
    edit.comment = form.comment();
    edit.permissionGiven = form.permissionGiven();
    return true;
}
