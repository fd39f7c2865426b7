#pragma once

// The editing tests' small families, and what they check after each step: the family's
// partnerships, and whether the family, its partnerships and its layout still agree.

#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uStructuredPedigree.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>
#include <vector>

/** One individual of a test family: sex, parent indexes (-1 for none) and grid position. */
struct TPlacedPerson
{
    eSexes sex = female;
    int mum = -1;
    int dad = -1;
    int col = 0;
    int row = 0;
};

/** Appends the people to the family in order, each at its grid position. */
inline void addPlacedPeople(TPedigree &pedigree, std::initializer_list<TPlacedPerson> people)
{
    for (const TPlacedPerson &p : people) {
        TSymbol *symbol = pedigree.addSymbol();
        symbol->setSex(p.sex);
        symbol->setMumID(p.mum);
        symbol->setDadID(p.dad);
        symbol->setCol(p.col);
        symbol->setRow(p.row);
    }
}

/** The list as one text for the test's messages: the items parted by blanks. */
inline std::string joined(const QStringList &list)
{
    return list.join(QLatin1Char(' ')).toStdString();
}

/** The family's partnerships as "mum+dad:kids", in list order. */
inline QStringList couplesOf(const TPedigree &pedigree)
{
    QStringList out;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &relationship = *pedigree.getRelationship(r);
        QStringList kids;
        for (int c = 0; c < relationship.numChildren(); ++c)
            kids << QString::number(pedigree.indexOfSymbol(relationship.getChild(c)));
        out << QStringLiteral("%1+%2:%3")
                   .arg(pedigree.indexOfSymbol(relationship.Mum()))
                   .arg(pedigree.indexOfSymbol(relationship.Dad()))
                   .arg(kids.join(QLatin1Char(',')));
    }
    return out;
}

/**
 * What does not fit between the family, its partnerships and its layout: empty when the
 * layout's families hold nobody deleted (hidden ones they may keep: only the drawing passes
 * them over), the partnerships only individuals shown, each child with the parents its links
 * name (a hidden parent left out), and every individual shown stands in exactly one generation.
 */
inline QStringList layoutInconsistencies(const TPedigree &pedigree,
                                         const TStructuredPedigree &layout)
{
    QStringList out;
    const auto shown = [&pedigree](int idx) {
        const TSymbol *symbol = pedigree.getSymbol(idx);
        return symbol && !symbol->isDeleted() && symbol->visible();
    };
    const auto kept = [&pedigree](int idx) {
        const TSymbol *symbol = pedigree.getSymbol(idx);
        return symbol && !symbol->isDeleted();
    };
    const auto parentShown = [&shown](int idx) { return idx == -1 || shown(idx); };
    const auto parentKept = [&kept](int idx) { return idx == -1 || kept(idx); };
    const auto linkedTo = [&](int kid, int mum, int dad) {
        return pedigree.getSymbol(kid)->MumID() == mum && pedigree.getSymbol(kid)->DadID() == dad;
    };
    // A partnership leaves a hidden parent out (unless nothing is known of the parents) and
    // still holds the children: there a child's hidden parent reads as none.
    const auto heldAs = [&shown](int parent, int held) {
        return parent == held || (held == -1 && parent >= 0 && !shown(parent));
    };
    const auto heldBy = [&](int kid, int mum, int dad) {
        return heldAs(pedigree.getSymbol(kid)->MumID(), mum)
               && heldAs(pedigree.getSymbol(kid)->DadID(), dad);
    };
    for (int f = 0; f < layout.numFamilies(); ++f) {
        const TFamily &fam = *layout.family(f);
        if (!parentKept(fam.Mum) || !parentKept(fam.Dad))
            out << QStringLiteral("layout family %1+%2 has a parent deleted")
                       .arg(fam.Mum)
                       .arg(fam.Dad);
        for (const int kid : fam.kids())
            if (!kept(kid) || !linkedTo(kid, fam.Mum, fam.Dad))
                out << QStringLiteral("layout family %1+%2 holds %3")
                           .arg(fam.Mum)
                           .arg(fam.Dad)
                           .arg(kid);
    }
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &relationship = *pedigree.getRelationship(r);
        const int mum = pedigree.indexOfSymbol(relationship.Mum());
        const int dad = pedigree.indexOfSymbol(relationship.Dad());
        if (!parentShown(mum) || !parentShown(dad))
            out << QStringLiteral("partnership %1+%2 has a partner not shown").arg(mum).arg(dad);
        for (int c = 0; c < relationship.numChildren(); ++c) {
            const int kid = pedigree.indexOfSymbol(relationship.getChild(c));
            if (!shown(kid) || !heldBy(kid, mum, dad))
                out << QStringLiteral("partnership %1+%2 holds %3").arg(mum).arg(dad).arg(kid);
        }
    }
    std::vector<int> standing(std::size_t(pedigree.numSymbols()), 0);
    const TGenerationList &generations = layout.generationList();
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &inds = generations.GetItems(g)->inds;
        for (int i = 0; i < inds.Count(); ++i)
            if (inds.GetItems(i)->ID >= 0 && inds.GetItems(i)->ID < pedigree.numSymbols())
                ++standing[std::size_t(inds.GetItems(i)->ID)];
    }
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (standing[std::size_t(i)] != (shown(i) ? 1 : 0))
            out << QStringLiteral("%1 stands %2 times").arg(i).arg(standing[std::size_t(i)]);
    return out;
}
