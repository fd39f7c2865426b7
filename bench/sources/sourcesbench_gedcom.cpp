// The GEDCOM reader on a seeded family of 5,000 individuals in the pedigree program's dialect
// (first-cousin marriages, twins, two diagnoses on average, tests): the file's bytes read into
// the family in memory, decoding, records, handlers and links included (goal: under 250 ms).
// Nothing is stored: the source stores the family afterwards.

#include "TFamilyGenerator.h"
#include "foundation/uAnsi.h"
#include "model/uPedigree.h"
#include "sources/uGedcomReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

namespace {

const char *const kMonths[] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kDiseases = 12;

/** A dialect file of a generated family, as the writer lays one out, CR LF line ends. */
QByteArray generatedGedcom(int persons, std::uint32_t seed)
{
    TFamilyPlan plan;
    plan.seed = seed;
    plan.persons = persons;
    plan.generations = 8;
    plan.founderCouples = 12;
    plan.identicalTwinPairs = persons / 100;
    const TMemoryFamily family = TFamilyGenerator::generate(plan);
    TSeededDraws draws(seed);
    const int count = family.individualCount();

    QStringList lines{QStringLiteral("0 HEAD"),
                      QStringLiteral("1 SOUR Lineacor"),
                      QStringLiteral("1 CHAR Ansel"),
                      QStringLiteral("1 _FHDR"),
                      QStringLiteral("2 _FAMNUM GEN-%1").arg(seed),
                      QStringLiteral("2 _FAMNAME Generated"),
                      QStringLiteral("2 _POSITIONS T")};
    for (int d = 1; d <= kDiseases; ++d)
        lines << QStringLiteral("2 _DISEASE Disease %1").arg(d);
    auto date = [&draws](int year) {
        return QStringLiteral("%1 %2 %3")
            .arg(1 + draws.below(28))
            .arg(QString::fromLatin1(kMonths[draws.below(12)]))
            .arg(year);
    };
    for (int i = 0; i < count; ++i) {
        const TMemoryFamily::TPerson &person = family.person(i);
        const int number = i + 1;
        lines << QStringLiteral("0 @I%1@ INDI").arg(number)
              << QStringLiteral("1 _ID %1").arg(number)
              << QStringLiteral("1 _ACCESS %1").arg(number)
              << (person.male ? QStringLiteral("1 SEX M") : QStringLiteral("1 SEX F"));
        if (person.father >= 0)
            lines << QStringLiteral("1 _DAD @I%1@").arg(person.father + 1);
        if (person.mother >= 0)
            lines << QStringLiteral("1 _MUM @I%1@").arg(person.mother + 1);
        lines << QStringLiteral("1 NAME Given%1/Family%2/").arg(i).arg(draws.below(40))
              << QStringLiteral("1 BIRT")
              << QStringLiteral("2 DATE %1").arg(date(1900 + person.generation * 12));
        lines << QStringLiteral("1 _AGE %1").arg(20 + draws.below(60))
              << QStringLiteral("1 _GENSTAT @@@@@");
        if (person.twin >= 0)
            lines << QStringLiteral("1 _TWINID %1").arg(person.twin + 1);
        // 0 to 4 diagnoses: two on average.
        std::vector<bool> affected(kDiseases, false);
        for (int d = draws.below(5); d > 0; --d)
            affected[std::size_t(draws.below(kDiseases))] = true;
        for (int d = 0; d < kDiseases; ++d) {
            if (!affected[std::size_t(d)]) {
                lines << QStringLiteral("1 _AFF F %1").arg(d + 1);
                continue;
            }
            lines << QStringLiteral("1 _AFF T %1").arg(d + 1)
                  << QStringLiteral("2 _AGE %1").arg(30 + draws.below(50));
        }
        if (draws.below(4) == 0) {
            lines << QStringLiteral("2 _TEST BRCA%1").arg(1 + draws.below(2))
                  << QStringLiteral("3 _TESTKIND 2")
                  << QStringLiteral("3 _TESTDATE %1").arg(date(2000 + draws.below(20)))
                  << QStringLiteral("3 _TESTRESULT    1.500")
                  << QStringLiteral("3 _TESTDETAIL c.%1del").arg(draws.below(5000));
        }
        lines << QStringLiteral("1 _PX %1").arg(draws.below(2000))
              << QStringLiteral("1 _PY %1").arg(person.generation * 20);
    }
    // One family record per couple with its children, then the childless couples.
    std::map<std::pair<int, int>, std::vector<int>> children;
    for (int i = 0; i < count; ++i) {
        const TMemoryFamily::TPerson &person = family.person(i);
        if (person.mother >= 0 || person.father >= 0)
            children[{person.father, person.mother}].push_back(i);
    }
    for (const TMemoryFamily::TPartnership &couple : family.partnerships())
        children.try_emplace({couple.father, couple.mother});
    int familyNumber = 0;
    for (const auto &[parents, kids] : children) {
        lines << QStringLiteral("0 @F%1@ FAM").arg(++familyNumber)
              << QStringLiteral("1 HUSB @I%1@").arg(parents.first + 1)
              << QStringLiteral("1 WIFE @I%1@").arg(parents.second + 1);
        for (const int child : kids)
            lines << QStringLiteral("1 CHIL @I%1@").arg(child + 1);
    }
    lines << QStringLiteral("0 TRLR");
    return toWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void BM_GedcomReadToFamily(benchmark::State &state)
{
    const QByteArray bytes = generatedGedcom(int(state.range(0)), 5000u);
    int individuals = 0;
    for (auto _ : state) {
        TPedigree pedigree;
        gedcom::TGedcomExtras extras;
        gedcom::TReadReport report;
        if (gedcom::readGedcom(bytes, pedigree, extras, report) != gedcom::TReadOutcome::read
            || report.anythingSkipped()) {
            state.SkipWithError("the file was not read whole");
            break;
        }
        individuals = pedigree.numSymbols();
        benchmark::DoNotOptimize(individuals);
    }
    state.counters["individuals"] = individuals;
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_GedcomReadToFamily)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
