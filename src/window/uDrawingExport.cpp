#include "window/uDrawingExport.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uMail.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uSvgWriter.h"
#include "model/uAnnotations.h"
#include "model/uDebugDump.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/uPedigreeObject.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const QString kSvgSuffix = QStringLiteral("svg");
const QString kSizeProblem =
    QStringLiteral("There was a problem, probably with the size of the pedigree drawing");

/** What differs between the four file formats. */
struct TExportFormat
{
    const char *title;        // the save dialog's title
    const char *failureTitle; // the title a failure is told under
    const char *suffix;       // without the dot
    const char *filter;
    const char *imageFormat; // for QImageWriter; null for SVG and PNG
    eUserActionKinds logged;
    QString (TViewAttributes::*folder)() const;
    void (TViewAttributes::*setFolder)(QString);
};

const TExportFormat kMetafile{"Save to metafile",
                              "Save to metafile",
                              "svg",
                              "Metafiles (*.svg)",
                              nullptr,
                              uaSaveMetafile,
                              &TViewAttributes::metafileDir,
                              &TViewAttributes::setMetafileDir};
const TExportFormat kPNG{"Save to PNG file",
                         "Save to PNG file",
                         "png",
                         "PNG files (*.png)",
                         nullptr,
                         uaSavePNG,
                         &TViewAttributes::PNGDir,
                         &TViewAttributes::setPNGDir};
const TExportFormat kJPEG{"Save to JPEG file",
                          "Creating a JPEG file",
                          "jpg",
                          "JPEG files (*.jpg)",
                          "jpeg",
                          uaSaveJPeg,
                          &TViewAttributes::JPEGDir,
                          &TViewAttributes::setJPEGDir};
const TExportFormat kBitmap{"Save to bitmap file",
                            "Save to bitmap file",
                            "bmp",
                            "Bitmap files (*.bmp)",
                            "bmp",
                            uaSaveBitmap,
                            &TViewAttributes::BitmapDir,
                            &TViewAttributes::setBitmapDir};

void tellExportFailure(const TExportFormat &format, const QString &error)
{
    showMessageDialog(QLatin1String(format.failureTitle), kSizeProblem, error, cbOK, 0, tiError);
}

/** `name` with its last extension (if any) replaced by `suffix`. */
QString withSuffix(const QString &name, const QString &suffix)
{
    const QFileInfo info(name);
    const QString base =
        info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + QLatin1Char('.') + suffix;
}

/**
 * The file the drawing goes to: named by the save-on-close options when they send it, else
 * chosen in a save dialog. Empty when there is none (cancelled, no name, no folder: told).
 * Metafiles asked for under the old extension are written as SVG; PNG takes its own extension
 * whatever the name chosen.
 */
QString exportFileName(const TExportFormat &format, bool useSaveOptions, TPedigree &family)
{
    QString name;
    if (useSaveOptions) {
        // Without a folder the file would land wherever the process happens to stand.
        if (SaveOptions().fileLocation.trimmed().isEmpty()) {
            showMessageDialog(QLatin1String(format.failureTitle),
                              QStringLiteral("There is no file location"),
                              QStringLiteral("Set the folder in the options for closing "
                                             "drawings. The drawing has not been saved."),
                              cbOK,
                              0,
                              tiError);
            return QString();
        }
        name = family.saveOnCloseFileName();
    } else {
        TFileRequest request;
        request.kind = TFileRequest::Save;
        request.title = QLatin1String(format.title);
        request.folder = fileDialogFolder((settings().*format.folder)());
        request.fileName =
            family.PedigreeNumber() + QLatin1Char('.') + QLatin1String(format.suffix);
        request.filter = QLatin1String(format.filter);
        request.defaultSuffix = QLatin1String(format.suffix);
        name = presenter().chooseFile(request);
    }
    if (name.isEmpty())
        return QString();
    if (&format == &kPNG
        || (&format == &kMetafile && name.endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive)))
        name = withSuffix(name, QLatin1String(format.suffix));
    (settings().*format.setFolder)(folders::withSlash(QFileInfo(name).absolutePath()));
    return name;
}

/** What a drawing made for a file or the clipboard covers, and how it is drawn. */
struct TDrawingFrame
{
    QSize size;
    eOutput output = oMetafile;
    // The whole drawing's frame as measured, which the controller draws from; none for the
    // marked copy area.
    std::optional<TPedigreeObject::TPictureFrame> whole;

