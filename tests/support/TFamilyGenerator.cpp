/*
 * Builds made-up families for tests: an in-memory list of persons and partnerships, and generators
 * that fill it one generation at a time. Each turn records the waiting couples as partnerships,
 * gives them children, then pairs those children off as the couples of the next turn. People are
 * referred to by their index in the list, with -1 for nobody, and parents are added before their
 * children. Chance comes from one seeded draw object per family, so adding, dropping or reordering
 * a draw changes the family that a seed gives.
 */
#include "TFamilyGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

int TMemoryFamily::add(int mother, int father, bool male)
{
    TPerson person;
    person.mother = mother;
    person.father = father;
    person.male = male;
    // The child stands one below the deeper parent: a mother in generation 1 and a father in
    // generation 2 give a child in 3. A parent not in the list counts as generation 0. With
    // neither in the list the default generation stays, and marryIn sets it afterwards.
    if (inList(mother) || inList(father)) {
        const int motherGeneration = inList(mother) ? fPersons[std::size_t(mother)].generation : 0;
        const int fatherGeneration = inList(father) ? fPersons[std::size_t(father)].generation : 0;
        person.generation = std::max(motherGeneration, fatherGeneration) + 1;
    }
    fPersons.push_back(person);
    return int(fPersons.size()) - 1;
}

int TMemoryFamily::addPartnership(int mother, int father, bool consanguineous)
{
    fPartnerships.push_back({mother, father, consanguineous});
    return int(fPartnerships.size()) - 1;
}

// The link is written on both persons. Neither should have a twin already, since the former twin
// would still point here; generate checks this before it calls.
void TMemoryFamily::setTwins(int a, int b, bool identical)
{
    person(a).twin = b;
    person(b).twin = a;
    person(a).identicalTwin = identical;
    person(b).identicalTwin = identical;
}

std::vector<int> TMemoryFamily::generation(int number) const
{
    std::vector<int> members;
    for (std::size_t i = 0; i < fPersons.size(); ++i) {
        if (fPersons[i].generation == number)
            members.push_back(int(i));
    }
    return members;
}

int TMemoryFamily::generationCount() const
{
    // Counts up to the highest generation in use, so an empty family gives 0 and a gap in the
    // numbers would still be counted.
    int count = 0;
    for (const TPerson &person : fPersons)
        count = std::max(count, person.generation + 1);
    return count;
}

int TMemoryFamily::individualCount() const
{
    return int(fPersons.size());
}

int TMemoryFamily::motherOf(int index) const
{
    // An index outside the list gives -1, the same answer as for a person without a mother, so
    // callers can walk up the tree without checking first.
    return inList(index) ? fPersons[std::size_t(index)].mother : -1;
}

int TMemoryFamily::fatherOf(int index) const
{
    return inList(index) ? fPersons[std::size_t(index)].father : -1;
}

int TMemoryFamily::twinOf(int index) const
{
    return inList(index) ? fPersons[std::size_t(index)].twin : -1;
}

bool TMemoryFamily::isIdenticalTwin(int index) const
{
    return inList(index) && fPersons[std::size_t(index)].identicalTwin;
}

bool TMemoryFamily::isDeleted(int index) const
{
    return inList(index) && fPersons[std::size_t(index)].deleted;
}

bool TMemoryFamily::isVisible(int index) const
{
    return inList(index) && fPersons[std::size_t(index)].visible;
}

int TMemoryFamily::partnershipCount() const
{
    return int(fPartnerships.size());
}

int TMemoryFamily::partnershipMother(int partnership) const
{
    return partnership >= 0 && partnership < partnershipCount()
               ? fPartnerships[std::size_t(partnership)].mother
               : -1;
}

int TMemoryFamily::partnershipFather(int partnership) const
{
    return partnership >= 0 && partnership < partnershipCount()
               ? fPartnerships[std::size_t(partnership)].father
               : -1;
}

bool TMemoryFamily::partnershipConsanguineous(int partnership) const
{
    return partnership >= 0 && partnership < partnershipCount()
           && fPartnerships[std::size_t(partnership)].consanguineous;
}

