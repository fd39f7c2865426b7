#pragma once

#include "sources/uXMLValues.h"

/**
 * Read-only views of the elements of an HL7 or BayesMendel family file that its reader takes,
 * over a parsed document. A missing element or attribute reads as empty or 0 and is never
 * created. Every value the reader takes is a text, except the observation ages, which are read
 * leniently (integerOrNone).
 */
namespace brcapro {

using xmlvalues::TNodeList;
using xmlvalues::TNodeView;

class TXMLIdType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString root() const { return textOf("root"); }
    QString extension() const { return textOf("extension"); }
};

using TXMLCodeType = xmlvalues::TCodeView;

/** Also the shape of `administrativeGenderCode` as the reader takes it (its `code`). */
using TXMLRaceCodeType = TXMLCodeType;
using TXMLAdministrativeGenderCodeType = TXMLCodeType;

using TXMLEffectiveTimeType = xmlvalues::TValueView;

using TXMLBirthTimeType = TXMLEffectiveTimeType;

class TXMLMethodCodeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString displayName() const { return textOf("displayName"); }
    QString code() const { return textOf("code"); }
};

class TXMLNameType : public xmlvalues::TNameView
{
public:
    using TNameView::TNameView;
    QString first() const { return textOf("first"); }
    QString last() const { return textOf("last"); }
};

/** `low` or `high` of an observation's age: nothing when missing or no whole number. */
class TXMLLowType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    std::optional<int> value() const
    {
        return xmlvalues::integerOrNone(element(), QLatin1String("value"));
    }
};

using TXMLHighType = TXMLLowType;

class TXMLValueType2 : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLLowType low() const { return childOf<TXMLLowType>("low"); }
    TXMLHighType high() const { return childOf<TXMLHighType>("high"); }
};

class TXMLDataEstimatedAgeType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLCodeType code() const { return childOf<TXMLCodeType>("code"); }
    TXMLValueType2 value() const { return childOf<TXMLValueType2>("value"); }
};

class TXMLPatientType;

/** The subject of the document (its patient) and of an observation (the age it was made at). */
class TXMLSubjectType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLDataEstimatedAgeType dataEstimatedAge() const
    {
        return childOf<TXMLDataEstimatedAgeType>("dataEstimatedAge");
    }
    TXMLPatientType patient() const;
};

class TXMLClinicalObservationType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLCodeType code() const { return childOf<TXMLCodeType>("code"); }
    TXMLSubjectType subject() const { return childOf<TXMLSubjectType>("subject"); }
};

class TXMLSubjectOf2Type : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLClinicalObservationType clinicalObservation() const
    {
        return childOf<TXMLClinicalObservationType>("clinicalObservation");
    }
};

class TXMLSubjectOf2TypeList : public TNodeList<TXMLSubjectOf2Type>
{
public:
    explicit TXMLSubjectOf2TypeList(xmlvalues::TElementPtr owner)
        : TNodeList(owner, "subjectOf2")
    {}
};

class TXMLRelationshipHolderType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLIdType id() const { return childOf<TXMLIdType>("id"); }
    TXMLNameType name() const { return childOf<TXMLNameType>("name"); }
    TXMLAdministrativeGenderCodeType administrativeGenderCode() const
    {
        return childOf<TXMLAdministrativeGenderCodeType>("administrativeGenderCode");
    }
    TXMLRaceCodeType raceCode() const { return childOf<TXMLRaceCodeType>("raceCode"); }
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
    TXMLSubjectOf2TypeList subjectOf2() const { return TXMLSubjectOf2TypeList(element()); }
};

class TXMLRelativeTypeList : public TNodeList<TXMLRelativeType>
{
public:
    explicit TXMLRelativeTypeList(xmlvalues::TElementPtr owner)
        : TNodeList(owner, "relative")
    {}
};

/** The proband: a holder's values with a birth time and the relatives. */
class TXMLPatientPersonType : public TXMLRelationshipHolderType
{
public:
    using TXMLRelationshipHolderType::TXMLRelationshipHolderType;
    TXMLBirthTimeType birthTime() const { return childOf<TXMLBirthTimeType>("birthTime"); }
    TXMLRelativeTypeList relative() const { return TXMLRelativeTypeList(element()); }
};

class TXMLPatientType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLIdType id() const { return childOf<TXMLIdType>("id"); }
    TXMLPatientPersonType patientPerson() const
    {
        return childOf<TXMLPatientPersonType>("patientPerson");
    }
    TXMLSubjectOf2TypeList subjectOf2() const { return TXMLSubjectOf2TypeList(element()); }
};

class TXMLFamilyHistoryType : public TNodeView
{
public:
    using TNodeView::TNodeView;
    TXMLIdType id() const { return childOf<TXMLIdType>("id"); }
    TXMLEffectiveTimeType effectiveTime() const
    {
        return childOf<TXMLEffectiveTimeType>("effectiveTime");
    }
    TXMLSubjectType subject() const { return childOf<TXMLSubjectType>("subject"); }
    TXMLMethodCodeType methodCode() const { return childOf<TXMLMethodCodeType>("methodCode"); }
};

/** The document's root `FamilyHistory` (no namespace) as its view. */
TXMLFamilyHistoryType GetFamilyHistory(xmlvalues::TElementPtr root);

} // namespace brcapro
