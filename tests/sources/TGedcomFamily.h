#pragma once

#include "foundation/uAttributes.h"
#include "foundation/uScopedInstance.h"

#include <cstdint>

class TPedigree;

/** The family of TGedcomFamilyFixture, for a caller that has settings of its own in place. */
void fillGedcomFixtureFamily(TPedigree &pedigree);

/**
 * A small family for the GEDCOM tests, as each of its people shows one thing the dialect
 * carries:
 * - index 0, John Smith: a male proband born 15 Jun 1950;
 * - 1, Mary Smith: deceased without a date of death, born "Mar 1952", aged about 70, with
 *   breast cancer at 42 and 55;
 * - 2: a hidden daughter, numbered but not written;
 * - 3, Anne Smith: identical twin of 4, a "+" mark, a BRCA1 test, two lines of information
 *   and a comment with an at-sign;
 * - 4, Bea: twin of 3, colon polyps without an age, a positive ER and a height;
 * - 5: a deleted individual.
 * The disease key holds "Breast cancer", "Ovarian cancer (i.e. epithelial origin)" and
 * "Colon polyps"; the family is "Smith", number "F-12", its information dated 5 Mar 2012.
 */
class TGedcomFamilyFixture
{
public:
    TGedcomFamilyFixture();
    ~TGedcomFamilyFixture();

    /** Adds the diseases and the people above to an empty pedigree. */
    void fill(TPedigree &pedigree) { fillGedcomFixtureFamily(pedigree); }

private:
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
};

/**
 * Fills an empty pedigree with a seeded family of about `persons` for the GEDCOM tests and
 * benchmarks, after starting the disease key afresh with eight cancers: the generated pedigree
 * (first-cousin marriages, so the family has loops; second partners; twins) with a date of
 * birth (a quarter without the day), an age (a fifth of them approximate), deaths, 0 to 4
 * diagnoses of different diseases with one or two ages at diagnosis (two on average), tests
 * and positions. The same seed gives the same family.
 */
void fillGeneratedGedcomFamily(TPedigree &pedigree, int persons, std::uint32_t seed);

/**
 * Adds to the generated family what its generator leaves out and the dialect carries: the
 * family's header, Windows-1252 names, unknown and ambiguous sexes, years of birth alone, dates
 * of death, the other forms of ages, states, a proband and a consultand, marks (as many as
 * "_GENSTAT" has room for beside the proband, state and twin letters), information and
 * comments of several lines, received dates and further tests, risk details, rows and
 * columns that are no multiple of 4 or below 0, and a couple without children.
 */
void addWhatTheGeneratorLeavesOut(TPedigree &pedigree, std::uint32_t seed);
