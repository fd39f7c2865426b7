#include "model/uModelLookups.h"

IModelLookups::~IModelLookups() = default;

namespace {

class TNoDataModuleLookups final : public IModelLookups
{
public:
    QString EthnicityFromID(int) const override { return {}; }
    QStringList TestKinds() const override { return {}; }
    int symbolAnalysisTag(eSymbolTypes) const override { return -1; }
};

const TNoDataModuleLookups kNoDataModule;
const IModelLookups *gLookups = nullptr;

} // namespace

const IModelLookups &modelLookups()
{
    return gLookups != nullptr ? *gLookups : kNoDataModule;
}

const IModelLookups *setModelLookups(const IModelLookups *lookups)
{
    const IModelLookups *former = gLookups;
    gLookups = lookups;
    return former;
}

bool isAshkenaziDescription(const QString &description)
{
    return description.toUpper().contains(QLatin1String("ASHKENAZ"));
}
