/*
 * Runs a typed password through three checks in a fixed order: both boxes equal, letters and
 * digits only, not the default password. The first check that fails shows a message and leaves the
 * dialog open; only a password that passes them reaches `NewPassword` and closes the dialog with
 * an accepted result.
 */
#include "admin/forms/uChangePasswordForm.h"

#include "admin/forms/uLogOn.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPasswordHash.h"
#include "ui_uChangePasswordForm.h"

TChangePasswordForm::TChangePasswordForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , fUi(std::make_unique<Ui::TChangePasswordForm>())
{
    fUi->setupUi(this);
    // The style property takes a character code, and 42 is the asterisk.
    for (QLineEdit *box : {fUi->Password1, fUi->Password2})
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    connect(fUi->OKBtn, &QPushButton::clicked, this, &TChangePasswordForm::OKBtnClick);
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TChangePasswordForm::~TChangePasswordForm() = default;

void TChangePasswordForm::OKBtnClick()
{
    const QString text = fUi->Password1->text();
    if (text != fUi->Password2->text()) {
        showMessageDialog(QStringLiteral("Changing password"),
                          QStringLiteral("Passwords did not match"),
                          QStringLiteral("Please retry"),
                          cbOK,
                          0,
                          tiError);
        // Both boxes are emptied because the user cannot tell which of the two entries was
        // mistyped.
        fUi->Password1->clear();
        fUi->Password2->clear();
        fUi->Password1->setFocus();
        return;
    }
    if (!isLettersAndDigits(text)) {
        showMessageDialog(QStringLiteral("Validating user name and password"),
                          QStringLiteral("The password contains invalid characters"),
                          kLettersAndDigitsOnly,
                          cbOK,
                          0,
                          tiInformation);
        // The boxes keep their text here, unlike after the other two refusals.
        return;
    }
    // Keeping the default would leave the account open to anyone who knows the installation.
    if (text == passwords::defaultPassword()) {
        showMessageDialog(QStringLiteral("Changing password"),
                          QStringLiteral("The new password may not be the default password"),
                          QStringLiteral("Please choose another password."),
                          cbOK,
                          0,
                          tiError);
        fUi->Password1->clear();
        fUi->Password2->clear();
        fUi->Password1->setFocus();
        return;
    }
    // Set just before accepting, so after a cancel or a refused password the member still holds
    // what it held before, which is an empty string in a new form.
    NewPassword = text;
    accept();
}
