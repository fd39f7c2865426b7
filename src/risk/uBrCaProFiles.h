#pragma once

#include "foundation/uOutsideRun.h"

#include <QKeySequence>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QObject;

/**
 * The files of the BayesMendel models run by R, and the tidying of R's transcript, without
 * widgets: the family data file "brcapro.dat", the script "brcapro.batch", the record "r.sh",
 * the package version, and the private copy of the package R loads.
 */

/** Which BayesMendel model runs. */
enum cancerTypes { brca, crc, panc, mela };

/** A menu entry of the BayesMendel models, in the order of cancerTypes after the Ashkenazi one. */
struct TBayesMendelMenuEntry
{
    QString caption;
    QKeySequence key;
};
/**
 * The five entries both BayesMendel models offer: BRCAPRO, BRCAPRO for Ashkenazim, MMRpro,
 * PancPRO and MelaPRO.
 */
const std::array<TBayesMendelMenuEntry, 5> &bayesMendelMenuEntries();

/** One individual written to the data file; its columns are TBrCaProColumn. */
using TBrCaProFamilyOutputRec = std::array<int, 30>;

// Columns of a family row.
enum TBrCaProColumn : int {
    bcID = 0,             // the row's 1-based position in the data file
    bcRelation = 1,       // 1 the proband, 2 first-degree, 5 second-degree, 8 anyone else
    bcGender = 2,         // 1 male, 0 otherwise
    bcFather = 3,         // father's and mother's IDs, 0 for none
    bcMother = 4,         //
    bcFirstCount = 5,     // diagnoses of the first disease (0, 1 or 2)
    bcSecondFlag = 6,     // the second disease (ovarian, endometrial), 0 or 1
    bcFirstAge = 7,       // age at the first diagnosis of the first disease, else current age
    bcSecondAge = 8,      // age at the second disease, else current age
    bcFirstSecondAge = 9, // age at the second diagnosis of the first disease, 0 for none
    bcThirdFlag = 10,     // DCIS; colorectal adenoma
    bcThirdAge = 11,      //
    bcFourthFlag = 12,    // Bethesda other cancer
    bcFourthAge = 13,     //
    bcGene1 = 14,         // BRCA1 / MLH1 / P16: 1 positive, 2 negative, 0 none
    bcGene2 = 15,         // BRCA2 / MSH2
    bcGene3 = 16,         // MSH6
    bcER = 21,            // or microsatellite instability (MMRpro)
    bcCK14 = 22,          // or tumour location (MMRpro)
    bcCK56 = 23,          //
    bcPR = 24,            //
    bcOophorectomy = 25,  //
    bcOophorectomyAge = 26,
    bcHER2 = 27,   //
    bcTwins = 28,  // always 0
    bcSymbol = 29, // the symbol index, -1 for a supplied parent
};

/** A package version "major.minor-release" and its text. */
struct TBayesMendelVersion
{
    int majorVersion = 0;
    int minorVersion = 0;
    int releaseNum = 0;
    QString versionStr;

    /** major x 100000 + minor x 100 + release: 2.0-8 gives 200008. */
    int number() const { return majorVersion * 100000 + minorVersion * 100 + releaseNum; }
};

/**
 * Reads a version text "2.0-8" into the version. A part that is not a number leaves it and the
 * parts after it as they were.
 */
void parsePackageVersion(const QString &text, TBayesMendelVersion &version);
/**
 * The "Version:" field of a package DESCRIPTION file, wherever it stands among the fields; a
 * missing file or field gives 0.0-0 with an empty text.
 */
TBayesMendelVersion readPackageVersion(const QString &descriptionFile);

/** "brcapro.dat": the header line and one line per row (each value "%-3u " then the ethnicity). */
/**
 * Numbers the rows 1..n in their order, whatever rows the preparation left out, and names the
 * parents in the same numbering; a parent without a row becomes 0 (none).
 */
void renumberBrcaproRows(std::vector<TBrCaProFamilyOutputRec> &rows);

