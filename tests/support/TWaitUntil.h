#pragma once

// Waiting in a test for something that does come: a file an outside program writes, a window,
// a process's end, a key that travels through the X server. The wait ends as soon as it has
// come, so a generous limit costs nothing when all is well, and a machine loaded to several
// times its cores still gets there. A test that shows that something does NOT come waits a
// short, fixed time of its own instead.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace waits {

/** The limit of a wait for something that comes. */
inline constexpr int kComesWithinMs = 30000;

/**
 * Checks `done` every few milliseconds, running the event loop in between, until it holds or
 * `limitMs` have passed; whether it holds.
 */
inline bool until(const std::function<bool()> &done, int limitMs = kComesWithinMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

} // namespace waits
