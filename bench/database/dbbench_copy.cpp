// Families checked out of the clinic's pedigree database into an empty laptop pair, and back:
//   BM_Copy/checkOutOfTen/N   N seeded generated families of about ten, each with a user row
//                             per individual, checked out in one run (the laptop pair made
//                             anew, untimed);
//   BM_Copy/checkOutOf5000/1  one family of 5,000 checked out;
//   BM_Copy/checkInOf5000/1   that family checked back in (its check-out untimed).
// Timed from copyCheckedPedigrees to its end, with the window's layout services in place and a
// presenter that answers every message with OK (counted). Counters: the statements the recorder
// sees per family, which must not grow with N, and the messages shown.
// The clinic's database is a new SQLite file, or the loopback MariaDB server with --mariadb (then
// the copy goes from the server to SQLite and back); the laptop pair is always SQLite.
// Run by hand, Release, on one core:
//   taskset -c 7 lineacor-copy-bench [--mariadb=DIR] [--benchmark_filter=...]
// (DIR is a server tests/support/mariadb-test-server.sh started, with an empty database.)

#include "TDatabaseBench.h"
#include "TGeneratedFamilyBench.h"
#include "TGeneratedPedigree.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uCopyWindowServices.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

TPedigreeDataModule *gModule = nullptr;
constexpr unsigned kSeed = 20261215u;

/** Answers every message with OK and counts them. */
class TAnsweringPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override
    {
        ++messages;
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
    int messages = 0;
};

QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
}

QString benchFile(const QString &name)
{
    return folders::folderRoot() + QLatin1Char('/') + name;
}

/** A user database of the clinic or the laptop with the one table of individuals' rows. */
bool makeUserDatabase(const QString &file)
{
    QFile::remove(file);
    if (!createEmbeddedDatabase(file, eSchemaDatabase::sdUser))
        return false;
    TDataConnection connection(QStringLiteral("benchUserMaker"));
    connection.setConnectionString(jet(file));
    if (!connection.Open())
        return false;
    return connection
        .run(QStringLiteral("CREATE TABLE Findings (AccessionNo INTEGER, PedigreeID INTEGER, "
                            "Note TEXT)"))
        .ok();
}

/** The clinic's user database, opened once. */
TDataConnection &clinicUser()
{
    static TDataConnection connection(QStringLiteral("benchClinicUser"));
    if (!connection.Connected()) {
        const QString file = benchFile(QStringLiteral("ClinicUser.mdb"));
        if (makeUserDatabase(file)) {
            connection.setConnectionString(jet(file));
            connection.Open();
        }
    }
    return connection;
}

/** The laptop pair, made anew: the reference rows of the fixture and an empty user table. */
struct TLaptopPair
{
    TDataConnection pedigree{QStringLiteral("benchLaptopPedigree")};
    TDataConnection user{QStringLiteral("benchLaptopUser")};

    bool make()
    {
        pedigree.Close();
        user.Close();
        const QString file = benchFile(QStringLiteral("Laptop.mdb"));
        QFile::remove(file);
        if (dbbench::benchConnection(QString(), file, dbbench::prepareWithReferenceRows).isEmpty())
            return false;
        const QString userFile = benchFile(QStringLiteral("LaptopUser.mdb"));
        if (!makeUserDatabase(userFile))
            return false;
        pedigree.setConnectionString(jet(file));
        user.setConnectionString(jet(userFile));
        return pedigree.Open() && user.Open();
    }
};

QString numberOf(int persons, int index)
{
    return QStringLiteral("C%1-%2").arg(persons).arg(index, 5, 10, QLatin1Char('0'));
}

