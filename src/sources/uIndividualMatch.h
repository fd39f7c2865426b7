#pragma once

#include "model/uSymbols.h"

#include <vector>

class TPedigree;

/**
 * The match form as the sources see it: a record read from an outside database may be an
 * individual already drawn in the family (typed in by hand, or loaded before that database
 * knew it). The sources' forms put the real form in place while the library is open; tests put
 * their own.
 */
class IListIndsForm
{
public:
    virtual ~IListIndsForm();
    /**
     * Lists the individuals of `pedigree` that `unmatchedIndividuals` names for `matchedSlot`
     * and asks whether `ind` (the incoming record, not owned by the pedigree yet) is one of
     * them. The index of the individual chosen with OK; -1 when the user cancelled.
     */
    virtual int showListInds(TPedigree &pedigree, TSymbol &ind, TDBs matchedSlot) = 0;
};

/**
 * The installed match form (`TScopedInstance<IListIndsForm>`), else a stand-in answering -1:
 * without the library's forms nobody can be asked, and the record is taken as a new individual.
 */
IListIndsForm &listIndsForm();

/**
 * The indexes, in pedigree order, of the individuals an incoming record may be: those without
 * an id in `matchedSlot` (an id there marks an individual as already matched to that database).
 * Deleted individuals are left out, as is `incoming` when the pedigree holds it already.
 */
std::vector<int> unmatchedIndividuals(const TPedigree &pedigree,
                                      TDBs matchedSlot,
                                      const TSymbol *incoming = nullptr);
