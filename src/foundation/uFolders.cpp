/*
 * Works out where the program's folders are and creates folders on request. Each path is computed
 * afresh from the three variables below, so a setter takes effect at the next call. A set root
 * overrides the user, common and home folders, while the library folder has its own override.
 */
#include "uFolders.h"

#include "uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <dlfcn.h>
#include <unistd.h>

namespace folders {

namespace {
QString gRoot;
QString gLibraryFolder;
QString gSystemCommonCandidate;
}

QString withSlash(const QString &folder)
{
    // An empty name stays empty, as a slash alone would name the root of the file system.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString userAppDataFolder()
{
    if (!gRoot.isEmpty())
        return gRoot + QStringLiteral("user/");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(folder);
}

QString perUserDataFolder()
{
    return userAppDataFolder() + QStringLiteral("Lineacor/");
}

QString commonDataFolder()
{
    if (!gRoot.isEmpty())
        return gRoot + QStringLiteral("common/Lineacor/");
    const QString fromEnvironment = qEnvironmentVariable("LINEACOR_COMMON_DATA");
    if (!fromEnvironment.isEmpty())
        return withSlash(QDir::cleanPath(fromEnvironment)) + QStringLiteral("Lineacor/");
    const QString system = gSystemCommonCandidate.isEmpty() ? QStringLiteral("/var/lib/Lineacor/")
                                                            : gSystemCommonCandidate;
    const QByteArray systemPath = QFile::encodeName(system);
    // Creating files in a folder takes both write and search permission, so a folder that lacks
    // either is passed over for the user's own.
    if (QFileInfo(system).isDir() && ::access(systemPath.constData(), W_OK | X_OK) == 0)
        return system;
    return userAppDataFolder() + QStringLiteral("Lineacor/Common/Lineacor/");
}

void setSystemCommonDataCandidate(const QString &folder)
{
    gSystemCommonCandidate = withSlash(folder);
}

QString homeFolder()
{
    if (!gRoot.isEmpty())
        return gRoot + QStringLiteral("home/");
    return withSlash(QDir::homePath());
}

void setFolderRoot(const QString &root)
{
    gRoot = root.isEmpty() ? QString() : withSlash(QDir::cleanPath(root));
}

QString folderRoot()
{
    return gRoot;
}

QString libraryFolder()
{
    if (!gLibraryFolder.isEmpty())
        return gLibraryFolder;
    // dladdr names the loaded object that contains this very function, so a shared library finds
    // its own folder and not that of the program using it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname)
        return withSlash(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath());
    return withSlash(QDir::currentPath());
}

void setLibraryFolder(const QString &folder)
{
    gLibraryFolder = withSlash(folder);
}

QString libraryName()
{
    return QStringLiteral("Stirpex");
}

bool makeFolder(const QString &folder, bool privateToUser)
{
    if (folder.isEmpty())
        return false;
    // The folders that do not exist yet, the outermost first, are the ones this call makes.
    QStringList made;
    // The walk goes up to the nearest existing folder: with only /a present, /a/b/c yields /a/b/
    // and /a/b/c/. It must run before mkpath, after which none would be missing.
    for (QString at = withSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
         !QFileInfo::exists(at);) {
        made.prepend(at);
        const QString parent = withSlash(QFileInfo(QDir::cleanPath(at)).path());
        // The top folder is its own parent, so the walk ends here.
        if (parent == at)
            break;
        at = parent;
    }
    if (!QDir().mkpath(folder))
        return false;
    if (privateToUser) {
        // The mode is set on the named folder alone, also when it existed before; parents made on
        // the way keep the mode mkpath gave them.
        return QFile::setPermissions(folder,
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ExeOwner);
    }
    return shareNewFolders(made);
}

} // namespace folders
