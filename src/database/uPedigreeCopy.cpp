#include "database/uPedigreeCopy.h"

#include "database/uConnectionTransaction.h"
#include "database/uFamilyAccess.h"
#include "database/uListedNames.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "database/uUnlistedTests.h"
#include "foundation/uClock.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

const QString kCopyingTitle = QStringLiteral("Copying pedigrees");
const QString kCheckingInTitle = QStringLiteral("Checking pedigrees in");
const QString kReleasingTitle = QStringLiteral("Releasing checked-out pedigrees");
const QString kConnectionSeparator = QStringLiteral("\u00ac\u00ac");
// The input code of a load that reads the whole family for a copy.
constexpr int kCopyLoad = 603;

/**
 * The pedigree number of an entry: the text after its first "]" and the one blank that
 * follows it in the check-in list ("[2026-12-10 09:05] 2001"), else the whole text.
 */
QString entryNumber(const QString &text)
{
    const qsizetype bracket = text.indexOf(QLatin1Char(']'));
    if (bracket < 0)
        return text;
    const qsizetype start = bracket + 1;
    return text.mid(start < text.size() && text.at(start) == QLatin1Char(' ') ? start + 1 : start);
}

bool opened(TDataConnection &connection)
{
    return connection.Connected() || connection.Open();
}

QString escapedTable(const QSqlDatabase &db, const QString &table)
{
    return db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
}

QString escapedField(const QSqlDatabase &db, const QString &field)
{
    return db.driver()->escapeIdentifier(field, QSqlDriver::FieldName);
}

/** Runs the statement with its values bound; throws TDatabaseError after the report. */
QSqlQuery runOrThrow(TDataConnection &connection,
                     const QString &sql,
                     const QVariantList &values = {},
                     eStatementUse use = eStatementUse::suOnce)
{
    TStatementResult result = connection.run(sql, values, use);
    if (!result.ok()) {
        connection.connection().setLastError(result.error);
        showDBErrors(connection.connection());
        throw TDatabaseError(result.error.text().toStdString());
    }
    return std::move(result.query);
}

/** Families are loaded for a copy without the window: no lock message is shown. */
class TLoadingWithoutWindow
{
public:
    TLoadingWithoutWindow()
        : fFormer(loadingWithoutWindow())
    {
        setLoadingWithoutWindow(true);
    }
    ~TLoadingWithoutWindow() { setLoadingWithoutWindow(fFormer); }
    TLoadingWithoutWindow(const TLoadingWithoutWindow &) = delete;
    TLoadingWithoutWindow &operator=(const TLoadingWithoutWindow &) = delete;

private:
    bool fFormer;
};

/** A family's `Pedigrees` row as the copy's rules read it. */
struct TFamilyRow
{
    bool found = false;
    int id = -1;
    int checkedOut = 0;
    QString checkedOutBy;
    QVariant checkedOutDate;
    QVariant groupMembership;
    QVariant isInUse;
    QVariant lockedBy;
    QVariant lockDateTime;
    QVariant lockSession;
};

/** The row of the number (bound); nothing after the report of a failure. */
std::optional<TFamilyRow> readFamilyRow(TDataConnection &connection, const QString &number)
{
    const bool withSession = keepsLockSessions(connection.database());
    const bool withCheckOut = dbHasColumn("Pedigrees", "CheckedOutBy");
    const QString sql =
        QStringLiteral("SELECT PedigreeID, GroupMembership, IsInUse, LockedBy, LockDateTime")
        + (withCheckOut ? QStringLiteral(", CheckedOut, CheckedOutBy, CheckedOutDate") : QString())
        + (withSession ? QStringLiteral(", LockSession") : QString())
        + QStringLiteral(" FROM Pedigrees WHERE UserPedigreeID=:param0;");
    try {
        QSqlQuery query = runOrThrow(connection, sql, {number});
        TFamilyRow row;
        if (!query.next())
            return row;
        const QSqlRecord record = query.record();
        row.found = true;
        row.id = record.value(QStringLiteral("PedigreeID")).toInt();
        row.groupMembership = record.value(QStringLiteral("GroupMembership"));
        row.isInUse = record.value(QStringLiteral("IsInUse"));
        row.lockedBy = record.value(QStringLiteral("LockedBy"));
        row.lockDateTime = record.value(QStringLiteral("LockDateTime"));
        if (withCheckOut) {
            row.checkedOut = record.value(QStringLiteral("CheckedOut")).toInt();
            row.checkedOutBy = record.value(QStringLiteral("CheckedOutBy")).toString();
            row.checkedOutDate = record.value(QStringLiteral("CheckedOutDate"));
        }
        if (withSession)
            row.lockSession = record.value(QStringLiteral("LockSession"));
        return row;
    } catch (const TDatabaseError &) {
        return std::nullopt;
    }
}

/** Whether two reads found the family's row as it was: the same row, marks, groups and lock. */
bool sameFamilyRow(const TFamilyRow &first, const TFamilyRow &now)
{
    return first.found == now.found && first.id == now.id && first.checkedOut == now.checkedOut
           && first.checkedOutBy == now.checkedOutBy && first.checkedOutDate == now.checkedOutDate
           && first.groupMembership == now.groupMembership && first.isInUse == now.isInUse
           && first.lockedBy == now.lockedBy && first.lockDateTime == now.lockDateTime
           && first.lockSession == now.lockSession;
}

/** Whether the row's check-out mark names the logged-on user. */
bool checkedOutByUser(const TFamilyRow &row)
{
    const QString user = currentUser().userID();
    return !user.isEmpty() && row.checkedOutBy.compare(user, Qt::CaseInsensitive) == 0;
}

/**
 * Whether another user holds the family by its check-out mark: the centre's mark of a family
 * checked out to a laptop, or the laptop's of a checked-out copy. A database that keeps no mark
 * holds nothing for anyone.
 */
bool heldByAnother(const TFamilyRow &row)
{
    return row.found && row.checkedOut != 0 && !checkedOutByUser(row);
}

/**
 * The refusal of a family another holds (`wording`: the window's words for its check-out or its
 * lock).
 */
void tellHeldElsewhere(const QString &title,
                       const QString &wording,
                       const QString &number,
                       const QString &notDone)
{
    showMessageDialog(title,
                      wording,
                      QStringLiteral("Pedigree \"") + number + QStringLiteral("\" was not ")
                          + notDone + QLatin1Char('.'),
                      cbOK,
                      0,
                      tiWarning);
}

void tellNotCopied(const QString &number, const QString &why)
{
    showMessageDialog(kCopyingTitle,
                      QStringLiteral("Pedigree \"") + number + QStringLiteral("\" was not copied."),
                      why,
                      cbOK,
                      0,
                      tiInformation);
}

/** The mark a copy kind leaves on the source and on the target. */
eCopyKinds sourceMarkOf(eCopyKinds kind)
{
    switch (kind) {
    case ckCheckIn:
    case ckCheckedIn:
        return ckCheckIn;
    case ckCheckOut:
    case ckCheckedOut:
        return ckCheckOut;
    default:
        return ckJustCopy;
    }
}

eCopyKinds targetMarkOf(eCopyKinds kind)
{
    switch (kind) {
    case ckCheckIn:
        return ckCheckedIn;
    case ckCheckOut:
        return ckCheckedOut;
    case ckCheckedIn:
        return ckCheckIn;
    case ckCheckedOut:
        return ckCheckOut;
    default:
        return ckJustCopy;
    }
}

bool erasesSource(eCopyKinds kind)
{
    return kind == ckCheckIn || kind == ckCopyAndDelete || kind == ckJustCheckIn;
}

/** The database ids of the family's individuals, in order. */
QStringList individualIDs(const TPedigree &pedigree)
{
    QStringList ids;
    ids.reserve(pedigree.numSymbols());
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        ids << pedigree.getSymbol(i)->getDBID(PedigreeDB).trimmed();
    return ids;
}

/** An individual as a message names it: its number in the family and its name. */
QString individualLabel(const TPedigree &pedigree, int index)
{
    const TSymbol *individual = pedigree.getSymbol(index);
    const QString name = QStringList{individual->FirstName(), individual->LastName()}
                             .join(QLatin1Char(' '))
                             .trimmed();
    return name.isEmpty() ? QString::number(index + 1)
                          : QStringLiteral("%1 (%2)").arg(index + 1).arg(name);
}

