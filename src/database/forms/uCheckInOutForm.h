#pragma once

#include "database/uCheckInOutQueries.h"
#include "database/uPedigreeCopy.h"
#include "database/uPedigreeDataModule.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TCheckInOutForm;
}

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TPedigreeSources;

/**
 * The Rezuz source whose clinics the check-out page lists, put in place by the open library
 * (`TScopedInstance<TClinicTreeSource>`); without one, or while it reports no connection, the
 * clinic tree stays hidden.
 */
struct TClinicTreeSource
{
    TPedigreeSources *source = nullptr;
};

/** What the dialog is given of the logged-on user and the library. */
struct TCheckInOutSetup
{
    /** The central pair (its pedigree and user connections, open) and the laptop's pedigree
     * connection (`extDBConnection`). */
    TPedigreeDataModule *module = nullptr;
    /** The user's check-in and check-out connection strings: the laptop's two databases. */
    QString laptopPedigreeConnection;
    QString laptopUserConnection;
    QString userID;
    /** The folder of the main library, where the laptop set-up program lies. */
    QString libraryFolder;
    std::function<QString()> rezuzUserName;
    std::function<void(const QString &)> setRezuzUserName;
    /**
     * Whether the logged-on user may check pedigrees in and out (the copy right and a write
     * right), asked again before every action writes; without it nothing is written.
     */
    std::function<bool()> mayCheckInOut;
};

/**
 * "Check Pedigrees In & Out...": families checked out of the central database onto the
 * laptop's, checked back in, copied in from the laptop when the centre lacks them, or released.
 * The copying is `copyCheckedPedigrees`; the dialog chooses the families and the direction.
 */
class TCheckInOutForm : public QDialog
{
    Q_OBJECT
public:
    TCheckInOutForm(TCheckInOutSetup setup, QWidget *parent = nullptr);
    ~TCheckInOutForm() override;

    /** FormShow, then the dialog through the presenter; answers its modal result. */
    int showModalForm();

    void FormShow();
    void AddBtnClick();
    void LBEditChange();
    void SelectLBClick(int row);
    void treeListClinicsClick(QTreeWidgetItem *item);
    void treeListClinicsExpanding();
    void treeListClinicsCollapsing();
    void CheckOutBtnClick();
    void CheckBackInBtnClick();
    void CopyToCentreBtnClick();
    void btnIgnoreClick();
    void CheckInTSEnter();
    void tsIgnoreEnter();
    void btnCheckAllClick();
    void btn2Click();
    void HelpBtnClick();

    /** The laptop's user database; its pedigree database is the module's `extDBConnection`. */
    TDataConnection extUserConnection{QStringLiteral("extUserConnection")};
    /** Set by an expand or collapse of the clinic tree: the click that caused it is ignored. */
    bool isExpandingContracting = false;

    QTabWidget *CheckInOutPageCtl = nullptr;
    QWidget *CheckInTS = nullptr;
    QWidget *CheckOutTS = nullptr;
    QWidget *ExtraPedsTS = nullptr;
    QWidget *tsIgnore = nullptr;
    QListWidget *CheckedOutLB = nullptr;
    QListWidget *PedigreesLB = nullptr;
    QListWidget *SelectLB = nullptr;
    QListWidget *CopyCentrallyLB = nullptr;
    QListWidget *chklstIgnore = nullptr;
    QLineEdit *LBEdit = nullptr;
    QLabel *LBEditLbl = nullptr;
    QLabel *SelectLbl = nullptr;
    QLabel *lblTreeView = nullptr;
    QTreeWidget *treeListClinics = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *CheckOutBtn = nullptr;
    QPushButton *CheckBackInBtn = nullptr;
    QPushButton *CopyToCentreBtn = nullptr;
    QPushButton *btnIgnore = nullptr;
    QPushButton *btnCheckAll = nullptr;
    QPushButton *btn2 = nullptr;

private:
    TDataConnection &laptop() const { return fSetup.module->extDBConnection; }
    TDataConnection &central() const { return fSetup.module->PedigreeDBConnection; }
    TDataConnection &centralUser() const { return fSetup.module->UserDataConnection; }

    /** Opens the laptop's pedigree database, reporting a failure. */
    bool openLaptop();
    void listCheckedOutPedigrees();
    bool hasOverduePedigrees();
    void listExternalOnlyPedigrees();
    void listRezuzClinics();
    void showClinicTree(bool shown);
    /** The choice of numbers in place of the number edit, or the edit again. */
    void showChoices(bool shown);
    void fitCheckOutList();
    /** The number edit back in place of the selection list, emptied and focused. */
    void showNumberEdit();
    /** Puts the number in the check-out list (once) and checks it. */
    void addForCheckOut(const QString &number);
    /**
     * An action's frame: the user's rights asked again (a user who has lost them is told, and
     * nothing is done), the selection list hidden, the laptop set-up program run once a day,
     * both laptop connections opened (a failure reported, the copy then fails per family), the
     * work, the connections closed.
     */
    void runAction(const std::function<void()> &work);

    std::unique_ptr<Ui::TCheckInOutForm> fUi;
    TCheckInOutSetup fSetup;
    /** The families of the last Add that found several, for the choice in the selection list. */
    std::vector<checkinout::TCentralFamily> fChoices;
    bool fTreeShown = false;
    QElapsedTimer fSinceExpanding;
};

/**
 * Says what a check-out, check-in or copy from the laptop did: how many families went and, in
 * `place`, the database they went to; families that could not go are counted after it, and an
 * empty choice is told as such.
 */
void tellCopyOutcome(eCopyKinds kind, const TCopyOutcome &outcome, const QString &place);

/** Tells the user that he may not check pedigrees in or out, and that nothing was copied. */
void tellMayNotCheckInOut();

/**
 * Once a day, at the first check-in or check-out action: runs the laptop set-up program in the
 * library's folder with "-s", from its own folder, and waits for it while the windows keep
 * painting; then "Last checked" of "Checking in or out" in the user settings file becomes
 * today. False when it had run today already.
 */
bool runLaptopSetupDaily(const QString &libraryFolder);
