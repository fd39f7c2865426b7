/*
 * Draws the lines of a pedigree, keeps a hit rectangle for the selectable ones and limits how far
 * they can be dragged. Draw is the entry for painting: it writes the labels first, then chooses
 * between dashes, the crossings list, an arc and a straight stroke, and puts the pen colour back.
 * Drawing and measuring the labels both go through forEachLabel with different callbacks, so the
 * two agree on where each text stands. Arc painting and arc hit testing share quarterArc in the
 * same way. A drag runs startMove, hasMoved as often as needed, then endMove, with fPrevDelta
 * carrying the accepted offset between them.
 */
#include "model/uLines.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uRelationships.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr TColor kLightLineColour = 12632256; // silver
const QString kLabelFace = QStringLiteral("Tahoma");

int symRadius()
{
    return settings().symRadius();
}

int separationUnits()
{
    return settings().SeparationUnits();
}

int relLineWidth()
{
    return settings().relLineWidth();
}

bool showing(eDrawingControls control)
{
    return settings().DrawingControls().contains(control);
}

// The 20 by 20 hit square centred on a point.
TRect squareAround(const TPoint &p)
{
    return {p.X - 10, p.Y - 10, p.X + 10, p.Y + 10};
}

// A quarter ellipse joining two ends at different heights: its centre, radii and
// the two radial points in counter-clockwise order. An arc below leaves the upper
// end going down and meets the lower end horizontally (centre at the upper height,
// above the lower end); an arc above rises from the lower end and meets the upper
// end horizontally (centre at the lower height, below the upper end).
struct TQuarterArc
{
    TPoint centre;
    int rx = 0;
    int ry = 0;
    TPoint from;
    TPoint to;
};

// Below, from (0,0) to (30,40): the centre is (30,0), the radii are 30 and 40, and the sweep goes
// from the left end (0,0) to the bottom (30,40). Ends at one height would give ry = 0, so callers
// treat that case themselves first.
TQuarterArc quarterArc(const TPoint &start, const TPoint &finish, bool above)
{
    const TPoint &upper = start.Y < finish.Y ? start : finish;
    const TPoint &lower = start.Y < finish.Y ? finish : start;
    TQuarterArc q;
    q.rx = std::abs(finish.X - start.X);
    q.ry = std::abs(finish.Y - start.Y);
    if (above) {
        q.centre = {upper.X, lower.Y};
        // The upper end is the top of the ellipse; the lower end lies at the
        // centre's height, left or right of it.
        const bool lowerIsLeft = lower.X < q.centre.X;
        q.from = lowerIsLeft ? upper : lower;
        q.to = lowerIsLeft ? lower : upper;
    } else {
        q.centre = {lower.X, upper.Y};
        // The lower end is the bottom of the ellipse; the upper end lies at the
        // centre's height, left or right of it.
        const bool upperIsLeft = upper.X < q.centre.X;
        q.from = upperIsLeft ? upper : lower;
        q.to = upperIsLeft ? lower : upper;
    }
    return q;
}

} // namespace

TLine::TLine() = default;

TLine::~TLine() = default;

void TLine::setX0(int value)
{
    fStart.X = value;
    updateSelectionRect();
}

void TLine::setY0(int value)
{
    fStart.Y = value;
    updateSelectionRect();
}

void TLine::setX1(int value)
{
    fFinish.X = value;
    updateSelectionRect();
}

void TLine::setY1(int value)
{
    fFinish.Y = value;
    updateSelectionRect();
}

// The limits are absolute coordinates, not offsets: hasMoved compares them with the drag's origin
// plus the offset. Setting them does not move the line.
void TLine::setLimits(int left, int right, int top, int bottom)
{
    fLeft = left;
    fRight = right;
    fTop = top;
    fBottom = bottom;
}

TPoint TLine::arcMidPoint() const
{
    return arcPointAt((fStart.X + fFinish.X) / 2);
}

TPoint TLine::arcPointAt(int x) const
{
    const bool above = fLineSlope == lsArcAbove;
    if (fStart.Y == fFinish.Y) {
        // The half ellipse over the chord, b high, a the half width.
        const int b = symRadius() * 2 / 10;
        const int mx = (fStart.X + fFinish.X) / 2;
        int dy = b;
        // The middle takes the full height without dividing, so even a chord of no width yields a
        // point there, and the rounding of mx on an odd width costs no height.
        if (x != mx) {
            const double a = (fFinish.X - fStart.X) / 2.0;
            if (a == 0)
                return fFinish;
            const double t = (x - mx) / a;
            const double radicand = 1.0 - t * t;
            // An x beyond the chord makes the radicand negative. The negated test would also turn
            // away a NaN, which a plain "less than zero" lets through.
            if (!(radicand >= 0))
                return fFinish;
            dy = int(std::trunc(std::sqrt(radicand) * b));
        }
        return {x, above ? fStart.Y - dy : fStart.Y + dy};
    }
    const TQuarterArc q = quarterArc(fStart, fFinish, above);
    if (q.rx == 0)
        return fFinish;
    const double dx = double(x - q.centre.X) / q.rx;
    const double radicand = 1.0 - dx * dx;
    if (!(radicand >= 0))
        return fFinish;
    // For the arc below from (0,0) to (30,40), x = 15 gives dx = -0.5 and dy = trunc(34.64) = 34,
    // hence the point (15,34).
    const int dy = int(std::trunc(std::sqrt(radicand) * q.ry));
    return {x, above ? q.centre.Y - dy : q.centre.Y + dy};
}

