// The find-pedigree dialog's searches on a large pedigree database, for a user who is no
// administrator (an editor in two of the four groups), each timed in the dialog shown offscreen
// from the click on "Locate pedigree(s)" to the rows read, titled, sized and drawn in the grid
// and the count shown:
//   BM_Search/SurnamePrefix  three letters of a surname as typical as any (the goal: under 100 ms)
//   BM_Search/NumberPrefix   the families whose number begins "123"
//   BM_Search/BirthDate      the individuals born within 31 days of a date
//   BM_Search/Diagnosis      the individuals with one diagnosis
//   BM_Search/AllFamilies    every family
//   BM_SortAllFamilies       a title click on the list of every family, the layout again
//   BM_Open                  Open on a listed family: its row read again and the decision
// and the search wizard's searches, each timed from its "Run query" through "&Advanced search..."
// to the rows and the count shown in the dialog (the goals in brackets):
//   BM_Wizard/OneDiagnosis   at least 2 females with the commonest disease before 50 (1 s)
//   BM_Wizard/TwoDiagnoses   a family with each of the two commonest diseases (2 s)
//   BM_Wizard/NameLike       family names holding a typical surname start (500 ms)
//   BM_Wizard/DateRange      families made within one year (500 ms)
//   BM_Wizard/TwoGroups      families in either of two groups (500 ms)
//   BM_Wizard/SelectAll      "Select all pedigrees" (600 ms)
// The database holds 100,000 seeded families of about ten individuals (TFindBenchFamilies.h),
// stored before the timing, on SQLite (cached in the build folder by size and seed) or on the
// loopback MariaDB server with --mariadb. Run by hand, Release, on one core:
//   taskset -c 2 lineacor-find-bench [--mariadb=DIR] [--families=N] [--seed=S]
//                                    [--benchmark_filter=...]
// (DIR is a server tests/support/mariadb-test-server.sh started, with an empty database.)
//
// A database to try the dialog by hand:
//   lineacor-find-bench --seed-only <families> <folder> [--seed=S]
// writes <folder>/Lineacor/PedigreeDatabase.mdb (and userPedigreeData.mdb), the embedded
// databases the program opens by default in the common data folder it takes from
// LINEACOR_COMMON_DATA=<folder>; log on as the first administrator.

#include "TDatabaseBench.h"
#include "TFindBenchFamilies.h"
#include "admin/uUserDetails.h"
#include "database/uDatabaseSchema.h"
#include "database/uNewInstallation.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "dataentry/forms/uFindPedigreeForm.h"
#include "dataentry/uAdvancedSearch.h"
#include "dataentry/uFindPedigreeSearch.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uUserRow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

TPedigreeDataModule *gModule = nullptr;
findbench::TFamiliesPlan gPlan;

// ---- the searches ----

enum class eSearch { seSurname, seNumber, seBirthDate, seDiagnosis, seAll };

/** The searching user logged on and the find dialog over the pedigree database, shown offscreen. */
class TFindSession
{
public:
    TFindSession()
    {
        TUserRow user;
        user.userID = QString::fromLatin1(findbench::kSearchingUser);
        user.fullName = user.userID;
        user.permissions.include(TUserDetails::kEditor);
        user.groupMembership = bitset::fromMask(findbench::kSearchingUserGroups);
        user.isValid = true;
        UserDetails().fillFromLogOn(user);
        form.setSource(&source);
        form.FormShow();
        form.show();
        findButton = form.findChild<QPushButton *>(QStringLiteral("FindBtn"));
        count = form.findChild<QLabel *>(QStringLiteral("NumPedsLbl"));
        grid = form.findChild<QTableView *>(QStringLiteral("PedigreeGrid"));
    }
    ~TFindSession() { form.hide(); }

