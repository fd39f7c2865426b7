#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

/**
 * The hourglass while the object lives, the arrow again afterwards; nothing where there is no
 * screen to show a cursor on (a program without a GUI application).
 */
class TBusyCursor
{
public:
    TBusyCursor()
        : fShown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (fShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (fShown)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    bool fShown;
};
