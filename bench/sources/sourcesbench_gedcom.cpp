// The GEDCOM reader on a seeded family of 5,000 individuals in the pedigree program's dialect
// (first-cousin marriages, twins, two diagnoses on average, tests): the file's bytes read into
// the family in memory, decoding, records, handlers and links included, nothing stored (goal:
// under 250 ms); and the whole import of the same file through the source of GEDCOM files, from
// getPedigree to its result, storing included (goal into SQLite: under 1 s).

#include "TGedcomFamily.h"
#include "TSourcesBench.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uGedcomReader.h"
#include "sources/uGedcomWriter.h"
#include "sources/uOrvaneSource.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/**
 * The dialect file of the benchmarks' seeded GEDCOM family, as the writer writes it; the number
 * of individuals it holds in `individuals` when given.
 */
QByteArray generatedGedcom(int persons, std::uint32_t seed, int *individuals = nullptr)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigree pedigree;
    fillGeneratedGedcomFamily(pedigree, persons, seed);
    gedcom::TWriteOptions options;
    options.today = QDate(2024, 1, 1);
    QByteArray bytes = gedcom::gedcomBytes(pedigree, options).bytes;
    if (individuals)
        *individuals = pedigree.numSymbols();
    // The reader starts the disease key from the file's own header.
    resetManifestationState();
    return bytes;
}

void BM_GedcomReadToFamily(benchmark::State &state)
{
    const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u);
    int individuals = 0;
    for (auto _ : state) {
        TPedigree pedigree;
        gedcom::TGedcomExtras extras;
        gedcom::TReadReport report;
        if (gedcom::readGedcom(bytes, pedigree, extras, report) != gedcom::TReadOutcome::read
            || report.anythingSkipped()) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        individuals = pedigree.numSymbols();
        benchmark::DoNotOptimize(individuals);
    }
    state.counters["individuals"] = individuals;
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_GedcomReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

/** The individuals stored under the family's pedigree-database id; -1 when it cannot be told. */
int storedIndividuals(int pedigreeID)
{
    QSqlQuery query(sourcesbench::gModule->PedigreeDBConnection.database());
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ?"));
    query.addBindValue(pedigreeID);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// The file chosen (code 458) and imported whole: read, the family's row, the header's diseases
// and every individual with its diagnoses and tests stored in one transaction. Each load stores
// a new family into a new window's empty disease key.
void BM_GedcomImportStored(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("family.ged"));
    int individuals = 0;
    {
        QFile out(file);
        const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u, &individuals);
        if (!folder.isValid() || !out.open(QIODevice::WriteOnly)
            || out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the GEDCOM file");
            return;
        }
    }
    // Making the file started the disease key afresh: it knows the database's diseases again.
    TPedigreeDataModule &module = *sourcesbench::gModule;
    Manifestations().setDiseaseTable(&module.PedigreeDiseaseTable);
    Manifestations().setDefColourList(module.PedigreeDiseaseTable);

    sourcesbench::TAnsweringPresenter answers(file);
    const TScopedInstance<TPresenter> answersInPlace(answers);
    QObject owner;
    TPedigreeDBSource database(&owner, &module);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TPedigreeDBSource *databasePointer = &database;
    TOrvaneSource source(&owner, [databasePointer] { return databasePointer; });
    const sourcesbench::TBenchLoad chosen = sourcesbench::sourceLoad(source, 458);
    // The file carries no number: the caller's is kept, new over every run of the case, which
    // all store into the one database.
    static int families = 0;
    int storedID = -1;
    sourcesbench::timeNewLoads(
        state,
        database,
        [&](TPedigree &pedigree, const TCheckDBPedigree &check) {
            pedigree.setPedigreeNumber(QStringLiteral("GED-%1").arg(++families));
            const int result = chosen(pedigree, check);
            storedID = pedigree.DBPedigreeID();
            return result == 0 && storedID < 0 ? -1 : result;
        },
        individuals,
        [] {
            Manifestations().clearAll();
            return true;
        });
    Manifestations().clearAll();
    const int stored = storedIndividuals(storedID);
    state.counters["stored"] = stored;
    if (!state.error_occurred() && stored != individuals)
        state.SkipWithError("the family was not stored whole");
}
BENCHMARK(BM_GedcomImportStored)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
