/*
 * Supplies the current time, pauses and random numbers, each replaceable through process-wide
 * state. Today and the current year derive from clockNow, so one fixed value moves them together.
 * Each guard saves the former override and puts it back at its end, so nested guards must end in
 * reverse order. A fixed seed takes effect at the next clockRandomize, not at once.
 */
#include "uClock.h"

#include "foundation/uScopedInstance.h"

#include <QRandomGenerator>
#include <QThread>

namespace {
std::optional<QDateTime> gFixedNow;
std::optional<std::uint32_t> gFixedSeed;

QRandomGenerator &randomGenerator()
{
    static QRandomGenerator generator;
    return generator;
}
} // namespace

QDateTime clockNow()
{
    return gFixedNow ? *gFixedNow : QDateTime::currentDateTime();
}

QDate clockToday()
{
    return clockNow().date();
}

int clockCurrentYear()
{
    return clockToday().year();
}

TFixedClock::TFixedClock(const QDateTime &now)
    : fPrevious(gFixedNow)
{
    gFixedNow = now;
}

TFixedClock::TFixedClock(const QDate &today)
    : TFixedClock(QDateTime(today, QTime(12, 0)))
{
}

TFixedClock::~TFixedClock()
{
    gFixedNow = fPrevious;
}

void clockPause(int ms)
{
    const auto *handler = TScopedInstance<TClockPauseHandler>::installed();
    if (handler && handler->pause)
        handler->pause(ms);
    else if (ms > 0)
        QThread::msleep(ulong(ms));
}

void clockRandomize()
{
    randomGenerator().seed(gFixedSeed ? *gFixedSeed
                                      : std::uint32_t(clockNow().toMSecsSinceEpoch()));
}

// Bound 6 gives 0 to 5; a bound below 1 returns 0 without drawing, so the sequence does not
// advance.
int clockRandom(int bound)
{
    return bound < 1 ? 0 : int(randomGenerator().bounded(std::uint32_t(bound)));
}

TFixedRandomSeed::TFixedRandomSeed(std::uint32_t seed)
    : fPrevious(gFixedSeed)
{
    gFixedSeed = seed;
}

TFixedRandomSeed::~TFixedRandomSeed()
{
    gFixedSeed = fPrevious;
}
