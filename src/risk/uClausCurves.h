#pragma once

#include "foundation/uEnumerations.h"
#include "model/uTestResults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class TPedigree;
struct TRiskPreparedFamily;

/**
 * The Claus model's arithmetic and the MLINK files, without widgets: the liability classes, the
 * cumulative-risk curves and their interpolation, the parameter file's combined classes, the
 * three input files, the carrier probability read from MLINK's output, and the consultand's
 * risk table.
 */

/** The age class of an age in years: below 30 gives 1, 30 to 39 gives 2, ... 80 and over 7. */
int ageClass(int age);
/** The age at the middle of an age class (1..7): 25, 35, ... 85. */
int classMidpoint(int ageClass);

/** Cumulative ovarian cancer risk by age class: non-carrier, carrier, carrier. */
extern const std::array<std::array<float, 3>, 7> ovarianRiskTable;

/**
 * Rational-function interpolation through the seven points (the diagonal scheme), with whole-
 * number distances, the fall-back to ya[0] when a denominator is exactly 0 or the value drops
 * below ya[0] / 10, and the linear fall-back inside the bracketing pair (from (0, 0) below the
 * first point) when the value lies outside it.
 */
float interpolateRisk(const std::array<float, 7> &xa, const std::array<float, 7> &ya, float x);

/** The combined liability classes of one calculation: at most four pairs of classes. */
struct TClausCombinedClasses
{
    static constexpr int kMaximum = 4;
    int numExtraClasses = 0;
    std::array<int, 8> extraClasses{};
    /** Appends the pair; its combined class (22 to 25), 0 when four are there already. */
    int add(int first, int second);
};

/** An individual's row values: affection status, liability class and the affected lines. */
struct TClausLiability
{
    int status = 1;         // 1 unaffected, 2 affected
    int liabilityClass = 1; // 1 to 25
    QStringList lines;      // the lines for the affected list
};

/**
 * The status and class of one individual from its breast (B) and ovarian (O) records.
 * `unaffectedAge` is the age an unaffected woman is classed by. A second diagnosis (both
 * cancers, or breast cancer twice) takes a combined class while fewer than four are there.
 */
TClausLiability clausLiability(const QString &name,
                               eSexes sex,
                               const TAffectedRec &breast,
                               const TAffectedRec &ovarian,
                               int unaffectedAge,
                               TClausCombinedClasses &classes);

/** The first three blank-separated numbers of a parameter-file line ("." decimals). */
std::optional<std::array<float, 3>> readPenetrances(const QString &line);

/** The parameter file's line of a liability class 1..21. */
constexpr int kClassLineOffset = 5;
constexpr int kNumberOfClassesLine = 5;
constexpr int kFirstCombinedLine = 27;

/**
 * The combined line of two classes' penetrances: their pairwise products, all three scaled by
 * 10 while the third is below 0.09999, stopping at a product of 0 or after 30 steps.
 */
std::array<float, 3> combinedPenetrances(const std::array<float, 3> &a,
                                         const std::array<float, 3> &b);

/**
 * Replaces the combined classes of the parameter file's lines by those given and sets the
 * number of classes. False, with the lines unchanged, when the file is damaged: the number of
 * classes is not a whole number from 21 on, a class line is missing or does not start with
 * three numbers.
 */
bool updateLiabilityClasses(QStringList &lines, const TClausCombinedClasses &classes);

/** The penetrances of classes 1 to 7 (unaffected women), nothing for a damaged file. */
std::optional<std::array<std::array<float, 3>, 7>> populationBreast(const QStringList &datLines);

/** The lines of "mlink.pre", "mlink.pro" and "mlink.lop" for a prepared family. */
QStringList clausPedigreeLines(const TRiskPreparedFamily &family);
QStringList clausProbandLines(TPedigree &pedigree, const TRiskPreparedFamily &family);
/**
 * The loop breakers of the consanguineous couples whose breaker's row is kept. Each couple not
 * marked consanguineous gets its kinship coefficient worked out and stored.
 */
QStringList clausLoopLines(TPedigree &pedigree, const TRiskPreparedFamily &family);

/** Lines as MLINK's files hold them: Windows-1252, each ended by CR LF. */
QByteArray mlinkFileBytes(const QStringList &lines);
/** A file's lines: UTF-8 when valid, else Windows-1252; CR LF or LF. Nothing when unreadable. */
std::optional<QStringList> readMlinkFile(const QString &fileName);
/** Writes the lines whole or not at all; false when the file could not be written. */
bool writeMlinkFile(const QString &fileName, const QStringList &lines);

/** The carrier probability read from MLINK's output lines. */
struct TClausCarrier
{
    float homozygote = 0;
    float heterozygote = 0;
    float carrier() const { return homozygote + heterozygote; }
};
/**
 * The first line holding the word "homozygote" (any case) gives the homozygote's probability as
 * its last part, the next line the heterozygote's; nothing when no line has the word. Nothing
 * too, with `notAProbability` set, when the two are not numbers from 0 to 1 adding up to at most
 * 1 ("nan", "inf", a negative value): such a carrier would turn into a risk that means nothing.
 */
std::optional<TClausCarrier> readCarrier(const QStringList &outputLines,
                                         bool *notAProbability = nullptr);

/** The consultand's risk table: one row per end age, and its text lines. */
struct TClausRiskTable
{
    std::vector<int> endAges;
    std::vector<std::array<float, 4>> risks; // breast, population breast, ovarian, population
    QStringList lines;
};

/**
 * The risks from `age` to each ten-year end age (at most three) and to 85, weighted by the
 * carrier probability: breast from the parameter file's classes 1 to 7, ovarian from the table.
 */
TClausRiskTable
consultandRisks(int age, float carrierRisk, const std::array<std::array<float, 3>, 7> &breast);
