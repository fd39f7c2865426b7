#include "sources/uMVT_FamilyHistory.h"

namespace mvt {

TXMLSubjectType TXMLClinicalObservationType::subject() const
{
    return childOf<TXMLSubjectType>("subject");
}

TXMLRelativeTypeList TXMLRelationshipHolderType::relative() const
{
    return TXMLRelativeTypeList(element());
}

TXMLRelativeTypeList TXMLPatientPersonType::relative() const
{
    return TXMLRelativeTypeList(element());
}

TXMLFamilyHistoryType GetFamilyHistory(xmlvalues::TElementPtr root)
{
    return TXMLFamilyHistoryType(root);
}

} // namespace mvt
