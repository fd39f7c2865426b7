#include "foundation/uCanvas.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSaveOptions.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"

#include <QImage>

// The window's export actions: the drawing to files and the clipboard, "Save drawing" and the
// debug dump. The routines themselves live in the drawing export unit.

namespace {

/** The exports measure texts on a canvas of their own, not on the drawing area's. */
class TMeasuringCanvas
{
public:
    TMeasuringCanvas()
        : fProbe(1, 1, QImage::Format_RGB32)
        , fCanvas(&fProbe)
    {}
    TCanvas &canvas() { return fCanvas; }

private:
    QImage fProbe;
    TPainterCanvas fCanvas;
};

} // namespace

bool TPedigreeForm::makePedigreeMetafile(eMetafileTypes kind)
{
    TMeasuringCanvas measure;
    return ::makePedigreeMetafile(
        kind, PedigreeObject(), measure.canvas(), false, sharedMetafile());
}

bool TPedigreeForm::saveDrawingAs(eSaveOptionsFileType type, const TSaveOptions *sender)
{
    TMeasuringCanvas measure;
    return savePedigreeAs(type, sender, PedigreeObject(), measure.canvas(), sharedMetafile());
}

void TPedigreeForm::SaveDrawingActionExecute()
{
    const TSaveOptions &options = SaveOptions();
    saveDrawingAs(options.useFileType, &options);
}

void TPedigreeForm::BitmapActionExecute()
{
    saveDrawingAs(soBMP, nullptr);
}

void TPedigreeForm::JPEGActionExecute()
{
    saveDrawingAs(soJPG, nullptr);
}

void TPedigreeForm::PNGActionExecute()
{
    saveDrawingAs(soPNG, nullptr);
}

void TPedigreeForm::MetafileActionExecute()
{
    saveDrawingAs(soEMF, nullptr);
}

void TPedigreeForm::EditCopyActionExecute()
{
    if (makePedigreeMetafile(sendToClipboard))
        showMessageDialog(QStringLiteral("Copy pedigree drawing"),
                          QStringLiteral("The drawing has been copied to the clipboard as an SVG "
                                         "drawing and a PNG image"),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
}

void TPedigreeForm::DocPedActionExecute()
{
    PedigreeObject().Pedigree().DocumentPedigreeForDebug(
        pedXorigin, pedYorigin, pedigreeWidth, pedigreeHeight);
}
