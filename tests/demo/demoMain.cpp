// A window for trying the foundation by hand; not part of the product.
#include "demoWindow.h"
#include "foundation/uFolders.h"
#include "foundation/forms/uWidgetPresenter.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

namespace {

// LINEACOR_DEMO_SCREENSHOTS names a folder: the window saves a picture of each
// page there and closes, to check the pages without a person at the screen.
void saveScreenshotsAndClose(QMainWindow &window, const QString &folder)
{
    QDir().mkpath(folder);
    auto *tabs = window.findChild<QTabWidget *>();
    for (int page = 0; tabs && page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        window.grab().save(QStringLiteral("%1/page-%2.png").arg(folder).arg(page));
        // A page taller than the window is also shown whole.
        auto *scroll = tabs->currentWidget()->findChild<QScrollArea *>();
        if (scroll && scroll->widget())
            scroll->widget()->grab().save(
                QStringLiteral("%1/page-%2-whole.png").arg(folder).arg(page));
    }
    window.close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The demonstration writes its settings files into a folder of its own,
    // never into the user's real ones.
    const QString root = qEnvironmentVariable("LINEACOR_DEMO_ROOT",
                                              QDir::tempPath() + QStringLiteral("/lineacor-demo"));
    folders::setFolderRoot(root);
    // The help pages and the version block are those of the library built beside us.
    folders::setLibraryFolder(QStringLiteral(LINEACOR_STIRPEX_DIR));
    installWidgetPresenter();
    TDemoWindow window;
    window.show();
    const QString screenshots = qEnvironmentVariable("LINEACOR_DEMO_SCREENSHOTS");
    // LINEACOR_DEMO_SCREENSHOT_DELAY (ms) leaves time to try the pages first.
    const int delay = qEnvironmentVariableIntValue("LINEACOR_DEMO_SCREENSHOT_DELAY");
    if (!screenshots.isEmpty())
        QTimer::singleShot(delay > 0 ? delay : 1000, &window, [&window, screenshots] {
            saveScreenshotsAndClose(window, screenshots);
        });
    return app.exec();
}
