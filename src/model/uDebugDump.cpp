/*
 * Hands a debug dump to the installed writer, or tells the user that there is none.
 */
#include "model/uDebugDump.h"

#include "foundation/uMessageDialog.h"

#include <utility>

void writeDebugDump(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)
{
    // A writer whose `write` is empty counts as none, since calling it would throw
    // std::bad_function_call.
    if (const auto *writer = TScopedInstance<TDebugDumpWriter>::installed();
        writer && writer->write) {
        writer->write(pedigree, xOrigin, yOrigin, width, height);
        return;
    }
    showMessageDialog(QStringLiteral("Debug output"),
                      QStringLiteral("Debug output is not available"),
                      QStringLiteral("Nothing has been written."),
                      cbOK,
                      0,
                      tiInformation);
}
