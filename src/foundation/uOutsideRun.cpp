#include "foundation/uOutsideRun.h"

#include "foundation/forms/uWaitingForm.h"
#include "foundation/uIniFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace {

// How much of the error output is kept while the program runs, and how many of its last lines
// a message shows.
constexpr qsizetype kErrorBufferBytes = 16 * 1024;
constexpr int kErrorTailLines = 6;

QString lastLines(const QByteArray &errorOutput)
{
    QStringList lines = QString::fromLocal8Bit(errorOutput).split(QLatin1Char('\n'));
    QStringList kept;
    for (auto it = lines.crbegin(); it != lines.crend() && kept.size() < kErrorTailLines; ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            kept.prepend(line);
    }
    return kept.join(QLatin1Char('\n'));
}

// Why a program cannot be started, in words, before the system is asked.
QString reasonBeforeStart(const QString &program)
{
    if (program.isEmpty())
        return QStringLiteral("no program was named");
    if (!program.contains(QLatin1Char('/')))
        return QString();
    const QFileInfo info(program);
    if (!info.exists())
        return QStringLiteral("the file %1 does not exist").arg(program);
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(program);
    if (!info.isExecutable())
        return QStringLiteral("the file %1 may not be run").arg(program);
    return QString();
}

// Kills every process of the run's group. The group's leader has not been waited for yet, so the
// group id cannot have passed to anyone else.
void killGroup(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.waitForFinished(-1);
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TOutsideRunResult runOutside(const TOutsideRunRequest &request)
{
    TOutsideRunResult result;
    result.timeLimitSeconds = request.timeLimitSeconds > 0 ? request.timeLimitSeconds : 0;
    result.reason = reasonBeforeStart(request.program);
    if (!result.reason.isEmpty())
        return result;

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (!request.workingFolder.isEmpty())
        process.setWorkingDirectory(request.workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : request.extraEnvironment.keys())
        environment.insert(name, request.extraEnvironment.value(name));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!request.outputFile.isEmpty())
        process.setStandardOutputFile(request.outputFile, QIODevice::Truncate);
    else
        process.setStandardOutputFile(QProcess::nullDevice());
    // Its own session and process group: a timeout or Cancel reaches whatever it started.
    process.setChildProcessModifier([] { ::setsid(); });

    QByteArray errorOutput;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&process, &errorOutput] {
        errorOutput += process.readAllStandardError();
        if (errorOutput.size() > kErrorBufferBytes)
            errorOutput.remove(0, errorOutput.size() - kErrorBufferBytes);
    });

    process.start();
    if (!process.waitForStarted(-1)) {
        result.reason = process.errorString();
        return result;
    }

    const int limitMs = result.timeLimitSeconds * 1000;
    TWaitOutcome outcome = TWaitOutcome::Finished;
    if (haveWidgets()) {
        TWaitingForm form(request.owner);
        form.setText(request.waitingText);
        form.setTimeLimit(limitMs);
        outcome =
            form.waitFor(&process, &QProcess::finished, process.state() == QProcess::NotRunning);
    } else if (!process.waitForFinished(limitMs > 0 ? limitMs : -1)) {
        outcome = TWaitOutcome::TimedOut;
    }

    if (outcome != TWaitOutcome::Finished && process.state() != QProcess::NotRunning) {
        killGroup(process);
        result.outcome = outcome == TWaitOutcome::Cancelled ? TOutsideRunOutcome::Cancelled
                                                            : TOutsideRunOutcome::TimedOut;
    } else {
        process.waitForFinished(-1);
        result.outcome = process.exitStatus() == QProcess::CrashExit ? TOutsideRunOutcome::Signalled
                                                                     : TOutsideRunOutcome::Finished;
        if (result.outcome == TOutsideRunOutcome::Finished)
            result.exitCode = process.exitCode();
    }
    errorOutput += process.readAllStandardError();
    result.errorTail = lastLines(errorOutput);
    return result;
}

QString outsideRunMessage(const TOutsideRunResult &result, const QString &programName)
{
    QString text;
    switch (result.outcome) {
    case TOutsideRunOutcome::Finished:
        if (result.exitCode != 0)
            text = QStringLiteral("%1 ended with the error code %2.")
                       .arg(programName)
                       .arg(result.exitCode);
        break;
    case TOutsideRunOutcome::CannotStart:
        return QStringLiteral("%1 could not be started: %2.").arg(programName, result.reason);
    case TOutsideRunOutcome::Signalled:
        text = QStringLiteral("%1 was stopped before it finished.").arg(programName);
        break;
    case TOutsideRunOutcome::TimedOut:
        return QStringLiteral("%1 did not finish within %2 seconds and was stopped. The limit is "
                              "the \"Program time limit\" of the risk settings.")
            .arg(programName)
            .arg(result.timeLimitSeconds);
    case TOutsideRunOutcome::Cancelled:
        break;
    }
    if (!text.isEmpty() && !result.errorTail.isEmpty())
        text += QStringLiteral("\r\n") + result.errorTail;
    return text;
}

int programTimeLimitSeconds(const TMemIniFile &userSettings)
{
    return userSettings.ReadInteger(
        QStringLiteral("Risk information"), QStringLiteral("Program time limit"), 600);
}
