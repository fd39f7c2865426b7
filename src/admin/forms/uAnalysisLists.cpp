/*
 * Fills and reads the pair of lists that split the analyses into assigned and others. The number
 * travels in each entry's user-role data, written by addAnalysis and read back by analysisOf, so
 * nothing here parses the visible text.
 */
#include "admin/forms/uAnalysisLists.h"

#include "risk/uRisks.h"

#include <QListWidget>

namespace analysislists {

QListWidgetItem *addAnalysis(QListWidget &list, const QString &name, int tag)
{
    // Naming the list as parent appends the entry and makes the list its owner; name "X" with tag
    // 7 shows as "X=7".
    auto *item = new QListWidgetItem(name + QLatin1Char('=') + QString::number(tag), &list);
    item->setData(Qt::UserRole, tag);
    return item;
}

int analysisOf(const QListWidgetItem &item)
{
    return item.data(Qt::UserRole).toInt();
}

QListWidgetItem *selectedEntry(const QListWidget &list)
{
    const QList<QListWidgetItem *> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void fill(QListWidget &assigned, QListWidget &others, const std::function<bool(int)> &isAssigned)
{
    assigned.clear();
    others.clear();
    for (const TAnalysisTag &analysis : analysisTags().rows())
        addAnalysis(isAssigned(analysis.tag) ? assigned : others, analysis.ID, analysis.tag);
    assigned.setEnabled(true);
    others.setEnabled(true);
}

void choose(QListWidget &other, QWidget &enabled, QWidget &disabled)
{
    enabled.setEnabled(true);
    disabled.setEnabled(false);
    other.clearSelection();
}

} // namespace analysislists
