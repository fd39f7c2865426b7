// The questionnaire of a new family at its largest: every count at its top (20 daughters, 15 of
// each other kind), half-siblings on the father's side, every relative given a birth date, a
// death date for one in four, two diagnoses with their ages and a comment. Timed: laying the
// grid out and Generate drawing into a new pedigree (goal: under 50 ms); filling the rows in is
// not.

#include "foundation/uClock.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "sources/uQuestionnaireGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TQuestionnaireCounts largestCounts()
{
    TQuestionnaireCounts counts;
    counts.surname = QStringLiteral("Smith");
    counts.firstNames = QStringLiteral("Ann");
    counts.birth = QStringLiteral("03/04/1970");
    counts.sex = QStringLiteral("Female");
    counts.daughters = 20;
    counts.sons = 15;
    counts.sisters = 15;
    counts.brothers = 15;
    counts.halfSisters = 15;
    counts.halfBrothers = 15;
    counts.mothersSiblings = 15;
    counts.fathersSiblings = 15;
    counts.fathersChildren = true;
    return counts;
}

/** Every row completed as the record form leaves it. */
void fillRows(TQuestionnaireGrid &grid)
{
    for (int row = 2; row < grid.rowCount(); ++row) {
        grid.setCell(row, qcFirstNames, QStringLiteral("Name%1").arg(row));
        grid.setCell(row, qcBirth, QStringLiteral("?/?/%1").arg(1900 + row % 100));
        grid.certaintiesOf(row).first = {dcDay, dcMonth};
        if (row % 4 == 0) {
            grid.setCell(row, qcAlive, QStringLiteral("No"));
            grid.setCell(row, qcDeath, QStringLiteral("12/05/2010"));
        }
        grid.setCell(row, qcManifestation, QStringLiteral("Breast cancer; Ovarian cancer"));
        grid.setCell(row, qcAge, QStringLiteral("45&52&60"));
        grid.setCell(row, qcComment, QStringLiteral("Seen in clinic\nSister of the consultand"));
    }
}

void BM_QuestionnaireLargestGrid(benchmark::State &state)
{
    TDateFormatGuard format(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    TFixedClock clock(QDate(2026, 6, 1));
    const TQuestionnaireCounts counts = largestCounts();
    TQuestionnaireGrid grid;
    int individuals = 0;
    for (auto _ : state) {
        layOutQuestionnaire(grid, counts);
        state.PauseTiming();
        fillRows(grid);
        Manifestations().clearAll();
        auto pedigree = std::make_unique<TPedigree>();
        state.ResumeTiming();
        if (!generateQuestionnaireDrawing(grid, *pedigree, counts.surname)) {
            state.SkipWithError("the grid was refused");
            break;
        }
        individuals = pedigree->numSymbols();
        state.PauseTiming();
        pedigree.reset();
        state.ResumeTiming();
    }
    state.counters["individuals"] = individuals;
    Manifestations().clearAll();
}

} // namespace

BENCHMARK(BM_QuestionnaireLargestGrid)->Unit(benchmark::kMillisecond);
