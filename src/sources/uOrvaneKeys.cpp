#include "sources/uOrvaneKeys.h"

#include "foundation/uIniFile.h"
#include "foundation/uSendKeys.h"
#include "foundation/uSettingsFiles.h"

namespace orvane {

QString orvanePathPrefix()
{
    return settingsFiles().userSettings().ReadString(QStringLiteral("Orvane"),
                                                     QStringLiteral("Path prefix"), QString());
}

QString pathAsOrvaneSeesIt(const QString &path, const QString &prefix)
{
    if (prefix.isEmpty())
        return path;
    QString windowsPath = path;
    windowsPath.replace(u'/', u'\\');
    QString start = prefix;
    if ((start.endsWith(u'\\') || start.endsWith(u'/')) && windowsPath.startsWith(u'\\'))
        start.chop(1);
    return start + windowsPath;
}

QString pathAsOrvaneSeesIt(const QString &path)
{
    return pathAsOrvaneSeesIt(path, orvanePathPrefix());
}

QString openAndExportKeys(const QString &familyFile, const QString &gedFile)
{
    return QStringLiteral("%FO") + escapeKeyText(familyFile) + QStringLiteral("~%FEG%N%N")
           + escapeKeyText(gedFile) + QStringLiteral("~~~^WN");
}

QString folderConversionEndKeys()
{
    return QStringLiteral("% n");
}

QString handOverKeys(const QString &gedFile, int nIsolated)
{
    QString keys = QStringLiteral("%FIG") + escapeKeyText(gedFile);
    if (nIsolated > 0)
        keys += QStringLiteral("{ENTER}");
    keys += QStringLiteral("{ENTER}{TAB}{TAB}{TAB}{TAB}G+{TAB}");
    keys += QStringLiteral("{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}{ENTER}");
    keys += QStringLiteral("orvane{~}2{ENTER}{TAB}{TAB}{TAB}{ENTER}");
    return keys;
}

} // namespace orvane
