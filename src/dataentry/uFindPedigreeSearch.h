#pragma once

// The find-pedigree dialog without its widgets: the statement each search runs with its bound
// values, the layouts of the results, the width lists kept in the settings, the previous search
// that every dialog of a run shares, the results grid's model and the decision how a chosen
// family opens.

#include "database/uSqlDialect.h"
#include "foundation/uEnumerations.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class TDataConnection;
class TMemIniFile;
class TPedigreeDBSource;

// ---- statements ----

/** What the user asked for in the dialog's boxes. */
struct TFindCriteria
{
    QString pedigreeNumber;
    QString surname;
    QString forename;
    /** The birth date box; a date before `today` asks for a window of birth dates. */
    QDate birthDate;
    QDate today;
    /** Days either side of the birth date. */
    int tolerance = 31;
    QString healthNumber;
    /** The diagnosis box's text and the id of the disease it names (-1 while it names none). */
    QString diagnosisText;
    int diagnosisID = -1;
    QString userIdentifier;
};

/** Where the statement runs. */
struct TFindTarget
{
    /** The pedigree database's dialect; never null. */
    const TSqlDialect *dialect = &TSqlDialect::ofKind(dbtMSAccess);
    /**
     * The engine holds the find indexes (the engines the program makes tables on: SQLite and
     * MariaDB): joins that need no outer join are written as inner joins, so that a prefix
     * search starts from the individuals' indexes. The Access and SQL Server texts stay as
     * they were.
     */
    bool indexedEngine = false;
    /** The database's version (`DBVersion`); "1.20" or lower has no check-out columns. */
    QString dbVersion = QStringLiteral("1.42");
    /** The library runs from a network drive: the author's name comes from the users table. */
    bool runningFromNetwork = false;
};

/** One search: its statement's lines, its values and the layout of its rows. */
struct TFindStatement
{
    QStringList lines;
    /** The values, one line each: the parameter's name, "=" and the value. */
    QStringList params;
    /** How many result columns the layout handles (`numCol`). */
    int numCol = 11;
    /** The search looks for individuals (`selectiveSearch`). */
    bool selective = false;
};

/** Whether the criteria ask for individuals rather than pedigrees. */
bool isIndividualSearch(const TFindCriteria &criteria);
/** Whether a database of that version has the check-out columns (above "1.20"). */
bool hasCheckOutColumns(const QString &dbVersion);
/**
 * The id of the disease the diagnosis box names: the chosen item's, else that of the item
 * whose name is the text regardless of case; -1 when no item is so named.
 */
int findDiagnosisID(const QList<QPair<int, QString>> &diseases, const QString &text, int chosen);
/** The statement of a search. A diagnosis text needs its id (see findDiagnosisID). */
TFindStatement buildFindStatement(const TFindCriteria &criteria, const TFindTarget &target);
/**
 * The values of a statement in the order its ":paramN" names appear, each taken from the
 * "name=value" lines; a name without a line is bound as NULL.
 */
QVariantList boundFindValues(const QString &sql, const QStringList &params);
/**
 * Whether a kept statement may run again: one statement (a last ";" aside) that starts with
 * SELECT. Anything else leaves "Repeat last search" disabled.
 */
bool isRepeatableStatement(const QStringList &lines);

// ---- layouts and widths ----

/** The three width lists, by the entries they have: 11, 16 and 17. */
enum eFindWidthList : int { fwl11, fwl16, fwl17 };
inline constexpr int kFindWidthListCount = 3;

/** The width lists as read: entries of the 11-, 16- and 17-entry lists. */
struct TFindColumnWidths
{
    std::array<QList<int>, kFindWidthListCount> lists;

    /** The lists at their defaults. */
    static TFindColumnWidths defaults();
    /** The lists from the section "Column widths"; missing, bad and short entries as defaults. */
    static TFindColumnWidths read(const TMemIniFile &file);
    /** Writes the list to its key. */
    void write(TMemIniFile &file, eFindWidthList list) const;
};

