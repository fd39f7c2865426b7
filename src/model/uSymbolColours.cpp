#include "model/uSymbolColours.h"

TSymbolColoursBox::TSymbolColoursBox() = default;

TSymbolColoursBox::~TSymbolColoursBox() = default;

void TSymbolColoursBox::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    TDrawnBox::Draw(canvas, outputType, prelim);
}

void TSymbolColoursBox::resetForTests()
{
    resetDrawnBox();
}

TSymbolColoursBox &symbolColoursBox()
{
    static TSymbolColoursBox box;
    return box;
}
