/*
 * Shows a small window while work runs and keeps the event loop turning until that work ends, the
 * time limit passes or the user cancels. Each of these leads to endWait(), which records the first
 * outcome and quits the loop in runUntilEnded(). The seconds shown are read from a clock that a
 * one-second timer only prompts.
 */
#include "foundation/forms/uWaitingForm.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uGraphics.h"
#include "ui_uWaitingForm.h"

#include <QColor>
#include <QEventLoop>
#include <QPushButton>

namespace {

QString htmlColour(TColor colour)
{
    // HexRgb writes "#RRGGBB" without the alpha part, the form a style sheet takes: pure red gives
    // "#FF0000".
    return toQColor(colour).name(QColor::HexRgb).toUpper();
}

} // namespace

// The signal comes as text, so any QObject can be waited for without its class being known here.
// The work must still be running when this is called, as nothing here asks whether it has already
// finished.
TWaitOutcome TWaitingForm::waitForWork(QWidget *owner,
                                       QObject &work,
                                       const char *finishedSignal,
                                       const QString &richText,
                                       int limitMs)
{
    TWaitingForm form(owner);
    form.setText(richText);
    form.setTimeLimit(limitMs);
    // The work's own signal ends the wait as its going away does.
    QObject::connect(&work, finishedSignal, &form, SLOT(workFinished()));
    return form.waitFor(&work, &QObject::destroyed);
}

TWaitingForm::TWaitingForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , fUi(std::make_unique<Ui::TWaitingForm>())
{
    fUi->setupUi(this);
    // Modal to its owner only: other windows of the program stay usable while one waits.
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // The look of the pedigree window's pop-up messages.
    const TFont &font = ::settings().PopupTextFont();
    setFont(toQFont(font, logicalDpiY()));
    setStyleSheet(QStringLiteral("TWaitingForm { border: 1px solid #808080; background: "
                                 "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }"
                                 "QLabel { color: %3; background: transparent; }")
                      .arg(htmlColour(::settings().PopupColour()),
                           htmlColour(::settings().PopupGradientColour()),
                           htmlColour(font.Color)));
    connect(fUi->CancelButton, &QPushButton::clicked, this, [this] {
        endWait(TWaitOutcome::Cancelled);
    });
    // The default coarse timer may drift by some per cent; the precise one keeps the ticks near
    // the full seconds.
    fSecondsTimer.setTimerType(Qt::PreciseTimer);
    fSecondsTimer.setInterval(1000);
    connect(&fSecondsTimer, &QTimer::timeout, this, [this] {
        // Cut to whole seconds: a tick that comes late at 2300 ms shows 2, and the next at 3000 ms
        // shows 3. Counting ticks would fall behind whenever one is lost.
        fSeconds = int(fWaited.elapsed() / 1000);
        showSeconds();
    });
    fLimitTimer.setSingleShot(true);
    connect(&fLimitTimer, &QTimer::timeout, this, [this] { endWait(TWaitOutcome::TimedOut); });
}

TWaitingForm::~TWaitingForm() = default;

void TWaitingForm::setText(const QString &richText)
{
    fUi->MessageLabel->setText(richText);
    adjustSize();
}

int TWaitingForm::secondsWaited() const
{
    return fSeconds;
}

void TWaitingForm::workFinished()
{
    endWait(TWaitOutcome::Finished);
}

// The base class would only hide the dialog and leave the loop in runUntilEnded() running.
void TWaitingForm::reject()
{
    endWait(TWaitOutcome::Cancelled);
}

TWaitOutcome TWaitingForm::runUntilEnded()
{
    // Reset on each run, so that one form can wait several times.
    fEnded = false;
    fOutcome = TWaitOutcome::Finished;
    fSeconds = 0;
    showSeconds();
    fWaited.start();
    fSecondsTimer.start();
    // Zero or a negative limit starts no timer, and the wait may last for ever.
    if (fTimeLimitMs > 0)
        fLimitTimer.start(fTimeLimitMs);
    show();
    raise();
    QEventLoop loop;
    // Published before fEnded is tested, so that from here on endWait() can quit the loop.
    fLoop = &loop;
    // The work may have ended while the form was being shown.
    if (!fEnded)
        loop.exec();
    // The loop is a local object; a late endWait() must not reach it after this function returns.
    fLoop = nullptr;
    fSecondsTimer.stop();
    fLimitTimer.stop();
    hide();
    return fOutcome;
}

void TWaitingForm::endWait(TWaitOutcome outcome)
{
    // The first end counts: a reply that lands while Cancel is handled does not undo it.
    if (fEnded)
        return;
    fEnded = true;
    fOutcome = outcome;
    if (fLoop)
        fLoop->quit();
}

void TWaitingForm::showSeconds()
{
    // One second is worded apart: 1 gives "Waited 1 second", 0 gives "Waited 0 seconds".
    const int seconds = secondsWaited();
    fUi->SecondsLabel->setText(seconds == 1 ? tr("Waited 1 second")
                                            : tr("Waited %1 seconds").arg(seconds));
}
