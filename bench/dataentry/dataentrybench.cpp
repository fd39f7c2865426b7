// The individual data form on a large stored family, each step timed apart:
//   BM_ShowForm     the form shown for one individual and closed untouched (the form is made
//                   once, outside the timing): every page prepared, the disease tree read from
//                   the list of 5,000 items, nothing written;
//   BM_OKThreeFields first name, surname and comment changed, then OK: the change mask applied
//                   to the individual and one update of its row;
//   BM_TreeSearch   one keystroke in the diagnoses page's search box over a disease list of
//                   5,000 items: every matching item of the tree, all levels, into the list;
//   BM_GetUserData  the user-database lines of the whole family: three tables of five chosen
//                   fields, one row per individual.
// The family is a seeded generated one of 5,000 individuals (second partners, twins, cousin
// marriages) stored once in an SQLite pedigree database, its user tables in the SQLite user
// database beside it (or both on the loopback MariaDB server with --mariadb). Run by hand,
// Release, on one core:
//   taskset -c 0 lineacor-dataentry-bench [--mariadb=DIR] [--benchmark_filter=...]
// (DIR is a server tests/support/mariadb-test-server.sh started, with an empty database.)

#include "TDatabaseBench.h"
#include "TGeneratedFamilyBench.h"
#include "TGeneratedPedigree.h"
#include "TUserDatabaseBench.h"
#include "admin/uUserDetails.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uUserDataReader.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kPersons = 5000;
const QString kNumber = QStringLiteral("D5000");
const QString kDiseaseList = QStringLiteral("bench5000.dsl");
const QStringList kUserTables{QStringLiteral("ClinicVisits"),
                              QStringLiteral("Pathology"),
                              QStringLiteral("Surveillance")};

TPedigreeDataModule *gModule = nullptr;

/**
 * A list of 5,000 items in three levels: 50 groups of 9 conditions of 10 disorders each, with
 * the mixed case and words a clinic's list has.
 */
bool writeDiseaseList(const QString &path)
{
    QString text;
    for (int g = 0; g < 50; ++g) {
        text += QStringLiteral("Group %1 of hereditary conditions\r\n").arg(g, 2, 10, QLatin1Char('0'));
        for (int c = 0; c < 9; ++c) {
            text += QStringLiteral("\tCondition %1-%2 Syndrome\r\n")
                        .arg(g, 2, 10, QLatin1Char('0'))
                        .arg(c);
            for (int d = 0; d < 10; ++d)
                text += QStringLiteral("\t\tDisorder %1-%2-%3 Type %4\r\n")
                            .arg(g, 2, 10, QLatin1Char('0'))
                            .arg(c)
                            .arg(d)
                            .arg(QChar(u'A' + d));
        }
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("\xFF\xFE");
    out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out.error() == QFileDevice::NoError;
}

/**
 * The stored family loaded as the window loads it, its writer in place, a data form made once
 * for it, and the user database read by the settings.
 */
class TFormSession
{
public:
    TFormSession()
    {
        if (!storedOnce() || !family.load(kNumber))
            return;
        individual = pedigree.getSymbol(pedigree.numSymbols() / 2);
        form.emplace(nullptr);
        form->basePedigree = &pedigree;
        loaded = individual != nullptr;
    }

    /** The family stored and its user tables filled, once per program run. */
    static bool storedOnce()
    {
        static const bool stored = [] {
            const TFreshInstance<TManifestations> key;
            const TFreshInstance<TGeneticMarkerBox> markerBox;
            TPedigree family;
            if (!dbbench::storeGeneratedFamily(gModule, family, kPersons, kNumber, 20261213u))
                return false;
            if (!gModule->openNamedConnection(gModule->UserDataConnection,
                                              QStringLiteral("UserDB"))) {
                std::fprintf(stderr, "cannot open the user database\n");
                return false;
            }
            if (!dbbench::fillUserTables(gModule->UserDataConnection.database(), family, kUserTables)) {
                std::fprintf(stderr, "cannot fill the user tables\n");
                return false;
            }
            // The user's disease list, which the diagnoses page loads at every showing.
            const QString folder = UserDetails().CommonDataPathName();
            if (!QDir().mkpath(folder) || !writeDiseaseList(folder + kDiseaseList)) {
                std::fprintf(stderr, "cannot write the disease list\n");
                return false;
            }
            UserDetails().setDiseaseList(kDiseaseList);
            settings().setUseExtDiseaseList(false);
            return true;
        }();
        return stored;
    }

    dbbench::TLoadedFamily family{gModule};
    TPedigree &pedigree = family.pedigree;
    // Goes before the family.
    std::optional<TIndDataForm> form;
    TSymbol *individual = nullptr;
    bool loaded = false;
};

dbbench::TBenchPresenter &benchPresenter()
{
    static dbbench::TBenchPresenter presenter;
    return presenter;
}

void BM_ShowForm(benchmark::State &state)
{
    TFormSession session;
    if (!session.loaded) {
        state.SkipWithError("the family could not be stored or loaded");
        return;
    }
    benchPresenter().answer = [](QDialog &) { return int(mrCancel); };
    for (auto _ : state)
        session.form->showIndividualDataForm(*session.individual, 0, false);
    state.counters["individuals"] = session.pedigree.numSymbols();
}
BENCHMARK(BM_ShowForm)->Unit(benchmark::kMillisecond);

void BM_OKThreeFields(benchmark::State &state)
{
    TFormSession session;
    if (!session.loaded) {
        state.SkipWithError("the family could not be stored or loaded");
        return;
    }
    int updates = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &) {
            if (sql.startsWith(QLatin1String("UPDATE individuals"), Qt::CaseInsensitive))
                ++updates;
            return true;
        });
    int round = 0;
    benchPresenter().answer = [&](QDialog &form) {
        ++round;
        form.findChild<QLineEdit *>(QStringLiteral("propFirstName"))
            ->setText(QStringLiteral("Ada%1").arg(round));
        form.findChild<QComboBox *>(QStringLiteral("propLastName"))
            ->setCurrentText(QStringLiteral("Lovelace%1").arg(round));
        form.findChild<QPlainTextEdit *>(QStringLiteral("CommentEB"))
            ->setPlainText(QStringLiteral("seen %1").arg(round));
        state.ResumeTiming();
        form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return form.result();
    };
    for (auto _ : state) {
        state.PauseTiming();
        updates = 0;
        session.form->showIndividualDataForm(*session.individual, 0, false);
    }
    recording.reset();
    state.counters["updates"] = updates;
}
BENCHMARK(BM_OKThreeFields)->Unit(benchmark::kMillisecond);

