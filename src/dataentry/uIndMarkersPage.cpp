/*
 * Reads marker records pasted as tab-separated lines, and builds and runs the SQL for one
 * individual's rows in IndAlleles. The free functions turn the user's list of column positions
 * into TPastePositions and a line into a TPastedRecord; paste reads its lines that way, looks the
 * names up and inserts the rows in one transaction. The TIndMarkerStatements methods that touch
 * the database go through the one source handed to the constructor. Those that write do nothing
 * for a read-only user or an empty individual id, and failed reads and commits are thrown as
 * TDatabaseError.
 */
#include "dataentry/uIndMarkersPage.h"

#include "database/uChromosomeEntries.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace indmarkers {

namespace {

/** More positions than the name's and four alleles' are not read. */
constexpr int kMostPositions = 5;

// Shared by chromosomeQuery and setQuery, so both results have the same first nine columns;
// setQuery adds the set's name as a tenth. Code that reads columns by number depends on this
// order.
const QString kAllelesColumns = QStringLiteral(
    "SELECT GeneticMarkers.Chromosome, GeneticMarkers.MarkerName, IndAlleles.Allele1, "
    "IndAlleles.Allele2, IndAlleles.Allele3, IndAlleles.Allele4, IndAlleles.IndividualID, "
    "IndAlleles.MarkerID, GeneticMarkers.Rank");

/** The field at a position counted from 1; empty past the line's end. */
QString fieldAt(const QStringList &fields, int position)
{
    return position >= 1 && position <= fields.size() ? fields.at(position - 1) : QString();
}

/**
 * Sets the setting the grid and getCurrentMarkers read for the time of a call, so that the
 * markers of an entry are read as the entry says, whatever the setting held.
 */
class TSetModeFor
{
public:
    // The initialiser saves the former value before the body overwrites it.
    explicit TSetModeFor(bool set)
        : fFormer(settings().usingChromosomeSet())
    {
        settings().setUsingChromosomeSet(set);
    }
    // Restores the setting on every way out of the scope, also when the call in between throws.
    ~TSetModeFor() { settings().setUsingChromosomeSet(fFormer); }
    // A copy would restore the setting a second time, possibly over a newer value.
    TSetModeFor(const TSetModeFor &) = delete;
    TSetModeFor &operator=(const TSetModeFor &) = delete;

private:
    bool fFormer;
};

// Bound values one statement may carry on every engine (the smallest limit, SQLite's).
constexpr int kMostBoundValues = 999;
// The order has to match the values paste collects for each row, and their number
// kAlleleRowValues.
const QString kAlleleRowColumns =
    QStringLiteral("IndividualID, MarkerID, Allele1, Allele2, Allele3, Allele4");
constexpr int kAlleleRowValues = 6;

/** The ids of the markers of those names that the database holds exactly so named. */
QHash<QString, int> markerIDsByName(TPedigreeDBSource &source, const QStringList &names)
{
    QHash<QString, int> ids;
    // 2000 names, for example, are read by three statements with 999, 999 and 2 values.
    for (qsizetype first = 0; first < names.size(); first += kMostBoundValues) {
        const QStringList some = names.mid(first, kMostBoundValues);
        QStringList marks;
        QVariantList values;
        for (const QString &name : some) {
            marks << QStringLiteral("?");
            values << name;
        }
        std::optional<QSqlQuery> query = source.readStatement(
            QStringLiteral("SELECT MarkerID, MarkerName FROM GeneticMarkers WHERE MarkerName IN (")
                + marks.join(QStringLiteral(", ")) + QStringLiteral(");"),
            values);
        if (!query)
            throw TDatabaseError("The markers could not be read.");
        while (query->next()) {
            // The key is the spelling stored in the database, not the one asked for. A name the
            // engine matched in another case is therefore missing under the asked spelling, and
            // paste looks it up alone.
            const QString name = query->value(1).toString();
            if (ids.contains(name))
                continue; // the first of a name, as a look-up of the name alone finds it
            bool isNumber = false;
            const int id = query->value(0).toInt(&isNumber);
            // An id that is not a number becomes -1, which paste reports as an unknown marker.
            ids.insert(name, isNumber ? id : -1);
        }
    }
    return ids;
}

/** The markers the individual has a record of. */
QSet<int> markersRecordedFor(TPedigreeDBSource &source, const QString &individualID)
{
    std::optional<QSqlQuery> query = source.readStatement(
        QStringLiteral("SELECT MarkerID FROM IndAlleles WHERE IndividualID=:param0;"),
        {individualID});
    if (!query)
        throw TDatabaseError("The marker alleles could not be read.");
    QSet<int> ids;
    while (query->next())
        ids.insert(query->value(0).toInt());
    return ids;
}

/** Inserts the rows of IndAlleles whose values follow each other, as few statements as fit. */
void insertAlleleRows(TPedigreeDBSource &source, const QVariantList &values)
{
    // Whole rows only: 999 / 6 is 166 in integer division, so a statement carries 166 rows or 996
    // values and no row is split between two statements.
    constexpr qsizetype perStatement = kMostBoundValues / kAlleleRowValues * kAlleleRowValues;
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?)");
    // The number of values must be a multiple of six. An empty list runs no statement at all.
    for (qsizetype first = 0; first < values.size(); first += perStatement) {
        const QVariantList some = values.mid(first, perStatement);
        QStringList rows;
        for (qsizetype i = 0; i < some.size(); i += kAlleleRowValues)
            rows << row;
        source.writeStatement(QStringLiteral("INSERT INTO IndAlleles (") + kAlleleRowColumns
                                  + QStringLiteral(") VALUES ") + rows.join(QStringLiteral(", "))
                                  + QLatin1Char(';'),
                              some);
    }
}

} // namespace

