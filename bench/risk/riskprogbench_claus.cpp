// The Claus model through MLINK for the consultand of the generated family: from the start of the
// calculation to "mlink.pre", "mlink.pro", "mlink.lop" and "mlink.dat" written in a fresh run
// folder (the shared preparation without generation limit, the liability classes, the loop
// breakers and the copy of the installation's folder). MLINK is not started.

#include "TRiskBenchFamily.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "risk/uClausMLINK.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/** An installation as a clinic has it: the program, the batch file and a parameter file. */
bool makeInstallation(const QString &folder)
{
    QStringList dat = {QStringLiteral("2 0 0 5"),
                       QStringLiteral("0 0.0 0.0 0"),
                       QStringLiteral(" 1 2"),
                       QStringLiteral("1 2"),
                       QStringLiteral(" 0.996700 0.003300"),
                       QStringLiteral("21")};
    for (int k = 1; k <= 21; ++k)
        dat << QString::asprintf("%.4f %.4f %.4f", 0.001 * k, 0.01 * k, 0.01 * k);
    dat << QStringLiteral("1 2") << QStringLiteral(" 0.500000 0.500000") << QStringLiteral("0 0")
        << QStringLiteral("  0.10000") << QStringLiteral("1 0.10000 0.45000");
    if (!writeMlinkFile(folder + QStringLiteral("mlink.dat"), dat))
        return false;
    for (const char *name : {"mlink", "runml.sh"}) {
        QFile file(folder + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
            return false;
    }
    return true;
}

void BM_ClausMlinkFiles(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    QTemporaryDir installation;
    const QString folder = installation.path() + QLatin1Char('/');
    if (!makeInstallation(folder)) {
        state.SkipWithError("the installation could not be made");
        return;
    }
    settings().getAnalysis(LINKAGEPackage).setLocation(folder);
    settings().setAge40(false);
    TClausMLINKRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    qint64 bytes = 0;
    for (auto _ : state) {
        bool affected = false;
        if (!model.prepareRunFolder(family.consultand, affected)) {
            state.SkipWithError("the files were not written");
            return;
        }
        bytes = QFileInfo(model.mlinkDir() + QStringLiteral("mlink.pre")).size();
    }
    state.counters["pre_bytes"] = double(bytes);
}
BENCHMARK(BM_ClausMlinkFiles)->Unit(benchmark::kMillisecond);

} // namespace
