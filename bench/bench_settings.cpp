#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSettingsFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One opening and closing of the library as far as settings go: the three
// settings files read, the settings object made and loaded (with the font file,
// the side lists and the styles), everything written back and the three files
// written to disk.
static void BM_loadAndWriteAllSettings(benchmark::State &state)
{
    QTemporaryDir root;
    const QString formerRoot = folders::folderRoot();
    folders::setFolderRoot(root.path());
    {
        // A used installation: non-default settings, heading sets, styles.
        TSettingsFiles files;
        TViewAttributes attributes(&files);
        attributes.loadAttributes(true);
        attributes.setHeading(QStringLiteral("Clinical Genetics"));
        attributes.setPassKey(QStringLiteral("pass key of the user"));
        attributes.setHeadingSets({QStringLiteral("One"), QStringLiteral("Two")},
                                  {QStringLiteral("n;a;q"), QStringLiteral("N;A;Q")});
        for (int n = 0; n < 100; ++n)
            attributes.putCSVFields(n * 2, -1);
        for (int n = 0; n < 20; ++n)
            attributes.Styles() << QStringLiteral("Style %1=1;0;1;1;0;Cambria;9").arg(n);
        for (int n = 0; n < 200; ++n)
            attributes.FormManifestations() << QStringLiteral("Diagnosis %1").arg(n);
        attributes.writeAttributes();
        attributes.writeDialogCloseSettings(true);
        (void)files.writeAll();
    }
    for (auto _ : state) {
        TSettingsFiles files;
        TViewAttributes attributes(&files);
        attributes.loadAttributes(true);
        attributes.writeAttributes();
        attributes.writeDialogCloseSettings(true);
        if (!files.writeAll())
            state.SkipWithError("the settings files could not be written");
    }
    folders::setFolderRoot(formerRoot);
}
BENCHMARK(BM_loadAndWriteAllSettings)->Unit(benchmark::kMillisecond);
