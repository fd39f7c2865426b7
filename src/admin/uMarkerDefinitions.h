#pragma once

// The installation's genetic markers and marker sets, without widgets: the chromosome in its
// three codings, and the reading of marker definitions pasted from a spreadsheet.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/**
 * One chromosome of the 24 the markers forms offer, "1" to "22", "X" and "Y", in the three ways
 * it is kept: the text a marker stores (and the setting `ChromosomeOrSet`), the number a marker
 * set stores (1 to 24, "X" 23, "Y" 24), and the index of the forms' lists (0 to 23).
 */
class TChromosome
{
public:
    static constexpr int kCount = 24;

    /**
     * From a marker's chromosome text or the setting: the part before a "-" (the settings may
     * add a set's name), without surrounding blanks. Nothing for any other text.
     */
    static std::optional<TChromosome> fromText(const QString &text);
    /** From a set's number 1 to 24; nothing for another number. */
    static std::optional<TChromosome> fromSetNumber(int number);
    /** From a list index 0 to 23; nothing for another index. */
    static std::optional<TChromosome> fromIndex(int index);

    /** "1" to "22", "X", "Y". */
    QString text() const;
    int setNumber() const { return fIndex + 1; }
    int index() const { return fIndex; }

    /** The texts of all 24, in list order. */
    static QStringList texts();

private:
    explicit TChromosome(int index)
        : fIndex(index)
    {}
    int fIndex;
};

/** The title of the paste's messages. */
inline const QString kPastingMarkersTitle = QStringLiteral("Pasting genetic markers");

/** The columns of a pasted marker definition: name, number of alleles, rank (from 1; -1 none). */
using TMarkerColumns = std::array<int, 3>;

/** The answer to the paste's question about the columns, read. */
struct TMarkerColumnsAnswer
{
    TMarkerColumns columns{};
    /** Empty when the answer holds; else the instruction of the message. */
    QString fault;
    /** The example that goes with a wrong count, else empty. */
    QString content;
};

/**
 * Reads "1,4,3": exactly three items, each a whole number that is -1 (the item is missing) or a
 * column from 1. A wrong count gives "There must be three items in the list."; an item that is
 * not a number "The value is not numeric - " + item; 0 or a number below -1 "The value is not a
 * column position - " + item.
 */
TMarkerColumnsAnswer readMarkerColumns(const QString &answer);

/** One marker as pasted: name, number of alleles, rank. */
struct TMarkerDefinition
{
    QString name;
    QString numAlleles;
    QString rank;
    friend bool operator==(const TMarkerDefinition &, const TMarkerDefinition &) = default;
};

/** The clipboard's lines: split at line breaks (CR LF or LF alone), blank lines left out. */
QStringList pastedMarkerLines(const QString &clipboard);

/** The first line's items, counted for the question. */
int pastedItemCount(const QString &firstLine);

/**
 * The definition a pasted line gives, its items split at tabs: an item at each column, counting
 * from 1. A column of -1, or past the line's items, gives "?" for the name and "0" for the
 * numbers; a number column that does not hold a whole number also gives "0". Nothing when the
 * name is "?" (there is no name column, or the line is too short for it).
 */
std::optional<TMarkerDefinition> pastedMarker(const QString &line, const TMarkerColumns &columns);

/** The whole number a typed or pasted number text holds (blanks round it allowed). */
std::optional<int> markerNumber(const QString &text);
