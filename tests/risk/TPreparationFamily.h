#pragma once

// Small families for the risk preparation's tests: individuals by index with their parents,
// and one partnership per couple with its children, as a loaded pedigree holds them.

#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct TPreparationPerson
{
    eSexes sex = female;
    int mum = -1;
    int dad = -1;
};

/**
 * Fills an empty pedigree: the individuals in order (their numbers 0, 1, 2, ... as the pedigree
 * gives them), named "P<index>", then a partnership for every couple that has a child.
 */
inline void buildPreparationFamily(TPedigree &pedigree,
                                   const std::vector<TPreparationPerson> &people)
{
    for (std::size_t i = 0; i < people.size(); ++i) {
        auto symbol = std::make_unique<TSymbol>();
        symbol->setFirstName(QStringLiteral("P%1").arg(i));
        symbol->setSex(people[i].sex);
        symbol->setMumID(people[i].mum);
        symbol->setDadID(people[i].dad);
        pedigree.addSymbol(std::move(symbol));
    }
    std::map<std::pair<int, int>, std::vector<int>> children;
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (people[i].mum >= 0 && people[i].dad >= 0)
            children[{people[i].mum, people[i].dad}].push_back(int(i));
    }
    for (const auto &[couple, kids] : children) {
        auto relationship = std::make_unique<TRelationship>();
        relationship->setMum(pedigree.getSymbol(couple.first));
        relationship->setDad(pedigree.getSymbol(couple.second));
        for (const int kid : kids)
            relationship->addChild(pedigree.getSymbol(kid));
        pedigree.addLaidOutRelationship(std::move(relationship));
    }
}

/** Makes two individuals identical twins of one pregnancy. */
inline void makeIdenticalTwins(TPedigree &pedigree, int a, int b, int pregnancy)
{
    for (const auto &[twin, other] : {std::pair{a, b}, std::pair{b, a}}) {
        TSymbol *symbol = pedigree.getSymbol(twin);
        symbol->setPregnancyType(Identical_Twin);
        symbol->setPregnancyNum(pregnancy);
        symbol->setTwinID(other);
    }
}
