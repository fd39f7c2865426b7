#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

/**
 * The main of a benchmark of the family in memory: offscreen unless told otherwise, folders in a
 * temporary root, default settings, then the benchmarks the command line asks for. `App` is the
 * application class (QApplication where widgets are timed); `prepare` gets the temporary root
 * before the benchmarks run.
 */
template <typename App = QGuiApplication>
inline int runBenchmarksWithSettings(int argc,
                                     char **argv,
                                     const std::function<void(const QString &root)> &prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    folders::setFolderRoot(root.path());
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    if (prepare)
        prepare(root.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