    /** The drawing made on the canvas from the frame's corner. */
    void draw(TPedigreeObject &pedigree, TCanvas &canvas, eMetafileTypes kind) const
    {
        pedigree.drawPedigree(
            pedigree.Pedigree(), canvas, clWhite, output, kind, whole ? &*whole : nullptr);
    }
};

/**
 * Places the drawing origin for the drawing of that kind: the marked copy area for a copy (the
 * origin moved by its left and top), else the whole drawing, measured here once, from its
 * frame's corner. The caller keeps the origin.
 */
TDrawingFrame frameDrawing(eMetafileTypes kind, TPedigreeObject &pedigree, TCanvas &canvas)
{
    TDrawingFrame frame;
    if (kind == sendToClipboard && pedigree.rubberBandDrawn) {
        const TRect &area = pedigree.rubberBand;
        const TPoint origin = drawingOrigin();
        setDrawingOrigin(origin.X + area.Left, origin.Y + area.Top);
        frame.size = QSize(std::max(area.width(), kMinimumCopySide),
                           std::max(area.height(), kMinimumCopySide));
        frame.output = oCopy;
    } else {
        frame.whole = pedigree.pictureFrame(canvas);
        frame.size = frame.whole->size;
    }
    return frame;
}

/**
 * Records the drawing into the picture (placed as frameDrawing places it). The picture is white
 * where nothing is drawn; its bounding rectangle is its size. The caller keeps the origin.
 */
void recordDrawing(eMetafileTypes kind,
                   TPedigreeObject &pedigree,
                   TCanvas &canvas,
                   QPicture &metafile)
{
    const TDrawingFrame frame = frameDrawing(kind, pedigree, canvas);
    metafile = QPicture();
    {
        TPainterCanvas pictureCanvas(&metafile);
        pictureCanvas.painter()->fillRect(QRect(QPoint(0, 0), frame.size), Qt::white);
        frame.draw(pedigree, pictureCanvas, kind);
    }
    metafile.setBoundingRect(QRect(QPoint(0, 0), frame.size));
}

/** The picture as SVG on the device, at the settings' resolution; texts stay text. */
bool writeSvg(const QPicture &metafile, QIODevice &device)
{
    const QRect bounds = metafile.boundingRect();
    TSvgWriter svg(&device, bounds.size(), settings().pixelsPerInch());
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.fillRect(QRect(QPoint(0, 0), bounds.size()), Qt::white);
    // A picture played on a device of another resolution is scaled to it; the drawing's pixels
    // are already at the settings' resolution, which only sets the SVG's size on paper.
    painter.scale(double(metafile.logicalDpiX()) / svg.logicalDpiX(),
                  double(metafile.logicalDpiY()) / svg.logicalDpiY());
    painter.drawPicture(0, 0, metafile);
    return painter.end();
}

/**
 * The drawing made straight onto an SVG document on the device, as its picture would be made and
 * played there (at the picture's resolution, the settings' only setting the size on paper),
 * without the picture. The caller keeps the origin.
 */
bool writeDrawingSvg(eMetafileTypes kind,
                     TPedigreeObject &pedigree,
                     TCanvas &canvas,
                     QIODevice &device)
{
    const TDrawingFrame frame = frameDrawing(kind, pedigree, canvas);
    const QPicture picture;
    TSvgWriter svg(&device,
                   frame.size,
                   QSize(picture.logicalDpiX(), picture.logicalDpiY()),
                   settings().pixelsPerInch());
    TPainterCanvas svgCanvas(&svg);
    if (!svgCanvas.isActive())
        return false;
    svgCanvas.painter()->fillRect(QRect(QPoint(0, 0), frame.size), Qt::white);
    // The family as its picture, played onto the writer, was placed.
    svg.setPlacedAsPicture(true);
    frame.draw(pedigree, svgCanvas, kind);
    return svgCanvas.painter()->end();
}

/** The picture played into an image of its size, on white: the size of the SVG and the PNG. */
QImage pictureImage(const QPicture &metafile)
{
    const QRect bounds = metafile.boundingRect();
    QImage image(std::max(bounds.width(), 1), std::max(bounds.height(), 1), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, metafile);
    return image;
}

