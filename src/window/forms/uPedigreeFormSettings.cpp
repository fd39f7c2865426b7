#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "ui_uPedigreeForm.h"
#include "window/forms/uOptionsForm.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStylesForm.h"
#include "window/uPedigreeObject.h"

#include <QImage>
#include <QLineEdit>

#include <exception>

// The settings dialog and the styles dialog as the pedigree window opens them, and what the
// window does once they are closed.

void TPedigreeForm::AttributesActionExecute()
{
    TOptionsForm options(this);
    options.activeTab = TOptionsForm::pgDrawing;
    const bool testDateShown = ::settings().ShowTestDate();
    const int result = presenter().execModal(options);
    settingsDialogAftermath(
        result, options.manifestationsAdded(), ::settings().ShowTestDate() != testDateShown);
}

void TPedigreeForm::settingsDialogAftermath(int result,
                                            bool manifestationsAdded,
                                            bool testDateDisplayChanged)
{
    TViewAttributes &s = ::settings();
    TPedigreeObject &object = PedigreeObject();
    TPedigree &family = object.Pedigree();
    try {
        if (result == mrOk && s.CheckSpacing() && object.pedigreeSize() > 0) {
            QImage probe(1, 1, QImage::Format_RGB32);
            TPainterCanvas canvas(&probe);
            canvas.setFont(s.textFont());
            if (object.checkSymbolSpacing(canvas))
                SetPositionsActionExecute();
        }
        if (result == mrOk && testDateDisplayChanged)
            if (TPedigreeDBSource *source = object.databaseSource())
                source->getTestResults(family, nullptr);
        if (result == mrOk)
            TPedigree::setHaplotypeBox(s.DrawHapotypeBox());
        if (result == TOptionsForm::kSetAllLinePositions)
            object.resetMarriageLines();
        if (s.DrawingControls().contains(dcDetectCon))
            family.detectConsanguinity();
        if (s.showUserFields())
            s.getUserData(family.DBPedigreeID(), family);
        if (s.ShowGeneticMarkers())
            family.loadCurrentMarkers();
        // Read again whichever way letters come now, so turning a source off empties the menu.
        buildLettersMenu();
    } catch (const TDatabaseError &) {
        // Already told.
    } catch (const std::exception &error) {
        tellChangeNotCompleted(error, QStringLiteral("Attributes"));
    }
    if (manifestationsAdded || result == mrOk)
        setManifestationsPanel();
    fUi->InPlaceEdit->setFont(toQFont(s.textFont(), TViewAttributes::screenPixelsPerInch()));
    QPalette palette = fUi->InPlaceEdit->palette();
    palette.setColor(QPalette::Base, toQColor(s.bkColour()));
    fUi->InPlaceEdit->setPalette(palette);
    repaintDrawing();
}

void TPedigreeForm::StyleActionExecute()
{
    showStylesForm(this);
    fillStyleBox();
    repaintDrawing();
}
