#pragma once

class TCanvas;
class TPedigree;

/**
 * A disease key that is not anchored to an individual and stands over a symbol, a text, a line
 * or an annotation of the family as drawn on `canvas` moves down, at the same left edge, below
 * everything drawn under its width. True when it moved; nothing is written.
 */
bool keepKeyClear(TPedigree &pedigree, TCanvas &canvas);
