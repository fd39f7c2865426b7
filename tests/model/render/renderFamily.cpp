// Draws a fixture family to a picture, as the pedigree window's controller draws a family for
// the screen, a bitmap, a metafile or the printer (a test program, not a product feature).
//
//   render_family --list
//   render_family --fixture showcase --out s.png [--kind screen|bitmap|metafile|printer]
//                 [--scale S] [--colour off] [--read-only] [--partial]
//                 [--annotation FILE.rtf] [--edit N]
//
// The format follows the extension of --out: .png and .jpg (the drawing on an image), .svg
// (texts stay text; a name given as .emf is written as .svg) and .pdf (one page the size of the
// drawing). Pictures are drawn at the settings' resolution, 96 pixels per inch. The kind defaults
// to metafile for .svg, printer for .pdf and screen otherwise.
//
// --annotation adds a free annotation read from the file (placed right of the drawing, as a
// family's unplaced annotations are). --edit N opens the annotation editor on annotation N
// (from 0; it needs a display), prints the editor's modal result and then draws the family as
// the edit left it. Without --edit nobody is asked anything: messages are printed and answered
// with their defaults.

#include "TDrawingFixtures.h"
#include "admin/uUserDetails.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uBoundsCanvas.h"
#include "foundation/uCanvas.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uFolders.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uRtfReader.h"
#include "model/uSymbolTypes.h"

#ifdef LINEACOR_HAVE_ANNOTATION_FORM
#include "foundation/forms/uWidgetPresenter.h"
#include "model/forms/uAnnotationForm.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The metafile's drawing starts this far inside its top-left corner.
constexpr int kMetafileMargin = 64;
// Room the annotations' first drawing has beyond the drawing's extent.
constexpr int kLayoutRoom = 1024;
constexpr int kJpegQuality = 90;
// A larger drawing (a huge annotation) is cut to this many pixels a side.
constexpr int kMaxSide = 16384;

QTextStream out(stdout);
QTextStream err(stderr);

/** Nobody answers: each message is printed and answered with its default. */
class TPrintingPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        err << "[message] " << request.title << ": " << request.instruction << ' '
            << request.content << '\n';
        err.flush();
        return request.defaultButton != 0 ? request.defaultButton : mrOk;
    }
    std::optional<QString> input(const TInputRequest &request) override
    {
        return request.initialText;
    }
    QString chooseFile(const TFileRequest &) override { return QString(); }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

/** The editor as the annotations use it, printing each modal result it gives. */
class TReportingEditor final : public IAnnotationEditor
{
public:
    explicit TReportingEditor(IAnnotationEditor *editor)
        : fEditor(editor)
    {}
    QByteArray &annotationStream() override
    {
        return fEditor != nullptr ? fEditor->annotationStream() : fStream;
    }
    void setAnnotationName(const QString &name) override
    {
        if (fEditor != nullptr)
            fEditor->setAnnotationName(name);
    }
    int showEditor(bool readOnly) override
    {
        const int result = fEditor != nullptr ? fEditor->showEditor(readOnly) : mrCancel;
        out << "modal result " << result << '\n';
        out.flush();
        return result;
    }

private:
    IAnnotationEditor *fEditor;
    QByteArray fStream;
};

/** Pictures are made at the settings' resolution (96 pixels per inch for the fixtures). */
int pixelsPerInch()
{
    return settings().pixelsPerInch();
}

enum class TFormat { Png, Jpeg, Svg, Pdf };

std::optional<TFormat> formatOf(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("png"))
        return TFormat::Png;
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return TFormat::Jpeg;
    if (s == QLatin1String("svg") || s == QLatin1String("emf"))
        return TFormat::Svg;
    if (s == QLatin1String("pdf"))
        return TFormat::Pdf;
    return std::nullopt;
}

std::optional<eOutput> kindOf(const QString &name)
{
    if (name == QLatin1String("screen"))
        return oScreen;
    if (name == QLatin1String("bitmap"))
        return oBitmap;
    if (name == QLatin1String("metafile"))
        return oMetafile;
    if (name == QLatin1String("printer"))
        return oPrinter;
    return std::nullopt;
}

/** The drawing's extent on a canvas of the output's resolution. */
struct TExtent
{
    int oX = 0;
    int oY = 0;
    int width = 0;
    int height = 0;
};

