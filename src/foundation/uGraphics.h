#pragma once

#include <QString>

#include <cstdint>

class QColor;
class QPoint;
class QPointF;
class QRect;

// Colours are kept as the stored 0x00BBGGRR values (settings files and database
// rows hold them), with one conversion to QColor. Values with the top bit set
// name a system colour by its index in the low byte; two special values say
// "no colour" and "the target's default".
using TColor = std::int32_t;

inline constexpr TColor kSystemColourFlag = TColor(0x80000000u);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = kSystemColourFlag | 0;
inline constexpr TColor clBackground = kSystemColourFlag | 1;
inline constexpr TColor clActiveCaption = kSystemColourFlag | 2;
inline constexpr TColor clInactiveCaption = kSystemColourFlag | 3;
inline constexpr TColor clMenu = kSystemColourFlag | 4;
inline constexpr TColor clWindow = kSystemColourFlag | 5;
inline constexpr TColor clWindowFrame = kSystemColourFlag | 6;
inline constexpr TColor clMenuText = kSystemColourFlag | 7;
inline constexpr TColor clWindowText = kSystemColourFlag | 8;
inline constexpr TColor clCaptionText = kSystemColourFlag | 9;
inline constexpr TColor clActiveBorder = kSystemColourFlag | 10;
inline constexpr TColor clInactiveBorder = kSystemColourFlag | 11;
inline constexpr TColor clAppWorkSpace = kSystemColourFlag | 12;
inline constexpr TColor clHighlight = kSystemColourFlag | 13;
inline constexpr TColor clHighlightText = kSystemColourFlag | 14;
inline constexpr TColor clBtnFace = kSystemColourFlag | 15;
inline constexpr TColor clBtnShadow = kSystemColourFlag | 16;
inline constexpr TColor clGrayText = kSystemColourFlag | 17;
inline constexpr TColor clBtnText = kSystemColourFlag | 18;
inline constexpr TColor clInactiveCaptionText = kSystemColourFlag | 19;
inline constexpr TColor clBtnHighlight = kSystemColourFlag | 20;
inline constexpr TColor cl3DDkShadow = kSystemColourFlag | 21;
inline constexpr TColor cl3DLight = kSystemColourFlag | 22;
inline constexpr TColor clInfoText = kSystemColourFlag | 23;
inline constexpr TColor clInfoBk = kSystemColourFlag | 24;
inline constexpr TColor clHotLight = kSystemColourFlag | 26;
inline constexpr TColor clGradientActiveCaption = kSystemColourFlag | 27;
inline constexpr TColor clGradientInactiveCaption = kSystemColourFlag | 28;
inline constexpr TColor clMenuHighlight = kSystemColourFlag | 29;
inline constexpr TColor clMenuBar = kSystemColourFlag | 30;

/** True for the values that name a system colour (negative as a signed value). */
constexpr bool isSystemColour(TColor colour)
{
    return colour < 0;
}

/** The colour from its red, green and blue parts (each 0..255). */
constexpr TColor rgbColour(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int redOf(TColor colour)
{
    return colour & 0xFF;
}
constexpr int greenOf(TColor colour)
{
    return (colour >> 8) & 0xFF;
}
constexpr int blueOf(TColor colour)
{
    return (colour >> 16) & 0xFF;
}

/**
 * Resolves a system colour to its 0x00BBGGRR value from the application's palette
 * (a fixed classic table when no GUI application runs); plain values come back as
 * they are. clNone and clDefault are returned unchanged.
 */
TColor colorToRGB(TColor colour);

/**
 * The one conversion to QColor. System colours resolve through colorToRGB, clNone
 * is fully transparent, clDefault is black (the default of pens, brushes' text
 * and fonts). Bits above the blue byte of a plain value are ignored.
 */
QColor toQColor(TColor colour);
/** The one conversion back: a transparent or invalid QColor gives clNone. */
TColor fromQColor(const QColor &colour);

// Half to even, as the stored sizes were rounded when they were written; the
// current rounding mode is the default one (to nearest), so nearbyint does it.
int roundHalfEven(double value);

struct TPoint
{
    int X = 0;
    int Y = 0;

    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

// Left, top, right, bottom with the right and bottom edges outside, as the
// stored rectangles and every hit test of the drawing expect. QRect's right()
// is inside, so the conversions below are the only place the two meet.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int width() const { return Right - Left; }
    constexpr int height() const { return Bottom - Top; }
    constexpr TPoint topLeft() const { return {Left, Top}; }
    constexpr TPoint bottomRight() const { return {Right, Bottom}; }
    /** Nothing inside: right not beyond left, or bottom not below top. */
    constexpr bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool isZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }

    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TPoint makePoint(int x, int y)
{
    return {x, y};
}
constexpr TRect makeRect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}
/** The rectangle moved by (dx, dy). */
constexpr TRect offsetRect(const TRect &r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
/** The rectangle grown by dx on the left and right and dy on the top and bottom. */
constexpr TRect inflateRect(const TRect &r, int dx, int dy)
{
    return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}
/** Left and top edges inside, right and bottom edges outside. */
constexpr bool ptInRect(const TRect &r, const TPoint &p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
/** The rectangle with left and top and right and bottom in order. */
constexpr TRect normalizedRect(const TRect &r)
{
    return {r.Left < r.Right ? r.Left : r.Right,
            r.Top < r.Bottom ? r.Top : r.Bottom,
            r.Left < r.Right ? r.Right : r.Left,
            r.Top < r.Bottom ? r.Bottom : r.Top};
}
constexpr TPoint operator+(const TPoint &a, const TPoint &b)
{
    return {a.X + b.X, a.Y + b.Y};
}
constexpr TPoint operator-(const TPoint &a, const TPoint &b)
{
    return {a.X - b.X, a.Y - b.Y};
}

QPoint toQPoint(const TPoint &p);
TPoint fromQPoint(const QPoint &p);
/** An empty or inverted TRect gives an empty QRect of the same corner. */
QRect toQRect(const TRect &r);
TRect fromQRect(const QRect &r);

// Font styles as a set: bit 0 bold, 1 italic, 2 underline, 3 strike-out (the
// order the stored font file keeps).
enum TFontStyle : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
using TFontStyles = unsigned;

inline constexpr int kDefaultCharset = 1;

/**
 * A font as the drawing and the settings keep it. Height is in pixels of a
 * device of PixelsPerInch: negative for the character height (the size of the
 * letters), positive for the cell height (letters plus internal leading), 0 for
 * the default height. Size is in points. Orientation turns the text, in tenths of
 * a degree counter-clockwise. The defaults are the class library's: 8-point "MS Sans
 * Serif" in the window text colour.
 */
struct TFont
{
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    int Charset = kDefaultCharset;
    int Orientation = 0;
    int PixelsPerInch = 96;

    /** Points, rounded as the platform does (half away from zero). */
    int size() const;
    /** Sets Height to the character height of that many points at PixelsPerInch. */
    void setSize(int points);
    /** The same font for a device of another resolution: the size in points stays. */
    TFont forResolution(int pixelsPerInch) const;

    friend bool operator==(const TFont &, const TFont &) = default;
};

/** a × b ÷ c rounded half away from zero, in 64 bits; 0 when c is 0. */
int mulDiv(int a, int b, int c);
