#include "sources/uIndividualMatch.h"

#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"

namespace {

class TNoListIndsForm final : public IListIndsForm
{
public:
    int showListInds(TPedigree &, TSymbol &, TDBs) override { return -1; }
};

} // namespace

IListIndsForm::~IListIndsForm() = default;

IListIndsForm &listIndsForm()
{
    static TNoListIndsForm standIn;
    return TScopedInstance<IListIndsForm>::installedOr(standIn);
}

std::vector<int>
unmatchedIndividuals(const TPedigree &pedigree, TDBs matchedSlot, const TSymbol *incoming)
{
    std::vector<int> indexes;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *sym = pedigree.getSymbol(i);
        if (sym != incoming && !sym->isDeleted() && sym->getDBID(matchedSlot).isEmpty())
            indexes.push_back(i);
    }
    return indexes;
}
