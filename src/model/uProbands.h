#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <array>
#include <functional>
#include <vector>

class TCanvas;
class TSymbol;

/** The seven corners of a proband arrow, tip first. */
using TProbandArrow = std::array<TPoint, 7>;

/**
 * The arrow for size s: on the left of the origin and pointing right, its tip 5s from the
 * origin, the head 2s wide and the shaft about s/2 thick. It comes from one cache shared by
 * every pedigree of the process and is built again only when s differs from the size it holds.
 */
const TProbandArrow &probandArrow(int size);
/** The size the cached arrow was built for; -1 before the first arrow. */
int probandArrowSize();
/** How many times the cached arrow has been built (test support). */
int probandArrowBuilds();
/** Test support only: the cache as at start-up (no arrow, size -1). */
void resetProbandArrow();

/**
 * The arrow turned to come from `pos`, still about the origin. `pLeft` keeps it, `pRight`
 * mirrors it; the four corners turn the right-hand arrow by 3π/4 (`pLLeft`), −3π/4 (`pULeft`),
 * −π/4 (`pURight`) or π/4 (`pLRight`), clockwise on screen, truncating every coordinate.
 */
TProbandArrow placeProbandArrow(const TProbandArrow &arrow, eProbandPos pos);
/** Where the "P" goes, from the placed and moved arrow `placed` of size s. */
TPoint probandLetterPosition(const TProbandArrow &placed, eProbandPos pos, int size);
/**
 * The colour of the "C" on a symbol whose centre is `background`: black on a light colour
 * (red, green and blue each at least 128) and on an unknown one (clNone, as from a printer or a
 * vector file), white otherwise.
 */
TColor consultandLetterColour(TColor background);

/**
 * A proband or consultand of the pedigree: the individual (not owned), its index in the
 * pedigree's symbol list, what it is and where its arrow comes from. The pedigree keeps at most
 * one record per individual and draws them after the symbols.
 */
class TProband
{
public:
    TProband();
    ~TProband();
    TProband(const TProband &) = delete;
    TProband &operator=(const TProband &) = delete;

    eProbands Status() const { return fStatus; }
    void setStatus(eProbands value) { fStatus = value; }
    eProbandPos Pos() const { return fPos; }
    void setPos(eProbandPos value) { fPos = value; }
    TSymbol *symbol() const { return fSymbol; }
    void setSymbol(TSymbol *value) { fSymbol = value; }
    int symID() const { return fSymID; }
    void setSymID(int value) { fSymID = value; }

    /**
     * The arrow at the individual, filled black, and the "P" of a proband beside it, in the
     * canvas's font, centred on its place and below it; a consultand with the ConsultandC setting
     * gets a "C" inside the symbol instead. An arrow at a corner keeps clear of the texts below the
     * symbol (as its last addStrings measured them), of the texts given (those of the other
     * symbols) and of the lines that `crossed` finds running through a box (see keepClearOfTexts).
     * Draws nothing for a record without status or individual, or whose individual is hidden. The
     * brush colour, pen width, background mode and text alignment come back as they were; the "C"
     * leaves the font bold at its own height and colour.
     */
    void Draw(TCanvas &canvas,
              const std::vector<TRect> &texts = {},
              const std::function<bool(const TRect &)> &crossed = {});

private:
    void drawConsultandLetter(TCanvas &canvas);
    /**
     * Moves an arrow at a lower corner out along its line until it clears the symbol's texts. When
     * an arrow at a corner or its letter (of that size; none when 0 wide) still touches one of the
     * texts given (a neighbour's), or a line `crossed` finds runs through the arrow at a lower
     * corner or through the letter at any corner, it stands at the first corner clear of them of:
     * from a lower corner the other lower corner, the upper corner of its side, the other upper
     * corner; from an upper corner the other upper corner, the lower corner of its side, the other
     * lower corner. Else it moves further out along its line while it touches one. An arrow at a
     * side stays. The corner it stands at.
     */
    eProbandPos keepClearOfTexts(TProbandArrow &placed,
                                 int size,
                                 const std::vector<TRect> &texts,
                                 const std::function<bool(const TRect &)> &crossed,
                                 int letterWidth,
                                 int letterHeight) const;
    /**
     * Moves an arrow placed at the lower corner `pos` out along its line until it clears the
     * symbol's texts.
     */
    void keepClearOfOwnTexts(TProbandArrow &placed, int size, eProbandPos pos) const;

    eProbands fStatus = noProband;
    eProbandPos fPos = pLLeft;
    TSymbol *fSymbol = nullptr;
    int fSymID = 0;
};
