#pragma once

// The main of a benchmark program of the sources: nobody answers (every question of a load is
// answered as a user would), the user's settings files lie in a folder of their own, and the
// cases store into a new SQLite pedigree database, or the loopback MariaDB server with
// --mariadb=DIR.

#include "TDatabaseBench.h"
#include "TSourcesBench.h"
#include "foundation/uSettingsFiles.h"

#include <QTemporaryDir>

namespace sourcesbench {

inline int
runSourcesBench(int argc, char **argv, const QString &sqliteTitle, const QString &mariaDbTitle)
{
    TAnsweringPresenter presenter;
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return 1;
    TSettingsFiles files(settingsFolder.filePath(QStringLiteral("VantiroIniFile.ini")),
                         settingsFolder.filePath(QStringLiteral("UserVantiroIniFile.ini")),
                         settingsFolder.filePath(QStringLiteral("GlobalVantiroIniFile.ini")));
    const TScopedInstance<TSettingsFiles> filesInPlace(files);

    const QString mariaDb = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot(argc,
                                       argv,
                                       mariaDb,
                                       QStringLiteral("1.42"),
                                       dbbench::prepareWithReferenceRows,
                                       mariaDb.isEmpty() ? sqliteTitle : mariaDbTitle,
                                       gModule);
}

} // namespace sourcesbench
