#pragma once

#include "foundation/uScopedInstance.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class TMemIniFile;

// A form's place is kept in the user settings file, in a section named after
// the form's class ("TPedigreeForm"): "Top", "Left", "Width", "Height" hold the
// normal (restored) geometry, so a maximised form comes back where it was.
// "Left" and "Top" are where the window's frame (its title bar) begins, as the
// window system places windows; "Width" and "Height" are the form's own size.

/** Writes the form's state and normal geometry; nothing without a settings file. */
void saveFormPlacement(TMemIniFile *settings, QWidget *form);
/** Applies the stored geometry and state, kept on the screen; nothing without a settings file. */
void restoreFormPlacement(TMemIniFile *settings, QWidget *form);

/**
 * Where a form of this geometry must go to stay on a screen of this size:
 * a form running off the right (bottom) edge is centred when it is narrower
 * (lower) than the screen, else put at 0.
 */
QRect keepRectOnScreen(const QRect &form, const QSize &screen);
/**
 * The same within an area of the screen (the part that panels leave free): a
 * form running off either side (the top or the bottom) of the area is centred
 * in it when it is narrower (lower) than the area, else put at its left (top).
 */
QRect keepRectOnScreen(const QRect &form, const QRect &area);
/**
 * Moves the form, frame and title bar included, back onto the available area
 * of its screen by keepRectOnScreen.
 */
void keepFormOnScreen(QWidget *form);
/**
 * From now on, whenever the form grows on its own (its layout widening it for a longer text)
 * so that it no longer fits the available area, it is moved back onto it by keepFormOnScreen.
 */
void keepFormOnScreenAsItGrows(QWidget *form);
/**
 * A form's first place before any is stored: its size, no larger than the
 * available area of its screen, centred in that area.
 */
void centreFormOnScreen(QWidget *form);

/**
 * The form registered as the main form ("MainForm" in the settings): the open library puts
 * its window in place (`TScopedInstance<TMainForm>`) while it is open.
 */
struct TMainForm
{
    QPointer<QWidget> form;
};
/** The main form in place; null without one, or once it has gone. */
QWidget *mainForm();