// Males need just one allele position when the text starts with a capital X. Only that first
// character is tested, so a set entry beginning with X counts as well.
int minimumAllelePositions(bool male, const QString &chromosomeOrSet)
{
    return male && chromosomeOrSet.startsWith(QLatin1Char('X')) ? 1 : 2;
}

QString positionsPrompt(int fieldCount)
{
    return QStringLiteral("Each record has ") + QString::number(fieldCount)
           + QStringLiteral(" items.\nPlease enter the positions of the Marker name, and of each "
                            "of the alleles -\nat least 2!. Count from 1. For instance, \"1,3,4\""
                            ".\nX chromosome markers for males require at least 1.");
}

// With a minimum of 2, "1,3,4" gives the name at 1 and alleles at 3 and 4. Positions are answered
// only when no item is faulty, and all faulty items among those read are reported together. A
// position beyond the record's last field is not refused here; readPastedLine takes it as empty.
TPositionsAnswer readPositions(const QString &answer, int minimumAlleles)
{
    TPositionsAnswer result;
    // Empty items are kept, so "1,,3" counts as three items and its middle one is reported as not
    // numeric.
    const QStringList items = answer.split(QLatin1Char(','));
    if (items.size() < minimumAlleles + 1) {
        result.errors << QStringLiteral("There must be at least three items in the list.\nE.G. "
                                        "2,3,5");
        return result;
    }
    TPastePositions positions;
    // Items after the fifth are ignored without an error, even if they are not numbers.
    for (int i = 0; i < std::min(int(items.size()), kMostPositions); ++i) {
        const QString item = items.at(i).trimmed();
        bool isNumber = false;
        const int position = item.toInt(&isNumber);
        if (!isNumber)
            result.errors << QStringLiteral("The value is not numeric - ") + item;
        else if (position < 1)
            result.errors << QStringLiteral("The value is not a column position - ") + item;
        else if (i == 0)
            positions.name = position;
        else
            positions.alleles.push_back(position);
    }
    if (result.errors.isEmpty())
        result.positions = positions;
    return result;
}

