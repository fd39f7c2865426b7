#include "model/uProbands.h"

#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// The "P" stands centred on its place, below it, as the symbols' texts are written: always so,
// whatever the drawing wrote last, so that its place is known before it is drawn.
constexpr unsigned kLetterAlignment = taCenter | taTop;

struct TArrowCache
{
    TProbandArrow points{};
    int size = -1;
    int builds = 0;
};

TArrowCache &arrowCache()
{
    static TArrowCache cache;
    return cache;
}

TProbandArrow buildArrow(int s)
{
    const int q = s / 4;
    const int t = (3 * s) / 4;
    const int back = -6 * s;
    const int tail = back - (5 * s) / 2;
    return {{{-5 * s, 0},
             {back, s},
             {back + q, s - t},
             {tail, s - t},
             {tail, -s + t},
             {back + q, -s + t},
             {back, -s}}};
}

// The angle is added to the arcsine of each point, which ignores the sign of x: every point is
// turned as if it lay on the right, so the corners are turns of the right-hand arrow. The drawn
// arrows depend on that and on the truncation, so neither is replaced by atan2 or rounding.
TPoint turnPoint(const TPoint &p, double angle)
{
    const double x = p.X;
    const double y = p.Y;
    const double r = std::sqrt(x * x + y * y);
    const double phi = r == 0.0 ? 0.0 : std::asin(y / r);
    return {int(std::trunc(r * std::cos(angle + phi))), int(std::trunc(r * std::sin(angle + phi)))};
}

} // namespace

const TProbandArrow &probandArrow(int size)
{
    TArrowCache &cache = arrowCache();
    if (cache.size != size) {
        cache.points = buildArrow(size);
        cache.size = size;
        ++cache.builds;
    }
    return cache.points;
}

int probandArrowSize()
{
    return arrowCache().size;
}

int probandArrowBuilds()
{
    return arrowCache().builds;
}

void resetProbandArrow()
{
    arrowCache() = TArrowCache{};
}

TProbandArrow placeProbandArrow(const TProbandArrow &arrow, eProbandPos pos)
{
    using std::numbers::pi;
    double angle = 0;
    switch (pos) {
    case pLeft:
        return arrow;
    case pRight: {
        TProbandArrow mirrored = arrow;
        for (TPoint &p : mirrored)
            p.X = -p.X;
        return mirrored;
    }
    case pLLeft:
        angle = 3 * pi / 4;
        break;
    case pULeft:
        angle = -3 * pi / 4;
        break;
    case pURight:
        angle = -pi / 4;
        break;
    case pLRight:
        angle = pi / 4;
        break;
    }
    TProbandArrow turned;
    for (std::size_t i = 0; i < arrow.size(); ++i)
        turned[i] = turnPoint(arrow[i], angle);
    return turned;
}

TPoint probandLetterPosition(const TProbandArrow &placed, eProbandPos pos, int size)
{
    const TPoint &w3 = placed[3];
    const TPoint &w5 = placed[5];
    switch (pos) {
    case pLLeft:
        return {w3.X - size / 12, w3.Y - size / 12};
    case pLeft:
        return {w3.X, w3.Y + size / 4};
    case pULeft:
        return {w3.X - size, w3.Y + (3 * size) / 2};
    case pURight:
        return {w5.X + (3 * size) / 2, w5.Y};
    case pRight:
    case pLRight:
        break;
    }
    return {w3.X, w3.Y + size / 12};
}

TColor consultandLetterColour(TColor background)
{
    // A target that cannot be read back (printer, PDF, SVG) is taken as white paper.
    if (background == clNone)
        return clBlack;
    const bool light =
        redOf(background) >= 128 && greenOf(background) >= 128 && blueOf(background) >= 128;
    return light ? clBlack : clWhite;
}

TProband::TProband() = default;

TProband::~TProband() = default;