namespace {

using TDraw = TSeededDraws;

constexpr double kChildrenPerCouple = 2.5;

int couplesFor(int members, int children)
{
    // Rounds up, so 10 children need 4 couples and 11 need 5. The upper limit is all members, not
    // half, because each may marry someone from outside. It is kept at 1 or more since std::clamp
    // needs its lower bound not to exceed the upper one.
    return std::clamp(int(std::ceil(children / kChildrenPerCouple)), 1, std::max(1, members));
}

// Descendants wanted per generation (0: the founders), growing by one factor
// chosen so that the family, spouses included, comes close to its size.
std::vector<int> descendantTargets(const TFamilyPlan &plan)
{
    // Generation g gets the founders times growth to the power g: 3 founder couples and a growth
    // of 2 give 6, 12, 24.
    const auto targets = [&plan](double growth) {
        std::vector<int> d(std::size_t(plan.generations));
        for (int g = 0; g < plan.generations; ++g)
            d[std::size_t(g)] = int(std::lround(2 * plan.founderCouples * std::pow(growth, g)));
        return d;
    };
    // Adds one spouse from outside per couple in the middle generations. Founders are already
    // counted as pairs and the last generation does not marry. For 6, 12, 24 the middle one needs
    // 10 couples, so the total is 42 + 10 = 52.
    const auto total = [&plan](const std::vector<int> &d) {
        int sum = 0;
        for (int g = 0; g < plan.generations; ++g) {
            sum += d[std::size_t(g)];
            if (g >= 1 && g + 1 < plan.generations)
                sum += couplesFor(d[std::size_t(g)], d[std::size_t(g) + 1]);
        }
        return sum;
    };
    // Bisection works because the total never falls as growth rises. A plan that needs a growth
    // outside 0.5 to 4 ends at the nearer limit.
    double low = 0.5;
    double high = 4.0;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (total(targets(middle)) < plan.persons ? low : high) = middle;
    }
    // The low end is the side whose total stays below the wanted size, unless even 0.5 gives too
    // many. The difference is made up in generate, where the last generation takes the remainder.
    return targets(low);
}

struct TCouple
{
    int mother;
    int father;
};

bool fullSiblings(const TMemoryFamily &family, int a, int b)
{
    // firstCousins passes parents here, which may be -1, so the indexes are tested before any
    // person is looked up.
    if (a < 0 || b < 0 || a == b)
        return false;
    const auto &pa = family.person(a);
    const auto &pb = family.person(b);
    // Unknown parents must not count as equal, or any two founders would pass as brother and
    // sister.
    return pa.mother >= 0 && pa.father >= 0 && pa.mother == pb.mother && pa.father == pb.father;
}

bool firstCousins(const TMemoryFamily &family, int a, int b)
{
    const auto &pa = family.person(a);
    const auto &pb = family.person(b);
    // One shared parent is enough to rule a pair out, so half brothers and sisters never count as
    // cousins. Two missing mothers or fathers also compare equal and give false.
    if (pa.mother == pb.mother || pa.father == pb.father)
        return false;
    for (const int x : {pa.mother, pa.father}) {
        for (const int y : {pb.mother, pb.father}) {
            if (fullSiblings(family, x, y))
                return true;
        }
    }
    return false;
}

// How closely a and b are cousins: 1 for first cousins, 2 for second, up to `most`; 0 when
// they are brother and sister (whole or half) or share no ancestor that near.
int cousinDegree(const TMemoryFamily &family, int a, int b, int most)
{
    std::vector<int> upA{a};
    std::vector<int> upB{b};
    // Both sides climb one generation per turn. Shared parents appear at level 1 and give 0,
    // shared grandparents at level 2 give 1, shared great-grandparents at level 3 give 2; hence
    // the climb to most + 1. The nearest shared level decides, even if the pair is also related
    // further back.
    for (int level = 1; level <= most + 1; ++level) {
        std::vector<int> nextA;
        std::vector<int> nextB;
        for (const int x : upA)
            for (const int parent : {family.person(x).mother, family.person(x).father})
                if (parent >= 0)
                    nextA.push_back(parent);
        for (const int x : upB)
            for (const int parent : {family.person(x).mother, family.person(x).father})
                if (parent >= 0)
                    nextB.push_back(parent);
        upA.swap(nextA);
        upB.swap(nextB);
        // One common ancestor is enough here, so children of half-siblings have degree 1, while
        // firstCousins needs a parent on each side to be full siblings.
        const bool shared = std::any_of(upA.begin(), upA.end(), [&upB](int x) {
            return std::find(upB.begin(), upB.end(), x) != upB.end();
        });
        if (shared)
            return level - 1;
    }
    return 0;
}

