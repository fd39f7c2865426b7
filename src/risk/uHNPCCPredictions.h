#pragma once

#include "model/uTestResults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class TKinshipCalculator;
class TPedigree;
class TSymbol;
struct TRiskPreparedFamily;

/**
 * The mismatch-repair predictions shown below the MMRpro results: the Edinburgh rule, Harvard
 * PREMM, Marsden Amsterdam plus and the Wijnen (Leiden) model. The MMRpro walk gathers their
 * inputs while it writes the family: the proband step once, the relative step for each row with
 * a symbol and relation code 2 (first-degree), 5 or 8 (second-degree rules), and the Marsden
 * counting for every row with a symbol. No widgets here: the display is a list of lines.
 */

/** The MMRpro analysis tags, in the order of the affection records the walk fills. */
constexpr std::array<int, 5> kHNPCCTags = {351, 352, 353, 355, 356};
/** Positions of the records filled for the tags above. */
enum THNPCCRecord : int {
    hrColorectal = 0,
    hrEndometrial = 1,
    hrAdenoma = 2,
    hrBethesdaOther = 3,
    hrMoreThanFourAdenomas = 4,
};

/** MMRpro's relation codes: the proband, first-degree, second-degree, anyone else. */
enum THNPCCRelation : int { rcProband = 1, rcFirstDegree = 2, rcSecondDegree = 5, rcOther = 8 };

/** The relation code of a relationship degree (1 self or identical twin, 2 first-degree, ...). */
int hnpccRelationCode(int relationshipDegree);

/** An age term that holds no value yet. */
constexpr int kNoAgeTerm = 99;

/** The Edinburgh and Harvard PREMM inputs of one calculation. */
class THNPCCCalc
{
public:
    THNPCCCalc() = default;

    /** Everything 0 (False), the age terms V11a to V12c "no value". */
    void reset();

    /** term := the lowest of term, first age - 45 and, after two diagnoses, second age - 45. */
    static void ageTerm(int &term, const TAffectedRec &record);

    /**
     * The proband step: resets, then reads the proband's records (positions THNPCCRecord),
     * its sex and the location of its colorectal tumour. Only a proband with a colorectal,
     * endometrial or Bethesda other cancer or a colorectal adenoma sets anything.
     */
    void probandStep(const TSymbol &proband, const TAffectedRecs &records);
    /** As above, with the sex and location given. */
    void probandStep(const TAffectedRecs &records, bool male, bool proximal);

    /**
     * The relative step for one relative of relation code 2, 5 or 8 (other codes count
     * nothing): the counts, the age terms and, for a first-degree relative, `young` / `old`
     * from each colorectal diagnosis as the MMRpro affected lines write its age, and
     * `endometrial`.
     */
    void relativeStep(int relationCode, const TAffectedRecs &records);

    bool isAffectedCRC = false;
    int ageDiagnosis = 0;
    int sex = 0;
    int proximal = 0;
    int moreThanOne = 0;
    int young = 0;
    int old = 0;
    int endometrial = 0;
    int V1 = 0;
    int V2 = 0;
    int V3 = 0;
    int V4 = 0;
    int V5 = 0;
    int V11 = 0;
    int V12 = 0;
    int V6a = 0;
    int V6b = 0;
    int V8a = 0;
    int V8b = 0;
    int V10a = 0;
    int V10b = 0;
    int V11a = kNoAgeTerm;
    int V11b = kNoAgeTerm;
    int V11c = kNoAgeTerm;
    int V11d = kNoAgeTerm;
    int V12a = kNoAgeTerm;
    int V12b = kNoAgeTerm;
    int V12c = kNoAgeTerm;
};

/** The Marsden Amsterdam plus counters of one calculation. */
class TCorvish
{
public:
    TCorvish() = default;

    void reset();
    /** Counts one individual of the family, the proband included, whatever its relation. */
    void count(const TAffectedRecs &records);

    int NCRC = 0;
    int AMSPOS = 0;
    int NTWOPRIM = 0;
    int NENDOCA = 0;
    int MEANAGE = 0;
    int NFIVEADS = 0;
};

/**
 * The walk that gathers the inputs of one calculation for the individual at `proband`: the
 * Marsden counters reset, the proband step, then for each symbol index of `rows` (the proband
 * among them) the relative step under the relation code of its relationship degree to the
 * proband, and the Marsden counting.
 */
void gatherHNPCCInputs(const TPedigree &pedigree,
                       int proband,
                       const std::vector<int> &rows,
                       TKinshipCalculator &kinship,
                       THNPCCCalc &calc,
                       TCorvish &corvish);

/** The symbol indexes of the rows a prepared family writes: kept, and standing for a symbol. */
std::vector<int> hnpccWrittenRows(const TPedigree &pedigree, const TRiskPreparedFamily &family);

/** 1 when the Wijnen results text reports its family criterion v3 as met, else 0. */
int wijnenCriterionV3(const QString &wijnenText);

/**
 * The prediction lines appended below the MMRpro results. `wijnenText` is the Wijnen model's
 * results text, or nothing when that model refused (the lines then end after Harvard PREMM).
 * Reads and changes the state as the display does (V11, V12, old, AMSPOS, MEANAGE): call once
 * per calculation. Without any colorectal or endometrial cancer in the rows there is no mean
 * age, and the Marsden lines say so instead of a number. Numbers are written with ".".
 */
QStringList
hnpccPredictionLines(THNPCCCalc &calc, TCorvish &corvish, const std::optional<QString> &wijnenText);