// Runs on each write of an end point. While isSelectable is false the rectangle keeps its former
// value, so the flag and the slope have to be set before the last end point is written.
void TLine::updateSelectionRect()
{
    if (!isSelectable)
        return;
    switch (fLineSlope) {
    case lsHorizontal:
        fObjectRect = {fStart.X,
                       std::min(fStart.Y, fFinish.Y) - 3,
                       fFinish.X,
                       std::max(fStart.Y, fFinish.Y) + 3};
        break;
    case lsVertical:
        fObjectRect = {fStart.X - 3, fStart.Y, fFinish.X + 3, fFinish.Y};
        break;
    case lsNeither:
        // A slanted line answers only near its middle; a rectangle spanning both ends would also
        // catch clicks far away from the stroke.
        fObjectRect = squareAround({(fStart.X + fFinish.X) / 2, (fStart.Y + fFinish.Y) / 2});
        break;
    case lsArcAbove:
    case lsArcBelow:
        fObjectRect = squareAround(arcMidPoint());
        break;
    }
}

void TLine::Draw(TCanvas &canvas, eOutput, bool prelim)
{
    // This compares the whole set: laNoParentInfo combined with another attribute goes through the
    // ordinary drawing below.
    if (fLineAttributes == TLineAttributes{laNoParentInfo}) {
        drawNoParentMark(canvas);
        return;
    }
    const TColor formerPenColour = canvas.pen().Color;

    const bool showKinship = fKinship != 0 && showing(dcShowKinship);
    const bool showName = !fLineName.isEmpty() && showing(dcShowMarriageNames);
    const bool showComment = !fComment.isEmpty() && showing(dcShowRelComment);
    if (showKinship || showName || showComment)
        drawLabels(canvas);
    if (!fNoIssueReason.isEmpty())
        drawNoIssueReason(canvas);

    canvas.pen().Color = fLineAttributes.contains(laLight) ? kLightLineColour : fColour;

    // Tested before the crossing check, so a dotted or possible line never reaches the crossings
    // list, and it is drawn in the preliminary pass too.
    if (fLineAttributes.contains(laDotted) || fLineAttributes.contains(laPossible)) {
        drawDashed(canvas);
    } else {
        if (fCheckCrossing && fLineSlope == lsHorizontal) {
            // Nothing is stroked here, and prelim is not consulted, so the segment is handed over
            // in either pass.
            addCrossing({fStart.X, fStart.Y, fFinish.X, fFinish.Y}, fRelationshipID, fColour);
        } else if (fLineSlope == lsArcAbove || fLineSlope == lsArcBelow) {
            drawArc(canvas);
        } else if (!prelim) {
            canvas.moveTo(fStart);
            canvas.lineTo(fFinish);
        }
        if (!prelim && fLineAttributes.contains(laTwinQuery))
            drawTwinQuery(canvas);
    }
    canvas.pen().Color = formerPenColour;
}

void TLine::drawNoParentMark(TCanvas &canvas)
{
    canvas.font().Name = kLabelFace;
    canvas.font().Height = symRadius() * 2 / 15;
    const int formerMode = canvas.setBkMode(bkTransparent);
    // Placed by its extent from the top left, so any alignment in force is put aside.
    const unsigned formerAlign = canvas.setTextAlign(taLeft | taTop);
    const QString mark = QStringLiteral("?");
    const TSize size = canvas.textExtent(mark);
    // Centred across the start point, with the lower edge of the mark resting on it.
    canvas.textOut(fStart.X - size.cx / 2, fStart.Y - size.cy, mark);
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerMode);
}