    /** The dialog's boxes as the search asks, the others as FormShow leaves them. */
    bool fill(eSearch which)
    {
        auto *number = form.findChild<QComboBox *>(QStringLiteral("PedNumCB"));
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("NameEB"));
        auto *birth = form.findChild<QDateEdit *>(QStringLiteral("DOBEB"));
        auto *tolerance = form.findChild<QSpinBox *>(QStringLiteral("toleranceSE"));
        auto *disease = form.findChild<QComboBox *>(QStringLiteral("DiseaseCB"));
        if (!findButton || !count || !grid || !number || !name || !birth || !tolerance || !disease)
            return false;
        switch (which) {
        case eSearch::seSurname:
            // Typed in small letters: the search takes no regard of case.
            name->setText(findbench::typicalSurnamePrefix().toLower());
            break;
        case eSearch::seNumber:
            number->setCurrentText(QStringLiteral("123"));
            break;
        case eSearch::seBirthDate:
            birth->setDate(QDate(1975, 6, 15));
            tolerance->setValue(31);
            break;
        case eSearch::seDiagnosis:
            disease->setCurrentIndex(disease->findData(6));
            return disease->currentIndex() >= 0;
        case eSearch::seAll:
            break;
        }
        return true;
    }

    /**
     * One search shown, as "Locate pedigree(s)" shows it: the statement built and put on the
     * clipboard, its rows read into the grid (those of groups the user may not read left out),
     * titled and sized by their layout, the count in its label; then the grid and the label
     * drawn. False when nothing was counted (the search failed).
     */
    bool showFindResults()
    {
        findButton->click();
        grid->viewport()->repaint();
        count->repaint();
        return !count->text().isEmpty();
    }
    int rows() const { return form.results().rowCount(); }
    QString error() const { return form.results().lastError().text(); }

    QObject owner;
    TPedigreeDBSource source{&owner, gModule};
    TFindPedigreeForm form{nullptr};
    QPushButton *findButton = nullptr;
    QLabel *count = nullptr;
    QTableView *grid = nullptr;
};

void BM_Search(benchmark::State &state, eSearch which)
{
    TFindSession session;
    if (!session.fill(which)) {
        state.SkipWithError("the find dialog lacks a box or the disease");
        return;
    }
    for (auto _ : state) {
        if (!session.showFindResults()) {
            state.SkipWithError(qPrintable(session.error()));
            return;
        }
    }
    state.counters["rows"] = session.rows();
}
BENCHMARK_CAPTURE(BM_Search, SurnamePrefix, eSearch::seSurname)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, NumberPrefix, eSearch::seNumber)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, BirthDate, eSearch::seBirthDate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Diagnosis, eSearch::seDiagnosis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, AllFamilies, eSearch::seAll)->Unit(benchmark::kMillisecond);

