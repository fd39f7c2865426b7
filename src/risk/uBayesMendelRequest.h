#pragma once

#include "database/uSnomedCodeQuery.h"
#include "foundation/uEnumerations.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class TPedigree;

/** One individual of the BayesMendel request. */
struct TShortIndRec
{
    /** The index in the pedigree's individual list; -1 for one deleted or hidden. */
    int idNum = -1;
    /** The number in the request: index + 1, with the calculand and the first exchanged. */
    int newIDNum = 0;
    /** The parents' indexes, -1 when absent. */
    int mumID = -1;
    int dadID = -1;
    /** The parents' numbers in the request (0 when absent). */
    int newMumID = 0;
    int newDadID = 0;
    /** 0 the calculand (and an identical twin), 1 parents, children and full siblings, 2 and
     * on further out; -1 not related by blood. */
    int degree = -1;
    eSexes sex = sexUnknown;
    QString relationshipAbrev = QStringLiteral("NotAvailable");
    QString relationshipFull = QStringLiteral("Unknown");
};

/**
 * One record per individual of the list, in ascending degree; individuals of one degree keep
 * their list order, so that the same family gives the same request. The degree is
 * round(log2(1 / kinship)) - 1 with halves to even, -1 for a kinship of 0 (which a deleted or
 * hidden individual has). One kinship calculator serves the whole list.
 */
std::vector<TShortIndRec> buildRelativeList(const TPedigree &pedigree, int calculand);

/**
 * Gives the calculand number 1: when it is not the first individual, its record and the first
 * individual's exchange numbers, and so do the parent numbers that named either of them.
 */
void renumberRelatives(std::vector<TShortIndRec> &relatives, int calculand);

/**
 * Mother and father of the calculand, then every other record of degree 1: a daughter or son
 * when the calculand is its parent, a sister or brother when it has the calculand's mother and
 * father. The rest stay "NotAvailable".
 */
void setRelationshipCodes(std::vector<TShortIndRec> &relatives,
                          const TPedigree &pedigree,
                          int calculand);

/** What the request takes from outside the family. */
struct TBayesMendelRequestInput
{
    /** The `assigningAuthorityName` of the document. */
    QString organisation;
    /** The document's time (`effectiveTime`): the clock's, passed in so tests fix it. */
    QDateTime now;
    /** The SNOMED codes and names of the family's diseases; a disease without one is left out. */
    TSnomedCodes codes;
};

/**
 * The request document: the declaration line followed by the FamilyHistory element. The
 * relatives come in the order of `relatives` (built, numbered and coded as above), without the
 * calculand and without the individuals that are deleted or hidden; the calculand's own age and
 * observations follow them. Empty when `calculand` names no individual.
 */
QString buildHL7Request(const TPedigree &pedigree,
                        int calculand,
                        const std::vector<TShortIndRec> &relatives,
                        const TBayesMendelRequestInput &input);

/**
 * The diagnoses the request carries, one line each in the request's order: the individual's
 * general identifier, " - ", the diagnosis name, then " at " and the first recorded age when
 * there is one ("Ann Vole [12] - Breast cancer at 43"). Empty when the request carries none.
 */
QStringList requestAffectedLines(const TPedigree &pedigree,
                                 int calculand,
                                 const std::vector<TShortIndRec> &relatives,
                                 const TSnomedCodes &codes);