/** The key a width list is kept under ("Column widths 11", "... 15", "... 16"). */
QString findWidthKey(eFindWidthList list);
/** Entries of a "¬" list: each before a "¬", the text after the last one ignored. */
QStringList splitFindList(const QString &text);
/** Entries joined as a "¬" list: each followed by "¬". */
QString joinFindList(const QStringList &entries);
/**
 * The width entries in the list's text: a missing or empty text gives the defaults, an entry
 * that is not a whole number 16, a longer list its first entries, a shorter one defaults for
 * the rest.
 */
QList<int> parseFindWidths(const QString &text, eFindWidthList list);

/** Where one grid column of a layout takes its title and width from. */
struct TFindLayoutColumn
{
    QString title;
    /** The width list and its entry (0-based); list -1 for a column without an entry. */
    int list = -1;
    int entry = -1;
};
/**
 * The columns of the layout of `numCol` (11, 16, 17, or 8, 13, 14 without the check-out
 * columns); the individual layouts end with `IDNum` under its field name. Any other count
 * takes the pedigree layout's first columns.
 */
std::vector<TFindLayoutColumn> findLayout(int numCol);
/** The width of each grid column of `columnCount` under the layout; -1 where none is kept. */
QList<int> findLayoutWidths(int numCol, int columnCount, const TFindColumnWidths &widths);
/**
 * Takes the grid's widths into the lists the layout reads them from (the eight columns every
 * layout shares go to the 11-entry list and to the layout's own list) and answers the lists
 * that changed.
 */
QList<eFindWidthList>
storeFindLayoutWidths(int numCol, const QList<int> &gridWidths, TFindColumnWidths &widths);

// ---- the previous search and the dialog's settings ----

/**
 * The search that ran last in this run of the library, shared by every find dialog: the
 * statement's lines kept together with the values they ran with, and its column count. It is
 * replaced only by a search that ran.
 */
struct TPreviousFindSearch
{
    QStringList statement;
    QStringList params;
    int numCol = 11;

    bool isEmpty() const { return statement.isEmpty(); }
    /** Repeat is offered: a statement kept that may run again. */
    bool canRepeat() const { return !isEmpty() && isRepeatableStatement(statement); }
    /**
     * Reads "Previous SQL", "Previous SQL Params" and "Previous num cols" of the section
     * "Advanced search" when nothing is kept yet.
     */
    void readIfEmpty(const TMemIniFile &file);
    /** Writes the three keys. */
    void write(TMemIniFile &file) const;
};
/** The previous search of this run: the installed one (TScopedInstance), else the library's. */
TPreviousFindSearch &previousFindSearch();

/** The settings keys of the dialog's section "Advanced search". */
inline constexpr const char *kAdvancedSearchSection = "Advanced search";
inline constexpr const char *kColumnWidthsSection = "Column widths";

// ---- results ----

/**
 * The rows of a search, read whole by one forward-only query. Rows of groups the user may not
 * read are left out as they are read; values keep their type (numbers, texts, date-times) and
 * sort by it. Lock and check-out times, stored in UTC, show in local time.
 */
class TFindResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFindResultsModel(QObject *parent = nullptr);

    /**
     * Runs the statement with the values on the connection and takes its rows; `readOnly`
     * runs it so that it can change nothing (a kept statement). False, with the rows emptied
     * and the error in lastError(), when it failed.
     */
    bool run(TDataConnection &connection,
             const QStringList &lines,
             const QStringList &params,
             bool readOnly = false);
    void clear();
    QSqlError lastError() const { return fError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /** Sorts stably by the column's values, nulls first. */
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /** Titles the columns (further columns keep their field names). */
    void setTitles(const QStringList &titles);
    /**
     * The order the searched database keeps partial dates in (its original date format): the
     * birth dates it holds show as the workstation shows dates, not as stored.
     */
    void setStoredDateOrder(eDateTypes order) { fDateOrder = order; }
    /** The field names of the statement's columns. */
    QStringList fieldNames() const { return fFields; }
    /** The column of a field (regardless of case), -1 for none. */
    int fieldColumn(const QString &name) const;
    /** The value of a row's field as read (null without the field). */
    QVariant value(int row, const QString &field) const;

    /**
     * A click on a column title: ascending, or descending when the column is the one sorted
     * last. Answers the order used.
     */
    Qt::SortOrder titleClicked(int column);
    /** Forgets the column sorted last (`PreviousColumnIndex` := -1). */
    void forgetSortedColumn() { fPreviousColumn = -1; }
    int previousColumn() const { return fPreviousColumn; }

private:
    QStringList fFields;
    QStringList fTitles;
    std::vector<QVariantList> fRows;
    QSqlError fError;
    int fGroupColumn = -1;
    QList<int> fTimeColumns;
    int fBirthDateColumn = -1;
    eDateTypes fDateOrder = dtStandard;
    int fPreviousColumn = -1;
};

// ---- searching and repeating ----

/**
 * The statement the search wizard returned: its lines, and its values (entry i the value of
 * ":param" followed by i) kept with it as parameter lines; the pedigree layout.
 */
TFindStatement wizardFindStatement(const QStringList &afQuery, const QStringList &params);
/**
 * Runs a search into the model; once it ran it becomes the previous search, its values kept
 * with its statement. A search that failed leaves the previous search as it was. `readOnly`
 * runs it in the engine's read-only mode, as a repeat runs (the search wizard's statements).
 */
bool runFindSearch(TFindResultsModel &model,
                   TDataConnection &connection,
                   const TFindStatement &search,
                   TPreviousFindSearch &previous,
                   bool readOnly = false);
/**
 * Runs the previous search again with its kept values, so that it can change nothing. False
 * when it may not be repeated or while the connection has a transaction open (a check-point's:
 * the read-only run of a server engine would end it), nothing being run then, or when it failed.
 */
bool repeatFindSearch(TFindResultsModel &model,
                      TDataConnection &connection,
                      const TPreviousFindSearch &previous,
                      bool transactionOpen = false);

// ---- opening ----

/** The chosen family's lock, check-out and groups, read again at Open. */
struct TFindOpenRow
{
    bool found = false;
    int pedigreeID = -1;
    QString pedigreeName;
    QVariant isInUse;
    QVariant lockedBy;
    QVariant lockDateTime;
    QVariant lockSession; // null where the rows keep no session
    QVariant checkedOut;
    QVariant checkedOutBy;
    QVariant checkedOutDate;
    QVariant groupMembership;
};

/** How a chosen family opens. */
struct TFindOpenDecision
{
    /** Refused: no such family, or one of groups the user may not read. */
    bool refused = false;
    bool readOnly = false;
    /** The message said why it opens read only (title "Opening pedigree"); empty for none. */
    QString message;
};

/**
 * Reads the family's row by its number in one bound statement; nothing after a failure,
 * which is in `error`.
 */
std::optional<TFindOpenRow> readFindOpenRow(TDataConnection &connection,
                                            const QString &pedigreeNumber,
                                            bool withCheckOut,
                                            QSqlError *error = nullptr);
/**
 * Decides how the family opens, as the loader does: a lock live by the one liveness rule and
 * held elsewhere (another user, or another session of this user) opens it read only with the
 * lock message; this session's own live lock is taken again, and a failure to take it opens read
 * only with the lock message; otherwise a check-out (above "1.20") opens read only with the
 * check-out message. `now` is the database's time.
 */
TFindOpenDecision decideFindOpen(TPedigreeDBSource &source,
                                 const TFindOpenRow &row,
                                 bool readOnlyAsked,
                                 bool withCheckOut,
                                 const QDateTime &now);
/** A stored time shown as the dialog shows it: in local time (lockTimeShown). */
QString findShownTime(const QVariant &stored);
