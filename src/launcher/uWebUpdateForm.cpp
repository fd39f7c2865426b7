/*
 * Runs one update check per press of the start button: StartBtnClick waits for checkForUpdate,
 * logs the answer if a log file is named, shows it with any log failure added, and keeps it for
 * lastCheck().
 */
#include "launcher/uWebUpdateForm.h"

#include "ui_uWebUpdateForm.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>

TWebUpdateForm::TWebUpdateForm(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TWebUpdateForm>())
{
    ui->setupUi(this);
    connect(ui->StartBtn, &QPushButton::clicked, this, &TWebUpdateForm::StartBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TWebUpdateForm::~TWebUpdateForm() = default;

void TWebUpdateForm::StartBtnClick()
{
    ui->StartBtn->setEnabled(false);
    ui->ResultLabel->setText(QStringLiteral("Checking..."));
    ui->DetailsLabel->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TUpdateCheck check = checkForUpdate(address, installedVersion, waitMilliseconds);
    QApplication::restoreOverrideCursor();
    QString details = check.explanation();
    // An empty log name skips the write through the short circuit, so only a write that was tried
    // and failed adds the note below.
    if (!logFileName.isEmpty()
        && !appendUpdateLog(logFileName, QDateTime::currentDateTime(), check.message())) {
        if (!details.isEmpty())
            details += QStringLiteral("\n\n");
        details +=
            QStringLiteral("The check could not be written to ") + logFileName + QLatin1Char('.');
    }
    ui->ResultLabel->setText(check.message());
    ui->DetailsLabel->setText(details);
    ui->StartBtn->setEnabled(true);
    fLastCheck = check;
}
