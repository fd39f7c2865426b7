#pragma once

#include "TWaitUntil.h"
#include "foundation/uX11Windows.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

/**
 * One keylogStandIn window on the test bed's display, ended with the object
 * (SIGTERM, then SIGKILL) so that no test leaves one behind. Its window is
 * found by the process id it carries in _NET_WM_PID.
 */
class TKeylogWindow
{
public:
    explicit TKeylogWindow(const QString &title, const QStringList &extraArguments = {})
        : fLog(fFolder.filePath(QStringLiteral("keys.log")))
    {
        fProcess.setProgram(QStringLiteral(LINEACOR_KEYLOG_STANDIN));
        fProcess.setArguments(QStringList{QStringLiteral("--title"),
                                          title,
                                          QStringLiteral("--log"),
                                          fLog,
                                          QStringLiteral("--time-limit"),
                                          QStringLiteral("60")}
                              + extraArguments);
        fProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        fProcess.start();
        fStarted = fProcess.waitForStarted(waits::kComesWithinMs)
                   && waitForWindowOfProcess(fProcess.processId(), waits::kComesWithinMs, [this] {
                          return fProcess.state() == QProcess::Running;
                      });
    }

    ~TKeylogWindow()
    {
        fProcess.terminate();
        if (!fProcess.waitForFinished(3000)) {
            fProcess.kill();
            fProcess.waitForFinished(3000);
        }
    }
    TKeylogWindow(const TKeylogWindow &) = delete;
    TKeylogWindow &operator=(const TKeylogWindow &) = delete;

    /** The window is up and managed. */
    bool started() const { return fStarted; }

    /** Its window id, found through the window list by title. */
    TX11Window window(const QString &title) const
    {
        std::vector<TWindowListItem> list;
        listBrowserWindows(list);
        for (const TWindowListItem &item : list) {
            if (item.text == title)
                return item.window;
        }
        return 0;
    }

    QStringList log() const
    {
        QFile file(fLog);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    /**
     * The log once the line `last` has arrived (keys travel through the X
     * server, so they land a little after sendKeys returns), without it.
     * Tests type a sentinel key after the keys they check.
     */
    QStringList logUpTo(const QString &last) const
    {
        QStringList lines;
        qsizetype at = -1;
        if (waits::until([&] {
                lines = log();
                at = lines.indexOf(last);
                return at >= 0;
            }))
            return lines.mid(0, at);
        ADD_FAILURE() << "the stand-in never logged " << last.toStdString();
        return lines;
    }

private:
    QTemporaryDir fFolder;
    QString fLog;
    QProcess fProcess;
    bool fStarted = false;
};
