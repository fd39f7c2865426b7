// The sources of families from outside, timed from getPedigree to its result on generated
// families of 5,000 individuals, into a new SQLite pedigree database (or the loopback MariaDB
// server with --mariadb=DIR). Each source's cases are in a sourcesbench_*.cpp of their own.
// Run by hand (Release, one core):
//   taskset -c 7 lineacor-sources-bench [--mariadb=DIR] [--benchmark_filter=...]

#include "TSourcesBenchMain.h"

namespace sourcesbench {
TPedigreeDataModule *gModule = nullptr;
} // namespace sourcesbench

int main(int argc, char **argv)
{
    return sourcesbench::runSourcesBench(argc,
                                         argv,
                                         QStringLiteral("Sources of families into SQLite"),
                                         QStringLiteral("Sources of families into MariaDB"));
}
