#include "model/uGedcomHooks.h"

#include "foundation/uScopedInstance.h"
#include "model/uPedigree.h"

#include <stdexcept>

// The GEDCOM exchange of the family: written by the sources' writer, which the open library
// puts in place; without it there is nothing that can write the file.

void TPedigree::ExportToGedcom(const QString &fileName, int itemIndex, bool anonymous, bool toOrvane)
{
    const auto *writer = TScopedInstance<TGedcomWriter>::installed();
    if (writer == nullptr || !writer->write)
        throw std::runtime_error("No GEDCOM writer is available: the library is not open.");
    writer->write(*this, fileName, itemIndex, anonymous, toOrvane);
}

void TPedigree::sendToOrvane(int diseaseIndex, QChar driveLetter, const QString &dirName, int nIsolated)
{
    // The earlier program's import dialog is answered with fixed keys; the drive and folder the
    // caller names never reach it.
    Q_UNUSED(driveLetter);
    Q_UNUSED(dirName);
    const auto *handOver = TScopedInstance<TOrvaneHandOver>::installed();
    if (handOver == nullptr || !handOver->send)
        throw std::runtime_error(
            "No hand-over to the earlier pedigree program is available: the library is not open.");
    handOver->send(*this, diseaseIndex, nIsolated);
}
