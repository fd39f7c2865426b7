#pragma once

// A seeded generated family stored whole for the benchmarks that load it back.

#include "TDatabaseBench.h"
#include "TGeneratedPedigree.h"
#include "foundation/uScopedInstance.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <QString>

#include <cstdio>

namespace dbbench {

/**
 * Stores the generated family of `persons` (seed 20261213: second partners, twins, cousin
 * marriages) whole under `number`, without positions, with a key and marker box of its own;
 * false after a message when it cannot.
 */
inline bool storeGeneratedFamily(TPedigreeDataModule *module, int persons, const QString &number)
{
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    TPedigree pedigree;
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, 20261213u));
    pedigree.ClearDBIDs(false);
    pedigree.setPedigreeNumber(number);
    if (storeNewFamily(module, pedigree))
        return true;
    std::fprintf(stderr, "cannot store the family of %d\n", persons);
    return false;
}

} // namespace dbbench
