#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TCheckFileInForm;
}

class QCheckBox;

/**
 * "Actions on checking a file in": whether a family checked back in from the laptop is copied
 * into the database and an image of it made, and whether for all the families of the list. The
 * check-in prepares it with its choices; it is not shown, and its answers change nothing.
 */
class TCheckFileInForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCheckFileInForm(QWidget *parent = nullptr);
    ~TCheckFileInForm() override;

    /** The check boxes from the fields; the image's box hidden when it is not offered. */
    void FormShow();
    /** The fields from the check boxes; the form closes with OK. */
    void btnCloseBtnClick();

    bool fCopyPedigree = false;
    bool fCreateImage = false;
    bool fDoForAll = false;
    bool fShowCreateImage = false;

    QCheckBox *cbCopyPedigree = nullptr;
    QCheckBox *cbCreateImage = nullptr;
    QCheckBox *cbDoForAll = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TCheckFileInForm> fUi;
};
