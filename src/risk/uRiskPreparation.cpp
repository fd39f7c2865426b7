#include "risk/uRiskPreparation.h"

#include "foundation/uKinship.h"
#include "model/uPedigree.h"

// A first form of the shared steps: the family's rows come with the full preparation.

bool prepareRiskFamily(TPedigree &pedigree,
                       int /*proband*/,
                       bool &probandAffected,
                       TRiskPreparedFamily &family,
                       IRiskPreparationHooks & /*hooks*/)
{
    probandAffected = false;
    family.setAgeTo40 = false;
    family.RiskOutputRecs.clear();
    family.addedParents.clear();
    family.affectedStrList.clear();
    family.kinship = std::make_shared<TKinshipCalculator>(pedigree);
    return true;
}

void askAgeOf40(bool &setAgeTo40, bool & /*noMoreAgeChecking*/)
{
    setAgeTo40 = false;
}

void addTestResults(TPedigree & /*pedigree*/,
                    std::vector<TRiskOutputRec> & /*rows*/,
                    int /*first*/,
                    const QStringList & /*names*/)
{}

int includedIndex(const TRiskPreparedFamily &family, TPedigree & /*pedigree*/, int idx)
{
    if (idx < 0 || std::size_t(idx) >= family.RiskOutputRecs.size())
        return -1;
    return family.RiskOutputRecs[std::size_t(idx)].ints[0] == -1 ? -1 : idx;
}
