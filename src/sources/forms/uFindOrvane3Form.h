#pragma once

#include "sources/forms/uFindOutsidePedigree.h"

class TDataConnection;

/**
 * Finds a family of the earlier program's version-3 database by its number, an individual's
 * surname or first name, and answers the chosen family's number (UPedID), kept in the
 * "Orvane3Number" history. The rows are the version-3 database's own, listed as they come.
 */
class TFindOrvane3Form : public TFindOutsidePedigreeForm
{
    Q_OBJECT
public:
    /** Searches `DBConnection`, the version-3 connection (not owned; it outlives the dialog). */
    explicit TFindOrvane3Form(TDataConnection &DBConnection, QWidget *parent = nullptr);
    ~TFindOrvane3Form() override;

    void FindBtnClick() override;
    void HelpBtnClick() override;

protected:
    QList<QPair<QString, int>> columnTitles(int columns) const override;
};

/** Shows the dialog over the connection, owned by `owner`; the number chosen, or empty. */
QString findOrvane3Family(QObject *owner, TDataConnection &connection);
