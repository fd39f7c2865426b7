/*
 * Passes drawing on to TDrawnBox and hands out one shared box, built at the first call even when
 * an installed one is returned.
 */
#include "model/uSymbolColours.h"

TSymbolColoursBox::TSymbolColoursBox() = default;

TSymbolColoursBox::~TSymbolColoursBox() = default;

void TSymbolColoursBox::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    TDrawnBox::Draw(canvas, outputType, prelim);
}

TSymbolColoursBox &symbolColoursBox()
{
    static TSymbolColoursBox box;
    return TScopedInstance<TSymbolColoursBox>::installedOr(box);
}