/** Each individual's id in the source to its id in the target; those not stored are left out. */
QHash<QString, QString> individualMap(const QStringList &oldIDs, const QStringList &newIDs)
{
    QHash<QString, QString> map;
    for (int i = 0; i < oldIDs.size() && i < newIDs.size(); ++i) {
        if (!oldIDs[i].isEmpty() && !newIDs[i].isEmpty())
            map.insert(oldIDs[i], newIDs[i]);
    }
    return map;
}

/** The columns of a table both databases have, by the source's spelling and the target's. */
struct TSharedColumns
{
    QStringList source;
    QStringList target;
};

TSharedColumns sharedColumns(const QSqlRecord &source, const QSqlRecord &target)
{
    TSharedColumns shared;
    for (int i = 0; i < source.count(); ++i) {
        const QString name = source.fieldName(i);
        for (int j = 0; j < target.count(); ++j) {
            if (target.fieldName(j).compare(name, Qt::CaseInsensitive) == 0) {
                shared.source << name;
                shared.target << target.fieldName(j);
                break;
            }
        }
    }
    return shared;
}

int columnIndex(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/**
 * A value read from one engine as the other keeps it: a server's date-time as the text the
 * embedded database holds (which the server reads back as the same date-time).
 */
QVariant travellingValue(const QVariant &value)
{
    if (value.isNull())
        return value;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

/** The INSERT of the target's columns, every value bound. */
QString insertStatement(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    QStringList names;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << escapedField(db, columns[i]);
        marks << QStringLiteral(":param") + QString::number(i);
    }
    return QStringLiteral("INSERT INTO ") + escapedTable(db, table) + QStringLiteral(" (")
           + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + marks.join(QStringLiteral(", ")) + QStringLiteral(");");
}

/**
 * The family's test names that the target takes as another spelling: as the entry its list holds
 * in another letter case or accents, or as the first spelling of a test the list takes with the
 * family (`brought`). Throws TDatabaseError when the list cannot be read.
 */
QStringList
testsTakenAsOne(TDataConnection &target, const QStringList &names, const QStringList &brought)
{
    QHash<QString, QString> broughtAs;
    for (const QString &name : brought)
        broughtAs.insert(TSqlDialect::nameKey(name), name);
    QStringList lines;
    for (const QString &name : names) {
        QString as = broughtAs.value(TSqlDialect::nameKey(name));
        if (as.isEmpty())
            if (const std::optional<TListedName> listed =
                    findListedNameOrTell(target, kTestList, name))
                as = listed->name;
        if (!as.isEmpty() && as != name)
            lines << QStringLiteral("test \"%1\" as \"%2\"").arg(name, as);
    }
    return lines;
}

/** The check-in of a laptop family may replace the centre's without asking. */
bool checkInIsClean(TDataConnection &centre,
                    const TFamilyRow &laptop,
                    const std::optional<TFamilyRow> &central)
{
    if (laptop.checkedOut != 2 || !central || !central->found || central->checkedOut != 1
        || central->checkedOutBy != laptop.checkedOutBy)
        return false;
    const QDateTime checkedOut = lockTimeFromField(laptop.checkedOutDate);
    if (!checkedOut.isValid())
        return false;
    try {
        QSqlQuery later = runOrThrow(centre,
                                     QStringLiteral("SELECT COUNT(*) FROM PedigreeUpdates WHERE "
                                                    "PedigreeID=:param0 AND "
                                                    "PedigreeUpdateDate>:param1;"),
                                     {central->id, lockTimeText(checkedOut)});
        return later.next() && later.value(0).toInt() == 0;
    } catch (const TDatabaseError &) {
        return false;
    }
}

/**
 * Deletes the family's rows from the user tables the run copies, in one transaction; false
 * after the report of a failure.
 */
bool eraseCopiedUserRows(const TCopiedUserTables &tables, TDataConnection &user, int pedigreeID)
{
    QSqlDatabase db = user.database();
    if (!user.beginTransaction())
        return false;
    try {
        for (const TCopiedUserTables::TTable &table : tables.tables)
            runOrThrow(user,
                       QStringLiteral("DELETE FROM ") + escapedTable(db, table.target)
                           + QStringLiteral(" WHERE PedigreeID=:param0;"),
                       {pedigreeID});
    } catch (const TDatabaseError &) {
        user.rollbackTransaction();
        return false;
    }
    if (user.commitTransaction())
        return true;
    user.rollbackTransaction();
    return false;
}

void reportOrphanedUserRows(const QString &number, int pedigreeID)
{
    showMessageDialog(kCopyingTitle,
                      QStringLiteral("User rows of pedigree \"") + number
                          + QStringLiteral("\" could not be deleted."),
                      QStringLiteral("They stay in the user database under the pedigree id ")
                          + QString::number(pedigreeID) + QLatin1Char('.'),
                      cbOK,
                      0,
                      tiWarning);
}

/**
 * The family's typings as another database takes them: each marker of the source by its key
 * there, and the typings left out because an individual was typed for two spellings of one
 * marker (a marker keeps one row of alleles per individual).
 */
struct TMarkerTypings
{
    /** The source's MarkerID to the target's. */
    QHash<int, int> inTarget;
    /** (the source's id of the individual, the source's MarkerID) of each typing left out. */
    QSet<std::pair<QString, int>> leftOut;
};

/**
 * Writes a family's rows again as one database holds them, over the family that a save pass has
 * just written from them: into another database (a copy) or, as statements, into the same one (a
 * file that rebuilds the family). The statements go through the writer, which is bound to the
 * target, or into the list when one is given. In another database `markers` gives each typing
 * its marker there. Throws TDatabaseError after the report of a failure.
 */
class TFamilyRowCopy
{
public:
    TFamilyRowCopy(TDataConnection &from,
                   TDataConnection &to,
                   TPedigreeDBSource &writer,
                   TPedigreeDataModule &module,
                   QStringList *outList,
                   const TMarkerTypings *markers = nullptr)
        : fFrom(from)
        , fTo(to)
        , fWriter(writer)
        , fModule(module)
        , fOutList(outList)
        , fMarkers(markers)
    {}

    /** `individual`: each individual's id in `from` to its id in the family written. */
    void run(int sourceID, int targetID, const QHash<QString, QString> &individual)
    {
        copyIndividualsRows(sourceID, targetID, individual);
        copyFamilyRows(sourceID, targetID, individual);
    }

private:
    bool anotherDatabase() const { return &fFrom != &fTo; }
    void write(const QString &sql, const QVariantList &values)
    {
        fWriter.writeStatement(sql, values, fOutList);
    }
    void copyIndividualsRows(int sourceID, int targetID, const QHash<QString, QString> &individual);
    void copyFamilyRows(int sourceID, int targetID, const QHash<QString, QString> &individual);
    int informationSourceInTarget(int sourceKey, QHash<int, int> &known);

    TDataConnection &fFrom;
    TDataConnection &fTo;
    TPedigreeDBSource &fWriter;
    TPedigreeDataModule &fModule;
    QStringList *fOutList;
    const TMarkerTypings *fMarkers;
};

int TFamilyRowCopy::informationSourceInTarget(int sourceKey, QHash<int, int> &known)
{
    if (!anotherDatabase())
        return sourceKey;
    if (const auto found = known.constFind(sourceKey); found != known.constEnd())
        return *found;
    int key = sourceKey;
    QSqlQuery row =
        runOrThrow(fFrom,
                   QStringLiteral("SELECT Name, Address, Comments FROM InformationSources WHERE "
                                  "InformationSourceID=:param0;"),
                   {sourceKey});
    if (row.next()) {
        const QString name = row.value(0).toString();
        // The catch-all source keeps its key; any other is found by its name or added.
        QSqlQuery same = runOrThrow(
            fTo,
            sourceKey == 0 ? QStringLiteral("SELECT InformationSourceID FROM InformationSources "
                                            "WHERE InformationSourceID=0;")
                           : QStringLiteral("SELECT InformationSourceID FROM InformationSources "
                                            "WHERE Name=:param0;"),
            sourceKey == 0 ? QVariantList{} : QVariantList{name});
        if (same.next()) {
            key = same.value(0).toInt();
        } else {
            key = sourceKey == 0 ? 0
                                 : fModule.nextRecordID(QStringLiteral("InformationSourceID"),
                                                        QStringLiteral("InformationSources"));
            write(QStringLiteral("INSERT INTO InformationSources "
                                 "(InformationSourceID, Name, Address, Comments) "
                                 "VALUES (:param0, :param1, :param2, :param3);"),
                  {key, name, row.value(1), row.value(2)});
        }
    }
    known.insert(sourceKey, key);
    return key;
}

void TFamilyRowCopy::copyIndividualsRows(int sourceID,
                                         int targetID,
                                         const QHash<QString, QString> &individual)
{
    // The pass writes these rows from the family as the loader and the copy's layout give it,
    // which is not always as they are stored: a partnership of a hidden or deleted partner
    // loses that partner, a childless couple with a child loses its mark, the partner lines lose
    // their placement and their partners' order, a hidden or deleted individual its proband's
    // place, and an empty value (a result's date received or plus/minus, an age of onset, an
    // allele) becomes one nobody entered. They are written again as the source holds them, so
    // the target gets the family row for row; only the keys, the family's id, the ids of its
    // individuals and, in another database, the keys of the diseases and tests, found by name,
    // are the target's.
    QSqlDatabase target = fTo.database();
    const QVariant noIndividual{QMetaType(QMetaType::Int)};
    const auto inTarget = [&](const QVariant &stored) -> QVariant {
        if (stored.isNull())
            return stored;
        const auto found = individual.constFind(QString::number(stored.toLongLong()));
        return found == individual.constEnd() ? noIndividual : QVariant(found->toLongLong());
    };
    const auto same = [](const QString &a, const char *b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };

    // Each individual's row, in place: its key and its family are the target's.
    {
        QSqlQuery rows = runOrThrow(fFrom,
                                    QStringLiteral("SELECT * FROM Individuals WHERE "
                                                   "PedigreeID=:param0 ORDER BY "
                                                   "InternalIndividualID;"),
                                    {sourceID},
                                    eStatementUse::suForwardOnly);
        std::optional<TSharedColumns> columns;
        QString update;
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            const QVariant newID = inTarget(record.value(QStringLiteral("InternalIndividualID")));
            if (newID.isNull())
                continue; // not in the family copied
            if (!columns) {
                columns = TSharedColumns{};
                const TSharedColumns shared =
                    sharedColumns(record, target.record(QStringLiteral("Individuals")));
                QStringList sets;
                for (int i = 0; i < shared.source.size(); ++i) {
                    if (same(shared.source[i], "InternalIndividualID")
                        || same(shared.source[i], "PedigreeID"))
                        continue;
                    sets << escapedField(target, shared.target[i]) + QStringLiteral("=:param")
                                + QString::number(columns->source.size());
                    columns->source << shared.source[i];
                    columns->target << shared.target[i];
                }
                update = QStringLiteral("UPDATE Individuals SET ") + sets.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE InternalIndividualID=:param")
                         + QString::number(columns->source.size()) + QLatin1Char(';');
            }
            if (columns->source.isEmpty())
                break;
            QVariantList values;
            for (const QString &column : std::as_const(columns->source))
                values << travellingValue(record.value(column));
            values << newID;
            write(update, values);
        }
    }

    // The rows below them and the partnerships, each under a new key where the table has one;
    // a partner outside the family is none.
    struct TLookUp
    {
        const char *column; // the row's column naming the look-up row
        TNameList list;     // the look-up list, found there by name
    };
    struct TRows
    {
        const char *table;
        const char *key; // empty: none
        std::vector<const char *> individualColumns;
        const char *ofFamily; // the column of the family id; none: the rows of its individuals
        std::optional<TLookUp> lookUp;
    };
    const QString ofIndividuals =
        QStringLiteral(" IN (SELECT InternalIndividualID FROM Individuals WHERE "
                       "PedigreeID=:param0)");
    const TRows tables[] = {
        {"IndividualManifestations",
         "IndividualManiestationsfID",
         {"InternalIndividualID"},
         nullptr,
         TLookUp{"ManifestationID", kDiseaseList}},
        {"individualSymbols", "", {"IndividualID"}, nullptr, std::nullopt},
        {"IndividualTestResults",
         "IndividualTestID",
         {"Individual"},
         nullptr,
         TLookUp{"Test", kTestList}},
        {"IndAlleles", "", {"IndividualID"}, nullptr, std::nullopt},
        {"CalcRiskInfo", "RiskInfoID", {"IndividualsID"}, nullptr, std::nullopt},
        {"Relationships", "RelationshipID", {"Spouse1", "Spouse2"}, "pedigreeID", std::nullopt},
    };
    for (const TRows &rowsOf : tables) {
        const QString table = QLatin1String(rowsOf.table);
        const QString ofFamily =
            rowsOf.ofFamily ? QLatin1String(rowsOf.ofFamily) + QStringLiteral("=:param0")
                            : QLatin1String(rowsOf.individualColumns.front()) + ofIndividuals;
        write(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + ofFamily
                  + QLatin1Char(';'),
              {targetID});
        // In the same database a disease or test keeps its key.
        const TLookUp *lookUp = anotherDatabase() && rowsOf.lookUp ? &*rowsOf.lookUp : nullptr;
        QString read = QStringLiteral("SELECT r.*");
        if (lookUp)
            read += QStringLiteral(", l.") + QLatin1String(lookUp->list.nameColumn)
                    + QStringLiteral(" AS NameOfLookUpRow");
        read += QStringLiteral(" FROM ") + table + QStringLiteral(" r");
        if (lookUp)
            read += QStringLiteral(" JOIN ") + QLatin1String(lookUp->list.table)
                    + QStringLiteral(" l ON l.") + QLatin1String(lookUp->list.idColumn)
                    + QStringLiteral("=r.") + QLatin1String(lookUp->column);
        read += QStringLiteral(" WHERE r.") + ofFamily;
        if (*rowsOf.key)
            read += QStringLiteral(" ORDER BY r.") + QLatin1String(rowsOf.key);
        QSqlQuery rows =
            runOrThrow(fFrom, read + QLatin1Char(';'), {sourceID}, eStatementUse::suForwardOnly);
        // A typing names its marker by the key the copy found for it in the other database.
        const TMarkerTypings *typings =
            anotherDatabase() && table == QLatin1String("IndAlleles") ? fMarkers : nullptr;
        std::optional<TSharedColumns> columns;
        QString insert;
        QHash<QString, QVariant> lookedUp;
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            if (!columns) {
                columns = sharedColumns(record, target.record(table));
                insert = insertStatement(target, table, columns->target);
            }
            std::optional<int> marker;
            if (typings) {
                const QVariant stored = record.value(QStringLiteral("MarkerID"));
                const QString ofIndividual =
                    QString::number(record.value(QStringLiteral("IndividualID")).toLongLong());
                const auto found = typings->inTarget.constFind(stored.toInt());
                // A typing of no marker of the source's list names none in the target either.
                if (stored.isNull() || found == typings->inTarget.constEnd()
                    || typings->leftOut.contains({ofIndividual, stored.toInt()}))
                    continue;
                marker = *found;
            }
            QVariantList values;
            for (const QString &column : std::as_const(columns->source))
                values << travellingValue(record.value(column));
            const auto set = [&](const char *column, const QVariant &value) {
                const int at = columnIndex(columns->source, QLatin1String(column));
                if (at >= 0)
                    values[at] = value;
            };
            bool inFamily = false;
            for (const char *column : rowsOf.individualColumns) {
                const QVariant id = inTarget(record.value(QLatin1String(column)));
                inFamily = inFamily || !id.isNull();
                set(column, id);
            }
            if (!inFamily)
                continue; // a row of no individual copied
            if (marker)
                set("MarkerID", *marker);
            if (lookUp) {
                const QString name = record.value(QStringLiteral("NameOfLookUpRow")).toString();
                auto key = lookedUp.constFind(name);
                if (key == lookedUp.constEnd()) {
                    // By the one rule of every engine: a name the target lists in another letter
                    // case or accents is that entry.
                    const std::optional<TListedName> found =
                        findListedNameOrTell(fTo, lookUp->list, name);
                    if (!found)
                        throw TDatabaseError(name.toStdString()
                                             + " is not listed in the target database.");
                    key = lookedUp.insert(name, found->id);
                }
                set(lookUp->column, *key);
            }
            if (*rowsOf.key)
                set(rowsOf.key, fModule.nextRecordID(QLatin1String(rowsOf.key), table));
            if (rowsOf.ofFamily)
                set(rowsOf.ofFamily, targetID);
            write(insert, values);
        }
    }
}

