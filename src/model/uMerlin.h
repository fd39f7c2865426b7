#pragma once

// Haplotyping with the outside program Merlin: its input files written from the family, its
// report and haplotype file read back. `TPedigree::setHaplotypesWithMerlin` runs the whole.
//
// Everything here but the run itself works without a process, on texts and files, so each step
// can be tried alone. The files lie in the per-user data folder: "merlin.dat", "merlin.map" and
// "merlin.ped" written for Merlin, "merlin.txt" (its report) and "merlin.chr" (its haplotypes)
// read back. They are Windows-1252 with LF line ends; reading accepts CR LF too.

#include "foundation/uScopedInstance.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class TPedigree;

namespace merlin {

inline const QString kDataFile = QStringLiteral("merlin.dat");
inline const QString kPedigreeFile = QStringLiteral("merlin.ped");
inline const QString kMapFile = QStringLiteral("merlin.map");
inline const QString kReportFile = QStringLiteral("merlin.txt");
inline const QString kHaplotypeFile = QStringLiteral("merlin.chr");

/** The title of every message of the run. */
inline const QString kTitle = QStringLiteral("Haplotyping using Merlin");

/**
 * The family id of the pedigree file: the pedigree number without blanks and punctuation
 * (codes 32 to 47, 58 to 62, 64, 91 to 96, 123 to 126, 163 and 172). Digits, letters, "?" and
 * every character above code 255 stay.
 */
QString familyID(const QString &pedigreeNumber);

/**
 * The chromosome of the map file: the chromosome or set up to its first "-", without blanks;
 * "23" for "X".
 */
QString mapChromosome(const QString &chromosomeOrSet);

/** "merlin.dat": " M " and the marker's name without blanks, one line per marker. */
QStringList dataLines(const QStringList &markers);

/**
 * "merlin.map": the header, then per marker four blanks, the chromosome, a blank, the name
 * without blanks and the position: the marker's number in the list / 10000, with four decimals,
 * so that positions keep increasing past the ninth marker.
 */
QStringList mapLines(const QStringList &markers, const QString &chromosomeOrSet);

/**
 * "merlin.ped": one line per individual that is visible and not deleted, in list order, each
 * field after two blanks: family id, the individual's list position plus one, the father's and
 * the mother's (0 when missing or not written themselves), sex ("1" male, "2" otherwise), then
 * the two allele values of each listed marker, looked up by name ("0 0" when the individual
 * lacks it). On an X set the first value is written twice.
 */
QStringList pedigreeLines(const TPedigree &pedigree, const QStringList &markers, bool xSet);

/** Writes the lines, each ended by LF, as Windows-1252; false with the reason in `error`. */
bool writeLines(const QString &fileName, const QStringList &lines, QString *error = nullptr);
/** The lines of a Windows-1252 text file (LF or CR LF); nothing when it cannot be read. */
std::optional<QStringList> readLines(const QString &fileName);

/** Writes "merlin.dat", "merlin.map" and "merlin.ped" into the folder; false with the reason. */
bool writeInputFiles(const TPedigree &pedigree,
                     const QStringList &markers,
                     const QString &chromosomeOrSet,
                     const QString &folder,
                     QString *error = nullptr);

/** What Merlin's report says. */
struct TReport
{
    /** Some line names the haplotype file: Merlin got as far as writing it. */
    bool namesHaplotypeFile = false;
    /** The lines after the first line holding "FATAL ERROR", each followed by a line break. */
    QString fatalText;
    /** From the second line on: every line holding "[BAD INHERITANCE]", each with a break. */
    QString badInheritance;
    /** From the second line on, another line holds "[WARNING]". */
    bool warning = false;
};
TReport readReport(const QStringList &lines);

/** How reading the haplotype file ended. */
enum class eHaplotypeReading { hrRead, hrUninformative };

/**
 * Reads "merlin.chr" into the individuals' alleles. Its first line holding "[Uninformative]"
 * changes nothing. Otherwise each non-empty line from the second on, trimmed and split at every
 * single blank, is an individual id (its list position plus one; another text or an id outside
 * the list skips the line), a label (the second field, or the third when the second is empty)
 * and one field per listed marker. "(PATERNAL)" fills allele 1, "(MATERNAL)" allele 2, any other
 * label alternately 2, 1, 2, ... over the file. A field other than "?" for a marker the
 * individual has (by name) gives the allele its number (other characters ignored, rounded);
 * one holding "A" also clears the allele's origin.
 */
eHaplotypeReading
readHaplotypes(TPedigree &pedigree, const QStringList &markers, const QStringList &lines);

/**
 * What "View..." shows: the lines of "merlin.txt", then for each of "merlin.chr", "merlin.ped",
 * "merlin.map" and "merlin.dat" an empty line, 29 asterisks, the file's full path, an empty line
 * and the file's lines. A file that is missing adds its heading only.
 */
QString viewerText(const QString &folder);

/** The arguments Merlin is started with, its files in the folder given (which ends in "/"). */
QStringList arguments(const QString &folder);

/** A shorter time for the run, put in place by tests (`TScopedInstance<TTimeLimit>`). */
struct TTimeLimit
{
    std::chrono::milliseconds limit;
};
/** How long the run may take before it is stopped: 30 minutes, or the limit in place. */
std::chrono::milliseconds timeLimit();

} // namespace merlin
