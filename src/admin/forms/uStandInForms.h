#pragma once

#include "admin/forms/uUserAdministrationForm.h"
#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QString>

// The library's smaller forms in their first form: each is a plain dialog with OK and Cancel,
// shown through the presenter, that changes nothing. Their own units fill them in later.

/** A plain OK/Cancel dialog with the form's caption; `showModalForm` runs it through the presenter.
 */
class TLeastForm : public QDialog
{
    Q_OBJECT
public:
    TLeastForm(const QString &objectName, const QString &caption, QWidget *parent);
    ~TLeastForm() override;
    /** Shows the form modally through the presenter and answers its modal result. */
    int showModalForm();
};

/** The check-in and check-out dialog. */
class TCheckInOutForm : public TLeastForm
{
    Q_OBJECT
public:
    explicit TCheckInOutForm(QWidget *parent);
};

/** What the groups dialog is opened for. */
enum GroupsFormUsages { editGroups, oneUser, forPedigree };

/**
 * The groups dialog. The caller sets `usage`, `userGroups` (the ticked groups) and, for
 * `forPedigree`, `ownerGroups` (the groups that may be chosen), and reads `userGroups` on OK.
 */
class TGroupsForm : public TLeastForm
{
    Q_OBJECT
public:
    explicit TGroupsForm(QWidget *parent);
    GroupsFormUsages usage = editGroups;
    bitset userGroups;
    bitset ownerGroups;
    /** The number of defined groups listed at the last show. */
    int recCount = 0;
};

/**
 * The permissions dialog for one user: `permissions` in and out; for a user holding the
 * `copyCheck` bit it may set up the user's laptop, after which `ConnectionChanged` is set and the
 * two check-in/out connection strings are to be stored.
 */
class TPermissionsSelectForm : public TLeastForm
{
    Q_OBJECT
public:
    explicit TPermissionsSelectForm(QWidget *parent);
    bitset permissions;
    QString userName;
    QString userID;
    int copyCheck = 6;
    bool ConnectionChanged = false;
    QString DBConnectionStr;
    QString UserConnectionStr;
};