void TFamilyRowCopy::copyFamilyRows(int sourceID,
                                    int targetID,
                                    const QHash<QString, QString> &individual)
{
    QSqlDatabase target = fTo.database();
    const auto same = [](const QString &a, const char *b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };

    // The family's own row as the source holds it: the key box's place and anchor and the
    // comment with its marks among the rest, which the loader takes apart and the pass writes
    // anew. The row's key, the lock and the check-out mark stay the target's: the copy writes
    // its own mark.
    {
        QSqlQuery row = runOrThrow(fFrom,
                                   QStringLiteral("SELECT * FROM Pedigrees WHERE "
                                                  "PedigreeID=:param0;"),
                                   {sourceID});
        if (row.next()) {
            const QSqlRecord record = row.record();
            const TSharedColumns shared =
                sharedColumns(record, target.record(QStringLiteral("Pedigrees")));
            QStringList sets;
            QVariantList values;
            for (int i = 0; i < shared.source.size(); ++i) {
                const QString &column = shared.source[i];
                bool kept = false;
                for (const char *own : {"PedigreeID",
                                        "IsInUse",
                                        "LockedBy",
                                        "LockDateTime",
                                        "LockSession",
                                        "isLocked",
                                        "CheckedOut",
                                        "CheckedOutBy",
                                        "CheckedOutDate",
                                        "CheckedOutConnection"})
                    kept = kept || same(column, own);
                if (kept)
                    continue;
                sets << escapedField(target, shared.target[i]) + QStringLiteral("=:param")
                            + QString::number(values.size());
                values << travellingValue(record.value(column));
            }
            values << targetID;
            if (!sets.isEmpty())
                write(QStringLiteral("UPDATE Pedigrees SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE PedigreeID=:param")
                          + QString::number(values.size() - 1) + QLatin1Char(';'),
                      values);
        }
    }

    QHash<int, int> informationSources;
    struct TFamilyTable
    {
        const char *table;
        const char *key; // empty: none
        const char *pedigreeColumn;
        const char *order;
    };
    // Every drawn object (the annotations, an empty one too, the disease key, the pedigree box,
    // the marker box and the stored results), the symbol meanings (an empty one too), the
    // snapshots, the update history and the information sources. What the pass wrote of them
    // goes first.
    const TFamilyTable tables[] = {
        {"PedigreeObjects", "ObjectID", "PedigreeID", "ObjectID"},
        {"SymbolMeanings", "", "PedigreeID", "SymbolID"},
        {"pedigreeSnapshots", "pedigreeSnapshotID", "pedigreeID", "pedigreeSnapshotID"},
        {"PedigreeUpdates", "PedigreeUpdateID", "PedigreeID", "PedigreeUpdateID"},
        {"PedigreeSources", "PedigreeSourceID", "PedigreeID", "PedigreeSourceID"},
    };
    for (const TFamilyTable &rowsOf : tables) {
        const QString table = QLatin1String(rowsOf.table);
        const QString ofFamily = QLatin1String(rowsOf.pedigreeColumn) + QStringLiteral("=:param0");
        write(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + ofFamily
                  + QLatin1Char(';'),
              {targetID});
        QSqlQuery rows = runOrThrow(
            fFrom,
            QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + ofFamily
                + QStringLiteral(" ORDER BY ") + QLatin1String(rowsOf.order) + QLatin1Char(';'),
            {sourceID},
            eStatementUse::suForwardOnly);
        std::optional<TSharedColumns> columns;
        QString insert;
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            if (!columns) {
                columns = sharedColumns(record, target.record(table));
                insert = insertStatement(target, table, columns->target);
            }
            QVariantList values;
            for (const QString &column : std::as_const(columns->source))
                values << travellingValue(record.value(column));
            const auto set = [&](const char *column, const QVariant &value) {
                const int at = columnIndex(columns->source, QLatin1String(column));
                if (at >= 0)
                    values[at] = value;
            };
            if (*rowsOf.key)
                set(rowsOf.key, fModule.nextRecordID(QLatin1String(rowsOf.key), table));
            set(rowsOf.pedigreeColumn, targetID);
            if (table == QLatin1String("PedigreeSources")) {
                // The informant is an individual of the family whatever the kind of the entry
                // says: one entered as another kind of source keeps the individual it names.
                const QVariant informant = record.value(QStringLiteral("SourceID"));
                if (!informant.isNull()) {
                    const auto found =
                        individual.constFind(QString::number(informant.toLongLong()));
                    if (found != individual.constEnd())
                        set("SourceID", found->toLongLong());
                }
                const QVariant other = record.value(QStringLiteral("OtherSourceID"));
                if (!other.isNull())
                    set("OtherSourceID",
                        informationSourceInTarget(other.toInt(), informationSources));
            }
            write(insert, values);
        }
    }
}