void BM_TreeSearch(benchmark::State &state)
{
    TFormSession session;
    if (!session.loaded) {
        state.SkipWithError("the family could not be stored or loaded");
        return;
    }
    // The typing: the keystrokes of one name, again and again, each a search of the whole tree.
    const QString typed = QStringLiteral("disorder 27-4-");
    int matches = 0;
    benchPresenter().answer = [&](QDialog &form) {
        auto *search = form.findChild<QLineEdit *>(QStringLiteral("SearchEdit"));
        auto *list = form.findChild<QListWidget *>(QStringLiteral("SearchList"));
        if (!search || !list) {
            state.SkipWithError("the diagnoses page has no search box");
            return int(mrCancel);
        }
        int length = 0;
        for (auto _ : state) {
            length = length % typed.size() + 1;
            search->setText(typed.left(length));
            matches = list->count();
        }
        return int(mrCancel);
    };
    session.form->showIndividualDataForm(*session.individual, TIndDataForm::pgManifestations, false);
    state.counters["lastMatches"] = matches;
}
BENCHMARK(BM_TreeSearch)->Unit(benchmark::kMillisecond);

void BM_GetUserData(benchmark::State &state)
{
    TFormSession session;
    if (!session.loaded) {
        state.SkipWithError("the family could not be stored or loaded");
        return;
    }
    TUserDatabase userDatabase(*gModule);
    const TScopedInstance<IUserDataReader> readerInPlace(userDatabase);
    settings().findUserTables();
    int chosen = 0;
    for (int idx = 0; idx < settings().numUserTables(); ++idx)
        // A server may keep table names in lower case.
        if (kUserTables.contains(settings().getTableNames(idx), Qt::CaseInsensitive)) {
            settings().setUserFields(idx, TUserFieldSet{2, 3, 4, 5, 6});
            ++chosen;
        }
    if (chosen != kUserTables.size()) {
        for (int idx = 0; idx < settings().numUserTables(); ++idx)
            std::fprintf(stderr, "found %s\n", qPrintable(settings().getTableNames(idx)));
        state.SkipWithError("the user tables were not found");
        return;
    }
    for (auto _ : state)
        settings().getUserData(session.pedigree.DBPedigreeID(), session.pedigree);
    QStringList lines;
    settings().getSymbolStrings(session.individual->getDBID(PedigreeDB), lines);
    state.counters["linesPerIndividual"] = lines.size();
}
BENCHMARK(BM_GetUserData)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    const TScopedInstance<TPresenter> presenterInPlace(benchPresenter());
    return dbbench::runInTemporaryRoot<QApplication>(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        dbbench::prepareWithReferenceRows,
        QStringLiteral("The individual data form on ")
            + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
        gModule,
        dbbench::userDatabaseBeside);
}
