#include "window/forms/uPedigreeForm.h"

// Painting, scrolling, zoom, the status bar and the side panels of the pedigree window.

void TPedigreeForm::showPopupInformation(int /*index*/) {}

void TPedigreeForm::setManifestationsPanel() {}

void TPedigreeForm::setSymbolsPanelMeanings() {}
