#pragma once

#include "foundation/forms/uRibbon.h"

#include <vector>

/**
 * The pedigree window's ribbon: its eleven pages, their groups and entries in
 * order. Buttons name the window's actions by object name, menu buttons its
 * menus ("StyleMenu", "InsertMenu", "CalculationsMenu", "DemonstrationsMenu",
 * "PDFMenu"), and the widget entries its controls ("ScaleBar", "StyleBox",
 * "ShowInitialsCB", "ChromosomeCB"). Each button carries its help topic.
 */
const std::vector<TRibbonPage> &pedigreeRibbonPages();
