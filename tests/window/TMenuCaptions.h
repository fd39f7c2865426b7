#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

/** The texts of a menu's entries, in menu order. */
inline QStringList menuCaptions(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}
