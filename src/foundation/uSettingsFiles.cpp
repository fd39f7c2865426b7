#include "uSettingsFiles.h"

#include "uFolders.h"
#include "uGlobalSettingsFile.h"
#include "uSharedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

const QString TSettingsFiles::kLibraryName = QLatin1String(kStirpexLibraryName);

TSettingsFiles::TSettingsFiles(bool libraryOnNetworkDrive, const QString &libraryFolder)
    : fLibraryOnNetworkDrive(libraryOnNetworkDrive && !libraryFolder.isEmpty())
{
    makeDataFolders();
    fUser = TMemIniFile(userSettingsFileName());
    fSecondUser = TMemIniFile(secondUserSettingsFileName());
    fGlobal = TMemIniFile(globalSettingsFileName(libraryOnNetworkDrive, libraryFolder));
    noteReadErrors();
}

TSettingsFiles::TSettingsFiles(const QString &userFileName,
                               const QString &secondUserFileName,
                               const QString &globalFileName)
    : fUser(userFileName)
    , fSecondUser(secondUserFileName)
    , fGlobal(globalFileName)
{
    noteReadErrors();
}

void TSettingsFiles::reloadAll()
{
    (void)fUser.Reload();
    (void)fSecondUser.Reload();
    (void)fGlobal.Reload();
    noteReadErrors();
}

void TSettingsFiles::noteReadErrors()
{
    // Right after a reading, a file's error is the reason it was not read.
    QStringList errors;
    for (const TMemIniFile *file : {&fUser, &fSecondUser, &fGlobal}) {
        if (!file->errorString().isEmpty())
            errors << file->errorString();
    }
    fReadError = errors.join(QLatin1Char('\n'));
}

bool TSettingsFiles::writeAll()
{
    QStringList errors;
    for (TMemIniFile *file : {&fUser, &fSecondUser, &fGlobal}) {
        if (!file->UpdateFile())
            errors << file->errorString();
    }
    fError = errors.join(QLatin1Char('\n'));
    return errors.isEmpty();
}

QString TSettingsFiles::userSettingsFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("VantiroIniFile.ini");
}

QString TSettingsFiles::secondUserSettingsFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("UserVantiroIniFile.ini");
}

QString TSettingsFiles::globalSettingsFileName(bool libraryOnNetworkDrive,
                                               const QString &libraryFolder)
{
    return ::globalSettingsFileName(libraryOnNetworkDrive, libraryFolder);
}

TSettingsFiles &settingsFiles()
{
    // Files without names: nothing is read, and writeAll() leaves the disk alone.
    static TSettingsFiles standIn{QString(), QString(), QString()};
    return TScopedInstance<TSettingsFiles>::installedOr(standIn);
}

bool makeDataFolders()
{
    const bool user = folders::makeFolder(folders::perUserDataFolder(), true);
    const bool common = folders::makeFolder(folders::commonDataFolder(), false);
    return user && common;
}

std::optional<QStringList> readSideFileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QString text = TMemIniFile::decodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line end of the last line makes an empty piece that is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeSideFileLines(const QString &fileName, const QStringList &lines, bool utf16)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = utf16 ? TMemIniFile::encodeUtf16(text) : text.toUtf8();
    // Most closes change none of the side files; leave those alone rather than
    // rewrite (and sync) the same bytes.
    QFile current(fileName);
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size()
        && current.readAll() == bytes)
        return true;
    current.close();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!folders::shareNewFile(file, fileName)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
