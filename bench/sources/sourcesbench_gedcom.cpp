// The GEDCOM reader on a seeded family of 5,000 individuals in the pedigree program's dialect
// (first-cousin marriages, twins, two diagnoses on average, tests): the file's bytes read into
// the family in memory, decoding, records, handlers and links included, nothing stored (goal:
// under 250 ms); and the whole import of the same file through the source of GEDCOM files, from
// getPedigree to its result, storing included (goal into SQLite: under 1 s); and the reader on
// the worst shapes of twins and one-partner families (goal: under 1 s each).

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
 * of individuals it holds in `individuals` when given. With `everything`, the family carries
 * all the dialect holds (risk details, a childless couple, partial dates and the rest) but no
 * number of its own.
 */
QByteArray generatedGedcom(int persons,
                           std::uint32_t seed,
                           int *individuals = nullptr,
                           bool everything = false)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    TPedigree pedigree;
    fillGeneratedGedcomFamily(pedigree, persons, seed);
    if (everything) {
        addWhatTheGeneratorLeavesOut(pedigree, seed);
        pedigree.setPedigreeNumber(QString());
    }
    gedcom::TWriteOptions options;
    options.today = QDate(2024, 1, 1);
    QByteArray bytes = gedcom::gedcomBytes(pedigree, options).bytes;
    if (individuals)
        *individuals = pedigree.numSymbols();
    // The reader starts the disease key from the file's own header.
    resetManifestationState();
    return bytes;
}

// Reads `bytes` into a family in memory at each iteration; the individuals of the last one.
int readEachIteration(benchmark::State &state, const QByteArray &bytes)
{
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
    return individuals;
}

void BM_GedcomReadToFamily(benchmark::State &state)
{
    const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u);
    state.counters["individuals"] = readEachIteration(state, bytes);
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_GedcomReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

// The shapes that once made the reader quadratic, each read into the family in memory (goal:
// under 1 s each): a chain of 40,000 twins, each naming the one after it (so no pregnancy ever
// fills up), and 20,000 family records that name the mother only, each with her child.
QByteArray worstShapeGedcom(bool twinChain, int count)
{
    QByteArray bytes = "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n"
                       "2 _FAMNUM SHAPE\r\n";
    bytes.reserve(count * 64);
    if (twinChain) {
        for (int i = 1; i <= count; ++i)
            bytes += "0 @I" + QByteArray::number(i) + "@ INDI\r\n1 SEX F\r\n1 _TWINID "
                     + QByteArray::number(i == count ? i - 1 : i + 1) + "\r\n";
    } else {
        for (int i = 1; i <= count; ++i) {
            const QByteArray mother = QByteArray::number(2 * i - 1);
            bytes += "0 @I" + mother + "@ INDI\r\n1 SEX F\r\n0 @I" + QByteArray::number(2 * i)
                     + "@ INDI\r\n1 SEX M\r\n1 _MUM @I" + mother + "@\r\n";
        }
        for (int i = 1; i <= count; ++i)
            bytes += "0 @F" + QByteArray::number(i) + "@ FAM\r\n1 WIFE @I"
                     + QByteArray::number(2 * i - 1) + "@\r\n1 CHIL @I" + QByteArray::number(2 * i)
                     + "@\r\n";
    }
    return bytes + "0 TRLR\r\n";
}

void readWorstShape(benchmark::State &state, bool twinChain)
{
    TViewAttributes settings{nullptr};
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    const QByteArray bytes = worstShapeGedcom(twinChain, int(state.range(0)));
    state.counters["individuals"] = readEachIteration(state, bytes);
}

void BM_GedcomTwinChain(benchmark::State &state)
{
    readWorstShape(state, true);
}
BENCHMARK(BM_GedcomTwinChain)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_GedcomOnePartnerFamilies(benchmark::State &state)
{
    readWorstShape(state, false);
}
BENCHMARK(BM_GedcomOnePartnerFamilies)->Arg(20000)->Unit(benchmark::kMillisecond);

/** The rows the statement counts for the family's pedigree-database id; -1 when it cannot. */
int storedRows(const char *countStatement, int pedigreeID)
{
    QSqlQuery query(sourcesbench::gModule->PedigreeDBConnection.database());
    query.prepare(QLatin1String(countStatement));
    query.addBindValue(pedigreeID);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

/** The tests the generated family names, put in the installation's list when it lacks them. */
bool listTheFamilysTests(TPedigreeDataModule &module)
{
    QSqlDatabase db = module.PedigreeDBConnection.database();
    for (const char *name : {"BRCA1", "BRCA2", "MLH1 @ panel"}) {
        QSqlQuery known(db);
        known.prepare(QStringLiteral("SELECT COUNT(*) FROM Tests WHERE Name = ?"));
        known.addBindValue(QLatin1String(name));
        if (!known.exec() || !known.next())
            return false;
        if (known.value(0).toInt() > 0)
            continue;
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (?, ?, 1)"));
        insert.addBindValue(module.nextRecordID(QStringLiteral("TestID"), QStringLiteral("Tests")));
        insert.addBindValue(QLatin1String(name));
        if (!insert.exec())
            return false;
    }
    return true;
}

// The file chosen (code 458) and imported whole: read, the family's row, the header's diseases
// and every individual with its diagnoses, tests (of tests the installation lists) and risk
// details, and every couple, stored in one transaction. Each load stores a new family into a
// new window's empty disease key.
void BM_GedcomImportStored(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("family.ged"));
    int individuals = 0;
    {
        QFile out(file);
        const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u, &individuals, true);
        if (!folder.isValid() || !out.open(QIODevice::WriteOnly)
            || out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the GEDCOM file");
            return;
        }
    }
    // Making the file started the disease key afresh: it knows the database's diseases again.
    TPedigreeDataModule &module = *sourcesbench::gModule;
    if (!listTheFamilysTests(module)) {
        state.SkipWithError("cannot list the family's tests");
        return;
    }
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
    const int stored =
        storedRows("SELECT COUNT(*) FROM Individuals WHERE PedigreeID = ?", storedID);
    const int risks = storedRows("SELECT COUNT(*) FROM CalcRiskInfo INNER JOIN Individuals ON "
                                 "CalcRiskInfo.IndividualsID = Individuals.InternalIndividualID "
                                 "WHERE Individuals.PedigreeID = ?",
                                 storedID);
    const int couples =
        storedRows("SELECT COUNT(*) FROM Relationships WHERE PedigreeID = ?", storedID);
    state.counters["stored"] = stored;
    state.counters["risks"] = risks;
    state.counters["couples"] = couples;
    if (!state.error_occurred() && (stored != individuals || risks <= 0 || couples <= 0))
        state.SkipWithError("the family was not stored whole");
}
BENCHMARK(BM_GedcomImportStored)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
