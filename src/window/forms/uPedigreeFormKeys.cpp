#include "window/forms/uPedigreeForm.h"

#include <QKeyEvent>

// The pedigree window's key table.

void TPedigreeForm::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event->key(), event->modifiers());
}

void TPedigreeForm::FormKeyUp(int, Qt::KeyboardModifiers) {}
