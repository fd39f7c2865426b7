// The online BOADICEA model on the generated family: from the start of its calculation (the
// parents' ages, the shared preparation, the affected lines) to "OnlineBoadicea.ped" written,
// in both file formats, and the copied results of the page realigned. No browser is asked and
// nothing is read from the clipboard.

#include "TRiskBenchFamily.h"
#include "foundation/uAttributes.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "risk/uBoadiceaFiles.h"
#include "risk/uRiskPreparation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class TBenchHooks final : public IRiskPreparationHooks
{
public:
    explicit TBenchHooks(TPedigree &pedigree)
        : fPedigree(pedigree)
    {}
    void setAffectionValues(const QString &, eSexes, std::array<int, 50> &values, int idx) override
    {
        boadiceaAffectionValues(idx < fPedigree.numSymbols() ? fPedigree.getSymbol(idx) : nullptr,
                                values);
    }

private:
    TPedigree &fPedigree;
};

/** The user answering OK at once to every message; the messages are counted. */
class TAnsweringPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override
    {
        ++messages;
        return mrOk;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return {}; }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }

    int messages = 0;
};

void BM_BoadiceaPedigreeFile(benchmark::State &state)
{
    TAnsweringPresenter user;
    TScopedInstance<TPresenter> userInPlace{user};
    riskbench::TRiskBenchFamily family;
    riskbench::buildRiskBenchFamily(family);
    settings().setDCISTreatment(dtAdd10);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(kBoadiceaPedigreeFile);
    TBoadiceaFileOptions options;
    options.format2 = state.range(0) == 2;
    options.dcisTreatment = dtAdd10;
    options.isAshkenazi = [](int ethnicity) { return ethnicity == riskbench::kAshkenaziEthnicity; };
    TBenchHooks hooks(family.pedigree);
    qint64 rows = 0;
    bool parentsChecked = true;
    for (auto _ : state) {
        // The generated ages are drawn without regard to the parents' own: a failed check is
        // timed all the same (its message answered at once) and the file still written.
        parentsChecked = checkParentsAges(family.pedigree);
        TRiskPreparedFamily prepared;
        prepared.outputForMendel = true;
        applyBoadiceaTags(prepared);
        bool affected = false;
        if (!prepareRiskFamily(family.pedigree, family.consultand, affected, prepared, hooks)) {
            state.SkipWithError("the preparation refused the consultand");
            return;
        }
        std::vector<TAffectedRecs> records;
        const QStringList lines =
            boadiceaAffectedLines(family.pedigree, family.consultand, dtAdd10, records);
        benchmark::DoNotOptimize(lines.size());
        QStringList names;
        QString age;
        const QString text = boadiceaPedigreeText(family.pedigree, prepared, options, names, age);
        if (!writeBoadiceaPedigreeFile(fileName, text)) {
            state.SkipWithError("the file could not be written");
            return;
        }
        rows = names.size();
    }
    state.counters["messages"] = double(user.messages) / double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["parentsChecked"] = parentsChecked ? 1 : 0;
}
BENCHMARK(BM_BoadiceaPedigreeFile)
    ->ArgName("format")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

/** A copied results page whose table has `rows` lines. */
QString copiedResults(int rows)
{
    QString text = QStringLiteral("BOADICEA risk estimation\r\nBOADICEA Computed results\r\n"
                                  "Genetic status\r\n"
                                  "Carrier probabilities 0.9512 0.0301 0.0187\r\n"
                                  "no pathology 0.9512 0.0301 0.0187\r\n"
                                  "with pathology 0.9611 0.0226 0.0163\r\n"
                                  "Cancer risks\r\n(navigation)\r\n(printable)\r\n"
                                  "Age      Breast cancer risk     Ovarian cancer risk\r\n"
                                  "         (%)                    (%)\r\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("%1 0.62  1.20 0.31\r\n").arg(20 + i % 60);
    text += QStringLiteral("\r\nCopyright\r\n");
    return text;
}

void BM_BoadiceaRealign(benchmark::State &state)
{
    const QString text = copiedResults(int(state.range(0)));
    qsizetype lines = 0;
    for (auto _ : state) {
        const TBoadiceaResults read = realignBoadiceaResults(text);
        lines = read.lines.size();
        benchmark::DoNotOptimize(read.lastRealigned.size());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BoadiceaRealign)->ArgName("lines")->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
