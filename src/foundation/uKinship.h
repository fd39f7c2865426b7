#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

/**
 * What the kinship routines read of a family: individuals and partnerships by
 * their list index. Parents and twins are indexes too, -1 when unknown; any
 * index outside the list counts as -1. The calculator asks only about indexes
 * inside the list.
 */
class IKinshipFamily
{
public:
    // Forgets which parent circles of this family were already reported.
    virtual ~IKinshipFamily();

    virtual int individualCount() const = 0;
    virtual int motherOf(int index) const = 0;
    virtual int fatherOf(int index) const = 0;
    /** The twin link (the other twin's index), -1 for none. */
    virtual int twinOf(int index) const = 0;
    virtual bool isIdenticalTwin(int index) const = 0;
    virtual bool isDeleted(int index) const = 0;
    virtual bool isVisible(int index) const = 0;

    virtual int partnershipCount() const = 0;
    virtual int partnershipMother(int partnership) const = 0;
    virtual int partnershipFather(int partnership) const = 0;
    virtual bool partnershipConsanguineous(int partnership) const = 0;

protected:
    IKinshipFamily() = default;
    IKinshipFamily(const IKinshipFamily &) = default;
    IKinshipFamily &operator=(const IKinshipFamily &) = default;

    /** For a family object reused for another family: its circles are warned of anew. */
    void forgetReportedCircles();
};

/**
 * Kinship of one family, remembering what it has worked out: the coefficient
 * of every ordered pair met and the ancestors of every individual met. It
 * copies the family's links when made, so it answers for the family as it was
 * then; make a new one after the family changes.
 *
 * The coefficient is the coefficient of kinship: 1/2 for an individual with
 * itself, 1/4 for parent and child.
 *
 * Parent links that run in a circle (bad imported data) cannot make the
 * calculation run away: a pair met again inside its own calculation counts 0,
 * and an ancestor search visits each individual once. On first use the
 * calculator shows one warning per circle ("Checking parentage"), once per
 * family object.
 */
class TKinshipCalculator
{
public:
    explicit TKinshipCalculator(const IKinshipFamily &family);

    /** False when either index is -1; True when a = b or a is an ancestor of b. */
    bool isAncestorOrSelf(int a, int b);
    /** As isAncestorOrSelf, except that an identical twin also counts through its twin. */
    bool isAncestorOrTwin(int a, int b);
    /** 0 when either is missing, deleted or hidden. */
    double kinshipCoefficient(int a, int b);
    /** 40 when unrelated, else log2(1 / coefficient) rounded half to even. */
    int relationshipDegree(int a, int b);
    /**
     * True when a partnership whose two partners are present, not deleted and
     * visible has a kinship coefficient above 0 or its consanguinity flag set.
     */
    bool hasConsanguinity();

private:
    using TBits = std::vector<std::uint64_t>;
    struct TFrame;

    int normal(int index) const;
    void checkCircles();
    const TBits &ancestors(int index, bool throughTwins);
    TBits closure(int index, bool throughTwins) const;
    bool related(int i, int j);
    bool identicalTwinPair(int i, int j) const;
    // Resolves a pair without a calculation of its own; false when it needs one.
    bool settled(int i, int j, double &value);
    TFrame open(int i, int j);
    double phi(int i, int j);

    const IKinshipFamily &fFamily;
    int fCount = 0;
    int fWords = 0;
    std::vector<int> fMother;
    std::vector<int> fFather;
    std::vector<int> fTwin;
    std::vector<char> fIdentical;
    std::vector<char> fDeleted;
    std::vector<char> fVisible;
    bool fCirclesChecked = false;
    // NaN marks a pair whose calculation is under way.
    std::unordered_map<std::uint64_t, double> fPhi;
    std::vector<TBits> fAncestors;
    std::vector<TBits> fAncestorsAndTwins;
    std::vector<char> fOnPath; // scratch of ancestors()
};

// The routines one call at a time; each makes a calculator of its own.
// Callers with many calls keep one TKinshipCalculator for their loop.
bool isAncestorOrSelf(int a, int b, const IKinshipFamily &pedigree);
bool isAncestorOrTwin(int a, int b, const IKinshipFamily &pedigree);
double kinshipCoefficient(int a, int b, const IKinshipFamily &pedigree);
int relationshipDegree(int a, int b, const IKinshipFamily &pedigree);
bool hasConsanguinity(const IKinshipFamily &pedigree);
