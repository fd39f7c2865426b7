/*
 * Gives the boxes drawn once per drawing their common base: a selection frame, a visibility flag,
 * a reset to new-box values and position steps, with refresh left for the box classes to override.
 */
#include "model/uDrawnBoxes.h"

#include "foundation/uAttributes.h"

EAbstractError::EAbstractError()
    : std::logic_error("Abstract Error")
{}

TDrawnBox::TDrawnBox() = default;

TDrawnBox::~TDrawnBox() = default;

void TDrawnBox::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    TScreenObject::Draw(canvas, outputType, prelim);
}

bool TDrawnBox::getIsVisible() const
{
    return fVisible;
}

void TDrawnBox::refresh()
{
    throw EAbstractError();
}

void TDrawnBox::resetDrawnBox()
{
    fObjectRect = {};
    prevDelta = {};
    fPedigreeDBID = -1;
    // -1 stands for no anchor symbol.
    fAnchorToSymbol = -1;
    fAnchorXDev = 0;
    fAnchorYDev = 0;
    fVisible = true;
    fObjectIsSelected = notSelected;
    fObjectPosition = {};
    fOriginalPosition = {};
    fPositionStored = false;
}

void TDrawnBox::stepPosition(int &posX, int &posY, eDirections direction, int count)
{
    // The fraction is dropped: a count of 3 with 25 separation units moves 7, and a negative count
    // goes the opposite way.
    const int step = count * settings().SeparationUnits() / 10;
    switch (direction) {
    case dLeft:
        posX -= step;
        break;
    case dRight:
        posX += step;
        break;
    case dUp:
        posY -= step;
        break;
    case dDown:
        posY += step;
        break;
    case dNone:
        break;
    }
}