/**
 * Erases the family from the pair the source is bound to: its user rows only through the user
 * connection of that pair, never through another database's.
 */
void eraseFamily(TPedigreeDBSource &source,
                 const QString &number,
                 int pedigreeID,
                 TDataConnection *pairedUser)
{
    if (pairedUser)
        source.EraseFamily(number, false, pairedUser);
    else
        source.erasePedigreeRows(pedigreeID);
}

/** A saved copy of a family a copy replaces, removed again unless the copy is done. */
struct TKeptCopy
{
    QString path;
    bool done = false;
    TKeptCopy() = default;
    TKeptCopy(const TKeptCopy &) = delete;
    TKeptCopy &operator=(const TKeptCopy &) = delete;
    ~TKeptCopy()
    {
        if (!done && !path.isEmpty())
            QFile::remove(path);
    }
};

/** One run of copyCheckedPedigrees: its connections, its source and its user tables. */
class TCopyRun
{
public:
    TCopyRun(const TCopyWindowServices &services,
             TPedigreeDataModule &module,
             TDataConnection &sourcePedigree,
             TDataConnection &targetPedigree,
             TDataConnection &sourceUser,
             TDataConnection &targetUser,
             eCopyKinds kind,
             eUserActionKinds action)
        : fServices(services)
        , fModule(module)
        , fSourcePedigree(sourcePedigree)
        , fTargetPedigree(targetPedigree)
        , fSourceUser(sourceUser)
        , fTargetUser(targetUser)
        , fKind(kind)
        , fAction(action)
        , fSource(&fOwner, &module)
    {
        fUsersGiven =
            !sourceUser.ConnectionString().isEmpty() && !targetUser.ConnectionString().isEmpty();
        if (fUsersGiven && opened(sourceUser) && opened(targetUser))
            fUserTables = findCopiedUserTables(sourceUser, targetUser);
        else
            fUsersGiven = false;
    }

    bool copyFamily(const QString &number);

private:
    struct TLoadedFamily;
    void bind(TDataConnection &connection) { fSource.SetPedigreeConnection(connection); }
    bool centralIsTarget() const { return &fTargetPedigree == &fModule.PedigreeDBConnection; }
    bool mayCopy(const QString &number, TFamilyRow &sourceRow, bool &readOnlyCopy);
    QString title() const { return fKind == ckCheckIn ? kCheckingInTitle : kCopyingTitle; }
    /**
     * Whether the target's family of the row may not be written over, told in the window's
     * words: its groups do not admit the user, another user has it checked out, or another
     * workstation holds it open or at a check-point (its lock read as opening it reads it).
     */
    bool targetRefused(const QString &number, const TFamilyRow &row);
    /**
     * Inside the transaction that writes the target: the target's row of the number is still
     * as first read (and its copy saved), and nobody holds it. The lock's read holds the row
     * until the transaction ends, so nobody opens the family between this check and the
     * replacement. A refusal is told.
     */
    bool targetStillAsRead(const QString &number, const TFamilyRow &first);
    bool writeTarget(TPedigree &pedigree,
                     const QString &number,
                     const std::optional<TFamilyRow> &replaced,
                     int sourceID,
                     const QStringList &oldIDs,
                     bool readOnlyCopy);
    void bringTests();
    /**
     * Finds each marker of the family's typings in the target's list; the markers it lacks are
     * named in `missing`. Throws TDatabaseError when the list cannot be read.
     */
    void settleMarkers(const TPedigree &pedigree, QStringList &missing);
    void bringMarkers();
    void tellNamesTakenAsOne(const QString &number) const;
    void releaseSourceLock(int sourceID);
    void logAction(TPedigree &pedigree, int sourceID, int targetID);

