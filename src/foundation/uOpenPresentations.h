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

/** Whether a message, question or form asked through presenter() is open now. */
bool presentationOpen();

/**
 * Runs `then` from the event loop once nothing asked through presenter() is open any more (at
 * the next turn of the loop when nothing is). Dropped when `context` is gone by then.
 */
void whenNoPresentationOpen(QObject *context, std::function<void()> then);
