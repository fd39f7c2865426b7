#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"

#include <QFile>
#include <QFileInfo>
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

// Reading a settings file of 10 MB (UTF-16), every key in one section: the case that took time
// in the square of the keys while each new key was compared with all before it. Goal: under 1 s.
static void BM_readLargeSettingsFile(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("large.ini"));
    QString text = QStringLiteral("[History]\r\n");
    int keys = 0;
    while (text.size() * 2 < 10 * 1000 * 1000) {
        text += QStringLiteral("Entry %1=C:\\Families\\Pedigree %1.ped,%1\r\n").arg(keys);
        ++keys;
    }
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(TMemIniFile::encodeUtf16(text)) < text.size()) {
            state.SkipWithError("the settings file could not be written");
            return;
        }
    }
    for (auto _ : state) {
        const TMemIniFile ini(name);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("History"),
                                                QStringLiteral("Entry %1").arg(keys - 1),
                                                QString()));
    }
    state.counters["keys"] = keys;
    state.counters["MB"] = double(QFileInfo(name).size()) / 1e6;
}
BENCHMARK(BM_readLargeSettingsFile)->Unit(benchmark::kMillisecond);
