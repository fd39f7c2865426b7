#include "foundation/uSaveOptions.h"

TSaveOptions &SaveOptions()
{
    static TSaveOptions options;
    return TScopedInstance<TSaveOptions>::installedOr(options);
}
