#pragma once

#include <functional>

class TPedigree;

/**
 * The writer of a pedigree's debug dump (the drawing's origin and size, its individuals,
 * annotations and disease key), installed by the export unit that owns the dump file.
 */
using TDebugDumpWriter =
    std::function<void(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)>;

/** Installs the writer (empty: none); returns the former one. */
TDebugDumpWriter setDebugDumpWriter(TDebugDumpWriter writer);

/**
 * Writes the dump through the installed writer. Without one the user is told that debug
 * output is not available, so the action never looks done when nothing was written.
 */
void writeDebugDump(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height);
