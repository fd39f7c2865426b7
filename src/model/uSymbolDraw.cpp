// Drawing one individual: the shape for its sex or life state, the fill for its diagnoses, its
// marks, adoption brackets, state texts and strokes, the donor letter, the markers and the
// no-issue bar.

#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uFillPatterns.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uSymbolTypes.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The outline of a symbol. It follows the sex alone and is worked out once in each Draw, so the
// fills, bars and crosses that switch on it agree with one another.
enum class TShape { circle, square, diamond };

// The platform's text-alignment values the symbol texts use.
constexpr unsigned kCentreBottom = taCenter | taBottom; // 14
constexpr unsigned kCentreTop = taCenter | taTop;       // 6
constexpr unsigned kBottomLeft = taLeft | taBottom;     // 8
constexpr unsigned kBaselineLeft = taLeft | taBaseline; // 24

// The sector table covers up to this many diagnoses; further ones are not drawn.
constexpr int kMaxSectors = 6;

// Every sex other than female and male gets the diamond, so a further value of eSexes would be
// drawn without a case of its own.
TShape shapeOf(eSexes sex)
{
    switch (sex) {
    case female:
        return TShape::circle;
    case male:
        return TShape::square;
    default:
        return TShape::diamond;
    }
}

// The comparisons are strict, so rectangles that only touch do not overlap: a symbol whose Right
// is 100 lies outside a clip whose Left is 100. Draw uses this to skip symbols that are out of
// view.
bool overlaps(const TRect &a, const TRect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

void stroke(TCanvas &canvas, int x1, int y1, int x2, int y2)
{
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
}

void setSolidBrush(TCanvas &canvas, TColor colour)
{
    canvas.brush().Color = colour;
    canvas.brush().Style = bsSolid;
}

// The corners and measures of a symbol's rectangle.
struct TBox
{
    // The halves are whole-number divisions. A rectangle from 70 to 130 has cx 100 and w 60; one
    // from 70 to 131 still has cx 100, so its right half is one pixel wider.
    explicit TBox(const TRect &rect)
        : L(rect.Left)
        , T(rect.Top)
        , R(rect.Right)
        , B(rect.Bottom)
        , cx((rect.Left + rect.Right) / 2)
        , cy((rect.Top + rect.Bottom) / 2)
        , h(rect.Bottom - rect.Top)
        , w(rect.Right - rect.Left)
    {}
    TRect rect() const { return {L, T, R, B}; }
    TPoint centre() const { return {cx, cy}; }

    int L, T, R, B, cx, cy, h, w;
};

// What every step of one symbol's drawing shares.
struct TSymbolDrawing
{
    const TSymbol &symbol;
    TCanvas &canvas;
    const TViewAttributes &settings;
    // Draw derives r from this as symRadius / 10, so 300 gives r = 30 and a circle or square 60
    // across. The sizes in the steps below are whole-number fractions of one or the other.
    int symRadius;
    int r;
    int lw;
    // Half the line width, rounded down: 3 gives 1 and 1 gives 0. Strokes and bars are shifted by
    // it to allow for the thickness of the outline.
    int lw2;
    int x;
    int y;
    TShape shape;

    // With symRadius 300 this is 90, then 45.
    int smallTextHeight() const { return (symRadius * 3 / 10) / 2; }
    // Reads the symbol's rectangle anew at each call, because drawDiamond replaces it. A TBox is a
    // copy, so one taken before that change keeps the old corners.
    TBox box() const { return TBox(symbol.objectRect()); }
};

/** Puts the fill of one diagnosis on the brush; the caller takes a pattern off afterwards. */
void setDiagnosisBrush(TSymbolDrawing &d, int index)
{
    // Both lookups may come back empty: no diagnosis at this index, or no disease for its ID.
    // Either way disease is null and the fill falls back to black, or to pattern 1 when the output
    // is not in colour.
    const TIndManifestation *diagnosis = d.symbol.getManifestation(index);
    const TManifestation *disease =
        diagnosis ? Manifestations().getManifestation(diagnosis->ID()) : nullptr;
    if (d.settings.OutputInColour()) {
        // A diagnosis whose disease is not in the key still shows as affected.
        setSolidBrush(d.canvas, disease ? disease->colour() : clBlack);
    } else {
        setSolidBrush(d.canvas, clBlack);
        d.canvas.brush().Bitmap = fillPattern(disease ? disease->pattern() : 1);
    }
}

void clearPattern(TCanvas &canvas)
{
    // An empty image takes the pattern off. Without this step the next solid fill would still
    // carry it, since setSolidBrush changes only the colour and the style.
    canvas.brush().Bitmap = QImage();
}

// ---- Sector geometry ----

struct TPieSector
{
    TPoint start;
    TPoint end;
};

/** Circle sector i of n (2 to 6), counter-clockwise from start to end. */
TPieSector circleSector(const TBox &b, int n, int i)
{
    // The points give directions from the centre, not places on the curve: the corners of the
    // rectangle lie outside the ellipse. The index is not checked, so i must be below n, and an n
    // outside 2 to 5 takes the six-sector table.
    const int h3 = b.h / 3;
    const int h4 = b.h / 4;
    const TPoint top{b.cx, b.T};
    const TPoint bottom{b.cx, b.B};
    const TPoint leftBottom{b.L, b.B};
    const TPoint rightBottom{b.R, b.B};
    switch (n) {
    case 2: {
        // Going counter-clockwise from the bottom to the top passes the right side, so diagnosis 0
        // fills the right half and diagnosis 1 the left. From three diagnoses on, sector 0 starts
        // at the top and runs to the left.
        const TPieSector table[] = {{bottom, top}, {top, bottom}};
        return table[i];
    }
    case 3: {
        const TPieSector table[] = {
            {top, leftBottom}, {leftBottom, rightBottom}, {rightBottom, top}};
        return table[i];
    }
    case 4: {
        const TPoint left{b.L, b.cy};
        const TPoint right{b.R, b.cy};
        const TPieSector table[] = {{top, left}, {left, bottom}, {bottom, right}, {right, top}};
        return table[i];
    }
    case 5: {
        // The side points lie a third of the way down: with T = 0 and h = 60 they are at y = 20,
        // above the centre at 30. The middle one of the five sectors spans the whole bottom, from
        // corner to corner.
        const TPoint left{b.L, b.T + h3};
        const TPoint right{b.R, b.T + h3};
        const TPieSector table[] = {{top, left},
                                    {left, leftBottom},
                                    {leftBottom, rightBottom},
                                    {rightBottom, right},
                                    {right, top}};
        return table[i];
    }
    default: {
        // With T = 0 and h = 60 the side points are at y = 15 and y = 45. One sector lies between
        // them on each side, and the other four meet in pairs at the top and the bottom.
        const TPoint leftUpper{b.L, b.T + h4};
        const TPoint leftLower{b.L, b.B - h4};
        const TPoint rightUpper{b.R, b.T + h4};
        const TPoint rightLower{b.R, b.B - h4};
        const TPieSector table[] = {{top, leftUpper},
                                    {leftUpper, leftLower},
                                    {leftLower, bottom},
                                    {bottom, rightLower},
                                    {rightLower, rightUpper},
                                    {rightUpper, top}};
        return table[i];
    }
    }
}

/** Square sector i of n (3 to 6): the polygon through its points. */
std::vector<TPoint> squareSector(const TBox &b, int n, int i)
{
    // Every sector has the centre C as a corner and its other points on the outline, so the
    // sectors of one n cover the square without gaps. One or two diagnoses do not come here:
    // drawSquare draws those as rectangles.
    const int h3 = b.h / 3;
    const int w4 = b.w / 4;
    const TPoint C = b.centre();
    switch (n) {
    case 3: {
        const std::vector<TPoint> table[] = {
            {{b.L, b.T}, {b.R, b.T}, C},
            {{b.R, b.T}, {b.R, b.B}, {b.cx, b.B}, C},
            {{b.L, b.T}, {b.L, b.B}, {b.cx, b.B}, C},
        };
        return table[i];
    }
    case 4: {
        // The order is upper right, lower right, lower left, upper left, which is clockwise, while
        // the circle's four sectors run counter-clockwise from the top.
        const std::vector<TPoint> table[] = {
            {{b.cx, b.T}, {b.R, b.T}, {b.R, b.cy}, C},
            {C, {b.R, b.cy}, {b.R, b.B}, {b.cx, b.B}},
            {{b.L, b.cy}, C, {b.cx, b.B}, {b.L, b.B}},
            {{b.L, b.T}, {b.cx, b.T}, C, {b.L, b.cy}},
        };
        return table[i];
    }
    case 5: {
        // In a box from 0 to 60, h3 is 20 and w4 is 15: the sides are cut at y = 20 and the bottom
        // at x = 15 and x = 45. The sectors run clockwise from the middle of the top.
        const std::vector<TPoint> table[] = {
            {{b.cx, b.T}, {b.R, b.T}, {b.R, b.T + h3}, C},
            {C, {b.R, b.T + h3}, {b.R, b.B}, {b.R - w4, b.B}},
            {C, {b.R - w4, b.B}, {b.L + w4, b.B}},
            {C, {b.L + w4, b.B}, {b.L, b.B}, {b.L, b.T + h3}},
            {C, {b.L, b.T + h3}, {b.L, b.T}, {b.cx, b.T}},
        };
        return table[i];
    }
    default: {
        const std::vector<TPoint> table[] = {
            {{b.cx, b.T}, {b.R, b.T}, {b.R, b.T + h3}, C},
            {{b.cx, b.T}, {b.L, b.T}, {b.L, b.T + h3}, C},
            {{b.R, b.T + h3}, {b.R, b.B}, C},
            {{b.R, b.B}, {b.cx, b.B}, C},
            {{b.cx, b.B}, {b.L, b.B}, C},
            {{b.L, b.T + h3}, {b.L, b.B}, C},
        };
        return table[i];
    }
    }
}

// ---- Shapes ----

void setAffectedOrWhiteBrush(TSymbolDrawing &d)
{
    // For circles and squares stAffected matters only without diagnoses; with one or more,
    // setDiagnosisBrush chooses the fill and this is not called.
    setSolidBrush(d.canvas, d.symbol.SymbolSet().contains(stAffected) ? clBlack : clWhite);
}

void drawCircle(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    canvas.pen().Color = clBlack;
    canvas.pen().Width = d.lw;
    const TBox b = d.box();
    const int n = d.symbol.numManifestations();
    if (n == 0) {
        setAffectedOrWhiteBrush(d);
        canvas.ellipse(b.rect());
        return;
    }
    // More diagnoses than the table covers: the first six keep the six-sector geometry.
    const int sectors = std::min(n, kMaxSectors);
    for (int i = 0; i < sectors; ++i) {
        setDiagnosisBrush(d, i);
        // One diagnosis fills the whole ellipse. It must not reach circleSector, which would treat
        // n = 1 as six sectors.
        if (sectors == 1) {
            canvas.ellipse(b.rect());
        } else {
            const TPieSector s = circleSector(b, sectors, i);
            canvas.pie(b.L, b.T, b.R, b.B, s.start.X, s.start.Y, s.end.X, s.end.Y);
        }
        clearPattern(canvas);
    }
}

void drawSquare(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    canvas.pen().Color = clBlack;
    const TBox b = d.box();
    const int n = d.symbol.numManifestations();
    if (n == 0) {
        canvas.pen().Width = d.lw;
        setAffectedOrWhiteBrush(d);
        canvas.rectangle(b.rect());
        return;
    }
    // Each sector draws its own outline, so the pen is thin while the square is divided. The width
    // goes back to lw after the loop, because the marks and strokes that follow use the same pen.
    canvas.pen().Width = 1;
    const int sectors = std::min(n, kMaxSectors);
    for (int i = 0; i < sectors; ++i) {
        setDiagnosisBrush(d, i);
        if (sectors == 1)
            canvas.rectangle(b.rect());
        else if (sectors == 2)
            canvas.rectangle(i == 0 ? TRect{b.L, b.T, b.cx, b.B} : TRect{b.cx, b.T, b.R, b.B});
        else
            canvas.polygon(squareSector(b, sectors, i));
        clearPattern(canvas);
    }
    canvas.pen().Width = d.lw;
}

void drawDiamond(TSymbolDrawing &d, TSymbol &symbol)
{
    TCanvas &canvas = d.canvas;
    // A diamond is measured by symRadius / 7 instead of r: 300 gives 42 against 30.
    const int s = d.symRadius / 7;
    const int x = d.x;
    const int y = d.y;
    // Must come before d.box() is read. With s = 42 the rectangle now reaches 41 to each side of
    // the centre, and the brackets and marks drawn later take their places from it.
    symbol.setObjectRect({x - s + 1, y - s + 1, x + s - 1, y + s - 1});
    canvas.pen().Color = clBlack;
    const TBox b = d.box();
    canvas.polygon({{b.L, b.cy}, {b.cx, b.T}, {b.R - d.lw2, b.cy}, {b.cx, b.B}});
    const int n = d.symbol.numManifestations();
    if (n == 1) {
        setDiagnosisBrush(d, 0);
        canvas.polygon({{x - s, y}, {x, y - s}, {x + s, y}, {x, y + s}});
        clearPattern(canvas);
    } else if (n >= 2) {
        // Three or more diagnoses show the first two.
        setDiagnosisBrush(d, 0);
        canvas.polygon({{x - s, y}, {x, y - s}, {x + s, y}});
        clearPattern(canvas);
        setDiagnosisBrush(d, 1);
        canvas.polygon({{x - s, y}, {x + s, y}, {x, y + s}});
        clearPattern(canvas);
    }
}

void drawShape(TSymbolDrawing &d, TSymbol &symbol)
{
    // The user's symbols are tried first unless the setting is -1, and a false result falls
    // through to the built-in shape. When one is drawn, the diagnosis fills below are skipped and
    // a diamond's rectangle keeps the size that Draw gave it.
    if (d.settings.SymbolsToUse() != -1
        && drawUserSymbol(d.canvas, symbol.objectRect(), symbol.sex(), d.settings.SymbolsToUse()))
        return;
    switch (d.shape) {
    case TShape::circle:
        drawCircle(d);
        break;
    case TShape::square:
        drawSquare(d);
        break;
    case TShape::diamond:
        drawDiamond(d, symbol);
        break;
    }
}

// ---- Adoption brackets ----

void drawAdoptionBrackets(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    const TBox b = d.box();
    // With symRadius 300, a is 15: each bracket stands 15 outside the box, and its arms run from
    // there to 15 inside the box's side, 15 above the top and 15 below the bottom.
    const int a = d.symRadius / 20;
    canvas.polyline(
        {{b.L + a, b.T - a}, {b.L - a, b.T - a}, {b.L - a, b.B + a}, {b.L + a, b.B + a}});
    canvas.polyline(
        {{b.R - a, b.T - a}, {b.R + a, b.T - a}, {b.R + a, b.B + a}, {b.R - a, b.B + a}});
    if (d.symbol.AdoptionStatus() == Possibly_Into_Family) {
        canvas.setBkMode(bkTransparent);
        canvas.font().Height = 3 * a;
        canvas.textOut(b.R + d.r, b.T, QStringLiteral("?"));
    }
}

// ---- Marks ----

void fillQuarter(TSymbolDrawing &d, eSymbolTypes quarter, TColor colour)
{
    // The default cases stand for qUL, so any other value passed in would fill the upper left. The
    // quarters are drawn with the current pen, which also outlines their edges through the centre.
    TCanvas &canvas = d.canvas;
    const TBox b = d.box();
    const TPoint C = b.centre();
    setSolidBrush(canvas, colour);
    switch (d.shape) {
    case TShape::square:
        switch (quarter) {
        case qUR:
            canvas.rectangle(b.cx, b.T, b.R, b.cy);
            break;
        case qLR:
            canvas.rectangle(b.cx, b.cy, b.R, b.B);
            break;
        case qLL:
            canvas.rectangle(b.L, b.cy, b.cx, b.B);
            break;
        default:
            canvas.rectangle(b.L, b.T, b.cx, b.cy);
            break;
        }
        break;
    case TShape::circle:
        switch (quarter) {
        case qUR:
            // The pie runs counter-clockwise from its first point to its second: from the right
            // (R, cy) to the top (cx, T) is the upper right quarter. With the two points swapped
            // it would fill the other three quarters.
            canvas.pie(b.L, b.T, b.R, b.B, b.R, b.cy, b.cx, b.T);
            break;
        case qLR:
            canvas.pie(b.L, b.T, b.R, b.B, b.cx, b.B, b.R, b.cy);
            break;
        case qLL:
            canvas.pie(b.L, b.T, b.R, b.B, b.L, b.cy, b.cx, b.B);
            break;
        default:
            canvas.pie(b.L, b.T, b.R, b.B, b.cx, b.T, b.L, b.cy);
            break;
        }
        break;
    case TShape::diamond:
        switch (quarter) {
        case qUR:
            canvas.polygon({{b.cx, b.T}, {b.R, b.cy}, C});
            break;
        case qLR:
            canvas.polygon({C, {b.R, b.cy}, {b.cx, b.B}});
            break;
        case qLL:
            canvas.polygon({{b.L, b.cy}, C, {b.cx, b.B}});
            break;
        default:
            canvas.polygon({{b.L, b.cy}, {b.cx, b.T}, C});
            break;
        }
        break;
    }
}

/** A black vertical bar of half-width a down the middle of the shape. */
void drawBar(TSymbolDrawing &d, int a)
{
    TCanvas &canvas = d.canvas;
    const TBox b = d.box();
    // The whole brush is kept and put back at the end, so that the black of the bar does not reach
    // a mark drawn after it.
    const TBrush former = canvas.brush();
    setSolidBrush(canvas, clBlack);
    switch (d.shape) {
    case TShape::square:
        canvas.rectangle(b.cx - a, b.T, b.cx + a, b.B);
        break;
    case TShape::circle:
        canvas.rectangle(b.cx - a, b.T + d.lw2, b.cx + a, b.B);
        break;
    case TShape::diamond: {
        // The ends are pointed to follow the outline: a diamond's sides slope at 45 degrees, so at
        // a distance a from the middle the edge has dropped by a. With a = 8 the long sides begin
        // 8 below the top and stop 8 above the bottom.
        const int x = b.cx + d.lw2;
        canvas.polygon({{x, b.T},
                        {x + a, b.T + a},
                        {x + a, b.B - a},
                        {x, b.B},
                        {x - a, b.B - a},
                        {x - a, b.T + a}});
        break;
    }
    }
    canvas.brush() = former;
}

void drawX(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    const TBox b = d.box();
    const int r = d.r;
    switch (d.shape) {
    case TShape::square:
        stroke(canvas, b.L, b.T, b.R - d.lw2, b.B - d.lw2);
        stroke(canvas, b.L, b.B - d.lw2, b.R - d.lw2, b.T - d.lw2);
        break;
    case TShape::circle: {
        // The offset across and down that puts the ends of the strokes on the circle: for r = 30
        // it is 21.2, rounded to 21.
        const int v = int(std::nearbyint(r * std::sqrt(2.0) / 2));
        const int x = b.L + r;
        const int y = b.T + r;
        stroke(canvas, x - v, y - v, x + v, y + v);
        stroke(canvas, x - v, y + v, x + v, y - v);
        break;
    }
    case TShape::diamond:
        stroke(canvas, b.L + r / 2, b.T + r / 2, b.R - r / 2, b.B - r / 2);
        stroke(canvas, b.L + r / 2, b.B - r / 2, b.R - r / 2, b.T + r / 2);
        break;
    }
}

/** Writes text in black, centred on x with its bottom half its height below y. */
void centredText(TCanvas &canvas, int x, int y, const QString &text)
{
    // The black colour and the centred alignment stay on the canvas, so a caller that needs others
    // must set them afterwards. A text 40 high is placed with its bottom at y + 20, which centres
    // it on y.
    canvas.font().Color = clBlack;
    canvas.setTextAlign(kCentreBottom);
    const int th = canvas.textHeight(text);
    canvas.textOut(x, y + th / 2, text);
}

/** The mark text (or "N") and the age at the upper right. */
void drawTail(TSymbolDrawing &d, const QString &markText, int startX)
{
    TCanvas &canvas = d.canvas;
    const TBox b = d.box();
    // A negative startX means that no mark has moved the tail. For a box 60 wide and 60 high the
    // text then starts 40 right of L, with its baseline 7 above T.
    const int x = startX >= 0 ? startX : b.L + (b.w / 2) * 4 / 3;
    const int y = b.T - (b.h / 2) / 4;
    int ageX = x;
    if (!markText.isEmpty()) {
        // Set again here because a query mark drawn in the loop of drawMarks leaves the alignment
        // centred.
        canvas.setTextAlign(kBaselineLeft);
        canvas.textOut(x, y, markText);
        // Measured while the mark font is still set; the age's font goes on only afterwards. A
        // mark text 20 wide moves the age from x = 110 to x = 130.
        ageX += canvas.textWidth(markText);
    }
    if (d.settings.showAge() && d.settings.showAgeUpR()) {
        // An age code above 0 wins, and only without one is currentAge asked. If neither is above
        // 0 there is no age text, and a text that comes out as "0" is dropped as well.
        const int code = d.symbol.age();
        const int years = code > 0 ? 0 : d.symbol.currentAge();
        const QString age = code > 0    ? ageToText(code, canvas)
                            : years > 0 ? ageToText(years, canvas)
                                        : QString();
        if (!age.isEmpty() && age != QLatin1String("0")) {
            canvas.setFont(d.settings.textFont());
            canvas.setTextAlign(kBaselineLeft);
            canvas.textOut(ageX, y, age);
        }
    }
}

void drawMarks(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    const TSymbolSets marks = d.symbol.SymbolSet();
    const TColor formerBrushColour = canvas.brush().Color;
    const int formerBkMode = canvas.bkMode();
    canvas.setBkMode(bkTransparent);

    QString markText;
    // Stays -1 unless a mark above the symbol moves the tail to its own right end. If two such
    // marks are set, the later one in the enumeration decides.
    int startX = -1;
    // A normal symbol shows its N and, through drawTail, its age; other marks in the set are
    // ignored.
    if (marks.contains(mNormal)) {
        canvas.font().Height = d.smallTextHeight();
        centredText(canvas, d.x, d.y, QStringLiteral("N"));
    } else {
        // The coloured quarters go first, so that the marks drawn after them lie on top.
        for (eSymbolTypes quarter : {qUR, qLR, qLL, qUL})
            if (marks.contains(quarter))
                fillQuarter(d, quarter, d.settings.getQColour(quarter));

        // For symRadius 300 the height is 56. This bold font serves the query mark in the loop and
        // also the mark text, which drawTail writes after the loop.
        canvas.font().Height = d.symRadius * 3 / 16;
        canvas.font().Style |= fsBold;
        const TBox b = d.box();
        const int r = d.r;
        // Walking the enumeration fixes both the order of the letters in the mark text and which
        // mark covers which. A mark whose value lies outside clearSymbol to eFilledSymbol would
        // not be drawn.
        for (int m = clearSymbol; m <= eFilledSymbol; ++m) {
            const auto mark = eSymbolTypes(m);
            if (!marks.contains(mark))
                continue;
            switch (mark) {
            case ePlus:
                markText += QLatin1Char('+');
                break;
            case eMinus:
                // The true minus sign is used only when the font has it; the hyphen keeps the mark
                // readable in other fonts.
                markText +=
                    canvas.fontHasGlyph(U'\u2212') ? QString(QChar(0x2212)) : QStringLiteral("-");
                break;
            case eO:
                markText += QLatin1Char('O');
                break;
            case eV:
                markText += QLatin1Char('V');
                break;
            case eI:
                markText += QLatin1Char('I');
                break;
            case eQuestion:
                markText += QLatin1Char('?');
                break;
            case eHearsay:
                // With r = 30 and a line width of 2 the half-width is 1 + 7 = 8, a bar 16 wide.
                // The presymptomatic bar below has a half-width of 15 / 5 = 3 and so stays clearly
                // thinner.
                drawBar(d, d.lw2 + r / 4);
                break;
            case ePresymptomatic:
                drawBar(d, (r / 2) / 5);
                break;
            case eCarrier:
                setSolidBrush(canvas, clBlack);
                // With r = 30 the inset is 18 on each side, which leaves a dot 24 across in a box
                // of 60.
                canvas.ellipse(b.L + 3 * r / 5, b.T + 3 * r / 5, b.R - 3 * r / 5, b.B - 3 * r / 5);
                break;
            case eQuery:
                centredText(canvas, d.x, d.y, QStringLiteral("?"));
                break;
            case eSideBar: {
                // With r = 30 the outer end lies 15 left of and 15 above the box's corner. The
                // second stroke crosses that end at a right angle, reaching 15 to each side.
                const int x0 = b.L - 10 * r / 19;
                const int y0 = b.T - 10 * r / 19;
                stroke(canvas, b.L + r - 2, b.T + r - 2, x0, y0);
                stroke(canvas, x0 - r / 2, y0 + r / 2, x0 + r / 2, y0 - r / 2);
                break;
            }
            case eBarAbove:
                stroke(canvas, b.L + r / 2, b.T - r / 2, b.R - r / 2, b.T - r / 2);
                // The mark text and the age start at the right end of the bar, so that they do not
                // run across it.
                startX = b.R - r / 2;
                break;
            case eCross:
                stroke(canvas, b.L + d.lw2, b.T + r, b.R - d.lw2, b.T + r);
                stroke(canvas, b.L + r, b.T + d.lw2, b.L + r, b.B - d.lw2);
                break;
            case eX:
                drawX(d);
                break;
            case eCrossAbove:
                // With r = 30 the cross stands between 15 and 45 above the box and is as wide as
                // the box, so the tail starts at the box's right side.
                stroke(canvas, b.L, b.T - r / 2, b.R, b.T - r / 2 - r);
                stroke(canvas, b.R, b.T - r / 2, b.L, b.T - r / 2 - r);
                startX = b.R;
                break;
            case eHalfLeft:
                fillQuarter(d, qUL, clBlack);
                fillQuarter(d, qLL, clBlack);
                break;
            case eHalfRight:
                fillQuarter(d, qUR, clBlack);
                fillQuarter(d, qLR, clBlack);
                break;
            case eFilledSymbol:
                for (eSymbolTypes quarter : {qUR, qLR, qLL, qUL})
                    fillQuarter(d, quarter, clBlack);
                break;
            default:
                break;
            }
        }
    }
    // Also called for a normal symbol: its mark text is empty, but its age may still be written.
    drawTail(d, markText, startX);
    canvas.brush().Color = formerBrushColour;
    canvas.setBkMode(formerBkMode);
}

// ---- Life states ----

QString sexText(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("male");
    case female:
        return QStringLiteral("female");
    case sexAmbiguous:
        return QStringLiteral("sex ambiguous");
    default:
        return QStringLiteral("? sex");
    }
}

