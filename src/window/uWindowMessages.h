#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// The pedigree window's private messages, posted to it as Qt events of type QEvent::User plus
// the message number, with the message's word parameter.
constexpr int kScaleDialogClosedMessage = 2025;
constexpr int kPopupInformationMessage = 2026;
constexpr int kStoreMarkersMessage = 2027;
constexpr int kStorePaintMovesMessage = 2028;

class TWindowMessage : public QEvent
{
public:
    TWindowMessage(int message, int wParam = 0)
        : QEvent(eventType(message))
        , fMessage(message)
        , fWParam(wParam)
    {}
    static QEvent::Type eventType(int message) { return QEvent::Type(QEvent::User + message); }
    int message() const { return fMessage; }
    int wParam() const { return fWParam; }

private:
    int fMessage;
    int fWParam;
};

/** Posts the message to the window; it is handled once the event loop runs again. */
inline void postWindowMessage(QObject *window, int message, int wParam = 0)
{
    if (window)
        QCoreApplication::postEvent(window, new TWindowMessage(message, wParam));
}
