// New families from the questionnaire, the VAZERA clinic database and family-history XML files,
// timed on generated families into a new SQLite pedigree database (or the loopback MariaDB
// server with --mariadb=DIR). Each source's cases are in a sources3bench_*.cpp of their own.
// Run by hand (Release, one core):
//   taskset -c 7 lineacor-sources3-bench [--mariadb=DIR] [--benchmark_filter=...]

#include "TDatabaseBench.h"
#include "TSourcesBench.h"
#include "database/uPedigreeDB.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"

#include <QTemporaryDir>

namespace sourcesbench {
TPedigreeDataModule *gModule = nullptr;
} // namespace sourcesbench

int main(int argc, char **argv)
{
    // Nobody answers: every question of a load is answered as a user would, and the user's
    // settings files lie in a folder of their own.
    sourcesbench::TAnsweringPresenter presenter;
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
                                       mariaDb.isEmpty()
                                           ? QStringLiteral("New families into SQLite")
                                           : QStringLiteral("New families into MariaDB"),
                                       sourcesbench::gModule);
}
