// Storing a generated family whole, as an import or a copy does (createPedigreeInDB, then
// savePedigree), for families of 100, 1,000 and 5,000 individuals with diagnoses, markers, tests,
// risk records and relationships. Reports the statements each store ran beside the time.
// BM_StoreBesidePartnerships stores a family of 5,000 into a database that holds no partnerships
// of other families, then into one that holds 100,000 (the goal: no more than a third slower).
// Run by hand:
//   lineacor-database-save-bench [--no-transaction] [--mariadb=DIR] [--benchmark_filter=...]
// By default each store runs inside one transaction, as a copy's does; --no-transaction lets the
// store begin its own (which it does when none is open). With --mariadb the families go to the
// loopback MariaDB server that tests/support/mariadb-test-server.sh started in DIR (an empty
// database) instead of a new SQLite file.

#include "TDatabaseBench.h"
#include "TFixtureFamilies.h"
#include "TGeneratedPedigree.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

TPedigreeDataModule *gModule = nullptr;
bool gOwnTransaction = true;
int gStored = 0;

// A generated family as an import gives it: nothing stored yet, every individual with a marker
// and the haplotype bar, every fifth with a diagnosis, every fourth with a test, every tenth
// with a risk record to insert.
std::unique_ptr<TPedigree> generatedFamily(int persons)
{
    auto pedigree = std::make_unique<TPedigree>();
    TPedigreeGenerator::fill(*pedigree, TPedigreeGenerator::plan(persons, 20240506u));
    pedigree->ClearDBIDs(false);
    TManifestations &key = Manifestations();
    const int breast = key.findByDBID(501, QStringLiteral("Breast cancer"), 255, 0, true);
    for (int i = 0; i < pedigree->numSymbols(); ++i) {
        TSymbol &s = *pedigree->getSymbol(i);
        s.setComment({QStringLiteral("Generated 'comment' %1").arg(i)});
        s.Markers().AddMarker(QStringLiteral("D17S250"),
                              QStringLiteral("17"),
                              i % 7 + 1,
                              255,
                              1,
                              i % 5 + 1,
                              65280,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              601,
                              false);
        s.Markers().AddMarker(QStringLiteral("Haplotype bar"),
                              QStringLiteral("0"),
                              0,
                              16711680,
                              0,
                              0,
                              128,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              -2,
                              false);
        if (i % 5 == 0) {
            TManifestationStatuses statuses;
            statuses.setAgeDiagnosed(1, 40 + i % 30);
            statuses.setConfirmationStatus(1, 2);
            int index = -1;
            bool changed = false;
            s.addManifestation(breast, statuses, index, changed, -1, 501);
        }
        if (i % 4 == 0)
            s.addTestResult(true,
                            45000 + i,
                            45010 + i,
                            1,
                            1,
                            QStringLiteral("BRCA1 screen"),
                            QStringLiteral("Result %1").arg(i),
                            i % 8 == 0,
                            false);
        if (i % 10 == 0) {
            s.RiskInfoRec().setID(-2);
            s.RiskInfoRec().setMenarcheAge(12);
            s.RiskInfoRec().setHeight(1.7f);
        }
    }
    return pedigree;
}

// What one timed store gives: whether it was stored, the statements it ran, the individuals.
struct TStoreCount
{
    bool stored = false;
    int statements = 0;
    int individuals = 0;
};

// One store of a new generated family under its number, timed alone: createPedigreeInDB, then
// savePedigree, inside one transaction unless --no-transaction. A failure skips the benchmark.
TStoreCount
timedStore(benchmark::State &state, TPedigreeDBSource &source, int persons, const QString &number)
{
    state.PauseTiming();
    TFreshInstance<TManifestations> key;
    std::unique_ptr<TPedigree> pedigree = generatedFamily(persons);
    pedigree->setPedigreeNumber(number);
    TStoreCount count;
    count.individuals = pedigree->numSymbols();
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&count](const QString &, const QVariantList &) {
            ++count.statements;
            return true;
        });
    state.ResumeTiming();

    const bool began = gOwnTransaction && source.beginTransaction();
    count.stored = source.createPedigreeInDB(*pedigree, true, true, nullptr, false) == cpOK
                   && source.savePedigree(*pedigree, false);
    if (began)
        count.stored = source.commitTransaction(began) && count.stored;

    state.PauseTiming();
    recording.reset();
    if (count.stored)
        source.clearPedigreeLock(pedigree->DBPedigreeID());
    else
        state.SkipWithError("the store failed");
    pedigree.reset();
    state.ResumeTiming();
    return count;
}

void BM_StoreWhole(benchmark::State &state)
{
    const int persons = int(state.range(0));
    QObject owner;
    TPedigreeDBSource source(&owner, gModule);
    TStoreCount count;
    for (auto _ : state) {
        count = timedStore(
            state, source, persons, QStringLiteral("S%1-%2").arg(persons).arg(++gStored));
        if (!count.stored)
            break;
    }
    state.counters["statements"] = count.statements;
    state.counters["individuals"] = count.individuals;
}
BENCHMARK(BM_StoreWhole)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Makes the database hold exactly `count` partnerships of other families (none of whose
// partners is an individual of a stored family), in one transaction; false on a failure.
bool holdPartnerships(TDataConnection &connection, int count)
{
    QSqlDatabase db = connection.database();
    if (!connection.run(QStringLiteral("DELETE FROM Relationships;")).ok() || !db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Relationships (RelationshipID, pedigreeID, "
                                  "relationshipType, Spouse1, Spouse2, MarriageType) "
                                  "VALUES (?, ?, 0, ?, ?, 0)"));
    for (int i = 0; i < count; ++i) {
        insert.addBindValue(50000000 + i);
        insert.addBindValue(40000000 + i / 50);
        insert.addBindValue(60000000 + 2 * i);
        insert.addBindValue(60000001 + 2 * i);
        if (!insert.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// Storing a family of 5,000 into a database that already holds the given number of other
// families' partnerships: saving finds each partnership by its partners, so without an index
// on them every look-up reads all the partnerships stored.
void BM_StoreBesidePartnerships(benchmark::State &state)
{
    const int held = int(state.range(0));
    QObject owner;
    TPedigreeDBSource source(&owner, gModule);
    if (!holdPartnerships(gModule->PedigreeDBConnection, held)) {
        state.SkipWithError("the partnerships could not be written");
        return;
    }
    for (auto _ : state) {
        if (!timedStore(state, source, 5000, QStringLiteral("P%1-%2").arg(held).arg(++gStored))
                 .stored)
            break;
    }
    state.counters["partnerships held"] = held;
}
BENCHMARK(BM_StoreBesidePartnerships)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QString mariaDbDir;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--mariadb=", 10) == 0)
            mariaDbDir = QString::fromLocal8Bit(argv[i] + 10);
        else if (qstrcmp(argv[i], "--no-transaction") == 0)
            gOwnTransaction = false;
    }
    return dbbench::runInTemporaryRoot(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        dbbench::prepareWithReferenceRows,
        QStringLiteral("Storing into %1, %2")
            .arg(mariaDbDir.isEmpty() ? "SQLite" : "MariaDB",
                 gOwnTransaction ? "inside one transaction" : "without a caller's transaction"),
        gModule);
}