void TProband::Draw(TCanvas &canvas,
                    const std::vector<TRect> &texts,
                    const std::function<bool(const TRect &)> &crossed)
{
    if (fStatus == noProband || fSymbol == nullptr || !fSymbol->visible())
        return;
    if (settings().ConsultandC() && fStatus == consultand) {
        drawConsultandLetter(canvas);
        return;
    }

    const int s = settings().symRadius() / 20;
    const TProbandArrow &arrow = probandArrow(s);

    const TColor brushColour = canvas.brush().Color;
    const int penWidth = canvas.pen().Width;
    canvas.pen().Width = 1;
    canvas.brush().Color = clBlack;

    TProbandArrow placed = placeProbandArrow(arrow, fPos);
    const TPoint centre{fSymbol->pX(), fSymbol->pY()};
    for (TPoint &p : placed)
        p = p + centre;
    const TSize letter = fStatus == proband ? canvas.textExtent(QStringLiteral("P")) : TSize{};
    const eProbandPos drawnPos = keepClearOfTexts(placed, s, texts, crossed, letter.cx, letter.cy);
    canvas.polygon(std::vector<TPoint>(placed.begin(), placed.end()));

    canvas.brush().Color = brushColour;
    canvas.pen().Width = penWidth;

    if (fStatus == proband) {
        const int bkMode = canvas.setBkMode(bkTransparent);
        const unsigned align = canvas.setTextAlign(kLetterAlignment);
        const TPoint at = probandLetterPosition(placed, drawnPos, s);
        canvas.textOut(at.X, at.Y, QStringLiteral("P"));
        canvas.setTextAlign(align);
        canvas.setBkMode(bkMode);
    }
}

// The texts below the symbol are centred on it, as wide as its widest text, from its lower
// edge down to its last line. An arrow at a lower corner that reaches into them slides out
// along its own line, so that it still points at the symbol, until it stands beside them.
// A neighbour's texts at that corner are not passed so: the arrow would slide on below them,
// away from its own symbol, and point at the neighbour. It takes the other lower corner when
// that is clear, else an upper corner (nothing is written above a symbol), its own side first.
// A line through the arrow or its letter is passed by the same corners. At an upper corner a
// line through the letter (the sibship line over a child, a partner line routed over the row)
// sends the arrow to the other upper corner, else a lower one, its own side first, else out
// and up along its line.
eProbandPos TProband::keepClearOfTexts(TProbandArrow &placed,
                                       int size,
                                       const std::vector<TRect> &texts,
                                       const std::function<bool(const TRect &)> &crossed,
                                       int letterWidth,
                                       int letterHeight) const
{
    if (fPos == pLeft || fPos == pRight)
        return fPos;
    const auto isLower = [](eProbandPos pos) { return pos == pLLeft || pos == pLRight; };
    // The arrow with its letter, or the letter alone.
    const auto bounds = [size, letterWidth, letterHeight](
                            const TProbandArrow &arrow, eProbandPos pos, bool withArrow = true) {
        TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        if (withArrow)
            for (const TPoint &p : arrow) {
                r.Left = std::min(r.Left, p.X);
                r.Right = std::max(r.Right, p.X);
                r.Top = std::min(r.Top, p.Y);
                r.Bottom = std::max(r.Bottom, p.Y);
            }
        if (letterWidth > 0) {
            const TPoint at = probandLetterPosition(arrow, pos, size);
            r.Left = std::min(r.Left, at.X - letterWidth / 2);
            r.Right = std::max(r.Right, at.X - letterWidth / 2 + letterWidth);
            r.Top = std::min(r.Top, at.Y);
            r.Bottom = std::max(r.Bottom, at.Y + letterHeight);
        }
        return r;
    };
    // No text under the arrow or its letter, and no line through the letter. At a lower corner
    // no line through the arrow either; at an upper corner of a child the sibship line always
    // reaches the arrow's end, and the arrow keeps the corner it was given over it.
    const auto touches = [&](const TProbandArrow &arrow, eProbandPos pos, TPoint by) {
        const TRect whole = offsetRect(bounds(arrow, pos), by.X, by.Y);
        if (std::any_of(texts.begin(), texts.end(), [&whole](const TRect &text) {
                return whole.Left <= text.Right && text.Left <= whole.Right
                       && whole.Top <= text.Bottom && text.Top <= whole.Bottom;
            }))
            return true;
        if (!crossed)
            return false;
        if (isLower(pos))
            return crossed(whole);
        return letterWidth > 0 && crossed(offsetRect(bounds(arrow, pos, false), by.X, by.Y));
    };
    if (isLower(fPos))
        keepClearOfOwnTexts(placed, size, fPos);
    if (!touches(placed, fPos, {}))
        return fPos;
    const bool left = fPos == pLLeft || fPos == pULeft;
    const bool lower = isLower(fPos);
    const eProbandPos otherLower = left ? pLRight : pLLeft;
    const eProbandPos otherUpper = left ? pURight : pULeft;
    const eProbandPos ownUpper = left ? pULeft : pURight;
    const eProbandPos ownLower = left ? pLLeft : pLRight;
    const TPoint centre{fSymbol->pX(), fSymbol->pY()};
    const auto others = lower ? std::array{otherLower, ownUpper, otherUpper}
                              : std::array{otherUpper, ownLower, otherLower};
    for (const eProbandPos other : others) {
        TProbandArrow beside = placeProbandArrow(probandArrow(size), other);
        for (TPoint &p : beside)
            p = p + centre;
        if (isLower(other))
            keepClearOfOwnTexts(beside, size, other);
        if (!touches(beside, other, {})) {
            placed = beside;
            return other;
        }
    }
    // Something at every corner: out along the line past it, up to twice as far as the arrow is
    // long.
    const int dx = left ? -1 : 1;
    const int dy = lower ? 1 : -1;
    for (int by = 1; by <= 20 * size; ++by) {
        if (touches(placed, fPos, {dx * by, dy * by}))
            continue;
        for (TPoint &p : placed) {
            p.X += dx * by;
            p.Y += dy * by;
        }
        break;
    }
    return fPos;
}

