#pragma once

#include "database/uPedigreeCopy.h"

class QListWidget;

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
