#pragma once

#include "foundation/uEnumerations.h"
#include "risk/uRiskFunctions.h"

#include <QString>

#include <memory>
#include <vector>

/**
 * The risk models, one instance each, in the order of the calculations menu. It owns them;
 * the library makes it when it opens and frees it when it closes.
 */
class TRiskObjectList
{
public:
    /** Appends the model; its position. */
    int Add(std::unique_ptr<TPedigreeRiskFunctions> model);
    /** Puts the model at `index` (clamped to the list). */
    void Insert(int index, std::unique_ptr<TPedigreeRiskFunctions> model);
    /** Takes the model out and frees it; its former position, -1 when it was not listed. */
    int Remove(TPedigreeRiskFunctions *model);
    /** The model's position, -1 when it is not listed. */
    int IndexOf(const TPedigreeRiskFunctions *model) const;
    TPedigreeRiskFunctions *getItem(int index) const;
    int Count() const { return int(fItems.size()); }

private:
    std::vector<std::unique_ptr<TPedigreeRiskFunctions>> fItems;
};

/**
 * Puts the built-in models into the list in menu order, and adds their rows to the
 * analysis-disease list.
 */
void fillRiskObjectList(TRiskObjectList &list);

/**
 * Where an outside program of a risk model is looked for when the user has set no folder:
 * MLINK and the IBIS calculator below the laptop folder ("Calculations/ClausMLINK/",
 * "Calculations/IBIS/"); R and GraphViz in "/usr/bin/" when the program is there, else
 * nowhere; Merlin in "/opt/merlin-1.1.2/". Every folder ends with "/"; "" for none.
 */
QString getDefaultAnalysisFolder(eAnalyses kind);
