#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <optional>
#include <vector>

class TPedigreeDBSource;

// The individual's markers page without its widgets: the two grid queries, the markers list,
// the marker records it adds, swaps and removes, and the reading of pasted marker data.

namespace indmarkers {

/** The title of every paste message. */
inline const QString kPasteTitle = QStringLiteral("Pasting marker data");

/** The columns a paste reads, counted from 1: the marker name's, then alleles 1 to 4. */
struct TPastePositions
{
    int name = 0;
    /** Allele 1 first; alleles without a position are not read. */
    std::vector<int> alleles;
};

/** The positions read from the user's answer, or the errors that stop the paste. */
struct TPositionsAnswer
{
    std::optional<TPastePositions> positions;
    /** One message text per fault, in order; empty when the positions were read. */
    QStringList errors;
};

/**
 * The fewest allele positions a paste needs: 1 for a male individual while the chromosome
 * chosen is X, 2 otherwise.
 */
int minimumAllelePositions(bool male, const QString &chromosomeOrSet);

/** The prompt of the positions' input box for a first line of `fieldCount` fields. */
QString positionsPrompt(int fieldCount);

/**
 * Reads the answer "name,allele1,allele2,...": at least the name and `minimumAlleles`
 * positions (else the one "at least three items" error), each a whole number of 1 or more
 * (else one error per item). Of more than five positions the first five are read.
 */
TPositionsAnswer readPositions(const QString &answer, int minimumAlleles);

/** The lines of a pasted text, split at carriage returns and line feeds, blank lines left out. */
QStringList pastedLines(const QString &text);
/** The number of tab-separated fields of a line. */
int fieldCount(const QString &line);

/** One pasted line as it is stored: the marker's name and four alleles. */
struct TPastedRecord
{
    QString name;
    std::array<int, 4> alleles{};
};

/**
 * The line's fields at the positions (split at every tab, so an empty field keeps its column):
 * the name trimmed, each allele the whole number there or 0 (no position, no such field, or not
 * a whole number).
 */
TPastedRecord readPastedLine(const QString &line, const TPastePositions &positions);

/** The message of a pasted marker name the database does not hold. */
QString unknownMarkerMessage(const QString &name);

/** A marker of the markers list: its name and id. */
struct TMarkerEntry
{
    QString name;
    int id = -1;
};

/**
 * The page's statements on the pedigree database, through the database source (its error
 * report, its read-only rule, its transaction). Every value is bound. The writers report a
 * failure and throw TDatabaseError, having written nothing of what failed; they write nothing
 * for a user who may only read.
 */
class TIndMarkerStatements
{
public:
    explicit TIndMarkerStatements(TPedigreeDBSource &source);

    /** The grid's query of a chromosome: the individual's alleles of its markers, by rank. */
    static QString chromosomeQuery();
    static QVariantList chromosomeValues(const QString &chromosome, const QString &individualID);
    /**
     * The grid's query of a marker set (found by chromosome and name), its values in
     * `values`: the individual's alleles of the set's markers, by rank.
     */
    static QString
    setQuery(const QString &entry, const QString &individualID, QVariantList &values);

    /** The markers of a chromosome or a set entry, by rank (the database error is reported). */
    std::vector<TMarkerEntry> markersOf(const QString &entry);
    /** The id of the marker of that name; -1 when there is none. */
    int markerID(const QString &name);

    /** Adds a record with alleles 0 for each marker the individual lacks, in one transaction. */
    void addMarkers(const QString &individualID, const std::vector<int> &markerIDs);
    /**
     * Adds a record for each pasted line whose marker is known and that the individual lacks,
     * all in one transaction; records the individual has are left as they are. The names the
     * database does not hold, in the order of their lines.
     */
    QStringList
    paste(const QString &individualID, const QStringList &lines, const TPastePositions &positions);
    /** Swaps alleles 1 and 2 of the individual's record of the marker. */
    void swapAlleles(const QString &individualID,
                     int markerID,
                     const QVariant &allele1,
                     const QVariant &allele2);
    /** Deletes the individual's record of the marker. */
    void removeMarker(const QString &individualID, int markerID);

private:
    TPedigreeDBSource &fSource;
};

/** An individual's id as it is bound: the number when it is one, else the text. */
QVariant individualValue(const QString &individualID);

} // namespace indmarkers
