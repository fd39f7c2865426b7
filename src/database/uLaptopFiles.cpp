#include "database/uLaptopFiles.h"

#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"

#include <QSaveFile>

QString laptopConnectionString(const QString &laptopFolder, const QString &database)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
           + folders::withSlash(laptopFolder) + database
           + QStringLiteral(";Persist Security Info=False;");
}

bool saveLaptopSettings(const TMemIniFile &ini, const QString &path, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ini.Text().toUtf8()) < 0 || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
