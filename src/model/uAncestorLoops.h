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
 * Cuts every parent link that makes an individual its own ancestor (a parent that is the
 * individual itself or one of its descendants), in one pass over the family: individuals in
 * list order, the mother before the father, the link cut being the one that closes the circle.
 * A link to an index the family does not hold is cut as well. Nothing is written. Answers the
 * links cut, by child and the mother first.
 */
std::vector<TCutParentLink> cutAncestorLoops(TPedigree &pedigree);
