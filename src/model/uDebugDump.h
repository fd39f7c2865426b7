#pragma once

#include "foundation/uScopedInstance.h"

#include <functional>

class TPedigree;

/**
 * The writer of a pedigree's debug dump (the drawing's origin and size, its individuals,
 * annotations and disease key): the open library puts the export unit's, which owns the dump
 * file, in place (`TScopedInstance<TDebugDumpWriter>`).
 */
struct TDebugDumpWriter
{
    std::function<void(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)> write;
};

/**
 * Writes the dump through the installed writer. Without one the user is told that debug
 * output is not available, so the action never looks done when nothing was written.
 */
void writeDebugDump(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height);
