#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QWidget;

/**
 * Drops on an item view from other views of its form, as the lists of diseases take them: a drag
 * that starts in one of the sources is taken as a copy and handed to `dropped` with its source;
 * a drag from anywhere else, in the program or outside it, is refused. The sources that are item
 * views are made draggable. Owned by the view.
 */
class TDropsFromViews : public QObject
{
public:
    TDropsFromViews(QAbstractItemView &target,
                    const QList<QWidget *> &sources,
                    std::function<void(QWidget *source)> dropped);

    /** Whether a drag that starts in `source` is taken. */
    bool takes(const QObject *source) const;
    /** A drop from `source`: handed to `dropped` when it is taken; false when refused. */
    bool dropFrom(QObject *source);

    /** The drops a view takes; null when it takes none. */
    static TDropsFromViews *of(const QAbstractItemView &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> fSources;
    std::function<void(QWidget *)> fDropped;
};
