#pragma once

#include "database/uPedigreeCopy.h"

class QListWidget;
class QString;

/** Adds an entry with a check box to a dialog's check list, checked or not. */
void addCheckItem(QListWidget &list, const QString &text, bool checked);
/** Checks every entry of a dialog's check list ("Select All"). */
void checkAll(QListWidget &list);

/**
 * A dialog's check list as the entries a copy walks: an item's text, its check box and its
 * selection. The list must outlive the adapter.
 */
class TListWidgetCopyEntries final : public ICopyEntries
{
public:
    explicit TListWidgetCopyEntries(QListWidget &list);

    int count() const override;
    QString text(int row) const override;
    bool isChecked(int row) const override;
    void setText(int row, const QString &text) override;
    void setSelected(int row, bool selected) override;

private:
    QListWidget &fList;
};
