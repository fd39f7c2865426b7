/*
 * Starts xdg-open for an address and reports to the user when it cannot start or ends in failure.
 * While a TDesktopOpener lives, QDesktopServices passes the registered schemes to its openUrl
 * slot, which calls open. That function waits only for the process to start; a handler on the
 * finished signal deals with the exit status later and deletes the process object.
 */
#include "foundation/uDesktopOpener.h"

#include "foundation/uMessageDialog.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char *const kSchemes[] = {"file", "http", "https"};

void tellNotOpened(const QUrl &url)
{
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    showMessageDialog(
        QStringLiteral("Opening a document"),
        QStringLiteral("No program could be started to open it."),
        (url.isLocalFile() ? QStringLiteral("Open the file ") : QStringLiteral("Open the address "))
            + shown + QStringLiteral(" yourself."),
        cbOK,
        0,
        tiWarning);
}

} // namespace

TDesktopOpener::TDesktopOpener(QObject *parent)
    : QObject(parent)
{
    // The slot is found by its name at run time, so renaming openUrl without changing this text
    // would still compile but break the call.
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

TDesktopOpener::~TDesktopOpener()
{
    // The registrations refer to this object and have to go before it does. They are removed by
    // scheme alone, so a second instance alive at the time would lose its own.
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

bool TDesktopOpener::open(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tellNotOpened(url);
        return false;
    }
    // The address is one argument of a list: no shell reads it. The process has no owner, so
    // that nothing ends a program it became when this program ends; it goes once it has ended.
    auto *process = new QProcess;
    process->setProgram(opener);
    // Fully encoded, so a blank in a file name travels as "%20".
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The handler can run long after open has returned, hence the copy of url. Cancelling by
    // signal, or any exit code but 0, counts as failure.
    QObject::connect(process,
                     &QProcess::finished,
                     process,
                     [process, url](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tellNotOpened(url);
                     });
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        // Deleting a QProcess that is still running kills it and can emit finished. Disconnecting
        // first keeps the handler from showing a second message.
        process->disconnect();
        delete process;
        tellNotOpened(url);
        return false;
    }
    return true;
}

void TDesktopOpener::openUrl(const QUrl &url)
{
    open(url);
}
