// Appending one result to a results file of about 1 MB: the file is read whole, the lines are
// added and it is written again. The file is put back before each run, untimed.

#include "risk/uRiskResultsFile.h"

#include <QFile>
#include <QFont>

#include <benchmark/benchmark.h>

namespace {

QStringList resultLines(int n)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(
            QStringLiteral("Result %1, line %2: Manchester score 17, PAT score 21").arg(n).arg(i));
    return lines;
}

void appendToAMegabyteResultsFile(benchmark::State &state)
{
    const QFont font(QStringLiteral("Courier New"), 10);
    QStringList lines;
    for (int n = 0; lines.size() * 60 < 1000000; ++n)
        lines.append(resultLines(n));
    if (!writeResultsFile(lines, font).isEmpty()) {
        state.SkipWithError("the results file could not be written");
        return;
    }
    QFile file(resultsFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the results file could not be read");
        return;
    }
    const QByteArray original = file.readAll();
    file.close();
    const QStringList added = resultLines(-1);
    for (auto _ : state) {
        state.PauseTiming();
        QFile reset(resultsFileName());
        if (!reset.open(QIODevice::WriteOnly) || reset.write(original) != original.size())
            state.SkipWithError("the results file could not be put back");
        reset.close();
        state.ResumeTiming();
        const QString failure = appendResultsFile(added, font);
        benchmark::DoNotOptimize(failure);
    }
    state.counters["file bytes"] = double(original.size());
}

} // namespace

BENCHMARK(appendToAMegabyteResultsFile)->Unit(benchmark::kMillisecond);
