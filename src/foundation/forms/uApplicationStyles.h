#pragma once

#include <QPalette>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

// The two families of application styles; the settings keep the family as
// "Styler" and the number within it as "Style".
constexpr int kFantasyStyler = 0;
constexpr int kOfficeStyler = 1;

/** One entry of the "Application style" menu. */
struct TApplicationStyle
{
    QString caption;
    int styler = kFantasyStyler;
    int style = 0;
};

/** The "Application style" menu's entries in menu order. */
const std::vector<TApplicationStyle> &applicationStyles();

/**
 * The palette of the ribbon and the pop-up information box for a styler and
 * style; a pair no entry names gives an empty palette (the application's own).
 */
QPalette applicationStylePalette(int styler, int style);

/**
 * Dresses a form's ribbon (its tool-bar pages) in a styler and style, as the pedigree window's
 * ribbon and the administration form's are; returns the palette put on.
 */
QPalette applyRibbonStyle(QWidget &ribbon, int styler, int style);

/**
 * The side panel's style number that a styler and style bring with them;
 * none for the styles that change only the ribbon and the information box.
 */
std::optional<int> sidePanelStyleFor(int styler, int style);
/** The status bar's style number likewise; none leaves the status bar as it is. */
std::optional<int> statusBarStyleFor(int styler, int style);

/** The side panel's palette for a number sidePanelStyleFor gives; an empty one for any other. */
QPalette sidePanelPalette(int sideStyle);
/** The status bar's palette for a number statusBarStyleFor gives; an empty one for any other. */
QPalette statusBarPalette(int statusStyle);
