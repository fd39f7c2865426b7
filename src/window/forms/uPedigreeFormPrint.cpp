#include "database/uPedigreeDB.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSettingsFiles.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPreviewForm.h"
#include "window/uPedigreeObject.h"
#include "window/uPrinterMemory.h"

#include <QPicture>
#include <QPrintDialog>

#include <exception>

namespace {

/** The annotations drawn where they stand, not positioned, while the preview is open. */
class TAnnotationsUnbound
{
public:
    explicit TAnnotationsUnbound(TPedigree &pedigree)
        : fPedigree(pedigree)
    {
        for (int i = 0; i < fPedigree.numAnnotations(); ++i)
            if (TAnnotation *annotation = fPedigree.getAnnotation(i))
                annotation->forPositioning = false;
    }
    ~TAnnotationsUnbound()
    {
        for (int i = 0; i < fPedigree.numAnnotations(); ++i)
            if (TAnnotation *annotation = fPedigree.getAnnotation(i))
                annotation->forPositioning = true;
    }
    TAnnotationsUnbound(const TAnnotationsUnbound &) = delete;
    TAnnotationsUnbound &operator=(const TAnnotationsUnbound &) = delete;

private:
    TPedigree &fPedigree;
};

} // namespace

bool TPedigreeForm::confirmPrintWarnings()
{
    const TViewAttributes &settings = ::settings();
    const TPedigree &pedigree = PedigreeObject().Pedigree();
    const bool consanguinity =
        settings.consangShown() && pedigree.anyConsanguinity() == QStringLiteral("Not known");
    const bool sources = settings.infoSrc() && pedigree.DetailsOfSources().num() == 0;
    if (!consanguinity && !sources)
        return true;
    const QString what = consanguinity && sources ? QStringLiteral("consanguinity or the sources")
                         : sources                ? QStringLiteral("sources")
                                                  : QStringLiteral("consanguinity");
    return showMessageDialog(QStringLiteral("Print preview"),
                             QStringLiteral("Note that you have not set the ") + what
                                 + QStringLiteral(" for the pedigree."),
                             QStringLiteral("If this matters, please correct it before printing."),
                             cbOK | cbCancel,
                             0,
                             tiInformation)
           != mrCancel;
}

int TPedigreeForm::showPrintPreview(const QPicture &drawing, eOutput source, const QRect &extent)
{
    TPreviewForm preview(this, fPrinter);
    preview.basePedigree = &PedigreeObject().Pedigree();
    preview.databaseSource = PedigreeObject().databaseSource();
    preview.pedXorigin = extent.x();
    preview.pedYorigin = extent.y();
    preview.pedWidth = extent.width();
    preview.pedHeight = extent.height();
    preview.AssignMetafile(drawing, source);
    return presenter().execModal(preview);
}

void TPedigreeForm::PrintActionExecute()
{
    // 1. A printer that is not valid is set up first; a machine without a printer queue
    // prints to a PDF file.
    try {
        if (!fPrinter.isValid()) {
            QPrintDialog setup(&fPrinter, this);
            if (presenter().execModal(setup) != QDialog::Accepted || !fPrinter.isValid()) {
                showMessageDialog(QStringLiteral("Printing pedigree"),
                                  QStringLiteral("Cannot print this pedigree"),
                                  QStringLiteral(" - there is no printer set."),
                                  cbOK,
                                  0,
                                  tiInformation);
                return;
            }
        }
    } catch (const std::exception &error) {
        showMessageDialog(QStringLiteral("Printing pedigree drawing"),
                          QStringLiteral("There was a problem with the printer"),
                          QString::fromLocal8Bit(error.what()),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    if (!fFirstPageLayoutSet) {
        fFirstPageLayoutSet = true;
        QString error;
        if (!readRememberedPrinter(fSettings->userSettings(), error))
            TPreviewForm::applyFirstPageLayout(fPrinter);
    }
    // 2.
    if (!confirmPrintWarnings())
        return;

    // 3. The drawing at scale 1.0 from the origin, the selection cleared, the window still.
    TPedigreeObject &object = PedigreeObject();
    TPedigree &pedigree = object.Pedigree();
    TViewAttributes &settings = ::settings();
    pedigree.saveSelections();
    pedigree.clearSelections();
    pedigreeBox().setPedigree(&pedigree);
    if (!settings.OutputInColour())
        Manifestations().checkPatternsDistinct();
    const float heldScale = settings.scaling();
    {
        const TDrawingOriginScope atOrigin(0, 0);
        settings.setScalingUnchecked(1.0f);
        const TAnnotationsUnbound unbound(pedigree);
        repaintDrawing();
        fIgnorePaint = true;
        try {
            // 4. The drawing made again for each showing while the preview asks for it.
            int result = TPreviewForm::kRebuild;
            while (result == TPreviewForm::kRebuild) {
                QPicture &drawing = sharedMetafile();
                drawing = QPicture();
                // Framed as every picture of the whole drawing is, its texts within.
                object.copyToMetafile(drawing, oMetafile, sendToMemoryForPrinter);
                result = showPrintPreview(drawing, oScreen, drawing.boundingRect());
            }
        } catch (...) {
            fIgnorePaint = false;
            settings.setScalingUnchecked(heldScale);
            pedigree.restoreSelections();
            throw;
        }
    }
    // 5. The window as it was, the printer remembered.
    pedigree.restoreSelections();
    settings.setScalingUnchecked(heldScale);
    rememberPrinter();
    fIgnorePaint = false;
    setFocus();
    repaintDrawing();
}
