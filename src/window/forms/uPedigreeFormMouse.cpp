#include "window/forms/uPedigreeForm.h"

// The pedigree window's mouse: selection, dragging, the first individual, pop-up menus and the
// in-place editor.

void TPedigreeForm::DisplayBoxMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TPedigreeForm::DisplayBoxMouseMove(Qt::KeyboardModifiers, int, int) {}

void TPedigreeForm::DisplayBoxMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TPedigreeForm::DisplayBoxDblClick() {}
