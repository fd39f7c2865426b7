#pragma once

// Answers for the import's match forms when a test's scripted presenter shows them.

#include "TScriptedPresenter.h"

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

namespace matchanswers {

/** The grid's row whose `column` reads `text`, matched with "Match item in list". */
inline TScriptedPresenter::ModalAnswer matchRow(int column, const QString &text)
{
    return [column, text](QDialog &form) {
        QTableWidget *grid = form.findChild<QTableWidget *>();
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, column)->text() == text)
                grid->selectRow(row);
        form.findChild<QPushButton *>(QStringLiteral("MatchListBtn"))->click();
        return form.result();
    };
}

/** A new row made of the imported name as the form offers it; the question comes after. */
inline TScriptedPresenter::ModalAnswer createNew()
{
    return [](QDialog &form) {
        form.findChild<QPushButton *>(QStringLiteral("NewBtn"))->click();
        return form.result();
    };
}

/** The form closed without an answer. */
inline TScriptedPresenter::ModalAnswer cancelForm()
{
    return [](QDialog &form) {
        form.reject();
        return form.result();
    };
}

} // namespace matchanswers
