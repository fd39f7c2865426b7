#pragma once

#include "database/interfaces.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TColumnDef;
class TAnnotation;
class TDataConnection;
class TGroupedDetailRows;
class TManifestation;
class TManifestations;
class TPedigreeSourceDetail;
class TRelationship;
class TRezuzDate;
class TRiskInfoRec;
class TScreenObject;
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
/**
 * How long a refresh waits on a lock row or database another session holds before it gives up
 * until the next refresh, in milliseconds (a server engine waits at least a second).
 */
inline constexpr int kLockRefreshWaitMs = 250;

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
/** "column = name" for a value read, "column IS NULL" for a NULL read (which binds nothing). */
QString sameAsRead(const QString &column, const QVariant &value, const QString &name);
/**
 * The condition of a write that goes in only while a family's lock columns (`IsInUse`,
 * `LockedBy`, `LockDateTime`) still hold what was read: a workstation that took the lock
 * between the reading and the writing makes the write change no row. The values its marks bind
 * are appended to `values`, in order.
 */
QString lockAsRead(const QVariant &isInUse,
                   const QVariant &lockedBy,
                   const QVariant &lockDateTime,
                   QVariantList &values);

/**
 * Called after a lock could not be written even on a second try and the user was told: ends
 * the program through its normal shut-down (the default leaves the event loops). Tests put
 * their own in place (`TScopedInstance<TLockFailureExit>`); an empty function is the default.
 */
struct TLockFailureExit
{
    std::function<void()> exit;
};

/**
 * A write refused because this workstation no longer holds the lock of the family it writes:
 * another workstation has taken it, or the database ended the family's check-point and the
 * family is still to be shown as stored. The user has been told.
 */
class TLockLostError : public TDatabaseError
{
public:
    using TDatabaseError::TDatabaseError;
};

/**
 * A write refused because a check-point of another workstation holds the whole database (the
 * embedded file) until it is posted or cleared. The user has been told so, in those words.
 */
class TDatabaseHeldError : public TDatabaseError
{
public:
    using TDatabaseError::TDatabaseError;
};

/** The name of this computer and the login name of the user running the program. */
QString localComputerName();
QString localLoginName();

/**
 * The session a lock belongs to, as `Pedigrees.LockSession` keeps it: this computer, this
 * process and the logged-on user's session row ("computer|process|session").
 */
QString lockSessionText();
/**
 * Whether a lock's session has ended for certain: it names this computer and either this
 * process (under an earlier session) or a process that no longer runs. A session of another
 * computer, or one that cannot be read, may still be alive.
 */
bool lockSessionEnded(const QVariant &lockSession);
/** Whether the database's `Pedigrees` rows keep the lock's session (an older database that
 * could not take the column at opening does not). */
bool keepsLockSessions(const QSqlDatabase &db);
/** A stamped time (see lockTimeFromField) as the workstation shows it: its local time in its
 * own short date and time form; a text that is no time as it is. */
QString lockTimeShown(const QVariant &stored);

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

/** The forms in place (`TScopedInstance<IPedigreeDBForms>`, not owned), or null. */
IPedigreeDBForms *pedigreeDBForms();

// ---- end of numbers, new rows and erasing ----

/**
 * What appending a family needs of the pedigree window: the append itself and the notice that
 * a family was appended. The window puts itself in place while it lives
 * (`TScopedInstance<IPedigreeAppendHost>`); tests put their own.
 */
class IPedigreeAppendHost
{
public:
    virtual ~IPedigreeAppendHost();
    virtual void appendPedigree(TPedigree &basePedigree, TPedigree &appended) = 0;
    virtual void pedigreeAppended() = 0;
};

/** The host in place (not owned), or null. */
IPedigreeAppendHost *pedigreeAppendHost();

/**
 * Called once the database itself has ended the check-point of the family on screen, after the
 * source has told the user, ended the check-point and left the family read only: the window
 * then shows the family as stored, once the edit or store under way has ended. The window puts
 * its own in place while it lives (`TScopedInstance<TCheckPointEndedHook>`); tests put theirs.
 */
