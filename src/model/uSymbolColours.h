#pragma once

#include "foundation/uScopedInstance.h"
#include "model/uDrawnBoxes.h"

/**
 * The key of the symbols' colours. It has no content of its own yet: it draws
 * its selection frame only, and it is in no pedigree's box list.
 */
class TSymbolColoursBox : public TDrawnBox
{
public:
    TSymbolColoursBox();
    ~TSymbolColoursBox() override;

    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
};

/**
 * The one symbol-colours box of the process: the installed one
 * (`TScopedInstance<TSymbolColoursBox>`), else its own made on first use.
 */
TSymbolColoursBox &symbolColoursBox();