    const TCopyWindowServices &fServices;
    TPedigreeDataModule &fModule;
    TDataConnection &fSourcePedigree;
    TDataConnection &fTargetPedigree;
    TDataConnection &fSourceUser;
    TDataConnection &fTargetUser;
    eCopyKinds fKind;
    eUserActionKinds fAction;
    QObject fOwner;
    TPedigreeDBSource fSource;
    bool fUsersGiven = false;
    TCopiedUserTables fUserTables;
    /** The tests of the family's results the target's list takes with it. */
    QStringList fBroughtTests;
    /** The family's typings as the target takes them. */
    TMarkerTypings fTypings;
    /** A marker the target's list takes with the family: the source's row, by its MarkerID. */
    struct TBroughtMarker
    {
        int sourceID;
        /** The source's MarkerIDs whose typings name it. */
        std::vector<int> typedAs;
    };
    std::vector<TBroughtMarker> fBroughtMarkers;
    /** What was taken as one: names in other spellings and second typings of one marker. */
    QStringList fTakenAsOne;
};

bool TCopyRun::mayCopy(const QString &number, TFamilyRow &sourceRow, bool &readOnlyCopy)
{
    const std::optional<TFamilyRow> row = readFamilyRow(fSourcePedigree, number);
    if (!row)
        return false;
    sourceRow = *row;
    readOnlyCopy = false;
    if (fKind != ckCheckOut || !sourceRow.found)
        return true;

    // The centre's row as it is now: the dialog's list may be old.
    QDateTime now = TSqlDialect::databaseNow(fSourcePedigree.database());
    if (!now.isValid())
        now = clockNow();
    bind(fSourcePedigree);
    if (fSource.lockHeldElsewhere(sourceRow.id,
                                  sourceRow.isInUse,
                                  sourceRow.lockedBy,
                                  sourceRow.lockDateTime,
                                  sourceRow.lockSession,
                                  now)) {
        tellNotCopied(number,
                      QStringLiteral("It is open on another workstation (")
                          + sourceRow.lockedBy.toString() + QStringLiteral(")."));
        return false;
    }
    if (sourceRow.checkedOut != 0) {
        if (checkedOutByUser(sourceRow)) {
            tellNotCopied(number, QStringLiteral("You already have this pedigree checked out."));
            return false;
        }
        // Checked out by another user: a read-only copy, and the centre is left alone.
        readOnlyCopy = true;
    }
    return true;
}

bool TCopyRun::targetRefused(const QString &number, const TFamilyRow &row)
{
    if (!row.found)
        return false;
    const QString notDone =
        fKind == ckCheckIn ? QStringLiteral("checked in") : QStringLiteral("copied");
    if (!userMaySeeGroups(row.groupMembership)) {
        tellFamilyNotOpen(title(), number);
        return true;
    }
    if (heldByAnother(row)) {
        tellHeldElsewhere(
            title(), checkedOutWording(row.checkedOutBy, row.checkedOutDate), number, notDone);
        return true;
    }
    bind(fTargetPedigree);
    const std::optional<TFamilyLockHolder> holder = familyLockHolder(fSource, row.id);
    if (!holder)
        return true; // reported
    if (holder->held) {
        tellHeldElsewhere(title(), lockedWording(holder->by, holder->since), number, notDone);
        return true;
    }
    return false;
}

bool TCopyRun::targetStillAsRead(const QString &number, const TFamilyRow &first)
{
    const std::optional<TFamilyRow> now = readFamilyRow(fTargetPedigree, number);
    if (!now || targetRefused(number, *now))
        return false;
    if (!sameFamilyRow(first, *now)) {
        tellNotCopied(number,
                      QStringLiteral("It changed in the database copied to while it was being "
                                     "copied. Please copy it again."));
        return false;
    }
    return true;
}

bool TCopyRun::copyFamily(const QString &number)
{
    TFamilyRow sourceRow;
    bool readOnlyCopy = false;
    if (!mayCopy(number, sourceRow, readOnlyCopy))
        return false;

    const std::optional<TFamilyRow> targetRow = readFamilyRow(fTargetPedigree, number);
    if (!targetRow)
        return false;
    // The target's family is written over only where the user may open it, no other user has
    // it checked out and no other workstation holds it; anything else is refused with the
    // window's reason, before a row is touched, and asked again where it is written over. A
    // family nobody holds (its mark released or cleared) is replaced after the question below,
    // its copy saved first beside the copies saved before.
    if (targetRefused(number, *targetRow))
        return false;
    const QString folder =
        folders::withSlash(folders::perUserDataFolder() + QStringLiteral("Replaced pedigrees"));
    bool keepsCopy = false;
    if (fKind == ckCheckIn) {
        // A check-in of the user's own check-out that nobody has changed since carries the
        // family on, as an edit in the window does: nothing else is replaced.
        if (!checkInIsClean(fTargetPedigree, sourceRow, targetRow)) {
            if (showMessageDialog(kCheckingInTitle,
                                  number
                                      + QStringLiteral(" was changed or released in the central "
                                                       "database after it was checked out."),
                                  QStringLiteral("Yes replaces the central copy with the "
                                                 "laptop's, after saving the central copy as an "
                                                 "SQL file in ")
                                      + folder,
                                  cbYes | cbNo,
                                  mrNo,
                                  tiQuestion)
                != mrYes)
                return false;
            keepsCopy = targetRow->found;
        }
    } else if (targetRow->found) {
        if (showMessageDialog(QStringLiteral("Checking pedigrees exist"),
                              number + QStringLiteral(" is in the database."),
                              QStringLiteral("Copy anyway? Yes replaces it, after saving it as "
                                             "an SQL file in ")
                                  + folder,
                              cbYes | cbNo,
                              0,
                              tiQuestion)
            != mrYes)
            return false;
        keepsCopy = true;
    }
    // The saved copy stands for a family replaced: it goes again when the copy is not done.
    TKeptCopy kept;
    if (keepsCopy) {
        QString reason = QStringLiteral("the folder cannot be made.");
        if (!folders::makeFolder(folder, true)
            || !keepPedigreeSQLCopy(fTargetPedigree, number, folder, &kept.path, &reason)) {
            tellNotCopied(number,
                          QStringLiteral("The family it would replace could not be saved: ")
                              + reason);
            return false;
        }
    }

    // The whole family, read from the source. The key is shared: the diseases of a family read
    // before (the saved copy of the family replaced, an earlier family of the run) are not
    // stored with this one.
    bind(fSourcePedigree);
    Manifestations().clearAll();
    TPedigree pedigree;
    pedigree.setPedigreeNumber(number);
    QString info = number;
    bool boxSet = false;
    int loaded = -2;
    {
        TLoadingWithoutWindow quiet;
        loaded = fSource.getPedigree(kCopyLoad, pedigree, info, TCheckDBPedigree(), boxSet, false);
    }
    fSource.setBasePedigree(nullptr);
    const int sourceID = pedigree.DBPedigreeID();
    if (loaded != 0 || sourceID < 0) {
        if (sourceID >= 0)
            releaseSourceLock(sourceID);
        return false;
    }

    // A result whose test the target does not list would be left out, and a later copy back
    // would delete it where it came from. The laptop's (or another copy's) list takes the test
    // with the family; the centre's list is the administrator's, so a copy into it waits. The
    // markers of the typings follow the same rule.
    fBroughtTests.clear();
    fTakenAsOne.clear();
    {
        QString why;
        const auto lacking =
            [](const QString &theirs, const QString &list, const QStringList &names) {
                return QStringLiteral("Its %1 the target's list of %2 lacks: \"%3\". ")
                    .arg(theirs, list, names.join(QStringLiteral("\", \"")));
            };
        try {
            const QStringList names = testNamesOf(pedigree);
            const QStringList missing = unlistedTests(fTargetPedigree, names);
            fTakenAsOne << testsTakenAsOne(fTargetPedigree, names, missing);
            QStringList missingMarkers;
            settleMarkers(pedigree, missingMarkers);
            if (centralIsTarget() && (!missing.isEmpty() || !missingMarkers.isEmpty())) {
                if (!missing.isEmpty())
                    why += lacking(
                        QStringLiteral("results name tests"), QStringLiteral("tests"), missing);
                if (!missingMarkers.isEmpty())
                    why += lacking(QStringLiteral("typings name markers"),
                                   QStringLiteral("markers"),
                                   missingMarkers);
                why += QStringLiteral("They would be lost: ask your administrator to add them "
                                      "to the list.");
            } else {
                fBroughtTests = missing;
            }
        } catch (const TDatabaseError &) {
            why = QStringLiteral("The target's lists of tests and markers could not be read.");
        }
        if (!why.isEmpty()) {
            tellNotCopied(number, why);
            releaseSourceLock(sourceID);
            return false;
        }
    }

    fServices.rebuildLayout(pedigree);
    const eCopyKinds sourceMark = sourceMarkOf(fKind);
    if (sourceMark == ckCheckIn && fServices.saveDrawing)
        fServices.saveDrawing(pedigree);
    const QStringList oldIDs = individualIDs(pedigree);

    // The ids of the other databases (the clinic system's, say) belong to the individuals and
    // travel with them; only the pedigree database's are new in the target.
    std::vector<std::vector<QString>> otherIDs;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        std::vector<QString> ids;
        for (int db = PedigreeDB + 1; db <= ExternalDB; ++db)
            ids.push_back(symbol->getDBID(TDBs(db)));
        otherIDs.push_back(std::move(ids));
    }
    pedigree.ClearDBIDs(false);
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        for (int db = PedigreeDB + 1; db <= ExternalDB; ++db)
            pedigree.getSymbol(i)->setDBID(TDBs(db), otherIDs[std::size_t(i)][std::size_t(db - 1)]);
    }
    pedigree.setIsReadOnlyPedigree(false);
    fSource.disableLocking();
    if (!writeTarget(pedigree, number, targetRow, sourceID, oldIDs, readOnlyCopy)) {
        releaseSourceLock(sourceID);
        return false;
    }
    const int targetID = pedigree.DBPedigreeID();
    tellNamesTakenAsOne(number);

    // The source's mark follows the target's commit.
    bind(fSourcePedigree);
    if (!readOnlyCopy) {
        pedigree.setDBPedigreeID(sourceID);
        if (!fSource.CheckPedigreeOut(pedigree,
                                      sourceMark,
                                      fSourcePedigree.ConnectionString() + kConnectionSeparator
                                          + fTargetUser.ConnectionString()))
            tellNotCopied(number,
                          QStringLiteral("It was copied, but its mark in the source database "
                                         "could not be written."));
    }
    kept.done = true;
    logAction(pedigree, sourceID, targetID);
    if (erasesSource(fKind)) {
        bind(fSourcePedigree);
        try {
            eraseFamily(fSource, number, sourceID, fUsersGiven ? &fSourceUser : nullptr);
        } catch (const TDatabaseError &) {
            // Reported; the copy stands and the source keeps its family.
            releaseSourceLock(sourceID);
        }
    } else {
        releaseSourceLock(sourceID);
    }
    return true;
}

