#pragma once

#include "database/uPedigreeDB.h"

#include <QString>

namespace sources {

/**
 * The steps of a load on the progress form the window keeps in place for it; silent for a load
 * that shows none (one without the window, or one that appends).
 */
class TLoadProgressSteps
{
public:
    explicit TLoadProgressSteps(bool shown)
        : fShown(shown)
    {}
    void label(const QString &text, int percent = 0) const
    {
        if (ILoadProgress *progress = installed()) {
            progress->setLabel(text);
            progress->setPercent(percent);
        }
    }
    void percent(int value) const
    {
        if (ILoadProgress *progress = installed())
            progress->setPercent(value);
    }

private:
    ILoadProgress *installed() const
    {
        if (!fShown)
            return nullptr;
        // The window installs its form for the time of a load; read it without replacing it.
        ILoadProgress *progress = setLoadProgress(nullptr);
        setLoadProgress(progress);
        return progress;
    }
    bool fShown;
};

} // namespace sources
