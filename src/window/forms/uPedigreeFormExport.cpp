#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uEncipheredExport.h"
#include "foundation/uFolders.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "model/uPedigree.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uDrawingExport.h"
#include "window/uPedigreeObject.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <exception>

// The window's export actions: the drawing to files and the clipboard, "Save drawing", the
// debug dump, and the family as GEDCOM, plain, anonymised or enciphered for mail. The drawing
// routines live in the drawing export unit; the GEDCOM writer is the sources'.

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

/**
 * The GEDCOM export behind "GEDCOM...", "Anonymised GEDCOM..." and the e-mail: the file named
 * in a save dialog, or "temp.GED" in the per-user data folder for an e-mail with e-mail
 * encryption on; then written and logged. The file written, or empty when the dialog was
 * cancelled or the write failed (told here).
 */
QString exportGedcom(TPedigree &family, bool anonymised, bool encryptIt)
{
    QString name;
    if (encryptIt && settings().emailEncrypt()) {
        name = folders::perUserDataFolder() + QStringLiteral("temp.GED");
        QFile::remove(name);
    } else {
        const QString suffix = encryptIt ? QStringLiteral("ebl") : QStringLiteral("ged");
        TFileRequest request;
        request.kind = TFileRequest::Save;
        request.title = encryptIt ? QStringLiteral("Save to encrypted GEDCOM file")
                                  : QStringLiteral("Save to GEDCOM file");
        request.folder = fileDialogFolder(settings().GEDCOMDir());
        request.fileName = family.PedigreeNumber() + QLatin1Char('.') + suffix;
        request.filter = encryptIt ? QStringLiteral("Encrypted GEDCOM files (*.ebl)")
                                   : QStringLiteral("GEDCOM files (*.ged)");
        request.defaultSuffix = suffix;
        name = presenter().chooseFile(request);
        if (name.isEmpty())
            return QString();
        settings().setGEDCOMDir(folders::withSlash(QFileInfo(name).absolutePath()));
    }
    try {
        family.ExportToGedcom(name, 3, anonymised, false);
    } catch (const std::exception &error) {
        showMessageDialog(QStringLiteral("Exporting GEDCOM file"),
                          QStringLiteral("The GEDCOM file has not been written."),
                          QString::fromStdString(error.what()),
                          cbOK,
                          0,
                          tiError);
        return QString();
    }
    recordDrawingSaved(anonymised ? uaAnonymousGEDCOM : uaExportGEDCOM, family);
    return name;
}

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

void TPedigreeForm::ExportGEDCOMActionExecute(bool anonymised)
{
    exportGedcom(PedigreeObject().Pedigree(), anonymised, false);
}

void TPedigreeForm::EmailActionExecute()
{
    TPedigree &family = PedigreeObject().Pedigree();
    const QString name = exportGedcom(family, false, true);
    if (name.isEmpty())
        return;
    switch (encryptAndMailFile(name)) {
    case 1:
        recordDrawingSaved(uaEmailed, family);
        break;
    case 2:
        recordDrawingSaved(uaEncrypted, family);
        break;
    default:
        break;
    }
}
