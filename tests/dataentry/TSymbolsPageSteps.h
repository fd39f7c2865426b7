#pragma once

// What a user does on the data form's page "Symbols", for its tests.

#include "dataentry/forms/uSymbolsPage.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

/** Clicks the form's button of that name. */
inline void pressButton(QDialog &form, const char *button)
{
    form.findChild<QPushButton *>(QLatin1String(button))->click();
}

/** Makes the mark the mark list's current entry. */
inline void chooseMark(TSymbolsPage &page, eSymbolTypes mark)
{
    QTreeWidget &list = *page.markList();
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(1).toInt() == int(mark))
            list.setCurrentItem(list.topLevelItem(i));
}
