#include "risk/uRiskModels.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnalysisData.h"
#include "risk/uBayesMendelWebService.h"
#include "risk/uClausMLINK.h"
#include "risk/uIBIS.h"
#include "risk/uManchester.h"
#include "risk/uNiceGuidelines.h"
#include "risk/uRisks.h"
#include "risk/uWijsnen.h"

#include <algorithm>

int TRiskObjectList::Add(std::unique_ptr<TPedigreeRiskFunctions> model)
{
    fItems.push_back(std::move(model));
    return Count() - 1;
}

void TRiskObjectList::Insert(int index, std::unique_ptr<TPedigreeRiskFunctions> model)
{
    const int at = std::clamp(index, 0, Count());
    fItems.insert(fItems.begin() + at, std::move(model));
}

int TRiskObjectList::Remove(TPedigreeRiskFunctions *model)
{
    const int index = IndexOf(model);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
    return index;
}

int TRiskObjectList::IndexOf(const TPedigreeRiskFunctions *model) const
{
    for (std::size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].get() == model)
            return int(i);
    }
    return -1;
}

TPedigreeRiskFunctions *TRiskObjectList::getItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return fItems[std::size_t(index)].get();
}

void fillRiskObjectList(TRiskObjectList &list)
{
    // One line per built-in model, in menu order, each with its analysis-disease rows:
    // IBIS, Wijnen, (Claus through MLINK), Manchester, NICE, (BOADICEA online).
    // The window appends its BayesMendel model after these.
    list.Add(std::make_unique<TIBISRisks>());
    list.Add(std::make_unique<TWijnenRisks>());
    list.Add(std::make_unique<TClausMLINKRisks>());
    for (const int tag : {301, 302})
        analysisDiseaseList().Add(QStringLiteral("Claus (MLINK)"), tag);
    list.Add(std::make_unique<TManchesterRisks>());
    for (const int tag : {301, 302, 713, 714})
        analysisDiseaseList().Add(QStringLiteral("Manchester score"), tag);
    list.Add(std::make_unique<TNiceGuidelines>());
    // The window adds its BayesMendel model later, whichever of the two it makes.
    addBayesMendelAnalyses();
}

QString getDefaultAnalysisFolder(eAnalyses kind)
{
    switch (kind) {
    case LINKAGEPackage:
        return laptopFolder() + QStringLiteral("Calculations/ClausMLINK/");
    case TyrerCuzickPackage:
        return laptopFolder() + QStringLiteral("Calculations/IBIS/");
    case BayesMendelPackage:
    case eaDot:
        return defaultAnalysisFolder(kind);
    case eaMerlin:
        return QStringLiteral("/opt/merlin-1.1.2/");
    }
    return QString();
}
