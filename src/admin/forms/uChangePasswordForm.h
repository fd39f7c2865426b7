#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TChangePasswordForm;
}

/**
 * Asks for a new password twice. OK closes the form only for a password made of letters and
 * digits, typed the same both times and other than the default password; `NewPassword` then
 * holds it.
 */
class TChangePasswordForm : public QDialog
{
    Q_OBJECT
public:
    explicit TChangePasswordForm(QWidget *parent = nullptr);
    ~TChangePasswordForm() override;

    QString NewPassword;

    /** Checks the two boxes; tells what is wrong and keeps the form open, else closes it with OK.
     */
    void OKBtnClick();

private:
    std::unique_ptr<Ui::TChangePasswordForm> fUi;
};
