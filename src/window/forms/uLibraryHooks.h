#pragma once

#include <QString>

#include <memory>

class QWidget;

// The lower units reach the library's forms only through hooks (the presenter seam, the forms
// objects, the settings' hooks). The library puts in place every hook whose form it has while
// it is open; where a form has not been built yet, the action that needs it tells the user so
// instead of taking the missing form for a Cancel the user never gave.

/**
 * The hooks the library puts in place for its window, for as long as this object lives: the
 * e-mail settings form, the pedigree source editor, the connection string form, the window as the
 * main form, the font substitutions, the groups question for a new pedigree, and the notices for
 * the individual data, diagnosis details, disease colours, quick disease, pedigree information,
 * ethnicity and test forms, and dot's layout as the automatic layout's graph. Forms are owned by
 * `window`. As it is destroyed the former hooks return, in the reverse order.
 */
class TLibraryHooks
{
public:
    explicit TLibraryHooks(QWidget *window);
    ~TLibraryHooks();
    TLibraryHooks(const TLibraryHooks &) = delete;
    TLibraryHooks &operator=(const TLibraryHooks &) = delete;

private:
    struct TInstalled;
    std::unique_ptr<TInstalled> fInstalled;
};

/** Tells the user, under `title`, that the form named is not available yet. */
void tellFormNotAvailable(const QString &title, const QString &form);