// The ancestors of x `levels` generations up (1: the parents).
std::vector<int> ancestorsAt(const TMemoryFamily &family, int x, int levels)
{
    // Lines that reach a founder drop out, so the result may be empty. An ancestor reached by two
    // lines is listed twice, which does no harm to a search.
    std::vector<int> up{x};
    for (int level = 1; level <= levels; ++level) {
        std::vector<int> next;
        for (const int y : up)
            for (const int parent : {family.person(y).mother, family.person(y).father})
                if (parent >= 0)
                    next.push_back(parent);
        up.swap(next);
    }
    return up;
}

// Whether older and younger, one generation apart, descend from one ancestor (an uncle and his
// niece, cousins once removed), older not being younger's parent.
bool relatedOneGenerationApart(const TMemoryFamily &family, int older, int younger, int most)
{
    // Needed because a parent's own parents are the child's grandparents, so the first level below
    // would match.
    if (family.person(younger).mother == older || family.person(younger).father == older)
        return false;
    // Level 1 compares the older one's parents with the younger one's grandparents and finds
    // uncles and aunts, half ones included. Level 2 goes one step further up and finds cousins
    // once removed.
    for (int level = 1; level <= most; ++level) {
        const std::vector<int> a = ancestorsAt(family, older, level);
        const std::vector<int> b = ancestorsAt(family, younger, level + 1);
        for (const int x : a)
            if (std::find(b.begin(), b.end(), x) != b.end())
                return true;
    }
    return false;
}

// x marries a spouse from outside the family, a founder of generation g.
void marryIn(TMemoryFamily &family,
             int x,
             int g,
             std::vector<char> &married,
             std::vector<TCouple> &couples)
{
    married[std::size_t(x)] = 1;
    const bool xMale = family.person(x).male;
    // The spouse's index lies past the end of married, which was sized before the weddings began.
    // Only x is marked, and a spouse must not be looked up there.
    const int spouse = family.add(-1, -1, !xMale);
    // Without parents the spouse has no generation of their own to derive; taking the partner's
    // keeps the couple level.
    family.person(spouse).generation = g;
    couples.push_back({xMale ? spouse : x, xMale ? x : spouse});
}

} // namespace

