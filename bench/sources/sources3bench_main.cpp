// New families from the questionnaire, the VAZERA clinic database and family-history XML files,
// timed on generated families into a new SQLite pedigree database (or the loopback MariaDB
// server with --mariadb=DIR). Each source's cases are in a sources3bench_*.cpp of their own.
// Run by hand (Release, one core):
//   taskset -c 7 lineacor-sources3-bench [--mariadb=DIR] [--benchmark_filter=...]

#include "TSourcesBenchMain.h"

namespace sourcesbench {
TPedigreeDataModule *gModule = nullptr;
} // namespace sourcesbench

int main(int argc, char **argv)
{
    return sourcesbench::runSourcesBench(argc,
                                         argv,
                                         QStringLiteral("New families into SQLite"),
                                         QStringLiteral("New families into MariaDB"));
}