void BM_SortAllFamilies(benchmark::State &state)
{
    TFindSession session;
    if (!session.fill(eSearch::seAll) || !session.showFindResults()) {
        state.SkipWithError(qPrintable(session.error()));
        return;
    }
    // By name, then by number: each click reorders the rows the other left.
    int click = 0;
    for (auto _ : state) {
        session.form.PedigreeGridTitleClick(click++ % 2 == 0 ? 1 : 0);
        session.grid->viewport()->repaint();
    }
    state.counters["rows"] = session.rows();
}
BENCHMARK(BM_SortAllFamilies)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State &state)
{
    TFindSession session;
    if (!session.fill(eSearch::seSurname) || !session.showFindResults() || session.rows() == 0) {
        state.SkipWithError("the surname search listed nothing");
        return;
    }
    const QString number = session.form.results()
                               .value(session.rows() / 2, QStringLiteral("UserPedigreeID"))
                               .toString();
    TFindOpenDecision decision;
    for (auto _ : state) {
        QSqlError error;
        const std::optional<TFindOpenRow> row =
            readFindOpenRow(gModule->PedigreeDBConnection, number, true, &error);
        if (!row) {
            state.SkipWithError(qPrintable(error.text()));
            return;
        }
        decision =
            decideFindOpen(session.source, *row, false, true, QDateTime::currentDateTimeUtc());
    }
    state.counters["refused"] = decision.refused;
    state.counters["readOnly"] = decision.readOnly;
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// ---- the search wizard's searches ----

enum class eWizardSearch {
    wsOneDiagnosis,
    wsTwoDiagnoses,
    wsNameLike,
    wsDateRange,
    wsTwoGroups,
    wsSelectAll
};

/** The search wizard's pages filled in as the user would for a search. */
TSearchPages wizardPages(eWizardSearch which, int &kind)
{
    TSearchPages pages;
    kind = 2;
    switch (which) {
    case eWizardSearch::wsOneDiagnosis:
        kind = 0;
        pages.one.sex = 2;
        pages.one.ageType = 1;
        pages.one.age = QStringLiteral("50");
        pages.one.number = QStringLiteral("2");
        pages.one.diagnosis = findbench::diseaseName(1);
        break;
    case eWizardSearch::wsTwoDiagnoses:
        kind = 1;
        pages.twoA.ageType = 0;
        pages.twoA.number = QStringLiteral("1");
        pages.twoA.diagnosis = findbench::diseaseName(1);
        pages.twoB.ageType = 0;
        pages.twoB.number = QStringLiteral("1");
        pages.twoB.diagnosis = findbench::diseaseName(2);
        break;
    case eWizardSearch::wsNameLike:
        pages.pedigree.field = 1;
        pages.pedigree.contents = 4;
        pages.pedigree.text1 = findbench::typicalSurnamePrefix();
        break;
    case eWizardSearch::wsDateRange:
        pages.pedigree.field = 2;
        pages.pedigree.contents = 1;
        pages.pedigree.date1 = QDate(2010, 1, 1);
        pages.pedigree.date2 = QDate(2010, 12, 31);
        break;
    case eWizardSearch::wsTwoGroups:
        pages.pedigree.field = 8;
        pages.pedigree.groups = {0, 2};
        break;
    case eWizardSearch::wsSelectAll:
        kind = -1;
        break;
    }
    return pages;
}

/**
 * The wizard as the dialog runs it, its pages filled in: its statement is built when the dialog
 * asks for it, after "Run query", as the wizard builds it.
 */
class TBenchWizard final : public ISearchWizard
{
public:
    TBenchWizard(QWidget *owner, eWizardSearch which)
        : fForm(owner)
        , fPages(wizardPages(which, fKind))
    {
        fForm.setObjectName(QStringLiteral("TAdvancedSearchForm"));
    }
    QDialog &form() override { return fForm; }
    QStringList AFQuery() const override
    {
        build();
        return fStatement.lines;
    }
    QStringList Params() const override
    {
        build();
        return fStatement.params;
    }

private:
    void build() const
    {
        if (fBuilt)
            return;
        fBuilt = true;
        if (fKind < 0) {
            fStatement.lines = selectAllPedigreesStatement(asfSearch);
            return;
        }
        TStatementTarget target;
        target.form = statementFormOf(gModule->PedigreeDBConnection);
        // The generator stores dates year first.
        target.storedDateOrder = dtStandard;
        fStatement = buildQuery(fKind, fPages, asfSearch, target).statement;
    }

    QDialog fForm;
    int fKind = 0;
    TSearchPages fPages;
    mutable bool fBuilt = false;
    mutable TBuiltStatement fStatement;
};

/** Answers the dialog's first-use message with "Continue" and the wizard with "Run query". */
class TWizardPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrCustomFirst; }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrOk; }
};

void BM_Wizard(benchmark::State &state, eWizardSearch which)
{
    TWizardPresenter answers;
    const TScopedInstance<TPresenter> answersInPlace(answers);
    TFindSearchWizardFactory factory{[which](QWidget *owner) -> std::unique_ptr<IFindSearchWizard> {
        return std::make_unique<TBenchWizard>(owner, which);
    }};
    const TScopedInstance<TFindSearchWizardFactory> factoryInPlace(factory);
    TFindSession session;
    auto *advanced = session.form.findChild<QPushButton *>(QStringLiteral("AdvancedBtn"));
    if (!advanced || !session.count || !session.grid) {
        state.SkipWithError("the find dialog lacks its advanced search");
        return;
    }
    advanced->setEnabled(true);
    for (auto _ : state) {
        advanced->click();
        session.grid->viewport()->repaint();
        session.count->repaint();
        if (session.count->text().isEmpty()) {
            state.SkipWithError(qPrintable(session.error()));
            return;
        }
    }
    state.counters["rows"] = session.rows();
}
BENCHMARK_CAPTURE(BM_Wizard, OneDiagnosis, eWizardSearch::wsOneDiagnosis)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wizard, TwoDiagnoses, eWizardSearch::wsTwoDiagnoses)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wizard, NameLike, eWizardSearch::wsNameLike)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wizard, DateRange, eWizardSearch::wsDateRange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wizard, TwoGroups, eWizardSearch::wsTwoGroups)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Wizard, SelectAll, eWizardSearch::wsSelectAll)->Unit(benchmark::kMillisecond);

