#pragma once

#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TGroupsForm;
}

class QLabel;
class QListWidget;
class QPushButton;
class TDataConnection;

/** What the groups dialog is opened for. */
enum GroupsFormUsages { editGroups, oneUser, forPedigree };

/** One line of the groups list, read back into its parts. */
struct TGroupLine
{
    QString name;
    QString description;
};

/**
 * The line of a defined group: the number padded with blanks to 4 characters, the name padded
 * (or cut) to 10, then the description.
 */
QString groupLine(int group, const QString &name, const QString &description);
/** The name (characters 5 to 14) and the description (from 15 on) of a line, both trimmed. */
TGroupLine readGroupLine(const QString &line);

/**
 * The groups dialog. The caller sets `usage`, `userGroups` (the ticked groups) and, for
 * `forPedigree`, `ownerGroups` (the groups that may be chosen), and reads `userGroups` on OK.
 * In `editGroups` the administrator names, describes and marks the groups exclusive, and OK
 * writes every defined group. A group without a name cannot be given to a user or a pedigree:
 * OK with one ticked says so and leaves the form open.
 */
class TGroupsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGroupsForm(QWidget *parent);
    ~TGroupsForm() override;

    GroupsFormUsages usage = editGroups;
    bitset userGroups;
    bitset ownerGroups;
    /** The number of defined groups listed at the last show. */
    int recCount = 0;

    /** Fills the list for `usage`, shows the form modally through the presenter, answers it. */
    int showModalForm();

    QListWidget *GroupsList = nullptr;
    QPushButton *EditBtn = nullptr;
    QLabel *EditLabel = nullptr;
    QLabel *PedLabel = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    /** "Edit Group...": names and describes the selected group in the list only. */
    void EditBtnClick();
    /** OK: writes the groups (`editGroups`) or collects the ticked ones, then closes. */
    void OKBtnClick();

private:
    std::unique_ptr<Ui::TGroupsForm> fUi;

    void FormShow();
    /**
     * Whether a ticked line is of a group without a name, which cannot be given; the user is told
     * which and how to name it, and the form stays open.
     */
    bool refuseNamelessTicks();
    /** Whether the line counts as ticked for the write: ticked, or greyed out. */
    bool lineTicked(int row) const;
    TDataConnection *connection();
};

/**
 * "Edit groups...": the administrator names, describes and marks the groups in the groups
 * dialog; refused (nothing shown, nothing written) without the administrator's right.
 */
void editUserGroups(QWidget *parent);
