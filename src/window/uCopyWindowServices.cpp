/*
 * Supplies a database copy with two free-standing callbacks, each building its own temporary
 * layout or drawing objects around the pedigree it is handed.
 */
#include "window/uCopyWindowServices.h"

#include "foundation/uCanvas.h"
#include "foundation/uSaveOptions.h"
#include "model/uPedigree.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"

#include <QImage>
#include <QPicture>

namespace {

void rebuildCopiedLayout(TPedigree &pedigree)
{
    bool useGraphWiz = false;
    const std::unique_ptr<TStructuredPedigree> layout =
        TStructuredPedigree::Create(pedigree, false, useGraphWiz, true);
    bool relationshipsError = false;
    layout->createRelationships(pedigree, relationshipsError);
    pedigree.numNewInds = 0;
}

void saveCopiedDrawing(TPedigree &pedigree)
{
    const TSaveOptions &options = SaveOptions();
    // Under soSometimes this asks the user, and declining returns before any drawing object is
    // built.
    if (!closeOptionsWantDrawing(options))
        return;
    // Texts are measured on a canvas of the drawing's own.
    QImage probe(1, 1, QImage::Format_RGB32);
    TPainterCanvas canvas(&probe);
    QPicture metafile;
    TPedigreeObject drawn(pedigree);
    // Non-null options make the export take its name from the save-on-close settings instead of a
    // save dialog; a blank folder there shows an error and saves nothing.
    savePedigreeAs(options.useFileType, &options, drawn, canvas, metafile);
}

} // namespace

TCopyWindowServices copyWindowServices()
{
    return {rebuildCopiedLayout, saveCopiedDrawing};
}
