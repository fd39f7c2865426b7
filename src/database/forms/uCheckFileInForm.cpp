/*
 * Passes three yes/no answers between the public fields and the check boxes. Showing the dialog
 * loads the boxes from the fields, and only btnCloseBtn writes them back, so cancelling leaves the
 * fields as the caller set them.
 */
#include "database/forms/uCheckFileInForm.h"

#include "ui_uCheckFileInForm.h"

#include <QCheckBox>
#include <QPushButton>

TCheckFileInForm::TCheckFileInForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TCheckFileInForm>())
{
    fUi->setupUi(this);
    cbCopyPedigree = fUi->cbCopyPedigree;
    cbCreateImage = fUi->cbCreateImage;
    cbDoForAll = fUi->cbDoForAll;
    connect(fUi->btnCloseBtn, &QPushButton::clicked, this, &TCheckFileInForm::btnCloseBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TCheckFileInForm::~TCheckFileInForm() = default;

void TCheckFileInForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TCheckFileInForm::FormShow()
{
    cbCopyPedigree->setChecked(fCopyPedigree);
    cbCreateImage->setChecked(fCreateImage);
    cbDoForAll->setChecked(fDoForAll);
    cbCreateImage->setVisible(fShowCreateImage);
}

void TCheckFileInForm::btnCloseBtnClick()
{
    fCopyPedigree = cbCopyPedigree->isChecked();
    fCreateImage = cbCreateImage->isChecked();
    fDoForAll = cbDoForAll->isChecked();
    // Comes last, so the fields already hold the answers when the caller learns that the dialog
    // was accepted.
    accept();
}
