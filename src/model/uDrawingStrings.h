#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCanvas;

/**
 * One line of text beside a symbol (a name, a date, a diagnosis...). Its position
 * is the top centre of the text. The size is measured once, on the canvas it is
 * made for, and gives the extent of the drawing; the hit rectangle follows the
 * size measured at each drawing.
 */
class TDrawingString : public TScreenObject
{
public:
    /**
     * Leaves the canvas with the string's font (when one is given), its alignment
     * and a transparent background: the symbols make all their lines in a row
     * with the same settings, so nothing is put back.
     */
    TDrawingString(const QString &t,
                   int symID,
                   eItemIDs itemType,
                   std::unique_ptr<TFont> f,
                   std::uint16_t a,
                   TCanvas &canvas);
    ~TDrawingString() override;

    /** Writes the text centred on pX from pY down; a text item has no selection frame. */
    void Draw(TCanvas &canvas, eOutput outputType, bool prelim) override;
    /** From the stored position and the size measured at creation, not the drawing origin. */
    TRect calculatedPosition() const override;

    const QString &str() const { return fString; }
    /** The width measured at creation. */
    int width() const { return fWidth; }
    void setStr(const QString &value) { fString = value; }
    int symbolID() const { return fSymbolID; }
    void setSymbolID(int value) { fSymbolID = value; }
    /**
     * The number a symbol gives the item the text is a line of: the lines of one item (a test
     * result and its description, a text broken where it is wide) share it; 0 for none.
     */
    int text() const { return fText; }
    void setText(int value) { fText = value; }
    eItemIDs itemID() const { return fItemID; }
    void setItemID(eItemIDs value) { fItemID = value; }
    std::uint16_t alignment() const { return fAlignment; }
    void setAlignment(std::uint16_t value) { fAlignment = value; }
    /** The string's own font; nullptr draws in the canvas's current font. */
    const TFont *font() const { return fFont.get(); }
    void setFont(std::unique_ptr<TFont> value) { fFont = std::move(value); }

private:
    QString fString;
    int fSymbolID = 0;
    int fText = 0;
    eItemIDs fItemID = iiFirstName;
    std::uint16_t fAlignment = 0;
    std::unique_ptr<TFont> fFont;
    int fWidth = 0;
    int fHeight = 0;
};
