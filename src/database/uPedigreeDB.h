#pragma once

#include "database/interfaces.h"
#include "foundation/uEnumerations.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TDataConnection;
class TGroupedDetailRows;
class TManifestation;
class TRezuzDate;
class TSymbol;
class TPedigreeDataModule;

// ---- locks, check-points and logs (uPedigreeDBLocks.cpp) ----

/** The lock kind kept in `Pedigrees.IsInUse`. */
enum lockTypes : int { ltNone, ltOrdinary, ltCheckPointed };

/** An ordinary lock is live this long after it was last written. */
inline constexpr qint64 kOrdinaryLockLifeSecs = 15;
/** A check-point lock is live this long after it was written. */
inline constexpr qint64 kCheckPointLockLifeSecs = 60 * 60;
/** The lock refresh and the check-point reminder, in milliseconds. */
inline constexpr int kLockRefreshMs = 5000;
inline constexpr int kCheckPointReminderMs = 600000;

/** The time a lock, session or action is stamped with: UTC, "yyyy-MM-dd HH:mm:ss". */
QString lockTimeText(const QDateTime &time);
/**
 * A stamped time as stored: the UTC text, a date-time value of the engine (taken as UTC) or the
 * older text in the workstation's short format (local time). Invalid when it is none of these.
 */
QDateTime lockTimeFromField(const QVariant &field);
/**
 * Whether a lock is live at `now`: kind 0 never; kind 1 while younger than 15 seconds; any
 * other kind while younger than an hour. A time that cannot be read is no live lock.
 */
bool isLockLive(int isInUse, const QDateTime &lockTime, const QDateTime &now);
bool isLockLive(int isInUse, const QVariant &lockDateTime, const QDateTime &now);
/** The same, at the clock's "now". */
bool isLockLive(int isInUse, const QVariant &lockDateTime);

/**
 * Called after a lock could not be written even on a second try and the user was told: ends
 * the program through its normal shut-down (the default leaves the event loops). Tests install
 * their own; an empty function restores the default. Returns the former hook.
 */
using TLockFailureExit = std::function<void()>;
TLockFailureExit setLockFailureExit(TLockFailureExit hook);

/** The name of this computer and the login name of the user running the program. */
QString localComputerName();
QString localLoginName();

// ---- end of locks, check-points and logs ----

// ---- numbers, new rows and erasing (uPedigreeDBNumbers.cpp) ----

/** What storing an imported pedigree came to. */
enum createPedResults : int { cpOK, cpNoNum, cpExistsAlready, cpFailed };

/** The family's 25 symbol meanings, one per symbol mark. */
using TSymbolMeanings = std::array<QString, enumCount<eSymbolTypes>>;

/**
 * What numbering and new rows need of forms and services of later units: the pedigree
 * information form, the ethnicity chooser, the test administration form and the groups a new
 * pedigree gets. The data-entry and administration units install it; tests answer it.
 */
class IPedigreeDBForms
{
public:
    virtual ~IPedigreeDBForms();
    /** Shows the pedigree information form for the pedigree; its modal result (1 is OK). */
    virtual int editPedigreeInformation(TPedigree &pedigree) = 0;
    /** Shows the ethnicity chooser for an unknown value; the chosen id, -1 for none. */
    virtual int chooseEthnicity(const QString &ethnicity) = 0;
    /** Shows the test administration form with the test as its new test's name. */
    virtual void administerTests(const QString &newTestName) = 0;
    /** The group bits a new pedigree of the logged-on user gets. */
    virtual int getGroupsForPedigree() = 0;
};

/** The installed forms (not owned), or null. */
IPedigreeDBForms *pedigreeDBForms();
/** Installs the forms (not owned) and returns the former ones. */
IPedigreeDBForms *setPedigreeDBForms(IPedigreeDBForms *forms);

// ---- end of numbers, new rows and erasing ----

/**
 * What appending a family needs of the pedigree window: the append itself and the notice that
 * a family was appended. The window installs it; tests answer it.
 */
