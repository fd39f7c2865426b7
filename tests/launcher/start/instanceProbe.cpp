// Registers itself as the launcher does. A copy that may run prints "running"
// and waits (at most a minute); each request to come to the front prints
// "raise". A copy that must end prints nothing and ends with code 0.
#include "launcher/CheckPrevious.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Tells when a request brought it back from the task bar.
class TProbeWindow : public QWidget
{
protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
            std::printf("restored\n");
            std::fflush(stdout);
        }
        QWidget::changeEvent(event);
    }
};

QWidget *gWindow = nullptr;

} // namespace

int main(int argc, char **argv)
{
    if (checkPreviousInstance(
            [] {
                std::printf("raise\n");
                std::fflush(stdout);
                return gWindow;
            },
            1))
        return 0;
    QApplication app(argc, argv);
    TProbeWindow window;
    window.setWindowTitle(QStringLiteral("probe"));
    window.showMinimized();
    gWindow = &window;
    std::printf("running\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
