// A window for trying the foundation by hand; not part of the product.
#include "demoWindow.h"
#include "foundation/uFolders.h"
#include "foundation/forms/uWidgetPresenter.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The demonstration writes its settings files into a folder of its own,
    // never into the user's real ones.
    const QString root = qEnvironmentVariable("LINEACOR_DEMO_ROOT",
                                              QDir::tempPath() + QStringLiteral("/lineacor-demo"));
    folders::setFolderRoot(root);
    installWidgetPresenter();
    TDemoWindow window;
    window.show();
    return app.exec();
}