/** Miscarriage and termination: a triangle, with the sex written below. */
void drawPregnancyLoss(TSymbolDrawing &d, int fontHeight)
{
    TCanvas &canvas = d.canvas;
    const int x = d.x;
    const int y = d.y;
    const int r = d.r;
    if (d.symbol.numManifestations() > 0) {
        const TIndManifestation *first = d.symbol.getManifestation(0);
        const TManifestation *disease = Manifestations().getManifestation(first->ID());
        setSolidBrush(canvas, disease ? disease->colour() : clBlack);
    } else {
        // Without a diagnosis the triangle is hollow. Draw puts the former brush style back once
        // the symbol is done.
        canvas.brush().Style = bsClear;
    }
    // The triangle fills only the upper half of the symbol's square: with r = 30 its tip is 30
    // above y and its base lies on y. The sex is written below it, from y + 6.
    canvas.polygon({{x, y - r}, {x - r, y}, {x + r, y}});
    // With r = 30 the stroke runs from 30 right and 45 above the centre to 30 left and 25 below
    // it, so it sticks out of the triangle at both ends.
    if (d.symbol.IndState() == Termination)
        stroke(canvas, x + r, y - r - r / 2, x - r, y + r / 2 + r / 3);

    QString text = sexText(d.symbol.sex());
    // Three individuals give "male(3)". The counts -1 and -2 add nothing here, and
    // drawNumberRepresented is not called for this state.
    if (d.symbol.numIndsRepresented() > 1)
        text +=
            QLatin1Char('(') + QString::number(d.symbol.numIndsRepresented()) + QLatin1Char(')');
    const TColor formerColour = canvas.font().Color;
    const unsigned formerAlign = canvas.textAlign();
    const int formerBkMode = canvas.bkMode();
    canvas.setBkMode(bkTransparent);
    canvas.font().Height = fontHeight;
    canvas.font().Color = clMaroon;
    canvas.setTextAlign(kCentreTop);
    canvas.textOut(x, y + r / 5, text);
    canvas.font().Color = formerColour;
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerBkMode);
}