TMemoryFamily TFamilyGenerator::generate(const TFamilyPlan &plan)
{
    // Three persons per founder couple are the couple and one child. A plan may pass this and
    // still throw later, when a generation gets fewer children than it has couples.
    if (plan.generations < 2 || plan.founderCouples < 1 || plan.persons < 3 * plan.founderCouples)
        throw std::invalid_argument("family plan too small");

    TDraw draw(plan.seed);
    TMemoryFamily family;
    const std::vector<int> targets = descendantTargets(plan);
    // A negative limit means none: the number of persons is more marriages than the family can
    // hold.
    int cousinsLeft = plan.cousinMarriagesInAll < 0 ? plan.persons : plan.cousinMarriagesInAll;

    std::vector<TCouple> couples;
    for (int c = 0; c < plan.founderCouples; ++c) {
        const int mother = family.addFemale();
        const int father = family.addMale();
        couples.push_back({mother, father});
    }
    std::vector<int> members;
    // Turn g marries off generation g and adds generation g + 1. The founders are paired already,
    // so turn 0 goes straight to the children.
    for (int g = 0; g + 1 < plan.generations; ++g) {
        const bool last = g + 2 == plan.generations;
        if (g > 0) {
            std::vector<int> open = members;
            draw.shuffle(open);
            std::vector<char> married(family.persons().size(), 0);

            int cousins = 0;
            // Generation 1 holds the founders' children, who share no grandparents in the list;
            // first cousins appear from generation 2 on.
            const int cousinsWanted =
                g >= 2 ? std::min(plan.cousinMarriagesPerGeneration, cousinsLeft) : 0;
            for (std::size_t a = 0; a < open.size() && cousins < cousinsWanted; ++a) {
                const int x = open[a];
                // Stops as soon as x is married, and passes over an x already taken as an earlier
                // one's partner. So each x adds one pair at most and the limit tested in the outer
                // loop is not overrun.
                for (std::size_t b = a + 1; b < open.size() && !married[std::size_t(x)]; ++b) {
                    const int y = open[b];
                    if (married[std::size_t(y)] || family.person(x).male == family.person(y).male
                        || !firstCousins(family, x, y))
                        continue;
                    married[std::size_t(x)] = married[std::size_t(y)] = 1;
                    const bool xMale = family.person(x).male;
                    couples.push_back({xMale ? y : x, xMale ? x : y});
                    ++cousins;
                }
            }
            cousinsLeft -= cousins;

            // The youngest parents' generation takes what is left of the family's size:
            // spouses marrying in plus children.
            const int remaining = plan.persons - int(family.persons().size());
            // With n couples, c of them cousins, the rest of the family is n - c spouses plus 2.5n
            // children, so n = (remaining + c) / 3.5. For 68 remaining and 2 cousin couples that
            // is 20 couples: 18 spouses marry in and 50 children are left.
            int wanted = last ? int(std::lround((remaining + cousins) / (1 + kChildrenPerCouple)))
                              : couplesFor(int(members.size()), targets[std::size_t(g) + 1]);
            // Cousin couples are already made, so they come off the number wanted. Each used up
            // two members, which leaves that many fewer to marry in.
            wanted = std::clamp(wanted - cousins, 0, int(members.size()) - 2 * cousins);
            for (const int x : open) {
                if (wanted == 0)
                    break;
                if (married[std::size_t(x)])
                    continue;
                marryIn(family, x, g, married, couples);
                --wanted;
            }
        }
        for (const TCouple &couple : couples)
            family.addPartnership(couple.mother, couple.father);

        // The last generation takes exactly what is missing, so a finished family has plan.persons
        // members whatever the rounding did before.
        const int children =
            last ? plan.persons - int(family.persons().size()) : targets[std::size_t(g) + 1];
        // Every couple gets at least one child, so fewer children than couples cannot be shared
        // out. This also catches a negative remainder, when earlier generations used up the size.
        if (children < int(couples.size()))
            throw std::invalid_argument("family plan leaves too few children");
        std::vector<int> perCouple(couples.size(), 1);
        for (int k = int(couples.size()); k < children; ++k)
            ++perCouple[std::size_t(draw.below(int(couples.size())))];
        members.clear();
        for (std::size_t c = 0; c < couples.size(); ++c) {
            for (int k = 0; k < perCouple[c]; ++k)
                members.push_back(family.add(couples[c].mother, couples[c].father, draw.coin()));
        }
        couples.clear();
    }

    // A couple's children are added one after another, so neighbours in the list with the same
    // parents are siblings. Three brothers in a row give two pairs that overlap in the middle one.
    std::vector<std::pair<int, int>> siblingPairs;
    for (int i = 0; i + 1 < family.individualCount(); ++i) {
        const auto &a = family.person(i);
        const auto &b = family.person(i + 1);
        if (a.mother >= 0 && a.mother == b.mother && a.father == b.father && a.male == b.male)
            siblingPairs.emplace_back(i, i + 1);
    }
    for (int t = 0; t < plan.identicalTwinPairs && !siblingPairs.empty(); ++t) {
        const std::size_t pick = std::size_t(draw.below(int(siblingPairs.size())));
        const auto [a, b] = siblingPairs[pick];
        siblingPairs.erase(siblingPairs.begin() + std::ptrdiff_t(pick));
        // With pairs (4, 5) and (5, 6), making the first twins leaves 5 taken, and the second pair
        // is dropped. Stepping t back keeps the drop from counting as a twin pair; the loop still
        // ends, as each pass removes one pair. Too few pairs simply give fewer twins.
        if (family.person(a).twin >= 0 || family.person(b).twin >= 0) {
            --t;
            continue;
        }
        family.setTwins(a, b, true);
    }
    return family;
}

// Exactly 150 persons. Cousins can marry only in generations 2 and 3, one couple in each at most.
TMemoryFamily TFamilyGenerator::smallCousinFamily(std::uint32_t seed)
{
    TFamilyPlan plan;
    plan.seed = seed;
    plan.persons = 150;
    plan.generations = 5;
    plan.founderCouples = 3;
    plan.cousinMarriagesPerGeneration = 1;
    plan.cousinMarriagesInAll = 2;
    return generate(plan);
}

