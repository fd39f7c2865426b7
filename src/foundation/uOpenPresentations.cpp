#include "uOpenPresentations.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// How many presentations are open, and what waits for them to close.
struct TOpenPresentations
{
    int open = 0;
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
    if (--presentations.open > 0)
        return;
    auto waiting = std::move(presentations.waiting);
    presentations.waiting.clear();
    for (auto &[context, then] : waiting)
        if (context)
            runLater(context.data(), std::move(then));
}

bool presentationOpen()
{
    return openPresentations().open > 0;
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
