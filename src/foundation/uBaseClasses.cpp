/*
 * Keeps the scroll state of a drawing and the shared behaviour of the objects on it: position,
 * dragging, nudging, hit testing and selection marks. The origin and extent are file-wide values,
 * so one scroll position serves every object, and pX and pY subtract that origin from the stored
 * position. Moves shift the stored position and the rectangle together, because hit tests and
 * outlines read only the rectangle.
 */
#include "foundation/uBaseClasses.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"

#include <algorithm>

namespace {

TPoint gDrawingOrigin;
TPoint gDrawingExtent;

// One separation unit in pixels at the current scale.
int separationUnits()
{
    return settings().SeparationUnits();
}

} // namespace

TPoint drawingOrigin()
{
    return gDrawingOrigin;
}

TPoint drawingExtent()
{
    return gDrawingExtent;
}

void setDrawingOrigin(int x, int y)
{
    gDrawingOrigin = {x, y};
}

void setDrawingExtent(int x, int y)
{
    gDrawingExtent = {x, y};
}

void shiftDrawingOrigin(int dx, int dy, TPoint &rest)
{
    // Overshoot below zero is handed back as a positive amount, while overshoot past the extent is
    // dropped. With origin 10 and dx -30 the sum is -20, so rest.X becomes 20 and the origin 0.
    rest = {0, 0};
    int x = std::min(gDrawingOrigin.X + dx, gDrawingExtent.X);
    int y = std::min(gDrawingOrigin.Y + dy, gDrawingExtent.Y);
    if (x < 0) {
        rest.X = -x;
        x = 0;
    }
    if (y < 0) {
        rest.Y = -y;
        y = 0;
    }
    gDrawingOrigin = {x, y};
}

// ---- TScreenObject ----

TScreenObject::TScreenObject() = default;

TScreenObject::~TScreenObject() = default;

int TScreenObject::pX() const
{
    return fObjectPosition.X - gDrawingOrigin.X;
}

int TScreenObject::pY() const
{
    return fObjectPosition.Y - gDrawingOrigin.Y;
}

void TScreenObject::setPX(int value)
{
    fObjectPosition.X = value;
    // The old rectangle no longer matches the position, so it is emptied until it is set again.
    fObjectRect = {};
}

void TScreenObject::setPY(int value)
{
    fObjectPosition.Y = value;
    fObjectRect = {};
}

void TScreenObject::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    if (fObjectIsSelected != notSelected && fVisible && outputType == oScreen)
        drawSelectionRectangle(canvas, outputType, fObjectIsSelected);
}

void TScreenObject::drawOutline(TCanvas &canvas, const TRect &r)
{
    canvas.polyline({{r.Left, r.Top},
                     {r.Right, r.Top},
                     {r.Right, r.Bottom},
                     {r.Left, r.Bottom},
                     {r.Left, r.Top}});
}

void TScreenObject::startMove(TCanvas &canvas)
{
    prevDelta = {0, 0};
    drawOutline(canvas, fObjectRect);
}

void TScreenObject::hasMoved(TCanvas &canvas, TPoint &delta)
{
    // Retraces the outline drawn last, which cancels it if the pen inverts. Both offsets start
    // from the unmoved rectangle, so delta counts from the start of the drag: after 5, a delta of
    // 8 means 8 in all, not 13.
    drawOutline(canvas, offsetRect(fObjectRect, prevDelta.X, prevDelta.Y));
    drawOutline(canvas, offsetRect(fObjectRect, delta.X, delta.Y));
    prevDelta = delta;
}

void TScreenObject::endMove(TCanvas &canvas, const TPoint &delta)
{
    fObjectRect = offsetRect(fObjectRect, delta.X, delta.Y);
    fObjectPosition = fObjectPosition + delta;
}

void TScreenObject::drawSelectionRectangle(TCanvas &canvas,
                                           eOutput outputType,
                                           eSelectionStates selectionState)
{
    // The pen belongs to the canvas, so its colour is put back for whatever is drawn next.
    const TColor former = canvas.pen().Color;
    canvas.pen().Color = selectionState == ssPrimary ? clRed : clMaroon;
    drawOutline(canvas, inflateRect(fObjectRect, 5, 5));
    canvas.pen().Color = former;
}

bool TScreenObject::performDblClick(bool readOnly)
{
    return true;
}

void TScreenObject::move(eDirections direction, int count)
{
    // Multiplying before the integer division keeps the fraction: at 96 units a count of 3 gives
    // 28, where three single steps give 27.
    const int step = count * separationUnits() / 10;
    TPoint delta;
    switch (direction) {
    case dLeft:
        delta = {-step, 0};
        break;
    case dRight:
        delta = {step, 0};
        break;
    case dUp:
        delta = {0, -step};
        break;
    case dDown:
        delta = {0, step};
        break;
    case dNone:
        return;
    }
    fObjectRect = offsetRect(fObjectRect, delta.X, delta.Y);
    fObjectPosition = fObjectPosition + delta;
}

bool TScreenObject::getIsVisible() const
{
    return fVisible;
}

TRect TScreenObject::calculatedPosition() const
{
    const int units = separationUnits();
    return {fObjectPosition.X,
            fObjectPosition.Y,
            fObjectPosition.X + units / 5,
            fObjectPosition.Y + units / 20};
}

bool TScreenObject::mouseIsOver(const TPoint &position) const
{
    return ptInRect(fObjectRect, position);
}

bool TScreenObject::isInRect(const TRect &r) const
{
    // For an all-zero rectangle and an r around the point (0, 0), the overlap is all zero too and
    // would pass both edge tests, hence the last check.
    const TRect common{std::max(r.Left, fObjectRect.Left),
                       std::max(r.Top, fObjectRect.Top),
                       std::min(r.Right, fObjectRect.Right),
                       std::min(r.Bottom, fObjectRect.Bottom)};
    // Touching edges count as meeting; the all-zero rectangle is an object that
    // has not been drawn yet.
    return common.Left <= common.Right && common.Top <= common.Bottom && !common.isZero();
}

// ---- TSelectedList ----

TSelectedList::TSelectedList()
    : TObjectList<TScreenObject>(false)
{}

void TSelectedList::Clear()
{
    // Objects are deselected while the list can still reach them, so they must still exist here;
    // null entries are skipped.
    for (TScreenObject *object : *this)
        if (object != nullptr)
            object->setIsSelected(notSelected);
    TObjectList<TScreenObject>::Clear();
}