// Cousins may marry in generations 2 to 10, three couples in each, so there are at most 27 such
// marriages.
TMemoryFamily TFamilyGenerator::largeInbredFamily(std::uint32_t seed)
{
    TFamilyPlan plan;
    plan.seed = seed;
    plan.persons = 3000;
    plan.generations = 12;
    plan.founderCouples = 4;
    plan.cousinMarriagesPerGeneration = 3;
    return generate(plan);
}

TMemoryFamily TFamilyGenerator::deepCousinFamily(std::uint32_t seed,
                                                 int generations,
                                                 int perGeneration)
{
    // Founder couples are a quarter of perGeneration, so anything below 4 would leave no couple to
    // start from.
    if (generations < 2 || perGeneration < 4)
        throw std::invalid_argument("family plan too small");
    TDraw draw(seed);
    TMemoryFamily family;
    std::vector<TCouple> couples;
    for (int c = 0; c < perGeneration / 4; ++c) {
        const int mother = family.addFemale();
        const int father = family.addMale();
        couples.push_back({mother, father});
    }
    for (int g = 1; g < generations; ++g) {
        // The children of this generation's couples, about perGeneration of them.
        std::vector<int> members;
        // One child each first, then the rest at random: 15 couples and 40 children leave 25 to
        // draw.
        std::vector<int> perCouple(couples.size(), 1);
        for (int k = int(couples.size()); k < perGeneration; ++k)
            ++perCouple[std::size_t(draw.below(int(couples.size())))];
        for (std::size_t c = 0; c < couples.size(); ++c) {
            family.addPartnership(couples[c].mother, couples[c].father);
            for (int k = 0; k < perCouple[c]; ++k)
                members.push_back(family.add(couples[c].mother, couples[c].father, draw.coin()));
        }
        couples.clear();
        if (g + 1 == generations)
            break;

        // One pair of first cousins marries, then about three in four of the others marry in.
        std::vector<int> open = members;
        draw.shuffle(open);
        std::vector<char> married(family.persons().size(), 0);
        // Ends at the first pair found, as couples is then no longer empty. In generation 1 there
        // are no cousins, and all couples come from marrying in.
        for (std::size_t a = 0; a < open.size() && couples.empty(); ++a) {
            for (std::size_t b = a + 1; b < open.size(); ++b) {
                const int x = open[a];
                const int y = open[b];
                if (family.person(x).male == family.person(y).male || !firstCousins(family, x, y))
                    continue;
                married[std::size_t(x)] = married[std::size_t(y)] = 1;
                const bool xMale = family.person(x).male;
                couples.push_back({xMale ? y : x, xMale ? x : y});
                break;
            }
        }
        // The count includes the cousin couple: 40 members give 15 couples, so with one cousin
        // pair 14 marry in and 24 stay single.
        const int wanted = std::max(1, int(open.size()) * 3 / 8);
        for (const int x : open) {
            if (int(couples.size()) >= wanted)
                break;
            if (married[std::size_t(x)])
                continue;
            marryIn(family, x, g, married, couples);
        }
    }
    return family;
}

