#pragma once

// What a built ribbon shows, one line per entry, for tests to compare with a
// table: "page / group / kind name / text / tag". The kind comes from the
// button's pop-up mode ("Button", "MenuButton", "SplitButton") or "Widget";
// the name is the action's object name, the menu's ("SplitButton" gives
// "action+menu"), or the widget's; the tag is "-" for a button without one.
// The lines are standard strings, which the test framework prints.

#include "foundation/forms/uRibbon.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>

#include <string>
#include <vector>

inline QString ribbonEntryLine(QWidget *entry)
{
    auto *button = qobject_cast<QToolButton *>(entry);
    if (!button)
        return QStringLiteral("Widget ") + entry->objectName();
    const QVariant tagValue = button->property("tag");
    const QString tag =
        tagValue.isValid() ? QString::number(tagValue.toInt()) : QStringLiteral("-");
    const QString text = QStringLiteral(" / ") + button->text() + QStringLiteral(" / ") + tag;
    QAction *action = button->defaultAction();
    const QString actionName = action ? action->objectName() : QString();
    switch (button->popupMode()) {
    case QToolButton::InstantPopup:
        return QStringLiteral("MenuButton ")
               + (button->menu() ? button->menu()->objectName() : QString()) + text;
    case QToolButton::MenuButtonPopup:
        return QStringLiteral("SplitButton ") + actionName + u'+'
               + (button->menu() ? button->menu()->objectName() : QString()) + text;
    default:
        return QStringLiteral("Button ") + actionName + text;
    }
}

inline std::vector<std::string> ribbonLines(const TRibbon &ribbon)
{
    std::vector<std::string> lines;
    for (int page = 0; page < ribbon.pageCount(); ++page) {
        const QStringList groups = ribbon.groupCaptions(page);
        for (int group = 0; group < groups.size(); ++group) {
            const QString prefix = ribbon.tabBar()->tabText(page) + QStringLiteral(" / ")
                                   + groups.at(group) + QStringLiteral(" / ");
            const std::vector<QWidget *> entries = ribbon.groupEntries(page, group);
            if (entries.empty())
                lines.push_back((prefix + QStringLiteral("(empty)")).toStdString());
            for (QWidget *entry : entries)
                lines.push_back((prefix + ribbonEntryLine(entry)).toStdString());
        }
    }
    return lines;
}