QStringList brcaproDataLines(cancerTypes model,
                             int theVersion,
                             bool ashkenazim,
                             const std::vector<TBrCaProFamilyOutputRec> &rows);

/** "brcapro.batch": the R script for the rows and the counselee's ID (a row's 1-based index). */
QStringList brcaproScriptLines(cancerTypes model,
                               const TBayesMendelVersion &version,
                               bool ashkenazim,
                               const std::vector<TBrCaProFamilyOutputRec> &rows,
                               int counseleeId);

/** The arguments R is run with in the data folder: CMD BATCH --vanilla, script and transcript. */
QStringList rBatchArguments();
/** "r.sh": the command as it is run, the paths single-quoted, kept for the record only. */
QStringList rRecordLines(const QString &rProgram, const QString &dataFolder);

/**
 * Writes the lines as Windows-1252 text with CR LF line ends, all or nothing (a temporary file
 * takes the place of the old). False with the reason when it could not be written.
 */
bool writeWindowsLines(const QString &fileName, const QStringList &lines, QString *error = nullptr);
/** Reads a text as UTF-8, else as Windows-1252; CR LF or LF. False when it cannot be read. */
bool readTranscriptLines(const QString &fileName, QStringList &lines);

/** What the tidied transcript says about the calculation above R's lines. */
struct TBrCaProReportHead
{
    cancerTypes model = brca;
    QString versionStr;
    QString parameterLine;
    QString pedigreeNumber;
    QString firstName;
    QString lastName;
    int symbolIndex = -1;
    QString analysisAge;
    QStringList affected; // "Affected individuals" lines
    QStringList results;  // "Results of genetic tests" lines
};

/** "Calculations using the R BayesMendel Package (" + the version + ")". */
QString bayesMendelHeader(const QString &versionStr);

/**
 * Tidies R's transcript into the results text: keeps R's first lines, cuts everything before the
 * probabilities, drops the "predictions" and "counselee.id" blocks and the empty prompt, and
 * puts the calculation's own lines above. A transcript without probabilities (R stopped with an
 * error) keeps R's lines with the calculation's lines inserted. False with the reason when the
 * transcript is too short or a block the tidying needs is missing.
 */
bool tidyBrCaProTranscript(QStringList &lines, const TBrCaProReportHead &head, QString *error);

/** Where the package is installed from and into, and how R is run for it. */
struct TBayesMendelPackage
{
    QString rProgram;       // R's program
    QString privateLibrary; // the per-user library R is given (R_LIBS), ending in "/"
    QString shippedFolder;  // the package's source folder beside the library, ending in "/"
    int timeLimitSeconds = 600;
    TOutsideRunWaiter wait; // shows the wait with Cancel (the window's waiting form)
};

/** The per-user R library: the per-user data folder + "R/library/". */
QString privateRLibrary();
/** The environment R runs in: C.UTF-8, English messages, the private library. */
QProcessEnvironment rEnvironment(const QString &privateLibrary);

/** What became of the package check. */
enum class TPackageCheck { Ready, Cancelled, Failed };

/**
 * The version of the package as R loads it (the private library first, then R's own), asked once
 * from R. Installs the shipped source package into the private library when it is newer than
 * the one R loads; a failing install keeps the old copy and says why in `error` (`installed`
 * then stays the version R loads). Failed only when R could not be asked.
 */
TPackageCheck checkBayesMendelPackage(const TBayesMendelPackage &package,
                                      TBayesMendelVersion &installed,
                                      QString &error);
/** The version of the package R loads (0.0-0 when none); False with the reason when R failed. */
bool loadedPackageVersion(const TBayesMendelPackage &package,
                          TBayesMendelVersion &version,
                          QString &error,
                          bool *cancelled = nullptr);
/**
 * Installs the shipped package: a copy in a temporary folder is installed with "R CMD INSTALL"
 * into a temporary library, which takes the place of the private library's copy only after
 * success. False with the reason (the old copy kept).
 */
bool installBayesMendel(const TBayesMendelPackage &package,
                        QString &error,
                        bool *cancelled = nullptr);
