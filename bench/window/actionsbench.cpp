// The pedigree window's commands on a large family, each step timed apart:
//   BM_Enabling     the enabling update after a command: the window's snapshot (selection,
//                   family, check-point and undo state) turned into the enabled actions, Undo's
//                   caption set;
//   BM_IndividualMenu the individual pop-up menu built for one selected individual and brought
//                   up to date as it opens (its entries enabled, "Information source" checked);
//   BM_CsvLines     ".csv file...": the choices form filled from the databases and answered at
//                   once, then the header and one line per individual: every standard field,
//                   three diseases with their diagnosis details, two tests with their result
//                   details and a user table of five fields.
// The window's family is a seeded generated one of 5,000 individuals held in memory; the CSV
// family is one of the same size (second partners, twins, cousin
// marriages) stored once in an SQLite pedigree database, its user table in the SQLite user
// database beside it (or both on the loopback MariaDB server with --mariadb). Run by hand,
// Release, on one core:
//   taskset -c 0 lineacor-actions-bench [--mariadb=DIR] [--benchmark_filter=...]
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
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "foundation/uFolders.h"
#include "window/forms/uCsvOutputForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kPersons = 5000;
const QString kNumber = QStringLiteral("A5000");
const QString kUserTable = QStringLiteral("ClinicVisits");
const QStringList kDiseases{QStringLiteral("Breast cancer"),
                            QStringLiteral("Ovarian cancer"),
                            QStringLiteral("Colorectal cancer")};
const QStringList kTests{QStringLiteral("BRCA1"), QStringLiteral("MLH1")};

TPedigreeDataModule *gModule = nullptr;

dbbench::TBenchPresenter &benchPresenter()
{
    static dbbench::TBenchPresenter presenter;
    return presenter;
}

