/*
 * Builds the table through which TSymbol's published properties can be listed, read and written by
 * name. Each row pairs the name with a kind, a getter lambda, a setter lambda or nullptr, and for
 * enumerations and the set a source of value names. Values cross as QVariant, so code holding a
 * row needs no knowledge of the accessor's own type. The LINEACOR macros produce the rows and are
 * undefined again after the table, and TSymbol::propertyTable hands out a view of it.
 */
#include "model/uSymbols.h"

// The published properties of an individual, as the individual data form binds them.

namespace {

using TInfo = TPropertyInfo<TSymbol>;
constexpr auto kInt = ePropertyKind::pkInteger;
constexpr auto kStr = ePropertyKind::pkString;
constexpr auto kBool = ePropertyKind::pkBoolean;
constexpr auto kEnum = ePropertyKind::pkEnumeration;

// Getters and setters through the class's own accessors, so that the writers' rules (surnames
// collected, health numbers laid out, counts kept in range) hold for bound controls too.
// clang-format off
#define LINEACOR_STR(name, setter)                                                                 \
    TInfo{#name, kStr, [](const TSymbol &s) { return QVariant(s.name()); },                       \
          [](TSymbol &s, const QVariant &v) { s.setter(v.toString()); }}
// The one name argument becomes both the published text (#name) and the getter call (s.name()), so
// renaming an accessor renames the property for whoever looks it up by text. QVariant::toInt gives
// 0 for a value that does not convert, and the setter then receives that 0.
#define LINEACOR_INT(name, setter)                                                                 \
    TInfo{#name, kInt, [](const TSymbol &s) { return QVariant(int(s.name())); },                  \
          [](TSymbol &s, const QVariant &v) { s.setter(v.toInt()); }}
#define LINEACOR_BOOL(name, setter)                                                                \
    TInfo{#name, kBool, [](const TSymbol &s) { return QVariant(bool(s.name())); },                \
          [](TSymbol &s, const QVariant &v) { s.setter(v.toBool()); }}
// An enumeration travels as its integer value and is cast back to the enum type before the setter
// sees it. The type argument also selects enumNames<type>, so it must be the type that the
// accessor really uses.
#define LINEACOR_ENUM(name, setter, type)                                                          \
    TInfo{#name, kEnum, [](const TSymbol &s) { return QVariant(int(s.name())); },                 \
          [](TSymbol &s, const QVariant &v) { s.setter(static_cast<type>(v.toInt())); },          \
          enumNames<type>}
// The null setter marks the row as read-only, so a caller must test it before writing. The cast
// decides which type the QVariant holds and has to agree with the kind, as int does with kInt and
// QString with kStr.
#define LINEACOR_READ(name, kind, cast)                                                            \
    TInfo{#name, kind, [](const TSymbol &s) { return QVariant(cast(s.name())); }, nullptr}
// clang-format on

const TInfo kProperties[] = {
    LINEACOR_INT(DeleteSymbol, setDeleteSymbol),
    LINEACOR_READ(isDeleted, kBool, bool),
    LINEACOR_STR(PtNo, setPtNo),
    LINEACOR_STR(RomanNum, setRomanNum),
    LINEACOR_STR(individualID, setIndividualID),
    LINEACOR_STR(healthNum, setHealthNum),
    LINEACOR_BOOL(healthNumVerified, setHealthNumVerified),
    LINEACOR_ENUM(HealthNumFormat, setHealthNumFormat, eHealthNumFormats),
    LINEACOR_ENUM(IndState, setIndState, eIndState),
    LINEACOR_ENUM(SurrogateOrDonor, setSurrogateOrDonor, eSurrogateOrDonor),
    LINEACOR_ENUM(probandStatus, setProbandStatus, eProbands),
    LINEACOR_ENUM(probandPos, setProbandPos, eProbandPos),
    LINEACOR_STR(ageStr, setAgeStr),
    LINEACOR_INT(age, setAge),
    LINEACOR_READ(currentAge, kInt, int),
    LINEACOR_INT(DadID, setDadID),
    LINEACOR_INT(MumID, setMumID),
    LINEACOR_STR(FirstName, setFirstName),
    LINEACOR_STR(LastName, setLastName),
    LINEACOR_STR(PreviousName, setPreviousName),
    LINEACOR_STR(maidenName, setMaidenName),
    LINEACOR_STR(knownAs, setKnownAs),
    LINEACOR_ENUM(sex, setSex, eSexes),
    LINEACOR_INT(col, setCol),
    LINEACOR_INT(row, setRow),
    LINEACOR_INT(prevCol, setPrevCol),
    LINEACOR_INT(prevRow, setPrevRow),
    LINEACOR_INT(numIndsRepresented, setNumIndsRepresented),
    LINEACOR_READ(numManifestations, kInt, int),
    LINEACOR_BOOL(HideInfo, setHideInfo),
    LINEACOR_INT(SelectedStr, setSelectedStr),
    LINEACOR_READ(strWidth, kInt, int),
    LINEACOR_STR(AddressLineOne, setAddressLineOne),
    LINEACOR_STR(AddressLineTwo, setAddressLineTwo),
    LINEACOR_STR(City, setCity),
    LINEACOR_STR(County, setCounty),
    LINEACOR_STR(Country, setCountry),
    LINEACOR_STR(Zip, setZip),
    LINEACOR_INT(Ethnicity, setEthnicity),
    TInfo{"SymbolSet",
          ePropertyKind::pkSet,
          [](const TSymbol &s) { return QVariant(qulonglong(s.SymbolSet().mask())); },
          [](TSymbol &s, const QVariant &v) {
              // The whole set is replaced by the one rebuilt from the mask. To change a single
              // mark through this property, read the mask, alter it and write all of it back.
              s.setSymbolSet(TSymbolSets::fromMask(v.toULongLong()));
          },
          enumNames<eSymbolTypes>},
    LINEACOR_ENUM(AdoptionStatus, setAdoptionStatus, eAdoptionStatus),
    LINEACOR_ENUM(PregnancyType, setPregnancyType, ePregnancyType),
    LINEACOR_INT(TwinID, setTwinID),
    LINEACOR_INT(PregnancyNum, setPregnancyNum),
    LINEACOR_BOOL(NoIssue, setNoIssue),
    LINEACOR_STR(NoIssueReason, setNoIssueReason),
    LINEACOR_INT(currentChildPos, setCurrentChildPos),
    LINEACOR_INT(currentSibPos, setCurrentSibPos),
    LINEACOR_INT(currentHalfSibPos, setCurrentHalfSibPos),
    LINEACOR_BOOL(isLeftMost, setIsLeftMost),
    LINEACOR_INT(Int1, setInt1),
    LINEACOR_INT(Int2, setInt2),
    LINEACOR_STR(Text1, setText1),
    LINEACOR_STR(Text2, setText2),
    LINEACOR_ENUM(Tested, setTested, eTested),
    LINEACOR_BOOL(SoleSymToMove, setSoleSymToMove),
    LINEACOR_READ(RowDiff, kInt, int),
    LINEACOR_READ(generalID, kStr, QString),
};

#undef LINEACOR_STR
#undef LINEACOR_INT
#undef LINEACOR_BOOL
#undef LINEACOR_ENUM
#undef LINEACOR_READ

} // namespace

std::span<const TPropertyInfo<TSymbol>> TSymbol::propertyTable()
{
    // The span takes its length from the array, so a row added above is published with no count to
    // update. It refers to static storage and copies nothing.
    return kProperties;
}
