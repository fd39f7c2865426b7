// Opening a stored family through the library's exports, as the launcher does once the library
// is open and the user logged on:
//   BM_ShowFamilyInWindow      showFamily with code 601: the load into the pedigree window, the
//                              window shown modally and painted once, then closed (the lock
//                              released, the settings written back);
//   BM_ShowFamilyWithoutWindow showFamily with code 6601: the load and the PNG of the drawing,
//                              no window.
// The families are seeded generated ones of 1,000 and 5,000 individuals (second partners,
// twins, cousin marriages) stored whole in an SQLite pedigree database (or on the loopback
// MariaDB server with --mariadb) before the library opens; one untimed show without the window
// lays each out and stores its positions, so every timed run opens a placed family. Only
// entry points the launcher uses are called; the bench's presenter answers the window's modal
// show by painting and closing it, and counts any message the runs put up.
// Run by hand, Release, on one core:
//   taskset -c 0 lineacor-open-bench [--mariadb=DIR] [--benchmark_filter=...]
// (DIR is a server tests/support/mariadb-test-server.sh started, with an empty database.)

#include "TDatabaseBench.h"
#include "TGeneratedFamilyBench.h"
#include "TUserDatabaseBench.h"
#include "admin/uUserDetails.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "window/forms/uStirpexExports.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kSizes[] = {1000, 5000};

QString numberFor(int persons)
{
    return QStringLiteral("W%1").arg(persons);
}

/**
 * Answers the window's modal show by painting the window once and closing it, as soon as the
 * event loop runs; any other form is cancelled and every message answered OK, each counted.
 */
class TOpenBenchPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        ++messages;
        if (lastMessage.isEmpty())
            lastMessage = request.title + QStringLiteral(": ") + request.instruction;
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override
    {
        ++messages;
        return std::nullopt;
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &dialog) override
    {
        if (dialog.objectName() != QLatin1String("TPedigreeForm")) {
            ++messages;
            if (lastMessage.isEmpty())
                lastMessage = QStringLiteral("form ")
                              + QString::fromLatin1(dialog.metaObject()->className());
            return mrCancel;
        }
        QTimer::singleShot(0, [this] { closeWhenShown(); });
        return dialog.exec();
    }

    int messages = 0;
    int windowsShown = 0;
    QString lastMessage;

private:
    // The shown pedigree window painted and closed; until it shows, tried again at the next turn
    // of the event loop.
    void closeWhenShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("TPedigreeForm")) {
                widget->repaint();
                widget->close();
                ++windowsShown;
                return;
            }
        }
        QTimer::singleShot(0, [this] { closeWhenShown(); });
    }
};

TOpenBenchPresenter &benchPresenter()
{
    static TOpenBenchPresenter presenter;
    return presenter;
}

void showStored(int code, int persons, const QString &info)
{
    int32_t type = code;
    const std::string number = numberFor(persons).toStdString();
    const QByteArray extra = info.toLocal8Bit();
    ::showFamily(&type, number.c_str(), "", "", extra.constData(), nullptr);
}

// Messages or forms a run put up make the figures worthless: told, and the benchmark skipped.
bool quietSince(benchmark::State &state, int messagesBefore)
{
    if (benchPresenter().messages == messagesBefore)
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(benchPresenter().lastMessage));
    state.SkipWithError("the show put up a message or a form");
    return false;
}

void BM_ShowFamilyInWindow(benchmark::State &state)
{
    const int persons = int(state.range(0));
    TOpenBenchPresenter &presenter = benchPresenter();
    const int messagesBefore = presenter.messages;
    const int shownBefore = presenter.windowsShown;
    int runs = 0;
    for (auto _ : state) {
        showStored(601, persons, QString());
        ++runs;
    }
    if (quietSince(state, messagesBefore) && presenter.windowsShown - shownBefore != runs)
        state.SkipWithError("the window was not shown at each run");
    state.counters["individuals"] = persons;
}
BENCHMARK(BM_ShowFamilyInWindow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ShowFamilyWithoutWindow(benchmark::State &state)
{
    const int persons = int(state.range(0));
    const QString png = folders::folderRoot() + QStringLiteral("/open%1.png").arg(persons);
    const int messagesBefore = benchPresenter().messages;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(png);
        state.ResumeTiming();
        showStored(6601, persons, png);
        state.PauseTiming();
        const bool written = QFile(png).size() > 0;
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("the PNG was not written");
            break;
        }
    }
    quietSince(state, messagesBefore);
    state.counters["individuals"] = persons;
    state.counters["pngKB"] = double(QFile(png).size()) / 1024.0;
}
BENCHMARK(BM_ShowFamilyWithoutWindow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The database made ready (on the server) and the generated families stored whole, through a
// data module of the bench's own that is gone before the library opens; false after a message.
bool storeFamilies(bool onServer)
{
    TPedigreeDataModule module;
    if (!module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB"))) {
        std::fprintf(stderr, "cannot open the pedigree database\n");
        return false;
    }
    if (onServer) {
        QSqlDatabase db = module.PedigreeDBConnection.database();
        if (!dbbench::prepareWithReferenceRows(db))
            return false;
    }
    for (int persons : kSizes)
        if (!dbbench::storeGeneratedFamily(&module, persons, numberFor(persons)))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TScopedInstance<TPresenter> presenterInPlace(benchPresenter());
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    folders::setFolderRoot(root.path());
    TViewAttributes settings(nullptr);
    settings.setDBVersion(QStringLiteral("1.42"));
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    const TFreshInstance<TDBConnections> connections;

    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    const QString connection =
        dbbench::benchConnection(mariaDbDir,
                                 root.filePath(QStringLiteral("PedigreeDatabase.mdb")),
                                 dbbench::prepareWithReferenceRows);
    if (connection.isEmpty()
        || !dbbench::useConnectionAsAdministrator(root.filePath(QStringLiteral("Stirpex.cst")),
                                                  connection,
                                                  dbbench::userDatabaseBeside(root.path(),
                                                                              connection))
        || !storeFamilies(!mariaDbDir.isEmpty()))
        return 1;

    std::string reply = "/opt/lineacor/Famyra" + std::string(508, ' ');
    TStirpexRoutine none = nullptr;
    if (!openDll(0, reply.data(), &none, &none)) {
        std::fprintf(stderr, "cannot open the library\n");
        return 1;
    }
    // Opening the library starts a new user: the one the launcher would have logged on.
    dbbench::logOnAdministrator();
    // Each family laid out and its positions stored once, outside the time.
    for (int persons : kSizes)
        showStored(6601, persons, root.filePath(QStringLiteral("placed.png")));
    int result = 0;
    if (benchPresenter().messages != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(benchPresenter().lastMessage));
        result = 1;
    } else {
        std::printf("Opening stored families through the library on %s\n",
                    mariaDbDir.isEmpty() ? "SQLite" : "MariaDB");
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    closedll();
    UserDetails().fillFromLogOn(TUserRow{});
    return result;
}
