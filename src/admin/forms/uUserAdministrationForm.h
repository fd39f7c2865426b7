#pragma once

#include "foundation/uScopedInstance.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Ui {
class TUserAdministrationForm;
}

class QAction;
class QTabWidget;
class QTableView;
class TBoundQueryModel;
class TDataConnection;
enum class eUserWrite;

/**
 * The administrator's window: the users grid with everything that edits a user, the checked-out
 * pedigrees, and the tools on three tool bar pages ("Database", "Edit...", "User...") over one
 * list of actions. Its modal result 55 asks for a batch load of the earlier program's family
 * files in `OrvaneFolder`, 57 for a batch load of its version-3 database.
 *
 * Every operation checks the logged-on user's rights itself, whatever the widgets show.
 */
class TUserAdministrationForm : public QDialog
{
    Q_OBJECT
public:
    explicit TUserAdministrationForm(QWidget *parent);
    ~TUserAdministrationForm() override;

    /** The batch folder, ending in "\", for result 55. */
    QString OrvaneFolder;
    /** The folder under the name the window's batch load still uses. */
    QString &batchFolder = OrvaneFolder;

    /**
     * Opens the grids and shows the form modally through the presenter; its modal result. When
     * the tables cannot be read, "A table is held open exclusively by another user!" is shown and
     * the form is not.
     */
    int showModalForm();

    // The operations of the users page, on a row of the users grid.
    /** The role of a combo item written to the row (guarded for the only administrator). */
    void changeRole(int row, int item);
    /** The permissions dialog for the row; true when its result was stored. */
    bool editPermissions(int row);
    /** The groups dialog for the row (one user). */
    void editUserGroups(int row);
    /** The disease-list choice for the row. */
    void changeDiseaseList(int row);
    /** "Add user...". */
    void addUser();
    /** "Remove user...". */
    void removeUser(int row);
    /** "Reset password": the default password, forced to change at the next log-on. */
    void resetPassword(int row);
    /** Sorts the users grid by the column; the same column twice in a row sorts descending. */
    void sortUsers(int column);

    // The checked-out page.
    /** "Set checked in" on a row of the checked-out list. */
    void setCheckedIn(int row);
    void sortCheckedOut(int column);

    TBoundQueryModel &users() { return *fUsers; }
    TBoundQueryModel &checkedOut() { return *fCheckedOut; }
    QTableView *usersGrid() const { return fUserGrid; }
    QTabWidget *ribbon() const { return fRibbon; }
    /** The action by its object name (as "AddUserAction"); null when there is none. */
    QAction *action(const QString &objectName) const;

    /** Writes a cell still being edited, then closes with `result`. */
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool openGrids();
    void buildRibbon();
    QAction *addTool(const QString &name,
                     const QString &caption,
                     int page,
                     int helpTag,
                     std::function<void()> run);
    void reloadUsers(int keepRow);
    void sortGrid(TBoundQueryModel &grid,
                  const QStringList &fields,
                  QString (*statement)(const QString &, bool),
                  int column);
    QString rowUserID(int row) const;
    void reportDatabaseError(const QString &context = QString());
    /** Tells a refused or failed write to a user's row; nothing after a done one. */
    void tellOutcome(eUserWrite outcome);
    /** The rights check of an operation on a row, and a row to work on. */
    bool mayChangeRow(int row);

    std::unique_ptr<Ui::TUserAdministrationForm> fUi;
    TDataConnection *fConnection = nullptr;
    TBoundQueryModel *fUsers = nullptr;
    TBoundQueryModel *fCheckedOut = nullptr;
    QTableView *fUserGrid = nullptr;
    QTableView *fCheckedGrid = nullptr;
    QTabWidget *fRibbon = nullptr;
    QTabWidget *fPages = nullptr;
    int PreviousColumnIndex = -1;
};

// Forms of higher libraries that the administration opens: the open library registers them
// (`TScopedInstance<TAdministrationForms>`), and an action without its form stays disabled
// ("Not available yet").
namespace adminforms {

/** Opens a tool's form for an action (as "UserLogsAction"). */
using TFormOpener = std::function<void(QWidget *owner)>;
/** The disease-list choice: the chosen list on OK, nothing on Cancel. */
using TDiseaseListChooser =
    std::function<std::optional<QString>(QWidget *owner, const QString &current)>;

/** What the administration form opens of the higher libraries; the open library registers one. */
struct TAdministrationForms
{
    /** The opener of each action's form, by the action's name. */
    std::map<QString, TFormOpener> openers;
    TDiseaseListChooser diseaseListChooser;
    /**
     * Whether the batch load a result asks for (55: a folder of family files, 57: the earlier
     * program's version-3 database) has a real source to read, not one waiting for its unit.
     * Without the check both stay disabled.
     */
    std::function<bool(int result)> batchLoadsAvailable;
};

/** The opener registered for the action named; empty when none is. */
TFormOpener formOpener(const QString &actionName);

} // namespace adminforms
