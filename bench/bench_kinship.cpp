/*
 * Times kinship coefficients on two generated families, each built once on first use and then only
 * read. The small family is run over all pairs, the large one over a single pair and over its
 * partnerships. The benchmarks that make a calculator do so inside the timed loop, so its
 * construction counts and no iteration profits from the calculator of an earlier one.
 */
#include "TFamilyGenerator.h"
#include "foundation/uKinship.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

const TMemoryFamily &smallFamily()
{
    static const TMemoryFamily family = TFamilyGenerator::smallCousinFamily();
    return family;
}

const TMemoryFamily &largeFamily()
{
    static const TMemoryFamily family = TFamilyGenerator::largeInbredFamily();
    return family;
}

// A child of the youngest cousin marriage and the last-born of the youngest
// generation: the longest climb the large family offers.
std::pair<int, int> youngestPair(const TMemoryFamily &family)
{
    const std::vector<int> youngest = family.generation(family.generationCount() - 1);
    // Remains the answer when nobody passes the test below; otherwise the last match wins.
    int inbred = youngest.front();
    for (const int i : youngest) {
        const auto &person = family.person(i);
        // Both parents must have a recorded mother, an index of 0 or more, which rules out a
        // parent without recorded ancestry. The parents' own indices are used unchecked, so
        // everyone in the last generation needs both.
        if (family.person(person.mother).mother >= 0 && family.person(person.father).mother >= 0)
            inbred = i;
    }
    return {inbred, youngest.back()};
}

} // namespace

static void BM_kinshipAllPairsSmallFamily(benchmark::State &state)
{
    const TMemoryFamily &family = smallFamily();
    const int n = family.individualCount();
    for (auto _ : state) {
        TKinshipCalculator calculator(family);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            // Ordered pairs, each person with themselves included: 3 people would give 9 calls.
            for (int j = 0; j < n; ++j)
                sum += calculator.kinshipCoefficient(i, j);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_kinshipAllPairsSmallFamily)->Unit(benchmark::kMillisecond);

static void BM_kinshipYoungestPairLargeFamily(benchmark::State &state)
{
    const TMemoryFamily &family = largeFamily();
    const auto [a, b] = youngestPair(family);
    double value = 0.0;
    for (auto _ : state) {
        value = kinshipCoefficient(a, b, family);
        benchmark::DoNotOptimize(value);
    }
    state.counters["coefficient"] = value;
}
BENCHMARK(BM_kinshipYoungestPairLargeFamily)->Unit(benchmark::kMillisecond);

static void BM_kinshipEveryPartnershipLargeFamily(benchmark::State &state)
{
    const TMemoryFamily &family = largeFamily();
    int related = 0;
    for (auto _ : state) {
        TKinshipCalculator calculator(family);
        // Reset so that the counter reports one pass, not a sum over the iterations.
        related = 0;
        for (const auto &partnership : family.partnerships()) {
            if (calculator.kinshipCoefficient(partnership.mother, partnership.father) > 0.0)
                ++related;
        }
        benchmark::DoNotOptimize(related);
    }
    state.counters["partnerships"] = double(family.partnershipCount());
    state.counters["related"] = related;
}
BENCHMARK(BM_kinshipEveryPartnershipLargeFamily)->Unit(benchmark::kMillisecond);
