#pragma once

#include "sources/uXMLInput.h"

#include <QStringList>

class TPedigree;

namespace xmlvalues {
class IFamilyValues;
}

/**
 * Reads a Surgeon General family history file below its root `FamilyHistory` into `pedigree`:
 * the proband first, then each relative in document order, their parents linked by id
 * (linkParentsByIds). Integer attributes that hold no whole number throw
 * xmlvalues::TConversionError. Gives the links refused, as linkParentsByIds does.
 */
QStringList readSurgeonGeneralTree(const xmlframe::TElement &familyHistory,
                                   TPedigree &pedigree,
                                   xmlvalues::IFamilyValues &values);

/**
 * Links each individual to the first individual whose `individualID` equals its `Text1`
 * (mother) and `Text2` (father), exactly; none found: no parent. Afterwards `individualID`,
 * `Text1` and `Text2` of everyone are empty. A link to the individual itself or to one of its
 * own descendants closes a circle of parents: once every link is made, those are cut in one
 * pass (cutAncestorLoops) and given back, one line each ("3 (Ann Vole): mother 12").
 */
QStringList linkParentsByIds(TPedigree &pedigree);

/** The reader of Surgeon General family history files (code 101) inside the reading frame. */
class TSurgeonGeneralReader final : public TXMLFamilyReader
{
protected:
    QString promptTitle() const override;
    /** The proband's formatted name. */
    QString suggestedNumber(const xmlframe::TElement &familyHistory) const override;
    void readIndividuals(const xmlframe::TElement &familyHistory,
                         TPedigree &pedigree,
                         TFHInput &input) override;
};

/** Reads a Surgeon General family history file into a new stored family: 0, else -2. */
int readSurgeonGeneralFamily(const QString &fileName, TPedigree &pedigree, const TXMLStore &store);
