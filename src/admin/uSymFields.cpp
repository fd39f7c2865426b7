#include "admin/uSymFields.h"

#include <utility>

namespace {

std::unique_ptr<TSymFields> &theFields()
{
    static std::unique_ptr<TSymFields> fields;
    return fields;
}

} // namespace

void TSymFields::loadStrings(TMemIniFile & /*ini*/) {}

// Nothing is kept in memory, so nothing stored may be replaced.
void TSymFields::saveStrings(TMemIniFile & /*ini*/) {}

TSymFields *symFields()
{
    return theFields().get();
}

void setSymFields(std::unique_ptr<TSymFields> fields)
{
    theFields() = std::move(fields);
}