struct TCheckPointEndedHook
{
    std::function<void()> showFamilyAsStored;
};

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
     * False, with the timer stopped, when another workstation holds a live lock or took it
     * first, and when the row stayed busy through the short wait (the family is to open read
     * only; the user is told, unless the family is loaded without the window), and after a write
     * that failed twice (a lost connection ends the program). A lock belongs to the session
     * that wrote it: a live lock of another session counts as another workstation's even under
     * the user's own id, on this computer or another, unless that session has ended for certain
     * (lockSessionEnded).
     * A refresh of the lock this source holds that finds the row busy keeps the lock and tries
     * again at the next tick; one that finds the lock taken tells the user, and the family turns
     * read only.
     * Inside a check-point: writes nothing, looks whether another user has been on the
     * pedigree (told once) and starts the timer again; true.
     */
    bool updatePedigreeLock(int pedigreeID, lockTypes lockType);
    /**
     * Refreshes the ordinary lock this source holds before a long step (nothing without one,
     * inside a check-point or a writer's transaction). False when the lock was found lost.
     */
    bool refreshHeldLock();
    /** The family whose lock this source holds, -1 for none. */
    int heldLockID() const { return fHeldLockID; }
    /** Whether the lock of the family was found taken by another workstation. */
    bool lockLost() const { return fLostLockID != -1; }
    /**
     * Whether a live lock in a `Pedigrees` row, as read at the database's time `now`, belongs
     * to another workstation (see updatePedigreeLock).
     */
    bool lockHeldElsewhere(int pedigreeID,
                           const QVariant &isInUse,
                           const QVariant &lockedBy,
                           const QVariant &lockDateTime,
                           const QVariant &lockSession,
                           const QDateTime &now);
    /** Tells the user that the family is locked by `lockedBy` since `lockTime` and opens read
     * only (nothing while loading without the window). */
    static void tellLockedReadOnly(const QString &lockedBy, const QVariant &lockTime);
    /** Releases this user's lock of the pedigree locked last; another user's lock is never
     * touched. The timer stops. */
    void clearPedigreeLock(int pedigreeID);
    /**
     * What the lock timer does when it fires: the refresh or the check-point reminder. A tick
     * that comes while a message or form is open refreshes the held lock quietly; anything else
     * it would do (tell, end the program) waits until they have all closed. A tick that comes
     * while another is running does nothing.
     */
    void lockTimerFired();
    /** The kind of lock the timer serves (ltNone while nothing is locked). */
    lockTypes lockTimerKind() const { return fLockTimerKind; }
    /** Stops the lock timer (while pedigrees are copied). */
    void disableLocking();

    /**
     * Opens a check-point on a writable pedigree: the lock becomes a check-point lock and a
     * transaction is begun, in which every later write of the pedigree runs, each store as a
     * savepoint of it. False when nothing was opened.
     */
    bool CreateCheckPoint(TPedigree &pedigree);
    /**
     * While a check-point is open, refuses a store of another family than the check-pointed one
     * (`pedigreeID`, -1 for a new one) before it begins, and tells the user under `title`, once;
     * whether it refused. The connection would refuse the store's first write all the same: this
     * tells it in the words of the store's route, before anything is done.
     */
    bool refuseAndTellAnotherFamily(int pedigreeID, const QString &title);
    /**
     * Commits the check-point's transaction and goes back to an ordinary lock. A commit that
     * fails takes the check-point back whole, tells the user so and releases the lock, as
     * ClearCheckPoint does: false then, and no check-point is open any more.
     */
    bool PostFromCheckPoint();
    /** Rolls the check-point's transaction back and releases the lock. */
    void ClearCheckPoint(TPedigree &pedigree);
    bool PedigreeIsCheckPointed() const { return fHasCheckPoint; }
    bool PedigreeHasBeenLocked() const { return fHasCheckPoint && fHasBeenAccessed; }
    /**
     * Before an edit of the family is written: when it is the family on screen that a check-point
     * the database ended left read only, and it has not been read again since, the edit would
     * only be drawn. The user is told so, and TLockLostError is thrown: the edit is taken back.
     */
    void refuseEditBeforeShownAsStored(const TPedigree &pedigree);
    /**
     * After a write the database refused: when a check-point of another workstation holds the
     * whole database (the embedded file), the user is told so under `title` in plain words, the
     * connection's error says the same (marked told, so that its report shows nothing more),
     * and the answer is true. Otherwise nothing is told.
     */
    bool tellHeldByAnotherCheckPoint(const QSqlError &error, const QString &title);

    /**
     * Transactions on the source's connection: a writer begins one when none is open, a
     * savepoint of the check-point directly inside one, and otherwise joins the open store.
     * beginTransaction answers whether this call began it; only the caller that began it ends
     * it.
     */
    bool transactionOpen() const
    {
        return fHasCheckPoint || fTransactionOpen
               || (fPedigreeConnection && fPedigreeConnection->transactionOpen());
    }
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

    // ---- shared by the writers (uPedigreeDBWrite.cpp) ----

    /** The logged-on user may only read: writers then run no statement at all. */
    bool readOnlyUser() const;

    /**
     * Runs one statement on the bound connection, its values bound in order (":param0",
     * ":param1", ... or "?"), and answers the rows it affected. With a list, the statement is
     * only appended to it, complete with its values written in as literals of the connection's
     * dialect, and -1 is answered. A failure is shown by the database error report and thrown as
     * TDatabaseError. Prepared statements are kept and reused by their text.
     */
    int writeStatement(const QString &sql,
                       const QVariantList &values = {},
                       QStringList *outList = nullptr);
    /** The statement with its values written in as literals of the connection's dialect. */
    QString statementText(const QString &sql, const QVariantList &values) const;
    /** Runs a query on the bound connection; nothing after the error report. */
    std::optional<QSqlQuery> readStatement(const QString &sql, const QVariantList &values = {});
    /** Forgets the prepared statements kept (the connection changed or was reopened). */
    void clearStatementCache();

    // The UPDATE builder shared by the writers of stored rows.
    /** Empties the texts of the UPDATE being built. */
    void initialiseUpdate();
    /** Starts an UPDATE: the command text becomes `head` and nothing has been added. */
    void beginUpdate(const QString &head);
    /**
     * Adds "name=value, " (nothing for a user who may only read): a text becomes the next
     * parameter, an empty text '', a number (isInt) is written as given.
     */
    void addUpdateStrings(const QString &fName, const QString &fValue, bool isInt);
    /** Removes the trailing ", "; the texts are bound when the statement runs. */
    void trimUpdateComma();
    QString updateCommandText() const { return fUpdateCommand; }
    /**
     * Appends the WHERE text to the trimmed UPDATE and runs it with the texts bound (or collects
     * it into the list); the rows affected, -1 when collected.
     */
    int runUpdate(const QString &whereClause, QStringList *outList = nullptr);

    /** "yyyy-MM-dd HH:mm:ss" of the time as given (the caller converts to UTC when it must). */
    static QString dbDateTimeText(const QDateTime &time);
    /** The local date-time of a date-time value (days since 30 December 1899). */
    static QString dbDateTimeText(double dateTime);
    /** A real number with "." whatever the locale. */
    static QString dbNumberText(double value);

    // shared helper added by updates
    /** The id of the individual's stored row; nothing while it has none. */
    static std::optional<int> storedIndividualID(const TSymbol &ind);
    /** Text lines as a memo column keeps them: each line followed by CR LF. */
    static QString storedLines(const QStringList &lines);

    // ---- end of shared by the writers ----

    // ---- updates of stored rows (uPedigreeDBUpdate.cpp) ----

    /**
     * Updates the columns of `piIn` of the individual's stored row, in member order, and writes
     * the risk record and haplotype-bar colours the set names. Nothing for a read-only pedigree
     * or an individual without a row. An individual ID longer than 20 characters is cut in the
     * individual too, and the user is told. Throws TDatabaseError after the report.
     */
    void saveIndDetail(setSymInfo piIn, TSymbol &ind, TPedigree &pedigree);
    /**
     * Writes the colours of the individual's first haplotype-bar marker (id -2) to its stored
     * allele row; nothing without such a marker. Throws TDatabaseError after the report.
     */
    void saveHaplotypeBarColours(TSymbol &ind);
    /**
     * Updates the columns of `piIn` of the pedigree's row from `piStr`, which holds one text per
     * member present, in member order (members skipped by the database version use theirs up
     * too). Tells the user when no row was updated; a failure is only reported.
     */
    void refreshPedigreeData(TPedigree &pedigree, setPedInfo piIn, const QStringList &piStr);
    /**
     * Records one update of the base pedigree by the logged-on user (time in UTC) and writes its
     * summary columns that changed since it was read. Nothing for a user who may only read or
     * the batch user. Throws TDatabaseError after the report.
     */
    void updateCurrentUserAndPedigree();
    /**
     * Stores a new information source of the pedigree (its id is set once stored; a failure is
     * only reported), or updates the columns `psi` names of a stored one (throws TDatabaseError
     * after the report). The catch-all source row 0 is made first when missing.
     */
    void
    updatePedigreeSource(setPedSourceInfo psi, TPedigree &pedigree, TPedigreeSourceDetail &source);
    /** Deletes one information-source row; a failure is only reported. */
    void removePedigreeSource(int sourceID);

    // ---- end of updates of stored rows ----

    // ---- check-out marks (uPedigreeDBCheckOut.cpp) ----

    /**
     * Writes the check-out mark of a copy into the pedigree's row of the bound database: the
     * state of the kind (1 for ckCheckOut, 2 for ckCheckedOut, 0 for the others), the logged-on
     * user, the time (UTC, as lockTimeText writes it) and the connection strings, each part
     * between the two "¬" without its password items. ckCopyAndDelete has no mark. False when
     * nothing was written (the failure reported).
     */
    bool CheckPedigreeOut(TPedigree &pedigree, eCopyKinds kind, const QString &connectionStrs);

    // ---- end of check-out marks ----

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
    /**
     * symbolMeaningMaxLength, read from the table first while it is unknown (no family read
     * yet); -1 without a connection or a declared width.
     */
    int symbolMeaningWidth();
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
    /**
     * The id of the ethnicity, after asking the user about an unknown one; -1 for none. An
     * ethnicity the user chose to add that cannot be added, and a list that cannot be read, are
     * reported and thrown as TDatabaseError.
     */
    int checkEthnicity(const QString &Value);
    /** Whether the test is known, after offering to add an unknown one. */
    bool testInDB(const QString &test);
    /**
     * Deletes every row of the family in both databases (its action log stays): the user rows
     * through `userConnection` when given (the user database paired with the bound pedigree
     * database), else through the module's user connection.
     */
    void
    EraseFamily(const QString &number, bool showMsg, TDataConnection *userConnection = nullptr);
    void EraseRelationships(const QString &number, bool showMsg);
    /**
     * Deletes every row of the family with the id in the bound pedigree database (its action
     * log stays), joining an open transaction. Throws TDatabaseError after the report.
     */
    void erasePedigreeRows(int pedigreeID);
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

    // ---- relationships and positions (uPedigreeDBRelationships.cpp) ----

    /**
     * Writes a partnership: one without a row first takes the row of its couple (a partnership of
     * one partner only a row without another partner), else is inserted under a new key, which
     * it keeps once the row is written; one with a row has the columns of `piIn` updated. Nothing
     * when neither partner is stored, for a read-only family or a user who may only read. With a
     * list the statements are collected, complete, and nothing is written. Throws TDatabaseError
     * after the report.
     */
    void saveRelationship(setRelInfo piIn,
                          TRelationship &relationship,
                          TPedigree &pedigree,
                          QStringList *outList);
    /**
     * Writes the partners of a stored partnership's row as the family holds them, the mother
     * as Spouse1; nothing without a row, without both partners stored, for a read-only family or
     * a user who may only read. Throws TDatabaseError after the report.
     */
    void saveCoupleOrder(TPedigree &pedigree, const TRelationship &relationship);
    /**
     * Deletes a stored partnership's row and clears its children's parents, in memory and in their
     * rows, in one transaction; a failure leaves rows and memory as they were and is thrown.
     */
    void removeRelationship(TPedigree &pedigree, TRelationship &relationship);
    /**
     * Deletes the family's partnership rows and writes every partnership again as new, in one
     * transaction; a failure leaves rows and ids as they were and is thrown.
     */
    void restoreRelationships(TPedigree &pedigree);
    /**
     * Writes the position of a moved annotation, disease key or stored individual; the position
     * becomes the original one also for a user who may only read, who writes nothing. Throws
     * TDatabaseError after the report.
     */
    void savePosition(TScreenObject &item, TPedigree &pedigree);

    // ---- end of relationships and positions ----

    // ---- drawn objects, symbols, snapshots and results (uPedigreeDBSave.cpp) ----

    /**
     * Stores the three pictures (male, female, unknown sex) of a user-defined symbol kind. With
     * id -1 a new row is made and its key handed back in id; when that row cannot be written
     * the failure is reported, id stays -1 and nothing else is written. The character form
     * stores each character's code as decimal text, the text form the texts as UTF-8.
     */
    void saveSymbolImages(int &id,
                          eSymbolDrawn st,
                          const QString &fontName,
                          QChar cMale,
                          QChar cFemale,
                          QChar cUnknown);
    void saveSymbolImages(int &id,
                          eSymbolDrawn st,
                          const QString &fontName,
                          const QString &cMale,
                          const QString &cFemale,
                          const QString &cUnknown);
    void saveSymbolImages(int &id,
                          eSymbolDrawn st,
                          const QString &fontName,
                          const QByteArray &cMale,
                          const QByteArray &cFemale,
                          const QByteArray &cUnknown);
    /** Deletes a user-defined symbol kind's row; false for id -1, a reader, or a failure. */
    bool RemoveSymbolImages(int id);
    /** The file the pedigree window draws a snapshot into, in the per-user data folder. */
    static QString snapshotFileName();
    /**
     * Stores the snapshot file's picture with the comment, the user and today's date for the
     * pedigree, in one statement. Nothing without the file or when it is no picture; a failure
     * is reported and not passed on. Whether a row was stored.
     */
    bool saveSnapshot(TPedigree &pedigree, const QString &Comment);
    /**
     * Inserts or updates the stored row of an annotation, the disease key, the pedigree box or
     * the marker box for the pedigree. An id that names no row of this pedigree is stored as
     * new. Nothing for a read-only pedigree, another kind of object or a pedigree that is not
     * stored.
     */
    void
    savePedigreeObject(TPedigree &pedigree, TScreenObject &pedigreeObject, QStringList *outList);
    /** Deletes the annotation's stored row of this pedigree (none without an id). */
    void DeleteAnnotation(TPedigree &pedigree, TAnnotation &annotation);
    void removeAnnotation(TPedigree &pedigree, int annotation);
    /**
     * Stores a risk result as a drawn object of kind 4: the risk, the day and part of the day
     * it was stored, and the source type with the result lines.
     */
    void storeCalcResults(TPedigree &pedigree,
                          const QString &sourceType,
                          const QStringList &ResultLst,
                          int risk);
    /**
     * Inserts (negative id; the new id is set after success) or updates the individual's risk
     * record. A failure is reported and answered false, not thrown.
     */
    bool saveRiskInfo(TRiskInfoRec &riskInfo, int individualID, QStringList *outList = nullptr);
    /** Writes the disease key's anchor into the pedigree's row. */
    void saveManifestationsPos(TManifestations &manifestations, TPedigree &pedigree);
    /**
     * Links the disease at idx of the disease key to the pedigree, storing the disease first
     * when it has no id; the disease's id. The form without a pedigree links it to the
     * source's base pedigree. -1 when the disease could not be stored (reported, not thrown).
     */
    int savePedigreeManifestation(int idx, QStringList *outList);
    int savePedigreeManifestation(TPedigree &pedigree, int idx, QStringList *outList);

    // ---- end of drawn objects, symbols, snapshots and results ----

    // ---- individuals, diagnoses, tests and markers (uPedigreeDBIndividuals.cpp) ----

    /**
     * A stored individual has the columns of `piIn` updated (saveIndDetail). One without a
     * pedigree-database id is inserted under a new key, which it takes once the row is written;
     * an individual ID over 20 characters is cut and the user told. A failed insert is tried once
     * more after the connection was opened again, but not inside an open transaction. Nothing
     * for a read-only family. With a list the statement is collected, complete. Throws
     * TDatabaseError after the report.
     */
    void saveIndividual(
        setSymInfo piIn, TSymbol &ind, int idx, TPedigree &pedigree, QStringList *outList);
    /**
     * Inserts diagnosis `idy` of a stored individual (its disease row first, when missing), or
     * updates a stored one. A failure is reported and not passed on (see writeFailuresNotPassedOn).
     */
    void
    saveIndividualManifestation(TPedigree &pedigree, TSymbol &ind, int idy, QStringList *outList);
    /** Deletes the row of a stored diagnosis; throws TDatabaseError after the report. */
    void deleteIndManifestation(TPedigree &pedigree, int idx, TSymbol &sym);
    /**
     * The `Manifestations` id of the disease at `index` of the key: the row of its name (cut to
     * 72 characters), else a new row. -1 for a user who may only read, and after a failure, which
     * is reported and not passed on.
     */
    int createManifestationRecord(int index, QStringList *outList);
    /**
     * Writes the decoration `ids` of a stored individual: inserted when its DBRecID is 0, else
     * updated. Throws TDatabaseError after the report.
     */
    void saveIndividualSymbolDetail(TSymbol &ind, eSymbolTypes ids, QStringList *outList = nullptr);
    /** Deletes the decoration's row; its DBRecID becomes 0. Throws TDatabaseError. */
    void deleteIndividualSymbol(TSymbol &ind, eSymbolTypes ids);
    /**
     * Writes one test result (dates are date-time values). A test id of -1 is looked up by the
     * test's name, and a missing test is refused with a message; the same result of the same
     * test, individual and day is stored once; an individual-test id of -1 inserts a new row.
     * With a list one complete INSERT is collected. Throws TDatabaseError after the report.
     */
    void saveIndTest(int testKind,
                     const QString &testName,
                     double testDate,
                     double testReceived,
                     const QString &indID,
                     double testResult,
                     const QString &testDesc,
                     bool indtestPM,
                     int indTestID,
                     int testID,
                     QStringList *outList);
    /**
     * Writes the allele rows of every marker of a stored individual, inserting those not yet in
     * the database; the first failure stops the rest and is thrown after the report.
     */
    void writeIndMarkers(TSymbol &symbol, QStringList *outList);
    /** Inserts the alleles of a marker the individual has no row for. Throws TDatabaseError. */
    void CreateIndMarkerRecord(const QString &IndividualID,
                               int MarkerID,
                               int Allele1,
                               int Allele2,
                               int Allele3,
                               int Allele4);
    /**
     * The id of the marker of that name (told when `report`), or of a new marker row; the name
     * "?" always makes a new row. -1 for a user who may only read. Throws TDatabaseError.
     */
    int CreateMarkerRecord(const QString &Chromosome,
                           bool report,
                           const QString &Name,
                           const QString &numAll,
                           const QString &rank,
                           const QString &Provenance);
    /** Adds a marker set; its new id in `ID`. False after a reported failure. */
    bool addMarkerSet(const QString &newName, const QString &description, int &ID, int Chromosome);
    /** Adds and removes a marker of a set; failures are reported, not passed on. */
    void addMarkerSetMarker(const QString &mName, int mID, int sID);
    void removeMarkerSetMarker(int mID, int sID);

    // shared helper added by individuals
    /**
     * How many writes failed without the failure being passed on (reported only, as diagnoses
     * and disease rows do for their single callers): a whole save compares it before and after.
     */
    int writeFailuresNotPassedOn() const { return fWriteFailuresNotPassedOn; }
    void noteWriteFailureNotPassedOn() { ++fWriteFailuresNotPassedOn; }
    /**
     * An edit written as a whole (TEditTransaction) begins or ends; they nest. Inside one, once
     * a statement of the edit failed and was told, the edit's later writes are neither run nor
     * told again: the failure is passed on at once, and the edit is taken back whole.
     */
    void editBegun() { ++fEditsOpen; }
    void editEnded()
    {
        fEditsOpen = fEditsOpen > 0 ? fEditsOpen - 1 : 0;
        if (fEditsOpen == 0) {
            fEditWriteFailed.reset();
            endCheckPointTheDatabaseEnded();
        }
    }

    // ---- end of individuals, diagnoses, tests and markers ----

    // ---- the whole save (uPedigreeDBWhole.cpp) ----

    /**
     * Writes the family in one pass: the diseases of the key for it; every individual (a new
     * one inserted with its decorations) with its markers, risk record to insert (id -2),
     * diagnoses and tests; every partnership with all its columns; every annotation. Rows
     * already stored are left or rewritten, never doubled. It joins a transaction already open
     * (a copy's, a check-point's) and otherwise runs in one of its own, which a failure rolls
     * back with the ids the pass gave. False for a read-only pedigree or user (nothing
     * written) and, when any write failed (also one its writer only reported), after the one
     * message "Pedigree has not been completely saved" with the database's report of the first
     * failing statement, or else the reason a writer threw. `Update` is not used.
     */
    bool savePedigree(TPedigree &pedigree, bool Update) override;
    /**
     * The same pass for the individuals from `firstAdded` on, appended to the stored family:
     * each with all that hangs below it, the key's diseases for the family, the couples with one
     * of them as a partner (childless ones included) and the annotations that have no row yet;
     * the family's own people without a row are stored with them. The family's rows already
     * stored are not rewritten. True, with nothing written, for a family that is not stored or
     * may not be written; false when nothing was stored.
     */
    bool saveAppendedIndividuals(TPedigree &pedigree, int firstAdded);
    /**
     * The same pass collected into the list, each statement complete with its values written
     * in; nothing is written (look-ups and keys are still read). The rows' ids are given as
     * their statements are collected. False, after the message, when the pass failed.
     */
    bool saveSQLPedigree(TPedigree &pedigree, QStringList &outList);
    /**
     * Replaces a stored family's rows below its `Pedigrees` row by the family in memory, in one
     * transaction: the rows are deleted, the ids in memory forgotten and the pass run; true only
     * once that was committed. A failure rolls back and puts the ids back. Stored results and
     * the marker box's row are no rows of the pass and stay.
     */
    bool updatePedigree(TPedigree &pedigree);
    /** The pass's steps, each with an output list or none (direct writing). */
    void savePedigreeManifestations(TPedigree &pedigree, QStringList *outList);
    /** The individuals from `first` on. */
    void saveIndividuals(TPedigree &pedigree, QStringList *outList, int first = 0);
    void saveRelationships(TPedigree &pedigree, QStringList *outList);

    // ---- end of the whole save ----

