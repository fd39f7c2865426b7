/*
 * Runs real shell scripts through runOutside and checks the outcome, exit code, message, error
 * tail and leftover processes. One table drives the main test: a row becomes a request whose wait
 * callback opens the modal waiting form, and the timers that count ticks or press Cancel fire
 * while that form waits. The scripts run inside a temporary folder, where they leave their output
 * and the process id of a background child for the test to read afterwards. The remaining tests
 * cover a run without a callback and the time limit taken from settings.
 */
#include "TWaitUntil.h"
#include "foundation/forms/uWaitingForm.h"
#include "foundation/uIniFile.h"
#include "foundation/uOutsideRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

namespace {

/** The waiting form over the run, modal to `owner`, as the pedigree window shows it. */
TOutsideRunWaiter waitingFormOver(QWidget &owner)
{
    // The lambda keeps a reference to the owner, so the widget has to stay alive until runOutside
    // has returned.
    return [&owner](QObject &work, const char *finishedSignal, const QString &text, int limitMs) {
        switch (TWaitingForm::waitForWork(&owner, work, finishedSignal, text, limitMs)) {
        case TWaitOutcome::Finished:
            break;
        case TWaitOutcome::TimedOut:
            return TOutsideRunWait::timedOut;
        case TWaitOutcome::Cancelled:
            return TOutsideRunWait::cancelled;
        }
        return TOutsideRunWait::finished;
    };
}

struct RunCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    const char *program; // "sh" runs /bin/sh -c with the script
    const char *script;
    // The cancelled row passes 0 and still has to last 400 ms until Cancel, so 0 must not expire
    // at once.
    int limitSeconds;
    int cancelMs; // -1: nobody presses Cancel
    TOutsideRunOutcome outcome;
    // -1 in the rows where the program did not end by itself with a code.
    int exitCode;
    const char *message; // what the message says (a part of it); empty: no message
    const char *tail;    // the error tail holds this
};

// The exitNonZero row writes eight error lines and looks for line3 to line8, so the tail must keep
// at least the last six. In the timeLimit and cancelled rows the shell starts a background sleep,
// saves its id ($!) in child.pid and waits. Stopping the shell alone would leave that sleep
// running, which is what the end of the test looks for.
const RunCase kRunCases[] = {
    {"exitZero",
     "sh",
     "echo fine; echo noted >&2; exit 0",
     10,
     -1,
     TOutsideRunOutcome::Finished,
     0,
     "",
     "noted"},
    {"exitNonZero",
     "sh",
     "for i in 1 2 3 4 5 6 7 8; do echo line$i >&2; done; exit 3",
     10,
     -1,
     TOutsideRunOutcome::Finished,
     3,
     "R ended with the error code 3.",
     "line3\nline4\nline5\nline6\nline7\nline8"},
    {"signalled",
     "sh",
     "echo dying >&2; kill -TERM $$",
     10,
     -1,
     TOutsideRunOutcome::Signalled,
     -1,
     "R was stopped before it finished.",
     "dying"},
    {"timeLimit",
     "sh",
     "sleep 30 & echo $! > child.pid; wait",
     1,
     -1,
     TOutsideRunOutcome::TimedOut,
     -1,
     "R did not finish within 1 seconds and was stopped.",
     ""},
    {"cancelled",
     "sh",
     "sleep 30 & echo $! > child.pid; wait",
     0,
     400,
     TOutsideRunOutcome::Cancelled,
     -1,
     "",
     ""},
    {"missing",
     "missing",
     "",
     10,
     -1,
     TOutsideRunOutcome::CannotStart,
     -1,
     "R could not be started: the file",
     ""},
    {"notRunnable",
     "plainFile",
     "",
     10,
     -1,
     TOutsideRunOutcome::CannotStart,
     -1,
     "may not be run",
     ""},
    {"notOnPath",
     "no-such-program-anywhere",
     "",
     10,
     -1,
     TOutsideRunOutcome::CannotStart,
     -1,
     "R could not be started:",
     ""},
};

bool processGone(qint64 pid)
{
    // Linux removes this entry once a process has ended and been reaped, so a failed open counts
    // as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a ')', hence the search
    // from the end. In "123 (sleep) S" the last ')' is at 10 and the state letter at 12. An empty
    // read gives -1 and counts as still there, which the polling caller simply tries again.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z"; // a zombie has ended
}

class OutsideRun : public ::testing::TestWithParam<RunCase>
{
};

