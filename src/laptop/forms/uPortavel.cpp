#include "laptop/forms/uPortavel.h"

#include "foundation/uPresenter.h"
#include "ui_uPortavel.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kShownHeight = 212;
}

TfrmInfo::TfrmInfo(const TLaptopPlaces &places, const TLaptopCommandLine &commandLine)
    : QWidget(nullptr)
    , fUi(std::make_unique<Ui::TfrmInfo>())
    , fPlaces(places)
    , fCommandLine(commandLine)
{
    fUi->setupUi(this);
    smLblbAction = fUi->smLblbAction;
    smLblbActionOn = fUi->smLblbActionOn;
    smBtnStart = fUi->smBtnStart;
    // The grids of the compared tables lie below the part of the window that shows.
    setFixedSize(width(), kShownHeight);
    // The window opens in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(smBtnStart, &QPushButton::clicked, this, &TfrmInfo::smBtnStartClick);
}

TfrmInfo::~TfrmInfo() = default;

void TfrmInfo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (fStartPosted)
        return;
    fStartPosted = true;
    // The set-up starts once the window is on the screen, from the event loop.
    QTimer::singleShot(0, this, &TfrmInfo::processStartMsg);
}

void TfrmInfo::processStartMsg()
{
    smBtnStartClick();
}

void TfrmInfo::smBtnStartClick()
{
    if (hasRun) {
        close();
        return;
    }
    smBtnStart->setEnabled(false);
    TLaptopSetup setup(fPlaces, fCommandLine, *this);
    switch (setup.run()) {
    case eLaptopSetupEnd::lsEndProgram:
        close();
        return;
    case eLaptopSetupEnd::lsStopped:
        smBtnStart->setEnabled(true);
        return;
    case eLaptopSetupEnd::lsCompleted:
        break;
    }
    smBtnStart->setText(QStringLiteral("Close"));
    smBtnStart->setEnabled(true);
    showItem(QStringLiteral("Completed"));
    hasRun = true;
    if (fCommandLine.runQuietly)
        close();
}

void TfrmInfo::showStep(const QString &text)
{
    smLblbAction->setText(text);
    smLblbAction->repaint();
}

void TfrmInfo::showItem(const QString &text)
{
    smLblbActionOn->setText(text);
    smLblbActionOn->repaint();
}

std::optional<QString> TfrmInfo::askPassword(const QString &userID)
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("Lineacor User ID"));
    dialog.setLabelText(QStringLiteral("Please enter the password of ") + userID
                        + QStringLiteral("."));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (presenter().execModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