private:
    TPedigreeDataModule *fModule;
    TDataConnection *fPedigreeConnection = nullptr;
    QPointer<QTimer> fLockTimer;
    // ---- locks, check-points and logs (uPedigreeDBLocks.cpp) ----
    struct TLockAttempt;
    TLockAttempt writeLockOnce(int pedigreeID, lockTypes lockType, bool refreshing);
    bool takeOrRefreshLock(int pedigreeID, lockTypes lockType);
    bool ownsLockRow(int pedigreeID,
                     const QVariant &lockedBy,
                     const QVariant &lockDateTime,
                     const QVariant &lockSession);
    bool lockRowsKeepSessions();
    void noteLockLost(int pedigreeID);
    void confirmHeldLock();
    /**
     * Whether another session holds a live lock of the family, read in the writer's
     * transaction; when it does the user is told under `title`. A lock row that cannot be read
     * is reported and thrown as TDatabaseError.
     */
    bool tellFamilyHeldElsewhere(int pedigreeID, const QString &title);
    void checkForOtherUser();
    /** The refresh of the held ordinary lock, telling nothing; whether the lock is still ours. */
    bool refreshLockQuietly();
    QSqlDatabase lockReadDatabase();
    /**
     * Once no store or edit of this source is open any more, a check-point whose transaction
     * the database itself has ended (TDataConnection::checkPointEnded) is ended here too: the
     * user is told that nothing since it was kept, the family on screen turns read only and is
     * released, and the window is asked to show it as stored (TCheckPointEndedHook).
     */
    void endCheckPointTheDatabaseEnded();
    /**
     * The family on screen, when it is the one locked, turns read only until it is read again
     * (refuseEditBeforeShownAsStored); `lost`: the connection was lost, and it cannot be.
     */
    void leaveShownFamilyReadOnly(bool lost);
    /**
     * On a database that one writer holds whole while it writes (TSqlDialect::writesOneAtATime),
     * the words that tell of the live check-point of another session, which then holds it: "The
     * database is held by a checkpoint of <user> on pedigree <number> since <time>". Empty on
     * other engines, or when none is found.
     */
    QString anotherWorkstationsCheckPoint();
    /**
     * After a statement the database refused as busy: when a check-point of another session
     * holds the database (anotherWorkstationsCheckPoint), the connection's errors say so in place
     * of the engine's, and the answer is true.
     */
    bool explainHeldByCheckPoint(const QSqlError &error);
    lockTypes fLockTimerKind = ltNone;
    // A tick is running; a tick waits for the open messages and forms to close.
    bool fTickRunning = false;
    bool fTickPutOff = false;
    bool fLockTimerConnected = false;
    bool fTransactionOpen = false;
    // The family check-pointed.
    int fCheckPointedID = -1;
    // The family on screen that a check-point the database ended left read only, until it is
    // read again, and whether the connection was lost with it (it cannot be read again then).
    const TPedigree *fShownAsEnded = nullptr;
    bool fShownAsEndedLost = false;
    QString fLockReadName;
    // The lock this source holds, the database time it last wrote there, and a lock found lost.
    int fHeldLockID = -1;
    QDateTime fLockStamp;
    int fLostLockID = -1;
    // The held lock was confirmed inside the open writer's transaction.
    bool fLockConfirmed = false;
    // Whether the lock rows keep their session, as found on the connection's opening of that
    // generation (-1: not looked at yet).
    int fLockSessionGeneration = -1;
    bool fLockSessionKept = false;
    // ---- end of locks, check-points and logs ----
    eDateTypes fDBDateOrder = dtUSA;
    // ---- shared by the writers (uPedigreeDBWrite.cpp) ----
    /**
     * The statement run as writeStatement runs it, the held lock confirmed first; the rows it
     * affected, or nothing when the database refused it (not yet reported). A lost lock throws.
     */
    std::optional<int> writeLockChecked(const QString &sql, const QVariantList &values);
    QString fUpdateCommand;
    // ---- end of shared by the writers ----
    // ---- individuals, diagnoses, tests and markers (uPedigreeDBIndividuals.cpp) ----
    void writeStatementWithRetry(const QString &sql, const QVariantList &values);
    bool writeNotPassedOn(const QString &sql, const QVariantList &values, QStringList *outList);
    int fWriteFailuresNotPassedOn = 0;
    int fEditsOpen = 0;
    // The report of the edit's write that failed and was told; none while the edit stands.
    std::optional<std::string> fEditWriteFailed;
    // ---- end of individuals, diagnoses, tests and markers ----
    // ---- the whole save (uPedigreeDBWhole.cpp) ----
    /**
     * The pass; `beforePartnerships` runs once the individuals are written, when given. With a
     * `firstAdded` of 0 or more (an append) only the individuals from there on are written, with
     * their couples and the annotations without a row; -1 writes the whole family.
     */
    void runSavePass(TPedigree &pedigree,
                     QStringList *outList,
                     const std::function<void()> &beforePartnerships = {},
                     int firstAdded = -1);
    /** The family's stored partnerships kept by a replacing save (updatePedigree). */
    struct TKeptPartnership
    {
        int id = -1;
        QVariant spouse1;
        QVariant spouse2;
    };
    std::vector<TKeptPartnership> readKeptPartnerships(int pedigreeID);
    void movePartnersToNewRows(TPedigree &pedigree,
                               const std::vector<TKeptPartnership> &kept,
                               const QHash<int, int> &formerRowToIndex);
    bool runPassOrReport(TPedigree &pedigree,
                         QStringList *outList,
                         const QString &title,
                         int firstAdded = -1);
    /** savePedigree's transaction around the pass (from `firstAdded` on, as runSavePass). */
    bool saveInTransaction(TPedigree &pedigree, int firstAdded);
    void saveTestResultsOf(TSymbol &ind, QStringList *outList);
    void saveDecorationsOf(TSymbol &ind, QStringList *outList);
    // ---- end of the whole save ----
    // ---- loading (uPedigreeDBLoad.cpp) ----
    std::shared_ptr<TGroupedDetailRows> fIndMarkersDS;
    int fLoadStatements = 0;
    friend class TPedigreeLoader;
};