// ---- the database ----

/** The SQLite file of the plan's families kept between runs, by size, seed, rows and schema. */
QString cachedDatabase(const findbench::TFamiliesPlan &plan)
{
    return QStringLiteral(LINEACOR_FIND_BENCH_CACHE "/families-%1-seed-%2-rows-%3-schema-%4.mdb")
        .arg(plan.families)
        .arg(plan.seed)
        .arg(findbench::kRowsVersion)
        .arg(QString::fromLatin1(kNewDatabaseVersion));
}

/** Generates the plan's families on a database whose tables exist; false after a message. */
bool generate(QSqlDatabase &db)
{
    QElapsedTimer clock;
    clock.start();
    findbench::TFamiliesWritten written;
    QString error;
    if (!findbench::writeFamilies(db, gPlan, &written, &error)) {
        std::fprintf(stderr, "cannot store the families: %s\n", qPrintable(error));
        return false;
    }
    std::printf("stored %d families, %d individuals, %d diagnoses, %d test results (seed %u) in "
                "%.1f s\n",
                written.families,
                written.individuals,
                written.diagnoses,
                written.testResults,
                gPlan.seed,
                double(clock.elapsed()) / 1000.0);
    return true;
}

/** Replaces the file of an open SQLite connection by a copy of `from`; false after a message. */
bool copyOpenFile(QSqlDatabase &db, const QString &from, const QString &to)
{
    db.close();
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        return false;
    }
    return db.open();
}

/** Runs a statement; false after a message. */
bool runStatement(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

/**
 * The tables and first rows of a new pedigree database, the plan's families, then the indexes,
 * which an engine builds faster over rows than row by row: in the end the schema as new
 * databases have it. False after a message.
 */
bool makeTablesAndFamilies(QSqlDatabase &db)
{
    const std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDatabase(db);
    if (!dialect) {
        std::fprintf(stderr, "no tables can be made through %s\n", qPrintable(db.driverName()));
        return false;
    }
    QStringList indexes;
    for (const QString &sql : createStatements(*dialect, eSchemaDatabase::sdPedigree)) {
        if (sql.startsWith(QLatin1String("CREATE INDEX"))
            || sql.startsWith(QLatin1String("CREATE UNIQUE INDEX")))
            indexes << sql;
        else if (!runStatement(db, sql))
            return false;
    }
    QString error;
    if (!writeSeedRows(db, eSchemaDatabase::sdPedigree, &error)) {
        std::fprintf(stderr, "cannot write the first rows: %s\n", qPrintable(error));
        return false;
    }
    if (!generate(db))
        return false;
    QElapsedTimer clock;
    clock.start();
    for (const QString &sql : indexes)
        if (!runStatement(db, sql))
            return false;
    std::printf("indexed them in %.1f s\n", double(clock.elapsed()) / 1000.0);
    return true;
}

/**
 * The pedigree database of the plan: on SQLite a copy of the cached file, which is made first
 * when there is none; on the server the tables and the families stored.
 */
bool prepareFamilies(QSqlDatabase &db)
{
    const bool embedded = db.driverName() == QLatin1String("QSQLITE");
    const QString cached = cachedDatabase(gPlan);
    if (embedded && QFileInfo::exists(cached)) {
        std::printf("the families from %s\n", qPrintable(cached));
        return copyOpenFile(db, cached, db.databaseName());
    }
    if (!makeTablesAndFamilies(db))
        return false;
    if (!embedded)
        return true;
    // Kept whole or not at all: a copy under another name first.
    const QString part = cached + QStringLiteral(".part");
    if (!QDir().mkpath(QFileInfo(cached).path()) || !copyOpenFile(db, db.databaseName(), part)
        || !QFile::rename(part, cached))
        std::fprintf(stderr, "the families are not kept for the next run\n");
    return db.isOpen() || db.open();
}

// ---- the command line ----

QtMessageHandler gFormerHandler = nullptr;

/** Messages as before, but for the offscreen platform's note on every window it shows. */
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    gFormerHandler(type, context, text);
}

