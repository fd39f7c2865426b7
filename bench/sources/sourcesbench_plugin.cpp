// The plug-in source on a seeded reply of 5,000 individuals (parents, spouses who marry in, two
// diagnoses each on average): the reply made into the family in memory (goal: under 100 ms),
// and the whole load through the sample plug-in from getPedigree to its result, storing every
// row (goal into SQLite: under 1 s), and the same reply again as an update of the stored family.

#include "TClinicFamily.h"
#include "TSourcesBench.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uSettingsFiles.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "sources/QZExtPlugin.h"
#include "sources/uExtDllInterface.h"
#include "sources/uExtPluginReply.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/** The strings of a reply of one family of `persons` individuals, as a plug-in writes them. */
QStringList generatedReply(int persons, std::uint32_t seed)
{
    const std::vector<sourcesbench::TClinicPerson> family =
        sourcesbench::generatedClinicFamily(persons, seed);
    QStringList reply = {QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("0"),
                         QStringLiteral("GEN-%1").arg(seed),
                         QString::number(family.size()),
                         QString::number(QZEXT_ROW_VALUES),
                         QStringLiteral("yyyymmdd"),
                         QStringLiteral("F")};
    static constexpr int kDiagnosisSlots[][2] = {
        {QZEXT_POS_DIAGNOSIS, QZEXT_POS_AGE_AT_DIAGNOSIS},
        {QZEXT_POS_DIAGNOSIS_2, QZEXT_POS_DIAGNOSIS_2 + 1},
        {QZEXT_POS_DIAGNOSIS_3, QZEXT_POS_DIAGNOSIS_3 + 1},
        {QZEXT_POS_DIAGNOSIS_4, QZEXT_POS_DIAGNOSIS_4 + 1}};
    for (std::size_t i = 0; i < family.size(); ++i) {
        const sourcesbench::TClinicPerson &person = family[i];
        QStringList row(QZEXT_ROW_VALUES);
        row[QZEXT_POS_INDIVIDUAL_ID] = QStringLiteral("I%1").arg(i);
        row[QZEXT_POS_FIRST_NAME] = person.firstName;
        row[QZEXT_POS_LAST_NAME] = person.lastName;
        row[QZEXT_POS_SEX] = person.male ? QStringLiteral("M") : QStringLiteral("F");
        row[QZEXT_POS_DATE_OF_BIRTH] = person.born.toString(QStringLiteral("yyyyMMdd"));
        if (person.father >= 0)
            row[QZEXT_POS_FATHER_ID] = QStringLiteral("I%1").arg(person.father);
        if (person.mother >= 0)
            row[QZEXT_POS_MOTHER_ID] = QStringLiteral("I%1").arg(person.mother);
        for (std::size_t d = 0; d < person.diagnoses.size(); ++d) {
            row[kDiagnosisSlots[d][0]] = sourcesbench::diseaseName(person.diagnoses[d].disease);
            row[kDiagnosisSlots[d][1]] = QString::number(person.diagnoses[d].age);
        }
        reply += row;
    }
    return reply;
}

std::vector<char16_t> replyBuffer(const QStringList &strings)
{
    std::vector<char16_t> buffer(QZEXT_REPLY_LENGTH, 0);
    std::size_t at = 0;
    for (const QString &s : strings) {
        std::copy(s.utf16(), s.utf16() + s.size(), buffer.begin() + std::ptrdiff_t(at));
        at += std::size_t(s.size()) + 1;
    }
    return buffer;
}

// The reply read and made into the family, nothing stored.
void BM_PluginReplyToFamily(benchmark::State &state)
{
    const std::vector<char16_t> buffer = replyBuffer(generatedReply(int(state.range(0)), 5000u));
    int individuals = 0;
    for (auto _ : state) {
        const extplugin::TFamilyReply reply =
            extplugin::readFamilyReply(buffer.data(), QZEXT_REPLY_LENGTH);
        TPedigree pedigree;
        if (TExternalDllSource::familyFromReply(reply, pedigree) != 0) {
            state.SkipWithError("the reply was not read");
            break;
        }
        individuals = pedigree.numSymbols();
        benchmark::DoNotOptimize(individuals);
    }
    state.counters["individuals"] = individuals;
}
BENCHMARK(BM_PluginReplyToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

/**
 * A library folder holding the sample plug-in, and the generated reply in a file that the
 * user's settings name for it.
 */
class TPluginBenchFolder
{
public:
    explicit TPluginBenchFolder(int persons)
    {
        QDir().mkpath(library());
        QFile::copy(QStringLiteral(LINEACOR_SAMPLE_PLUGIN),
                    library() + QStringLiteral("/libQZExtSample.so"));
        QString text;
        for (const QString &s : generatedReply(persons, 5000u))
            text += s + QChar(0);
        const QString replyFile = fFolder.filePath(QStringLiteral("reply.bin"));
        QFile out(replyFile);
        fReady = out.open(QIODevice::WriteOnly)
                 && out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                        == text.size() * 2;
        settingsFiles().userSettings().WriteString(
            QStringLiteral("Sample plug-in"), QStringLiteral("Reply file"), replyFile);
    }
    bool ready() const { return fReady; }
    QString library() const { return fFolder.filePath(QStringLiteral("library")); }

private:
    QTemporaryDir fFolder;
    bool fReady = false;
};

// The whole load through the sample plug-in: its call with the settings file around it, the
// reply, every row stored in the pedigree database in one transaction.
void BM_PluginLoadStored(benchmark::State &state)
{
    TPluginBenchFolder folder(int(state.range(0)));
    if (!folder.ready()) {
        state.SkipWithError("cannot write the reply file");
        return;
    }
    const QString library = folder.library();

    QObject owner;
    TPedigreeDBSource database(&owner, sourcesbench::gModule);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TPedigreeDBSource *databasePointer = &database;
    TExternalDllSource source(
        &owner, [databasePointer] { return databasePointer; }, library);
    sourcesbench::timeNewLoads(state, database, sourcesbench::sourceLoad(source, 527));
}
BENCHMARK(BM_PluginLoadStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reply again into the stored family, which the check finds and hands over for
// updating: every individual found by its external id and written again.
void BM_PluginUpdateStored(benchmark::State &state)
{
    TPluginBenchFolder folder(int(state.range(0)));
    if (!folder.ready()) {
        state.SkipWithError("cannot write the reply file");
        return;
    }
    QObject owner;
    TPedigreeDBSource database(&owner, sourcesbench::gModule);
    TPedigreeDBWriter writer(database);
    const TScopedInstance<IPedigreeWriter> writerInPlace(writer);
    TPedigreeDBSource *databasePointer = &database;
    TExternalDllSource source(
        &owner, [databasePointer] { return databasePointer; }, folder.library());
    sourcesbench::timeUpdates(state, database, sourcesbench::sourceLoad(source, 527));
}
BENCHMARK(BM_PluginUpdateStored)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