void drawBlastocyst(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    canvas.pen().Width = d.lw;
    canvas.pen().Color = clBlack;
    // The whole brush has to go back, pattern included: Draw restores only the colour and the
    // style, so the pattern would otherwise stay on the canvas.
    const TBrush former = canvas.brush();
    canvas.brush().Color = clBlack;
    canvas.brush().Style = bsSolid;
    canvas.brush().Bitmap = blastocystPattern();
    canvas.ellipse(d.symbol.objectRect());
    canvas.brush() = former;
}

/** The texts and strokes of the life state drawn over the shape. */
void drawStateMarks(TSymbolDrawing &d)
{
    TCanvas &canvas = d.canvas;
    const int x = d.x;
    const int y = d.y;
    const int r = d.r;
    // The strokes reach beyond the outline, further for a square because its corners lie further
    // out: with r = 30 it is 45 for a male and 37 for the others.
    const int half = d.symbol.sex() == male ? 3 * r / 2 : 5 * r / 4;
    switch (d.symbol.IndState()) {
    case NeonatalDeath:
    case Stillbirth:
        canvas.setBkMode(bkTransparent);
        canvas.font().Height = d.symRadius * 4 / 30;
        canvas.textOut(x + half,
                       y + r / 2,
                       d.symbol.IndState() == NeonatalDeath ? QStringLiteral("NND")
                                                            : QStringLiteral("SB"));
        break;
    case Pregnancy:
        canvas.font().Height = d.smallTextHeight();
        centredText(canvas, x, y, QStringLiteral("P"));
        break;
    case Deceased:
        stroke(canvas, x + half, y - half, x - half, y + half);
        break;
    case Suicide:
        stroke(canvas, x + half, y - half, x - half, y + half);
        stroke(canvas, x - half, y - half, x + half, y + half);
        break;
    default:
        break;
    }
}