// Texts stack upwards in the order kinship, name, comment. With an anchor at y 97, a font height
// of 8 and a comment 10 high, their lower edges are at 97, 86 and 76. A text that is not shown
// makes no call to write. The label face and height stay set on the canvas afterwards, so a caller
// that needs the old font must save it.
void TLine::forEachLabel(TCanvas &canvas,
                         const std::function<void(int x, int y, const QString &text)> &write) const
{
    canvas.font().Name = kLabelFace;
    canvas.font().Height = symRadius() * 2 / 15;
    const int mx = labelAnchor().X;
    int my = labelAnchor().Y;
    if (fKinship != 0 && showing(dcShowKinship)) {
        write(mx, my, QString::asprintf("%7.5f", fKinship));
        // The absolute value keeps the step upwards whichever sign the font height has.
        my -= std::abs(canvas.font().Height) + 3;
    }
    if (!fLineName.isEmpty() && showing(dcShowMarriageNames))
        write(mx, my, fLineName);
    my -= canvas.textExtent(fComment).cy;
    if (!fComment.isEmpty() && showing(dcShowRelComment))
        write(mx, my, fComment);
}

void TLine::drawLabels(TCanvas &canvas)
{
    const int formerMode = canvas.setBkMode(bkTransparent);
    // Bottom alignment makes y the lower edge of a text, as forEachLabel assumes. labelBox repeats
    // this choice of left or centre in its own arithmetic, so the two must change together.
    const unsigned formerAlign =
        canvas.setTextAlign((fHasLabelAnchor && fLabelFromLeft ? taLeft : taCenter) | taBottom);
    const int formerOrientation = canvas.font().Orientation;
    // Arcs are turned too, by the slope of their chord. The last test keeps the division below
    // from meeting a zero width.
    if (fLineSlope != lsVertical && fLineSlope != lsHorizontal && fFinish.X != fStart.X) {
        // Along the line: with y growing downwards a line falling to the right
        // has a positive angle, and the text turns clockwise by as much.
        const double degrees = std::atan(double(fFinish.Y - fStart.Y) / (fFinish.X - fStart.X))
                               * 180.0 / std::numbers::pi;
        // Orientation counts tenths of a degree, counter-clockwise. A line from (0,0) to (100,50)
        // falls at 26.57 degrees, which is cut to 26 and gives -260.
        canvas.font().Orientation = -10 * int(std::trunc(degrees));
    }
    forEachLabel(canvas,
                 [&canvas](int x, int y, const QString &text) { canvas.textOut(x, y, text); });
    canvas.font().Orientation = formerOrientation;
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerMode);
}

TRect TLine::labelBox(TCanvas &canvas) const
{
    // Measuring switches the canvas to the label font, so the caller's font is kept here and put
    // back before returning.
    const TFont former = canvas.font();
    TRect box;
    // Marks whether box holds a text yet; the first one replaces the starting box instead of being
    // joined with it.
    bool any = false;
    forEachLabel(canvas, [&](int x, int y, const QString &text) {
        const TSize size = canvas.textExtent(text);
        const int left = fHasLabelAnchor && fLabelFromLeft ? x : x - size.cx / 2;
        const TRect one{left, y - size.cy, left + size.cx, y};
        box = any ? TRect{std::min(box.Left, one.Left),
                          std::min(box.Top, one.Top),
                          std::max(box.Right, one.Right),
                          std::max(box.Bottom, one.Bottom)}
                  : one;
        any = true;
    });
    canvas.font() = former;
    return box;
}

// The text hangs from the middle of the line, whereas the labels stand above it, so the two keep
// to opposite sides of a level line.
void TLine::drawNoIssueReason(TCanvas &canvas)
{
    const int formerMode = canvas.setBkMode(bkTransparent);
    const unsigned formerAlign = canvas.setTextAlign(taCenter | taTop);
    canvas.font().Height = symRadius() / 8;
    canvas.textOut((fStart.X + fFinish.X) / 2, (fStart.Y + fFinish.Y) / 2, fNoIssueReason);
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerMode);
}

