#include "uGlobalSettingsFile.h"

#include "uFolders.h"

QString globalSettingsFileName(bool libraryOnNetworkDrive, const QString &libraryFolder)
{
    // On a network drive every workstation shares the installation's folder,
    // so its settings travel with the library rather than with the machine.
    if (libraryOnNetworkDrive && !libraryFolder.isEmpty())
        return folders::withSlash(libraryFolder) + QLatin1String(kStirpexLibraryName)
               + QStringLiteral(".ini");
    return folders::commonDataFolder() + QStringLiteral("GlobalVantiroIniFile.ini");
}