bool TCopyRun::writeTarget(TPedigree &pedigree,
                           const QString &number,
                           const std::optional<TFamilyRow> &replaced,
                           int sourceID,
                           const QStringList &oldIDs,
                           bool readOnlyCopy)
{
    bind(fTargetPedigree);
    const bool began = fSource.beginTransaction();
    if (!began) {
        tellNotCopied(number, QStringLiteral("The target database cannot begin a transaction."));
        return false;
    }
    if (!targetStillAsRead(number, replaced ? *replaced : TFamilyRow{})) {
        fSource.rollbackTransaction(began);
        pedigree.setDBPedigreeID(-1);
        return false;
    }
    bool userRowsWritten = false;
    int targetID = -1;
    try {
        if (replaced && replaced->found)
            fSource.erasePedigreeRows(replaced->id);
        if (fSource.createPedigreeInDB(pedigree, true, true, nullptr, false) != cpOK)
            throw TDatabaseError("The pedigree row could not be written.");
        targetID = pedigree.DBPedigreeID();
        // Written as a row of the family, under the lock the new row holds.
        bringTests();
        bringMarkers();
        // The pass writes each typing under its marker in the target.
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            TIndMarkers &markers = pedigree.getSymbol(i)->Markers();
            for (int m = 0; m < markers.numMarkers(); ++m) {
                TIndMarker &marker = *markers.getMarker(m);
                marker.setDBID(fTypings.inTarget.value(marker.DBID(), marker.DBID()));
            }
        }
        // Risk records are inserted anew, but only for the individuals that had one.
        std::vector<bool> withRisk;
        for (int i = 0; i < pedigree.numSymbols(); ++i)
            withRisk.push_back(pedigree.getSymbol(i)->RiskInfoRec().ID() >= 0);
        pedigree.PrepareForCopy();
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            if (!withRisk[std::size_t(i)])
                pedigree.getSymbol(i)->RiskInfoRec().setID(-1);
        }
        if (!fSource.savePedigree(pedigree, false))
            throw TDatabaseError("The family could not be saved.");
        fSource.disableLocking();
        const QStringList newIDs = individualIDs(pedigree);
        // The pass writes the family as the loader and the copy's layout give it; the rows
        // are written again as the source holds them.
        TFamilyRowCopy(fSourcePedigree, fTargetPedigree, fSource, fModule, nullptr, &fTypings)
            .run(sourceID, targetID, individualMap(oldIDs, newIDs));

        const eCopyKinds targetMark = readOnlyCopy ? ckCheckOut : targetMarkOf(fKind);
        if (!fSource.CheckPedigreeOut(pedigree,
                                      targetMark,
                                      fTargetPedigree.ConnectionString() + kConnectionSeparator
                                          + fSourceUser.ConnectionString()))
            throw TDatabaseError("The check-out mark could not be written.");
        // The new row was locked by its making: free once committed.
        fSource.LockedPedigreeID = targetID;
        fSource.clearPedigreeLock(targetID);

        // The user rows, keyed by the new ids, are committed first: should the family's
        // commit fail they are deleted again (nothing else carries the new id).
        if (fUsersGiven) {
            if (!copyUserTableRows(
                    fUserTables, fSourceUser, fTargetUser, sourceID, newIDs, oldIDs, targetID, -1))
                throw TDatabaseError("The user rows could not be copied.");
            userRowsWritten = true;
        }
        if (!fSource.commitTransaction(began))
            throw TDatabaseError("The family could not be committed.");
    } catch (const std::exception &) {
        fSource.rollbackTransaction(began);
        if (userRowsWritten && !eraseCopiedUserRows(fUserTables, fTargetUser, targetID))
            reportOrphanedUserRows(number, targetID);
        pedigree.setDBPedigreeID(-1);
        return false;
    }

    // The replaced family's user rows go once the family that replaced it is committed.
    if (fUsersGiven && replaced && replaced->found
        && !eraseCopiedUserRows(fUserTables, fTargetUser, replaced->id))
        reportOrphanedUserRows(number, replaced->id);
    return true;
}

void TCopyRun::bringTests()
{
    // Each row as the source has it, keeping its key where the target has no row of that key,
    // as the laptop's daily set-up brings the centre's rows: its results then name the same
    // test whichever list is read.
    QSqlDatabase target = fTargetPedigree.database();
    for (const QString &name : std::as_const(fBroughtTests)) {
        // The source's row of that very spelling: a server engine's "=" also answers the
        // spellings that differ in letter case or accents.
        QSqlQuery row =
            runOrThrow(fSourcePedigree,
                       QStringLiteral("SELECT * FROM Tests WHERE Name=:param0 ORDER BY TestID;"),
                       {name});
        std::optional<QSqlRecord> found;
        while (row.next()) {
            const bool exact = row.value(QStringLiteral("Name")).toString() == name;
            if (!found || exact)
                found = row.record();
            if (exact)
                break;
        }
        if (!found)
            throw TDatabaseError("The test could not be read from the source's list.");
        const QSqlRecord record = *found;
        const TSharedColumns columns =
            sharedColumns(record, target.record(QStringLiteral("Tests")));
        QVariantList values;
        for (const QString &column : columns.source)
            values << travellingValue(record.value(column));
        const int key = columnIndex(columns.source, QStringLiteral("TestID"));
        if (key >= 0) {
            for (;;) {
                QSqlQuery taken =
                    runOrThrow(fTargetPedigree,
                               QStringLiteral("SELECT COUNT(*) FROM Tests WHERE TestID=:param0;"),
                               {values[key]});
                if (!taken.next())
                    throw TDatabaseError("The target's list of tests could not be read.");
                if (taken.value(0).toInt() == 0)
                    break;
                values[key] =
                    fModule.nextRecordID(QStringLiteral("TestID"), QStringLiteral("Tests"));
            }
        }
        fSource.writeStatement(insertStatement(target, QStringLiteral("Tests"), columns.target),
                               values);
    }
}