/** Writes the file whole or not at all; the reason when it could not be written. */
template <typename Write> std::optional<QString> writeWhole(const QString &fileName, Write write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fileName + QStringLiteral(": ") + file.errorString();
    // The snapshot file lies in the per-user data folder, closed to other accounts like the rest
    // of it.
    if (!folders::shareNewFile(file, fileName)) {
        file.cancelWriting();
        return fileName + QStringLiteral(": ") + file.errorString();
    }
    if (std::optional<QString> failed = write(file)) {
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return fileName + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
}

std::optional<QString> writeSvgFile(eMetafileTypes kind,
                                    TPedigreeObject &pedigree,
                                    TCanvas &canvas,
                                    const QString &fileName)
{
    return writeWhole(fileName, [&](QSaveFile &file) -> std::optional<QString> {
        if (!writeDrawingSvg(kind, pedigree, canvas, file))
            return fileName + QStringLiteral(": the drawing could not be written as SVG");
        return std::nullopt;
    });
}

void copyToClipboard(const QPicture &metafile)
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    writeSvg(metafile, buffer);
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), svg);
    data->setImageData(pictureImage(metafile));
    QGuiApplication::clipboard()->setMimeData(data);
}

/**
 * Makes the drawing and sends it on by kind: the files are written as SVG straight from the
 * family, leaving the picture empty; the other kinds record the picture, and the clipboard takes
 * it. The reason when a write failed.
 */
std::optional<QString> sendDrawing(eMetafileTypes kind,
                                   TPedigreeObject &pedigree,
                                   TCanvas &canvas,
                                   bool useSaveOptions,
                                   QPicture &metafile,
                                   bool &sent)
{
    sent = true;
    switch (kind) {
    case sendToFile: {
        metafile = QPicture();
        const QString name = exportFileName(kMetafile, useSaveOptions, pedigree.Pedigree());
        if (name.isEmpty()) {
            sent = false;
            return std::nullopt;
        }
        if (std::optional<QString> failed = writeSvgFile(kind, pedigree, canvas, name))
            return failed;
        recordDrawingSaved(uaSaveMetafile, pedigree.Pedigree());
        return std::nullopt;
    }
    case sendToSnapshotFile:
        metafile = QPicture();
        return writeSvgFile(kind, pedigree, canvas, TPedigreeDBSource::snapshotFileName());
    case sendToClipboard:
        recordDrawing(kind, pedigree, canvas, metafile);
        copyToClipboard(metafile);
        recordDrawingSaved(uaCopyPed, pedigree.Pedigree());
        return std::nullopt;
    case sendToMemoryForPrinter:
    case sendToNone:
    case sendToTempFile:
        recordDrawing(kind, pedigree, canvas, metafile);
        return std::nullopt;
    }
    return std::nullopt;
}

/** The image of the drawing written to the file in the format (PNG, JPEG or bitmap). */
std::optional<QString> writeImage(const TExportFormat &format,
                                  TPedigreeObject &pedigree,
                                  TCanvas &canvas,
                                  const QString &name,
                                  QPicture &metafile)
{
    try {
        if (&format == &kPNG) {
            // Band by band, so a wide family never needs its whole bitmap at once.
            QString error;
            if (!pedigree.copyToPngFile(name, canvas, error, bandedpng::kBandRows))
                return error;
            return std::nullopt;
        }
        makePedigreeMetafile(sendToTempFile, pedigree, canvas, false, metafile);
        const QImage image = pictureImage(metafile);
        return writeWhole(name, [&](QSaveFile &file) -> std::optional<QString> {
            QImageWriter writer(&file, format.imageFormat);
            if (image.isNull() || !writer.write(image))
                return name + QStringLiteral(": ") + writer.errorString();
            return std::nullopt;
        });
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
}

bool saveAsImage(const TExportFormat &format,
                 const TSaveOptions *options,
                 TPedigreeObject &pedigree,
                 TCanvas &canvas,
                 QPicture &metafile)
{
    const QString name = exportFileName(format, options != nullptr, pedigree.Pedigree());
    if (name.isEmpty())
        return false;
    if (const std::optional<QString> failed =
            writeImage(format, pedigree, canvas, name, metafile)) {
        tellExportFailure(format, *failed);
        return false;
    }
    recordDrawingSaved(format.logged, pedigree.Pedigree());
    return true;
}

QString column(int value)
{
    return QStringLiteral("%1").arg(value, -8);
}

QString column(const QString &value)
{
    return QStringLiteral("%1").arg(value, -8);
}

QString column(bool value)
{
    return column(value ? -1 : 0);
}

/** The settings file's lines without the "Pass key" section, which holds the user's secrets. */
QStringList withoutPassKey(const QStringList &lines)
{
    QStringList kept;
    bool inPassKey = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            inPassKey = trimmed.mid(1, trimmed.size() - 2)
                            .trimmed()
                            .compare(QStringLiteral("Pass key"), Qt::CaseInsensitive)
                        == 0;
        if (!inPassKey)
            kept << line;
    }
    return kept;
}

} // namespace

