/*
 * Builds a constant table that pairs the name of each text property with a getter and a setter
 * working through QVariant, so that values can be read and written by name.
 */
#include "model/uPedigreeProperties.h"

#include "model/uPedigree.h"

// The published properties of a pedigree, as the pedigree information form binds them.

namespace {

using TInfo = TPropertyInfo<TPedigree>;

// clang-format off
#define LINEACOR_STR(name, getter, setter)                                                         \
    TInfo{#name, ePropertyKind::pkString,                                                          \
          [](const TPedigree &p) { return QVariant(p.getter()); },                                 \
          [](TPedigree &p, const QVariant &v) { p.setter(v.toString()); }}
// clang-format on

const TInfo kProperties[] = {
    LINEACOR_STR(name, name, setName),
    LINEACOR_STR(PedigreeNumber, PedigreeNumber, setPedigreeNumber),
    LINEACOR_STR(CreatedBy, CreatedBy, setCreatedBy),
    LINEACOR_STR(Comment, Comment, setComment),
    LINEACOR_STR(ReviewBy, ReviewBy, setReviewBy),
    LINEACOR_STR(ReviewReason, ReviewReason, setReviewReason),
};
#undef LINEACOR_STR

} // namespace

// The span views an array that lives as long as the program, so callers may keep it and have
// nothing to free.
std::span<const TPropertyInfo<TPedigree>> pedigreePropertyTable()
{
    return kProperties;
}
