#include "risk/uBayesMendelRequest.h"

#include "model/uPedigree.h"

std::vector<TShortIndRec> buildRelativeList(const TPedigree &, int)
{
    return {};
}

void renumberRelatives(std::vector<TShortIndRec> &, int) {}

void setRelationshipCodes(std::vector<TShortIndRec> &, const TPedigree &, int) {}

QString buildHL7Request(const TPedigree &,
                        int,
                        const std::vector<TShortIndRec> &,
                        const TBayesMendelRequestInput &)
{
    return QString();
}

QStringList requestAffectedLines(const TPedigree &,
                                 int,
                                 const std::vector<TShortIndRec> &,
                                 const TSnomedCodes &)
{
    return {};
}
