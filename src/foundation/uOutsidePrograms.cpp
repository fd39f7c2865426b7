#include "uOutsidePrograms.h"

#include "uMessageDialog.h"
#include "uX11Windows.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// How long a started program may take to show its window.
constexpr int kWindowWaitMs = 10000;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/** Why the file cannot be started, as execve would say it; 0 when it looks startable. */
int startError(const QString &path)
{
    if (path.isEmpty())
        return ENOENT;
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EACCES;
    if (::access(native.constData(), X_OK) != 0)
        return errno;
    return 0;
}

/** QProcess names a failed start only in words ("execve: <strerror text>"): find the number. */
int errorOfProcessText(const QString &text)
{
    for (int error = 1; error < 256; ++error) {
        const QString known = errorText(error);
        if (!known.isEmpty() && text.endsWith(known))
            return error;
    }
    return ENOEXEC;
}

int reportStartError(int error)
{
    showMessageDialog(
        QStringLiteral("Starting new process"), errorText(error), QString(), cbCancel, 0, tiError);
    return error;
}

void prepareProcess(QProcess &process,
                    const QString &path,
                    const QStringList &arguments,
                    const QString &workingFolder)
{
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
}

bool processRuns(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A detached program that ended stays a zombie until init collects it.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

} // namespace

int runAndWait(const QString &program, int showWindow, bool wait, const QString &arguments)
{
    return runAndWait(program, showWindow, wait, QProcess::splitCommand(arguments));
}

int runAndWait(const QString &program, int showWindow, bool wait, const QStringList &arguments)
{
    Q_UNUSED(showWindow)
    QString path = program;
    const qsizetype quote = path.indexOf(u'"');
    if (quote >= 0) {
        path = path.left(quote);
        shortPathName(path);
    }
    // A bare name would search PATH, and any program of that name could run.
    QString workingFolder;
    if (!path.isEmpty()) {
        const QFileInfo file(path);
        path = file.absoluteFilePath();
        workingFolder = file.absolutePath();
        QDir::setCurrent(workingFolder);
    }
    if (!wait) {
        // "Ready for input": the program's first window is up, or it has ended.
        // Without an X11 display there is no window to wait for.
        qint64 pid = 0;
        unsigned long window = 0;
        return startProgram(path, arguments, workingFolder, kWindowWaitMs, pid, window);
    }
    if (const int error = startError(path))
        return reportStartError(error);
    QProcess process;
    prepareProcess(process, path, arguments, workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return reportStartError(errorOfProcessText(process.errorString()));
    process.waitForFinished(-1);
    return 0;
}

int startProgram(const QString &program,
                 const QStringList &arguments,
                 const QString &workingFolder,
                 int timeoutMs,
                 qint64 &pid,
                 unsigned long &window)
{
    pid = 0;
    window = 0;
    const QString path = program.isEmpty() ? QString() : QFileInfo(program).absoluteFilePath();
    if (const int error = startError(path))
        return reportStartError(error);
    QProcess process;
    prepareProcess(process, path, arguments, workingFolder);
    if (!process.startDetached(&pid))
        return reportStartError(errorOfProcessText(process.errorString()));
    const qint64 started = pid;
    window = windowOfProcess(started, timeoutMs, [started] { return processRuns(started); });
    return 0;
}

void shortPathName(QString &path)
{
    Q_UNUSED(path)
}

bool openInBrowser(const QString &parameters)
{
    // The address comes from a setting: only web addresses go to the opener,
    // never a local file or another program's scheme.
    const QUrl url(parameters.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return false;
    return QDesktopServices::openUrl(url);
}