void TCopyRun::settleMarkers(const TPedigree &pedigree, QStringList &missing)
{
    // Spellings that differ only in letter case or accents are one marker on every engine: the
    // first met names it, and of an individual's typings of one marker the first stands.
    fTypings = TMarkerTypings{};
    fBroughtMarkers.clear();
    struct TMarkerOfKey
    {
        int sourceID;                // the marker of the first spelling met, in the source
        std::optional<int> targetID; // none: the target lacks it
        QString listed;              // the target's spelling, else the first met
    };
    QHash<QString, TMarkerOfKey> ofKey;
    QHash<int, QString> keyOfSource;
    QSet<QString> told;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &individual = *pedigree.getSymbol(i);
        const QString individualID = individual.getDBID(PedigreeDB).trimmed();
        const TIndMarkers &markers = individual.Markers();
        QHash<QString, int> typed; // key to the source's marker that stands for it
        for (int m = 0; m < markers.numMarkers(); ++m) {
            const TIndMarker &marker = *markers.getMarker(m);
            const QString name = marker.Name();
            const QString key = TSqlDialect::nameKey(name);
            auto entry = ofKey.find(key);
            if (entry == ofKey.end()) {
                TMarkerOfKey found{marker.DBID(), std::nullopt, name};
                if (const std::optional<TListedName> listed =
                        findListedNameOrTell(fTargetPedigree, kMarkerList, name)) {
                    found.targetID = listed->id;
                    found.listed = listed->name;
                } else {
                    missing << name;
                    fBroughtMarkers.push_back({marker.DBID(), {}});
                }
                entry = ofKey.insert(key, found);
            }
            keyOfSource.insert(marker.DBID(), key);
            if (name != entry->listed && !told.contains(name)) {
                told.insert(name);
                fTakenAsOne << QStringLiteral("marker \"%1\" as \"%2\"").arg(name, entry->listed);
            }
            const auto standing = typed.constFind(key);
            if (standing == typed.constEnd()) {
                typed.insert(key, marker.DBID());
            } else if (*standing != marker.DBID()) {
                fTypings.leftOut.insert({individualID, marker.DBID()});
                fTakenAsOne << individualLabel(pedigree, i)
                                   + QStringLiteral(": a second typing of marker \"%1\" left out")
                                         .arg(entry->listed);
            }
        }
    }
    for (auto at = keyOfSource.constBegin(); at != keyOfSource.constEnd(); ++at) {
        const TMarkerOfKey &marker = ofKey.value(*at);
        if (marker.targetID) {
            fTypings.inTarget.insert(at.key(), *marker.targetID);
            continue;
        }
        for (TBroughtMarker &brought : fBroughtMarkers)
            if (brought.sourceID == marker.sourceID)
                brought.typedAs.push_back(at.key());
    }
}

void TCopyRun::bringMarkers()
{
    // Each row as the source has it, keeping its key where the target has no row of that key, as
    // the tests are brought.
    QSqlDatabase target = fTargetPedigree.database();
    for (const TBroughtMarker &marker : fBroughtMarkers) {
        QSqlQuery row = runOrThrow(fSourcePedigree,
                                   QStringLiteral("SELECT * FROM GeneticMarkers WHERE "
                                                  "MarkerID=:param0;"),
                                   {marker.sourceID});
        if (!row.next())
            throw TDatabaseError("The marker could not be read from the source's list.");
        const QSqlRecord record = row.record();
        const TSharedColumns columns =
            sharedColumns(record, target.record(QStringLiteral("GeneticMarkers")));
        QVariantList values;
        for (const QString &column : columns.source)
            values << travellingValue(record.value(column));
        const int key = columnIndex(columns.source, QStringLiteral("MarkerID"));
        if (key < 0)
            throw TDatabaseError("The target's list of markers has no key.");
        for (;;) {
            QSqlQuery taken = runOrThrow(fTargetPedigree,
                                         QStringLiteral("SELECT COUNT(*) FROM GeneticMarkers "
                                                        "WHERE MarkerID=:param0;"),
                                         {values[key]});
            if (!taken.next())
                throw TDatabaseError("The target's list of markers could not be read.");
            if (taken.value(0).toInt() == 0)
                break;
            values[key] =
                fModule.nextRecordID(QStringLiteral("MarkerID"), QStringLiteral("GeneticMarkers"));
        }
        fSource.writeStatement(
            insertStatement(target, QStringLiteral("GeneticMarkers"), columns.target), values);
        for (const int typedAs : marker.typedAs)
            fTypings.inTarget.insert(typedAs, values[key].toInt());
    }
}

void TCopyRun::tellNamesTakenAsOne(const QString &number) const
{
    if (fTakenAsOne.isEmpty())
        return;
    showMessageDialog(kCopyingTitle,
                      QStringLiteral("Pedigree \"") + number
                          + QStringLiteral("\": names that differ only in letter case or accents "
                                           "were taken as one."),
                      fTakenAsOne.join(QLatin1Char('\n')),
                      cbOK,
                      0,
                      tiWarning);
}

void TCopyRun::releaseSourceLock(int sourceID)
{
    bind(fSourcePedigree);
    fSource.LockedPedigreeID = sourceID;
    fSource.clearPedigreeLock(sourceID);
}

void TCopyRun::logAction(TPedigree &pedigree, int sourceID, int targetID)
{
    // Logged in the central database, under the central family's id.
    const bool targetCentral = centralIsTarget();
    bind(targetCentral ? fTargetPedigree : fSourcePedigree);
    pedigree.setDBPedigreeID(targetCentral ? targetID : sourceID);
    try {
        fSource.recordUserAction(fAction, pedigree);
    } catch (const TDatabaseError &) {
        // Reported; the copy stands.
    }
}

} // namespace

void appendFamilyRowsAsStored(TDataConnection &connection,
                              TPedigreeDBSource &source,
                              int pedigreeID,
                              int rebuiltID,
                              const QHash<QString, QString> &individual,
                              QStringList &outList)
{
    TPedigreeDataModule *module = source.dataModule();
    if (!module)
        throw TDatabaseError("There is no data module to draw keys from.");
    TFamilyRowCopy(connection, connection, source, *module, &outList)
        .run(pedigreeID, rebuiltID, individual);
}

TCopiedUserTables findCopiedUserTables(TDataConnection &sourceUser, TDataConnection &targetUser)
{
    TCopiedUserTables found;
    QSqlDatabase source = sourceUser.database();
    QSqlDatabase target = targetUser.database();
    const QStringList targetTables = target.tables(QSql::Tables);
    for (const QString &table : source.tables(QSql::Tables)) {
        const QString upper = table.toUpper();
        if (upper.startsWith(QLatin1Char('~')) || upper.startsWith(QLatin1String("LIST"))
            || upper.startsWith(QLatin1String("USER")) || upper.startsWith(QLatin1String("EXT")))
            continue;
        // Only tables of individuals' rows of families: the probe needs both columns.
        if (!sourceUser
                 .run(QStringLiteral("SELECT AccessionNo FROM ") + escapedTable(source, table)
                      + QStringLiteral(" WHERE PedigreeID=12345;"))
                 .ok())
            continue;
        QString inTarget;
        for (const QString &other : targetTables) {
            if (other.compare(table, Qt::CaseInsensitive) == 0)
                inTarget = other;
        }
        if (inTarget.isEmpty()) {
            found.missing << table;
            continue;
        }
        const TSharedColumns columns = sharedColumns(source.record(table), target.record(inTarget));
        if (columnIndex(columns.target, QStringLiteral("AccessionNo")) < 0
            || columnIndex(columns.target, QStringLiteral("PedigreeID")) < 0) {
            found.missing << table;
            continue;
        }
        found.tables.push_back({table, inTarget, columns.source, columns.target});
    }
    if (!found.missing.isEmpty()) {
        showMessageDialog(kCopyingTitle,
                          QStringLiteral("The user database copied to lacks the table(s) ")
                              + found.missing.join(QStringLiteral(", ")) + QLatin1Char('.'),
                          QStringLiteral("Their rows are not copied."),
                          cbOK,
                          0,
                          tiInformation);
    }
    return found;
}

