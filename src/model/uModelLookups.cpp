/*
 * Backs the model's reference look-ups with empty answers, choosing between them and an installed
 * source at each modelLookups() call.
 */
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

} // namespace

const IModelLookups &modelLookups()
{
    return TScopedInstance<const IModelLookups>::installedOr(kNoDataModule);
}

bool isAshkenaziDescription(const QString &description)
{
    // Upper-casing makes the match ignore case, and the shortened stem accepts both "Ashkenazi"
    // and "Ashkenazim"; an empty description gives false.
    return description.toUpper().contains(QLatin1String("ASHKENAZ"));
}
