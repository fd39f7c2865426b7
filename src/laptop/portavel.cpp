// The laptop set-up program: one window, whose first showing runs the set-up.
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uSettingsFiles.h"
#include "laptop/forms/uPortavel.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QZLaptopSetup"));
    installWidgetPresenter();
    try {
        const QString programFolder = folders::withSlash(QCoreApplication::applicationDirPath());
        // The installation's global settings, as the main library beside this program reads them:
        // the laptop folder and the connections file's cipher phrase come from there.
        TSettingsFiles files(isOnNetworkDrive(programFolder), programFolder);
        const TScopedInstance<TSettingsFiles> filesInPlace{files};
        TLaptopPlaces places;
        places.laptopFolder = folders::withSlash(laptopFolder());
        // The program files come from the folder the program was started in.
        places.sourceFolder = folders::withSlash(QDir::currentPath());
        places.programFolder = programFolder;
        places.commonDataFolder = folders::withSlash(folders::commonDataFolder());
        places.desktopFolder =
            folders::withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        const TLaptopCommandLine commandLine =
            readLaptopCommandLine(app.arguments().mid(1), programFolder);
        TfrmInfo form(places, commandLine);
        form.show();
        return app.exec();
    } catch (const std::exception &e) {
        qCritical("laptop set-up failed: %s", e.what());
    } catch (...) {
        qCritical("laptop set-up failed");
    }
    return 1;
}
