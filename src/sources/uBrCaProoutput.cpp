#include "sources/uBrCaProoutput.h"

namespace brcapro {

TXMLPatientType TXMLSubjectType::patient() const
{
    return childOf<TXMLPatientType>("patient");
}

TXMLFamilyHistoryType GetFamilyHistory(const QDomElement &root)
{
    return TXMLFamilyHistoryType(root);
}

} // namespace brcapro
