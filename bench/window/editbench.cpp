// Editing a family in the window's controller, each step timed apart:
//   BM_AddChild  a son for a couple: the family's change and its writes, the move record, the
//                edit-time layout and the positions stored;
//   BM_Undo      the last edit undone, the layout built again and the positions stored;
//   BM_Redo      that edit redone, built again and stored likewise.
// The families are seeded generated ones of 100, 1,000 and 5,000 individuals (second partners,
// twins, cousin marriages), stored once in an SQLite pedigree database (or on the loopback
// MariaDB server with --mariadb) and loaded into the controller by number before anything is
// timed. The couple is one in the middle of the partnership list; every run adds to it. No graph
// program is configured. Counters: the individuals at the end, and the positions written and the
// statements run (reads and writes the recorder sees) per run.
// Run by hand, Release, on one core:
//   taskset -c 0 lineacor-edit-bench [--mariadb=DIR] [--benchmark_filter=...]
// (DIR is a server tests/support/mariadb-test-server.sh started, with an empty database.)

#include "TDatabaseBench.h"
#include "TGeneratedFamilyBench.h"
#include "TGeneratedPedigree.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uEditTransaction.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

TPedigreeDataModule *gModule = nullptr;

QString numberFor(int persons)
{
    return QStringLiteral("E%1").arg(persons);
}

// The generated family of `persons` stored whole once: its number is loaded by every benchmark.
bool storedFamily(int persons)
{
    static std::map<int, bool> stored;
    if (const auto found = stored.find(persons); found != stored.end())
        return found->second;
    const bool ok = dbbench::storeGeneratedFamily(gModule, persons, numberFor(persons));
    stored[persons] = ok;
    return ok;
}

// The window's world without the window: the family loaded into a controller through the
// pedigree database source, its writer and the undo manager in place.
class TEditSession
{
public:
    explicit TEditSession(int persons)
    {
        sources.push_back(std::make_unique<TPedigreeDBSource>(&owner, gModule));
        writer.emplace(static_cast<TPedigreeDBSource &>(*sources.front()));
        writerInPlace.emplace(*writer);
        history.emplace();
        QString addPedInfo = numberFor(persons);
        bool boxSet = false;
        loaded = controller.loadPedigree(
                     numberFor(persons), -1, 601, addPedInfo, QString(), sources, 0, boxSet)
                 == 0;
        const TPedigree &pedigree = controller.Pedigree();
        // A couple in the middle of the list, both partners known.
        for (int r = pedigree.numRelationships() / 2; r < pedigree.numRelationships(); ++r) {
            const TRelationship *relationship = pedigree.getRelationship(r);
            if (relationship->Mum() && relationship->Dad()) {
                mum = pedigree.indexOfSymbol(relationship->Mum());
                dad = pedigree.indexOfSymbol(relationship->Dad());
                break;
            }
        }
        loaded = loaded && mum >= 0 && dad >= 0;
    }

    ~TEditSession()
    {
        static_cast<TPedigreeDBSource &>(*sources.front())
            .clearPedigreeLock(controller.Pedigree().DBPedigreeID());
        history.reset();
    }

    void addChild()
    {
        TPedigree &pedigree = controller.Pedigree();
        pedigree.clearSelections();
        pedigree.selectSymbol(mum, false);
        pedigree.selectSymbol(dad, true);
        controller.addChild(male, false, false, false);
    }

    // As the window's Undo and Redo: the step and its layout written as one edit.
    void undo()
    {
        writtenAsOneEdit(controller.databaseSource(), controller.Pedigree(), [this] {
            undoManager()->Undo();
            controller.relayoutAfterUndo();
        });
    }

    void redo()
    {
        writtenAsOneEdit(controller.databaseSource(), controller.Pedigree(), [this] {
            undoManager()->Redo();
            controller.relayoutAfterUndo();
        });
    }

    QObject owner;
    TPedigreeObject::TSourceList sources;
    std::optional<TPedigreeDBWriter> writer;
    std::optional<TScopedInstance<IPedigreeWriter>> writerInPlace;
    std::optional<TFreshInstance<TUndoRedoManager>> history;
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    const TFreshInstance<TIndRelsList> rels;
    TPedigreeObject controller;
    bool loaded = false;
    int mum = -1;
    int dad = -1;
};

enum class eStep { addChild, undo, redo };

void editStep(benchmark::State &state, eStep step)
{
    // The built-in layout is measured: an empty folder holds no graph program.
    QTemporaryDir noPrograms;
    settings().getAnalysis(eaDot).setLocation(noPrograms.path() + QLatin1Char('/'));
    const int persons = int(state.range(0));
    if (!storedFamily(persons)) {
        state.SkipWithError("the family could not be stored");
        return;
    }
    TEditSession session(persons);
    if (!session.loaded) {
        state.SkipWithError("the family could not be loaded");
        return;
    }
    int positionsWritten = 0;
    int statements = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &) {
            ++statements;
            // One individual's position, or several in one statement (a WHEN for pX and for pY).
            if (sql.startsWith(QLatin1String("UPDATE individuals SET pX"), Qt::CaseInsensitive))
                positionsWritten += std::max<qsizetype>(1, sql.count(QLatin1String(" WHEN ")) / 2);
            return true;
        });
    for (auto _ : state) {
        if (step != eStep::addChild) {
            state.PauseTiming();
            session.addChild();
            if (step == eStep::redo)
                session.undo();
            positionsWritten = 0;
            statements = 0;
            state.ResumeTiming();
        } else {
            positionsWritten = 0;
            statements = 0;
        }
        switch (step) {
        case eStep::addChild:
            session.addChild();
            break;
        case eStep::undo:
            session.undo();
            break;
        case eStep::redo:
            session.redo();
            break;
        }
    }
    recording.reset();
    state.counters["individuals"] = session.controller.Pedigree().numSymbols();
    state.counters["positionsWritten"] = positionsWritten;
    state.counters["statements"] = statements;
}

void BM_AddChild(benchmark::State &state)
{
    editStep(state, eStep::addChild);
}
BENCHMARK(BM_AddChild)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Undo(benchmark::State &state)
{
    editStep(state, eStep::undo);
}
BENCHMARK(BM_Undo)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Redo(benchmark::State &state)
{
    editStep(state, eStep::redo);
}
BENCHMARK(BM_Redo)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot(argc,
                                       argv,
                                       mariaDbDir,
                                       QStringLiteral("1.42"),
                                       dbbench::prepareWithReferenceRows,
                                       QStringLiteral("Editing in the controller on ")
                                           + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
                                       gModule);
}
