#include "foundation/uGraphics.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QPoint>
#include <QRect>

#include <array>
#include <cmath>
#include <limits>

namespace {

struct TSystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TColor classic; // used when no GUI application (and so no palette) exists
};

// Index = the system colour's low byte. The palette stands in for the desktop's
// colour scheme, so a dark theme gives dark window colours as the user expects.
const std::array<TSystemColour, 31> kSystemColours = {{
    {QPalette::Active, QPalette::Button, 0xC8C8C8},          // scroll bar
    {QPalette::Active, QPalette::Window, 0x000000},          // desktop
    {QPalette::Active, QPalette::Highlight, 0xD1B499},       // active caption
    {QPalette::Inactive, QPalette::Mid, 0xDBCDBF},           // inactive caption
    {QPalette::Active, QPalette::Window, 0xF0F0F0},          // menu
    {QPalette::Active, QPalette::Base, 0xFFFFFF},            // window
    {QPalette::Active, QPalette::WindowText, 0x646464},      // window frame
    {QPalette::Active, QPalette::WindowText, 0x000000},      // menu text
    {QPalette::Active, QPalette::Text, 0x000000},            // window text
    {QPalette::Active, QPalette::HighlightedText, 0x000000}, // caption text
    {QPalette::Active, QPalette::Window, 0xB4B4B4},          // active border
    {QPalette::Inactive, QPalette::Window, 0xFCF7F4},        // inactive border
    {QPalette::Active, QPalette::Dark, 0xABABAB},            // application work space
    {QPalette::Active, QPalette::Highlight, 0xD77800},       // highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF}, // highlight text
    {QPalette::Active, QPalette::Button, 0xF0F0F0},          // button face
    {QPalette::Active, QPalette::Dark, 0xA0A0A0},            // button shadow
    {QPalette::Disabled, QPalette::Text, 0x6D6D6D},          // grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000},      // button text
    {QPalette::Inactive, QPalette::Text, 0x000000},          // inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF},           // button highlight
    {QPalette::Active, QPalette::Shadow, 0x696969},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xE3E3E3},        // 3D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000},     // info text
    {QPalette::Active, QPalette::ToolTipBase, 0xE1FFFF},     // info background
    {QPalette::Active, QPalette::Window, 0x000000},          // (unassigned)
    {QPalette::Active, QPalette::Link, 0xCC6600},            // hot light
    {QPalette::Active, QPalette::Highlight, 0xEAD1B9},       // gradient active caption
    {QPalette::Inactive, QPalette::Mid, 0xF2E4D7},           // gradient inactive caption
    {QPalette::Active, QPalette::Highlight, 0xFF9933},       // menu highlight
    {QPalette::Active, QPalette::Window, 0xF0F0F0},          // menu bar
}};

TColor rgbOf(const QColor &c)
{
    return rgbColour(c.red(), c.green(), c.blue());
}

} // namespace

TColor colorToRGB(TColor colour)
{
    if (!isSystemColour(colour))
        return colour;
    const unsigned index = unsigned(colour) & 0xFFu;
    // Indexes beyond the table, or bits set between the flag and the index, name no
    // colour; the platform answers black for them, and so do we.
    if (index >= kSystemColours.size() || (unsigned(colour) & 0x7FFFFF00u) != 0)
        return clBlack;
    const TSystemColour &entry = kSystemColours[index];
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return entry.classic;
    return rgbOf(QGuiApplication::palette().color(entry.group, entry.role));
}

QColor toQColor(TColor colour)
{
    if (colour == clNone)
        return QColor(0, 0, 0, 0);
    if (colour == clDefault)
        return QColor(0, 0, 0);
    const TColor rgb = colorToRGB(colour);
    return QColor(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

TColor fromQColor(const QColor &colour)
{
    if (!colour.isValid() || colour.alpha() == 0)
        return clNone;
    return rgbOf(colour.toRgb());
}

int roundHalfEven(double value)
{
    const double r = std::nearbyint(value);
    if (std::isnan(r))
        return 0;
    if (!(r >= double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (r > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

QPoint toQPoint(const TPoint &p)
{
    return QPoint(p.X, p.Y);
}

TPoint fromQPoint(const QPoint &p)
{
    return {p.x(), p.y()};
}

QRect toQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

TRect fromQRect(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const long long product = (long long)a * b;
    long long q = product / c;
    const long long rem = product % c;
    // Half away from zero: compare twice the remainder with the divisor.
    if (2 * (rem < 0 ? -rem : rem) >= (c < 0 ? -(long long)c : c))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

int TFont::size() const
{
    return -mulDiv(Height, 72, PixelsPerInch);
}

void TFont::setSize(int points)
{
    Height = -mulDiv(points, PixelsPerInch, 72);
}

TFont TFont::forResolution(int pixelsPerInch) const
{
    TFont font = *this;
    if (pixelsPerInch <= 0 || pixelsPerInch == PixelsPerInch)
        return font;
    const int points = size();
    font.PixelsPerInch = pixelsPerInch;
    if (Height != 0)
        font.setSize(points);
    return font;
}
