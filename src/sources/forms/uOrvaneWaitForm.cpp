/*
 * Polls a callback from a timer while a modal message box is open, and tells whether the callback
 * or the user ended the wait.
 */
#include "sources/forms/uOrvaneWaitForm.h"

#include "foundation/uPresenter.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

bool waitForOrvaneFile(QWidget *owner, int intervalMs, const std::function<bool()> &tick)
{
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("OrvaneWaitBox"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Orvane"));
    box.setText(QStringLiteral("Waiting for Orvane to write GEDCOM file"));
    box.setStandardButtons(QMessageBox::Cancel);
    // The timer closes the box with a result of its own: Cancel answers another.
    constexpr int kWritten = QDialog::Accepted;
    // Declared after the box, its parent, so it is destroyed first and the box does not try to
    // delete it. The first tick comes after one full interval, not at once.
    QTimer timer(&box);
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &box, [&box, &tick] {
        if (tick())
            box.done(kWritten);
    });
    timer.start();
    const int result = presenter().execModal(box);
    timer.stop();
    return result == kWritten;
}
