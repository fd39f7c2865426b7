#pragma once

// The words the forms show for the members of the enumerations they offer in lists. The stored
// form of a member stays its ordinal, and its identifier (`enumNames`) stays what settings
// files and typed values name it by; only what the user reads comes from here.

#include "foundation/uEnumerations.h"

#include <span>

/** The caption of each member of an enumeration in declared order; empty: show the identifiers. */
template <typename E>
inline constexpr std::span<const char *const> enumCaptions{};

// The table must give every member its caption, as LINEACOR_ENUM_NAMES does its identifier.
#define LINEACOR_ENUM_CAPTIONS(type, ...)                                                          \
    namespace enumCaptionTables {                                                                  \
    inline constexpr const char *type[] = {__VA_ARGS__};                                           \
    }                                                                                              \
    static_assert(int(std::size(enumCaptionTables::type)) == enumCount<type>,                      \
                  "every member of " #type " needs its caption");                                  \
    template <>                                                                                    \
    inline constexpr std::span<const char *const> enumCaptions<type> = enumCaptionTables::type

LINEACOR_ENUM_CAPTIONS(eIndState,
                       "Unknown", "Alive", "Pregnancy", "Deceased", "Suicide", "Miscarriage",
                       "Termination", "Stillbirth", "Neonatal death", "Lived less than 1 day",
                       "Blastocyst");
LINEACOR_ENUM_CAPTIONS(eSexes, "Male", "Female", "Unknown", "Ambiguous");
LINEACOR_ENUM_CAPTIONS(eSurrogateOrDonor,
                       "None", "Sperm donor", "Ovum donor", "Surrogate", "Surrogate ovum donor");
LINEACOR_ENUM_CAPTIONS(eAdoptionStatus,
                       "Not adopted", "Adopted into the family", "Adopted out of the family",
                       "Possibly adopted into the family");
LINEACOR_ENUM_CAPTIONS(ePregnancyType,
                       "Singleton", "Identical twin", "Non-identical twin", "Twin of unknown type",
                       "Triplets or more");
LINEACOR_ENUM_CAPTIONS(eTested, "Not tested", "Tested", "Test verified");
LINEACOR_ENUM_CAPTIONS(eProbands, "Not a proband", "Consultand", "Proband");
LINEACOR_ENUM_CAPTIONS(eProbandPos,
                       "Lower left", "Left", "Upper left", "Upper right", "Right", "Lower right");
LINEACOR_ENUM_CAPTIONS(eHealthNumFormats,
                       "Unformatted", "NHS number", "Social Security number", "Kennitala");

#undef LINEACOR_ENUM_CAPTIONS

namespace enumCaptionsDetail {
template <typename E>
inline bool captionsOf(std::span<const char *const> names, std::span<const char *const> &found)
{
    if (names.data() != enumNames<E>.data())
        return false;
    found = enumCaptions<E>;
    return true;
}
} // namespace enumCaptionsDetail

/**
 * The captions that go with an identifier table as a property binding holds it (one of the
 * `enumNames` tables); empty for a table without captions, whose identifiers are then shown.
 */
inline std::span<const char *const> enumCaptionsFor(std::span<const char *const> names)
{
    using namespace enumCaptionsDetail;
    std::span<const char *const> found;
    const bool known =
        !names.empty()
        && (captionsOf<eIndState>(names, found) || captionsOf<eSexes>(names, found)
            || captionsOf<eSurrogateOrDonor>(names, found)
            || captionsOf<eAdoptionStatus>(names, found)
            || captionsOf<ePregnancyType>(names, found) || captionsOf<eTested>(names, found)
            || captionsOf<eProbands>(names, found) || captionsOf<eProbandPos>(names, found)
            || captionsOf<eHealthNumFormats>(names, found));
    return known ? found : std::span<const char *const>{};
}
