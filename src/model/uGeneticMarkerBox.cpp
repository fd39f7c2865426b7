/*
 * Keeps the marker key's place in two forms, unscaled units and scaled screen pixels less the
 * drawing origin, and converts between them. endMove goes from a drag to the unscaled position and
 * back to the screen; setScreenPosition goes from the unscaled position to the screen, or the
 * other way when the box hangs on an anchor symbol.
 */
#include "model/uGeneticMarkerBox.h"

#include "foundation/uAttributes.h"
#include "foundation/uGraphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A scale the options dialog stored unchecked could be 0; dividing by it would
// throw the box to the end of the number range, so such a scale counts as 1.
double scaling()
{
    const double scale = settings().scaling();
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// Adds in 64 bits and stops at the int limits, so a huge stored position cannot wrap to the other
// side.
int addClamped(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return int(std::clamp<long long>(
        sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TGeneticMarkerBox::TGeneticMarkerBox() = default;

TGeneticMarkerBox::~TGeneticMarkerBox() = default;

void TGeneticMarkerBox::Draw(TCanvas &canvas, eOutput outputType, bool prelim) {}

void TGeneticMarkerBox::endMove(TCanvas &canvas, const TPoint &delta)
{
    TDrawnBox::endMove(canvas, delta);
    const double scale = scaling();
    // The drag is in screen pixels: 30 pixels at scale 1.5 add 20 units.
    fPosx = std::max(0, addClamped(fPosx, roundHalfEven(delta.X / scale)));
    fPosy = std::max(0, addClamped(fPosy, roundHalfEven(delta.Y / scale)));
    const TPoint origin = drawingOrigin();
    // Taken from the limited position, so the corner shows the stop at 0.
    fBoxX0 = addClamped(roundHalfEven(fPosx * scale), -origin.X);
    fBoxY0 = addClamped(roundHalfEven(fPosy * scale), -origin.Y);
}

void TGeneticMarkerBox::move(eDirections direction, int count)
{
    stepPosition(fPosx, fPosy, direction, count);
}

TRect TGeneticMarkerBox::calculatedPosition() const
{
    return {};
}

void TGeneticMarkerBox::refresh() {}

void TGeneticMarkerBox::setScreenPosition()
{
    const double scale = scaling();
    const TPoint origin = drawingOrigin();
    if (anchorToSymbol() == -1) {
        fBoxX0 = addClamped(roundHalfEven(fPosx * scale), -origin.X);
        fBoxY0 = addClamped(roundHalfEven(fPosy * scale), -origin.Y);
        return;
    }
    // Anchored, the screen place comes first: anchor 100, offset 10 and scale 2 give 120, and with
    // origin 0 the stored position becomes 60.
    fBoxX0 = addClamped(fAnchorx0, roundHalfEven(scale * anchorXDev()));
    fBoxY0 = addClamped(fAnchory0, roundHalfEven(anchorYDev() * scale));
    fPosx = roundHalfEven((double(origin.X) + fBoxX0) / scale);
    fPosy = roundHalfEven((double(origin.Y) + fBoxY0) / scale);
}

void TGeneticMarkerBox::clearAll()
{
    fAnchorx0 = 0;
    fAnchory0 = 0;
    setAnchorToSymbol(-1);
}

TGeneticMarkerBox &geneticMarkerBox()
{
    static TGeneticMarkerBox box;
    return TScopedInstance<TGeneticMarkerBox>::installedOr(box);
}
