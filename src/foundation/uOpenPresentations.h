#pragma once

#include <functional>

class QObject;

// What is open of the messages, questions and forms asked through presenter(): while one is,
// the event loop that runs under it may deliver timers to code that is not to tell or end
// anything before the user has answered.

/**
 * Counts one presentation as open for as long as it lives (presenter() makes one around each
 * request); the last one to close lets what waited for it run from the event loop.
 */
class TPresentationOpen
{
public:
    TPresentationOpen();
    ~TPresentationOpen();
    TPresentationOpen(const TPresentationOpen &) = delete;
    TPresentationOpen &operator=(const TPresentationOpen &) = delete;
};

/**
 * Made around the request through presenter() that shows the program's own working window (the
 * pedigree window, shown modally until the user closes it): that window is where the user works,
 * not a message or form over the work, so for as long as this lives the request it wraps does
 * not count as open. What opens over the window does.
 */
class TWorkingWindowShow
{
public:
    TWorkingWindowShow();
    ~TWorkingWindowShow();
    TWorkingWindowShow(const TWorkingWindowShow &) = delete;
    TWorkingWindowShow &operator=(const TWorkingWindowShow &) = delete;
};

/**
 * Whether a message, question or form asked through presenter() is open now, over the working
 * window when one is shown.
 */
bool presentationOpen();

/**
 * Runs `then` from the event loop once nothing asked through presenter() is open any more (at
 * the next turn of the loop when nothing is). Dropped when `context` is gone by then.
 */
void whenNoPresentationOpen(QObject *context, std::function<void()> then);
