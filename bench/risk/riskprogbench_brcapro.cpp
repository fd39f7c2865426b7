// The BayesMendel models through R on the generated family: from the start of the calculation
// to the three files R is given ("brcapro.dat", "r.sh", "brcapro.batch") for BRCAPRO and MMRpro,
// with the package taken as checked and R not started; and the tidying of a long transcript.
// With LINEACOR_BENCH_R set to R's folder (holding "R") and the stand-in package's source in
// LINEACOR_BENCH_BAYESMENDEL, BM_BrCaProWholeRun times a whole BRCAPRO run on a family of 50.

#include "TRiskBenchFamily.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "risk/uBrCaProFiles.h"
#include "risk/uBrCaProRisks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

TBayesMendelVersion version208()
{
    TBayesMendelVersion version;
    parsePackageVersion(QStringLiteral("2.0-8"), version);
    return version;
}

// A folder holding a file named as R's program: the analysis counts as available.
QString fakeRFolder(const QTemporaryDir &folder)
{
    QFile r(folder.filePath(QStringLiteral("R")));
    r.open(QIODevice::WriteOnly);
    return folder.path() + QLatin1Char('/');
}

void BM_BrCaProFiles(benchmark::State &state)
{
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setLimitToGenerationsOutput(false);
    settings().setDCISTreatment(dtAdd10);
    settings().setAge40(false);
    QTemporaryDir rFolder;
    settings().getAnalysis(BayesMendelPackage).setLocation(fakeRFolder(rFolder));
    folders::makeFolder(folders::perUserDataFolder(), true);
    TBrCaProRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    model.chooseModel(state.range(0) == 0 ? brca : crc, false);
    model.setPackageVersion(version208());
    for (auto _ : state) {
        bool affected = false;
        if (!model.writeFiles(family.consultand, affected)) {
            state.SkipWithError("the files were not written");
            return;
        }
    }
    state.counters["rows"] = double(model.familyRows().size());
}
BENCHMARK(BM_BrCaProFiles)->ArgName("mmrpro")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// R's transcript of a BRCAPRO run whose printed tables run to `lines` lines.
QStringList longTranscript(int lines)
{
    QStringList transcript = {
        QString(),
        QStringLiteral("R version 4.2.2 Patched (2022-11-10 r83330)"),
        QStringLiteral("Copyright (C) 2022 The R Foundation for Statistical Computing"),
        QStringLiteral("Platform: x86_64-pc-linux-gnu (64-bit)"),
        QString(),
        QStringLiteral("R is free software and comes with ABSOLUTELY NO WARRANTY.")};
    for (int i = 0; i < 40; ++i)
        transcript << QStringLiteral("> marker.testing[%1, \"ER\"] <- 1").arg(i + 1);
    transcript << QStringLiteral("An object of class \"BayesMendel\"")
               << QStringLiteral("Slot \"probs\":")
               << QStringLiteral("  Prob.BRCA1 Prob.BRCA2 Prob.BRCA1.BRCA2")
               << QStringLiteral("1     0.0123     0.0456           0.0012") << QString()
               << QStringLiteral("Slot \"predictions\":") << QStringLiteral("  age risk");
    while (transcript.size() < lines - 8)
        transcript << QStringLiteral("%1  %2 0.0123")
                          .arg(transcript.size())
                          .arg(20 + transcript.size() % 70);
    transcript << QString() << QStringLiteral("Slot \"counselee.id\":") << QStringLiteral("[1] 5")
               << QString() << QStringLiteral("> ") << QStringLiteral("> proc.time()")
               << QStringLiteral("   user  system elapsed ")
               << QStringLiteral("  0.150   0.020   0.166 ");
    return transcript;
}

void BM_BrCaProTranscript(benchmark::State &state)
{
    const QStringList transcript = longTranscript(int(state.range(0)));
    TBrCaProReportHead head;
    head.versionStr = QStringLiteral("2.0-8");
    head.parameterLine = QStringLiteral("Parameter values for Northern Europeans");
    for (int i = 0; i < 200; ++i)
        head.affected << QStringLiteral("III-%1 - breast cancer at 45").arg(i);
    for (auto _ : state) {
        QStringList lines = transcript;
        QString error;
        if (!tidyBrCaProTranscript(lines, head, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_BrCaProTranscript)->ArgName("lines")->Arg(20000)->Unit(benchmark::kMillisecond);

// A whole BRCAPRO run on a generated family of 50, R and the stand-in package from the
// environment (skipped without them); the package is installed once, before the timing.
void BM_BrCaProWholeRun(benchmark::State &state)
{
    const QString rFolder = qEnvironmentVariable("LINEACOR_BENCH_R");
    const QString package = qEnvironmentVariable("LINEACOR_BENCH_BAYESMENDEL");
    if (rFolder.isEmpty() || package.isEmpty()) {
        state.SkipWithError("LINEACOR_BENCH_R and LINEACOR_BENCH_BAYESMENDEL are not set");
        return;
    }
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family, 50);
    settings().setAge40(false);
    settings().getAnalysis(BayesMendelPackage).setLocation(folders::withSlash(rFolder));
    TBayesMendelPackage install;
    install.rProgram = folders::withSlash(rFolder) + QStringLiteral("R");
    install.privateLibrary = privateRLibrary();
    install.shippedFolder = folders::withSlash(package);
    QString error;
    if (!installBayesMendel(install, error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    TBrCaProRisks model;
    int count = 0;
    QList<QAction *> actions;
    model.getMenuActions(&family.pedigree, count, actions);
    model.chooseModel(brca, false);
    model.setPackageVersion(
        readPackageVersion(install.shippedFolder + QStringLiteral("DESCRIPTION")));
    for (auto _ : state) {
        bool affected = false;
        QString results;
        QStringList lines;
        if (!model.calculateRisk(family.consultand, affected, results)
            || !model.resultLines(
                QStringLiteral("Parameter values for Northern Europeans"), lines, error)) {
            state.SkipWithError("the run failed");
            return;
        }
    }
}
BENCHMARK(BM_BrCaProWholeRun)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