// Every way a run can end, against the outcome, the message said and what is left behind: the
// owner's timer keeps firing meanwhile, standard output lands in the file asked for, and a
// timeout or Cancel leaves no process of the run's group running.
TEST_P(OutsideRun, answersHowTheRunEndedAndLeavesNothingRunning)
{
    const RunCase &c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file created this way has no execute permission, which is what the notRunnable row needs.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    TOutsideRunRequest request;
    const QString program = QString::fromLatin1(c.program);
    if (program == QLatin1String("sh")) {
        request.program = QStringLiteral("/bin/sh");
        // Echoing the variable first lets the output file prove both the extra environment and the
        // redirection: exitZero leaves "set for the run" and "fine" there, while "noted" goes to
        // the error tail.
        request.arguments = {QStringLiteral("-c"),
                             QStringLiteral("echo \"$LINEACOR_RUN\"; ")
                                 + QString::fromLatin1(c.script)};
    } else if (program == QLatin1String("missing")) {
        request.program = folder.filePath(QStringLiteral("R"));
    } else if (program == QLatin1String("plainFile")) {
        request.program = plain.fileName();
    } else {
        request.program = program;
    }
    // The scripts write child.pid by a relative name, so it lands here only if the working folder
    // is honoured.
    request.workingFolder = folder.path();
    request.extraEnvironment.insert(QStringLiteral("LINEACOR_RUN"),
                                    QStringLiteral("set for the run"));
    request.outputFile = folder.filePath(QStringLiteral("out.txt"));
    request.timeLimitSeconds = c.limitSeconds;
    request.waitingText = QStringLiteral("<b>Waiting for R.</b>");
    QWidget owner;
    owner.show();
    request.wait = waitingFormOver(owner);

    int ticks = 0;
    QTimer ownersTimer;
    QObject::connect(&ownersTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    ownersTimer.start(20);
    // Armed before runOutside, which does not return until the run is over. The form is created
    // inside that call, so the click has to find it among the visible top-level windows.
    if (c.cancelMs >= 0)
        QTimer::singleShot(c.cancelMs, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("CancelButton"));
                    cancel && w->isVisible())
                    cancel->click();
        });

    const TOutsideRunResult result = runOutside(request);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.exitCode, c.exitCode);
    const QString message = outsideRunMessage(result, QStringLiteral("R"));
    // Every string contains the empty one, so a row without a message needs this stricter check.
    // An empty tail, by contrast, checks nothing.
    if (*c.message == 0) {
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    } else {
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
    EXPECT_TRUE(result.errorTail.contains(QString::fromUtf8(c.tail)))
        << result.errorTail.toStdString();
    if (c.outcome == TOutsideRunOutcome::Finished && c.exitCode == 0) {
        QFile out(request.outputFile);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), "set for the run\nfine\n");
    }
    // Only these rows surely last longer than the 20 ms tick; a quick script may end before the
    // first one.
    if (c.outcome == TOutsideRunOutcome::TimedOut || c.outcome == TOutsideRunOutcome::Cancelled) {
        EXPECT_GE(ticks, 1) << "the owner's timer kept firing while the run was waited for";
    }

    QFile childPid(folder.filePath(QStringLiteral("child.pid")));
    if (childPid.open(QIODevice::ReadOnly)) {
        const qint64 pid = childPid.readAll().trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        // Polled, because a killed process can take a moment to leave the process table.
        const bool gone = waits::until([pid] { return processGone(pid); });
        EXPECT_TRUE(gone) << "the run's child " << pid << " is still running";
        // Keeps a failed test from leaving its sleep behind for the rest of the 30 seconds.
        if (!gone)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

// The Cases prefix gives these tests a suite name of their own, apart from the plain tests below
// that also use OutsideRun.
INSTANTIATE_TEST_SUITE_P(Cases, OutsideRun, ::testing::ValuesIn(kRunCases), [](const auto &info) {
    return std::string(info.param.name);
});

// Without a window to wait in, the event loop alone waits: the program's output and exit code
// come back, and the time limit still stops a program that hangs.
TEST(OutsideRun, withoutAWaiterTheEventLoopWaitsWithinTheLimit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TOutsideRunRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), QStringLiteral("echo quiet; exit 2")};
    request.outputFile = folder.filePath(QStringLiteral("out.txt"));
    request.timeLimitSeconds = 10;
    TOutsideRunResult result = runOutside(request);
    EXPECT_EQ(result.outcome, TOutsideRunOutcome::Finished);
    EXPECT_EQ(result.exitCode, 2);

    // The same request is used again with only the script and limit changed; a 30 second sleep
    // against a 1 second limit can only end by the timeout.
    request.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 30")};
    request.timeLimitSeconds = 1;
    result = runOutside(request);
    EXPECT_EQ(result.outcome, TOutsideRunOutcome::TimedOut);
}

TEST(OutsideRun, timeLimitComesFromTheRiskSettings)
{
    TMemIniFile settings;
    // With nothing written, the built-in 600 seconds applies.
    EXPECT_EQ(programTimeLimitSeconds(settings), 600);
    settings.WriteInteger(
        QStringLiteral("Risk information"), QStringLiteral("Program time limit"), 45);
    EXPECT_EQ(programTimeLimitSeconds(settings), 45);
}

} // namespace
