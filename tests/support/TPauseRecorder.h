#pragma once

#include "foundation/uClock.h"
#include "foundation/uScopedInstance.h"

#include <functional>
#include <vector>

/**
 * Takes over clockPause while it lives: records each pause instead of
 * sleeping, and runs onPause (when set) at each one, so that a test can make
 * something happen "during" a pause.
 */
class TPauseRecorder
{
public:
    TPauseRecorder()
        : fInPlace([this](int ms) {
            pauses.push_back(ms);
            if (onPause)
                onPause();
        })
    {}
    TPauseRecorder(const TPauseRecorder &) = delete;
    TPauseRecorder &operator=(const TPauseRecorder &) = delete;

    std::vector<int> pauses;
    std::function<void()> onPause;

private:
    TFreshInstance<TClockPauseHandler> fInPlace;
};
