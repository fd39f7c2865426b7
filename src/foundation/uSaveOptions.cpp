#include "foundation/uSaveOptions.h"

namespace {

TSaveOptions gSaveOptions;

} // namespace

TSaveOptions &SaveOptions()
{
    return gSaveOptions;
}

void resetSaveOptionsForTests()
{
    gSaveOptions = TSaveOptions();
}
