/*
 * Locates the PDF manuals and the demonstration films on disk and hands documents to the desktop.
 * For a manual, the tag is turned into a path, the file is checked and opened, and a result of 32
 * or less brings up a message before it is returned. Films are only listed here, with a caption
 * and a path for the caller to use.
 */
#include "window/uHelpFiles.h"

#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kHelpFunctions = QStringLiteral("Help functions");

bool openUrl(const QUrl &url)
{
    // The function inside is tested as well as the pointer, because calling an empty std::function
    // throws.
    const auto *given = TScopedInstance<TDocumentOpenerGiven>::installed();
    return given && given->opener ? given->opener(url) : QDesktopServices::openUrl(url);
}

// Any result other than the two tested here, such as kFileUnreadable, keeps the general
// instruction and has no further text.
void tellManualFailure(int result, const QString &path)
{
    QString instruction = QStringLiteral("An unspecified error occurred opening this file.");
    QString content;
    if (result == kFileMissing) {
        // The manuals are only ever looked for in the common data folder, so that is where the
        // user has to put one.
        instruction = QStringLiteral("The pdf file is missing.");
        content = QStringLiteral("The file \"") + QDir::toNativeSeparators(path)
                  + QStringLiteral("\" should be on your distribution CD.")
                  + QStringLiteral(" Move it to the folder \"")
                  + QDir::toNativeSeparators(QFileInfo(path).absolutePath())
                  + QStringLiteral("\" if you want to access it from the program.");
    } else if (result == kNoAssociation) {
        instruction =
            QStringLiteral("There does not appear to be an application associated with pdf files.");
    }
    showMessageDialog(kHelpFunctions, instruction, content, cbOK, 0, tiInformation);
}

} // namespace

const std::vector<TManual> &manuals()
{
    static const std::vector<TManual> list = {
        {1, "PDFGSAction", "Getting started with Lineacor.pdf", nullptr},
        {2, "PDFAdvAction", "Lineacor - advanced details.pdf", nullptr},
        {3, "PDFManageAction", "Managing Lineacor.pdf", nullptr},
        {4, "PDFUserAction", "Using Lineacor for risk analysis.pdf", "Risk analysis..."},
    };
    return list;
}

const std::vector<int> &manualMenuOrder()
{
    static const std::vector<int> order = {1, 3, 2, 4};
    return order;
}

QString manualPath(int tag)
{
    for (const TManual &manual : manuals()) {
        if (manual.tag != tag)
            continue;
        const QString name = QString::fromUtf8(manual.fileName);
        // The name is appended without a separator, so both folder paths have to end in one.
        const QString common = folders::commonDataFolder() + name;
        // The build puts the manuals it writes beside the library; a copy an administrator put
        // into the common data folder comes first, and a manual found in neither place is
        // asked for in the common data folder.
        const QString shipped = folders::libraryFolder() + name;
        // Anything of that name in the common data folder wins, even a directory, which
        // openDocumentFile then answers with kFileUnreadable.
        return !QFileInfo::exists(common) && QFileInfo(shipped).isFile() ? shipped : common;
    }
    return QString();
}

int openDocumentFile(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return kFileMissing;
    // Existence was tested first, so that a directory or a locked file is told apart from a
    // missing one.
    if (!file.isFile() || !file.isReadable())
        return kFileUnreadable;
    return openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? kDocumentOpened : kNoAssociation;
}

int openManual(int tag)
{
    const QString path = manualPath(tag);
    // Without this return an unknown tag would reach openDocumentFile as an empty path and be
    // reported to the user as a missing file.
    if (path.isEmpty())
        return 0;
    const int result = openDocumentFile(path);
    if (result <= 32)
        tellManualFailure(result, path);
    return result;
}

std::vector<TDemonstrationFilm> demonstrationFilms(const QString &folder)
{
    std::vector<TDemonstrationFilm> films;
    const QDir dir(folder);
    // An empty name is tested separately because QDir takes it as the current directory, whose
    // films would then be listed.
    if (folder.isEmpty() || !dir.exists())
        return films;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        // The filter guarantees a dot in the name. "intro.part1.swf" is captioned "intro", as is
        // "intro.part2.swf", so captions may repeat and only the path tells such films apart.
        films.push_back({name.left(name.indexOf(QLatin1Char('.'))), file.absoluteFilePath()});
    }
    return films;
}
