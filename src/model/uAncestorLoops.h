#pragma once

#include <vector>

class TPedigree;

/** A parent link cutAncestorLoops cut: the child, which parent, and the index the link named. */
struct TCutParentLink
{
    int child = -1;
    bool mother = true;
    int parent = -1;
};

/**
 * Cuts every parentage that makes an individual its own ancestor (a parent that is the
 * individual itself or one of its descendants), in one pass over the family: individuals in
 * list order, the mother before the father, the parentage cut being the one whose link closes
 * the circle. A child's mother and father are one partnership, so both links of that parentage
 * go: a man whose parents' partnership is his own keeps neither his wife as mother nor himself
 * as father. A link to an index the family does not hold is cut alone. Nothing is written.
 * Answers every link cut, by child and the mother first.
 */
std::vector<TCutParentLink> cutAncestorLoops(TPedigree &pedigree);
