#pragma once

#include "laptop/uLaptopSetup.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TfrmInfo;
}

class QLabel;
class QPushButton;

/**
 * The set-up program's one window: it shows the step and the item the set-up works on, and
 * starts the set-up as soon as it is first shown. After a completed set-up its button closes it
 * (a quiet run closes at once); a failure that ends the program closes it after its message.
 */
class TfrmInfo : public QWidget, public ILaptopSetupView
{
    Q_OBJECT
public:
    TfrmInfo(const TLaptopPlaces &places, const TLaptopCommandLine &commandLine);
    ~TfrmInfo() override;

    QLabel *smLblbAction = nullptr;
    QLabel *smLblbActionOn = nullptr;
    QPushButton *smBtnStart = nullptr;

    /** The set-up; once it has completed, only closes the window. */
    void smBtnStartClick();
    /** The start posted by the first showing. */
    void processStartMsg();

    bool hasRun = false;

    void showStep(const QString &text) override;
    void showItem(const QString &text) override;
    std::optional<QString> askPassword(const QString &userID) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmInfo> fUi;
    TLaptopPlaces fPlaces;
    TLaptopCommandLine fCommandLine;
    bool fStartPosted = false;
};
