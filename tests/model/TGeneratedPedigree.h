#pragma once

#include "TFamilyGenerator.h"

#include <QString>

#include <cstdint>
#include <vector>

class TPedigree;

/** What a generated pedigree looks like, beyond the family plan it is grown from. */
struct TPedigreePlan
{
    TFamilyPlan family;
    // Fathers (of couples with children, below the founders) who also have children with a
    // second partner, who marries in.
    int secondPartnerships = 0;
    // Pairs of same-sex siblings made twins of one pregnancy.
    int twinPairs = 0;
};

/**
 * A generated family as a pedigree would hold it after loading: every individual with its
 * pedigree-database id (a shuffled number, so list order and id order differ), and the ids of
 * its parents, as the stored rows give them.
 */
struct TGeneratedPedigree
{
    std::vector<int> dbID;       // per individual
    std::vector<int> motherDBID; // -1 for none
    std::vector<int> fatherDBID; // -1 for none
};

/**
 * Seeded pedigrees for tests and benchmarks: founders and their descendants over several
 * generations, spouses who marry in, first-cousin marriages (consanguineous partnerships, so
 * the family has loops), second partners of some fathers and twins. The same plan gives the
 * same family.
 */
class TPedigreeGenerator
{
public:
    /**
     * Fills an empty pedigree: individuals with sex, names, database ids and parent links,
     * then one partnership per couple with its children.
     */
    static TGeneratedPedigree fill(TPedigree &pedigree, const TPedigreePlan &plan);
    /** A plan of about `persons` individuals: several partners, twins, cousin marriages. */
    static TPedigreePlan plan(int persons, std::uint32_t seed);
    /**
     * A long line of descent: about 2,500 individuals over 80 generations, a first-cousin
     * marriage in most generations and 225 fathers with a second partner, so the family is
     * deep and full of loops, as old dynasties are.
     */
    static TGeneratedPedigree fillDeepCousinFamily(TPedigree &pedigree, std::uint32_t seed);
    /**
     * A deeper knot of loops, as royal houses are: about 2,500 individuals over 36
     * generations, first, second and third cousins marrying in every generation, and men and
     * women with two or three partners.
     */
    static TGeneratedPedigree fillDeepFamilyOfManyLoops(TPedigree &pedigree, std::uint32_t seed);

private:
    static TGeneratedPedigree
    fillFrom(TPedigree &pedigree, const TMemoryFamily &family, TSeededDraws &draws);
};

/** The columns and rows the visible symbols of a drawing reach, in grid units. */
struct TSymbolExtent
{
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;

    bool isEmpty() const { return left > right; }
    int width() const { return isEmpty() ? 0 : right - left; }
    int height() const { return isEmpty() ? 0 : bottom - top; }
};

TSymbolExtent symbolExtent(const TPedigree &pedigree);
