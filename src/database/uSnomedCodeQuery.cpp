#include "database/uSnomedCodeQuery.h"

#include "database/uPedigreeDataModule.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

void TSnomedCodes::insert(int manifestationID, const QString &code, const QString &name)
{
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty())
        fCodes.insert(manifestationID, {trimmed, name});
}

const TSnomedCode *TSnomedCodes::find(int manifestationID) const
{
    const auto it = fCodes.constFind(manifestationID);
    return it == fCodes.constEnd() ? nullptr : &it.value();
}

QList<int> familyDiseaseIDs(const TPedigree &)
{
    return {};
}

bool readSnomedCodes(TDataConnection &, const QList<int> &, TSnomedCodes &, QString &)
{
    return true;
}