QImage blankImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(pixelsPerInch() / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

/** A canvas that measures for pictures that show no row below `lowestShown`. */
class TMeasuringCanvas
{
public:
    explicit TMeasuringCanvas(int lowestShown)
        : fScratch(blankImage(16, 16))
        , fCanvas(&fScratch)
        , fBounds(fCanvas)
    {
        fBounds.setLowestWanted(lowestShown);
    }
    TCanvas &canvas() { return fBounds; }

private:
    QImage fScratch;
    TPainterCanvas fCanvas;
    TBoundsCanvas fBounds;
};

/** The extent, measured for pictures that show no row below `lowestShown`. */
TExtent measure(TPedigree &pedigree, int lowestShown)
{
    TMeasuringCanvas measuring(lowestShown);
    TExtent e;
    pedigree.getDimensions(measuring.canvas(), e.oX, e.oY, e.width, e.height);
    return e;
}

/**
 * The lowest row any picture of the family shows, the screen's included: a picture is cut at
 * kMaxSide rows below its top, which is the drawing's less the margin (a metafile's) or row 0.
 * What is added to the family (an annotation, the key) lies below its top or raises it.
 */
int lowestRowShown(TPedigree &pedigree)
{
    return std::max(measure(pedigree, kMaxSide).oY, 0) + kMaxSide;
}

/**
 * What the pedigree window's controller does for one drawing: the background, the extent from
 * getDimensions, and for a metafile the origin moved to the drawing's top-left less 64 pixels
 * for the call; the printer draws with the printing flag and the information box centred.
 */
void drawPedigree(
    TPedigree &pedigree, TCanvas &canvas, TColor background, eOutput kind, int w, int h)
{
    canvas.brush() = TBrush{};
    canvas.brush().Color = background;
    canvas.fillRect(TRect{0, 0, w, h});
    TExtent e;
    pedigree.getDimensions(canvas, e.oX, e.oY, e.width, e.height);
    const TDrawingOriginScope keptOrigin;
    if (kind == oMetafile)
        setDrawingOrigin(e.oX - kMetafileMargin, e.oY - kMetafileMargin);
    const bool printing = kind == oPrinter || kind == oPrintPreview;
    if (printing) {
        pedigreeBox().setPedigree(&pedigree);
        pedigreeBox().setPageWidth(w);
        pedigreeBox().centre = true;
    }
    bool overlaps = false;
    pedigree.draw(canvas, printing, kind, e.oX, overlaps);
    showPendingUserSymbolMessages();
}

bool render(
    TPedigree &pedigree, const QString &file, TFormat format, eOutput kind, int lowestShown)
{
    const TColor background =
        kind == oMetafile || kind == oPrinter ? clWhite : settings().bkColour();

    // The window has shown the family before it is exported: the boxes' and annotations' sizes
    // are known from a drawing only (the annotations' from one on the screen), and the extent
    // includes them. The screen is as wide as the drawing and some room, which is the room the
    // annotations are laid out in; no higher than a picture is, as the rows below the picture's
    // cut (a long annotation's, say) are never shown.
    {
        const TExtent first = measure(pedigree, lowestShown);
        QImage screen = blankImage(std::max(first.width, 0) + kLayoutRoom,
                                   std::min(std::max(first.height, 0) + kLayoutRoom, kMaxSide));
        TPainterCanvas canvas(&screen);
        bool overlaps = false;
        pedigree.draw(canvas, false, oScreen, first.oX, overlaps);
    }

    const TExtent e = measure(pedigree, lowestShown);
    const int shiftX = kind == oMetafile ? e.oX - kMetafileMargin : 0;
    const int shiftY = kind == oMetafile ? e.oY - kMetafileMargin : 0;
    const int w = std::clamp(e.width - shiftX, 1, kMaxSide);
    const int h = std::clamp(e.height - shiftY, 1, kMaxSide);
    if (w < e.width - shiftX || h < e.height - shiftY) {
        err << "The drawing is cut to " << w << " x " << h << " pixels.\n";
        err.flush();
    }

    switch (format) {
    case TFormat::Png:
    case TFormat::Jpeg: {
        QImage image = blankImage(w, h);
        {
            TPainterCanvas canvas(&image);
            drawPedigree(pedigree, canvas, background, kind, w, h);
        }
        return format == TFormat::Png ? image.save(file, "PNG")
                                      : image.save(file, "JPEG", kJpegQuality);
    }
    case TFormat::Svg: {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setResolution(pixelsPerInch());
        svg.setTitle(pedigree.PedigreeNumber());
        {
            TPainterCanvas canvas(&svg);
            if (!canvas.isActive())
                return false;
            drawPedigree(pedigree, canvas, background, kind, w, h);
        }
        return QFileInfo(file).size() > 0;
    }
    case TFormat::Pdf: {
        QPdfWriter pdf(file);
        pdf.setResolution(pixelsPerInch());
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(w * 72.0 / pixelsPerInch(), h * 72.0 / pixelsPerInch()),
                                  QPageSize::Point,
                                  QString(),
                                  QPageSize::ExactMatch),
                        QPageLayout::Portrait,
                        QMarginsF()));
        pdf.setTitle(pedigree.PedigreeNumber());
        {
            TPainterCanvas canvas(&pdf);
            if (!canvas.isActive())
                return false;
            drawPedigree(pedigree, canvas, background, kind, w, h);
        }
        return QFileInfo(file).size() > 0;
    }
    }
    return false;
}

