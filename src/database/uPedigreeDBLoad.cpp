// Loading a family from the pedigree database into a TPedigree.

#include "database/uDatabaseSchema.h"
#include "database/uDiagnosisColumns.h"
#include "database/uFamilyAccess.h"
#include "database/uIndividualColumns.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uTestResultQueries.h"
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uHistory.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPedigreeSources.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

/** Rows of one detail table of a family, grouped by the individual they belong to. */
class TGroupedDetailRows
{
public:
    // Keyed by the number in the statement's id column, with -1 as the fallback key. The rows in a
    // list keep the order in which the statement returned them, so an ORDER BY still holds within
    // each individual.
    QHash<int, QList<QSqlRecord>> rows;

    // An individual without rows gets one shared empty list, so callers can loop without asking
    // first and a lookup adds nothing to the hash. The reference points into the hash and holds
    // only until the hash is changed.
    const QList<QSqlRecord> &of(int individualID) const
    {
        static const QList<QSqlRecord> kNone;
        const auto found = rows.constFind(individualID);
        return found == rows.constEnd() ? kNone : found.value();
    }
};

namespace {

// Not owned. It may be null, in which case the loader's progress calls do nothing.
ILoadProgress *gLoadProgress = nullptr;
// The loader copies this flag in its constructor, so changing it during a load has no effect on
// that load.
bool gLoadingWithoutWindow = false;

const QString kLoadingTitle = QStringLiteral("Loading pedigree");
// The first form dateTimeOf tries on a date-time that comes back as text.
const QString kDateTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A load with this code takes no lock and reads no update history, symbol meanings, sources, drawn
// objects, markers or risk information; individuals, diagnoses, decorations, test results,
// relationships and colours are read as usual.
constexpr int kReportsLoad = 602;
// With this code the family's number comes from the installed prompt and not from the caller.
constexpr int kFindFormLoad = 617;

// The column of that name. A joined column may come back with its table's name in front
// ("Table.Column") or, when another table has a column of that name, with a count behind it
// ("Column:1").
int columnIndex(const QSqlRecord &row, const QString &name)
{
    // The plain lookup goes first; the scan below runs only when it finds nothing and stops at its
    // first match, because the loop condition asks for a negative index.
    int index = row.indexOf(name);
    for (int i = 0; index < 0 && i < row.count(); ++i) {
        QString found = row.fieldName(i);
        // "Individuals.IDNum:1" becomes "IDNum:1" here and "IDNum" once the colon is cut. Without
        // a dot lastIndexOf gives -1, so mid(0) keeps the whole name.
        found = found.mid(found.lastIndexOf(QLatin1Char('.')) + 1);
        const qsizetype colon = found.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            found.truncate(colon);
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // Still -1 when no column fits; the callers turn that into a null value and do not treat it as
    // an error.
    return index;
}

// A column the row lacks gives an invalid value, which counts as null. Columns missing from an
// older database therefore read like columns that hold NULL.
QVariant field(const QSqlRecord &row, const char *name)
{
    return row.value(columnIndex(row, QString::fromLatin1(name)));
}

// The columns of one statement, each looked up by name once: all its rows have the same
// columns, and a family of thousands would otherwise scan them for every field of every row.
class TStatementColumns
{
public:
    // The cache is keyed by the address of the name and not by its text, so pass string literals:
    // a buffer reused for another name would return the former column. The row is consulted only
    // at a name's first lookup, so one object must serve one statement only. A missing column is
    // remembered too, as -1.
    int index(const QSqlRecord &row, const char *name)
    {
        auto found = fIndex.constFind(name);
        if (found == fIndex.constEnd())
            found = fIndex.insert(name, columnIndex(row, QString::fromLatin1(name)));
        return found.value();
    }

private:
    QHash<const char *, int> fIndex;
};

// The columns of Individuals the load reads, each with its place in the statement's rows, taken
// once per statement; the columns other setters depend on come first.
struct TIndividualRead
{
    // What the setters need besides the value itself; readIndividuals fills it before the first
    // individual is read.
    TIndividualReading reading;
    // The pointers lead into the table individualColumns() returns, so that table has to outlive
    // the load. The order of the entries is the order in which fillIndividual calls the setters.
    std::vector<std::pair<const TIndividualColumn *, int>> columns;

    void take(const QSqlRecord &row, TStatementColumns &statement, const QString &version)
    {
        // Two passes over the same table: the columns marked readFirst are entered in the first
        // and the rest in the second, each column in just one of them. Merging the passes would
        // let a setter run before the one it depends on.
        for (const bool first : {true, false}) {
            for (const TIndividualColumn &column : individualColumns()) {
                // A column without a setter, or one this database version does not have, is left
                // out. One that should exist but is absent from the rows is entered with place -1,
                // and its setter then receives a null value.
                if (column.set && column.readFirst == first && column.existsAt(version))
                    columns.emplace_back(&column, statement.index(row, column.column));
            }
        }
    }
};

// The value at that place of a row's values; a null value for a column the row lacks.
const QVariant &valueAt(const QVariantList &values, int index)
{
    // Static, because the function returns a reference that has to stay valid after the call.
    static const QVariant kNone;
    return index >= 0 && index < values.size() ? values.at(index) : kNone;
}

// A row of a statement, read through the statement's columns: the layout names them, the values
// are the row's.
struct TStatementRow
{
    // The struct holds references only, so the layout, the values and the column cache must
    // outlive it. It is built anew for each row on the stack.
    const QSqlRecord &layout;
    const QVariantList &values;
    TStatementColumns &columns;
};

// The counterpart of field() for a record. With both overloads in place, intOf, textOf and flagOf
// work on either kind of row.
QVariant field(const TStatementRow &row, const char *name)
{
    return valueAt(row.values, row.columns.index(row.layout, name));
}

// A test's result as the family holds it: a stored none (NULL) is none (NaN), not 0, which is a
// result of its own.
double resultOf(const QVariant &value)
{
    // NaN is not equal to itself, so code that asks for "no result" must test with isnan and not
    // with ==.
    return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

// The fallback is also what a missing column leads to, since field() gives a null value for it.
// Ids are read with -1 so that an absent one cannot be taken for a real id 0.
template <typename Row> int intOf(const Row &row, const char *name, int fallback = 0)
{
    return intFromField(field(row, name), fallback);
}

template <typename Row> QString textOf(const Row &row, const char *name)
{
    return stringFromField(field(row, name));
}

template <typename Row> bool flagOf(const Row &row, const char *name)
{
    return TPedigreeDataModule::asBool(field(row, name));
}

// The rows of a statement as records, as QSqlQuery::record() gives them, with the column
// layout taken once: the MySQL driver builds every field of the layout anew, names and all, on
// each call, and reading a family of thousands of individuals then spends most of its time
// allocating them.
class TRowReader
{
public:
    // Only a reference to the query is kept: the query must outlive the reader, and the caller
    // moves it on with next() before asking for a row.
    explicit TRowReader(const QSqlQuery &query)
        : fQuery(query)
    {}

    QSqlRecord row()
    {
        // The copied layout still carries the values of the row it was taken at. The loop
        // overwrites every one of them, so nothing of that first row is left in later ones.
        QSqlRecord row = layout();
        for (int i = 0; i < row.count(); ++i)
            row.setValue(i, fQuery.value(i));
        return row;
    }

    /**
     * The values of the current row alone, in the layout's order: a family's rows of individuals
     * and relationships are many, and a record of each would copy every field of the layout.
     */
    QVariantList values()
    {
        // The place of a value in the list equals the place of its column in layout();
        // TStatementColumns relies on that when it turns a name into an index.
        const int count = layout().count();
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(fQuery.value(i));
        return values;
    }

    /** The statement's columns, taken while it has a row. */
    const QSqlRecord &layout()
    {
        // An empty record stands for "not taken yet". After the first row the same layout is
        // returned even when the query has run past its last row, which readIndividuals makes use
        // of.
        if (fLayout.isEmpty())
            fLayout = fQuery.record();
        return fLayout;
    }

private:
    const QSqlQuery &fQuery;
    QSqlRecord fLayout;
};

// A date-time column: a date-time value, the stored text, or the older locale text.
QDateTime dateTimeOf(const QVariant &value)
{
    // An invalid date-time is the answer for NULL and for text none of the forms fits, so callers
    // that need a date have to check isValid().
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    // The fixed forms go before the locale one, because the short locale format depends on the
    // machine's settings and could read the same digits differently. "2020-03-04 05:06:07" is
    // settled here; "2020-03-04" alone fails here and is read as ISO, at midnight.
    QDateTime result = QDateTime::fromString(text, kDateTimeText);
    if (!result.isValid())
        result = QDateTime::fromString(text, Qt::ISODate);
    if (!result.isValid())
        result = QDateTime::fromString(text, QLocale().dateTimeFormat(QLocale::ShortFormat));
    return result;
}

// A test's date as the family holds it: the stored date read as the data form and the report
// read it, and 0 for none, so that every place reads the same dates as none.
double testDateValueOf(const QVariant &value)
{
    const QDateTime when = storedTestDate(value);
    return when.isValid() ? qDateTimeToDateTime(when) : 0.0;
}

bool versionFrom(const QString &version, const char *from)
{
    return !(version < QLatin1String(from));
}

} // namespace

// ---- Seams ----

ILoadProgress::~ILoadProgress() = default;

// The former receiver is returned so that a caller can put it back when its own load is done;
// nullptr switches the reports off. Ownership stays with the caller.
ILoadProgress *setLoadProgress(ILoadProgress *progress)
{
    ILoadProgress *former = gLoadProgress;
    gLoadProgress = progress;
    return former;
}

bool loadingWithoutWindow()
{
    return gLoadingWithoutWindow;
}

void setLoadingWithoutWindow(bool value)
{
    gLoadingWithoutWindow = value;
}

// ---- Comment block ----

namespace {

// Takes the generation deviation block out of a stored comment: the comment text is returned,
// the pairs appended.
QString commentWithoutBlock(QString comment,
                            std::vector<std::unique_ptr<TGenerationDeviationPair>> &pairs)
{
    // With "¬§¬[3;2;5;1;]¬Text" stored, the leading marker is dropped, the list is "3;2;5;1;", the
    // pairs become (3, 2) and (5, 1), and "Text" is returned.
    static const QString kMarker = QStringLiteral("\u00ac\u00a7");
    static const QString kOpen = QStringLiteral("\u00ac[");
    static const QString kClose = QStringLiteral("]\u00ac");
    if (comment.startsWith(kMarker))
        comment.remove(0, kMarker.size());
    const qsizetype open = comment.indexOf(kOpen);
    // A comment without an opening mark, or with one that is never closed, comes back as it is
    // apart from the leading marker, and no pairs are added.
    if (open < 0)
        return comment;
    const qsizetype close = comment.indexOf(kClose, open + kOpen.size());
    if (close < 0)
        return comment;
    const QString list = comment.mid(open + kOpen.size(), close - open - kOpen.size());
    // The list was copied out just before; the removal takes both marks along with it, so the text
    // before and after the block joins up.
    comment.remove(open, close + kClose.size() - open);

    QStringList numbers = list.split(QLatin1Char(';'));
    // The text after the last ";" is no finished number.
    numbers.removeLast();
    // A part that is no number becomes -1 and is not dropped, because dropping it would shift all
    // later numbers into the wrong pairs.
    auto number = [](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : -1;
    };
    // Two numbers at a time. A single one left at the end has no partner and is passed over: 3, 2,
    // 5 gives just the pair (3, 2).
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        pairs.push_back(
            std::make_unique<TGenerationDeviationPair>(number(numbers[i]), number(numbers[i + 1])));
    return comment;
}

// The line colour stored behind the last "||" of a relationship comment, when a whole number
// follows it; the comment stays whole otherwise.
QString commentWithoutColour(const QString &stored, TColor &colour)
{
    // Set first, so that each return that leaves the comment whole also reports colour 0.
    colour = 0;
    // "Second marriage||255" gives the comment "Second marriage" and the colour 255. The last bars
    // count, so earlier ones stay part of the comment: "a||b||7" gives "a||b" and 7.
    const qsizetype bars = stored.lastIndexOf(QStringLiteral("||"));
    if (bars < 0)
        return stored;
    const QString rest = stored.mid(bars + 2);
    static const QRegularExpression kWhole(QStringLiteral("^\\d+$"));
    // Digits only: a sign, a blank or an empty rest means the bars belong to the user's own text.
    if (!kWhole.match(rest).hasMatch())
        return stored;
    bool ok = false;
    const qlonglong value = rest.toLongLong(&ok);
    // Digits too many for a 64-bit number clear ok, and values above 0xFFFFFFFF do not fit 32
    // bits. Both leave the comment uncut, so no text is lost.
    if (!ok || value > 0xFFFFFFFFLL)
        return stored;
    colour = TColor(value);
    return stored.left(bars);
}

} // namespace

// ---- The loader ----

/** One load of a family: the steps in their order, over the source's connection. */
class TPedigreeLoader
{
public:
    // Whether progress is shown and whether this is a load for the reports is settled here for the
    // whole load. No statement is run yet; run() does the work.
    TPedigreeLoader(TPedigreeDBSource &source, TPedigree &pedigree, int inputType, bool appending)
        : fSource(source)
        , fPedigree(pedigree)
        , fInputType(inputType)
        , fAppending(appending)
        , fReports(inputType == kReportsLoad)
        , fShowProgress(!appending && !gLoadingWithoutWindow)
    {
        // Counts the statements of the current load. exec() adds to it, and so do the source's own
        // readers that prepare their queries themselves.
        fSource.fLoadStatements = 0;
    }

    /**
     * Reads the family; a load that fails (or throws) after it took the family's lock gives the
     * lock back and stops its refreshing, as the family is not shown.
     */
    int run(const QString &number, bool &manifestationBoxSet);

    // Dereferences without a check, so nothing may use it until read() has found the connection
    // present.
    TDataConnection &connection() { return *fSource.fPedigreeConnection; }

    // Runs a statement with the values bound in order; false after the database error report.
    bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
    {
        ++fSource.fLoadStatements;
        // Has to be set before the statement is executed. The rows can then only be stepped
        // through with next(), which spares the driver from keeping them all for moving back.
        query.setForwardOnly(true);
        // The error report is shown here, so callers that get false only decide whether the load
        // goes on and must not report again.
        if (connection().execBound(query, sql, values))
            return true;
        showDBErrors(connection().connection());
        return false;
    }

    // Reads every row of a detail statement, grouped by the column named.
    bool readGrouped(TGroupedDetailRows &into,
                     const QString &sql,
                     const char *idColumn,
                     const QVariantList &values = {})
    {
        // One statement fetches the detail rows of the whole family, so the number of statements
        // does not grow with the number of individuals. On failure the groups stay as they were.
        QSqlQuery query(connection().database());
        if (!exec(query, sql, values))
            return false;
        const QString column = QString::fromLatin1(idColumn);
        int index = -1;
        TRowReader reader(query);
        while (query.next()) {
            const QSqlRecord row = reader.row();
            // Looked up at the first row only, as all rows of a statement share their columns.
            if (index < 0)
                index = columnIndex(row, column);
            // Rows without a usable id are gathered under -1.
            into.rows[intFromField(row.value(index), -1)].append(row);
        }
        return true;
    }

    // Silent for a family that is appended, for a load without a window, and while no receiver is
    // installed.
    void progressLabel(const QString &text)
    {
        if (fShowProgress && gLoadProgress)
            gLoadProgress->setLabel(text);
    }
    void progressPercent(int percent)
    {
        if (fShowProgress && gLoadProgress)
            gLoadProgress->setPercent(percent);
    }

    int read(const QString &number, bool &manifestationBoxSet);
    void giveLockBack();
    QString dbVersion();
    void readOnlyTest(const QString &number);
    // What reading the family's row came to: a database failure is not an unknown family.
    enum class eRowRead { read, notFound, failed };
    eRowRead readPedigreeRow(const QString &number, bool takeLock, bool byNumber);
    bool readUpdateHistory(int pedigreeID);
    void readSources(int pedigreeID);
    bool readDrawnObjects(int pedigreeID);
    bool readIndividuals(int pedigreeID);
    void fillIndividual(TSymbol &sym, const TStatementRow &row, const TIndividualRead &read);
    void readRiskInfo(TSymbol &sym, const QList<QSqlRecord> &rows);
    void readDiagnoses(TSymbol &sym, const QList<QSqlRecord> &rows);
    void keyInStoredOrder(int pedigreeID, const TGroupedDetailRows &diagnoses);
    void readDecorations(TSymbol &sym, const QList<QSqlRecord> &rows);
    bool readRelationships(int pedigreeID);
    void readColours(int pedigreeID);

    TPedigreeDBSource &fSource;
    TPedigree &fPedigree;
    int fInputType;
    bool fAppending;
    bool fReports;
    bool fShowProgress;
    // Filled by dbVersion() and meant to be read through it only; fVersionRead tells "not asked
    // yet" from "asked, but empty".
    QString fVersion;
    bool fVersionRead = false;
    // The index stored with the family as its current individual, -1 for none. An individual
    // chosen in the find form takes precedence over it.
    int fCurrentSymbol = -1;
    // The number (IDNum) of the individual chosen in the find form, -1 for none, and the index
    // the individual of that number was read at, -1 until one was.
    int fFoundIDNum = -1;
    int fFoundIndex = -1;
    // The family whose lock this load took, -1 while it took none.
    int fLockTaken = -1;
};

QString TPedigreeLoader::dbVersion()
{
    if (fVersionRead)
        return fVersion;
    // Set before the attempt, so a statement that fails is reported once and not again at each
    // later question about the version.
    fVersionRead = true;
    // The settings' version wins; the database is asked only when they hold none.
    if (!settings().DBVersion().isEmpty()) {
        fVersion = settings().DBVersion();
        return fVersion;
    }
    QSqlQuery query(connection().database());
    if (exec(query, QStringLiteral("SELECT DBVersion FROM DatabaseInformation;")) && query.next())
        fVersion = stringFromField(query.value(0));
    return fVersion;
}

// Decides before the family is read whether it may be edited. It only looks at the lock and
// changes nothing in the database; taking the lock is left to readPedigreeRow, which may still
// find it held.
void TPedigreeLoader::readOnlyTest(const QString &number)
{
    // Already read only, for instance by the user's choice in the find form: no statement is
    // needed, and no message about a lock is shown.
    if (fPedigree.IsReadOnlyPedigree())
        return;
    QSqlQuery query(connection().database());
    // LockSession is asked for only where the database keeps it. It comes last in the list, so the
    // places 0 to 5 used below are the same with and without it.
    const bool withSession = keepsLockSessions(connection().database());
    if (!exec(query,
              QStringLiteral("SELECT IsInUse, LockedBy, LockDateTime, CheckedOut, PedigreeID")
                  + (withSession ? QStringLiteral(", LockSession") : QString())
                  + QStringLiteral(" FROM Pedigrees WHERE Pedigrees.UserPedigreeID = ?;"),
              {number}))
        return;
    // An unknown number passes silently here; readPedigreeRow meets it again and answers notFound.
    if (!query.next())
        return;
    // The record is a copy, taken before finish() discards the current row. The statement is
    // closed first because the clock is asked over the same connection.
    const QSqlRecord row = query.record();
    query.finish();
    // Live locks are aged by the database's clock, as they are written.
    QDateTime now = TSqlDialect::databaseNow(connection().database());
    // The workstation's clock is only the substitute for a database that gives no valid time.
    if (!now.isValid())
        now = clockNow();
    const bool othersLive = fSource.lockHeldElsewhere(intFromField(row.value(4), -1),
                                                      row.value(0),
                                                      row.value(1),
                                                      row.value(2),
                                                      withSession ? row.value(5) : QVariant(),
                                                      now);
    // The message is meant for a user who opens the family to work on it. An appended family and
    // the reports become read only without a word.
    if (othersLive && !fAppending && !fReports)
        TPedigreeDBSource::tellLockedReadOnly(stringFromField(row.value(1)), row.value(2));
    // A family checked out to a laptop is read only even when nobody holds a lock on it.
    fPedigree.setIsReadOnlyPedigree(othersLive || checkedOutToLaptop(row.value(3)));
}

// Reads the family's own row, takes the lock if asked to, and fills the family, the key and
// fCurrentSymbol. The order matters: the user's right to see the family comes before the lock, so
// a refused family is neither locked nor filled.
TPedigreeLoader::eRowRead
TPedigreeLoader::readPedigreeRow(const QString &number, bool lock, bool byNumber)
{
    QSqlQuery query(connection().database());
    // A LEFT JOIN, so that a family whose author has no row in Users is still found, with an empty
    // author name.
    if (!exec(query,
              QStringLiteral("SELECT Pedigrees.*, Users.Name as AuthorName \n"
                             "FROM Pedigrees LEFT JOIN Users \n"
                             "ON Pedigrees.Author = Users.UserID \n"
                             "WHERE Pedigrees.UserPedigreeID = ?;"),
              {number}))
        return eRowRead::failed;
    if (!query.next()) {
        // A row that could not be fetched is the database's failure, not a missing family.
        if (query.lastError().isValid()) {
            // showDBErrors is handed the connection and not the query, so the query's error is put
            // there first.
            connection().connection().setLastError(query.lastError());
            showDBErrors(connection().connection());
            return eRowRead::failed;
        }
        fPedigree.setDBPedigreeID(-1);
        return eRowRead::notFound;
    }
    // Copied so that the statement can be closed before the lock is written over the same
    // connection.
    const QSqlRecord row = query.record();
    query.finish();
    const int group = intOf(row, "GroupMembership");
    // A family of groups the user may not see is as good as unknown to him.
    if (byNumber && !userMaySeeGroups(group)) {
        fPedigree.setDBPedigreeID(-1);
        return eRowRead::notFound;
    }
    // Read by place: the first column of Pedigrees.* is taken as the id.
    const int id = intFromField(row.value(0), -1);
    fPedigree.setDBPedigreeID(id);
    fSource.IntPedigreeID = id;
    // Free, stale or one's own: taken over; held by another workstation: read only.
    if (lock && !fSource.updatePedigreeLock(id, ltOrdinary))
        fPedigree.setIsReadOnlyPedigree(true);
    else if (lock && !fSource.PedigreeIsCheckPointed())
        fLockTaken = id;

    // Dates in this table are text and may be partial; this order says how storedPartialDate is to
    // read them.
    const eDateTypes order = fSource.dbDateOrder();
    fPedigree.setName(textOf(row, "PedigreeName"));
    fPedigree.setOtherDBType(TDBs(intOf(row, "NumberSystem")));
    fPedigree.setDateCreated(storedPartialDate(textOf(row, "DateCreated"), order));
    fPedigree.setDatePedigreeTaken(storedPartialDate(textOf(row, "DateTaken"), order));
    fPedigree.setDateAddedToDatabase(storedPartialDate(textOf(row, "DateSaved"), order));
    fPedigree.setCreatedBy(textOf(row, "AuthorName"));
    fPedigree.setCreatorUserCode(textOf(row, "Author"));
    fPedigree.setReviewReason(textOf(row, "ReviewReason"));
    // commentWithoutBlock only appends, so pairs left from an earlier read would otherwise appear
    // twice.
    fPedigree.GenerationDeviationPairs().clear();
    fPedigree.setComment(
        commentWithoutBlock(textOf(row, "Comments"), fPedigree.GenerationDeviationPairs()));
    fPedigree.setGroup(group);

    TManifestations &key = Manifestations();
    // Older databases lack these columns; the key then keeps the anchor it has and is not given a
    // default one.
    if (columnPresentAt("Pedigrees", "ManifLockToSymbol", dbVersion())) {
        key.setAnchorToSymbol(intOf(row, "ManifLockToSymbol", -1));
        key.setAnchorXDev(intOf(row, "ManifLockXDev"));
        key.setAnchorYDev(intOf(row, "ManifLockYDev"));
    }
    int left = intOf(row, "manifestationsBoxLeft");
    int top = intOf(row, "manifestationsBoxTop");
    // A position out of range falls back to 0 and is not moved to the nearest edge: a left of 6000
    // becomes 0, not 5000.
    if (left < 0 || left > 5000)
        left = 0;
    if (top < 0 || top > 3000)
        top = 0;
    key.setStoredPosition(left, top);
    key.setOr_PosX(left);
    key.setOr_PosY(top);

    fPedigree.setNextDeletionNum(intOf(row, "DeletedIndex"));
    // NULL and 0 both become 1, so the family never gets a value below 1.
    fPedigree.setFamilyConsanguinity(std::max(1, intOf(row, "ConsanguinityChecked")));
    fCurrentSymbol = intOf(row, "currentSymbol", -1);
    const QString reports = textOf(row, "Reports");
    if (!reports.isEmpty())
        splitLines(reports, fPedigree.Reports());
    fPedigree.setInt1(intOf(row, "InternalInt1"));
    fPedigree.setInt2(intOf(row, "InternalInt2"));
    fPedigree.setText1(textOf(row, "InternalText1"));
    fPedigree.setText2(textOf(row, "InternalText2"));
    // One column holds both separations, the horizontal one times 1024 plus the vertical one:
    // 30780 is 30 * 1024 + 60 and gives 60 vertically and 30 horizontally. With 0 or less the
    // family keeps the separations it has.
    const int spacing = intOf(row, "pedigreeTop");
    if (spacing > 0) {
        fPedigree.setVertSep(spacing % 1024);
        fPedigree.setHorzSep(spacing / 1024);
    }
    // The reports need neither the symbol meanings nor the update history, so their row is done
    // here.
    if (fReports)
        return eRowRead::read;
    // A failure in here is reported and replaced by the default meanings; a failure in the
    // history, in contrast, fails the whole load.
    fSource.getSymbolMeanings(fPedigree, id);
    return readUpdateHistory(id) ? eRowRead::read : eRowRead::failed;
}

bool TPedigreeLoader::readUpdateHistory(int pedigreeID)
{
    QSqlQuery query(connection().database());
    // The inner join drops updates whose user has no row in Users. The ascending order is relied
    // on below, where the last row is taken as the latest update.
    if (!exec(query,
              QStringLiteral("SELECT PedigreeUpdates.*, Users.Name, PedigreeUpdates.PedigreeID "
                             "FROM Users INNER JOIN PedigreeUpdates ON Users.UserID = "
                             "PedigreeUpdates.UpdateUserName WHERE PedigreeUpdates.PedigreeID = ? "
                             "ORDER BY PedigreeUpdates.PedigreeUpdateDate ASC;"),
              {pedigreeID}))
        return false;
    // Collected first, because the family's list is given its size before the entries are put in
    // by index.
    std::vector<QSqlRecord> rows;
    while (query.next())
        rows.push_back(query.record());
    // No updates is no failure: the family's update date and name stay untouched.
    if (rows.empty())
        return true;
    fPedigree.setUpdateList(int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        fPedigree.addToUpdateList(int(i),
                                  textOf(rows[i], "UpdateUserName"),
                                  dateTimeOf(field(rows[i], "PedigreeUpdateDate")),
                                  intOf(rows[i], "PedigreeUpdateID", -1));
    auto updated = std::make_unique<TRezuzDate>();
    updated->setAsDateTime(clockNow());
    fPedigree.setUpdatedDate(std::move(updated));
    // The last row is the newest by the statement's order, so this is the name of the user who
    // updated the family last.
    fPedigree.setUpdatedBy(textOf(rows.back(), "Name"));
    return true;
}

// Gives no result back: a failed statement is reported by exec(), and the family is then loaded
// without its sources.
void TPedigreeLoader::readSources(int pedigreeID)
{
    QSqlQuery query(connection().database());
    if (!exec(query,
              QStringLiteral("SELECT * FROM PedigreeSources WHERE PedigreeID = ?;"),
              {pedigreeID}))
        return;
    while (query.next()) {
        const QSqlRecord row = query.record();
        auto detail = std::make_unique<TPedigreeSourceDetail>();
        detail->setPedigreeSourceID(intOf(row, "PedigreeSourceID", -1));
        detail->setPedigreeID(intOf(row, "PedigreeID", -1));
        auto date = std::make_unique<TRezuzDate>();
        // When the stored date cannot be read, the source keeps a newly made TRezuzDate with
        // nothing set in it, so there is a date object either way.
        const QDateTime when = dateTimeOf(field(row, "UpdateDate"));
        if (when.isValid())
            date->setAsDateTime(when);
        detail->setUpdateDate(std::move(date));
        detail->setSourceKind(ePedigreeSourceKinds(intOf(row, "SourceKind")));
        detail->setSourceID(intOf(row, "SourceID"));
        detail->setOtherSourceID(intOf(row, "OtherSourceID"));
        detail->setComment(textOf(row, "Comment"));
        fPedigree.DetailsOfSources().addSource(std::move(detail));
    }
}

bool TPedigreeLoader::readDrawnObjects(int pedigreeID)
{
    QSqlQuery query(connection().database());
    if (!exec(query,
              QStringLiteral("SELECT * FROM PedigreeObjects WHERE PedigreeObjects.PedigreeID = ?;"),
              {pedigreeID}))
        return false;
    // Asked once before the loop. In a database without these columns annotations and marker box
    // keep the anchors they have by default.
    const bool anchors = columnPresentAt("PedigreeObjects", "lockToSymbol", dbVersion());
    while (query.next()) {
        const QSqlRecord row = query.record();
        const int kind = intOf(row, "objectType");
        const QString content = textOf(row, "content");
        const TRect rect{intOf(row, "x0"), intOf(row, "y0"), intOf(row, "x1"), intOf(row, "y1")};
        // Kind 2 rows become annotations and kind 4 rows may be the genetic marker box; other
        // kinds are passed over. An annotation without content is not created at all.
        if (kind == 2) {
            if (content.isEmpty())
                continue;
            // Opened by double-click or "Annotation..." in the editor new notes open.
            auto annotation = std::make_unique<TAnnotation>(installedAnnotationEditor());
            annotation->setPedigreeDBID(intOf(row, "ObjectID", -1));
            annotation->setPX(intOf(row, "pX"));
            annotation->setPY(intOf(row, "pY"));
            annotation->setObjectRect(rect);
            if (anchors) {
                annotation->setAnchorToSymbol(intOf(row, "lockToSymbol", -1));
                // Offsets are capped at 100 upwards only: 250 becomes 100, while -40 stays. The
                // marker box below takes its offsets uncapped.
                annotation->setAnchorXDev(std::min(100, intOf(row, "lockXDev")));
                annotation->setAnchorYDev(std::min(100, intOf(row, "lockYDev")));
            }
            // The RTF bytes were stored as Windows-1252 text.
            annotation->stream() = toWindows1252(content);
            // One zero byte closes the bytes of the note; it is not part of the stored text.
            annotation->stream().append('\0');
            annotation->copyPosition();
            fPedigree.addAnnotation(std::move(annotation));
        } else if (kind == 4) {
            // Stored risk results share the kind; only the row without content is the box.
            if (!content.isEmpty())
                continue;
            // The box is reached through a global function and filled in place, not created per
            // family. If several rows qualify, the last one read decides.
            TGeneticMarkerBox &box = geneticMarkerBox();
            box.setPosX(intOf(row, "pX"));
            box.setPosY(intOf(row, "pY"));
            box.setObjectRect(rect);
            if (anchors) {
                box.setAnchorToSymbol(intOf(row, "lockToSymbol", -1));
                box.setAnchorXDev(intOf(row, "lockXDev"));
                box.setAnchorYDev(intOf(row, "lockYDev"));
            }
        }
    }
    return true;
}

// Works in two stages: first all statements of the family are run and their rows held in memory,
// then the individuals are built one after another from those rows. A failing statement therefore
// ends the load before any symbol has been added.
bool TPedigreeLoader::readIndividuals(int pedigreeID)
{
    // The ORDER BY text differs between databases, so it comes from the dialect; without a data
    // module the Access form is used.
    const QString order = (fSource.dataModule() ? fSource.dataModule()->pedigreeDialect()
                                                : TSqlDialect::ofKind(dbtMSAccess))
                              .individualsByNumberOrder();
    QSqlQuery main(connection().database());
    if (!exec(main,
              QStringLiteral("SELECT * FROM Individuals WHERE Individuals.PedigreeID = ?") + order,
              {pedigreeID}))
        return false;
    // Read to the end before anything else, so the statement can be closed before the detail
    // statements run, and the total is known for the progress.
    std::vector<QVariantList> people;
    TRowReader reader(main);
    while (main.next())
        people.push_back(reader.values());
    // A copy from the first row on, as the reader took it then; the rows below refer to it. With
    // no individuals it is not used.
    const QSqlRecord layout = reader.layout();
    main.finish();

    TGroupedDetailRows diagnoses;
    TGroupedDetailRows decorations;
    TGroupedDetailRows risks;
    // The diagnoses come ordered by their own id within each individual, and readGrouped keeps
    // that order. The column name IndividualManiestationsfID is used in that spelling here and in
    // readDiagnoses; the two must match.
    if (!readGrouped(
            diagnoses,
            QStringLiteral(
                "SELECT Individuals.IDNum, IndividualManifestations.InternalIndividualID, "
                "IndividualManifestations.AgeOfOnset1, IndividualManifestations.AgeOfOnset2, "
                "IndividualManifestations.AgeOfOnset3, IndividualManifestations.Comments, "
                "IndividualManifestations.Confirmation1, IndividualManifestations.Confirmation2, "
                "IndividualManifestations.Confirmation3, "
                "IndividualManifestations.ConfirmationSource1, "
                "IndividualManifestations.ConfirmationSource2, "
                "IndividualManifestations.ConfirmationSource3, "
                "IndividualManifestations.DateDiagnosed1, IndividualManifestations.DateDiagnosed2, "
                "IndividualManifestations.DateDiagnosed3, Manifestations.ManifestationID, "
                "Manifestations.Name, Manifestations.Colour, Manifestations.Pattern, "
                "IndividualManifestations.IndividualManiestationsfID FROM Manifestations INNER "
                "JOIN ((Pedigrees INNER JOIN Individuals ON Pedigrees.PedigreeID = "
                "Individuals.PedigreeID) INNER JOIN IndividualManifestations ON "
                "Individuals.InternalIndividualID = IndividualManifestations.InternalIndividualID) "
                "ON Manifestations.ManifestationID = IndividualManifestations.ManifestationID "
                "WHERE (((Individuals.PedigreeID)=?)) ORDER BY Individuals.IDNum, "
                "IndividualManifestations.IndividualManiestationsfID;"),
            "InternalIndividualID",
            {pedigreeID}))
        return false;
    // Has to come before the loop below: readDiagnoses enters diseases in the key as it meets
    // them, and by then the key's order must be settled.
    keyInStoredOrder(pedigreeID, diagnoses);
    // The marker rows are held by the source and not here; readIndMarkers takes them from there in
    // the loop, and CloseIndMarkers drops them after it.
    if (!fReports && !fSource.OpenIndMarkers(pedigreeID))
        return false;
    if (!readGrouped(decorations,
                     QStringLiteral("SELECT individualSymbols.* FROM IndividualSymbols INNER JOIN "
                                    "individuals ON  individualSymbols.IndividualID = "
                                    "Individuals.InternalIndividualID WHERE "
                                    "Individuals.PedigreeID=?;"),
                     "IndividualID",
                     {pedigreeID}))
        return false;
    if (!fReports
        && !readGrouped(risks,
                        QStringLiteral("SELECT CalcRiskInfo.* FROM CalcRiskInfo INNER JOIN "
                                       "Individuals ON CalcRiskInfo.IndividualsID = "
                                       "Individuals.InternalIndividualID WHERE "
                                       "Individuals.PedigreeID=?;"),
                        "IndividualsID",
                        {pedigreeID}))
        throw TDatabaseError("The risk information could not be read");

    const QString version = dbVersion();
    const int total = int(people.size());
    // Shared by take() and by every row below, which is allowed because all of them belong to the
    // one statement on Individuals.
    TStatementColumns columns;
    TIndividualRead read;
    read.reading.dateOrder = fSource.dbDateOrder();
    read.reading.otherDatabase = fPedigree.OtherDBType();
    read.reading.defaultHealthNumFormat = settings().HealthNumFormat();
    // Without a row there is no layout to look the columns up in, and no individual that would
    // need them.
    if (!people.empty())
        read.take(layout, columns, version);
    for (int count = 0; count < total; ++count) {
        // Every fifth individual moves the progress, which runs from 20 up to just below 90: for
        // the 100th of 200 it is 20 + 100 * 70 / 200 = 55.
        if (count % 5 == 0)
            progressPercent(20 + count * 70 / total);
        const TStatementRow row{layout, people[std::size_t(count)], columns};
        TSymbol *sym = fPedigree.addSymbol();
        fillIndividual(*sym, row, read);
        // The individuals are read in the order of their numbers, but a number need not be the
        // individual's place in the family.
        if (fFoundIDNum >= 0 && fFoundIndex < 0 && intOf(row, "IDNum", -1) == fFoundIDNum)
            fFoundIndex = count;
        // The key to all grouped detail rows, as distinct from IDNum, the individual's number
        // within the family.
        const int internalID = intOf(row, "InternalIndividualID", -1);
        if (!fReports)
            readRiskInfo(*sym, risks.of(internalID));
        readDiagnoses(*sym, diagnoses.of(internalID));
        // Finds its rows by the symbol's database id and not by internalID, so it must come after
        // fillIndividual.
        if (!fReports)
            fSource.readIndMarkers(*sym);
        readDecorations(*sym, decorations.of(internalID));
        sym->copyPosition();
    }
    // The rows are needed only while the individuals are built, so they are released right away.
    fSource.CloseIndMarkers();
    Manifestations().getCodes();
    return true;
}

void TPedigreeLoader::fillIndividual(TSymbol &sym,
                                     const TStatementRow &row,
                                     const TIndividualRead &read)
{
    sym.setPedigreeDBID(fPedigree.DBPedigreeID());
    // The order of the entries was fixed by take(), so the values other setters depend on are in
    // place first. The sex, the proband status and the position used further on come through these
    // setters as well.
    for (const auto &[column, index] : read.columns)
        column->set(sym, valueAt(row.values, index), read.reading);
    // A hidden individual keeps its proband status but is not entered among the family's probands.
    if (flagOf(row, "Visible") && sym.probandStatus() != noProband)
        fPedigree.addProband(&sym);
    // One individual outside column 0 is enough to mark the positions as given; nothing here takes
    // the mark back.
    if (sym.col() != 0)
        fPedigree.setPositionsSetOnInput(true);
}

void TPedigreeLoader::readRiskInfo(TSymbol &sym, const QList<QSqlRecord> &rows)
{
    // Exactly one row is expected. With none, or with several where it would be unclear which
    // counts, the individual keeps its default risk values.
    if (rows.size() != 1)
        return;
    const QSqlRecord &row = rows.first();
    TRiskInfoRec &risk = sym.RiskInfoRec();
    risk.setID(intOf(row, "RiskInfoID", -1));
    const int test = intOf(row, "BRCAGeneTest");
    risk.setBoadiceaTest(eBRCATests(test));
    // Without a test the result is trNoTest, whatever number the result column still holds.
    risk.setBoadiceaTestResult(test != 0 ? eBRCATestResults(intOf(row, "BRCAGeneTestResult"))
                                         : trNoTest);
    risk.setER(eMrkrValues(intOf(row, "ER")));
    risk.setPR(eMrkrValues(intOf(row, "PR")));
    // One column carries two values, the marker in the low part and the grade times 1024 above it:
    // 2049 gives HER2 value 1 and grade 2.
    const int her2 = intOf(row, "HER2");
    risk.setHER2(eMrkrValues(her2 % 1024));
    risk.setIDCGrade(eBrGrades(her2 / 1024));
    risk.setCK14(eMrkrValues(intOf(row, "CK14")));
    risk.setCK56(eMrkrValues(intOf(row, "CK56")));
    risk.setCDKN2A(eMrkrValues(intOf(row, "CDKN2A")));
    risk.setOophorectomy(flagOf(row, "Oophorectomy"));
    risk.setOophorectomyAge(intOf(row, "OophorectomyAge"));
    risk.setMLH1(eMrkrValues(intOf(row, "MLH1")));
    risk.setMSH2(eMrkrValues(intOf(row, "MSH2")));
    risk.setMSH6(eMrkrValues(intOf(row, "MSH6")));
    risk.setMSI(eMrkrValues(intOf(row, "MSI")));
    risk.setCRClocation(eCRCLocs(intOf(row, "CRClocation")));
    risk.setExtraColonic(flagOf(row, "ExtraColonic"));
    risk.setMenarcheAge(intOf(row, "MenarcheAge"));
    risk.setMenopauseStatus(intOf(row, "MenopauseStatus"));
    risk.setMenopauseAge(intOf(row, "MenopauseAge"));
    // The column may come as a yes/no value or as a number. Text that is no number, such as
    // "true", is judged by asBool and becomes 1 or 0; -1, -2 and -3 become 1; other numbers are
    // kept, so 2 stays 2.
    const QVariant hyperplasia = field(row, "Hyperplasia");
    bool isNumber = false;
    int value = hyperplasia.toString().trimmed().toInt(&isNumber);
    if (!isNumber)
        value = TPedigreeDataModule::asBool(hyperplasia) ? 1 : 0;
    else if (value == -1 || value == -2 || value == -3)
        value = 1;
    risk.setHyperplasia(value);
    risk.setAtypical(flagOf(row, "Atypical"));
    risk.setLCIS(flagOf(row, "LCIS"));
    risk.setHRTUse(intOf(row, "HRTUse"));
    risk.setHRTLength(intOf(row, "HRTLength"));
    risk.setHRTType(intOf(row, "HRTType"));
    risk.setHRTAgo(intOf(row, "HRTAgo"));
    risk.setHeight(float(field(row, "Height").toDouble()));
    risk.setWeight(float(field(row, "Weight").toDouble()));
}

void TPedigreeLoader::readDiagnoses(TSymbol &sym, const QList<QSqlRecord> &rows)
{
    const eDateTypes order = fSource.dbDateOrder();
    for (const QSqlRecord &row : rows) {
        QString name = textOf(row, "Name");
        const int diseaseID = intOf(row, "ManifestationID", -1);
        // Gives the disease's position in the key. As keyInStoredOrder has run before, diseases
        // listed in the family's table already have their place.
        const int position = Manifestations().findByName(
            name, TColor(intOf(row, "Colour")), 0, true, diseaseID, QString());
        TManifestationStatuses statuses;
        // The table of columns drives the reading: each entry names its column and the slot its
        // setter fills. A new column is added in that table and in the statement of
        // readIndividuals, not here.
        for (const TDiagnosisColumn &column : diagnosisColumns()) {
            if (column.set)
                column.set(statuses, column.slot, field(row, column.column), order);
        }
        int index = -1;
        bool changed = false;
        sym.addManifestation(position,
                             statuses,
                             index,
                             changed,
                             intOf(row, "IndividualManiestationsfID", -1),
                             diseaseID);
    }
}

void TPedigreeLoader::keyInStoredOrder(int pedigreeID, const TGroupedDetailRows &diagnoses)
{
    // The key lists a disease where its first diagnosis puts it, individual by individual,
    // which is not the order the family's key had. The family's disease rows were written in
    // the key's order and come back in it (the table has no key of its own to sort on): the
    // diseases its individuals have are put in the key in that order first.
    QHash<int, std::pair<QString, TColor>> diagnosed;
    // The hash has no order of its own, which does no harm: it serves only for looking up name and
    // colour by id. The order comes from the statement below.
    for (const QList<QSqlRecord> &rows : diagnoses.rows)
        for (const QSqlRecord &row : rows)
            diagnosed.insert(intOf(row, "ManifestationID", -1),
                             {textOf(row, "Name"), TColor(intOf(row, "Colour"))});
    QSqlQuery query(connection().database());
    if (!exec(query,
              QStringLiteral("SELECT ManifestationID FROM PedigreeManifestations WHERE "
                             "PedigreeID = ?;"),
              {pedigreeID}))
        return; // reported; the key takes the order the diagnoses give
    while (query.next()) {
        const int diseaseID = intFromField(query.value(0), -1);
        const auto found = diagnosed.constFind(diseaseID);
        // A disease in the family's table that no individual has is not entered. With the rows 7,
        // 3, 9 and individuals diagnosed first with 3 and then with 7, the key becomes 7, 3.
        if (found == diagnosed.cend())
            continue;
        QString name = found->first;
        Manifestations().findByName(name, found->second, 0, true, diseaseID, QString());
    }
}

void TPedigreeLoader::readDecorations(TSymbol &sym, const QList<QSqlRecord> &rows)
{
    for (const QSqlRecord &row : rows) {
        const int mark = intOf(row, "SymbolID", -1);
        // Checked before the cast, so no number outside the enumeration reaches the symbol.
        if (mark < 0 || mark >= enumCount<eSymbolTypes>)
            continue;
        TSymDiagnosis record;
        // No row id is kept with a decoration.
        record.DBRecID = -1;
        record.AgeOfOnset1 = intOf(row, "AgeOfOnset1");
        record.AgeOfOnset2 = intOf(row, "AgeOfOnset2");
        record.Confirmed1 = intOf(row, "Confirmation1") != 0;
        record.Confirmed2 = intOf(row, "Confirmation2") != 0;
        sym.setSymbolDiagnoses(eSymbolTypes(mark), record);
    }
}

// Turns each stored couple into places in the family, decides who is mother and who is father, and
// enters the couple in the family's attributes. It needs all individuals to be read already, since
// spouses are matched by database id and children by their parents.
bool TPedigreeLoader::readRelationships(int pedigreeID)
{
    QSqlQuery query(connection().database());
    if (!exec(query,
              QStringLiteral("SELECT * FROM Relationships WHERE Relationships.PedigreeID = ?;"),
              {pedigreeID}))
        return false;
    // Individuals by database id: those not deleted, and all of them. A hidden individual keeps
    // its partnerships (only the drawing passes it over); one that was deleted left them with
    // its deletion, so a row that still names it is not read, unless it is the line of a
    // couple nothing is known about, which counts everyone.
    QHash<int, int> kept;
    QHash<int, int> everyone;
    // Pairs of mother and father as places in the family, not as database ids, and in that order.
    // This first set holds the parents of visible individuals only and decides which couples count
    // as childless in the drawing.
    QSet<QPair<int, int>> parents;
    QSet<QPair<int, int>> parentsOfAnyone; // hidden children too
    for (int i = 0; i < fPedigree.numSymbols(); ++i) {
        const TSymbol *sym = fPedigree.getSymbol(i);
        bool ok = false;
        // An individual whose id is no number cannot be found as a spouse, but still counts as a
        // child of its parents.
        const int id = sym->getDBID(PedigreeDB).toInt(&ok);
        if (ok) {
            everyone.insert(id, i);
            if (!sym->isDeleted())
                kept.insert(id, i);
        }
        if (sym->visible())
            parents.insert({sym->MumID(), sym->DadID()});
        if (!sym->isDeleted())
            parentsOfAnyone.insert({sym->MumID(), sym->DadID()});
    }
    TRowReader reader(query);
    TStatementColumns columns;
    while (query.next()) {
        const QVariantList values = reader.values();
        const TStatementRow row{reader.layout(), values, columns};
        const int spouse1ID = intOf(row, "Spouse1", -1);
        const int spouse2ID = intOf(row, "Spouse2", -1);
        // Also covers a row that names no one: both ids are then -1.
        if (spouse1ID == spouse2ID)
            continue;
        const eRelLinePos linePos = eRelLinePos(intOf(row, "relationshipType"));
        const bool noInfo = linePos == rlNoInfoOnParents;
        // Deleted means present in the family but marked so. An id the family does not know at all
        // is not deleted; such a row is read with that partner missing.
        const auto deleted = [&](int id) { return everyone.contains(id) && !kept.contains(id); };
        if (!noInfo && (deleted(spouse1ID) || deleted(spouse2ID)))
            continue;
        const QHash<int, int> &among = noInfo ? everyone : kept;
        const int spouse1 = among.value(spouse1ID, -1);
        const int spouse2 = among.value(spouse2ID, -1);
        // The first spouse is the mother and the second the father, as they are written; a row
        // that names a woman second or a man first is read the other way round. For two of the
        // same or of no known sex their children say which is the mother, as each child names
        // its parents; without children the written order stands.
        const auto sexOf = [this](int idx) {
            return idx >= 0 ? fPedigree.getSymbol(idx)->sex() : sexUnknown;
        };
        // Tells whether the sexes make the first the mother and the second the father. One known
        // sex is enough if the other does not repeat it: female with unknown, or unknown with
        // male, says yes; two of the same sex or two unknown say no.
        const auto sexesSay = [&](int first, int second) {
            return (sexOf(first) == female && sexOf(second) != female)
                   || (sexOf(second) == male && sexOf(first) != male);
        };
        int mum = spouse1;
        int dad = spouse2;
        // Swapped when the sexes say the reverse, or when they say nothing and only the reverse
        // order occurs among the children. Example: places 4 and 7, both of unknown sex, with a
        // child whose mother is 7 and father is 4: the sexes are silent, (4, 7) is not found, (7,
        // 4) is, so 7 becomes the mother.
        if (sexesSay(spouse2, spouse1)
            || (!sexesSay(spouse1, spouse2) && !parentsOfAnyone.contains({spouse1, spouse2})
                && parentsOfAnyone.contains({spouse2, spouse1})))
            std::swap(mum, dad);
        // Couples whose children are all hidden are listed here too, as only visible children fill
        // this set.
        if (!parents.contains({mum, dad}))
            fPedigree.noIssueRelationshipList.Add(mum, dad, ptNormal);
        // Two values in one number: the type is the remainder by 10000, and a 1 in front sets the
        // flag passed last. 10003 is type 3 with the flag, 3 is type 3 without it.
        const int marriageType = intOf(row, "MarriageType");
        TColor colour = 0;
        // Done before the call below and not inside its argument list: the order in which
        // arguments are evaluated is not fixed, so the colour might be passed before it was set.
        const QString comment = commentWithoutColour(textOf(row, "Comments"), colour);
        fPedigree.famAttributes().add(mum >= 0 ? fPedigree.getSymbol(mum) : nullptr,
                                      dad >= 0 ? fPedigree.getSymbol(dad) : nullptr,
                                      flagOf(row, "Consanguineous"),
                                      flagOf(row, "NoIssue"),
                                      flagOf(row, "Informal"),
                                      ePartnershipTypes(marriageType % 10000),
                                      textOf(row, "UserMarriageID"),
                                      comment,
                                      textOf(row, "NoIssueReason"),
                                      intOf(row, "XShift"),
                                      intOf(row, "YShift"),
                                      linePos,
                                      intOf(row, "RelationshipID", -1),
                                      intOf(row, "PRSRelID", -1),
                                      colour,
                                      marriageType / 10000 == 1);
    }
    return true;
}

// Runs after the individuals because it only changes diseases already in the key: the family's own
// colour replaces the one the diagnoses brought along from the general disease table. A failure is
// reported, and the load goes on with those general colours.
void TPedigreeLoader::readColours(int pedigreeID)
{
    const bool withPattern = versionFrom(dbVersion(), "1.13");
    QSqlQuery query(connection().database());
    // The placeholder %1 takes the pattern column with its comma, or nothing in a database too old
    // to have it. The alias StoredPattern is the name the loop reads.
    if (!exec(query,
              QStringLiteral("SELECT PedigreeManifestations.ManifestationID, "
                             "PedigreeManifestations.colour, %1Manifestations.Other_Code, "
                             "Manifestations.McKusick_Code, Manifestations.ICD10_Code, "
                             "Manifestations.SNOMED_Code FROM PedigreeManifestations INNER JOIN "
                             "Manifestations ON PedigreeManifestations.ManifestationID = "
                             "Manifestations.ManifestationID WHERE "
                             "PedigreeManifestations.PedigreeID = ?;")
                  .arg(withPattern ? QStringLiteral("PedigreeManifestations.Pattern AS "
                                                    "StoredPattern, ")
                                   : QString()),
              {pedigreeID}))
        return;
    TManifestations &key = Manifestations();
    while (query.next()) {
        const QSqlRecord row = query.record();
        const int position =
            key.findByDBID(intOf(row, "ManifestationID", -1), QString(), 0, 0, false);
        TManifestation *disease = position >= 0 ? key.getManifestation(position) : nullptr;
        // Diseases of the family's table that no individual has are not in the key and are passed
        // over.
        if (!disease)
            continue;
        disease->setColour(TColor(intOf(row, "colour")));
        if (withPattern)
            disease->setPattern(intOf(row, "StoredPattern"));
        disease->setOtherCode(textOf(row, "Other_Code"));
        disease->setMcKusickCode(textOf(row, "McKusick_Code"));
        disease->setICD10Code(textOf(row, "ICD10_Code"));
        disease->setSNOMEDCode(textOf(row, "SNOMED_Code"));
    }
}

// The one entry point of a load: 0 when the family was read, -2 otherwise. All ways out of read()
// pass through here, so its steps can return or throw without thinking of the lock.
int TPedigreeLoader::run(const QString &number, bool &manifestationBoxSet)
{
    int result = -2;
    try {
        result = read(number, manifestationBoxSet);
    } catch (...) {
        // Catches everything, but only to release the lock; the same exception then goes on to the
        // caller.
        giveLockBack();
        throw;
    }
    if (result < 0)
        giveLockBack();
    return result;
}

void TPedigreeLoader::giveLockBack()
{
    // Nothing was taken: the family is read only, appended, read for the reports, or under a
    // check-point.
    if (fLockTaken == -1)
        return;
    const int id = fLockTaken;
    // Forgotten before the attempt, so that the release is tried once only, even if it fails.
    fLockTaken = -1;
    // run() calls this while it handles another exception; one escaping from here would take the
    // place of the one that ended the load.
    try {
        fSource.clearPedigreeLock(id);
    } catch (const std::exception &) {
        // The database layer told the user; the lock ages out.
    }
}

int TPedigreeLoader::read(const QString &numberGiven, bool &manifestationBoxSet)
{
    // A copy, as the find form may replace the number.
    QString number = numberGiven;
    progressLabel(QStringLiteral("Pedigree database ..."));
    progressPercent(0);
    // The null check is what allows connection() to dereference in all later steps.
    if (!fSource.checkPedigreeConnection(false) || !fSource.fPedigreeConnection) {
        showMessageDialog(
            kLoadingTitle, QStringLiteral("No connection available"), QString(), cbOK, 0, tiError);
        return -2;
    }

    if (fInputType == kFindFormLoad) {
        const auto *prompt = TScopedInstance<TFindPedigreePrompt>::installed();
        // No prompt installed, a prompt left without an answer and an empty number all end the
        // load with -2 and without a message.
        const std::optional<TFindPedigreeAnswer> answer =
            prompt && prompt->ask ? prompt->ask(fSource.parent()) : std::nullopt;
        if (!answer || answer->pedigreeNumber.isEmpty())
            return -2;
        number = answer->pedigreeNumber;
        if (currentUser().canWritePedigree()) {
            // Set before the test, so that a user who chose to open read only is not told about
            // someone else's lock.
            fPedigree.setIsReadOnlyPedigree(answer->readOnly);
            readOnlyTest(number);
        }
        // This is the individual's number, not its index; readIndividuals finds the index that
        // goes with it.
        fFoundIDNum = answer->selectedIndividual;
        fPedigree.setPedigreeNumber(number);
    } else {
        readOnlyTest(number);
    }

    // The find form offers only families the user may see; a number given, also by the reports,
    // is asked of the family's groups as the window's own open path asks it.
    const bool byNumber = fInputType != kFindFormLoad;
    // Must come after readOnlyTest, whose finding it uses: only a family opened to be worked on is
    // locked.
    const bool lock = !fAppending && !fPedigree.IsReadOnlyPedigree() && !fReports;
    const eRowRead row = readPedigreeRow(number, lock, byNumber);
    // The database's own report has told why the family could not be read.
    if (row == eRowRead::failed)
        return -2;
    if (row == eRowRead::notFound) {
        tellFamilyNotOpen(kLoadingTitle, number);
        return -2;
    }
    const int id = fPedigree.DBPedigreeID();
    if (fInputType == kFindFormLoad) {
        try {
            fSource.recordUserAction(uaOpenPed, fPedigree);
        } catch (const TDatabaseError &) {
            // Reported already; the family is read all the same.
        }
    }
    progressPercent(10);

    if (!fReports) {
        History().AddHistoryString(QStringLiteral("PedigreeNumber"), number);
        // A key at 0, 0 counts as not placed. This is told to the caller through the reference.
        manifestationBoxSet = Manifestations().posX() + Manifestations().posY() != 0;
        readSources(id);
        // A failure here is reported but does not stop the load; only the progress step is left
        // out.
        if (readDrawnObjects(id))
            progressPercent(20);
    }
    progressLabel(QStringLiteral("Individuals ..."));
    // Returns at once, as the steps below need the individuals. run() then gives the lock back.
    if (!readIndividuals(id))
        return -2;
    progressPercent(90);

    fSource.currentSelectedSymbol = fCurrentSymbol;
    fPedigree.setOr_currentSymbol(fCurrentSymbol);
    // The individual chosen in the find form goes before the stored one; if its number was not
    // met, the stored one stands.
    const int selected = fFoundIndex >= 0 ? fFoundIndex : fCurrentSymbol;
    // The stored index is checked against the family as read, since it may name a place that does
    // not exist.
    if (selected >= 0 && selected < fPedigree.numSymbols())
        fPedigree.setSelectedSymbol(selected);

    // Stays -2 unless both the test results and the relationships are read; colours that fail do
    // not change it.
    int result = -2;
    // The null pointer asks for the results of the whole family in one statement. The results are
    // matched to the symbols by database id, so the individuals must exist.
    if (fSource.getTestResults(fPedigree, nullptr)) {
        progressPercent(95);
        progressLabel(QStringLiteral("Relationships ..."));
        if (readRelationships(id)) {
            progressPercent(99);
            progressLabel(QStringLiteral("Colours ..."));
            readColours(id);
            fPedigree.setOr_PedigreeSize(fPedigree.numSymbols());
            fPedigree.setOr_DeletedIndex(fPedigree.nextDeletionNum());
            result = 0;
        }
        progressPercent(100);
    }
    if (!fReports) {
        progressLabel(QStringLiteral("Final checks ..."));
        fSource.fDataSource = true;
        fPedigree.setFromDatabase(true);
        progressLabel(QStringLiteral("Finishing ..."));
        // The user tables' chosen fields, written beside the symbols.
        if (settings().showUserFields())
            settings().getUserData(id, fPedigree);
    }
    return result;
}

// ---- TPedigreeDBSource: loading ----

int TPedigreeDBSource::getPedigree(int inputType,
                                   TPedigree &pedigree,
                                   QString &addPedInfo,
                                   const TCheckDBPedigree &checkDBPed,
                                   bool &manifestationBoxSet,
                                   bool appending)
{
    // The launcher passes the family's number as the pedigree's own; addPedInfo carries it
    // otherwise (and an output file for the codes without a window).
    const QString given = pedigree.PedigreeNumber();
    // Worked out before the base class gets the family and set again after it, so the family
    // carries this number even when it came from addPedInfo.
    const QString number = given.isEmpty() ? addPedInfo : given;
    TPedigreeSources::getPedigree(
        inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
    pedigree.setPedigreeNumber(number);
    // An open check-point keeps its flags: its transaction is still running.
    if (!fHasCheckPoint)
        fHasBeenAccessed = false;
    // A lock found lost belonged to the family shown before: a new one starts afresh.
    if (!appending && fHeldLockID == -1)
        fLostLockID = -1;
    // Tells the rest of the source whether the family is being added to another one.
    addingToPedigree = appending;
    // Read again, the family on screen is as stored.
    if (!appending && &pedigree == fShownAsEnded)
        fShownAsEnded = nullptr;
    // A family read to be appended is a passing one: it never becomes the base pedigree.
    if (!appending && !basePedigree())
        setBasePedigree(&pedigree);
    // The loader is made only now, because its constructor takes over the flags and resets the
    // statement count.
    TPedigreeLoader loader(*this, pedigree, inputType, appending);
    return loader.run(number, manifestationBoxSet);
}

void TPedigreeDBSource::getSymbolMeanings(TPedigree &pedigree, int pedigreeID)
{
    if (!fPedigreeConnection)
        return;
    TSymbolMeanings &meanings = pedigree.symbolMeaningsArray();
    const TSymbolMeanings &defaults = symbolMeanings();
    // Notes which marks had a row of their own. The last loop gives all others the default, also
    // when the statement failed, so no meaning of a family shown before stays behind.
    std::array<bool, enumCount<eSymbolTypes>> set{};
    // Cleared so that the call below measures the column anew for this connection; it is called
    // for the value it stores, not for its result.
    symbolMeaningMaxLength = -1;
    symbolMeaningWidth();
    QSqlQuery query(fPedigreeConnection->database());
    ++fLoadStatements;
    const bool ok = query.prepare(fPedigreeConnection->dialectText(
                        QStringLiteral("SELECT * from SymbolMeanings \n"
                                       "WHERE SymbolMeanings.PedigreeID=?;")))
                    && (query.addBindValue(pedigreeID), query.exec());
    if (!ok) {
        fPedigreeConnection->connection().setLastError(query.lastError());
        showDBErrors(fPedigreeConnection->connection());
    } else {
        while (query.next()) {
            const QSqlRecord row = query.record();
            const int mark = intOf(row, "SymbolID", -1);
            // Rows of marks that do not exist have no meaning to set.
            if (mark < 0 || mark >= int(meanings.size()))
                continue;
            const QString text = textOf(row, "SymbolMeaning");
            // An empty text counts as the default meaning and not as a blank one.
            meanings[std::size_t(mark)] = text.isEmpty() ? defaults[std::size_t(mark)] : text;
            set[std::size_t(mark)] = true;
        }
    }
    for (std::size_t i = 0; i < meanings.size(); ++i)
        if (!set[i])
            meanings[i] = defaults[i];
}

// A negative width means not measured yet. Once known it is returned without asking the database
// again; without a connection the answer stays -1.
int TPedigreeDBSource::symbolMeaningWidth()
{
    if (symbolMeaningMaxLength < 0 && fPedigreeConnection)
        symbolMeaningMaxLength = declaredTextWidth(fPedigreeConnection->database(),
                                                   QStringLiteral("SymbolMeanings"),
                                                   QStringLiteral("SymbolMeaning"));
    return symbolMeaningMaxLength;
}

bool TPedigreeDBSource::OpenIndMarkers(int pedigreeID)
{
    // Done first, so that a failure below leaves no rows of another family for readIndMarkers to
    // find.
    CloseIndMarkers();
    if (!fPedigreeConnection)
        return false;
    // Built apart and handed to the member only after the last row, so the member holds either a
    // finished set or none.
    auto grouped = std::make_shared<TGroupedDetailRows>();
    QSqlQuery query(fPedigreeConnection->database());
    ++fLoadStatements;
    query.setForwardOnly(true);
    const bool ok =
        query.prepare(fPedigreeConnection->dialectText(QStringLiteral(
            "SELECT IndAlleles.IndividualID, GeneticMarkers.MarkerName, GeneticMarkers.Chromosome, "
            "GeneticMarkers.MarkerID, GeneticMarkers.Rank, IndAlleles.Allele1, IndAlleles.Colour1, "
            "IndAlleles.Origin1, IndAlleles.Allele2, IndAlleles.Colour2, IndAlleles.Origin2, "
            "IndAlleles.Allele3, IndAlleles.Colour3, IndAlleles.Origin3, IndAlleles.Allele4, "
            "IndAlleles.Colour4, IndAlleles.Origin4 FROM Individuals INNER JOIN (GeneticMarkers "
            "INNER JOIN IndAlleles ON GeneticMarkers.MarkerID = IndAlleles.MarkerID) ON "
            "Individuals.InternalIndividualID = IndAlleles.IndividualID WHERE "
            "Individuals.PedigreeID=? \nORDER BY IndAlleles.IndividualID, "
            "GeneticMarkers.Chromosome, GeneticMarkers.Rank;")))
        && (query.addBindValue(pedigreeID), query.exec());
    if (!ok) {
        fPedigreeConnection->connection().setLastError(query.lastError());
        showDBErrors(fPedigreeConnection->connection());
        return false;
    }
    TRowReader reader(query);
    while (query.next()) {
        const QSqlRecord row = reader.row();
        grouped->rows[intOf(row, "IndividualID", -1)].append(row);
    }
    fIndMarkersDS = std::move(grouped);
    return true;
}

void TPedigreeDBSource::readIndMarkers(TSymbol &symbol)
{
    // Does nothing unless OpenIndMarkers has succeeded before; a load for the reports never opens
    // them.
    if (!fIndMarkersDS)
        return;
    bool ok = false;
    const int id = symbol.getDBID(PedigreeDB).toInt(&ok);
    if (!ok)
        return;
    // The rows come in the statement's order, by chromosome and then by rank, and the markers are
    // added in it.
    for (const QSqlRecord &row : fIndMarkersDS->of(id))
        symbol.Markers().AddMarker(textOf(row, "MarkerName"),
                                   textOf(row, "Chromosome"),
                                   intOf(row, "Allele1"),
                                   intOf(row, "Colour1"),
                                   intOf(row, "Origin1"),
                                   intOf(row, "Allele2"),
                                   intOf(row, "Colour2"),
                                   intOf(row, "Origin2"),
                                   intOf(row, "Allele3"),
                                   intOf(row, "Colour3"),
                                   intOf(row, "Origin3"),
                                   intOf(row, "Allele4"),
                                   intOf(row, "Colour4"),
                                   intOf(row, "Origin4"),
                                   intOf(row, "MarkerID", -1),
                                   true);
}

void TPedigreeDBSource::CloseIndMarkers()
{
    fIndMarkersDS.reset();
}

// Reads the results of one individual when sym is given and of the whole family when it is null.
// Existing results are cleared only after the statement has succeeded, so a failure leaves them as
// they were.
bool TPedigreeDBSource::getTestResults(TPedigree &pedigree, TSymbol *sym)
{
    if (!fPedigreeConnection)
        return false;
    QString sql = QStringLiteral(
        "SELECT Individuals.PedigreeID, IndividualTestResults.Individual, Tests.Name, "
        "Tests.TestKind, IndividualTestResults.TestDate, IndividualTestResults.TestResult, "
        "IndividualTestResults.ResultPlusMinus, IndividualTestResults.Description, "
        "IndividualTestResults.DateResultReceived \n"
        "FROM Tests INNER JOIN (Individuals  INNER JOIN IndividualTestResults ON "
        "Individuals.InternalIndividualID = IndividualTestResults.Individual) ON Tests.TestID = "
        "IndividualTestResults.Test \n"
        "WHERE (Individuals.PedigreeID=?) \n");
    // The values are bound in the order of the question marks; each condition added to the text
    // must add its value here as well.
    QVariantList values{pedigree.DBPedigreeID()};
    if (sym) {
        sql += QStringLiteral("AND (IndividualTestResults.Individual=?) \n");
        values.append(sym->getDBID(PedigreeDB));
    }
    sql += QStringLiteral("ORDER BY IndividualTestResults.Individual;");
    QSqlQuery query(fPedigreeConnection->database());
    ++fLoadStatements;
    query.setForwardOnly(true);
    bool ok = query.prepare(fPedigreeConnection->dialectText(sql));
    if (ok) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        fPedigreeConnection->connection().setLastError(query.lastError());
        showDBErrors(fPedigreeConnection->connection());
        return false;
    }
    // Spares a search through the family for each row. Individuals without a numeric database id
    // are left out and get no results.
    QHash<int, TSymbol *> byID;
    if (sym) {
        // Cleared even when no row follows: the individual then has no results.
        sym->testResults().clear();
    } else {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            TSymbol *each = pedigree.getSymbol(i);
            bool isNumber = false;
            const int id = each->getDBID(PedigreeDB).toInt(&isNumber);
            if (isNumber)
                byID.insert(id, each);
        }
    }
    QSet<TSymbol *> cleared;
    TRowReader reader(query);
    while (query.next()) {
        const QSqlRecord row = reader.row();
        TSymbol *target = sym;
        if (!target) {
            target = byID.value(intOf(row, "Individual", -1), nullptr);
            if (!target)
                continue;
            // Each individual is cleared once, at its first row, so that its further rows add up.
            // One without any row in the statement is not touched.
            if (!cleared.contains(target)) {
                target->testResults().clear();
                cleared.insert(target);
            }
        }
        target->addTestResult(true,
                              testDateValueOf(field(row, "TestDate")),
                              testDateValueOf(field(row, "DateResultReceived")),
                              resultOf(field(row, "TestResult")),
                              intOf(row, "TestKind"),
                              textOf(row, "Name"),
                              textOf(row, "Description"),
                              flagOf(row, "ResultPlusMinus"),
                              false);
    }
    return true;
}

QString TPedigreeDBSource::dateToDBText(const TRezuzDate &date) const
{
    return storedDateText(date, fDBDateOrder);
}
