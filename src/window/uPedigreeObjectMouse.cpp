#include "window/uPedigreeObject.h"

// The controller's mouse: selection, rubber band, free-hand outline and dragging, and the
// storing of what was moved.

void TPedigreeObject::drawMouseOverlays(TCanvas & /*canvas*/) {}

void TPedigreeObject::storeMovedObjects(bool /*anchoring*/) {}
