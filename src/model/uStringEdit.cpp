/*
 * Runs one in-place text edit between the pedigree, which holds the edit's detail, and the
 * window's box. The box is shown by start; commit copies the typed text back, and commit or one
 * repaint too many then ends the edit through finish. While fShown is false, commit and repainted
 * do nothing.
 */
#include "model/uStringEdit.h"

#include "model/uPedigree.h"

bool isEditableInPlace(eItemIDs kind)
{
    // Relies on the order of eItemIDs: a kind added after iiDod is refused without a case below.
    if (kind > iiDod)
        return false;
    switch (kind) {
    case iiSampleNum:
    case iiSampleLocations:
    case iiSamples:
    case iiCurrentAge:
    case iiTests:
    case iiIDs:
    case iiEthnicity:
    case iiHealthNum:
    case iiProband:
    case iiSex:
        return false;
    default:
        return true;
    }
}

IStringEditBox::~IStringEditBox() = default;

TStringEditController::TStringEditController(TPedigree &pedigree, IStringEditBox &box)
    : fPedigree(pedigree)
    , fBox(box)
{}

bool TStringEditController::start()
{
    if (fShown) {
        // A box left from an earlier edit, which the new double click has replaced.
        fShown = false;
        fBox.hideEditBox();
    }
    const TStringEditDetail *detail = fPedigree.StringEditDetail();
    if (!detail)
        return false;
    if (!isEditableInPlace(detail->itemID)) {
        fPedigree.editCompleted(false);
        return false;
    }
    fShown = true;
    fRepaints = 0;
    fBox.showEditBox(detail->position, detail->value);
    return true;
}

void TStringEditController::commit()
{
    if (!fShown)
        return;
    if (TStringEditDetail *detail = fPedigree.StringEditDetail())
        detail->value = fBox.editBoxText();
    finish(true);
}

void TStringEditController::repainted()
{
    if (!fShown)
        return;
    if (++fRepaints <= 2)
        fBox.focusEditBox();
    else
        finish(false);
}

void TStringEditController::finish(bool ok)
{
    // Cleared before the box is hidden, so a commit or repaint set off by hiding it returns at
    // once.
    fShown = false;
    fBox.hideEditBox();
    if (fPedigree.StringEditDetail())
        fPedigree.editCompleted(ok);
}
