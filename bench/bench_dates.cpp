/*
 * Times the conversions of dates and ages from and to text, one value per iteration. Inputs are
 * prepared before the timed loop and stepped through in a circle, so the reported time is an
 * average over a mix of forms, not the cost of one of them. The date benchmark also sets the date
 * format before each parse, under a guard that lives for the whole run. The two age benchmarks use
 * matching lists, one of texts and one of codes.
 */
#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct TDateText
{
    const char *format;
    // Goes to setLocale on the date itself, apart from the format above: the dtStandard rows
    // combine it with DD/MM/YYYY.
    eDateTypes own;
    const char *text;
};

// Every order, separated and compact forms, marks, two-digit years and a failing check.
const TDateText kDateTexts[] = {
    {"DD/MM/YYYY", dtUK, "15/06/1960"},
    {"DD/MM/YYYY", dtUK, "15?/06?/1960?"},
    {"DD/MM/YYYY", dtUK, "06/1960"},
    {"DD/MM/YYYY", dtUK, "1960?"},
    {"DD/MM/YYYY", dtUK, "15061960"},
    {"DD/MM/YYYY", dtUK, "15/06/60"},
    {"DD/MM/YYYY", dtUK, "31/04/2001"},
    {"MM/DD/YYYY", dtUSA, "06/15/1960"},
    {"MM/DD/YYYY", dtUSA, "06151960"},
    {"YYYY/MM/DD", dtEuropean, "1960/06/15"},
    {"YYYY/MM/DD", dtEuropean, "19600615"},
    {"DD/MM/YYYY", dtStandard, "19600615"},
    {"DD/MM/YYYY", dtStandard, "196006{_?_}"},
    {"DD/MM/YYYY", dtStandard, "1960{__?}"},
};

struct TPrepared
{
    QString format;
    TRezuzDate date;
    QString text;
};

std::vector<TPrepared> prepareDates()
{
    std::vector<TPrepared> prepared;
    for (const TDateText &entry : kDateTexts) {
        TPrepared item{
            QString::fromLatin1(entry.format), TRezuzDate(), QString::fromLatin1(entry.text)};
        TDateFormatGuard restore;
        item.date.setLocale(entry.own);
        prepared.push_back(item);
    }
    return prepared;
}

} // namespace

// One parse and one write per iteration; the formats change between texts as the callers'
// guards change them.
static void BM_RezuzDateParseAndWrite(benchmark::State &state)
{
    TDateFormatGuard restore;
    std::vector<TPrepared> dates = prepareDates();
    size_t i = 0;
    for (auto _ : state) {
        TPrepared &item = dates[i];
        // Needed on each pass because neighbouring entries can differ: the seventh text is read as
        // DD/MM/YYYY, the eighth as MM/DD/YYYY.
        startDateFormat(item.format, QLatin1Char('/'));
        item.date.setAllowFutureDates(true);
        item.date.setAsString(item.text);
        benchmark::DoNotOptimize(item.date.AsString());
        // With 14 texts, i runs from 0 to 13 and returns to 0, where the same date object is
        // parsed into again.
        i = (i + 1) % dates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RezuzDateParseAndWrite);

static void BM_textToAgeCode(benchmark::State &state)
{
    const QStringList texts = {QStringLiteral("41"),
                               QStringLiteral("c42"),
                               QStringLiteral("40s"),
                               QStringLiteral("40+"),
                               QStringLiteral("40-45"),
                               QStringLiteral("40-50mths"),
                               QStringLiteral("c<5y"),
                               QStringLiteral("<1wk")};
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(textToAgeCode(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_textToAgeCode);

static void BM_ageToText(benchmark::State &state)
{
    // In the order of the texts above, each a number joined by OR with its qualifiers: 40-50mths
    // is 40 | kAgeRangeOf10 | kAgeMonths.
    const int codes[] = {41,
                         42 | kAgeAbout,
                         40 | kAgeDecade,
                         40 | kAgeOrMore,
                         40 | kAgeRangeOf5,
                         40 | kAgeRangeOf10 | kAgeMonths,
                         5 | kAgeAbout | kAgeLessThan,
                         1 | kAgeWeeks | kAgeLessThan};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ageToText(codes[i]));
        i = (i + 1) % std::size(codes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ageToText);
