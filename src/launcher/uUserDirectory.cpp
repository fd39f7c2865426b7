#include "uUserDirectory.h"

#include "foundation/uFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

QString withoutSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

// Milliseconds since some fixed point, cut to 32 bits: names test files.
quint32 tickCount()
{
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Creates a new file, failing when the name is taken; -1 with errno set on failure.
int createNew(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

[[noreturn]] void raiseTempFileError(const QString &fileName)
{
    throw ETempFileError(QStringLiteral("CreateTempFilename: Unable to create temporary file %1, "
                                        "the directory or drive may be write-protected!")
                             .arg(fileName)
                             .toStdString());
}

void removeFile(const QString &fileName)
{
    ::unlink(QFile::encodeName(fileName).constData());
}

} // namespace

QString getSpecialFolder(int folderId)
{
    switch (folderId) {
    case 26:
        return withoutSlash(folders::userAppDataFolder());
    case 35: {
        // The common data folder is always named "Lineacor"; this is its parent.
        const QString common = QDir::cleanPath(folders::commonDataFolder());
        return common.isEmpty() ? QString() : QFileInfo(common).path();
    }
    default:
        return QString();
    }
}

QString userDataFolderFrom(const QString &appDataFolder, const QString &programFolder)
{
    QString folder = appDataFolder;
    if (folder.isEmpty()) {
        folder = programFolder;
        if (!isFolderWritable(folder)) {
            // Only the folder is wanted: the fresh file goes again.
            const QString file = getTempFileName();
            folder = QFileInfo(file).path();
            QFile::remove(file);
        }
    }
    return folders::withSlash(folder);
}

QString getUserDataFolder()
{
    return userDataFolderFrom(getSpecialFolder(26), programFolder());
}

QString getCommonDataFolder()
{
    return folders::withSlash(getSpecialFolder(35));
}

bool isFolderWritable(const QString &folder)
{
    // Nothing on this platform opens a dialog for a missing medium; the error
    // codes are the whole answer.
    if (folder.isEmpty())
        return false;
    try {
        quint32 tick = tickCount();
        // A test file of the same name belongs to someone else: take the next tick.
        for (int attempt = 0; attempt < 16; ++attempt, ++tick) {
            const QString name =
                folders::withSlash(folder)
                + QStringLiteral("%1.TMP").arg(tick, 8, 16, QLatin1Char('0')).toUpper();
            const int fd = createNew(name);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            const bool written = ::write(fd, "TEST", 4) == 4 && ::fsync(fd) == 0;
            const bool closed = ::close(fd) == 0;
            removeFile(name);
            return written && closed;
        }
    } catch (...) {
    }
    return false;
}

QString getTempFileName()
{
    return getTempFileName(QDir::tempPath(), folders::homeFolder());
}

QString getTempFileName(const QString &tempFolder, const QString &fallbackFolder)
{
    if (!tempFolder.isEmpty()) {
        QTemporaryFile file(folders::withSlash(tempFolder) + QStringLiteral("PBXXXXXX.TMP"));
        file.setAutoRemove(false);
        if (file.open()) {
            const QString name = file.fileName();
            file.close();
            return name;
        }
    }
    // Every free name is tried at most a few times over before giving up.
    const QString folder = folders::withSlash(fallbackFolder);
    QString name;
    for (int attempt = 0; attempt < 4 * 65535; ++attempt) {
        name = folder
               + QStringLiteral("PB%1.TMP")
                     .arg(QRandomGenerator::global()->bounded(65535), 6, 16, QLatin1Char('0'))
                     .toUpper();
        if (canCreateTempFile(name))
            return name;
    }
    raiseTempFileError(name);
}

bool canCreateTempFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        return false;
    const int fd = createNew(fileName);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        raiseTempFileError(fileName);
    }
    ::close(fd);
    removeFile(fileName);
    return true;
}
