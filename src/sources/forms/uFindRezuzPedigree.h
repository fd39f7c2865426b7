#pragma once

#include "sources/forms/uFindOutsidePedigree.h"

class TDataConnection;

/**
 * Finds a family of the Rezuz database by its number, a patient's names or a birth date within
 * the tolerance of the settings, and answers the chosen family's number. Its rows are the
 * outside database's own, listed as they come; nothing is put on the clipboard and none of the
 * dialog's settings are written.
 */
class TFindRezuzPedigreeForm : public TFindOutsidePedigreeForm
{
    Q_OBJECT
public:
    /** Searches `data`, the Rezuz data connection (not owned; it outlives the dialog). */
    TFindRezuzPedigreeForm(TDataConnection &data, QWidget *parent = nullptr);
    ~TFindRezuzPedigreeForm() override;

    void FindBtnClick() override;
    void HelpBtnClick() override;

protected:
    QList<QPair<QString, int>> columnTitles(int columns) const override;
};

/** Shows the dialog over the data connection, owned by `owner`; the number chosen, or empty. */
QString findRezuzFamily(QObject *owner, TDataConnection &data);
