#pragma once

#include "sources/uXMLValues.h"

/**
 * Read-only views of a Surgeon General family history file's elements, over a parsed document.
 * Every value is an attribute; a missing element or attribute reads as empty or 0 and is never
 * created. Integer attributes are strict (xmlvalues::integer). The id's attribute is spelt
 * `extention`, as the files spell it.
 */
namespace mvt {

using xmlvalues::TNodeList;
using xmlvalues::TNodeView;

class TXMLIdType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString extention() const { return textOf("extention"); }
};

using TXMLEffectiveTimeType = xmlvalues::TValueView;

class TXMLMethodCodeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString displayName() const { return textOf("displayName"); }
};

class TXMLCodeType : public xmlvalues::TCodeView
{
public:
    using TCodeView::TCodeView;
    int id() const { return integerOf("id"); }
    QString originalText() const { return textOf("originalText"); }
};

class TXMLLowType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    int value() const { return integerOf("value"); }
};

using TXMLHighType = TXMLLowType;

class TXMLValueType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString unit() const { return textOf("unit"); }
    TXMLLowType low() const { return childOf<TXMLLowType>("low"); }
    TXMLHighType high() const { return childOf<TXMLHighType>("high"); }
};

class TXMLDataEstimatedAgeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLCodeType code() const { return childOf<TXMLCodeType>("code"); }
    TXMLValueType value() const { return childOf<TXMLValueType>("value"); }
};

using TXMLDeceasedEstimatedAgeType = TXMLDataEstimatedAgeType;

class TXMLAdministrativeGenderCodeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    int code() const { return integerOf("code"); }
    QString codeSystemName() const { return textOf("codeSystemName"); }
    QString displayName() const { return textOf("displayName"); }
    QString originalText() const { return textOf("originalText"); }
};

/** Also the shape of `ethnicGroupCode`. */
class TXMLRaceCodeType : public xmlvalues::TCodeView
{
public:
    using TCodeView::TCodeView;
    int id() const { return integerOf("id"); }
};

class TXMLSubjectType;

class TXMLClinicalObservationType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLCodeType code() const { return childOf<TXMLCodeType>("code"); }
    TXMLSubjectType subject() const;
};

/** The observations of an individual: `clinicalObservation` children only. */
class TXMLSubjectOf2Type : public TNodeList<TXMLClinicalObservationType>
{
public:
    explicit TXMLSubjectOf2Type(xmlvalues::TElementPtr element)
        : TNodeList(element, "clinicalObservation")
    {}
    const TXMLClinicalObservationType &clinicalObservation(int index) const
    {
        return (*this)[index];
    }
};

using TXMLNameType = xmlvalues::TNameView;

using TXMLBirthTimeType = TXMLEffectiveTimeType;

class TXMLSubjectOf1Type : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLDeceasedEstimatedAgeType deceasedEstimatedAge() const
    {
        return childOf<TXMLDeceasedEstimatedAgeType>("deceasedEstimatedAge");
    }
};

using TXMLDeceasedIndCodeType = xmlvalues::TValueView;

class TXMLRelativeTypeList;

class TXMLRelationshipHolderType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLAdministrativeGenderCodeType administrativeGenderCode() const
    {
        return childOf<TXMLAdministrativeGenderCodeType>("administrativeGenderCode");
    }
    TXMLRaceCodeType raceCode() const { return childOf<TXMLRaceCodeType>("raceCode"); }
    TXMLSubjectOf2Type subjectOf2() const
    {
        return childOf<TXMLSubjectOf2Type>("subjectOf2");
    }
    TXMLIdType id() const { return childOf<TXMLIdType>("id"); }
    TXMLNameType name() const { return childOf<TXMLNameType>("name"); }
    TXMLBirthTimeType birthTime() const { return childOf<TXMLBirthTimeType>("birthTime"); }
    TXMLSubjectOf1Type subjectOf1() const { return childOf<TXMLSubjectOf1Type>("subjectOf1"); }
    TXMLDeceasedIndCodeType deceasedIndCode() const
    {
        return childOf<TXMLDeceasedIndCodeType>("deceasedIndCode");
    }
    TXMLRelativeTypeList relative() const;
};

class TXMLRelativeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLCodeType code() const { return childOf<TXMLCodeType>("code"); }
    TXMLRelationshipHolderType relationshipHolder() const
    {
        return childOf<TXMLRelationshipHolderType>("relationshipHolder");
    }
};

class TXMLRelativeTypeList : public TNodeList<TXMLRelativeType>
{
public:
    explicit TXMLRelativeTypeList(xmlvalues::TElementPtr owner)
        : TNodeList(owner, "relative")
    {}
};

/** The proband: the holder's shape without id, state and own relatives' parents. */
class TXMLPatientPersonType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLAdministrativeGenderCodeType administrativeGenderCode() const
    {
        return childOf<TXMLAdministrativeGenderCodeType>("administrativeGenderCode");
    }
    TXMLRaceCodeType ethnicGroupCode() const { return childOf<TXMLRaceCodeType>("ethnicGroupCode"); }
    TXMLRaceCodeType raceCode() const { return childOf<TXMLRaceCodeType>("raceCode"); }
    TXMLSubjectOf2Type subjectOf2() const
    {
        return childOf<TXMLSubjectOf2Type>("subjectOf2");
    }
    TXMLRelativeTypeList relative() const;
    TXMLNameType name() const { return childOf<TXMLNameType>("name"); }
    TXMLBirthTimeType birthTime() const { return childOf<TXMLBirthTimeType>("birthTime"); }
};

class TXMLPatientType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString classCode() const { return textOf("classCode"); }
    TXMLPatientPersonType patientPerson() const
    {
        return childOf<TXMLPatientPersonType>("patientPerson");
    }
};

class TXMLSubjectType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString typeCode() const { return textOf("typeCode"); }
    TXMLDataEstimatedAgeType dataEstimatedAge() const
    {
        return childOf<TXMLDataEstimatedAgeType>("dataEstimatedAge");
    }
    TXMLPatientType patient() const { return childOf<TXMLPatientType>("patient"); }
};

class TXMLFamilyHistoryType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString classCode() const { return textOf("classCode"); }
    QString moodCode() const { return textOf("moodCode"); }
    TXMLIdType id() const { return childOf<TXMLIdType>("id"); }
    TXMLEffectiveTimeType effectiveTime() const
    {
        return childOf<TXMLEffectiveTimeType>("effectiveTime");
    }
    TXMLMethodCodeType methodCode() const { return childOf<TXMLMethodCodeType>("methodCode"); }
    TXMLSubjectType subject() const { return childOf<TXMLSubjectType>("subject"); }
};

/** The document's root `FamilyHistory` (no namespace) as its view. */
TXMLFamilyHistoryType GetFamilyHistory(xmlvalues::TElementPtr root);

} // namespace mvt
