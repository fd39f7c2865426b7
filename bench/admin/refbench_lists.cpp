// The external disease list's file loaded into the data module's list, as every start of the
// library does. Goal on one core: a list of 70,000 rows with a name and three codes loaded under
// 300 ms. The file is written once from a seeded generator, outside the timing.

#include "TReferenceBench.h"
#include "database/uExtDiseaseList.h"
#include "database/uExtDiseaseListSource.h"
#include "database/uPedigreeDataModule.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/** A list of `rows` generated names with OMIM, ICD10 and, for every third row, SNOMED codes. */
extdiseaselist::TListData generatedList(int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    extdiseaselist::TListData list;
    list.fieldNames = {QStringLiteral("Name"),
                       QStringLiteral("OMIM"),
                       QStringLiteral("ICD10"),
                       QStringLiteral("SNOMED")};
    list.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QString name;
        const int words = 2 + int(random.bounded(4));
        for (int word = 0; word < words; ++word) {
            if (word > 0)
                name += QLatin1Char(' ');
            const int letters = 3 + int(random.bounded(8));
            for (int letter = 0; letter < letters; ++letter)
                name += QLatin1Char(char('a' + random.bounded(26)));
        }
        list.rows.append(
            {name,
             QString::number(100000 + random.bounded(500000)),
             QStringLiteral("%1%2.%3")
                 .arg(QLatin1Char(char('A' + random.bounded(26))))
                 .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                 .arg(random.bounded(10)),
             row % 3 == 0 ? QVariant(QString::number(random.bounded(1u << 30))) : QVariant()});
    }
    return list;
}

} // namespace

static void BM_loadExtDiseaseListFile(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf16(extdiseaselist::kListFileName));
    QString error;
    if (!extdiseaselist::writeListFile(path, generatedList(rows, 20261214u), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TPedigreeDataModule *module = refbench::dataModule();
    TExtDiseaseList own;
    TExtDiseaseList &target = module ? module->extDiseaseListCDS : own;
    for (auto _ : state) {
        if (!extdiseaselist::loadListFile(target, path)) {
            state.SkipWithError("the list file could not be read");
            return;
        }
    }
    if (target.recordCount() != rows)
        state.SkipWithError("the list lost rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_loadExtDiseaseListFile)->Arg(70000)->Unit(benchmark::kMillisecond);