/** "?" (-2), "n" (-1) or the number of individuals the symbol stands for, centred on it. */
void drawNumberRepresented(TSymbolDrawing &d)
{
    const int count = d.symbol.numIndsRepresented();
    if (count == 1)
        return;
    TCanvas &canvas = d.canvas;
    const QString text = count == -2   ? QStringLiteral("?")
                         : count == -1 ? QStringLiteral("n")
                                       : QString::number(count);
    const TColor formerColour = canvas.font().Color;
    const unsigned formerAlign = canvas.textAlign();
    const int formerBkMode = canvas.bkMode();
    canvas.setBkMode(bkTransparent);
    canvas.font().Color = clBlack;
    canvas.setTextAlign(kBottomLeft);
    // The alignment is left and bottom, so the centring is done by hand: a text 20 wide and 40
    // high starts at x - 10 with its bottom at y + 20.
    const TSize size = canvas.textExtent(text);
    canvas.textOut(d.x - size.cx / 2, d.y + size.cy / 2, text);
    canvas.font().Color = formerColour;
    canvas.setTextAlign(formerAlign);
    canvas.setBkMode(formerBkMode);
}

void drawDonorLetter(TSymbolDrawing &d)
{
    // The three donor kinds share "D", a surrogate who gives no ovum has "S", and everyone else
    // returns before the canvas is touched.
    QString letter;
    switch (d.symbol.SurrogateOrDonor()) {
    case sdSpermDonor:
    case sdOvumDonor:
    case sdSurrogateOvumDonor:
        letter = QStringLiteral("D");
        break;
    case sdSurrogate:
        letter = QStringLiteral("S");
        break;
    default:
        return;
    }
    d.canvas.setBkMode(bkTransparent);
    d.canvas.font().Height = d.smallTextHeight();
    centredText(d.canvas, d.x, d.y, letter);
}

