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
 * Fills `pedigree` with the generated family of `persons` (second partners, twins, cousin
 * marriages) of `seed` and stores it whole under `number`, without positions; false after a
 * message when it cannot. The caller puts a key and a marker box in place for it.
 */
inline bool storeGeneratedFamily(TPedigreeDataModule *module,
                                 TPedigree &pedigree,
                                 int persons,
                                 const QString &number,
                                 unsigned seed)
{
    TPedigreeGenerator::fill(pedigree, TPedigreeGenerator::plan(persons, seed));
    pedigree.ClearDBIDs(false);
    pedigree.setPedigreeNumber(number);
    if (storeNewFamily(module, pedigree))
        return true;
    std::fprintf(stderr, "cannot store the family of %d\n", persons);
    return false;
}

/**
 * The same with seed 20261213, with a key and marker box of its own.
 */
inline bool storeGeneratedFamily(TPedigreeDataModule *module, int persons, const QString &number)
{
    const TFreshInstance<TManifestations> key;
    const TFreshInstance<TGeneticMarkerBox> markerBox;
    TPedigree pedigree;
    return storeGeneratedFamily(module, pedigree, persons, number, 20261213u);
}

} // namespace dbbench
