#pragma once

#include <QDate>
#include <QDateTime>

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