void drawMarkers(TSymbolDrawing &d, TSymbol &symbol)
{
    QStringList *markerList = symbol.pedigreeMarkerList();
    TIndMarkers &markers = symbol.Markers();
    // Called in a pair with repairDisplay, also when there is no marker list and nothing is drawn
    // between them. An early return in between would leave out the second call.
    markers.prepareDisplay(d.canvas);
    if (markerList) {
        TPoint position{d.x, d.y + d.smallTextHeight()};
        markers.draw(d.canvas,
                     position,
                     *markerList,
                     symbol.isLeftMost(),
                     symbol.sex(),
                     d.settings.ChromosomeOrSet() == QLatin1String("0"));
    }
    markers.repairDisplay(d.canvas);
}

} // namespace

void TSymbol::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    const TViewAttributes &settings = ::settings();
    const int symRadius = settings.symRadius();
    const int r = symRadius / 10;
    const int x = pX();
    const int y = pY();
    // Set before the clip test, so the rectangle follows the symbol's position even when drawing
    // is skipped. It also undoes the larger rectangle that drawDiamond left at the last drawing. A
    // metafile is never clipped here.
    fObjectRect = {x - r, y - r, x + r, y + r};
    if (outputType != oMetafile && !overlaps(fObjectRect, canvas.clipRect()))
        return;

    // Taken only after the early return, so a skipped symbol has nothing to restore.
    const TFont formerFont = canvas.font();
    const TColor formerBrushColour = canvas.brush().Color;
    const TBrushStyle formerBrushStyle = canvas.brush().Style;
    const int lw = settings.symLineWidth();
    canvas.pen().Width = lw;

    TScreenObject::Draw(canvas, outputType, prelim);

    // The values are matched to the fields by position. Most are plain ints, so a field added or
    // moved in TSymbolDrawing without the same change here could compile and still mix up the
    // sizes.
    TSymbolDrawing d{*this, canvas, settings, symRadius, r, lw, lw / 2, x, y, shapeOf(fSex)};
    switch (fIndState) {
    case Miscarriage:
    case Termination:
        drawPregnancyLoss(d, formerFont.Height);
        break;
    case LivedLessThan1Day:
        canvas.rectangle(x - r / 2, y - r, x + r / 2, y);
        break;
    case Blastocyst:
        drawBlastocyst(d);
        break;
    default:
        canvas.setBkMode(bkTransparent);
        // Has to come first: it settles the rectangle that the brackets and marks are placed by,
        // and its fill would cover them. The number of individuals goes on last, over everything
        // else.
        drawShape(d, *this);
        if (fAdoptionStatus != Not_Adopted)
            drawAdoptionBrackets(d);
        drawMarks(d);
        drawStateMarks(d);
        drawNumberRepresented(d);
        break;
    }

    // Outside the switch, so the donor letter and the markers are drawn for every life state, a
    // pregnancy loss included.
    drawDonorLetter(d);
    if (settings.ShowGeneticMarkers())
        drawMarkers(d, *this);

    canvas.brush().Style = formerBrushStyle;
    canvas.brush().Color = formerBrushColour;

    if (fNoIssue) {
        // Zero means that no text stands below the symbol. With y = 200, r = 30 and a line width
        // of 2 the value becomes 234, and the field keeps it.
        if (fLastStringY == 0)
            fLastStringY = y + r + 2 * lw;
        drawNoIssueBar(canvas, formerFont);
    }

    // The whole font goes back, not only its height: the mark and age fonts must not reach the
    // text items drawn next.
    canvas.setFont(formerFont);
}

