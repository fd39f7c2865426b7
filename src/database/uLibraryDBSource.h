#pragma once

#include "foundation/uScopedInstance.h"

class TPedigreeDBSource;

/**
 * The open library's pedigree database source, or nullptr while no library is open. The
 * library's context puts its source in place (`TScopedInstance<TPedigreeDBSource>`), tests their
 * own for a scope. Forms ask for it when they need it and keep no copy of their own beyond their
 * lifetime: the source goes with the library.
 */
inline TPedigreeDBSource *libraryDBSource()
{
    return TScopedInstance<TPedigreeDBSource>::installed();
}