QStringList pastedLines(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        // Trimming serves the test alone. The line is kept as pasted, because leading tabs are
        // empty fields and removing them would shift every position.
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// Counts the tabs plus one, so a trailing tab adds an empty field and an empty line has one field.
int fieldCount(const QString &line)
{
    return int(line.split(QLatin1Char('\t')).size());
}

// With positions 1, 3 and 4, a line holding M1, 120, 18 and 24 gives the name M1 and the alleles
// 18 and 24. Alleles without a position keep the value a new record starts with.
TPastedRecord readPastedLine(const QString &line, const TPastePositions &positions)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    TPastedRecord record;
    record.name = fieldAt(fields, positions.name).trimmed();
    for (std::size_t a = 0; a < positions.alleles.size() && a < record.alleles.size(); ++a) {
        bool isNumber = false;
        const int allele = fieldAt(fields, positions.alleles[a]).trimmed().toInt(&isNumber);
        // Text that is no whole number, and a field past the line's end, both count as allele 0.
        record.alleles[a] = isNumber ? allele : 0;
    }
    return record;
}

QString unknownMarkerMessage(const QString &name)
{
    return QStringLiteral("Marker \"") + name
           + QStringLiteral("\" not recognised in the database.");
}

// An id that is entirely a whole number is bound as a number, any other as text: "12" becomes 12,
// "A12" stays as it is.
QVariant individualValue(const QString &individualID)
{
    bool isNumber = false;
    const qlonglong number = individualID.toLongLong(&isNumber);
    return isNumber ? QVariant(number) : QVariant(individualID);
}

// ---- the statements ----

TIndMarkerStatements::TIndMarkerStatements(TPedigreeDBSource &source)
    : fSource(source)
{}

// The parameters are the chromosome, then the individual; chromosomeValues lists them in the same
// order and has to change along with this text.
QString TIndMarkerStatements::chromosomeQuery()
{
    return kAllelesColumns
           + QStringLiteral(" FROM IndAlleles INNER JOIN GeneticMarkers ON IndAlleles.MarkerID = "
                            "GeneticMarkers.MarkerID WHERE (GeneticMarkers.Chromosome=:param0) "
                            "AND (IndAlleles.IndividualID=:param1) ORDER BY GeneticMarkers.Rank;");
}

QVariantList TIndMarkerStatements::chromosomeValues(const QString &chromosome,
                                                    const QString &individualID)
{
    return {chromosome, individualValue(individualID)};
}

QString TIndMarkerStatements::setQuery(const QString &entry,
                                       const QString &individualID,
                                       QVariantList &values)
{
    // The list is started afresh with the individual as :param0, before setCondition is handed it.
    // Any earlier content of `values` is lost.
    values = {individualValue(individualID)};
    return kAllelesColumns
           + QStringLiteral(", MarkerSets.Name FROM (GeneticMarkers INNER JOIN IndAlleles ON "
                            "GeneticMarkers.MarkerID=IndAlleles.MarkerID) INNER JOIN (MarkerSets "
                            "INNER JOIN GeneticMarkersSets ON "
                            "MarkerSets.MarkerSetID=GeneticMarkersSets.SetID) ON "
                            "GeneticMarkers.MarkerID=GeneticMarkersSets.MarkerID WHERE "
                            "(IndAlleles.IndividualID=:param0) AND (")
           + chromosomes::setCondition(entry, values)
           + QStringLiteral(") ORDER BY GeneticMarkers.Rank;");
}

std::vector<TMarkerEntry> TIndMarkerStatements::markersOf(const QString &entry)
{
    // A named object, so that the mode holds until the function returns; an unnamed one would
    // restore the setting before getCurrentMarkers runs.
    const TSetModeFor mode(chromosomes::isSetEntry(entry));
    QStringList names;
    QList<int> ids;
    fSource.getCurrentMarkers(entry, names, &ids);
    std::vector<TMarkerEntry> markers;
    markers.reserve(std::size_t(names.size()));
    // The names and ids are parallel lists; stopping at the shorter one keeps a name without an id
    // out of the result.
    for (qsizetype i = 0; i < names.size() && i < ids.size(); ++i)
        markers.push_back({names.at(i), ids.at(i)});
    return markers;
}

// Answers -1 both for an unknown name and for an id that is not a number. If several rows match,
// the first one counts.
int TIndMarkerStatements::markerID(const QString &name)
{
    std::optional<QSqlQuery> query = fSource.readStatement(
        QStringLiteral("Select MarkerID FROM GeneticMarkers WHERE MarkerName=:param0;"), {name});
    if (!query)
        throw TDatabaseError("The markers could not be read.");
    if (!query->next())
        return -1;
    bool isNumber = false;
    const int id = query->value(0).toInt(&isNumber);
    return isNumber ? id : -1;
}