/**
 * Whether the database is newer than `than` (or at least `from`): versions compare as text, and
 * a database of unknown version counts as a current one.
 */
bool dbVersionAbove(const char *than);
bool dbVersionFrom(const char *from);
/**
 * Whether the database has the column, as the schema dates it for the database's version; a
 * database of unknown version has every column.
 */
bool dbHasColumn(const char *table, const char *column);
bool dbHasColumn(const TColumnDef &column);
/**
 * Deletes the family's rows from every table of the user database that holds rows of families,
 * in one transaction of that connection. Throws TDatabaseError after the report.
 */
void eraseFamilyUserRows(TDataConnection &userConnection, int pedigreeID);

/** A flag as the writers put it into a statement: "-1" for true, "0" for false. */
QString flagText(bool value);

/**
 * A transaction of the source's connection for one writer: it joins the one already open (a
 * check-point's, a copy's) or begins its own. Without commit() it rolls back what it began.
 */
class TWriteTransaction
{
public:
    explicit TWriteTransaction(TPedigreeDBSource &source);
    ~TWriteTransaction();
    TWriteTransaction(const TWriteTransaction &) = delete;
    TWriteTransaction &operator=(const TWriteTransaction &) = delete;

    /** Whether this object began the transaction (false when it joined one, or none began). */
    bool began() const { return fBegan; }
    /** Commits what this object began; true when joined. False, rolled back, on failure. */
    bool commit();
    /** Rolls back what this object began. */
    void rollback();

private:
    TPedigreeDBSource &fSource;
    bool fBegan = false;
    bool fEnded = false;
};