/** Stores the first `count` generated families of `persons` at the clinic, with their user rows. */
bool storedFamilies(int persons, int count)
{
    static std::map<int, int> stored;
    bool ok = clinicUser().Connected();
    for (int i = stored[persons]; ok && i < count; ++i) {
        const TFreshInstance<TManifestations> diseases;
        const TFreshInstance<TGeneticMarkerBox> markerBox;
        TPedigree pedigree;
        // A small family keeps to three generations of one founder couple.
        TPedigreePlan plan = TPedigreeGenerator::plan(persons, kSeed + unsigned(i));
        if (persons < 100) {
            plan.family.generations = 3;
            plan.family.founderCouples = 1;
            plan.family.cousinMarriagesPerGeneration = 0;
            plan.family.cousinMarriagesInAll = 0;
        }
        TPedigreeGenerator::fill(pedigree, plan);
        pedigree.ClearDBIDs(false);
        pedigree.setPedigreeNumber(numberOf(persons, i));
        ok = dbbench::storeNewFamily(gModule, pedigree);
        QSqlDatabase user = clinicUser().database();
        user.transaction();
        for (int s = 0; ok && s < pedigree.numSymbols(); ++s) {
            ok = clinicUser()
                     .run(QStringLiteral("INSERT INTO Findings VALUES (:param0, :param1, "
                                         ":param2);"),
                          {pedigree.getSymbol(s)->getDBID(PedigreeDB).toInt(),
                           pedigree.DBPedigreeID(),
                           QStringLiteral("finding %1").arg(s)},
                          eStatementUse::suKept)
                     .ok();
        }
        ok = user.commit() && ok;
        if (ok)
            stored[persons] = i + 1;
    }
    return ok;
}

/** The clinic's families free again after a check-out. */
void releaseAtClinic()
{
    gModule->PedigreeDBConnection.run(QStringLiteral("UPDATE Pedigrees SET CheckedOut=0;"));
}

/** Runs the copy of the numbers with the window's services and the answering presenter. */
TCopyOutcome copy(const QStringList &numbers,
                  TDataConnection &source,
                  TDataConnection &target,
                  TDataConnection &sourceUser,
                  TDataConnection &targetUser,
                  eCopyKinds kind,
                  eUserActionKinds action,
                  int &statements,
                  TAnsweringPresenter &answers)
{
    TCopyEntryList entries;
    for (const QString &number : numbers)
        entries.entries.push_back({number, true, false});
    TCopyWindowServices services = copyWindowServices();
    const TScopedInstance<TCopyWindowServices> servicesInPlace(services);
    const TScopedInstance<TPresenter> presenterInPlace(answers);
    const TFreshInstance<TStatementRecorder> recording(
        [&statements](const QString &, const QVariantList &) {
            ++statements;
            return true;
        });
    return copyCheckedPedigrees(entries, source, target, sourceUser, targetUser, kind, action);
}

// `count` families of `persons` checked out (or, with `backIn`, checked out untimed and then
// checked back in) in one run, into a laptop pair made anew before each run.
void BM_Copy(benchmark::State &state, int persons, bool backIn)
{
    const int count = int(state.range(0));
    if (!storedFamilies(persons, count)) {
        state.SkipWithError("the families could not be stored");
        return;
    }
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << numberOf(persons, i);
    TDataConnection &clinic = gModule->PedigreeDBConnection;
    TLaptopPair laptop;
    int statements = 0;
    TAnsweringPresenter answers;
    const auto checkOut = [&] {
        return copy(numbers,
                    clinic,
                    laptop.pedigree,
                    clinicUser(),
                    laptop.user,
                    ckCheckOut,
                    uaCheckedOut,
                    statements,
                    answers);
    };
    for (auto _ : state) {
        state.PauseTiming();
        releaseAtClinic();
        bool ready = laptop.make();
        if (ready && backIn)
            ready = checkOut().copied == count;
        statements = 0;
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the laptop pair could not be made ready");
            break;
        }
        const TCopyOutcome outcome = backIn ? copy(numbers,
                                                   laptop.pedigree,
                                                   clinic,
                                                   laptop.user,
                                                   clinicUser(),
                                                   ckCheckIn,
                                                   uaCheckedIn,
                                                   statements,
                                                   answers)
                                            : checkOut();
        if (outcome.copied != count)
            state.SkipWithError("not every family was copied");
    }
    state.counters["statementsPerFamily"] = double(statements) / count;
    state.counters["messages"] = answers.messages;
}
BENCHMARK_CAPTURE(BM_Copy, checkOutOfTen, 10, false)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Copy, checkOutOf5000, 5000, false)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Copy, checkInOf5000, 5000, true)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        dbbench::prepareWithReferenceRows,
        mariaDbDir.isEmpty() ? QStringLiteral("copy: SQLite clinic to an SQLite laptop pair")
                             : QStringLiteral("copy: MariaDB clinic to an SQLite laptop pair"),
        gModule);
}
