#pragma once

// A stand-in for the layout the pedigree window lends a copy: each couple the loader read
// becomes a drawn partnership with the couple's stored attributes, as the window's layout makes
// them. In place while it lives.

#include "database/uPedigreeCopy.h"
#include "foundation/uRegistration.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"

#include <memory>

inline void layOutStoredCouples(TPedigree &pedigree)
{
    const TFamAttributesList &couples = pedigree.famAttributes();
    for (int k = 0; k < couples.number(); ++k) {
        const TFamAttributes &couple = *couples.getAttributes(k);
        auto partnership = std::make_unique<TRelationship>();
        partnership->setMum(couple.Mum());
        partnership->setDad(couple.Dad());
        partnership->setConsanguineous(couple.consanguineous());
        partnership->setNoissue(couple.noissue());
        partnership->setIsInformal(couple.informal());
        partnership->setIsPossibleRelationship(couple.PossibleRelationship());
        partnership->setPartnershipType(couple.famType());
        partnership->setName(couple.name());
        partnership->setLineType(couple.lineType());
        pedigree.addRelationship(std::move(partnership));
    }
}

class TCopyLayoutStandIn
{
public:
    TCopyWindowServices services{layOutStoredCouples, {}};

private:
    TRegistration<TCopyWindowServices> fInPlace{QStringLiteral("copy window services"), services};
};
