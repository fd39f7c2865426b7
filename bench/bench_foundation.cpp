/*
 * Times splitting one semicolon-separated text of three button captions, built before the timed
 * loop.
 */
#include "foundation/uMessageDialog.h"

#include <benchmark/benchmark.h>

static void BM_splitCustomButtons(benchmark::State &state)
{
    const QString text = QStringLiteral("Selected symbol;Proband;Cancel");
    for (auto _ : state)
        benchmark::DoNotOptimize(splitCustomButtons(text));
}
BENCHMARK(BM_splitCustomButtons);


