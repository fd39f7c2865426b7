#pragma once

#include "foundation/uScopedInstance.h"
#include "model/uDrawnBoxes.h"

/**
 * The place of the genetic-marker key. The markers themselves are drawn with
 * each individual, so the box draws nothing; it keeps its position in unscaled
 * drawing units (pixels at scale 1) so that it stays put when the scale
 * changes, and it can still be hit and dragged through its stored rectangle.
 * One box serves every pedigree of the process; its position and anchor carry
 * over from one family to the next unless the loader sets them or clearAll
 * resets them.
 */
class TGeneticMarkerBox : public TDrawnBox
{
public:
    TGeneticMarkerBox();
    ~TGeneticMarkerBox() override;

    /** Draws nothing, not even the selection frame. */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    /** The base's move of the rectangle and position, then posX and posY follow, never below 0. */
    void endMove(TCanvas &canvas, const TPoint &delta) override;
    /** Moves posX or posY by count separation units; the rectangle and position stay. */
    void move(eDirections direction, int count) override;
    /** Empty: the box never widens the extent of the drawing. */
    TRect calculatedPosition() const override;
    void refresh() override;

    /** The top left on the screen, from posX and posY or from the anchor symbol. */
    void setScreenPosition();
    /** Lets go of the anchor symbol (a pedigree emptied, the window closed). */
    void clearAll();

    int posX() const { return fPosx; }
    void setPosX(int value) { fPosx = value; }
    int posY() const { return fPosy; }
    void setPosY(int value) { fPosy = value; }
    int or_PosX() const { return for_PosX; }
    void setOr_PosX(int value) { for_PosX = value; }
    int or_PosY() const { return for_PosY; }
    void setOr_PosY(int value) { for_PosY = value; }
    int Anchorx0() const { return fAnchorx0; }
    void setAnchorx0(int value) { fAnchorx0 = value; }
    int Anchory0() const { return fAnchory0; }
    void setAnchory0(int value) { fAnchory0 = value; }
    // The box's own left and top on the screen (scaled, less the drawing origin);
    // x0() and y0() of the base are the corners of the hit rectangle.
    int boxX0() const { return fBoxX0; }
    int boxY0() const { return fBoxY0; }

    int Width = 0;
    int Height = 0;

private:
    int fPosx = 0;
    int fPosy = 0;
    int for_PosX = 0;
    int for_PosY = 0;
    int fBoxX0 = 0;
    int fBoxY0 = 0;
    int fNum = 0;
    int fAnchorx0 = 0;
    int fAnchory0 = 0;
};

/**
 * The one marker box of the process, listed by every pedigree: the installed one
 * (`TScopedInstance<TGeneticMarkerBox>`, a test's for a scope), else its own made on first use.
 */
TGeneticMarkerBox &geneticMarkerBox();
