#pragma once

#include "dataentry/uUserQueries.h"

#include <QDialog>

#include <memory>

class TDataConnection;
class QListWidget;

namespace Ui {
class TLoadQueryForm;
}

/**
 * Chooses a saved query for the wizard: the logged-on user's own or every user's, each shown
 * with its name, its description beneath and its statement as the hint. OK (modal result 1)
 * leaves the chosen query in `userQuery`. Delete removes the chosen query at once; it is offered
 * on the user's own queries, and on every query to an administrator.
 */
class TLoadQueryForm : public QDialog
{
    Q_OBJECT
public:
    /** Lists the logged-on user's own queries of the connection's database. */
    explicit TLoadQueryForm(TDataConnection &connection, QWidget *parent = nullptr);
    ~TLoadQueryForm() override;

    TUserQuery userQuery;

    QListWidget *queryList() const;
    /** Lists the queries again for the "User selection" chosen. */
    void loadQueries();

private:
    void updateButtons();
    void OKBtnClick();
    void DeleteBtnClick();
    /** The query of the chosen item; null while none is chosen. */
    const TUserQuery *chosenQuery() const;

    std::unique_ptr<Ui::TLoadQueryForm> fUi;
    TDataConnection &fConnection;
    QList<TUserQuery> fQueries;
};
