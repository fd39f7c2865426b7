#pragma once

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

    /** Test support only: the box as at start-up. */
    void resetForTests();
};

/** The one symbol-colours box of the process, made on first use. */
TSymbolColoursBox &symbolColoursBox();