void recordDrawingSaved(eUserActionKinds kind, TPedigree &family)
{
    try {
        pedigreeWriter().recordUserAction(kind, family);
    } catch (const TDatabaseError &) {
    }
}

bool makePedigreeMetafile(eMetafileTypes kind,
                          TPedigreeObject &pedigree,
                          TCanvas &canvas,
                          bool useSaveOptions,
                          QPicture &metafile)
{
    const TDrawingOriginScope keptOrigin;
    // Only the kinds that leave the program tell their failures here; a picture kept for the
    // printer or another export fails in its caller's hands.
    const bool tells = kind == sendToFile || kind == sendToClipboard;
    std::optional<QString> failed;
    bool sent = false;
    try {
        failed = sendDrawing(kind, pedigree, canvas, useSaveOptions, metafile, sent);
    } catch (const std::exception &error) {
        if (!tells && kind != sendToSnapshotFile)
            throw;
        failed = QString::fromLocal8Bit(error.what());
    }
    if (failed) {
        if (tells)
            showMessageDialog(kind == sendToFile ? QLatin1String(kMetafile.failureTitle)
                                                 : QStringLiteral("Copy pedigree drawing"),
                              kSizeProblem,
                              *failed,
                              cbOK,
                              0,
                              tiError);
        return false;
    }
    return sent;
}

bool savePedigreeAsMetafileFile(const TSaveOptions *options,
                                TPedigreeObject &pedigree,
                                TCanvas &canvas,
                                QPicture &metafile)
{
    return makePedigreeMetafile(sendToFile, pedigree, canvas, options != nullptr, metafile);
}

bool savePedigreeAsPNG(const TSaveOptions *options,
                       TPedigreeObject &pedigree,
                       TCanvas &canvas,
                       QPicture &metafile)
{
    return saveAsImage(kPNG, options, pedigree, canvas, metafile);
}

bool savePedigreeAsJPEG(const TSaveOptions *options,
                        TPedigreeObject &pedigree,
                        TCanvas &canvas,
                        QPicture &metafile)
{
    return saveAsImage(kJPEG, options, pedigree, canvas, metafile);
}

bool savePedigreeAsBitmap(const TSaveOptions *options,
                          TPedigreeObject &pedigree,
                          TCanvas &canvas,
                          QPicture &metafile)
{
    return saveAsImage(kBitmap, options, pedigree, canvas, metafile);
}

std::optional<QString> writeDrawingImage(eSaveOptionsFileType type,
                                         TPedigreeObject &pedigree,
                                         TCanvas &canvas,
                                         const QString &fileName,
                                         QPicture &metafile)
{
    switch (type) {
    case soPNG:
        return writeImage(kPNG, pedigree, canvas, fileName, metafile);
    case soJPG:
        return writeImage(kJPEG, pedigree, canvas, fileName, metafile);
    case soBMP:
        return writeImage(kBitmap, pedigree, canvas, fileName, metafile);
    case soEMF:
        break;
    }
    return fileName + QStringLiteral(": not an image format");
}

bool closeOptionsWantDrawing(const TSaveOptions &options, QObject *owner)
{
    if (options.saveOption == soSometimes) {
        static const char *const kinds[] = {"png file", "jpeg", "metafile", "bitmap file"};
        const int type = int(options.useFileType);
        const QString kind = type >= 0 && type < 4 ? QLatin1String(kinds[type]) : QString();
        return showMessageDialog(
                   QStringLiteral("Closing drawing"),
                   QStringLiteral("Do you want to save a drawing of the pedigree as a ") + kind
                       + QLatin1Char('?'),
                   QString(),
                   cbOK | cbCancel,
                   0,
                   tiQuestion,
                   owner)
               == mrOk;
    }
    return options.saveOption == soAlways;
}

