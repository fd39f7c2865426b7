/*
 * Looks up a property by name with a linear scan; the first match wins.
 */
#include "foundation/uProperties.h"

const TPropertyObject::TProperty *TPropertyObject::find(const QString &name) const
{
    for (const TProperty &property : fProperties)
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}
