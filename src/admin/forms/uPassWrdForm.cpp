/*
 * Asks for a user name and a password and hands them back through the public fields. `FormShow`
 * must fill the boxes before the form appears, because `showEvent` lets `firstFocus` choose the
 * focus from their texts.
 */
#include "admin/forms/uPassWrdForm.h"

#include "foundation/uPasswordHash.h"
#include "ui_uPassWrdForm.h"

#include <QShowEvent>

TPassWrdForm::TPassWrdForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPassWrdForm>())
{
    fUi->setupUi(this);
    fUi->passWordEB->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TPassWrdForm::OKBtnClick);
    connect(fUi->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TPassWrdForm::~TPassWrdForm() = default;

void TPassWrdForm::FormShow()
{
    fUi->UserNameEB->setText(UserName);
    fUi->passWordEB->setText(password);
    fUi->typeLabel->setText(validateText);
    fUi->ChangeCB->setChecked(false);
    ChangePassword = false;
    fUi->ErrorLabel->setVisible(ShowError);
    fUi->passWordEB->setVisible(code != 1);
    fUi->Label2->setVisible(code != 1);
}

QLineEdit *TPassWrdForm::firstFocus() const
{
    // The caret goes where typing starts: the first box still empty.
    const bool asksPassword = code != 1;
    if (fUi->UserNameEB->text().isEmpty())
        return fUi->UserNameEB;
    if (asksPassword && fUi->passWordEB->text().isEmpty())
        return fUi->passWordEB;
    // Reached when both boxes are filled, or when a name is given and the password box is hidden.
    // Code 1 therefore ends at the name box, never at the hidden one.
    return code == 2 ? fUi->passWordEB : fUi->UserNameEB;
}

void TPassWrdForm::OKBtnClick()
{
    password = fUi->passWordEB->text();
    UserName = fUi->UserNameEB->text();
    // The default password counts as a request to change it, even without the tick.
    ChangePassword = fUi->ChangeCB->isChecked() || password == passwords::defaultPassword();
    accept();
}

void TPassWrdForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    hasBeenActivated = true;
    firstFocus()->setFocus();
}
