#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>

class QEventLoop;

namespace Ui {
class TWaitingForm;
}

/** How a wait ended. */
enum class TWaitOutcome { Finished, TimedOut, Cancelled };

/**
 * A small frameless window, modal to its owner, that says what the program waits for (rich
 * text in the pop-up colours and font of the settings), counts the seconds waited and offers
 * Cancel. waitFor() runs the event loop (paints, timers and sockets go on; the owner takes no
 * input) until the work signals its end, the time limit passes or Cancel is pressed, and
 * answers which; stopping the work is the caller's business.
 */
class TWaitingForm : public QDialog
{
    Q_OBJECT
public:
    explicit TWaitingForm(QWidget *owner);
    ~TWaitingForm() override;

    void setText(const QString &richText);
    /** 0: no limit. */
    void setTimeLimit(int milliseconds) { fTimeLimitMs = milliseconds; }

    /**
     * Waits until `sender` emits `signal` (any "finished" notification). alreadyFinished: the
     * work ended before the wait began, so it answers Finished without showing the form.
     */
    template <typename Sender, typename Signal>
    TWaitOutcome waitFor(const Sender *sender, Signal signal, bool alreadyFinished = false)
    {
        if (alreadyFinished)
            return TWaitOutcome::Finished;
        const auto connection = connect(sender, signal, this, &TWaitingForm::workFinished);
        const TWaitOutcome outcome = runUntilEnded();
        disconnect(connection);
        return outcome;
    }

    /**
     * Shows the form over `owner` with the text until `work` emits `finishedSignal` (a SIGNAL()
     * text) or goes away, the limit passes (0: none) or Cancel is pressed.
     */
    static TWaitOutcome waitForWork(QWidget *owner,
                                    QObject &work,
                                    const char *finishedSignal,
                                    const QString &richText,
                                    int limitMs);

    /** Seconds waited so far, as the form shows them. */
    int secondsWaited() const;

public Q_SLOTS:
    /** The work ended: the wait answers Finished. */
    void workFinished();

protected:
    void reject() override; // Escape is Cancel

private:
    TWaitOutcome runUntilEnded();
    void endWait(TWaitOutcome outcome);
    void showSeconds();

    std::unique_ptr<Ui::TWaitingForm> fUi;
    QEventLoop *fLoop = nullptr;
    QTimer fSecondsTimer;
    QTimer fLimitTimer;
    // The whole seconds since the wait began, as the clock reads them at each tick of the
    // seconds timer (a busy machine may run a tick late, or drop one).
    QElapsedTimer fWaited;
    int fSeconds = 0;
    int fTimeLimitMs = 0;
    TWaitOutcome fOutcome = TWaitOutcome::Finished;
    bool fEnded = false;
};
