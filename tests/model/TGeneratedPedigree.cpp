/*
 * Turns a generated in-memory family into pedigree symbols and partnerships, and measures how far
 * a drawing reaches. The fill methods obtain a family, may add second partners to it, and pass it
 * to fillFrom, which adds the individuals first and the couples after them. One seeded source of
 * draws serves both the second partners and the shuffled ids, so an extra draw in the first step
 * changes the ids given in the second. Inside the pedigree parents are list positions, while the
 * returned lists hold database ids.
 */
#include "TGeneratedPedigree.h"

#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QHash>

#include <algorithm>
#include <climits>

#include <memory>
#include <utility>

namespace {

// Adds up to count partnerships, fewer when the eligible fathers run out. Candidates are collected
// before anything is added, so the list of partnerships doesn't grow while it is being walked.
void addSecondPartners(TMemoryFamily &family, int count, TSeededDraws &draws)
{
    // Fathers who descend from the founders and have children already.
    std::vector<int> fathers;
    for (const auto &couple : family.partnerships()) {
        if (couple.father >= 0 && family.person(couple.father).mother >= 0)
            fathers.push_back(couple.father);
    }
    draws.shuffle(fathers);
    QHash<int, bool> taken;
    for (int father : fathers) {
        if (count == 0)
            break;
        // A father is listed once for each of his partnerships, so a repeat is skipped and he
        // gains at most one new partner here.
        if (taken.value(father))
            continue;
        taken.insert(father, true);
        const int spouse = family.addFemale();
        family.addPartnership(spouse, father);
        const int children = 1 + draws.below(2);
        for (int c = 0; c < children; ++c)
            family.add(spouse, father, draws.coin());
        --count;
    }
}

} // namespace

// The sizes step up at 2000 persons, while the extras scale by whole-number division: 1000 persons
// give 8 generations, 4 founder couples, 20 second partnerships and 10 twin pairs. Below 50
// persons there are no second partnerships, below 100 no twins.
TPedigreePlan TPedigreeGenerator::plan(int persons, std::uint32_t seed)
{
    TPedigreePlan plan;
    plan.family.seed = seed;
    plan.family.persons = persons;
    plan.family.generations = persons >= 2000 ? 10 : 8;
    plan.family.founderCouples = persons >= 2000 ? 6 : 4;
    plan.family.cousinMarriagesPerGeneration = 2;
    plan.family.cousinMarriagesInAll = 8;
    plan.secondPartnerships = persons / 50;
    plan.twinPairs = persons / 100;
    return plan;
}

TGeneratedPedigree TPedigreeGenerator::fill(TPedigree &pedigree, const TPedigreePlan &plan)
{
    TFamilyPlan familyPlan = plan.family;
    // The pair count of the outer plan replaces whatever the family plan held. Second partners and
    // their children come after generation, so they add to the individuals generated.
    familyPlan.identicalTwinPairs = plan.twinPairs;
    TMemoryFamily family = TFamilyGenerator::generate(familyPlan);
    // The mask makes the start of these draws differ from the plan's seed, yet the same seed still
    // repeats them: seed 1 starts from 0x5eec.
    TSeededDraws draws(plan.family.seed ^ 0x5eedu);
    addSecondPartners(family, plan.secondPartnerships, draws);
    return fillFrom(pedigree, family, draws);
}

TGeneratedPedigree TPedigreeGenerator::fillDeepCousinFamily(TPedigree &pedigree,
                                                            std::uint32_t seed)
{
    TMemoryFamily family = TFamilyGenerator::deepCousinFamily(seed, 80, 18);
    TSeededDraws draws(seed ^ 0x5eedu);
    addSecondPartners(family, 225, draws);
    return fillFrom(pedigree, family, draws);
}

TGeneratedPedigree TPedigreeGenerator::fillDeepFamilyOfManyLoops(TPedigree &pedigree,
                                                                 std::uint32_t seed)
{
    const TMemoryFamily family = TFamilyGenerator::deepFamilyOfManyLoops(seed, 36, 48);
    TSeededDraws draws(seed ^ 0x5eedu);
    // No second partners are added here, so the draws serve only to shuffle the ids.
    return fillFrom(pedigree, family, draws);
}

