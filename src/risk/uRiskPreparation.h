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

/** One row of a family prepared for a risk model: the family label and fifty numbers. */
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
 * The two places where a model fills a prepared family with its own values: each kept row
 * (`setAffectionValues`) and an identical twin merged into its co-twin (`addAffectionToTwin`).
 * Both do nothing unless the model says otherwise.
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

    // Filled by the preparation.
    std::vector<TRiskOutputRec> RiskOutputRecs;
    std::vector<TParentRec> addedParents;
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
 * Prepares `pedigree` for a calculation for the symbol at `proband` (steps of the shared
 * preparation): False only when the individual is refused (adopted into the family), after
 * telling the user. `probandAffected` tells whether the first or second analysed tag is
 * affected for that individual.
 */
bool prepareRiskFamily(TPedigree &pedigree,
                       int proband,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks &hooks);

/**
 * The question whether an unaffected consultand is taken as 40: sets `setAgeTo40`, and
 * `noMoreAgeChecking` when the user makes the answer the default for the model's lifetime.
 */
void askAgeOf40(bool &setAgeTo40, bool &noMoreAgeChecking);

/**
 * Writes the risk information and the recorded BRCA test results of each individual into the
 * rows, from entry `first` on; `names` are the tests asked for (compared without case).
 */
void addTestResults(TPedigree &pedigree,
                    std::vector<TRiskOutputRec> &rows,
                    int first,
                    const QStringList &names);

/** The row that stands for `idx`: itself when kept, its identical twin when merged, else -1. */
int includedIndex(const TRiskPreparedFamily &family, TPedigree &pedigree, int idx);
