#pragma once

#include "database/uLaptopFiles.h"
#include "foundation/uEnumerations.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

namespace Ui {
class TPermissionsSelectForm;
}

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

/**
 * Empties the laptop user's id (section "Database users", key "Lineacor") in the laptop
 * settings file of the folder, made with its folder when missing; every other section and key
 * stays. The file is written as UTF-8. False with the reason when it cannot be written.
 */
bool clearLaptopUser(const QString &laptopFolder, QString *reason = nullptr);

/**
 * The permissions dialog for one user: `permissions` in and out; for a user holding the
 * `copyCheck` bit it may set up the user's laptop, after which `ConnectionChanged` is set and the
 * two check-in/out connection strings are to be stored. The names of the bits come from the
 * `userPermissions` table: a row stands for the one bit its `PermissionsID` holds.
 */
class TPermissionsSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPermissionsSelectForm(QWidget *parent);
    ~TPermissionsSelectForm() override;

    bitset permissions;
    QString userName;
    QString userID;
    int copyCheck = 6;
    bool ConnectionChanged = false;
    QString DBConnectionStr;
    QString UserConnectionStr;

    /** Fills the list, shows the form modally through the presenter and answers its result. */
    int showModalForm();

    QListWidget *PermissionsCB = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QWidget *CheckInOutPanel = nullptr;
    QPushButton *CopyBtn = nullptr;

    /** The bit each list item stands for. */
    const QList<int> &bitValues() const { return fBitValues; }

    /** Shows or hides the laptop panel after a tick changed. */
    void PermissionsCBClick();
    /** OK: collects the ticked bits and closes. */
    void OKBtnClick();
    /** "Setup the user's laptop": the laptop strings, its settings file, the set-up program. */
    void CopyBtnClick();

private:
    std::unique_ptr<Ui::TPermissionsSelectForm> fUi;

    void FormShow();
    /** The list item of the `copyCheck` bit; -1 when no row names that bit. */
    int copyItem() const;
    bool copyItemTicked() const;

    QList<int> fBitValues;
    /** Whether the copy item was ticked at the previous click. */
    bool fCopyChecked = false;
};
