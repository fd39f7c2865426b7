#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uGraphics.h"

#include <QString>

class TPedigree;

/**
 * Whether the pedigree window offers its one-line edit box for a text item of
 * this kind. Samples, tests, ids, the current age, ethnicity, the health number,
 * the proband and sex lines and every kind after the date of death are not
 * edited in place.
 */
bool isEditableInPlace(eItemIDs kind);

/**
 * The one-line edit box the pedigree window lays over a text item. The window
 * implements it; the model drives it through TStringEditController.
 */
class IStringEditBox
{
public:
    virtual ~IStringEditBox();

    /** Shows the box at `position` (drawing pixels) holding `text`, with the focus. */
    virtual void showEditBox(const TPoint &position, const QString &text) = 0;
    /** Gives the shown box the input focus again. */
    virtual void focusEditBox() = 0;
    /** The text the user has typed. */
    virtual QString editBoxText() const = 0;
    virtual void hideEditBox() = 0;
};

/**
 * The window's side of an in-place edit. After a double click that started an
 * edit, `start` shows the box; Enter in the box calls `commit`, and every repaint
 * of the drawing calls `repainted`. The first two repaints after the box is shown
 * keep it and give it the focus; a later one while it is still shown abandons the
 * edit. The pedigree's edit is ended exactly once, and only while one is under way.
 */
class TStringEditController
{
public:
    TStringEditController(TPedigree &pedigree, IStringEditBox &box);

    /**
     * Shows the box for the pedigree's edit under way; true when it was shown. An
     * edit of a kind that is not edited in place is dropped unchanged.
     */
    bool start();
    /** Enter: the typed text goes into the edit, which is then completed. */
    void commit();
    /** A repaint of the drawing. */
    void repainted();
    /** Whether the box is shown for an edit under way. */
    bool isEditing() const { return fShown; }

private:
    /** Hides the box and ends the pedigree's edit. */
    void finish(bool ok);

    TPedigree &fPedigree;
    IStringEditBox &fBox;
    bool fShown = false;
    int fRepaints = 0;
};
