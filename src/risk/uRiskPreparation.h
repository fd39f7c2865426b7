#pragma once

#include "foundation/uEnumerations.h"
#include "model/uTestResults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TPedigree;
class TSymbol;
class TKinshipCalculator;

/**
 * One row of a family prepared for a risk model: the family label and fifty numbers.
 * ints[0] the row's ID (-1 left out), [1] father, [2] mother (row indexes until the parents are
 * tidied, then IDs; -1 none), [3] sex code (1 male, 2 any other), [4] to [47] the model's own
 * ([6] the identical-twin marker of models that mark twins), [48] the known partner of a
 * supplied parent (-1 otherwise), [49] the row's own index.
 */
struct TRiskOutputRec
{
    QString name;
    std::array<int, 50> ints{};
};

/** A row that lacks a parent: the sex of the parent to supply, the row, and its known parent. */
struct TParentRec
{
    eSexes sex = female;
    int child = -1;
    int partner = -1;
};

/**
 * The two places where a model fills a prepared family with its own values: each row
 * (`setAffectionValues`, with the row's index; a supplied parent's index lies past the symbols)
 * and an identical twin merged into its co-twin (`addAffectionToTwin`). Both do nothing unless
 * the model says otherwise.
 */
class IRiskPreparationHooks
{
public:
    virtual ~IRiskPreparationHooks() = default;
    virtual void addAffectionToTwin(eSexes /*sex*/, int /*idx*/, int /*twin*/) {}
    virtual void setAffectionValues(const QString & /*name*/,
                                    eSexes /*sex*/,
                                    std::array<int, 50> & /*values*/,
                                    int /*idx*/)
    {}
};

/**
 * A family prepared for one calculation, and what the model put in before it: the state of the
 * latest preparation, read by the model right after it.
 */
struct TRiskPreparedFamily
{
    // Set by the model before the preparation.
    TAffectedRecs affectedRecs = TAffectedRecs(16); // the tags of the first numDiseases entries
    int numDiseases = 2;
    bool outputForMendel = false;
    /**
     * The preparation names the family's diagnoses of diseases linked to no analysis and asks
     * whether to go on; off for a calculation made within another, whose preparation asked.
     */
    bool nameUnlinkedDiagnoses = true;

    // Filled by the preparation.
    /**
     * The diagnoses the user chose to calculate without, as named in the question ("Joan Smith
     * [0]: Ovarian cancer"); empty when none was left out. Set by a preparation that names them.
     */
    QStringList uncountedDiagnoses;
    /** One row per symbol (deleted ones included), in symbol order, then the supplied parents. */
    std::vector<TRiskOutputRec> RiskOutputRecs;
    std::vector<TParentRec> addedParents;
    /** The individual calculated for was merged into its identical twin, who stands for it. */
    bool TwinIsProband = false;
    int TwinProbandID = -1;
    QString familyName;
    TSymbol *prbndSym = nullptr;
    QStringList affectedStrList;
    bool setAgeTo40 = false;
    /** The family's kinship, made by the preparation and shared with the model's own steps. */
    std::shared_ptr<TKinshipCalculator> kinship;
};

/**
 * Prepares `pedigree` for a calculation for the symbol at `proband`: one row per symbol, with
 * deleted, hidden, adopted-in, group and unattached symbols left out, identical twins merged
 * (or marked, with `outputForMendel`), missing parents supplied, the kept rows renumbered and,
 * when the settings limit the generations output, the rows beyond the limit left out.
 * False, after telling the user, when the individual is refused (adopted into the family) or
 * when no disease of the pedigree database (nor of the key) is linked to any of the model's
 * analyses, so that no diagnosis could count. When some diagnosis of the family is of a disease
 * linked to no analysis at all, the preparation names each (with `nameUnlinkedDiagnoses`) and
 * the user goes on without them or stops: False then.
 * `probandAffected` tells whether the first or second analysed tag is affected for that
 * individual. The pedigree changes in two ways only: a co-twin takes over the proband status,
 * and the disease key takes the database's analysis tags.
 */
bool prepareRiskFamily(TPedigree &pedigree,
                       int proband,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks);

/**
 * prepareRiskFamily for a model that reads the whole family: the settings' generation limit is
 * switched off for the preparation and put back afterwards, also when it throws.
 */
bool prepareWholeRiskFamily(TPedigree &pedigree,
                            int proband,
                            bool &probandAffected,
                            TRiskPreparedFamily &family,
                            IRiskPreparationHooks &hooks);

/** "F" and the pedigree's name (else its number, else "Temp") without blanks. */
QString riskFamilyName(const TPedigree &pedigree);

/**
 * Fills row `row` as the preparation does: the model's values first (not for a deleted symbol),
 * then the label, the row's index as its ID, the parents (a missing, deleted, hidden or adopted-in
 * parent counts as none; a row with one parent gets an `addedParents` entry), the sex code and
 * the known partner of a supplied parent.
 */
void setOutputRec(TPedigree &pedigree,
                  TRiskPreparedFamily &family,
                  IRiskPreparationHooks &hooks,
                  int row,
                  bool deleted,
                  int partner,
                  bool noName,
                  int father,
                  int mother,
                  eSexes sex);

/**
 * Warns, once for each parent given, when the father (index, -1 none) is not male or the mother
 * not female. The link is kept: the calculation goes on with it.
 */
void checkParentSex(const TPedigree &pedigree, int father, int mother);

/**
 * Appends one supplied parent per known partner of the `addedParents` entries and links it to
 * every row of the symbols that names that partner as its only parent.
 */
void addMissingParents(TPedigree &pedigree,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks);

/**
 * The question whether an unaffected consultand is taken as 40: sets `setAgeTo40`, and
 * `noMoreAgeChecking` when the user makes the answer the default for the model's lifetime.
 * Without the setting the answer is no; with the standing default yes, without asking.
 */
void askAgeOf40(bool &setAgeTo40, bool &noMoreAgeChecking);

/**
 * Writes the risk information of each individual into its row, from entry `first` on, then the
 * recorded results of the tests `names` of the pedigree's individuals (read from the pedigree
 * database; test names compared without case): entry first + k is 1 for a positive result of
 * the k-th test, 2 for any other. Rows are those of the symbols; nothing is read for an unstored
 * pedigree, without names, or without an open pedigree database. A database error is reported.
 */
void addTestResults(TPedigree &pedigree,
                    std::vector<TRiskOutputRec> &rows,
                    int first,
                    const QStringList &names);

/**
 * Only the recorded results of addTestResults (the risk information left alone): for models whose
 * genes are not the ones the risk information's entries stand for.
 */
void addRecordedTestResults(TPedigree &pedigree,
                            std::vector<TRiskOutputRec> &rows,
                            int first,
                            const QStringList &names);
/**
 * The row that stands for `idx`: itself when kept, its identical twin when it is a left-out
 * identical twin, else -1 (also outside the rows).
 */
int includedIndex(const TRiskPreparedFamily &family, TPedigree &pedigree, int idx);
