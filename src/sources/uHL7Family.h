#pragma once

#include "sources/uXMLInput.h"

#include <QStringList>

class TPedigree;

namespace xmlvalues {
class IFamilyValues;
}

/**
 * Reads an HL7 or BayesMendel family file below its root `FamilyHistory` into `pedigree`: the
 * proband first, then each relative with its relationship code in `Text1` (and, in documents
 * that are not the Surgeon General's, in `individualID` as well), sides and sexes taken from
 * the codes (prefixRelationshipSides) and, in a Surgeon General document only, the relatives
 * linked by their codes (linkByRelationshipCodes). Gives the relatives left unlinked as that
 * does.
 */
QStringList readHL7Tree(const xmlframe::TElement &familyHistory,
                        TPedigree &pedigree,
                        xmlvalues::IFamilyValues &values);

/**
 * Walks the individuals in list order with a side that starts empty: a mother's code ("NMTH")
 * makes it "M", a father's ("NFTH") "P"; the codes of grandparents, siblings, aunts and uncles
 * get the side in front (their own letter case kept) and the code's sex, those of daughters
 * and sons only the sex. The codes are found whatever their letter case; others change nothing.
 */
void prefixRelationshipSides(TPedigree &pedigree);

/**
 * Links the relatives to the proband (individual 0) by their side-prefixed codes, compared
 * exactly: mother and father, their parents, full siblings, aunts and uncles through the
 * grandparents, daughters and sons; a code naming one person taken by several counts the last.
 * A relative whose code asks for a link to someone the file does not hold stays unlinked and is
 * given back, one line each ("4 (Ann Vole): MGRMTH").
 */
QStringList linkByRelationshipCodes(TPedigree &pedigree);

/** The reader of HL7 (code 111) and BayesMendel (161) family files inside the reading frame. */
class THL7FamilyReader final : public TXMLFamilyReader
{
protected:
    QString promptTitle() const override;
    /** The document's `id.root`. */
    QString suggestedNumber(const xmlframe::TElement &familyHistory) const override;
    void readIndividuals(const xmlframe::TElement &familyHistory,
                         TPedigree &pedigree,
                         TFHInput &input) override;
};

/** Reads an HL7 or BayesMendel family file into a new stored family: 0, else -2. */
int readHL7Family(const QString &fileName, TPedigree &pedigree, const TXMLStore &store);
