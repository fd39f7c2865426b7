#pragma once

#include "foundation/uKinship.h"

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

/**
 * A family held in memory for the kinship tests and benchmarks: individuals
 * and partnerships by index, links set directly (even impossible ones, such as
 * circles or indexes outside the list).
 */
class TMemoryFamily final : public IKinshipFamily
{
public:
    struct TPerson
    {
        int mother = -1;
        int father = -1;
        int twin = -1;
        bool identicalTwin = false;
        bool deleted = false;
        bool visible = true;
        bool male = false;
        int generation = 0;
    };
    struct TPartnership
    {
        int mother = -1;
        int father = -1;
        bool consanguineous = false;
    };

    /** Adds an individual and returns its index. */
    int add(int mother = -1, int father = -1, bool male = false);
    int addMale(int mother = -1, int father = -1) { return add(mother, father, true); }
    int addFemale(int mother = -1, int father = -1) { return add(mother, father, false); }
    /** Adds a partnership and returns its index. */
    int addPartnership(int mother, int father, bool consanguineous = false);
    /** Links two individuals as twins (each the other's twin). */
    void setTwins(int a, int b, bool identical);

    TPerson &person(int index) { return fPersons.at(std::size_t(index)); }
    const TPerson &person(int index) const { return fPersons.at(std::size_t(index)); }
    const std::vector<TPerson> &persons() const { return fPersons; }
    const std::vector<TPartnership> &partnerships() const { return fPartnerships; }
    /** The indexes of one generation (0: the founders), in list order. */
    std::vector<int> generation(int number) const;
    int generationCount() const;

    int individualCount() const override;
    int motherOf(int index) const override;
    int fatherOf(int index) const override;
    int twinOf(int index) const override;
    bool isIdenticalTwin(int index) const override;
    bool isDeleted(int index) const override;
    bool isVisible(int index) const override;
    int partnershipCount() const override;
    int partnershipMother(int partnership) const override;
    int partnershipFather(int partnership) const override;
    bool partnershipConsanguineous(int partnership) const override;

private:
    bool inList(int index) const { return index >= 0 && index < int(fPersons.size()); }

    std::vector<TPerson> fPersons;
    std::vector<TPartnership> fPartnerships;
};

/**
 * Seeded draws for generated families. The library's distributions differ between standard
 * libraries; the engine does not, so draws are made from its output directly.
 */
class TSeededDraws
{
public:
    explicit TSeededDraws(std::uint32_t seed)
        : fEngine(seed)
    {}
    int below(int n) { return n <= 1 ? 0 : int(fEngine() % std::uint32_t(n)); }
    bool coin() { return (fEngine() >> 16) & 1u; }
    void shuffle(std::vector<int> &items)
    {
        for (int k = int(items.size()) - 1; k > 0; --k)
            std::swap(items[std::size_t(k)], items[std::size_t(below(k + 1))]);
    }

private:
    std::mt19937 fEngine;
};

/** What a generated family looks like. */
struct TFamilyPlan
{
    std::uint32_t seed = 1;
    int persons = 150;
    int generations = 5;
    int founderCouples = 3;
    // First-cousin marriages wanted in each generation that has first cousins,
    // and at most this many in all (-1: no limit).
    int cousinMarriagesPerGeneration = 1;
    int cousinMarriagesInAll = -1;
    // Pairs of same-sex siblings made identical twins.
    int identicalTwinPairs = 0;
};

/**
 * Seeded families without circles: founders, their descendants generation by
 * generation, spouses who marry in (founders of their generation), and
 * first-cousin marriages. Parents always come before their children in the
 * list, and the same plan gives the same family on every platform (draws are
 * taken from std::mt19937 without the library's distributions).
 */
class TFamilyGenerator
{
public:
    static TMemoryFamily generate(const TFamilyPlan &plan);

    /** 150 individuals over 5 generations with two first-cousin marriages. */
    static TMemoryFamily smallCousinFamily(std::uint32_t seed = 150);
    /** 3,000 individuals over 12 generations, first cousins marrying in every generation. */
    static TMemoryFamily largeInbredFamily(std::uint32_t seed = 3000);
    /**
     * A long line of descent that neither grows nor dies out: `generations` generations of
     * about `perGeneration` descendants each, most of whom marry (a spouse from outside, or a
     * first cousin: one cousin marriage in every generation that has first cousins to marry).
     */
    static TMemoryFamily deepCousinFamily(std::uint32_t seed, int generations, int perGeneration);
    /**
     * A long line of descent knotted more tightly: in every generation that has them, a pair of
     * first, of second and of third cousins marry, two who stayed unmarried a generation marry
     * a niece, nephew or cousin's child, and about two in five of those who marry take another
     * spouse from outside (one in eight two more), so that sibships of half brothers and
     * sisters stand beside those of cousins and couples span two generations.
     */
    static TMemoryFamily
    deepFamilyOfManyLoops(std::uint32_t seed, int generations, int perGeneration);
};