class IPedigreeAppendHost
{
public:
    virtual ~IPedigreeAppendHost();
    virtual void appendPedigree(TPedigree &basePedigree, TPedigree &appended) = 0;
    virtual void pedigreeAppended() = 0;
};

/** The installed host (not owned), or null. */
IPedigreeAppendHost *pedigreeAppendHost();
/** Installs the host (not owned) and returns the former one. */
IPedigreeAppendHost *setPedigreeAppendHost(IPedigreeAppendHost *host);

/**
 * The pedigree source over the pedigree database, and the one object through which the
 * library reads and writes pedigrees there. Every statement runs on the connection the source
 * is bound to: the data module's pedigree connection unless SetPedigreeConnection points it
 * elsewhere. Accepts the input types 601, 603, 617 and 639.
 */
class TPedigreeDBSource : public TPedigreeSources
{
public:
    /**
     * Made by the owning form over the data module (the library's own when none is given). Reads
     * the database's date order when the pedigree connection is open.
     */
    explicit TPedigreeDBSource(QObject *ownParent, TPedigreeDataModule *module = nullptr);
    ~TPedigreeDBSource() override;

    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override;
    bool actionsVersionNumber(int num) override;
    void closeConnections() override;
    bool wasDataSource() override;
    /** One action, "Append from Pedigree database", owned by the parent form. */
    void getMenuActions(TPedigree *pedigree, int &numMenuActions, QList<QAction *> &items) override;
    /** Appends a family found in the database to the base pedigree. */
    void itemClick(QObject *sender) override;

    /**
     * Binds the source to the connection (not owned; it must outlive the binding): every
     * reader and writer uses it from now on. Its database kind is read again.
     */
    void SetPedigreeConnection(TDataConnection &PedConnection);
    /** The connection the source is bound to; null without a data module. */
    TDataConnection *pedigreeConnection() const { return fPedigreeConnection; }
    TPedigreeDataModule *dataModule() const { return fModule; }

    /**
     * Opens the connection when forced or not yet tried; a failed attempt is remembered, and
     * later unforced checks answer false without trying again.
     */
    bool checkPedigreeConnection(bool force);

    /** Reads the date order in which the database keeps individuals' dates. */
    void readDBDateOrder();
    eDateTypes dbDateOrder() const { return fDBDateOrder; }

    /** Fills the list of user-defined symbol types from the database. */
    void getSymbolImages();
    /** Appends the name of each template family (its number after "Template_"). */
    void GetListOfTemplates(QStringList &templates);
    /** Sets the disease's four codes from its database row; no row leaves them. */
    void getManifestationCodes(TManifestation &manifestation);
    /**
     * The markers of a chromosome, or of a marker set ("chromosome-set" when chromosome sets
     * are in use), in rank order: names in `MarkerList`, their ids in `MarkerIDs` when given.
     */
    void getCurrentMarkers(const QString &Chromosome,
                           QStringList &MarkerList,
                           QList<int> *MarkerIDs = nullptr);

    bool fDataSource = false;
    /** Database id of the pedigree the source works on. */
    int IntPedigreeID = -1;
    /** Database id of the pedigree locked last. */
    int LockedPedigreeID = -1;
    int fNumStringsAdded = 0;
    bool fHasCheckPoint = false;
    bool fHasBeenAccessed = false;
    QStringList fUpdateStrings;
    /** The current individual of the pedigree row read last. */
    int currentSelectedSymbol = -1;
    /** Lock refresh and check-point reminder; 5000 ms, stopped until a pedigree is locked. */
    QTimer *LockTimer() const { return fLockTimer.data(); }

    // ---- locks, check-points and logs (uPedigreeDBLocks.cpp) ----

