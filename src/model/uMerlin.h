#pragma once

// Haplotyping with the outside program Merlin: its input files written from the family, its
// report and haplotype file read back. `TPedigree::setHaplotypesWithMerlin` runs the whole.