TGeneratedPedigree
TPedigreeGenerator::fillFrom(TPedigree &pedigree, const TMemoryFamily &family, TSeededDraws &draws)
{
    const int n = family.individualCount();
    std::vector<int> ids(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        ids[std::size_t(i)] = 100000 + i;
    // Ids are complete before the loop because parents' ids are looked up by position. Three
    // individuals share 100000, 100001 and 100002 in shuffled order, each used once.
    draws.shuffle(ids);

    TGeneratedPedigree result;
    result.dbID = ids;
    int pregnancy = 0;
    QHash<int, int> pregnancyOf;
    for (int i = 0; i < n; ++i) {
        const auto &person = family.person(i);
        TSymbol *sym = pedigree.addSymbol();
        sym->setSex(person.male ? male : female);
        sym->setFirstName(QStringLiteral("P%1").arg(i));
        // Names go by position, not descent: P0 and P7 are both Family0. Every fourth individual
        // gets a comment.
        sym->setLastName(QStringLiteral("Family%1").arg(i % 7));
        sym->setDBID(PedigreeDB, QString::number(ids[std::size_t(i)]));
        sym->setIndividualID(QStringLiteral("IND%1").arg(ids[std::size_t(i)]));
        if (i % 4 == 0)
            sym->setComment({QStringLiteral("Comment on P%1").arg(i)});
        // These are positions in the family list, so symbol i must stand at position i: the
        // pedigree has to be empty at the start.
        sym->setMumID(person.mother);
        sym->setDadID(person.father);
        if (person.twin >= 0) {
            // The first twin reached opens the pregnancy and the other finds it through its twin's
            // position. With 4 and 7 as twins, 4 stores pregnancy 1; 7 sees that 4 is stored, adds
            // nothing and also gets 1.
            if (!pregnancyOf.contains(person.twin))
                pregnancyOf.insert(i, ++pregnancy);
            sym->setTwinID(person.twin);
            sym->setPregnancyType(person.identicalTwin ? Identical_Twin : Dizygous_Twin);
            sym->setPregnancyNum(pregnancyOf.value(i, pregnancyOf.value(person.twin)));
        }
        result.motherDBID.push_back(person.mother >= 0 ? ids[std::size_t(person.mother)] : -1);
        result.fatherDBID.push_back(person.father >= 0 ? ids[std::size_t(person.father)] : -1);
    }

    // One partnership per couple, with the couple's children in list order.
    QHash<QPair<int, int>, std::vector<int>> childrenOf;
    // Grouping by the pair of parents keeps half-siblings apart: a father's children with his
    // second partner fall under another key. A missing parent is -1 in the key.
    for (int i = 0; i < n; ++i) {
        const auto &person = family.person(i);
        if (person.mother >= 0 || person.father >= 0)
            childrenOf[qMakePair(person.mother, person.father)].push_back(i);
    }
    for (const auto &couple : family.partnerships()) {
        auto rel = std::make_unique<TRelationship>();
        rel->setMum(pedigree.getSymbol(couple.mother));
        rel->setDad(pedigree.getSymbol(couple.father));
        // Descendants marry only spouses from outside or their first cousins.
        const bool cousins = couple.mother >= 0 && couple.father >= 0
                             && family.person(couple.mother).mother >= 0
                             && family.person(couple.father).mother >= 0;
        // A couple the family itself marks as consanguineous counts too, even when the test on
        // their mothers fails.
        rel->setConsanguineous(cousins || couple.consanguineous);
        for (int child : childrenOf.value(qMakePair(couple.mother, couple.father)))
            rel->addChild(pedigree.getSymbol(child));
        pedigree.addRelationship(std::move(rel));
    }
    return result;
}

TSymbolExtent symbolExtent(const TPedigree &pedigree)
{
    // The limits start inside out, so the first visible symbol sets all four. With none visible,
    // left stays above right and isEmpty holds. Columns 12 and 15 give a width of 3, the distance
    // between them.
    TSymbolExtent extent{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (!symbol->visible())
            continue;
        extent.left = std::min(extent.left, symbol->col());
        extent.right = std::max(extent.right, symbol->col());
        extent.top = std::min(extent.top, symbol->row());
        extent.bottom = std::max(extent.bottom, symbol->row());
    }
    return extent;
}
