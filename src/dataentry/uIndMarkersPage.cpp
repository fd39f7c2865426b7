#include "dataentry/uIndMarkersPage.h"

#include "database/uChromosomeEntries.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace indmarkers {

namespace {

/** More positions than the name's and four alleles' are not read. */
constexpr int kMostPositions = 5;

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
    explicit TSetModeFor(bool set)
        : fFormer(settings().usingChromosomeSet())
    {
        settings().setUsingChromosomeSet(set);
    }
    ~TSetModeFor() { settings().setUsingChromosomeSet(fFormer); }
    TSetModeFor(const TSetModeFor &) = delete;
    TSetModeFor &operator=(const TSetModeFor &) = delete;

private:
    bool fFormer;
};

} // namespace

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

TPositionsAnswer readPositions(const QString &answer, int minimumAlleles)
{
    TPositionsAnswer result;
    const QStringList items = answer.split(QLatin1Char(','));
    if (items.size() < minimumAlleles + 1) {
        result.errors << QStringLiteral("There must be at least three items in the list.\nE.G. "
                                        "2,3,5");
        return result;
    }
    TPastePositions positions;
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
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

int fieldCount(const QString &line)
{
    return int(line.split(QLatin1Char('\t')).size());
}

TPastedRecord readPastedLine(const QString &line, const TPastePositions &positions)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    TPastedRecord record;
    record.name = fieldAt(fields, positions.name).trimmed();
    for (std::size_t a = 0; a < positions.alleles.size() && a < record.alleles.size(); ++a) {
        bool isNumber = false;
        const int allele = fieldAt(fields, positions.alleles[a]).trimmed().toInt(&isNumber);
        record.alleles[a] = isNumber ? allele : 0;
    }
    return record;
}

QString unknownMarkerMessage(const QString &name)
{
    return QStringLiteral("Marker \"") + name
           + QStringLiteral("\" not recognised in the database.");
}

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
    const TSetModeFor mode(chromosomes::isSetEntry(entry));
    QStringList names;
    QList<int> ids;
    fSource.getCurrentMarkers(entry, names, &ids);
    std::vector<TMarkerEntry> markers;
    markers.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size() && i < ids.size(); ++i)
        markers.push_back({names.at(i), ids.at(i)});
    return markers;
}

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
    for (const int id : markerIDs)
        fSource.CreateIndMarkerRecord(individualID, id, 0, 0, 0, 0);
    if (!transaction.commit())
        throw TDatabaseError("The markers could not be stored.");
}

QStringList TIndMarkerStatements::paste(const QString &individualID,
                                        const QStringList &lines,
                                        const TPastePositions &positions)
{
    QStringList unknown;
    if (fSource.readOnlyUser() || individualID.isEmpty())
        return unknown;
    QHash<QString, int> ids;
    TWriteTransaction transaction(fSource);
    for (const QString &line : lines) {
        const TPastedRecord record = readPastedLine(line, positions);
        if (record.name.isEmpty())
            continue; // no marker on this line
        auto found = ids.constFind(record.name);
        if (found == ids.constEnd())
            found = ids.insert(record.name, markerID(record.name));
        if (*found < 0) {
            unknown << record.name;
            continue;
        }
        const auto &a = record.alleles;
        fSource.CreateIndMarkerRecord(individualID, *found, a[0], a[1], a[2], a[3]);
    }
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
    fSource.writeStatement(QStringLiteral("UPDATE IndAlleles SET Allele1 = :param0, Allele2 = "
                                          ":param1 WHERE IndividualID=:param2 AND "
                                          "MarkerID=:param3;"),
                           {allele2, allele1, individualValue(individualID), markerID});
}

void TIndMarkerStatements::removeMarker(const QString &individualID, int markerID)
{
    if (fSource.readOnlyUser() || individualID.isEmpty())
        return;
    fSource.writeStatement(QStringLiteral("DELETE FROM IndAlleles WHERE IndividualID=:param0 AND "
                                          "MarkerID=:param1;"),
                           {individualValue(individualID), markerID});
}

} // namespace indmarkers
