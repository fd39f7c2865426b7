#pragma once

#include "addons/forms/uShowSnapshots.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Drawings as the pedigree window stores them for snapshots (SVG), made small for the tests, and
// the wait for the browser to draw them.
namespace snapshots {

/** An SVG drawing of `width` x `height` pixels, filled with one colour. */
inline QByteArray drawing(int width, int height, const char *colour)
{
    const QByteArray w = QByteArray::number(width);
    const QByteArray h = QByteArray::number(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
           + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h
           + "\"><rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"" + colour
           + "\"/></svg>\n";
}

/** Lets the browser draw the pictures it has been asked for; false when that takes too long. */
inline bool waitForPictures(const addons::TSnapshotsForm &form)
{
    const QDeadlineTimer deadline(30000);
    // Waits for the next event without spinning; the ticks end the wait at the deadline.
    QTimer tick;
    tick.start(100);
    QEventLoop loop;
    while (form.drawingPictures() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    loop.processEvents();
    return !form.drawingPictures();
}

} // namespace snapshots
