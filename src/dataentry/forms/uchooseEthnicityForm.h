#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TchooseEthnicityForm;
}

/**
 * Maps an ethnicity text that the `Ethnicities` table lacks to one of the listed ethnicities.
 * The caller sets `ethnicity`, shows the form and reads `ethValue`: the chosen `EthnicitiesID`,
 * -1 for none (OK without a choice, Cancel or the frame's close); 0 until the form is closed.
 */
class TchooseEthnicityForm : public QDialog
{
    Q_OBJECT
public:
    explicit TchooseEthnicityForm(QWidget *parent = nullptr);
    ~TchooseEthnicityForm() override;

    QString ethnicity;
    int ethValue = 0;

    /** Shows `ethnicity` and fills the list from the data module's ethnicities, none chosen. */
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TchooseEthnicityForm> fUi;
};

/** Shows the chooser for the text; the chosen `EthnicitiesID`, -1 for none. */
int chooseEthnicityValue(const QString &ethnicity, QWidget *parent = nullptr);