/** The value of "--name=value", removed from the arguments; empty without one. */
QString takeOption(int &argc, char **argv, const char *name)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], prefix.constData(), uint(prefix.size())) != 0)
            continue;
        const QString value = QString::fromLocal8Bit(argv[i] + prefix.size());
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return QString();
}

/** A whole number above 0 from an option's text; false after a message when it is none. */
bool positive(const QString &text, const char *what, qint64 max, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    if (ok && value > 0 && value <= max)
        return true;
    std::fprintf(
        stderr, "%s: \"%s\" is no whole number from 1 to %lld\n", what, qPrintable(text), max);
    return false;
}

/**
 * Writes the embedded databases of a new installation in the common data folder that
 * LINEACOR_COMMON_DATA=`root` gives ("Lineacor/" in it), with the plan's families in the
 * pedigree database; 1 after a message when they exist already or cannot be made.
 */
int seedOnly(const QString &root)
{
    qputenv("LINEACOR_COMMON_DATA", QFile::encodeName(QFileInfo(root).absoluteFilePath()));
    const QString folder = folders::commonDataFolder();
    const QString pedigreeFile = folder + QStringLiteral("PedigreeDatabase.mdb");
    const QString userFile = folder + QStringLiteral("userPedigreeData.mdb");
    if (QFileInfo::exists(pedigreeFile)) {
        std::fprintf(stderr, "%s exists already: nothing written\n", qPrintable(pedigreeFile));
        return 1;
    }
    QString error;
    if (!QDir().mkpath(folder) || !createNewInstallation(pedigreeFile, userFile, &error)) {
        std::fprintf(
            stderr, "cannot make the databases in %s: %s\n", qPrintable(folder), qPrintable(error));
        return 1;
    }
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seeding"));
        db.setDatabaseName(pedigreeFile);
        ok = db.open() && generate(db);
        if (!db.isOpen())
            std::fprintf(stderr,
                         "cannot open %s: %s\n",
                         qPrintable(pedigreeFile),
                         qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seeding"));
    if (!ok) {
        QFile::remove(pedigreeFile);
        return 1;
    }
    std::printf("written %s\nstart the program with LINEACOR_COMMON_DATA=%s\n",
                qPrintable(pedigreeFile),
                qPrintable(QFileInfo(root).absoluteFilePath()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString seed = takeOption(argc, argv, "seed");
    const QString families = takeOption(argc, argv, "families");
    qint64 value = 0;
    if (!seed.isEmpty()) {
        if (!positive(seed, "--seed", 0xFFFFFFFFLL, value))
            return 2;
        gPlan.seed = std::uint32_t(value);
    }
    if (!families.isEmpty()) {
        if (!positive(families, "--families", 10000000, value))
            return 2;
        gPlan.families = int(value);
    }
    if (argc > 1 && qstrcmp(argv[1], "--seed-only") == 0) {
        if (argc != 4 || !positive(QString::fromLocal8Bit(argv[2]), "families", 10000000, value)) {
            std::fprintf(stderr, "usage: %s --seed-only <families> <folder> [--seed=S]\n", argv[0]);
            return 2;
        }
        gPlan.families = int(value);
        QCoreApplication app(argc, argv);
        return seedOnly(QString::fromLocal8Bit(argv[3]));
    }

    gFormerHandler = qInstallMessageHandler(withoutSizeHintNotes);
    const QString mariaDbDir = dbbench::mariaDbDirArgument(argc, argv);
    return dbbench::runInTemporaryRoot<QApplication>(
        argc,
        argv,
        mariaDbDir,
        QStringLiteral("1.42"),
        prepareFamilies,
        QStringLiteral("The find-pedigree searches on %1: %2 families (seed %3), as an editor in "
                       "two of four groups")
            .arg(mariaDbDir.isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("MariaDB"))
            .arg(gPlan.families)
            .arg(gPlan.seed),
        gModule);
}
