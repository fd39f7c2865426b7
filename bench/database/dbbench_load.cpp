// Loading a family by number (code 601) from an SQLite pedigree database, for generated
// families of 100, 1,000 and 5,000 individuals with diagnoses, markers, decorations, tests,
// risk rows and relationships. Reports the statements each load ran beside the time.
// Run by hand:
//   lineacor-database-bench [--mariadb=DIR] [--benchmark_filter=...]
// With --mariadb the families are written to and loaded from the loopback MariaDB server
// that tests/support/mariadb-test-server.sh started in DIR (an empty database) instead.

#include "TDatabaseBench.h"
#include "TFixtureFamilies.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/uGeneticMarkerBox.h"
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
#include <vector>

namespace {

// Measures how long a stored family takes to load through TPedigreeDBSource. main hands
// fillDatabase to runInTemporaryRoot; it writes one family for each size listed here, and
// BM_LoadByNumber then loads a family again and again by the number numberFor gives it. Writer and
// benchmark share nothing but that number and gModule, so a size passed to the benchmark must also
// stand in this list, or there is no family to find. The rows depend on position alone, with no
// random numbers, so each run loads the same data.
constexpr int kSizes[] = {100, 1000, 5000};

// Gives each size its own id, which is also the root of its individuals' ids: 100 gives 100100, so
// its individuals start at 1001000, and 1000 gives 101000, so they start at 1010000. A new size
// must keep these ranges apart; 1050 beside 1000 would start at 1010500, inside the range 1010000
// to 1010999.
int pedigreeIDFor(int persons)
{
    return 100000 + persons;
}

// The key shared by writeFamily, which stores it as UserPedigreeID, and BM_LoadByNumber, which
// asks for it: 1000 gives "G1000".
QString numberFor(int persons)
{
    return QStringLiteral("G%1").arg(persons);
}

// A family of `persons`: men at even positions, each with a wife who married in at the next
// odd position; every couple has up to three sons. Individual i has the number i + 1 and the
// database id base + i.
bool writeFamily(QSqlDatabase &db, int persons, QString *error)
{
    const int pedigreeID = pedigreeIDFor(persons);
    const int base = pedigreeID * 10;
    // From here on ok guards every insert, so the first failure ends the writing and error keeps
    // the text of that insert.
    bool ok = fixtures::insertRow(db,
                                  "Pedigrees",
                                  {{"PedigreeID", pedigreeID},
                                   {"UserPedigreeID", numberFor(persons)},
                                   {"PedigreeName", QStringLiteral("Generated")},
                                   {"NumberSystem", 0},
                                   {"Author", QStringLiteral("adm1")},
                                   {"PedigreeSize", persons},
                                   {"IsInUse", 0},
                                   {"LockedBy", QStringLiteral("Nil")},
                                   {"CheckedOut", 0},
                                   {"isLocked", 0}},
                                  error);
    // Holds the generation by position, so a later row can read it from its father or husband, who
    // always stands at a lower position.
    std::vector<int> generation(std::size_t(persons), 0);
    for (int i = 0; ok && i < persons; ++i) {
        const bool man = i % 2 == 0;
        int couple = -1;
        if (man && i >= 2) {
            // Men from position 2 on are dealt out in threes to the couples in order. Positions 2,
            // 4 and 6 give couple 0; position 8 gives (4 - 1) / 3 = 1, so its father is at 2, its
            // mother at 3, and its generation is one more than that of position 2. The man at 0 is
            // the founder and keeps couple -1.
            couple = (i / 2 - 1) / 3;
            generation[std::size_t(i)] = generation[std::size_t(2 * couple)] + 1;
        } else if (!man) {
            // A wife has no parents in the family and takes the generation of her husband, just
            // before her.
            generation[std::size_t(i)] = generation[std::size_t(i - 1)];
        }
        const int id = base + i;
        // DadID and MumID hold positions within the family, not database ids, with -1 for no
        // parent; the other tables refer to an individual by id.
        ok = fixtures::insertRow(db,
                                 "Individuals",
                                 {{"InternalIndividualID", id},
                                  {"PedigreeID", pedigreeID},
                                  {"IDNum", QString::number(i + 1)},
                                  {"UserIndividualID", QStringLiteral("P-%1").arg(i + 1)},
                                  {"IndividualGender", man ? 0 : 1},
                                  {"IndividualState", i % 7 == 0 ? 1 : 0},
                                  {"BirthDate", QStringLiteral("19%1").arg(40 + i % 50)},
                                  {"DadID", couple >= 0 ? 2 * couple : -1},
                                  {"MumID", couple >= 0 ? 2 * couple + 1 : -1},
                                  {"Forenames", QStringLiteral("Person %1").arg(i + 1)},
                                  {"Surname", QStringLiteral("Generated")},
                                  {"Visible", -1},
                                  {"DeletionNum", -1},
                                  {"PregnancyType", 0},
                                  {"PregnancyNumber", -1},
                                  {"TwinID", -1},
                                  {"pX", i},
                                  {"pY", generation[std::size_t(i)]},
                                  {"Comments", QStringLiteral("Note %1\r\n").arg(i + 1)}},
                                 error);
        // The partnership is written with the wife, when her husband's row at id - 1 is already
        // in. Her id serves as RelationshipID, which keeps it unique across the families.
        if (ok && !man)
            ok = fixtures::insertRow(db,
                                     "Relationships",
                                     {{"RelationshipID", id},
                                      {"pedigreeID", pedigreeID},
                                      {"relationshipType", 0},
                                      {"Spouse1", id},
                                      {"Spouse2", id - 1},
                                      {"MarriageType", 1},
                                      {"NoIssue", 0},
                                      {"Informal", 0},
                                      {"Consanguineous", 0},
                                      {"Comments", QStringLiteral("Couple||255")}},
                                     error);
        // The steps of 3, 4, 5 and 6 here and below spread the extra rows unevenly, so individuals
        // differ in how many they carry: position 0 gets every kind, position 1 only its
        // partnership. A family of 100 comes to 34 diagnoses, 25 symbols, 20 tests and 17 risk
        // rows.
        if (ok && i % 3 == 0)
            ok = fixtures::insertRow(db,
                                     "IndividualManifestations",
                                     {{"IndividualManiestationsfID", id},
                                      {"InternalIndividualID", id},
                                      {"ManifestationID", man ? 501 : 502},
                                      {"AgeOfOnset1", 40 + i % 30},
                                      {"Confirmation1", i % 3},
                                      {"DateDiagnosed1", QStringLiteral("1990")},
                                      {"ConfirmationSource1", QStringLiteral("Clinic\u00ac")}},
                                     error);
        if (ok && i % 4 == 0)
            ok = fixtures::insertRow(db,
                                     "individualSymbols",
                                     {{"IndividualID", id},
                                      {"SymbolID", 3},
                                      {"AgeOfOnset1", 30},
                                      {"AgeOfOnset2", 35},
                                      {"Confirmation1", -1},
                                      {"Confirmation2", 0}},
                                     error);
        if (ok && i % 5 == 0)
            ok = fixtures::insertRow(db,
                                     "IndividualTestResults",
                                     {{"IndividualTestID", id},
                                      {"Individual", id},
                                      {"Test", 701},
                                      {"TestDate", QStringLiteral("2019-03-01 00:00:00")},
                                      {"TestResult", 1.5},
                                      {"ResultPlusMinus", 0},
                                      {"Description", QStringLiteral("Normal")}},
                                     error);
        if (ok && i % 6 == 0)
            ok = fixtures::insertRow(
                db, "CalcRiskInfo", {{"RiskInfoID", id}, {"IndividualsID", id}, {"ER", 1}}, error);
        // Even positions only, so each man gets two rows, one per marker, with the same alleles in
        // both: position 8 gets 1 + 3 = 4 and 1 + 1 = 2. The MarkerID tells the two rows apart.
        for (int marker : {601, 602}) {
            if (ok && i % 2 == 0)
                ok = fixtures::insertRow(db,
                                         "IndAlleles",
                                         {{"IndividualID", id},
                                          {"MarkerID", marker},
                                          {"Allele1", 1 + i % 5},
                                          {"Allele2", 1 + i % 7},
                                          {"Allele3", 0},
                                          {"Allele4", 0},
                                          {"Origin1", 1},
                                          {"Origin2", 2}},
                                         error);
        }
    }
    return ok;
}

// The schema, the reference rows of the fixture families and the generated families, once.
bool fillDatabase(QSqlDatabase &db)
{
    QString error;
    // The reference rows go in before the transaction begins; all the families then share that one
    // transaction, which spares a commit for each insert.
    bool ok = dbbench::prepareWithReferenceRows(db) && db.transaction();
    for (int persons : kSizes)
        ok = ok && writeFamily(db, persons, &error);
    ok = ok && db.commit();
    if (!ok)
        std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
    return ok;
}

// Null until main's call to runInTemporaryRoot; it must be set before a benchmark runs, because
// BM_LoadByNumber builds its source from it.
TPedigreeDataModule *gModule = nullptr;

// Times getPedigree together with the making of the empty pedigree and its arguments; releasing
// the lock, destroying the family and renewing the key and marker box stay outside the measured
// time.
void BM_LoadByNumber(benchmark::State &state)
{
    const int persons = int(state.range(0));
    QObject owner;
    TPedigreeDBSource source(&owner, gModule);
    int statements = 0;
    int individuals = 0;
    // Each load fills a fresh key and marker box, made while the timing pauses.
    std::optional<TFreshInstance<TManifestations>> key;
    std::optional<TFreshInstance<TGeneticMarkerBox>> markerBox;
    for (auto _ : state) {
        auto pedigree = std::make_unique<TPedigree>();
        // Made anew for each load, like boxSet, so nothing a load leaves in them reaches the next
        // one.
        QString info = numberFor(persons);
        bool boxSet = false;
        const int result =
            source.getPedigree(601, *pedigree, info, TCheckDBPedigree(), boxSet, false);
        state.PauseTiming();
        // Zero means the family was loaded. The timer is resumed before the break so that each
        // pause keeps its matching resume.
        if (result != 0) {
            state.SkipWithError("the load failed");
            state.ResumeTiming();
            break;
        }
        statements = source.lastLoadStatementCount();
        individuals = pedigree->numSymbols();
        // The same family is loaded again in the next pass, so its lock is released first, while
        // the pedigree still exists to give its id.
        source.clearPedigreeLock(pedigree->DBPedigreeID());
        // The family goes before the key and marker box that were in place while it was loaded.
        // Each emplace destroys the old instance before it makes the new one, so two never
        // overlap.
        pedigree.reset();
        key.emplace();
        markerBox.emplace();
        state.ResumeTiming();
    }
    // Both counters are those of the last load, not sums over the passes; individuals should equal
    // the size asked for.
    state.counters["statements"] = statements;
    state.counters["individuals"] = individuals;
}
// These sizes repeat kSizes by hand, so change both together.
BENCHMARK(BM_LoadByNumber)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

// An empty directory means SQLite. The choice is made once here, and the benchmark itself is the
// same for either database.
int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot(argc,
                                       argv,
                                       mariaDbDir,
                                       QString(),
                                       fillDatabase,
                                       QStringLiteral("Loading from ")
                                           + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
                                       gModule);
}
