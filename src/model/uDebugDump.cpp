#include "model/uDebugDump.h"

#include "foundation/uMessageDialog.h"

#include <utility>

namespace {

TDebugDumpWriter &installedWriter()
{
    static TDebugDumpWriter writer;
    return writer;
}

} // namespace

TDebugDumpWriter setDebugDumpWriter(TDebugDumpWriter writer)
{
    return std::exchange(installedWriter(), std::move(writer));
}

void writeDebugDump(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)
{
    if (const TDebugDumpWriter &writer = installedWriter()) {
        writer(pedigree, xOrigin, yOrigin, width, height);
        return;
    }
    showMessageDialog(QStringLiteral("Debug output"),
                      QStringLiteral("Debug output is not available"),
                      QStringLiteral("Nothing has been written."),
                      cbOK,
                      0,
                      tiInformation);
}
