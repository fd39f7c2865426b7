#pragma once

#include <QString>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QWidget;

// The lists of analyses that the analyses forms share: each entry shows name "=" number and
// keeps the number, so that a name holding "=" still gives the right one.
namespace analysislists {

/** An entry for the analysis, appended to the list. */
QListWidgetItem *addAnalysis(QListWidget &list, const QString &name, int tag);
/** The analysis number of the entry. */
int analysisOf(const QListWidgetItem &item);
/** The selected entry of the list; null when none is selected. */
QListWidgetItem *selectedEntry(const QListWidget &list);
/**
 * Both lists emptied and enabled; each analysis of the risk models goes to `assigned` when
 * `isAssigned` holds for its number, else to `others`.
 */
void fill(QListWidget &assigned, QListWidget &others, const std::function<bool(int)> &isAssigned);
/**
 * The click on one list of analyses: the button that works on it enabled, the other's
 * disabled, and the selection of the other list cleared.
 */
void choose(QListWidget &other, QWidget &enabled, QWidget &disabled);

} // namespace analysislists