    /**
     * Outside a check-point: takes or refreshes the lock of the pedigree for the logged-on user
     * when it is free, stale (no live lock) or already the user's, and starts the timer (refresh
     * every 5 s for an ordinary lock, the reminder every ten minutes for a check-point lock).
     * False, with the timer stopped, when another user holds a live lock or took it first (the
     * family is to open read only), and after a write that failed twice.
     * Inside a check-point: writes nothing, looks whether another user has been on the
     * pedigree (told once) and starts the timer again; true.
     */
    bool updatePedigreeLock(int pedigreeID, lockTypes lockType);
    /** Releases this user's lock of the pedigree locked last; another user's lock is never
     * touched. The timer stops. */
    void clearPedigreeLock(int pedigreeID);
    /** What the lock timer does when it fires: the refresh or the check-point reminder. */
    void lockTimerFired();
    /** The kind of lock the timer serves (ltNone while nothing is locked). */
    lockTypes lockTimerKind() const { return fLockTimerKind; }
    /** Stops the lock timer (while pedigrees are copied). */
    void disableLocking();

    /**
     * Opens a check-point on a writable pedigree: the lock becomes a check-point lock and a
     * transaction is begun, in which every later write of the pedigree runs. False when nothing
     * was opened.
     */
    bool CreateCheckPoint(TPedigree &pedigree);
    /** Commits the check-point's transaction and goes back to an ordinary lock. */
    bool PostFromCheckPoint();
    /** Rolls the check-point's transaction back and releases the lock. */
    void ClearCheckPoint(TPedigree &pedigree);
    bool PedigreeIsCheckPointed() const { return fHasCheckPoint; }
    bool PedigreeHasBeenLocked() const { return fHasCheckPoint && fHasBeenAccessed; }

    /**
     * Transactions on the source's connection: a writer begins one only when none is open, and
     * otherwise joins the open one (a check-point's, say). beginTransaction answers whether this
     * call began it; only the caller that began it ends it.
     */
    bool transactionOpen() const { return fHasCheckPoint || fTransactionOpen; }
    bool beginTransaction();
    bool commitTransaction(bool began);
    void rollbackTransaction(bool began);

    /** Logs the session's start; the new session id. Throws TDatabaseError after the report. */
    int LogUserIn(const QString &UserID, const QString &compName, const QString &WinUserName);
    /** Stamps the session's end. Throws TDatabaseError after the report. */
    void LogUserOff(int SessionID, const QString &UserID);
    /**
     * Logs one action of the current session on the pedigree (nothing for a pedigree that is
     * not in the database). Throws TDatabaseError after the report, except for kind
     * uaCopiedOut, whose failure is only reported.
     */
    void recordUserAction(eUserActionKinds actionKind, TPedigree &pedigree);

    // ---- end of locks, check-points and logs ----

    // ---- loading (uPedigreeDBLoad.cpp) ----
    /**
     * The test results of one individual (`sym` given) or of the whole family; false when
     * they cannot be read.
     */
    bool getTestResults(TPedigree &pedigree, TSymbol *sym);
    /** The 25 symbol meanings of the family; types without a stored text take their default. */
    void getSymbolMeanings(TPedigree &pedigree, int pedigreeID);
    /** Reads the marker alleles of the whole family once; false after the error report. */
    bool OpenIndMarkers(int pedigreeID);
    /** Adds the markers read by OpenIndMarkers for this individual. */
    void readIndMarkers(TSymbol &symbol);
    void CloseIndMarkers();
    /** The partial date as text in the database's date order. */
    QString dateToDBText(const TRezuzDate &date) const;
    /** The longest symbol meaning the table accepts, in characters; -1 when unknown. */
    int symbolMeaningMaxLength = -1;
    /** The statements the last load ran (a family's size must not change it). */
    int lastLoadStatementCount() const { return fLoadStatements; }

    // ---- numbers, new rows and erasing (uPedigreeDBNumbers.cpp) ----

