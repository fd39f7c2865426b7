// The user-symbol rules in the reader of a family's user data:
//   BM_GetUserDataRules/0  the user-data lines of the whole family without rules: two tables of
//                          five chosen fields, one row per individual;
//   BM_GetUserDataRules/10 the same with ten rules in place (six that mark symbols, four
//                          abbreviations); the difference is the time the rules add.
// The family is a seeded generated one of 5,000 individuals stored once in the pedigree
// database, its user tables in the user database beside it (both on the server with
// --mariadb). Run by hand, Release, on one core:
//   taskset -c 7 lineacor-reference-bench [--mariadb=DIR] --benchmark_filter=Rules

#include "TGeneratedFamilyBench.h"
#include "TReferenceBench.h"
#include "TUserDatabaseBench.h"
#include "admin/forms/uUserSymbols.h"
#include "admin/uSymFields.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "foundation/uAttributes.h"
#include "foundation/uUserDataReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kPersons = 5000;
const QString kNumber = QStringLiteral("R5000");
const QStringList kTables{QStringLiteral("RuleVisits"), QStringLiteral("RulePathology")};

bool storedOnce()
{
    static const bool stored = [] {
        TPedigreeDataModule *module = refbench::dataModule();
        const TFreshInstance<TManifestations> key;
        const TFreshInstance<TGeneticMarkerBox> markerBox;
        TPedigree family;
        if (!module || !dbbench::storeGeneratedFamily(module, family, kPersons, kNumber, 20261214u))
            return false;
        if (!module->UserDataConnection.database().isOpen()
            && !module->openNamedConnection(module->UserDataConnection, QStringLiteral("UserDB"))) {
            std::fprintf(stderr, "cannot open the user database\n");
            return false;
        }
        const bool filled =
            dbbench::fillUserTables(module->UserDataConnection.database(), family, kTables);
        if (!filled)
            std::fprintf(stderr, "cannot fill the user tables\n");
        family.FreeObjects();
        return filled;
    }();
    return stored;
}

// The tables' fields: VisitNote, Grade, Outcome, Clinician, Measure (see fillUserTables).
std::unique_ptr<TSymFields> tenRules()
{
    auto fields = std::make_unique<TSymFields>();
    const auto add = [&fields](const QString &table,
                               const char *field,
                               const char *condition,
                               const char *type,
                               const char *value,
                               eSymbolTypes mark,
                               const char *abbreviation) {
        fields->addRule(std::make_unique<TUserSymbols>(table,
                                                       QString::fromUtf8(field),
                                                       QString::fromUtf8(condition),
                                                       QString::fromUtf8(type),
                                                       QString::fromUtf8(value),
                                                       mark,
                                                       QString::fromUtf8(abbreviation)));
    };
    const QString &visits = kTables[0];
    const QString &pathology = kTables[1];
    add(visits, "Grade", ">", "i", "2", ePlus, "");
    add(visits, "Measure", "<", "d", "30.5", eMinus, "");
    add(visits, "Outcome", "=", "s", "STABLE", eQuery, "");
    add(visits, "VisitNote", "#", "s", "seen in clinic 3", eO, "");
    add(visits, "Clinician", ">", "s", "Dr 5", eCross, "");
    add(pathology, "Grade", "=", "i", "3", eCarrier, "");
    add(pathology, "VisitNote", "", "", "", clearSymbol, "VN");
    add(pathology, "Outcome", "", "", "", clearSymbol, "Out");
    add(pathology, "Clinician", "", "", "", clearSymbol, "nil");
    add(pathology, "Measure", "", "", "", clearSymbol, "M");
    return fields;
}

void BM_GetUserDataRules(benchmark::State &state)
{
    if (!storedOnce()) {
        state.SkipWithError("the family could not be stored");
        return;
    }
    dbbench::TLoadedFamily family(refbench::dataModule());
    if (!family.load(kNumber)) {
        state.SkipWithError("the family could not be loaded");
        return;
    }
    dbbench::TBenchPresenter presenter;
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    TUserDatabase userDatabase(*refbench::dataModule());
    const TScopedInstance<IUserDataReader> readerInPlace(userDatabase);
    settings().findUserTables();
    int chosen = 0;
    for (int idx = 0; idx < settings().numUserTables(); ++idx)
        // A server may keep table names in lower case.
        if (kTables.contains(settings().getTableNames(idx), Qt::CaseInsensitive)) {
            settings().setUserFields(idx, TUserFieldSet{2, 3, 4, 5, 6});
            ++chosen;
        } else {
            settings().setUserFields(idx, TUserFieldSet{});
        }
    if (chosen != kTables.size()) {
        state.SkipWithError("the user tables were not found");
        return;
    }
    const bool withRules = state.range(0) > 0;
    const std::unique_ptr<TSymFields> rulesOfUser = withRules ? tenRules() : nullptr;
    std::optional<TScopedInstance<TSymFields>> rulesInPlace;
    if (rulesOfUser)
        rulesInPlace.emplace(*rulesOfUser);
    {
        const TUserSymbolRules rules;
        for (auto _ : state)
            settings().getUserData(family.pedigree.DBPedigreeID(), family.pedigree);
    }
    int marked = 0;
    for (int s = 0; s < family.pedigree.numSymbols(); ++s)
        marked += family.pedigree.getSymbol(s)->SymbolSet().isEmpty() ? 0 : 1;
    state.counters["rules"] = withRules ? symFields()->count() : 0;
    state.counters["marked"] = marked;
}
BENCHMARK(BM_GetUserDataRules)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
