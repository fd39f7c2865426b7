// The sources of families from outside, timed from getPedigree to its result on generated
// families of 5,000 individuals, into a new SQLite pedigree database (or the loopback MariaDB
// server with --mariadb=DIR). Each source's cases are in a sourcesbench_*.cpp of their own.
// Run by hand (Release, one core):
//   taskset -c 7 lineacor-sources-bench [--mariadb=DIR] [--benchmark_filter=...]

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
    // settings file, written around each plug-in call, lies in a folder of its own.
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
                                           ? QStringLiteral("Sources of families into SQLite")
                                           : QStringLiteral("Sources of families into MariaDB"),
                                       sourcesbench::gModule);
}
