#pragma once

#include "model/uModelLookups.h"

#include <QMap>

/** Look-ups answered from data the test sets; installed as the process-wide
 * ones while it lives. */
class TFakeLookups final : public IModelLookups
{
public:
    TFakeLookups();
    ~TFakeLookups() override;
    TFakeLookups(const TFakeLookups &) = delete;
    TFakeLookups &operator=(const TFakeLookups &) = delete;

    QMap<int, QString> ethnicities;       // id -> description
    QStringList testKinds;                // kind k is entry k - 1
    QMap<eSymbolTypes, int> analysisTags; // marks not listed answer -1

    QString EthnicityFromID(int id) const override { return ethnicities.value(id); }
    QStringList TestKinds() const override { return testKinds; }
    int symbolAnalysisTag(eSymbolTypes mark) const override { return analysisTags.value(mark, -1); }

private:
    TScopedInstance<const IModelLookups> fInPlace;
};
