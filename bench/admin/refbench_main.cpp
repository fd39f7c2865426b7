// The reference-data benchmarks: code files, external disease lists, user symbol rules and the
// editors' statements, on SQLite or (with --mariadb=<dir>) a MariaDB server of our own.

#include "TDatabaseBench.h"
#include "TReferenceBench.h"
#include "TUserDatabaseBench.h"

#include <QApplication>

namespace refbench {

TPedigreeDataModule *&dataModule()
{
    static TPedigreeDataModule *current = nullptr;
    return current;
}

} // namespace refbench

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot<QApplication>(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        dbbench::prepareWithReferenceRows,
        QStringLiteral("Reference data on ") + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
        refbench::dataModule(),
        dbbench::userDatabaseBeside);
}
