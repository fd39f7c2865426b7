#include "sources/uBrCaProoutput.h"

namespace brcapro {

TXMLPatientType TXMLSubjectType::patient() const
{
    return childOf<TXMLPatientType>("patient");
}

TXMLFamilyHistoryType GetFamilyHistory(xmlvalues::TElementPtr root)
{
    return TXMLFamilyHistoryType(root);
}

} // namespace brcapro
