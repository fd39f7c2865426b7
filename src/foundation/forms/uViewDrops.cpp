/*
 * Lets an item view take drags from a fixed set of other widgets and hands each accepted drop to a
 * callback. The object is a child of the target view and filters the events of its viewport. Drag
 * events and drops pass the same test in takes(), so what is shown as acceptable while dragging is
 * what gets taken.
 */
#include "foundation/forms/uViewDrops.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QEvent>

#include <algorithm>

TDropsFromViews::TDropsFromViews(QAbstractItemView &target,
                                 const QList<QWidget *> &sources,
                                 std::function<void(QWidget *source)> dropped)
    : QObject(&target)
    , fDropped(std::move(dropped))
{
    // of() depends on this name: the class has no meta-object of its own, so a search by type
    // alone would match any child object.
    setObjectName(QStringLiteral("DropsFromViews"));
    for (QWidget *source : sources) {
        fSources.append(source);
        if (auto *view = qobject_cast<QAbstractItemView *>(source)) {
            view->setDragEnabled(true);
            // A view that already has a drag and drop mode keeps it, so a source may also take
            // drops itself.
            if (view->dragDropMode() == QAbstractItemView::NoDragDrop)
                view->setDragDropMode(QAbstractItemView::DragOnly);
        }
    }
    target.setAcceptDrops(true);
    target.viewport()->setAcceptDrops(true);
    // Drag events of an item view arrive at its viewport, not at the view, so the filter sits
    // there.
    target.viewport()->installEventFilter(this);
}

bool TDropsFromViews::takes(const QObject *source) const
{
    // The source is null for a drag from another program. It must be ruled out first, as a known
    // source since destroyed also reads as null and would match it.
    return source && std::any_of(fSources.cbegin(), fSources.cend(), [source](const auto &known) {
               return known == source;
           });
}

bool TDropsFromViews::dropFrom(QObject *source)
{
    if (!takes(source))
        return false;
    // Without a callback the drop still counts as taken. The cast holds because takes() found this
    // address among the widgets.
    if (fDropped)
        fDropped(static_cast<QWidget *>(source));
    return true;
}

TDropsFromViews *TDropsFromViews::of(const QAbstractItemView &target)
{
    return target.findChild<TDropsFromViews *>(QStringLiteral("DropsFromViews"),
                                               Qt::FindDirectChildrenOnly);
}

// Returning true keeps the view's own drag handling from overruling the decision; events of other
// types pass on as usual.
bool TDropsFromViews::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (takes(drag->source())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        // The dragged entries stay where they came from: the view takes copies.
        auto *drop = static_cast<QDropEvent *>(event);
        if (dropFrom(drop->source())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