/** At most what the reader reads: a larger file is not loaded whole. */
std::optional<QByteArray> readDocument(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(TRtfLimits::maxInputBytes + 1);
}

} // namespace

int main(int argc, char **argv)
{
    bool editing = false;
    for (int i = 1; i < argc; ++i)
        editing = editing || QByteArray(argv[i]) == "--edit";
    // Only the editor needs a display.
    if (!editing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("render_family"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws a fixture family to a picture."));
    parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Names the fixtures."));
    const QCommandLineOption fixture(
        QStringLiteral("fixture"), QStringLiteral("The family to draw."), QStringLiteral("name"));
    const QCommandLineOption output(QStringLiteral("out"),
                                    QStringLiteral("The picture: .png, .jpg, .svg or .pdf."),
                                    QStringLiteral("file"));
    const QCommandLineOption kindOption(QStringLiteral("kind"),
                                        QStringLiteral("screen, bitmap, metafile or printer."),
                                        QStringLiteral("kind"));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("The drawing scale (0.12 to 2)."),
                                   QStringLiteral("scale"),
                                   QStringLiteral("1"));
    const QCommandLineOption colour(QStringLiteral("colour"),
                                    QStringLiteral("off: black and white, with patterns."),
                                    QStringLiteral("on|off"),
                                    QStringLiteral("on"));
    const QCommandLineOption readOnly(QStringLiteral("read-only"),
                                      QStringLiteral("The family is opened read only."));
    const QCommandLineOption partial(QStringLiteral("partial"),
                                     QStringLiteral("The family is partial."));
    const QCommandLineOption annotation(QStringLiteral("annotation"),
                                        QStringLiteral("Adds a free annotation from an RTF file."),
                                        QStringLiteral("file"));
    const QCommandLineOption edit(QStringLiteral("edit"),
                                  QStringLiteral("Opens the editor on annotation N first."),
                                  QStringLiteral("N"));
    parser.addOptions(
        {list, fixture, output, kindOption, scale, colour, readOnly, partial, annotation, edit});
    parser.process(app);

    if (parser.isSet(list)) {
        for (const TDrawingFixture &f : drawingFixtures())
            out << f.name << "\t" << f.description << '\n';
        return 0;
    }
    const TDrawingFixture *chosen = findDrawingFixture(parser.value(fixture));
    if (chosen == nullptr) {
        err << "Name a fixture with --fixture (see --list).\n";
        return 2;
    }
    const QString file = parser.value(output);
    const std::optional<TFormat> format = formatOf(QFileInfo(file).suffix());
    if (file.isEmpty() || !format) {
        err << "Name the picture with --out: .png, .jpg, .svg or .pdf.\n";
        return 2;
    }
    QString target = file;
    if (QFileInfo(file).suffix().compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0) {
        target.chop(3);
        target += QStringLiteral("svg");
    }
    const QString kindName = parser.isSet(kindOption)  ? parser.value(kindOption)
                             : *format == TFormat::Svg ? QStringLiteral("metafile")
                             : *format == TFormat::Pdf ? QStringLiteral("printer")
                                                       : QStringLiteral("screen");
    const std::optional<eOutput> kind = kindOf(kindName);
    if (!kind) {
        err << "--kind is screen, bitmap, metafile or printer.\n";
        return 2;
    }
    bool scaleRead = false;
    const float drawingScale = parser.value(scale).toFloat(&scaleRead);
    if (!scaleRead || drawingScale <= 0.12f || drawingScale > 2.01f) {
        err << "--scale lies above 0.12 and up to 2.\n";
        return 2;
    }
    if (parser.value(colour) != QLatin1String("on")
        && parser.value(colour) != QLatin1String("off")) {
        err << "--colour is on or off.\n";
        return 2;
    }
    int editIndex = -1;
    if (parser.isSet(edit)) {
        bool read = false;
        editIndex = parser.value(edit).toInt(&read);
        if (!read || editIndex < 0) {
            err << "--edit takes the number of an annotation, from 0.\n";
            return 2;
        }
    }

    // Settings files go to a folder of the program's own, never the user's.
    QTemporaryDir settingsRoot;
    if (!settingsRoot.isValid()) {
        err << "Cannot make a temporary folder.\n";
        return 1;
    }
    folders::setFolderRoot(settingsRoot.path());
    installFontSubstitutions();
    startDateFormat(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));

    // Someone who may edit is logged on: only --read-only makes the family read only.
    TUserRow user;
    user.userID = QStringLiteral("render");
    user.fullName = QStringLiteral("Renderer");
    user.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(user);

    TPrintingPresenter printing;
    const TScopedInstance<TPresenter> presenterInPlace(printing);
    TViewAttributes settings(nullptr);
    const TScopedInstance<TViewAttributes> settingsInPlace(settings);
    applyDrawingFixtureSettings(settings);
    settings.setScaling(drawingScale);
    settings.setOutputInColourForTests(parser.value(colour) == QLatin1String("on"));

    std::unique_ptr<IAnnotationEditor> form;
#ifdef LINEACOR_HAVE_ANNOTATION_FORM
    if (editing) {
        installWidgetPresenter();
        form = std::make_unique<TAnnotationForm>();
    }
#endif
    TReportingEditor editor(form.get());

    int result = 0;
    {
        TPedigree pedigree;
        chosen->build(pedigree, &editor);
        pedigree.setIsReadOnlyPedigree(parser.isSet(readOnly));
        pedigree.setIsPartialPedigree(parser.isSet(partial));

        const int lowestShown = lowestRowShown(pedigree);
        if (parser.isSet(annotation)) {
            const std::optional<QByteArray> rtf = readDocument(parser.value(annotation));
            if (!rtf) {
                err << "Cannot read " << parser.value(annotation) << ".\n";
                return 1;
            }
            // Placed right of the drawing, as an annotation without a position is.
            addFreeAnnotation(pedigree, *rtf, 0, 0, &editor);
            // The note is placed below the extent in unscaled pixels, which the pictures show at
            // the drawing scale: the extent is measured down to the row shown lowest at it.
            const double scaling = std::min(double(settings.scaling()), 1.0);
            TMeasuringCanvas measuring(int(std::ceil(lowestShown / scaling)));
            pedigree.checkAnnotationPositions(measuring.canvas());
        }

        if (editIndex >= 0) {
            TAnnotation *chosenAnnotation = pedigree.getAnnotation(editIndex);
            if (chosenAnnotation == nullptr) {
                err << "The family has " << pedigree.numAnnotations() << " annotations.\n";
                return 2;
            }
            if (form == nullptr)
                err << "This build has no annotation editor: nothing is shown.\n";
            const bool changed = chosenAnnotation->performDblClick(pedigree.IsReadOnlyPedigree());
            out << (changed ? "annotation changed" : "annotation unchanged") << '\n';
            out.flush();
        }

        if (!render(pedigree, target, *format, *kind, lowestShown)) {
            err << "Cannot write " << target << ".\n";
            result = 1;
        } else {
            out << target << '\n';
        }
    }
    resetDrawingFixtureState();
    return result;
}
