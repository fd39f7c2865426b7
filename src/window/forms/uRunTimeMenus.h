#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class TPedigree;

/**
 * One giver of menu actions (a risk model, a pedigree source): for the family it puts its
 * actions in `actions` and their number in `count`. Only the first `count` of them are used.
 */
using TMenuActionProvider =
    std::function<void(TPedigree *family, int &count, QList<QAction *> &actions)>;

/** The most entries a menu built at run time holds, over all its providers. */
constexpr int kMostRunTimeMenuEntries = 64;

/** A shortcut of an entry built at run time, with what its entry does. */
struct TRunTimeShortcut
{
    QKeySequence key;
    std::function<void()> run;
};

/**
 * Fills `menu` afresh from the providers, in provider order, with at most `mostEntries`
 * entries in all (the providers after the last room are still asked, their actions left
 * out). Each entry stands for one provider action: it shows that action's caption, or the
 * template caption for an action without one, carries its number counted from 1 over all
 * providers in the dynamic property "tag", follows the action's enabled state and triggers
 * it. An action's shortcut is shown beside its entry but acts only through the returned
 * list (the window's key table runs it), so one key press never runs an entry twice.
 */
std::vector<TRunTimeShortcut> buildRunTimeMenu(QMenu &menu,
                                               const std::vector<TMenuActionProvider> &providers,
                                               TPedigree *family,
                                               const QString &templateCaption,
                                               int mostEntries = kMostRunTimeMenuEntries);

/**
 * The shortcut in `shortcuts` whose key and modifiers equal these exactly (the keypad flag
 * aside); -1 for none.
 */
int findRunTimeShortcut(const QList<QKeySequence> &shortcuts,
                        int key,
                        Qt::KeyboardModifiers modifiers);

/**
 * Puts the manuals' actions into `menu` in its order (tags 1, 3, 2, 4), each found by its
 * object name through `action`; a name it does not know is left out. A manual with a menu
 * caption of its own gets an entry of that caption that triggers its action.
 */
void fillPDFMenu(QMenu &menu, const std::function<QAction *(const QString &)> &action);

/**
 * The risk models whose menu actions make the calculations menu, in their order: the list in
 * place (`TScopedInstance<TRiskModelMenus>`), else none.
 */
struct TRiskModelMenus
{
    std::vector<TMenuActionProvider> models;
};
const std::vector<TMenuActionProvider> &riskModelMenuProviders();