bool savePedigreeAs(eSaveOptionsFileType type,
                    const TSaveOptions *options,
                    TPedigreeObject &pedigree,
                    TCanvas &canvas,
                    QPicture &metafile)
{
    switch (type) {
    case soPNG:
        return savePedigreeAsPNG(options, pedigree, canvas, metafile);
    case soJPG:
        return savePedigreeAsJPEG(options, pedigree, canvas, metafile);
    case soEMF:
        return savePedigreeAsMetafileFile(options, pedigree, canvas, metafile);
    case soBMP:
        return savePedigreeAsBitmap(options, pedigree, canvas, metafile);
    }
    return false;
}

// ---- The debug dump ----

QString debugDumpFileName()
{
    return folders::perUserDataFolder() + QStringLiteral("QZdebug.txt");
}

QStringList debugDumpLines(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)
{
    const QString settingsFile = TSettingsFiles::userSettingsFileName();
    QStringList lines{QStringLiteral("->->") + settingsFile};
    lines << withoutPassKey(readSideFileLines(settingsFile).value_or(QStringList()));

    lines << QStringLiteral("->-> pedigree number -> ") + pedigree.PedigreeNumber()
          << QStringLiteral("->-> Pedigree dimensions")
          << QStringLiteral("XOrigin YOrigin Width   Height")
          << column(xOrigin) + column(yOrigin) + column(width) + column(height);

    lines << QStringLiteral("->-> individuals")
          << QStringLiteral("ID      Mum     Dad     pX      pY      DelSym  Deleted PtNo    Sex  "
                            "   col     row     pos.X   pos.Y   anchor  to      XDev    YDev    x0 "
                            "     y0      x1      y1");
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        lines << column(i) + column(s.MumID()) + column(s.DadID()) + column(s.pX()) + column(s.pY())
                     + column(s.DeleteSymbol()) + column(s.isDeleted()) + column(s.PtNo())
                     + column(int(s.sex())) + column(s.col()) + column(s.row())
                     + column(s.position().X) + column(s.position().Y) + column(s.isAnchored())
                     + column(s.anchorToSymbol()) + column(s.anchorXDev()) + column(s.anchorYDev())
                     + column(s.x0()) + column(s.y0()) + column(s.x1()) + column(s.y1());
    }

    lines << QStringLiteral("->-> annotations X & Y")
          << QStringLiteral("pX      pY      x0      y0      to      XDev    YDev");
    for (int i = 0; i < pedigree.numAnnotations(); ++i) {
        const TAnnotation &a = *pedigree.getAnnotation(i);
        lines << column(a.pX()) + column(a.pY()) + column(a.Anchorx0()) + column(a.Anchory0())
                     + column(a.anchorToSymbol()) + column(a.anchorXDev()) + column(a.anchorYDev());
    }

    lines << QStringLiteral("->-> manifestations X & Y")
          << QStringLiteral("posX    posY    pX      pY      Left    Right   Width   Height");
    const TManifestations &key = Manifestations();
    const TRect placed = key.calculatedPosition();
    lines << column(key.position().X) + column(key.position().Y) + column(key.pX())
                 + column(key.pY()) + column(placed.Left) + column(placed.Right)
                 + column(placed.width()) + column(placed.height());
    return lines;
}

void writeDebugDumpFile(TPedigree &pedigree, int xOrigin, int yOrigin, int width, int height)
{
    const QString title = QStringLiteral("Debug output");
    const QString fileName = debugDumpFileName();
    if (!makeDataFolders()
        || !writeSideFileLines(fileName,
                               debugDumpLines(pedigree, xOrigin, yOrigin, width, height))) {
        showMessageDialog(
            title, QStringLiteral("The output could not be saved"), fileName, cbOK, 0, tiError);
        return;
    }
    const QString holds =
        QStringLiteral("\r\n\r\nThe file holds your settings (without the pass key), the "
                       "drawing's layout numbers and each individual's PtNo.");
    if (showMessageDialog(title,
                          QStringLiteral("The output has been saved to this file"),
                          fileName + holds,
                          0,
                          100,
                          tiQuestion,
                          nullptr,
                          QStringLiteral("OK;Send Email"))
        != mrCustomFirst + 1)
        return;
    const TMemIniFile &global = settingsFiles().globalSettings();
    const QString support = QStringLiteral("Support");
    sendMailLoaded(QStringLiteral("Debug file"),
                   QStringLiteral("This is the debug output for family ")
                       + pedigree.PedigreeNumber(),
                   fileName,
                   global.ReadString(support, QStringLiteral("Address"), QString()),
                   global.ReadString(support, QStringLiteral("Name"), QString()),
                   QString(),
                   QString());
}
