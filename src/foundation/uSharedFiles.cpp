#include "uSharedFiles.h"

#include "uFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace folders {

namespace {

/** The path made absolute and clean, ending with "/". */
QString cleanFolder(const QString &path)
{
    return withSlash(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

bool liesAtOrBelow(const QString &path, const QString &folder)
{
    return cleanFolder(path).startsWith(cleanFolder(folder));
}

/** The group of the common data folder; nothing when it cannot be read. */
std::optional<gid_t> commonDataGroup()
{
    struct stat info{};
    if (::stat(QFile::encodeName(commonDataFolder()).constData(), &info) != 0)
        return std::nullopt;
    return info.st_gid;
}

} // namespace

bool shareNewFolders(const QStringList &made)
{
    const QString common = cleanFolder(commonDataFolder());
    bool ok = true;
    for (const QString &path : made) {
        if (!liesAtOrBelow(path, common))
            continue;
        const QByteArray name = QFile::encodeName(path);
        // Below the common data folder, its group; the folder itself keeps the one it was made
        // with.
        if (cleanFolder(path) != common) {
            if (const std::optional<gid_t> group = commonDataGroup())
                ok = ::chown(name.constData(), uid_t(-1), *group) == 0 && ok;
        }
        ok = ::chmod(name.constData(), S_ISGID | S_IRWXU | S_IRWXG) == 0 && ok;
    }
    return ok;
}

bool shareNewFile(QFileDevice &file, const QString &fileName)
{
    // Without a shared place the common data folder lies inside the per-user one: it counts
    // first.
    if (!liesAtOrBelow(fileName, commonDataFolder())) {
        return !liesAtOrBelow(fileName, perUserDataFolder())
               || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                             | QFileDevice::ReadGroup | QFileDevice::WriteGroup))
        return false;
    const std::optional<gid_t> group = commonDataGroup();
    const int handle = file.handle();
    if (!group || handle < 0)
        return bool(group);
    struct stat info{};
    if (::fstat(handle, &info) != 0)
        return false;
    return info.st_gid == *group || ::fchown(handle, uid_t(-1), *group) == 0;
}

} // namespace folders
