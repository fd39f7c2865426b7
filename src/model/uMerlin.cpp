// Haplotyping with the outside program Merlin.
#include "uMerlin.h"

#include "uPedigree.h"

void TPedigree::setHaplotypesWithMerlin() {}
