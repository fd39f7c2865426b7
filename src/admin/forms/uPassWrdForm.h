#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TPassWrdForm;
}
class QLineEdit;

/**
 * The log-on dialog: a user name and a password. The caller fills the public fields, runs
 * FormShow and shows the form modally; after OK the fields hold what was typed.
 */
class TPassWrdForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPassWrdForm(QWidget *parent = nullptr);
    ~TPassWrdForm() override;

    QString UserName;
    QString password;
    /**
     * 1: the password box is hidden. The focus goes to the first empty box; with both filled, to
     * the password box for 2, else to the name box.
     */
    int code = 0;
    /** Set at OK when the box is ticked or the password is the default one. */
    bool ChangePassword = false;
    QString validateText;
    bool ShowError = false;

    /** Puts the public fields into the controls; run before each showing. */
    void FormShow();
    /** The box that takes the focus when the form appears. */
    QLineEdit *firstFocus() const;
    /** Takes the boxes' texts and closes the form with OK. */
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TPassWrdForm> fUi;
    bool hasBeenActivated = false;
};
