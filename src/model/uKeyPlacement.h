#pragma once

#include "foundation/uGraphics.h"

class TCanvas;
class TPedigree;
class TSymbol;

/**
 * A disease key that is not anchored to an individual and stands over a symbol, a text, a line
 * or an annotation of the family as drawn on `canvas` moves down, at the same left edge, below
 * everything drawn under its width. True when it moved; nothing is written.
 */
bool keepKeyClear(TPedigree &pedigree, TCanvas &canvas);

/**
 * The corner an object anchored to the individual (an annotation, the disease key) is placed
 * from: the top left of the individual's square, placed from its column and row, as the window
 * shows it, less the drawing origin. The symbol takes its screen position and keeps the square
 * it was drawn in last.
 */
TPoint anchorCorner(TSymbol &symbol);
