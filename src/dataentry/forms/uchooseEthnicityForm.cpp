#include "dataentry/forms/uchooseEthnicityForm.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"
#include "ui_uchooseEthnicityForm.h"

TchooseEthnicityForm::TchooseEthnicityForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TchooseEthnicityForm>())
{
    fUi->setupUi(this);
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TchooseEthnicityForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &TchooseEthnicityForm::CancelBtnClick);
}

TchooseEthnicityForm::~TchooseEthnicityForm() = default;

void TchooseEthnicityForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TchooseEthnicityForm::FormShow()
{
    fUi->ValueLabel->setText(ethnicity);
    fUi->EthnicityCB->clear();
    QList<QPair<QString, int>> items;
    if (const TPedigreeDataModule *module = PedigreeDataModule())
        module->LoadEthnicities(items);
    for (const auto &[description, id] : items)
        fUi->EthnicityCB->addItem(description, id);
    // A list box without a choice: OK then maps to none.
    fUi->EthnicityCB->setCurrentIndex(-1);
}

void TchooseEthnicityForm::OKBtnClick()
{
    const int at = fUi->EthnicityCB->currentIndex();
    ethValue = at < 0 ? -1 : fUi->EthnicityCB->itemData(at).toInt();
    accept();
}

void TchooseEthnicityForm::CancelBtnClick()
{
    reject();
}

void TchooseEthnicityForm::reject()
{
    ethValue = -1;
    QDialog::reject();
}

int chooseEthnicityValue(const QString &ethnicity, QWidget *parent)
{
    TchooseEthnicityForm form(parent);
    form.ethnicity = ethnicity;
    form.FormShow();
    if (presenter().execModal(form) != QDialog::Accepted)
        return -1;
    return form.ethValue;
}
