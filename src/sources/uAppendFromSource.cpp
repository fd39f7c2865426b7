#include "sources/uAppendFromSource.h"

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "foundation/uBusyCursor.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

namespace sources {

void appendFromSource(TPedigreeSources &source, int inputType)
{
    TPedigree *base = source.basePedigree();
    IPedigreeAppendHost *host = pedigreeAppendHost();
    if (!base || !host)
        return;
    const TBusyCursor busy;
    // Nothing the read brings is stored before the family joins, and stored with it.
    const TManifestations::THeldBack heldBack(Manifestations());
    TTemporaryPedigree appended;
    QString none;
    bool boxSet = false;
    const int result =
        source.getPedigree(inputType, *appended, none, TCheckDBPedigree(), boxSet, true);
    // A read may make the temporary family the base; the family in the window stays it.
    source.setBasePedigree(base);
    if (result < 0)
        return;
    host->appendPedigree(*base, *appended);
    host->pedigreeAppended();
}

} // namespace sources
