#include "uClock.h"

namespace {
std::optional<QDateTime> gFixedNow;
}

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
