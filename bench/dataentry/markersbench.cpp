// The markers page of the individual data form: BM_PasteMarkers times one paste of 1,000 lines
// (a marker name, a remark and two alleles each) for an individual without records of them,
// from the click on "Paste..." (the positions answered "1,3,4") to the records stored in one
// transaction, the grid open on them and the markers list rebuilt (the goal: under 1 s). The
// markers are defined on chromosome 5 of the benchmark's pedigree database, beside the fixture
// families; the individual is the fixture's 10012. Part of lineacor-dataentry-bench.

#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uMarkersPage.h"
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 1000;
const QString kIndividual = QStringLiteral("10012");
const QString kChromosome = QStringLiteral("5");

/** Answers the paste's positions; every other request as Cancel. */
class TPastePresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrCancel; }
    std::optional<QString> input(const TInputRequest &) override { return QStringLiteral("1,3,4"); }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

bool defineMarkers(TPedigreeDataModule &module)
{
    QSqlDatabase db = module.PedigreeDBConnection.database();
    QSqlQuery count(db);
    if (count.exec(QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers WHERE Chromosome='5'"))
        && count.next() && count.value(0).toInt() == kLines)
        return true;
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO GeneticMarkers (MarkerID, MarkerName, Chromosome, "
                                  "Rank, NumAlleles) VALUES (?, ?, ?, ?, 20)"));
    for (int i = 0; i < kLines; ++i) {
        insert.addBindValue(200000 + i);
        insert.addBindValue(QStringLiteral("D5S%1").arg(i, 4, 10, QLatin1Char('0')));
        insert.addBindValue(kChromosome);
        insert.addBindValue(i + 1);
        if (!insert.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

QString pastedText()
{
    QString text;
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("D5S%1\tgenotyped\t%2\t%3\r\n")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(i % 17 + 1)
                    .arg(i % 11 + 1);
    return text;
}

void BM_PasteMarkers(benchmark::State &state)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !defineMarkers(*module)) {
        state.SkipWithError("the markers could not be defined");
        return;
    }
    TPastePresenter presenter;
    const TScopedInstance<TPresenter> presenterInPlace(presenter);
    QObject owner;
    TPedigreeDBSource source(&owner, module);
    TMarkersPage page;
    page.setSource(&source);
    QGuiApplication::clipboard()->setText(pastedText());
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QSqlQuery(module->PedigreeDBConnection.database())
            .exec(QStringLiteral("DELETE FROM IndAlleles WHERE IndividualID=") + kIndividual);
        page.showIndividual(kIndividual, false, false);
        page.chooseEntry(kChromosome);
        state.ResumeTiming();
        page.paste();
        state.PauseTiming();
        stored = page.model()->rowCount();
        state.ResumeTiming();
    }
    state.counters["records"] = stored;
    if (stored != kLines)
        state.SkipWithError("the paste did not store every line");
}
BENCHMARK(BM_PasteMarkers)->Unit(benchmark::kMillisecond);

} // namespace
