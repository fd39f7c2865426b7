#pragma once

#include "foundation/uEnumerations.h"
#include "model/uTestResults.h"
#include "risk/uRiskPreparation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TPedigree;
class TSymbol;

/**
 * The family handed to the BOADICEA web page as an import pedigree file, and the page's results
 * read back from the text the user copied: everything of the online BOADICEA model that needs no
 * window, no clipboard and no browser.
 */

/** The analysed tags, in the order of the model's records: breast, ovarian, prostate,
 * pancreatic cancer and DCIS (last). */
constexpr std::array<int, 5> kBoadiceaTags = {301, 302, 713, 714, 304};

/** The file the page imports, in the user's documents folder. */
extern const QString kBoadiceaPedigreeFile;
/** The page's own report, removed from the documents folder at each run. */
extern const QString kBoadiceaReportFile;
/** The marker of the page's results in the copied text. */
extern const QString kBoadiceaResultsMarker;
/** The line the results table starts at. */
extern const QString kBoadiceaGeneticStatus;
/** The page's window title, by which an open page is found. */
extern const QString kBoadiceaPageTitle;

/** Puts the five tags into the first five records and sets the number of diseases to 5. */
void applyBoadiceaTags(TRiskPreparedFamily &family);

/**
 * The model's entries of a prepared row for the symbol (none for a supplied parent): [4] 2 when
 * any of the five tags is affected, else 1; [14] and [15] the first and second breast cancer,
 * [16] ovarian, [17] prostate, [18] pancreatic cancer, [19] DCIS; 0 where not affected.
 */
void boadiceaAffectionValues(const TSymbol *symbol, std::array<int, 50> &values);

/**
 * A child of `age` is possible with these parents (either may be null): no living mother of a
 * known age below it, and no living father of a known age below it. A parent of the same age
 * passes.
 */
bool parentsOlder(int age, const TSymbol *mother, const TSymbol *father);

/**
 * Checks every individual above 1 year (deleted and hidden ones, as individuals and as parents,
 * take no part) against its living parents' ages. At the first failure the user is told whose
 * parents to check, and the answer is False.
 */
bool checkParentsAges(const TPedigree &pedigree);

/**
 * One line per affection of every individual but the one at `proband` and the deleted ones:
 * "<identifier> - <disease> at <age>" with "(estimated)" for an estimated age, in the order
 * first and second breast cancer, ovarian, prostate, pancreatic cancer, DCIS; a DCIS line tells
 * how the setting counts it. `records` receives each symbol's analysed records.
 */
QStringList boadiceaAffectedLines(const TPedigree &pedigree,
                                  int proband,
                                  eDCISTreatments dcisTreatment,
                                  std::vector<TAffectedRecs> &records);

/** The pedigree number without the characters the page refuses; "F1" when nothing remains. */
QString boadiceaFamilyID(const QString &pedigreeNumber);
/** "0" for an empty text or "-1", else the text. */
QString fieldValue(const QString &text);
/**
 * Makes a name unique among `names` (compared without case) by replacing its last character
 * with "0", "1", ... and records it. An empty name is left alone and not recorded.
 */
void uniqueName(QString &name, QStringList &names);

/** What the file depends on beyond the family. */
struct TBoadiceaFileOptions
{
    /** The configured address names version 3 of the page: format 2.0 with pathology columns. */
    bool format2 = false;
    eDCISTreatments dcisTreatment = dtIgnore;
    /** Of an ethnicity number; none: never. */
    std::function<bool(int)> isAshkenazi;
    /** Asked for an unaffected target: is she taken as 40? None: no. */
    std::function<bool()> askAgeOf40;
};

/** The address names version 3 of the page ("v3", in that case). */
bool isBoadiceaFormat2(const QString &address);

/**
 * The import pedigree file of the prepared family as text, lines ended by CR LF. Supplied parents
 * without a kept child among the pedigree's own individuals are left out of `family` first.
 * `names` receives the names written; `analysisAgeStr` the target's age when she is unaffected
 * (otherwise it is left as it is). The current year is the clock's.
 */
QString boadiceaPedigreeText(const TPedigree &pedigree,
                             TRiskPreparedFamily &family,
                             const TBoadiceaFileOptions &options,
                             QStringList &names,
                             QString &analysisAgeStr);

/**
 * Writes the text as Windows-1252, whole or not at all, and removes the page's old report from
 * the same folder. False when the file could not be written.
 */
bool writeBoadiceaPedigreeFile(const QString &fileName, const QString &text);

/** How the copied text of the page was read. */
enum class TBoadiceaPaste {
    noResults,       // no results marker: not the page's results
    noGeneticStatus, // the page produced no results table
    read,
};

/** The page's results, tidied. */
struct TBoadiceaResults
{
    TBoadiceaPaste outcome = TBoadiceaPaste::noResults;
    /** From the "Genetic status" line, realigned, up to the table's end. */
    QStringList lines;
    /** The last line realigned in the table (the carrier probabilities), else line 3. */
    QString lastRealigned;
};

/** The copied text split into lines (CR LF, LF or CR); a final line break adds no line. */
QStringList textLines(const QString &text);

/**
 * Reads the copied text: the lines above "Genetic status" dropped, the header columns moved
 * into place under their headings, lines 5 and 6 dropped, a spacer line put in as line 7 and
 * the table from line 9 indented, ending at its first empty line.
 */
TBoadiceaResults realignBoadiceaResults(const QString &text);

/** What the results window shows above the page's results. */
struct TBoadiceaHeading
{
    QString sourceLine;
    QString pedigreeNumber;
    QString firstName;
    QString lastName;
    int probandIndex = -1;
    QString analysisAge;
    QStringList affected;
};

/** The heading lines: the title, the source, the family, the individual and the affected. */
QStringList boadiceaHeadingLines(const TBoadiceaHeading &heading);
