// The risk models: each case in a riskbench_*.cpp of its own, on generated families, with the
// results file in a temporary per-user data folder. Run by hand (Release, one core):
//   taskset -c 7 lineacor-risk-bench [--benchmark_filter=...]

#include "TBenchMain.h"

int main(int argc, char **argv)
{
    return runBenchmarksWithSettings(argc, argv);
}
