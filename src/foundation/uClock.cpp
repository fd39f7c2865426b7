#include "uClock.h"

#include <QThread>

namespace {
std::optional<QDateTime> gFixedNow;
TClockPauseHandler gPauseHandler;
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

void clockPause(int ms)
{
    if (gPauseHandler)
        gPauseHandler(ms);
    else if (ms > 0)
        QThread::msleep(ulong(ms));
}

TClockPauseHandler setClockPauseHandler(TClockPauseHandler handler)
{
    TClockPauseHandler former = std::move(gPauseHandler);
    gPauseHandler = std::move(handler);
    return former;
}
