#include "rezuzViewerUtils.h"

#include "uClock.h"
#include "uFolders.h"
#include "uIniFile.h"
#include "uPresenter.h"
#include "uSettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// When the platform names no folder, the program's own folder serves if it
// can be written, else the temporary folder.
QString fallbackFolder()
{
    const QString own = folders::withSlash(QCoreApplication::applicationDirPath());
    if (!QCoreApplication::applicationDirPath().isEmpty() && isWritableFolder(own))
        return own;
    return tempFolder();
}

} // namespace

QString specialFolder(int folderNumber)
{
    QString folder;
    switch (folderNumber) {
    case 5:
        folder = personalFolder();
        break;
    case 26:
        folder = userDataFolder();
        break;
    case 35:
        folder = commonDataFolder();
        break;
    default:
        return QString();
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

qint64 fileSize(const QString &name)
{
    const QFileInfo info(name);
    return info.exists() && info.isFile() ? info.size() : -1;
}

QString browseForFolder(const QString &title)
{
    TFileRequest request;
    request.kind = TFileRequest::Folder;
    request.title = title;
    QString folder = presenter().chooseFile(request);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString userDataFolder()
{
    const QString folder = folders::userAppDataFolder();
    return folder.isEmpty() ? fallbackFolder() : folders::withSlash(folder);
}

QString commonDataFolder()
{
    const QString common = QDir::cleanPath(folders::commonDataFolder());
    const QString parent = QFileInfo(common).path();
    return parent.isEmpty() ? fallbackFolder() : folders::withSlash(parent);
}

QString personalFolder()
{
    QString folder;
    if (!folders::folderRoot().isEmpty())
        folder = folders::homeFolder() + QStringLiteral("Documents");
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? fallbackFolder() : folders::withSlash(folder);
}

QString fileDialogFolder(const QString &lastUsed)
{
    for (const QString &folder : {lastUsed, personalFolder()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folders::withSlash(folder);
    return folders::homeFolder();
}

bool isWritableFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A test file that is already there belongs to someone: take the next name.
    quint32 tick = quint32(clockNow().toMSecsSinceEpoch());
    for (int attempt = 0; attempt < 16; ++attempt, ++tick) {
        const QString name = folders::withSlash(folder)
                             + QStringLiteral("%1.TMP").arg(tick, 8, 16, QLatin1Char('0')).toUpper();
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return false;
        }
        const bool written = file.write("TEST", 4) == 4 && file.flush();
        file.close();
        const bool removed = file.remove();
        return written && removed;
    }
    return false;
}

QString tempFolder()
{
    return folders::withSlash(QDir::tempPath());
}

QString laptopFolder(const TMemIniFile *globalSettings)
{
    const QString defaultFolder = QStringLiteral("~/Lineacor/");
    QString folder = globalSettings
                         ? globalSettings->ReadString(QStringLiteral("Laptop"),
                                                      QStringLiteral("Folder"),
                                                      defaultFolder)
                         : defaultFolder;
    if (folder.trimmed().isEmpty())
        folder = defaultFolder;
    if (folder == QStringLiteral("~") || folder.startsWith(QStringLiteral("~/")))
        folder = folders::homeFolder() + folder.mid(2);
    return folders::withSlash(folder);
}

QString laptopFolder()
{
    return laptopFolder(&settingsFiles().globalSettings());
}
