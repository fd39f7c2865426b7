/*
 * Compares the application styles with a hand-written copy of the menu and checks the palettes
 * derived from them. A pair of styler and style leads to a ribbon palette and, through two
 * lookups, to optional side panel and status bar numbers, which have palettes of their own. An
 * unknown pair or number gives an empty palette, which leaves the application's colours alone.
 * Legibility is measured as a contrast ratio, so colours can be changed freely as long as they
 * stay readable and distinct.
 */
#include "foundation/forms/uApplicationStyles.h"

#include <QColor>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kNone = -1;

// The "Application style" menu in order: each entry's styler and style, and
// the side panel's and the status bar's styles it brings (kNone: left as they are).
struct TStyleRow
{
    const char *caption;
    int styler;
    int style;
    int sidePanel;
    int statusBar;
};

// Compared by position, so a new menu entry needs its row at the same place. The last two rows
// break the pattern: one has a status bar number unlike its side panel's (15 and 3), the other
// leaves the status bar as it is.
const TStyleRow kMenu[] = {
    {"Aqua Blue", kFantasyStyler, 1, 0, 0},
    {"Arctic", kFantasyStyler, 0, 5, 5},
    {"Chocolate", kFantasyStyler, 2, 1, 1},
    {"Mac OS", kFantasyStyler, 3, 4, 4},
    {"Silver Fox", kFantasyStyler, 4, 1, 1},
    {"Soft Sand", kFantasyStyler, 5, 4, 4},
    {"Terminal Green", kFantasyStyler, 6, 2, 2},
    {"Textured", kFantasyStyler, 7, 3, 3},
    {"Office 2003 Blue", kOfficeStyler, 0, 0, 0},
    {"Office 2003 Olive", kOfficeStyler, 2, 2, 2},
    {"Office 2007 Luna", kOfficeStyler, 4, 4, 4},
    {"Office 2007 Obsidian", kOfficeStyler, 5, 5, 5},
    {"Office 2007 Silver", kOfficeStyler, 9, 9, 9},
    {"Office Xp", kOfficeStyler, 10, 6, 6},
    {"Whidbey Style", kOfficeStyler, 7, 7, 7},
    {"Windows 7", kOfficeStyler, 12, 11, 11},
    {"Windows Vista", kOfficeStyler, 11, 10, 10},
    {"Windows Xp", kOfficeStyler, 6, 6, 6},
    {"Office 2003 Classic", kOfficeStyler, 3, 3, 15},
    {"Office 2003 Silver", kOfficeStyler, 1, 1, kNone},
};

// Turns "no style" into -1, so one integer comparison covers both the present and the absent case.
int orNone(const std::optional<int> &value)
{
    return value.value_or(kNone);
}

// The resolve mask records which colours were set explicitly; it is 0 for a default-constructed
// palette.
bool isSet(const QPalette &palette)
{
    return palette.resolveMask() != 0;
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve for one channel given as 0 to 1, since the weights below apply to
        // linear light.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
               + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger luminance on top makes the order of the arguments irrelevant, and 0.05
    // keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ApplicationStyles, menuEntriesBringTheirSidePanelAndStatusBarStyles)
{
    const std::vector<TApplicationStyle> &styles = applicationStyles();
    // Has to stop the test on a mismatch, because the loop indexes kMenu up to the size of the
    // other list.
    ASSERT_EQ(styles.size(), std::size(kMenu));
    for (size_t i = 0; i < styles.size(); ++i) {
        const TStyleRow &row = kMenu[i];
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(styles[i].caption, QString::fromUtf8(row.caption));
        EXPECT_EQ(styles[i].styler, row.styler);
        EXPECT_EQ(styles[i].style, row.style);
        EXPECT_EQ(orNone(sidePanelStyleFor(row.styler, row.style)), row.sidePanel);
        EXPECT_EQ(orNone(statusBarStyleFor(row.styler, row.style)), row.statusBar);
    }
}

TEST(ApplicationStyles, otherStylesChangeOnlyTheRibbon)
{
    struct TCase
    {
        int styler;
        int style;
    };
    // Covers the edges of the table: office style 8 is a gap between 7 and 9, 13 lies past the
    // last one, and fantasy styles end at 7.
    const TCase cases[] = {
        {kOfficeStyler, 8},
        {kOfficeStyler, 13},
        {kOfficeStyler, -1},
        {kFantasyStyler, 8},
        {kFantasyStyler, -1},
        {2, 0},
        {-1, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.styler << ", " << c.style);
        EXPECT_EQ(sidePanelStyleFor(c.styler, c.style), std::nullopt);
        EXPECT_EQ(statusBarStyleFor(c.styler, c.style), std::nullopt);
        EXPECT_FALSE(isSet(applicationStylePalette(c.styler, c.style)))
            << "no entry names it: the application's own palette";
    }
}

TEST(ApplicationStyles, everyEntryHasAPaletteOfItsOwnWithReadableText)
{
    // Collects the distinct bar colours; two entries sharing one would leave the set smaller than
    // the menu.
    QSet<QRgb> bars;
    for (const TStyleRow &row : kMenu) {
        SCOPED_TRACE(row.caption);
        const QPalette palette = applicationStylePalette(row.styler, row.style);
        ASSERT_TRUE(isSet(palette));
        const QColor bar = palette.color(QPalette::Window);
        bars.insert(bar.rgb());
        EXPECT_EQ(palette.color(QPalette::Button), bar);
        EXPECT_EQ(palette.color(QPalette::ToolTipBase), bar) << "the pop-up box takes the style";
        // 4.5 is WCAG's AA minimum for normal text; the highlight is held only to 3.0, the minimum
        // for large text.
        EXPECT_GE(contrast(palette.color(QPalette::WindowText), bar), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::ButtonText), palette.color(QPalette::Button)),
                  4.5);
        EXPECT_GE(
            contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)),
            3.0);
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::ButtonText),
                  palette.color(QPalette::Active, QPalette::ButtonText))
            << "greyed buttons look greyed";
    }
    EXPECT_EQ(bars.size(), static_cast<qsizetype>(std::size(kMenu))) << "two entries look the same";
}

TEST(ApplicationStyles, sidePanelAndStatusBarNumbersHavePalettes)
{
    for (const TStyleRow &row : kMenu) {
        SCOPED_TRACE(row.caption);
        if (row.sidePanel != kNone) {
            EXPECT_TRUE(isSet(sidePanelPalette(row.sidePanel)));
        }
        // "Office 2003 Silver" brings no status bar style, so there is no number to look up.
        if (row.statusBar != kNone) {
            EXPECT_TRUE(isSet(statusBarPalette(row.statusBar)));
        }
    }
    // An office style's side panel and status bar match its ribbon.
    EXPECT_EQ(sidePanelPalette(4), applicationStylePalette(kOfficeStyler, 4));
    // Status bar numbers are not simply office style numbers: 15 gives the look of office style 3.
    EXPECT_EQ(statusBarPalette(15), applicationStylePalette(kOfficeStyler, 3));
    // Style and panel numbers differ: 12 is an office style, but that entry brings panel 11, so 12
    // has no panel palette.
    for (int number : {-1, 8, 12, 14, 16}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(isSet(sidePanelPalette(number)));
        EXPECT_FALSE(isSet(statusBarPalette(number)));
    }
}

} // namespace
