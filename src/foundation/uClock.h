#pragma once

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>

// Every reading of "now" goes through here, so that century rules, ages and
// the future-date checks can be tested on a fixed day.
QDateTime clockNow();
QDate clockToday();
int clockCurrentYear();

/** Fixes the clock while it lives (nested uses restore the former value). */
class TFixedClock
{
public:
    explicit TFixedClock(const QDateTime &now);
    explicit TFixedClock(const QDate &today);
    ~TFixedClock();
    TFixedClock(const TFixedClock &) = delete;
    TFixedClock &operator=(const TFixedClock &) = delete;

private:
    std::optional<QDateTime> fPrevious;
};

// Pauses (the slow typing of keystrokes, for one) go through here too, so that
// tests count them instead of sleeping.
/**
 * Blocks the calling thread for ms milliseconds, or runs the handler in place
 * (`TScopedInstance<TClockPauseHandler>`: tests; an empty one sleeps).
 */
void clockPause(int ms);
struct TClockPauseHandler
{
    std::function<void(int ms)> pause;
};

// Random choices (the founder haplotype colours, for one) go through here as well: the
// generator is seeded from the clock, and a test fixes the seed so its colours repeat.
/** Seeds the generator from the clock, or with the fixed seed while one is in place. */
void clockRandomize();
/** A whole number from 0 to bound - 1 (0 when bound is below 1). */
int clockRandom(int bound);

/** Fixes the seed clockRandomize uses while it lives (nested uses restore the former one). */
class TFixedRandomSeed
{
public:
    explicit TFixedRandomSeed(std::uint32_t seed);
    ~TFixedRandomSeed();
    TFixedRandomSeed(const TFixedRandomSeed &) = delete;
    TFixedRandomSeed &operator=(const TFixedRandomSeed &) = delete;

private:
    std::optional<std::uint32_t> fPrevious;
};
