#pragma once

#include <QString>

class QWidget;

// The lower units reach the library's forms only through hooks (the presenter seam, the forms
// objects, the settings' hooks). The library puts in place every hook whose form it has while
// it is open; where a form has not been built yet, the action that needs it tells the user so
// instead of taking the missing form for a Cancel the user never gave.

/**
 * Puts the hooks in place: the e-mail settings form, the pedigree source editor, the connection
 * string form, the window as the main form, the font substitutions, the groups question for a new
 * pedigree, and the notices for the individual data, diagnosis details, disease colours, quick
 * disease, pedigree information, ethnicity and test forms, and dot's layout as the automatic
 * layout's graph. Forms are owned by `window`.
 */
void installLibraryHooks(QWidget *window);

/** Takes back what installLibraryHooks put in place; the former hooks return. */
void removeLibraryHooks();

/** Tells the user, under `title`, that the form named is not available yet. */
void tellFormNotAvailable(const QString &title, const QString &form);