    /**
     * Stores an imported pedigree as a new, locked row with its symbol meanings. With an output
     * list, only the statements are added to the list (complete, values written in). cpFailed
     * without a connection or when the row could not be written (the pedigree keeps no id).
     */
    createPedResults createPedigreeInDB(TPedigree &pedigree,
                                        bool ignoreGroups,
                                        bool saveManifestations,
                                        QStringList *outList,
                                        bool allowChangeOfNumber);
    /**
     * A bare pedigree row for an outside host; the number may be changed by the user and is
     * handed back. The new PedigreeID, or -1 (read only, or the question cancelled).
     */
    int createNewPedigree(TPedigree &pedigree, QString &ID);
    /** A default individual row numbered after the highest number; its new id, or -1. */
    int createNewIndividual(TPedigree &pedigree, int pedigreeID, int &idNum);
    /**
     * The highest number made only of digits, plus one ("99" gives "100"), or "Please enter a
     * number" when that number is taken.
     */
    QString getNextCaseNumberFromDB();
    bool locatePedigree(const QString &ID, bool &isLocked) override;
    /**
     * Whether a pedigree has the number (isLocked: whether it is locked live). With a change
     * allowed, the user is asked for another number while it is taken; the number typed last
     * is handed back in ID.
     */
    bool locatePedigree(QString &ID, bool &isLocked, bool AllowChangeOfNumber);
    /** The id of the ethnicity, after asking the user about an unknown one; -1 for none. */
    int checkEthnicity(const QString &Value);
    /** Whether the test is known, after offering to add an unknown one. */
    bool testInDB(const QString &test);
    /** Deletes every row of the family in both databases (its action log stays). */
    void EraseFamily(const QString &number, bool showMsg);
    void EraseRelationships(const QString &number, bool showMsg);
    /** Stores the meanings that differ from their marks' names (all of them into a list). */
    void saveSymbolMeanings(int pedigreeID,
                            const TSymbolMeanings &symMeanings,
                            TPedigree &pedigree,
                            QStringList *outList);

    /** The result of looking a number up: the row's id (-1 for none) and its lock. */
    struct TNumberLookUp
    {
        int id = -1;
        bool locked = false;
        bool cancelled = false;
    };
    /**
     * Looks the number up; with a change allowed asks for another while it is taken, the
     * number changing to the one typed. Throws TDatabaseError after the report.
     */
    TNumberLookUp lookUpNumber(QString &number, bool allowChange);

    // ---- end of numbers, new rows and erasing ----

private:
    TPedigreeDataModule *fModule;
    TDataConnection *fPedigreeConnection = nullptr;
    QPointer<QTimer> fLockTimer;
    // ---- locks, check-points and logs (uPedigreeDBLocks.cpp) ----
    bool writeLockOnce(int pedigreeID, lockTypes lockType, bool &taken);
    void checkForOtherUser();
    QSqlDatabase lockReadDatabase();
    lockTypes fLockTimerKind = ltNone;
    bool fLockTimerConnected = false;
    bool fTransactionOpen = false;
    QString fLockReadName;
    // ---- end of locks, check-points and logs ----
    eDateTypes fDBDateOrder = dtUSA;
    // ---- loading (uPedigreeDBLoad.cpp) ----
    std::shared_ptr<TGroupedDetailRows> fIndMarkersDS;
    int fLoadStatements = 0;
    friend class TPedigreeLoader;
};

// ---- loading (uPedigreeDBLoad.cpp) ----

/** What the find-pedigree form answers when the user chose a family. */
struct TFindPedigreeAnswer
{
    QString pedigreeNumber;
    bool readOnly = false;
    /** The individual chosen in the form; -1 for none. */
    int selectedIndividual = -1;
};
/**
 * Shows the find-pedigree form (owned by `owner`) modally through the presenter; nothing when
 * cancelled. The data-entry forms install it; without one a load by the form finds nothing.
 */
using TFindPedigreePrompt = std::function<std::optional<TFindPedigreeAnswer>(QObject *owner)>;
TFindPedigreePrompt setFindPedigreePrompt(TFindPedigreePrompt prompt);

/** Where a load shows its progress; the window installs the progress form, tests stay silent. */
class ILoadProgress
{
public:
    virtual ~ILoadProgress();
    virtual void setLabel(const QString &text) = 0;
    virtual void setPercent(int percent) = 0;
};
/** Installs the progress (not owned; null: silent) and returns the former one. */
ILoadProgress *setLoadProgress(ILoadProgress *progress);

/** Set while families are loaded without the pedigree window (reports, no-window codes). */
bool loadingWithoutWindow();
void setLoadingWithoutWindow(bool value);
