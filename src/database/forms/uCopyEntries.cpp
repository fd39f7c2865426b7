/*
 * Lets copy code read and update the rows of a list widget through the ICopyEntries interface, and
 * offers helpers that add checkable rows and check them all.
 */
#include "database/forms/uCopyEntries.h"

#include <QListWidget>

TListWidgetCopyEntries::TListWidgetCopyEntries(QListWidget &list)
    : fList(list)
{}

int TListWidgetCopyEntries::count() const
{
    return fList.count();
}

QString TListWidgetCopyEntries::text(int row) const
{
    // The row must lie between 0 and count() - 1: QListWidget gives a null item for any other, and
    // the row methods here use the item directly.
    return fList.item(row)->text();
}

bool TListWidgetCopyEntries::isChecked(int row) const
{
    return fList.item(row)->checkState() == Qt::Checked;
}

void TListWidgetCopyEntries::setText(int row, const QString &text)
{
    fList.item(row)->setText(text);
}

void TListWidgetCopyEntries::setSelected(int row, bool selected)
{
    QListWidgetItem *item = fList.item(row);
    item->setSelected(selected);
    // The family being copied stays in sight in a long list.
    if (selected)
        fList.scrollToItem(item);
}

void addCheckItem(QListWidget &list, const QString &text, bool checked)
{
    // Naming the list as parent appends the item and hands its ownership to the list.
    auto *item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void checkAll(QListWidget &list)
{
    for (int row = 0; row < list.count(); ++row)
        list.item(row)->setCheckState(Qt::Checked);
}