TMemoryFamily
TFamilyGenerator::deepFamilyOfManyLoops(std::uint32_t seed, int generations, int perGeneration)
{
    if (generations < 2 || perGeneration < 8)
        throw std::invalid_argument("family plan too small");
    TDraw draw(seed);
    TMemoryFamily family;
    // A marriage is decided one turn before it is recorded, so the flag for addPartnership travels
    // with the couple. It is also set for an uncle and niece or cousins once removed.
    struct TPlanned
    {
        TCouple couple;
        bool cousins;
    };
    std::vector<TPlanned> couples;
    std::vector<int> waiting; // unmarried members of the generation before
    for (int c = 0; c < perGeneration / 4; ++c) {
        const int mother = family.addFemale();
        const int father = family.addMale();
        couples.push_back({{mother, father}, false});
    }
    for (int g = 1; g < generations; ++g) {
        std::vector<int> members;
        std::vector<int> perCouple(couples.size(), 1);
        // Remarriages can make more couples than perGeneration. Each still gets its one child, and
        // the generation is then larger than asked for.
        for (int k = int(couples.size()); k < perGeneration; ++k)
            ++perCouple[std::size_t(draw.below(int(couples.size())))];
        for (std::size_t c = 0; c < couples.size(); ++c) {
            family.addPartnership(
                couples[c].couple.mother, couples[c].couple.father, couples[c].cousins);
            for (int k = 0; k < perCouple[c]; ++k)
                members.push_back(family.add(
                    couples[c].couple.mother, couples[c].couple.father, draw.coin()));
        }
        couples.clear();
        if (g + 1 == generations)
            break;

        // Cousins of each degree up to the third marry, one pair of each where there is one.
        std::vector<int> open = members;
        draw.shuffle(open);
        std::vector<char> married(family.persons().size(), 0);
        // A pair of degree d needs shared ancestors d + 1 levels up, so generation 2 can give only
        // first cousins and third cousins appear from generation 4. A degree without a pair is
        // passed over.
        for (int degree = 1; degree <= 3; ++degree) {
            bool found = false;
            for (std::size_t a = 0; a < open.size() && !found; ++a) {
                for (std::size_t b = a + 1; b < open.size() && !found; ++b) {
                    const int x = open[a];
                    const int y = open[b];
                    if (married[std::size_t(x)] || married[std::size_t(y)]
                        || family.person(x).male == family.person(y).male
                        || cousinDegree(family, x, y, 3) != degree)
                        continue;
                    married[std::size_t(x)] = married[std::size_t(y)] = 1;
                    const bool xMale = family.person(x).male;
                    couples.push_back({{xMale ? y : x, xMale ? x : y}, true});
                    found = true;
                }
            }
        }
        // Two who waited a generation marry a niece or nephew or a cousin's child, as royal
        // houses did: their children stand a generation below one parent's brothers and
        // sisters.
        int acrossGenerations = 0;
        // Those waiting are one generation above open. They are not marked in married, which is
        // enough because each is visited once and the list is rebuilt below.
        for (const int older : waiting) {
            if (acrossGenerations == 2)
                break;
            for (const int x : open) {
                if (married[std::size_t(x)] || family.person(x).male == family.person(older).male
                    || !relatedOneGenerationApart(family, older, x, 2))
                    continue;
                married[std::size_t(x)] = 1;
                const bool olderMale = family.person(older).male;
                couples.push_back({{olderMale ? x : older, olderMale ? older : x}, true});
                ++acrossGenerations;
                break;
            }
        }
        // Related couples count towards this number and may already exceed it, in which case
        // nobody marries in.
        const int wanted = std::max(1, int(open.size()) * 3 / 8);
        for (const int x : open) {
            if (int(couples.size()) >= wanted)
                break;
            if (married[std::size_t(x)])
                continue;
            // marryIn fills a list of plain couples, so a temporary one takes the new couple
            // before the flag is added.
            std::vector<TCouple> in;
            marryIn(family, x, g, married, in);
            couples.push_back({in.front(), false});
        }
        // Rebuilt only from this generation, so whoever waited once and found nobody is dropped.
        waiting.clear();
        for (const int x : open)
            if (!married[std::size_t(x)])
                waiting.push_back(x);
        // Some husbands and wives of the family marry again, a few a third time.
        const std::size_t firstMarriages = couples.size();
        // The bound was taken before the loop, so couples added here are not themselves given
        // further marriages.
        for (std::size_t c = 0; c < firstMarriages; ++c) {
            // Copied, because push_back below may move the couples in memory.
            const TCouple first = couples[c].couple;
            const int again = draw.below(8) == 0 ? 2 : draw.below(3) == 0 ? 1 : 0;
            for (int k = 0; k < again; ++k) {
                // Only a partner with a recorded mother, thus born into the family, marries again;
                // the coin is tossed when both were. It is decided anew for each further marriage,
                // so husband and wife may each take one. Their children are half-siblings of those
                // from the first marriage.
                const bool husband = family.person(first.father).mother >= 0
                                     && (family.person(first.mother).mother < 0 || draw.coin());
                const int x = husband ? first.father : first.mother;
                std::vector<TCouple> in;
                marryIn(family, x, g, married, in);
                couples.push_back({in.front(), false});
            }
        }
    }
    return family;
}

