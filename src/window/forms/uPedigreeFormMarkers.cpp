// The pedigree window's genetic-marker and haplotype commands.
#include "database/uPedigreeDataModule.h"
#include "foundation/uGraphics.h"
#include "foundation/uPresenter.h"
#include "model/uGeneticMarkers.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"

#include <QApplication>
#include <QColorDialog>

#include <exception>
#include <optional>

namespace {

/** The hourglass for as long as it lives. */
class TBuildingHourglass
{
public:
    TBuildingHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBuildingHourglass() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so a copy would pop one more than was pushed and could
    // take away a cursor set by an outer caller.
    TBuildingHourglass(const TBuildingHourglass &) = delete;
    TBuildingHourglass &operator=(const TBuildingHourglass &) = delete;
};

/**
 * Runs one marker command and repaints. A failure is told here, under the command's title; on
 * a failed write the family has put its alleles back.
 */
template <typename Routine>
void markerCommand(TPedigreeForm &form, bool hourglass, Routine &&routine)
{
    try {
        // Declared inside the try block so that an exception destroys it before the handler runs:
        // the failure message then appears under the normal cursor, not the hourglass.
        std::optional<TBuildingHourglass> busy;
        if (hourglass)
            busy.emplace();
        routine(form.PedigreeObject().Pedigree());
    } catch (const std::exception &error) {
        TPedigreeForm::tellChangeNotCompleted(error, QStringLiteral("Haplotypes"));
    }
    // Reached after a failure and after a routine that returned early too, so the drawing follows
    // whatever state the family was left in.
    form.repaintDrawing();
}

/** Builds with `ehGeneral` and then `kind`, asking once whether the markers may change. */
void generalThen(TPedigreeForm &form, eHaplotyping kind)
{
    markerCommand(form, true, [kind](TPedigree &family) {
        // Returning here leaves only the lambda; markerCommand still restores the cursor and
        // repaints.
        if (!markersMayChange(family.IsReadOnlyPedigree()))
            return;
        // Both builds share one routine, so an exception from the general build skips the second
        // and is told once.
        family.makeHaplotypes(ehGeneral);
        family.makeHaplotypes(kind);
    });
}

} // namespace

void TPedigreeForm::GenHapActionExecute()
{
    markerCommand(*this, true, [](TPedigree &family) { family.makeHaplotypes(ehGeneral); });
}

void TPedigreeForm::NoCrossOverActionExecute()
{
    markerCommand(*this, true, [](TPedigree &family) { family.makeHaplotypes(ehNoCrossOver); });
}

void TPedigreeForm::AffRecActionExecute()
{
    generalThen(*this, ehRecessive);
}

void TPedigreeForm::AffDomActionExecute()
{
    generalThen(*this, ehDominant);
}

void TPedigreeForm::MerlinActionExecute()
{
    markerCommand(*this, false, [](TPedigree &family) { family.makeHaplotypes(ehMerlin); });
}

void TPedigreeForm::SwapAllelesActionExecute()
{
    markerCommand(*this, false, [](TPedigree &family) { family.SwapAlleles(); });
}

void TPedigreeForm::SwapStatusActionExecute()
{
    markerCommand(*this, false, [](TPedigree &family) { family.SwapStatus(); });
}

void TPedigreeForm::ChooseColourActionExecute()
{
    markerCommand(*this, false, [this](TPedigree &family) {
        // A negative code ends the command before the colour dialog is built; otherwise the code
        // picks the dialog's starting colour.
        const int code = family.selectedAlleleOrigin();
        if (code < 0)
            return;
        QColorDialog dialog(toQColor(originFillColour(code)), this);
        dialog.setObjectName(QStringLiteral("HaplotypeColourDialog"));
        if (presenter().execModal(dialog) == mrOk)
            family.ChangeHaplotypeColour(fromQColor(dialog.selectedColor()));
    });
}

void TPedigreeForm::ChangeBoxColoursClick(int code)
{
    // The code is captured by value and handed on unchanged; the family alone interprets it.
    markerCommand(*this, false, [code](TPedigree &family) { family.ChangeBoxColours(code); });
}

void TPedigreeForm::selectIndividual(int index)
{
    TPedigree &family = PedigreeObject().Pedigree();
    // Cleared before the index is looked up, so an index that gives no symbol, or a deleted one,
    // leaves nothing selected.
    family.clearSelections();
    if (const TSymbol *symbol = family.getSymbol(index); symbol && !symbol->isDeleted())
        family.selectSymbol(index, false);
    // Runs after the selection has settled, and also when nothing was selected, so the actions and
    // the drawing both reflect the new state.
    updateActions();
    repaintDrawing();
}
