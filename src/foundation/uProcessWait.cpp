/*
 * Runs a nested event loop until the process finishes or a single-shot timer fires.
 */
#include "foundation/uProcessWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

bool finishedWithin(QProcess &process, int limitMs)
{
    if (!QCoreApplication::instance())
        return process.waitForFinished(limitMs);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(limitMs);
    // For a process that has already ended no finished signal would come, and the loop would last
    // the whole limit.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.state() == QProcess::NotRunning;
}