void TSymbol::drawNoIssueBar(TCanvas &canvas, const TFont &drawingFont)
{
    const TViewAttributes &settings = ::settings();
    const int symRadius = settings.symRadius();
    const int r = symRadius / 10;
    const int x = pX();
    const int y = pY();
    // Below the symbol's texts, or right below the symbol when it has none (Draw keeps that).
    const int below = fLastStringY != 0 ? fLastStringY : y + r + 2 * settings.symLineWidth();
    const int penWidth = canvas.pen().Width;
    // The gap above the bars grows with the symbol but is at least 2: symRadius 300 gives 10, and
    // 30 would give only 1 without the limit.
    const int g = std::max(2, symRadius / 30);
    const int barY = below + g;
    const TColor formerPenColour = canvas.pen().Color;
    canvas.pen().Color = clSilver;
    // The silver stem joins the symbol to the bars. With y = 200, r = 30, a pen width of 2 and
    // below = 234 it runs from 232 to 244; the bars, in the former pen colour, lie at 244 and 248.
    stroke(canvas, x, y + r + penWidth, x, barY);
    canvas.pen().Color = formerPenColour;
    stroke(canvas, x - r, barY, x + r, barY);
    stroke(canvas, x - r, barY + 2 * penWidth, x + r, barY + 2 * penWidth);
    if (fNoIssueReason.isEmpty())
        return;
    // In one font and alignment whatever the marks and texts drawn before it left on the canvas,
    // so that it stands below the bars, centred, where the extent measures it.
    canvas.setFont(drawingFont);
    canvas.font().Height = symRadius * 3 / 16;
    canvas.font().Style |= fsBold;
    // setTextAlign hands back the alignment it replaces, which is restored at the end. The font is
    // not restored here; Draw does that after this call.
    const unsigned formerAlign = canvas.setTextAlign(taLeft | taTop);
    canvas.setBkMode(bkTransparent);
    const TSize size = canvas.textExtent(fNoIssueReason);
    // Centred by hand, since the alignment is left. With below = 234, a pen width of 2 and a text
    // 56 high, its top is at 234 + 4 + 28 = 266, clear of the lower bar at 248.
    canvas.textOut(x - size.cx / 2, below + 2 * penWidth + size.cy / 2, fNoIssueReason);
    canvas.setTextAlign(formerAlign);
}
