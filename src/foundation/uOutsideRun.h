#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;
class TMemIniFile;

/** One run of an outside program that must end within a time limit and can be cancelled. */
struct TOutsideRunRequest
{
    QString program;       // a full path, or a name looked up on PATH
    QStringList arguments; // handed on as a list, no shell between
    QString workingFolder; // empty: this process's current folder
    /** Added to (or replacing in) this process's environment. */
    QProcessEnvironment extraEnvironment;
    /** Standard output goes to this file when not empty (made afresh). */
    QString outputFile;
    /** Seconds; 0 or less waits without limit. */
    int timeLimitSeconds = 600;
    /** Rich text the waiting form shows. */
    QString waitingText;
    /** The window the waiting form is modal to; may be null. */
    QWidget *owner = nullptr;
};

/** How a run ended. */
enum class TOutsideRunOutcome {
    Finished,    // the program ended by itself: exitCode holds its exit code
    CannotStart, // missing, not executable, or the system refused: reason says why
    Signalled,   // stopped by a signal it did not catch
    TimedOut,    // the time limit passed: the program's process group was killed
    Cancelled,   // Cancel was pressed: the program's process group was killed
};

struct TOutsideRunResult
{
    TOutsideRunOutcome outcome = TOutsideRunOutcome::CannotStart;
    int exitCode = -1;
    /** The last lines of the program's error output (at most a few, trimmed). */
    QString errorTail;
    /** For CannotStart: the system's reason in words. */
    QString reason;
    /** The time limit the run had, in seconds (for the message of a timeout). */
    int timeLimitSeconds = 0;

    bool succeeded() const { return outcome == TOutsideRunOutcome::Finished && exitCode == 0; }
};

/**
 * Runs the program in its own process group and waits for it with the waiting form (Cancel, the
 * seconds waited; the event loop runs on, so timers keep firing). On a timeout or Cancel the
 * whole process group is killed, and no process of the run is left behind when this returns.
 */
TOutsideRunResult runOutside(const TOutsideRunRequest &request);

/**
 * The outcome in words for a message, naming the program as `programName` (empty for a
 * Finished run with exit code 0 and for a Cancelled one, which end quietly).
 */
QString outsideRunMessage(const TOutsideRunResult &result, const QString &programName);

/** The user setting [Risk information] "Program time limit" in seconds (600 when unset). */
int programTimeLimitSeconds(const TMemIniFile &userSettings);