/** The family stored, its tests listed and its user table filled, once per program run. */
bool storedOnce()
{
    static const bool stored = [] {
        const TFreshInstance<TManifestations> key;
        const TFreshInstance<TGeneticMarkerBox> markerBox;
        TPedigree family;
        if (!dbbench::storeGeneratedFamily(gModule, family, kPersons, kNumber, 20261214u))
            return false;
        QSqlQuery q(gModule->PedigreeDBConnection.database());
        for (int t = 0; t < kTests.size(); ++t) {
            q.prepare(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (?, ?, ?)"));
            q.addBindValue(9001 + t);
            q.addBindValue(kTests.at(t));
            q.addBindValue(2);
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
        if (!gModule->openNamedConnection(gModule->UserDataConnection, QStringLiteral("UserDB"))) {
            std::fprintf(stderr, "cannot open the user database\n");
            return false;
        }
        if (!dbbench::fillUserTables(gModule->UserDataConnection.database(), family, {kUserTable})) {
            std::fprintf(stderr, "cannot fill the user table\n");
            return false;
        }
        return true;
    }();
    return stored;
}

/**
 * The stored family loaded as the window loads it, with three diseases in its key given to
 * every seventh individual and two test results to every eleventh.
 */
class TFamilySession
{
public:
    TFamilySession()
    {
        if (!storedOnce() || !family.load(kNumber))
            return;
        std::vector<int> diseases;
        for (int d = 0; d < kDiseases.size(); ++d) {
            QString name = kDiseases.at(d);
            diseases.push_back(Manifestations().findByName(name, 255, 0, true, 501 + d, QString()));
        }
        for (int s = 0; s < pedigree.numSymbols(); ++s) {
            TSymbol *symbol = pedigree.getSymbol(s);
            if (s % 7 == 0) {
                int index = -1;
                bool changed = false;
                symbol->addManifestation(
                    diseases.at(s % diseases.size()), 30 + s % 40, -1, 1, 0, index, changed, -1);
            }
            if (s % 11 == 0)
                symbol->addTestResult(true,
                                      0,
                                      0,
                                      1.5,
                                      2,
                                      kTests.at(s % kTests.size()),
                                      QStringLiteral("within range"),
                                      false,
                                      false);
        }
        loaded = pedigree.numSymbols() > 0;
    }
    dbbench::TLoadedFamily family{gModule};
    TPedigree &pedigree = family.pedigree;
    bool loaded = false;
};

void checkAll(QListWidget *list)
{
    for (int i = 0; list && i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
}

void BM_CsvLines(benchmark::State &state)
{
    TFamilySession session;
    if (!session.loaded) {
        state.SkipWithError("the family could not be stored or loaded");
        return;
    }
    TUserDatabase userDatabase(*gModule);
    bool tableFound = false;
    benchPresenter().answer = [&](QDialog &dialog) {
        auto &form = static_cast<TcsvOutputForm &>(dialog);
        QListWidget *fields = form.FieldCheckListBox();
        for (int i = 0; i < fields->count(); ++i) {
            const QString text = fields->item(i)->text();
            if (i < TcsvOutputForm::kStandardFields || kDiseases.contains(text)
                || kTests.contains(text))
                fields->item(i)->setCheckState(Qt::Checked);
        }
        checkAll(form.ResultsFieldsCheckbox());
        checkAll(form.ManifestationsFieldsCheckbox());
        for (int tab = 0; tab < form.additionalPgCtl()->count(); ++tab)
            if (form.additionalPgCtl()->tabText(tab).compare(kUserTable, Qt::CaseInsensitive)
                == 0) {
                checkAll(form.checkList(tab));
                tableFound = true;
            }
        return int(mrOk);
    };
    qsizetype lines = 0;
    qsizetype columns = 0;
    for (auto _ : state) {
        TcsvOutputForm form(gModule, &userDatabase);
        QStringList output;
        form.Execute(output, session.pedigree);
        lines = output.size();
        columns = output.isEmpty() ? 0 : output.first().count(QLatin1Char(',')) + 1;
    }
    if (!tableFound)
        state.SkipWithError("the user table has no tab");
    state.counters["lines"] = double(lines);
    state.counters["headerColumns"] = double(columns);
}
BENCHMARK(BM_CsvLines)->Unit(benchmark::kMillisecond);

/**
 * A pedigree window holding the generated family, made once, without printers. It stays until
 * the program ends, outliving the temporary root its settings would be written back to.
 */
TPedigreeForm *benchWindow()
{
    static QTemporaryDir library;
    static TPedigreeForm *window = [] {
        folders::setLibraryFolder(library.path());
        static const TFreshInstance<TPedigreeForm::TPrinterProbe> noPrinter([] { return false; });
        auto *form = new TPedigreeForm(nullptr, false);
        TPedigree &family = form->PedigreeObject().Pedigree();
        TPedigreeGenerator::fill(family, TPedigreeGenerator::plan(kPersons, 20261214u));
        family.clearSelections();
        family.selectSymbol(family.numSymbols() / 2, false);
        return form;
    }();
    return window;
}

void BM_Enabling(benchmark::State &state)
{
    TPedigreeForm *window = benchWindow();
    for (auto _ : state)
        window->updateActions();
    state.counters["individuals"] = window->PedigreeObject().Pedigree().numSymbols();
}
BENCHMARK(BM_Enabling)->Unit(benchmark::kMillisecond);

void BM_IndividualMenu(benchmark::State &state)
{
    TPedigreeForm *window = benchWindow();
    qsizetype entries = 0;
    for (auto _ : state) {
        QMenu *menu = window->popupMenu(TPedigreeForm::pmIndividual);
        Q_EMIT menu->aboutToShow();
        entries = menu->actions().size();
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_IndividualMenu)->Unit(benchmark::kMillisecond);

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
        QStringLiteral("The pedigree window's commands on ")
            + (mariaDbDir.isEmpty() ? "SQLite" : "MariaDB"),
        gModule,
        dbbench::userDatabaseBeside);
}