// ---- the whole save (uPedigreeDBWhole.cpp) ----

/**
 * The three date-order letters of a short date format ("dmy", "mdy", "ymd"), in the letters of
 * either Qt or the process-wide format: the first letter, then the letter after each of the
 * first two separators ("/", else "-", else ".").
 */
QString dateOrderLetters(const QString &shortDateFormat);
/** The letters of the process-wide short date format. */
QString dateOrderLetters();

// ---- end of the whole save ----

// ---- loading (uPedigreeDBLoad.cpp) ----

/** What the find-pedigree form answers when the user chose a family. */
struct TFindPedigreeAnswer
{
    QString pedigreeNumber;
    bool readOnly = false;
    /**
     * The number (`IDNum`) of the individual chosen in the form, -1 for none. The family opens
     * with that individual selected; a number the family does not hold selects as if none was
     * chosen.
     */
    int selectedIndividual = -1;
};
/**
 * The find-pedigree form of a load by the form: `ask` shows it (owned by `owner`) modally
 * through the presenter, nothing when cancelled. The open library puts the data-entry form in
 * place (`TScopedInstance<TFindPedigreePrompt>`); without one a load by the form finds nothing.
 */
struct TFindPedigreePrompt
{
    std::function<std::optional<TFindPedigreeAnswer>(QObject *owner)> ask;
};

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
