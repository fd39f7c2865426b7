#include "foundation/forms/uApplicationStyles.h"

#include <QColor>
#include <QWidget>

#include <array>

namespace {

// The colours behind each entry's palette: the bars, their text, the
// highlight of the item under the pointer and its text.
struct TStyleColours
{
    const char *caption;
    int styler;
    int style;
    QRgb bar;
    QRgb text;
    QRgb highlight;
    QRgb highlightedText;
};

// Menu order: the fantasy styles, then the office ones.
constexpr std::array kStyles = {
    TStyleColours{"Aqua Blue", kFantasyStyler, 1, 0xCDE7F5, 0x0B3553, 0x1C7FBA, 0xFFFFFF},
    TStyleColours{"Arctic", kFantasyStyler, 0, 0xEAF2F8, 0x1B2A38, 0x9CC3E0, 0x000000},
    TStyleColours{"Chocolate", kFantasyStyler, 2, 0x6B4A34, 0xF5E9DC, 0xC0884F, 0x000000},
    TStyleColours{"Mac OS", kFantasyStyler, 3, 0xE4E4E4, 0x202020, 0x3A87F0, 0xFFFFFF},
    TStyleColours{"Silver Fox", kFantasyStyler, 4, 0xD3D6DA, 0x2B2F33, 0x737C85, 0xFFFFFF},
    TStyleColours{"Soft Sand", kFantasyStyler, 5, 0xEFE3C8, 0x4A3B22, 0xC9A96E, 0x000000},
    TStyleColours{"Terminal Green", kFantasyStyler, 6, 0x0F1A0F, 0x33FF66, 0x1F7A35, 0xFFFFFF},
    TStyleColours{"Textured", kFantasyStyler, 7, 0xB8B0A2, 0x26221C, 0x7A6F5E, 0xFFFFFF},
    TStyleColours{"Office 2003 Blue", kOfficeStyler, 0, 0xC3DAF9, 0x000000, 0xFFD68B, 0x000000},
    TStyleColours{"Office 2003 Olive", kOfficeStyler, 2, 0xE2E7C8, 0x000000, 0xFFD68B, 0x000000},
    TStyleColours{"Office 2007 Luna", kOfficeStyler, 4, 0xBFDBFF, 0x15428B, 0xFFE08F, 0x000000},
    TStyleColours{"Office 2007 Obsidian", kOfficeStyler, 5, 0x535353, 0xFFFFFF, 0xFFBD69, 0x000000},
    TStyleColours{"Office 2007 Silver", kOfficeStyler, 9, 0xD0D4DD, 0x3B3B3B, 0xFFE08F, 0x000000},
    TStyleColours{"Office Xp", kOfficeStyler, 10, 0xEFEDDE, 0x000000, 0xB6BDD2, 0x000000},
    TStyleColours{"Whidbey Style", kOfficeStyler, 7, 0xEEEDE5, 0x000000, 0xC1D2EE, 0x000000},
    TStyleColours{"Windows 7", kOfficeStyler, 12, 0xDFE9F5, 0x1E395B, 0xCCE8FF, 0x000000},
    TStyleColours{"Windows Vista", kOfficeStyler, 11, 0xD5E2F0, 0x1E395B, 0x9FD5F4, 0x000000},
    TStyleColours{"Windows Xp", kOfficeStyler, 6, 0xECE9D8, 0x000000, 0x316AC5, 0xFFFFFF},
    TStyleColours{"Office 2003 Classic", kOfficeStyler, 3, 0xD4D0C8, 0x000000, 0x0A246A, 0xFFFFFF},
    TStyleColours{"Office 2003 Silver", kOfficeStyler, 1, 0xE3E2EC, 0x000000, 0xFFD68B, 0x000000},
};

const TStyleColours *coloursOf(int styler, int style)
{
    for (const TStyleColours &colours : kStyles) {
        if (colours.styler == styler && colours.style == style)
            return &colours;
    }
    return nullptr;
}

QColor blend(QRgb a, QRgb b)
{
    return QColor((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

QPalette paletteOf(const TStyleColours &colours)
{
    // The palette made from the bar colour gives the shades of the bevels;
    // the roles a style names are set over it. Disabled text sits halfway
    // between the text and the bar, so greyed buttons read as greyed.
    QPalette palette{QColor(colours.bar)};
    const QColor bar(colours.bar);
    const QColor text(colours.text);
    const QColor greyed = blend(colours.text, colours.bar);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor &shown = group == QPalette::Disabled ? greyed : text;
        palette.setColor(group, QPalette::WindowText, shown);
        palette.setColor(group, QPalette::ButtonText, shown);
        palette.setColor(group, QPalette::Text, shown);
        palette.setColor(group, QPalette::ToolTipText, shown);
        palette.setColor(group, QPalette::ToolTipBase, bar);
        palette.setColor(group, QPalette::Highlight, QColor(colours.highlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(colours.highlightedText));
    }
    return palette;
}

// The side panel's and the status bar's styles are numbered as the office
// styles whose look they share: a number's palette is that of the lowest
// office style leading to it.
constexpr int kHighestOfficeStyle = 12;

std::optional<int> officeStyleOfPanelStyle(int panelStyle)
{
    for (int style = 0; style <= kHighestOfficeStyle; ++style) {
        if (sidePanelStyleFor(kOfficeStyler, style) == panelStyle)
            return style;
    }
    return std::nullopt;
}

} // namespace

const std::vector<TApplicationStyle> &applicationStyles()
{
    static const std::vector<TApplicationStyle> styles = [] {
        std::vector<TApplicationStyle> list;
        for (const TStyleColours &colours : kStyles)
            list.push_back({QString::fromUtf8(colours.caption), colours.styler, colours.style});
        return list;
    }();
    return styles;
}

QPalette applicationStylePalette(int styler, int style)
{
    const TStyleColours *colours = coloursOf(styler, style);
    return colours ? paletteOf(*colours) : QPalette();
}

QPalette applyRibbonStyle(QWidget &ribbon, int styler, int style)
{
    const QPalette palette = applicationStylePalette(styler, style);
    ribbon.setPalette(palette);
    ribbon.setAutoFillBackground(true);
    return palette;
}

std::optional<int> sidePanelStyleFor(int styler, int style)
{
    if (styler == kFantasyStyler) {
        switch (style) {
        case 0:
            return 5;
        case 1:
            return 0;
        case 2:
        case 4:
            return 1;
        case 3:
        case 5:
            return 4;
        case 6:
            return 2;
        case 7:
            return 3;
        default:
            return std::nullopt;
        }
    }
    if (styler == kOfficeStyler) {
        switch (style) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
            return style;
        case 6:
        case 10:
            return 6;
        case 11:
            return 10;
        case 12:
            return 11;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<int> statusBarStyleFor(int styler, int style)
{
    if (styler == kOfficeStyler) {
        // Office 2003 Silver leaves the status bar as it is, and the classic
        // style has a status bar style of its own.
        if (style == 1)
            return std::nullopt;
        if (style == 3)
            return 15;
    }
    return sidePanelStyleFor(styler, style);
}

QPalette sidePanelPalette(int sideStyle)
{
    const std::optional<int> office = officeStyleOfPanelStyle(sideStyle);
    return office ? applicationStylePalette(kOfficeStyler, *office) : QPalette();
}

QPalette statusBarPalette(int statusStyle)
{
    if (statusStyle == 15)
        return applicationStylePalette(kOfficeStyler, 3);
    return sidePanelPalette(statusStyle);
}