void TProband::keepClearOfOwnTexts(TProbandArrow &placed, int size, eProbandPos pos) const
{
    if (fSymbol->strWidth() <= 0)
        return;
    const int centreX = fSymbol->pX();
    const int textsTop = fSymbol->pY() + settings().symRadius() / 10;
    const int textsBottom = fSymbol->lastStringY();
    const int half = fSymbol->strWidth() / 2;
    int left = placed[0].X;
    int right = left;
    int top = placed[0].Y;
    int bottom = top;
    for (const TPoint &p : placed) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    if (top > textsBottom || bottom < textsTop)
        return;
    const int gap = std::max(1, size / 2);
    const int by = pos == pLLeft ? right - (centreX - half - gap) : centreX + half + gap - left;
    if (by <= 0)
        return;
    for (TPoint &p : placed) {
        p.X += pos == pLLeft ? -by : by;
        p.Y += by;
    }
}

// The letter stands centred on the symbol's centre, in black or white by what is drawn there.
// Opaque text would be backed by the brush colour, so that is the background colour kept.
void TProband::drawConsultandLetter(TCanvas &canvas)
{
    const int bkMode = canvas.setBkMode(bkTransparent);
    const TColor backColour = canvas.brush().Color;
    const int x = fSymbol->pX();
    const int y = fSymbol->pY();

    TFont &font = canvas.font();
    font.Color = consultandLetterColour(canvas.pixel(x, y));
    font.Style |= fsBold;
    font.Height = -(settings().symRadius() / 8);
    const unsigned align = canvas.setTextAlign(taLeft | taBottom);
    const TSize extent = canvas.textExtent(QStringLiteral("C"));
    canvas.textOut(x - extent.cx / 2, y + extent.cy / 2, QStringLiteral("C"));

    canvas.setTextAlign(align);
    canvas.setBkMode(bkMode);
    canvas.brush().Color = backColour;
}
