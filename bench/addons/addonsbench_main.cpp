// The add-ons library's benchmarks: one program for every bench/addons/addonsbench_*.cpp. Run by
// hand (never by ctest or CI), in a Release build, on one core:
//   taskset -c 2 lineacor-addons-bench
#include "TBenchMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return runBenchmarksWithSettings<QApplication>(argc, argv);
}
