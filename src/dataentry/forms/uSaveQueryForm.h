#pragma once

#include "dataentry/uUserQueries.h"

#include <QDialog>

#include <memory>

class TDataConnection;
class QComboBox;

namespace Ui {
class TSaveQueryForm;
}

/**
 * Saves the wizard's statement with its report layout: as a new query of the logged-on user
 * under a name and description, or over one of the user's own queries, whose name, description
 * and owner stay. The wizard fills `userQuery` before showing the form. After a write, failed or
 * not, the form closes with modal result 8 (close); Cancel rejects it and writes nothing.
 */
class TSaveQueryForm : public QDialog
{
    Q_OBJECT
public:
    /** Lists the logged-on user's queries of the connection's database for "Replace query". */
    explicit TSaveQueryForm(TDataConnection &connection, QWidget *parent = nullptr);
    ~TSaveQueryForm() override;

    TUserQuery userQuery;

    /** The user's queries, one row each: name (bold), description, owner and id. */
    QComboBox *queriesBox() const;
    /** OK: writes on the page shown, or tells what is missing and stays open. */
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadOwnQueries();
    void saveAsNew();
    void replaceChosen();

    std::unique_ptr<Ui::TSaveQueryForm> fUi;
    TDataConnection &fConnection;
    bool cancelled = false;
};