bool copyUserTableRows(const TCopiedUserTables &tables,
                       TDataConnection &sourceUser,
                       TDataConnection &targetUser,
                       int sourcePedigreeID,
                       const QStringList &newIDs,
                       const QStringList &oldIDs,
                       int targetPedigreeID,
                       int replacedPedigreeID)
{
    QSqlDatabase source = sourceUser.database();
    QSqlDatabase target = targetUser.database();
    QHash<QString, int> position;
    for (int i = 0; i < oldIDs.size(); ++i)
        position.insert(oldIDs[i], i);
    if (!targetUser.beginTransaction()) {
        showDBErrors(targetUser.connection());
        return false;
    }
    try {
        for (const TCopiedUserTables::TTable &table : tables.tables) {
            if (replacedPedigreeID >= 0)
                runOrThrow(targetUser,
                           QStringLiteral("DELETE FROM ") + escapedTable(target, table.target)
                               + QStringLiteral(" WHERE PedigreeID=:param0;"),
                           {replacedPedigreeID});
            QStringList read;
            for (const QString &column : table.sourceColumns)
                read << escapedField(source, column);
            QSqlQuery rows =
                runOrThrow(sourceUser,
                           QStringLiteral("SELECT ") + read.join(QStringLiteral(", "))
                               + QStringLiteral(" FROM ") + escapedTable(source, table.source)
                               + QStringLiteral(" WHERE PedigreeID=:param0 ORDER BY "
                                                "AccessionNo;"),
                           {sourcePedigreeID},
                           eStatementUse::suForwardOnly);
            const int accession = columnIndex(table.sourceColumns, QStringLiteral("AccessionNo"));
            const int pedigree = columnIndex(table.sourceColumns, QStringLiteral("PedigreeID"));
            const QString insert = insertStatement(target, table.target, table.targetColumns);
            while (rows.next()) {
                const QVariant stored = rows.value(accession);
                const QString oldID =
                    stored.isNull() ? QString() : QString::number(stored.toLongLong());
                const auto at = position.constFind(oldID);
                // Rows of individuals outside the family stay behind.
                if (at == position.constEnd() || *at >= newIDs.size())
                    continue;
                QVariantList values;
                for (int i = 0; i < table.sourceColumns.size(); ++i)
                    values << travellingValue(rows.value(i));
                values[accession] = newIDs[*at].toLongLong();
                values[pedigree] = targetPedigreeID;
                runOrThrow(targetUser, insert, values, eStatementUse::suKept);
            }
        }
    } catch (const TDatabaseError &) {
        targetUser.rollbackTransaction();
        return false;
    }
    if (!targetUser.commitTransaction()) {
        showDBErrors(targetUser.connection());
        targetUser.rollbackTransaction();
        return false;
    }
    return true;
}

TCopyOutcome copyCheckedPedigrees(ICopyEntries &entries,
                                  TDataConnection &sourcePedigree,
                                  TDataConnection &targetPedigree,
                                  TDataConnection &sourceUser,
                                  TDataConnection &targetUser,
                                  eCopyKinds kind,
                                  eUserActionKinds action)
{
    TCopyOutcome outcome;
    int checked = 0;
    for (int row = 0; row < entries.count(); ++row) {
        if (entries.isChecked(row))
            ++checked;
    }
    if (checked == 0)
        return outcome;
    if (refuseAndTellBesideCheckPoint({&sourcePedigree, &targetPedigree}, kCopyingTitle)) {
        outcome.notCopied = checked;
        return outcome;
    }

    const auto *services = TScopedInstance<TCopyWindowServices>::installed();
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!services || !services->rebuildLayout || !module) {
        showMessageDialog(kCopyingTitle,
                          QStringLiteral("Pedigrees cannot be copied here."),
                          QStringLiteral("The pedigree window that lays the families out is not "
                                         "available."),
                          cbOK,
                          0,
                          tiError);
        outcome.notCopied = checked;
        return outcome;
    }
    if (!opened(sourcePedigree) || !opened(targetPedigree)) {
        showDBErrors(sourcePedigree.Connected() ? targetPedigree.connection()
                                                : sourcePedigree.connection());
        outcome.notCopied = checked;
        return outcome;
    }

    // The run's source tells the module each side's kind as it binds to it: the clinic's own
    // kind is back when the run ends, whichever side it bound last.
    const TPedigreeDataModule::TToldKindKept kindKept(module);
    TCopyRun run(
        *services, *module, sourcePedigree, targetPedigree, sourceUser, targetUser, kind, action);
    for (int row = 0; row < entries.count(); ++row) {
        if (!entries.isChecked(row))
            continue;
        const QString number = entryNumber(entries.text(row));
        const QString shown = entries.text(row);
        entries.setText(row, QStringLiteral("Copying ......"));
        entries.setSelected(row, true);
        bool copied = false;
        try {
            copied = run.copyFamily(number);
        } catch (const std::exception &) {
            // Reported where it arose; the family was not copied.
            copied = false;
        }
        entries.setText(row, shown);
        entries.setSelected(row, false);
        if (copied)
            ++outcome.copied;
        else
            ++outcome.notCopied;
    }
    return outcome;
}

void ignoreCheckedOutPedigrees(ICopyEntries &entries,
                               TDataConnection &laptopPedigree,
                               TDataConnection &localPedigree,
                               TDataConnection &,
                               TDataConnection &laptopUser)
{
    if (refuseAndTellBesideCheckPoint({&laptopPedigree, &localPedigree}, kReleasingTitle))
        return;
    // The laptop's source tells the module the laptop's kind; the clinic's is back at the end.
    const TPedigreeDataModule::TToldKindKept kindKept(PedigreeDataModule());
    QObject owner;
    TPedigreeDBSource laptop(&owner);
    const bool laptopOpen = opened(laptopPedigree);
    if (laptopOpen)
        laptop.SetPedigreeConnection(laptopPedigree);
    const bool withUser = !laptopUser.ConnectionString().isEmpty() && opened(laptopUser);
    const bool localOpen = opened(localPedigree);
    if (!localOpen)
        showDBErrors(localPedigree.connection());
    for (int row = 0; row < entries.count(); ++row) {
        if (!entries.isChecked(row))
            continue;
        const QString shown = entries.text(row);
        const QString number = entryNumber(shown);
        entries.setText(row, QStringLiteral("Removing ......"));
        entries.setSelected(row, true);
        // Only a family the user may open is released, and not while another user holds it: the
        // clinic's mark says who holds it, else (the clinic no longer holds the family) the
        // laptop's. Another's stays as it is on both sides; where nobody holds the clinic's
        // family (its mark released or cleared) only the laptop's copy goes.
        const std::optional<TFamilyRow> central =
            localOpen ? readFamilyRow(localPedigree, number) : std::nullopt;
        const std::optional<TFamilyRow> onLaptop =
            laptopOpen ? readFamilyRow(laptopPedigree, number) : std::nullopt;
        const TFamilyRow *mark = !central                      ? nullptr
                                 : central->found              ? &*central
                                 : onLaptop && onLaptop->found ? &*onLaptop
                                                               : nullptr;
        if (!central) {
            // The clinic's row could not be read (reported): nothing is released.
        } else if (!mark || !userMaySeeGroups(mark->groupMembership)) {
            tellFamilyNotOpen(kReleasingTitle, number);
        } else if (heldByAnother(*mark)) {
            tellHeldElsewhere(kReleasingTitle,
                              checkedOutWording(mark->checkedOutBy, mark->checkedOutDate),
                              number,
                              QStringLiteral("released"));
        } else {
            if (central->found && central->checkedOut != 0) {
                try {
                    runOrThrow(localPedigree,
                               QStringLiteral("UPDATE Pedigrees SET CheckedOut=0 WHERE "
                                              "UserPedigreeID=:param0 AND CheckedOutBy=:param1;"),
                               {number, central->checkedOutBy});
                } catch (const TDatabaseError &) {
                    // Reported; the laptop copy goes all the same.
                }
            }
            try {
                if (onLaptop && onLaptop->found)
                    eraseFamily(laptop, number, onLaptop->id, withUser ? &laptopUser : nullptr);
            } catch (const TDatabaseError &) {
                // Reported.
            }
        }
        entries.setText(row, shown);
        entries.setSelected(row, false);
    }
}