void TIndMarkerStatements::addMarkers(const QString &individualID,
                                      const std::vector<int> &markerIDs)
{
    if (fSource.readOnlyUser() || individualID.isEmpty() || markerIDs.empty())
        return;
    TWriteTransaction transaction(fSource);
    // New records start with four alleles of 0. There is no check here for markers the individual
    // already has, unlike in paste, so the caller should pass only new ones.
    for (const int id : markerIDs)
        fSource.CreateIndMarkerRecord(individualID, id, 0, 0, 0, 0);
    if (!transaction.commit())
        throw TDatabaseError("The markers could not be stored.");
}

// Answers the names not found, once for every line that carries them. The list is also empty when
// nothing was done for a read-only user or an empty id.
QStringList TIndMarkerStatements::paste(const QString &individualID,
                                        const QStringList &lines,
                                        const TPastePositions &positions)
{
    QStringList unknown;
    if (fSource.readOnlyUser() || individualID.isEmpty())
        return unknown;
    std::vector<TPastedRecord> records;
    QStringList names;
    for (const QString &line : lines) {
        TPastedRecord record = readPastedLine(line, positions);
        if (record.name.isEmpty())
            continue; // no marker on this line
        names << record.name;
        records.push_back(std::move(record));
    }
    names.removeDuplicates();
    // Opened before the look-ups, so that the recorded markers are read in the same transaction as
    // the insert that relies on them.
    TWriteTransaction transaction(fSource);
    QHash<QString, int> ids = markerIDsByName(fSource, names);
    // A name the engine matches otherwise than exactly (in another case, say) is looked up alone.
    for (const QString &name : std::as_const(names))
        if (!ids.contains(name))
            ids.insert(name, markerID(name));
    QSet<int> recorded = markersRecordedFor(fSource, individualID);
    QVariantList values;
    for (const TPastedRecord &record : records) {
        const int id = ids.value(record.name, -1);
        if (id < 0) {
            unknown << record.name;
            continue;
        }
        if (recorded.contains(id))
            continue; // the individual's record stays as it is
        // Also guards against repeats within the pasted text: of two lines for the same marker the
        // first is inserted and the second skipped.
        recorded.insert(id);
        // Each record must add exactly six values, these two and four alleles, since
        // insertAlleleRows cuts the flat list by that number.
        values << individualID << QString::number(id);
        for (const int allele : record.alleles)
            values << QString::number(allele);
    }
    insertAlleleRows(fSource, values);
    if (!transaction.commit())
        throw TDatabaseError("The pasted markers could not be stored.");
    return unknown;
}

void TIndMarkerStatements::swapAlleles(const QString &individualID,
                                       int markerID,
                                       const QVariant &allele1,
                                       const QVariant &allele2)
{
    if (fSource.readOnlyUser() || individualID.isEmpty())
        return;
    // The exchange happens in the binding: Allele1 receives allele2 and the reverse, so 120 and
    // 124 are stored as 124 and 120. The values come from the caller, not from the row, and must
    // be its current alleles. Allele3 and Allele4 are left alone.
    fSource.writeStatement(QStringLiteral("UPDATE IndAlleles SET Allele1 = :param0, Allele2 = "
                                          ":param1 WHERE IndividualID=:param2 AND "
                                          "MarkerID=:param3;"),
                           {allele2, allele1, individualValue(individualID), markerID});
}

void TIndMarkerStatements::removeMarker(const QString &individualID, int markerID)
{
    if (fSource.readOnlyUser() || individualID.isEmpty())
        return;
    // Removes the individual's record only; the marker itself stays in GeneticMarkers. If no row
    // matches, the statement deletes nothing.
    fSource.writeStatement(QStringLiteral("DELETE FROM IndAlleles WHERE IndividualID=:param0 AND "
                                          "MarkerID=:param1;"),
                           {individualValue(individualID), markerID});
}

} // namespace indmarkers
