// Printing and the drawing's files, run by hand, Release, on one core:
//   taskset -c 0 lineacor-print-bench [--benchmark_filter=...]
// Offscreen unless told otherwise; folders in a temporary root, default settings; every dialog
// is answered at once by the presenter of TPrintBench.h.

#include "../TBenchMain.h"
#include "TPrintBench.h"
#include "foundation/uScopedInstance.h"

#include <QApplication>
#include <QDir>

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
    const TScopedInstance<TPresenter> presenterInPlace(printbench::presenterAnswers());
    return runBenchmarksWithSettings<QApplication>(argc, argv, [](const QString &root) {
        gOutputFolder = QDir(root).filePath(QStringLiteral("output"));
        QDir().mkpath(gOutputFolder);
    });
}
