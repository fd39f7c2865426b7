#pragma once

// What the benchmarks of the sources of families from outside share: the database they store
// into (dbbench::runInTemporaryRoot), a presenter that answers every question of a load
// without a person, the settings files of the user, and the timed loads of a new family and of
// updates of a stored one.

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>

class TPedigree;
class TPedigreeDataModule;
class TPedigreeDBSource;
class TPedigreeSources;

namespace sourcesbench {

/** The data module of the database the benchmarks store into, while they run. */
extern TPedigreeDataModule *gModule;

/**
 * Answers messages with OK, each number question with a new number "BENCH-n" and each file
 * question with the file given (none: the choice is cancelled).
 */
class TAnsweringPresenter final : public TPresenter
{
public:
    explicit TAnsweringPresenter(QString file = QString())
        : fFile(std::move(file))
    {}
    int showMessage(const TMessageRequest &) override { return mrOk; }
    std::optional<QString> input(const TInputRequest &) override
    {
        return QStringLiteral("BENCH-%1").arg(++fNumbers);
    }
    QString chooseFile(const TFileRequest &) override { return fFile; }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }

private:
    QString fFile;
    int fNumbers = 0;
};

/** A load of a source's family into the pedigree with the check given; the source's answer. */
using TBenchLoad = std::function<int(TPedigree &pedigree, const TCheckDBPedigree &check)>;

/** The loads of the source's family with the input code. */
inline TBenchLoad sourceLoad(TPedigreeSources &source, int inputType)
{
    return [&source, inputType](TPedigree &pedigree, const TCheckDBPedigree &check) {
        QString info;
        bool boxSet = false;
        return source.getPedigree(inputType, pedigree, info, check, boxSet, false);
    };
}

/**
 * What a bench of a source over a clinic's database of a generated family holds besides its
 * source: the temporary folder of the clinic's files, whether they were made, the family's size
 * and the pedigree database source it stores into.
 */
class TClinicBench
{
public:
    TClinicBench(const TClinicBench &) = delete;
    TClinicBench &operator=(const TClinicBench &) = delete;

    bool ready() const { return fReady; }
    int individuals() const { return fIndividuals; }
    TPedigreeDBSource &database() { return fDatabase; }

protected:
    TClinicBench() = default;
    ~TClinicBench() = default;

    QTemporaryDir fFolder;
    bool fReady = false;
    int fIndividuals = 0;
    QObject fOwner;
    TPedigreeDBSource fDatabase{&fOwner, gModule};
};

/**
 * Times whole loads, each into a new pedigree and stored as a new family; the family's lock is
 * cleared between loads and `between`, untimed, readies the next one. A load fails the case
 * unless it answers 0 and, when `individuals` is given, reads that many.
 */
inline void timeNewLoads(benchmark::State &state,
                         TPedigreeDBSource &database,
                         const TBenchLoad &load,
                         int individuals = -1,
                         const std::function<bool()> &between = {})
{
    int read = 0;
    for (auto _ : state) {
        TPedigree pedigree;
        if (load(pedigree, {}) != 0) {
            state.SkipWithError("the load failed");
            break;
        }
        read = pedigree.numSymbols();
        state.PauseTiming();
        database.clearPedigreeLock(pedigree.DBPedigreeID());
        const bool ready = !between || between();
        state.ResumeTiming();
        if (individuals >= 0 && read != individuals) {
            state.SkipWithError("the family was not read whole");
            break;
        }
        if (!ready) {
            state.SkipWithError("the next load could not be readied");
            break;
        }
    }
    state.counters["individuals"] = read;
}

/**
 * Stores the family by a first load, untimed, then times loads of it again into the stored
 * family, which the check finds and hands over for updating.
 */
inline void
timeUpdates(benchmark::State &state, TPedigreeDBSource &database, const TBenchLoad &load)
{
    TPedigree pedigree;
    if (load(pedigree, {}) != 0) {
        state.SkipWithError("the first load failed");
        return;
    }
    const TCheckDBPedigree stored = [](TPedigree &, bool &adding, bool) {
        adding = true;
        return true;
    };
    for (auto _ : state) {
        pedigree.numNewInds = 0;
        if (load(pedigree, stored) != 0) {
            state.SkipWithError("the update failed");
            break;
        }
    }
    database.clearPedigreeLock(pedigree.DBPedigreeID());
    state.counters["individuals"] = pedigree.numSymbols();
}

/**
 * The new loads of a source over a clinic's database of a generated family. `Bench(persons)`
 * makes the database and the source, and answers ready(), individuals() (the family's size),
 * database(), load() and readyNext() (untimed, between two loads).
 */
template <class Bench> void timeNewLoadsOf(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    if (!bench.ready()) {
        state.SkipWithError("cannot make the clinic's database");
        return;
    }
    timeNewLoads(state, bench.database(), bench.load(), bench.individuals(), [&bench] {
        return bench.readyNext();
    });
}

/** The updates of a stored family of a source over a clinic's database, as timeNewLoadsOf. */
template <class Bench> void timeUpdatesOf(benchmark::State &state)
{
    Bench bench(int(state.range(0)));
    if (!bench.ready()) {
        state.SkipWithError("cannot make the clinic's database");
        return;
    }
    timeUpdates(state, bench.database(), bench.load());
}

} // namespace sourcesbench
