// Printing and the drawing's files, run by hand, Release, on one core:
//   taskset -c 0 lineacor-print-bench [--benchmark_filter=...]
// Offscreen unless told otherwise; folders in a temporary root, default settings; every dialog
// is answered at once by the presenter of TPrintBench.h.

#include "TPrintBench.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString gOutputFolder;
} // namespace

namespace printbench {

TPresenterAnswers &presenterAnswers()
{
    static TPresenterAnswers presenter;
    return presenter;
}

QString outputFolder()
{
    return gOutputFolder;
}

} // namespace printbench

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    folders::setFolderRoot(root.path());
    gOutputFolder = root.filePath(QStringLiteral("output"));
    QDir().mkpath(gOutputFolder);
    const TScopedInstance<TPresenter> presenterInPlace(printbench::presenterAnswers());
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
