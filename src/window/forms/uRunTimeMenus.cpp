#include "window/forms/uRunTimeMenus.h"

#include "foundation/uScopedInstance.h"
#include "window/uHelpFiles.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

/**
 * A menu entry standing for an action it does not own: the action may belong to a form that
 * goes before the menu does, so the entry holds it weakly and goes dead with it.
 */
QAction *addStandIn(QMenu &menu, QAction *action, const QString &caption)
{
    // The caption and tool tip are copied once; only the enabled state is followed later. The
    // entry is the context of each connection, so deleting it, as clearing the menu does, also
    // ends them.
    QAction *entry = menu.addAction(caption);
    entry->setEnabled(action->isEnabled());
    entry->setToolTip(action->toolTip());
    const QPointer<QAction> target(action);
    QObject::connect(action, &QAction::changed, entry, [entry, target] {
        if (target)
            entry->setEnabled(target->isEnabled());
    });
    QObject::connect(action, &QObject::destroyed, entry, [entry] { entry->setEnabled(false); });
    QObject::connect(entry, &QAction::triggered, entry, [target] {
        if (target)
            target->trigger();
    });
    return entry;
}

} // namespace

std::vector<TRunTimeShortcut> buildRunTimeMenu(QMenu &menu,
                                               const std::vector<TMenuActionProvider> &providers,
                                               TPedigree *family,
                                               const QString &templateCaption,
                                               int mostEntries)
{
    menu.clear();
    std::vector<TRunTimeShortcut> shortcuts;
    int entries = 0;
    for (const TMenuActionProvider &provider : providers) {
        if (!provider)
            continue;
        int count = 0;
        QList<QAction *> actions;
        provider(family, count, actions);
        // Guards against a provider whose count and list disagree: a count of 3 with two actions
        // uses two, and a count of 1 with two actions uses one.
        const qsizetype offered = std::min<qsizetype>(count, actions.size());
        for (qsizetype i = 0; i < offered && entries < mostEntries; ++i) {
            QAction *action = actions.at(i);
            if (!action)
                continue;
            const QString caption = action->text().isEmpty() ? templateCaption : action->text();
            QAction *entry = addStandIn(menu, action, caption);
            // Numbered across providers: if the first gives two entries, the next one's first
            // entry gets 3. Null actions are skipped before this and use up no number.
            entry->setProperty("tag", ++entries);
            const QKeySequence key = action->shortcut();
            if (!key.isEmpty()) {
                // Shown in the menu, but the menu's own shortcut would act beside the key
                // table's: it only acts while the menu itself has the keyboard.
                entry->setShortcut(key);
                entry->setShortcutContext(Qt::WidgetShortcut);
                const QPointer<QAction> target(action);
                // Goes to the action itself and not through the entry, so it still works after the
                // menu has been refilled. Whether it is enabled is checked when the key is
                // pressed.
                shortcuts.push_back({key, [target] {
                                         if (target && target->isEnabled())
                                             target->trigger();
                                     }});
            }
        }
    }
    return shortcuts;
}

int findRunTimeShortcut(const QList<QKeySequence> &shortcuts,
                        int key,
                        Qt::KeyboardModifiers modifiers)
{
    // Only the keypad flag is dropped, so Ctrl+5 on the keypad matches a Ctrl+5 shortcut, while
    // Ctrl+Shift+5 does not. If two shortcuts are equal, the first wins.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const QKeySequence &shortcut = shortcuts.at(i);
        // A shortcut of several strokes cannot equal one released key.
        if (shortcut.count() != 1)
            continue;
        const QKeyCombination stroke = shortcut[0];
        if (stroke.key() == Qt::Key(key) && stroke.keyboardModifiers() == held)
            return int(i);
    }
    return -1;
}

void fillPDFMenu(QMenu &menu, const std::function<QAction *(const QString &)> &action)
{
    menu.clear();
    for (const int tag : manualMenuOrder()) {
        // The outer loop sets the menu's order and the inner one finds the manuals with that tag,
        // so the order of the manuals' table matters only among equal tags.
        for (const TManual &manual : manuals()) {
            if (manual.tag != tag)
                continue;
            QAction *found = action ? action(QString::fromLatin1(manual.actionName)) : nullptr;
            if (!found)
                continue;
            // A manual without its own caption shows the action itself, which the menu does not
            // own and so does not delete when cleared.
            if (manual.menuCaption)
                addStandIn(menu, found, QString::fromUtf8(manual.menuCaption));
            else
                menu.addAction(found);
        }
    }
}

const std::vector<TMenuActionProvider> &riskModelMenuProviders()
{
    // Static, so that the returned reference stays valid when no list is registered. Otherwise the
    // reference lasts only as long as the registered list.
    static const TRiskModelMenus none;
    const auto *installed = TScopedInstance<TRiskModelMenus>::installed();
    return installed ? installed->models : none.models;
}
