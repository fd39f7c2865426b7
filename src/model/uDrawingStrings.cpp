/*
 * Measures a string on the canvas given at construction and again at each drawing. The first size
 * serves calculatedPosition(), the second the object rectangle, so the two can differ between
 * canvases.
 */
#include "model/uDrawingStrings.h"

#include "foundation/uCanvas.h"

#include <optional>

TDrawingString::TDrawingString(const QString &t,
                               int symID,
                               eItemIDs itemType,
                               std::unique_ptr<TFont> f,
                               std::uint16_t a,
                               TCanvas &canvas)
    : fString(t)
    , fSymbolID(symID)
    , fItemID(itemType)
    , fAlignment(a)
    , fFont(std::move(f))
{
    // The font must be set before textExtent() measures; it stays on the canvas afterwards,
    // whereas Draw() puts the former one back.
    if (fFont)
        canvas.setFont(*fFont);
    canvas.setTextAlign(fAlignment);
    canvas.setBkMode(bkTransparent);
    const TSize size = canvas.textExtent(fString);
    fWidth = size.cx;
    fHeight = size.cy;
}

TDrawingString::~TDrawingString() = default;

void TDrawingString::Draw(TCanvas &canvas, eOutput outputType, bool prelim)
{
    std::optional<TFont> savedFont;
    if (fFont) {
        savedFont = canvas.font();
        canvas.setFont(*fFont);
    }
    canvas.setTextAlign(fAlignment);
    canvas.setBkMode(bkTransparent);
    // Measured again: the canvas may be a printer or a picture of another
    // resolution than the one the string was made for.
    const TSize size = canvas.textExtent(fString);
    const int x = pX();
    const int y = pY();
    // The box is centred on x whatever fAlignment holds. Halves are whole numbers, so a width of
    // 15 at x 100 spans 93 to 107.
    setObjectRect({x - size.cx / 2, y, x + size.cx / 2, y + size.cy});
    canvas.textOut(x, y, fString);
    if (savedFont)
        canvas.setFont(*savedFont);
}

TRect TDrawingString::calculatedPosition() const
{
    const TPoint &at = position();
    return {at.X - fWidth / 2, at.Y, at.X + fWidth / 2, at.Y + fHeight};
}
