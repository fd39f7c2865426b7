#include "uOpenPresentations.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// How many presentations are open, how many of them show a working window, and what waits for
// the others to close.
struct TOpenPresentations
{
    int open = 0;
    int working = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

TOpenPresentations &openPresentations()
{
    static TOpenPresentations presentations;
    return presentations;
}

void runLater(QObject *context, std::function<void()> then)
{
    QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}

} // namespace

TPresentationOpen::TPresentationOpen()
{
    ++openPresentations().open;
}

TPresentationOpen::~TPresentationOpen()
{
    TOpenPresentations &presentations = openPresentations();
    if (--presentations.open > presentations.working)
        return;
    auto waiting = std::move(presentations.waiting);
    presentations.waiting.clear();
    for (auto &[context, then] : waiting)
        if (context)
            runLater(context.data(), std::move(then));
}

TWorkingWindowShow::TWorkingWindowShow()
{
    ++openPresentations().working;
}

TWorkingWindowShow::~TWorkingWindowShow()
{
    --openPresentations().working;
}

bool presentationOpen()
{
    const TOpenPresentations &presentations = openPresentations();
    return presentations.open > presentations.working;
}

void whenNoPresentationOpen(QObject *context, std::function<void()> then)
{
    if (!context || !then)
        return;
    if (presentationOpen())
        openPresentations().waiting.emplace_back(context, std::move(then));
    else
        runLater(context, std::move(then));
}