void TLine::drawDashed(TCanvas &canvas)
{
    // Every dash in the line's own colour, a light one too.
    canvas.pen().Color = fColour;
    // Length of a dash and of a gap: with a line width of 2 it is 4 for dotted and 2 for possible,
    // and dotted wins if both are set. It must be at least 1, since the loops below advance by it
    // and would not end at zero.
    const int d =
        std::max(1, fLineAttributes.contains(laDotted) ? 2 * relLineWidth() : relLineWidth());
    // Dashes run from the left end, or from the upper end of a vertical line,
    // whichever way round the ends were given.
    const bool swap = fStart.X > fFinish.X || (fStart.X == fFinish.X && fStart.Y > fFinish.Y);
    const TPoint from = swap ? fFinish : fStart;
    const TPoint to = swap ? fStart : fFinish;

    if (from.X == to.X) {
        // The wide counter keeps the step past the end from overflowing. With d = 4, a line from 0
        // to 18 gets the dashes 0-4, 8-12 and 16-18, the last one cut at the end.
        for (long long y = from.Y; y < to.Y; y += 2LL * d) {
            canvas.moveTo(from.X, int(y));
            canvas.lineTo(from.X, int(std::min<long long>(y + d, to.Y)));
        }
        return;
    }
    if (from.Y == to.Y) {
        for (long long x = from.X; x < to.X; x += 2LL * d) {
            canvas.moveTo(int(x), from.Y);
            canvas.lineTo(int(std::min<long long>(x + d, to.X)), from.Y);
        }
        return;
    }
    const double m = double(to.Y - from.Y) / (to.X - from.X);
    // Horizontal share of one dash, so that its length along the slope is d. With d = 5 and m =
    // 0.75, q is 4 and the rise is 3.
    const double q = d / std::sqrt(1.0 + m * m);
    TPoint previous = from;
    // Each point is computed afresh from k, so truncation does not add up along the line. Odd
    // steps are dashes and even ones gaps. The loop ends because the swap above leaves from.X
    // smaller than to.X.
    for (long long k = 1;; ++k) {
        TPoint p{from.X + int(std::trunc(double(k) * q)),
                 from.Y + int(std::trunc(double(k) * m * q))};
        const bool last = p.X >= to.X;
        if (last)
            p = to;
        if (k % 2 == 1) {
            canvas.moveTo(previous);
            canvas.lineTo(p);
        }
        if (last)
            break;
        previous = p;
    }
}

void TLine::drawArc(TCanvas &canvas)
{
    const bool above = fLineSlope == lsArcAbove;
    if (fStart.Y == fFinish.Y) {
        // Half an ellipse over (or under) the chord, counter-clockwise from the
        // right end for the upper half and from the left end for the lower one.
        const int a = symRadius() * 2 / 10;
        const TPoint &left = fStart.X <= fFinish.X ? fStart : fFinish;
        const TPoint &right = fStart.X <= fFinish.X ? fFinish : fStart;
        const TPoint &from = above ? right : left;
        const TPoint &to = above ? left : right;
        canvas.arc(left.X, left.Y - a, right.X, right.Y + a, from.X, from.Y, to.X, to.Y);
        return;
    }
    const TQuarterArc q = quarterArc(fStart, fFinish, above);
    canvas.arc(q.centre.X - q.rx,
               q.centre.Y - q.ry,
               q.centre.X + q.rx,
               q.centre.Y + q.ry,
               q.from.X,
               q.from.Y,
               q.to.X,
               q.to.Y);
}

void TLine::drawTwinQuery(TCanvas &canvas)
{
    const int formerMode = canvas.setBkMode(bkTransparent);
    const unsigned formerAlign = canvas.setTextAlign(taCenter | taTop);
    const int formerHeight = canvas.font().Height;
    canvas.font().Height = separationUnits() * 4 / 30;
    const int h = canvas.font().Height;
    canvas.textOut(fStart.X, fStart.Y + h / 3, QStringLiteral("?"));
    canvas.font().Height = formerHeight;
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerMode);
}

// Clearing the accepted offset lets a drag that ends without a single hasMoved leave the line
// where it was.
void TLine::startMove(TCanvas &canvas)
{
    TScreenObject::startMove(canvas);
    fOriginalX = fStart.X;
    fOriginalY = fFinish.Y;
    fPrevDelta = {0, 0};
}

// delta is changed in place, so the caller and the base class both see the limited offset. With a
// right limit of 200 and an origin of 180, a delta.X of 50 becomes 20.
void TLine::hasMoved(TCanvas &canvas, TPoint &delta)
{
    switch (fLineRelationshipType) {
    case rlDescent:
        delta.Y = 0;
        if (fOriginalX + delta.X > fRight)
            delta.X = fRight - fOriginalX;
        else if (fOriginalX + delta.X < fLeft)
            delta.X = fLeft - fOriginalX;
        break;
    case rlSib:
        delta.X = 0;
        if (fOriginalY + delta.Y > fBottom)
            delta.Y = fPrevDelta.Y;
        else if (fOriginalY + delta.Y < fTop)
            delta.Y = fTop - fOriginalY;
        break;
    default:
        break;
    }
    fPrevDelta = delta;
    TScreenObject::hasMoved(canvas, delta);
}

// The end points follow the offset hasMoved accepted; the delta passed in goes only to the base
// class. Both ends get the same coordinate, which keeps a descent line upright and a sibship line
// level.
void TLine::endMove(TCanvas &canvas, const TPoint &delta)
{
    switch (fLineRelationshipType) {
    case rlDescent:
        fStart.X = fOriginalX + fPrevDelta.X;
        fFinish.X = fStart.X;
        break;
    case rlSib:
        fStart.Y = fOriginalY + fPrevDelta.Y;
        fFinish.Y = fStart.Y;
        break;
    default:
        break;
    }
    TScreenObject::endMove(canvas, delta);
}
