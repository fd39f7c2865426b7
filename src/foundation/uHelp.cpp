/*
 * Keeps a private copy of the HTML help in the common data folder and shows single pages of it.
 * Installing compares the folder beside the library with that copy, page by page; the page
 * look-ups read the copy alone.
 */
#include "foundation/uHelp.h"

#include "foundation/uFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace {

QString helpFolderName()
{
    return folders::libraryName() + QStringLiteral(".help");
}

} // namespace

QString helpFolder()
{
    return folders::commonDataFolder() + helpFolderName() + QLatin1Char('/');
}

bool installHelpFile()
{
    const QDir source(folders::libraryFolder() + helpFolderName());
    if (!source.exists())
        return false;
    const QString target = helpFolder();
    if (!folders::makeFolder(target, false))
        return false;
    bool ok = true;
    const QFileInfoList pages = source.entryInfoList(QDir::Files);
    for (const QFileInfo &page : pages) {
        const QFileInfo copy(target + page.fileName());
        // A page rewritten with the same length still has a newer time.
        if (copy.exists() && copy.size() == page.size()
            && copy.lastModified() == page.lastModified())
            continue;
        // QFile::copy() refuses to write over an existing file, so the old page has to go first.
        QFile::remove(copy.filePath());
        if (!QFile::copy(page.filePath(), copy.filePath())) {
            ok = false;
            continue;
        }
        QFile copied(copy.filePath());
        if (copied.open(QIODevice::ReadWrite)) {
            // The copy takes over the source's time because the test above asks for equal times.
            // With the time of copying left on it, the page would be copied again on every run.
            copied.setFileTime(page.lastModified(), QFileDevice::FileModificationTime);
            copied.close();
        }
    }
    return ok;
}

QString helpTopicPage(int context)
{
    if (context < 0)
        throw std::out_of_range("help context number out of range");
    const QString folder = helpFolder();
    if (!QFileInfo(folder).isDir())
        return QString();
    const QString page = folder + QString::number(context) + QStringLiteral(".html");
    return QFileInfo::exists(page) ? page : folder + QStringLiteral("index.html");
}

bool showHelpTopic(int context)
{
    const QString page = helpTopicPage(context);
    return !page.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}
