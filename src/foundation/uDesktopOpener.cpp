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
    showMessageDialog(QStringLiteral("Opening a document"),
                      QStringLiteral("No program could be started to open it."),
                      (url.isLocalFile() ? QStringLiteral("Open the file ")
                                         : QStringLiteral("Open the address "))
                          + shown + QStringLiteral(" yourself."),
                      cbOK,
                      0,
                      tiWarning);
}

} // namespace

TDesktopOpener::TDesktopOpener(QObject *parent)
    : QObject(parent)
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

TDesktopOpener::~TDesktopOpener()
{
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
    // The address is one argument of a list: no shell reads it.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kFailWaitMs)) {
        delete process;
        tellNotOpened(url);
        return false;
    }
    if (process->waitForFinished(kFailWaitMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit
                            && process->exitCode() == 0;
        delete process;
        if (!opened)
            tellNotOpened(url);
        return opened;
    }
    // Still running: it is the program that shows the document, or waits for it. It is left
    // to end on its own; nothing owns it that would end it with this program.
    QObject::connect(process,
                     &QProcess::finished,
                     process,
                     &QObject::deleteLater);
    return true;
}

void TDesktopOpener::openUrl(const QUrl &url)
{
    open(url);
}
