#include "uFamilyQuestionnaire.h"

#include "foundation/uScopedInstance.h"

IFamilyQuestionnaire::~IFamilyQuestionnaire() = default;

IFamilyQuestionnaire *familyQuestionnaire()
{
    return TScopedInstance<IFamilyQuestionnaire>::installed();
}
