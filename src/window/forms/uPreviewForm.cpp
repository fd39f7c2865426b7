/*
 * Previews a recorded drawing on the outline of the printer's page and prints it, either fitted to
 * one page or spread over sheets. AssignMetafile takes the recording and FormShow derives its
 * size, after which FormPaint and printDrawing lay it out along the same lines, sharing
 * printerPage, pagedPrint and the drawing routine so that screen and paper agree. The settings and
 * the information box are shared with the rest of the program, so scope objects and FormClose put
 * back what is changed here. Printing, and accepting a printer change, close the form through
 * done().
 */
#include "window/forms/uPreviewForm.h"

#include "ui_uPreviewForm.h"

#include "database/uPedigreeDB.h"
#include "foundation/forms/uPdfPrintFile.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "foundation/uEveryScript.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPictureCells.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uPedigreeWriter.h"
#include "model/uSymbols.h"
#include "window/forms/uGuardedAction.h"
#include "window/forms/uOptionsForm.h"
#include "window/forms/uScaleDlg.h"
#include "window/uPrintGeometry.h"
#include "window/uWindowMessages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>

#include <cmath>
#include <optional>

using namespace printgeometry;

namespace {

constexpr int kHelpTopic = 350;
constexpr TColor kPageOutlineColour = 32768; // green
const QString kPrintPreview = QStringLiteral("Print preview");
const QString kPrintingPedigree = QStringLiteral("Printing pedigree");

// The values are indexes into PrintOutCB: FormShow selects by them and PrintActionExecute compares
// with them, so they must keep the order of the combo box's items.
enum TPrintOut { poPedigreeOnly, poPedigreeAndText, poTextOnly };

/** The settings' resolution is the printer's while a job runs, and back afterwards. */
class TResolutionScope
{
public:
    // The old values are read in the initialisers, before the body changes them. Scopes may nest:
    // while a job runs, boxOnPaper opens a second one inside that of PrintActionExecute, and its
    // end gives back the printer's resolution, not the screen's.
    TResolutionScope(int horizontal, int vertical)
        : fHorizontal(settings().pixelsPerInch())
        , fVertical(settings().verticalPixelsPerInch())
    {
        settings().setResolution(horizontal, vertical);
    }
    ~TResolutionScope() { settings().setResolution(fHorizontal, fVertical); }
    // A copy would put the old resolution back a second time, at the end of its own life.
    TResolutionScope(const TResolutionScope &) = delete;
    TResolutionScope &operator=(const TResolutionScope &) = delete;

private:
    int fHorizontal;
    int fVertical;
};

/** The printer's orientation as it was, whatever the job did to it. */
class TOrientationScope
{
public:
    // Holds a reference, so the printer must outlive the scope. Only the orientation is kept;
    // other changes to the page layout stay.
    explicit TOrientationScope(QPrinter &printer)
        : fPrinter(printer)
        , fOrientation(printer.pageLayout().orientation())
    {}
    ~TOrientationScope() { fPrinter.setPageOrientation(fOrientation); }
    TOrientationScope(const TOrientationScope &) = delete;
    TOrientationScope &operator=(const TOrientationScope &) = delete;

private:
    QPrinter &fPrinter;
    QPageLayout::Orientation fOrientation;
};

/** The shared information box follows a layout while it is drawn, and measures its own after. */
class TFollowedBoxLayout
{
public:
    TFollowedBoxLayout(TPedigreeBox &box, std::optional<bool> sideBySide)
        : fBox(box)
    {
        fBox.followLayout(sideBySide);
    }
    // Goes back to the box measuring itself, not to an earlier setting. Two of these nested on one
    // box would end the outer one's effect early.
    ~TFollowedBoxLayout() { fBox.followLayout(std::nullopt); }
    TFollowedBoxLayout(const TFollowedBoxLayout &) = delete;
    TFollowedBoxLayout &operator=(const TFollowedBoxLayout &) = delete;

private:
    TPedigreeBox &fBox;
};

} // namespace

TPreviewForm::TPreviewForm(QWidget *parent, QPrinter &printer)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPreviewForm>())
    , fPrinter(printer)
    , fPrinterControls(new QToolBar(QStringLiteral("Printer controls"), this))
    , fDisplayControls(new QToolBar(QStringLiteral("Display controls"), this))
{
    // Creates the actions and the combo box, so it has to run before the tool bars are filled from
    // them.
    fUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    fPrinterControls->setObjectName(QStringLiteral("PrinterControls"));
    fDisplayControls->setObjectName(QStringLiteral("DisplayControls"));
    fPrinterControls->addActions({fUi->PropertiesAction, fUi->SetupAction, fUi->PrintAction});
    fDisplayControls->addActions({fUi->FitAction,
                                  fUi->ShowAction,
                                  fUi->ScaleAction,
                                  fUi->AttributesAction,
                                  fUi->HelpAction,
                                  fUi->CloseAction});
    fPrintOutAction = fDisplayControls->addWidget(fUi->PrintOutCB);
    // One tool bar above the other: side by side the narrow portrait form would hide "Print"
    // behind the tool bar's extension button.
    fUi->ToolbarPager->setSpacing(0);
    fUi->ToolbarPager->insertWidget(0, fPrinterControls);
    fUi->ToolbarPager->insertWidget(1, fDisplayControls);

    // Qt makes a tool tip from the action's text when none was set, so a tip equal to the text
    // without its ampersands counts as no title. An action "&Print" without its own tip then shows
    // the F1 line alone. The remove() works on the copy that text() returns and leaves the
    // action's text as it is.
    const auto bind = [this](QAction *action, void (TPreviewForm::*routine)()) {
        // Office-style hints: the action's title with the help line.
        const QString title = action->toolTip() == action->text().remove(QLatin1Char('&'))
                                  ? QString()
                                  : action->toolTip();
        action->setToolTip((title.isEmpty() ? QString() : title + QLatin1Char('\n'))
                           + QStringLiteral("Press F1 for more help."));
        // An action on a tool bar is not yet one of the form's own; adding it here makes its
        // shortcut work with the focus anywhere in the form.
        addAction(action);
        connectGuardedAction(action, this, [this, routine] { (this->*routine)(); });
    };
    bind(fUi->PrintAction, &TPreviewForm::PrintActionExecute);
    bind(fUi->SetupAction, &TPreviewForm::SetupActionExecute);
    bind(fUi->PropertiesAction, &TPreviewForm::PropertiesActionExecute);
    bind(fUi->FitAction, &TPreviewForm::FitActionExecute);
    bind(fUi->ShowAction, &TPreviewForm::ShowActionExecute);
    bind(fUi->ScaleAction, &TPreviewForm::ScaleActionExecute);
    bind(fUi->AttributesAction, &TPreviewForm::AttributesActionExecute);
    bind(fUi->HelpAction, &TPreviewForm::HelpActionExecute);
    bind(fUi->CloseAction, &TPreviewForm::CloseActionExecute);
    connect(fUi->PrintOutCB, &QComboBox::currentIndexChanged, this, [this] { update(); });

    // 1. The work area less 50 pixels each way.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int W = workArea.width() - 50;
    const int H = workArea.height() - 50;
    // 2. The page's proportions.
    QSize page;
    QString error;
    if (printerPage(page, error))
        fPrinterWidthHeightRatio = double(page.width()) / page.height();
    else
        showPrinterError(kPrintPreview, error);
    // 3.
    int width = W;
    // The side that limits the page is kept whole and the other follows from the ratio. With a
    // work area of 1920 by 1040, W is 1870 and H is 990, about 1.89; a page ratio of 0.7 is below
    // that, so the width becomes int(925 * 0.7) = 647 and the height stays 990. The test for H > 0
    // keeps the division defined.
    int height = H;
    if (H > 0 && fPrinterWidthHeightRatio >= double(W) / H)
        height = int(W / fPrinterWidthHeightRatio);
    else
        width = int((H - 65) * fPrinterWidthHeightRatio);
    resize(std::max(width, 200), std::max(height, 200));
    // 4.
    fHoldScale = settings().scaling();
    fHoldPedWinOrigin = drawingOrigin();
    // 5.
    fBoxHeight = std::max(this->height() - 135, 1);
    // Taken after the resize, from the height the form really has. A form 990 high gives a page
    // box 855 high and, at a ratio of 0.7, 598 wide. The lower limit of 1 keeps the preview scale
    // above zero in a very low form.
    fBoxWidth = int(fBoxHeight * fPrinterWidthHeightRatio);
    fSPageHeight = fBoxHeight;
    fSPageWidth = fBoxWidth;
    fXPages = fYPages = 1;
    fFittedToPage = true;
    fPrintComplete = false;
    updateFitActions();
}

TPreviewForm::~TPreviewForm()
{
    // The scale dialog holds a callback that repaints this form, so it must not outlive it, also
    // when the form is destroyed without done() having run.
    releaseScaleDlg(fScaleDlg);
}

// Call it before the form is shown: FormShow derives fMetafileSize from the frame, and a recording
// assigned later would be drawn with the size of the one before.
void TPreviewForm::AssignMetafile(const QPicture &metafile, eOutput source)
{
    fPedMetafile = metafile;
    // The remembered cells describe the previous recording. An equal cut of the new one would
    // otherwise find them and leave out the wrong sheets.
    fDrawnCellsCut = {};
    fDrawnCells.clear();
    const QRect drawn = metafile.boundingRect();
    // The frame starts at the origin, not at the first thing drawn, so the blank strip left of and
    // above the drawing is kept. Bounds from (30, 20) to (629, 419) give a frame of 630 by 420.
    // Anything at negative coordinates falls outside and is clipped.
    fFrame = drawn.isValid() ? QRect(QPoint(0, 0), drawn.bottomRight()) : QRect();
    fSource = source;
    // The display settings belong to the pedigree window's drawing only.
    fUi->AttributesAction->setEnabled(fSource == oScreen);
}

QComboBox *TPreviewForm::PrintOutCB() const
{
    return fUi->PrintOutCB;
}

QAction *TPreviewForm::action(const char *name) const
{
    // Gives null when no action has that object name.
    return findChild<QAction *>(QString::fromLatin1(name));
}

void TPreviewForm::applyFirstPageLayout(QPrinter &printer)
{
    // Read first, because the new layout replaces the whole old one and would otherwise lose the
    // orientation. On upright A4 the margins leave 160 by 247 mm to print on.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             orientation,
                             QMarginsF(25, 25, 25, 25),
                             QPageLayout::Millimeter,
                             QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);
}

// Gives the printable area inside the margins in printer pixels. The callers divide by its sides,
// so they may use the page only when this returns true; on failure it can hold an empty size. The
// error text is written on failure only.
bool TPreviewForm::printerPage(QSize &page, QString &error) const
{
    if (!fPrinter.isValid()) {
        error = QStringLiteral("The printer is not valid.");
        return false;
    }
    page = fPrinter.pageRect(QPrinter::DevicePixel).toRect().size();
    if (page.isEmpty() || fPrinter.resolution() <= 0) {
        error = QStringLiteral("The printer has no printable page.");
        return false;
    }
    return true;
}

void TPreviewForm::showPrinterError(const QString &title, const QString &text) const
{
    showMessageDialog(title, text, QString(), cbOK, 0, tiError);
}

void TPreviewForm::updateFitActions()
{
    fUi->FitAction->setEnabled(!fFittedToPage);
    fUi->ShowAction->setEnabled(fFittedToPage);
}

void TPreviewForm::FormShow()
{
    const int ppi = TViewAttributes::screenPixelsPerInch();
    // The recording's pixels count as screen pixels here, so the size no longer depends on a
    // device and can be laid out on the screen as well as on the printer.
    fMetafileSize = fFrame.isEmpty() ? QSize()
                                     : QSize(pixelsToMmUnits(fFrame.width(), ppi),
                                             pixelsToMmUnits(fFrame.height(), ppi));
    fUi->AttributesAction->setEnabled(fSource == oScreen);
    const bool texts = settings().PrintPopup();
    // A widget on a tool bar is shown and hidden through its action there.
    fPrintOutAction->setVisible(texts);
    // With the texts switched off the hidden combo box still decides what is printed, so it is set
    // to the drawing alone.
    fUi->PrintOutCB->setCurrentIndex(texts ? poPedigreeAndText : poPedigreeOnly);
}

void TPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the choice the user has made in the combo box.
    if (!event->spontaneous())
        FormShow();
}

void TPreviewForm::drawMetafile(QPainter &painter, const QRect &target) const
{
    drawMetafilePart(painter, target, fPedMetafile);
}

// Draws a part in the place it has in the whole drawing: the target is the rectangle of the whole
// drawing, and the scale comes from the whole frame. A part must therefore keep the coordinates
// and resolution of fPedMetafile.
void TPreviewForm::drawMetafilePart(QPainter &painter,
                                    const QRect &target,
                                    const QPicture &part) const
{
    // An empty frame would mean a division by zero below; an empty target has nothing to show.
    if (fFrame.isEmpty() || target.isEmpty())
        return;
    painter.save();
    // Nothing of the picture outside its frame.
    painter.setClipRect(target, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The clip is set before this shift because the target is given in the caller's coordinates.
    // Where a clip exists already, as on a printed sheet, the two are intersected, so the drawing
    // cannot spill over the sheet's edge.
    painter.translate(target.topLeft());
    // Playing a picture scales it by the device's resolution over the picture's: undone here,
    // so the target alone says how large the drawing is.
    const QPaintDevice *device = painter.device();
    const double dpiX = device && device->logicalDpiX() > 0
                            ? double(fPedMetafile.logicalDpiX()) / device->logicalDpiX()
                            : 1.0;
    const double dpiY = device && device->logicalDpiY() > 0
                            ? double(fPedMetafile.logicalDpiY()) / device->logicalDpiY()
                            : 1.0;
    // A recording made at 96 dpi and played at 1200 dpi is enlarged 12.5 times by Qt, and dpiX =
    // 96 / 1200 = 0.08 cancels that. A target 4000 wide for a frame 800 wide then gives an
    // enlargement of exactly 5.
    painter.scale(dpiX * target.width() / fFrame.width(), dpiY * target.height() / fFrame.height());
    QPicture played = part; // shares the recording; playing it is not const
    played.play(&painter);
    painter.restore();
}

// Finds where the information box ends on paper and whether its lines stand side by side, by a
// trial drawing that uses no printer page. It is const for the form but changes the shared box, so
// a caller sets the box up again before drawing with it. Without a description or a pedigree the
// result is empty.
TPreviewForm::TBoxOnPaper TPreviewForm::boxOnPaper(int pageWidth) const
{
    // The qualified call is needed because the local name hides the function from its own
    // initialiser on.
    TViewAttributes &settings = ::settings();
    if (!settings.displayPedigreeDescription() || !basePedigree)
        return {};
    const int dpiX = fPrinter.logicalDpiX();
    const int dpiY = fPrinter.logicalDpiY();
    const TResolutionScope resolution(dpiX, dpiY);
    // A pixel of paper at the printer's resolution: the box's texts measure there as on the
    // printer.
    constexpr double kMetresPerInch = 0.0254;
    QImage paper(1, 1, QImage::Format_RGB32);
    // Images hold their resolution in dots per metre: 1200 dpi becomes 47244, which rounds back to
    // 1200 when the painter asks for it.
    paper.setDotsPerMeterX(qRound(dpiX / kMetresPerInch));
    paper.setDotsPerMeterY(qRound(dpiY / kMetresPerInch));
    QPainter painter(&paper);
    TPainterCanvas canvas(&painter);
    TPedigreeBox &box = pedigreeBox();
    box.setYOffset(settings.PBVertOffset());
    box.setXOffset(0);
    box.setPageWidth(pageWidth);
    box.centre = true;
    box.PreviewScale = 1.0f;
    box.setPedigree(basePedigree);
    // The box is one shared object that remembers having been drawn, so the flag is cleared before
    // each new measuring.
    box.alreadyPrinted = false;
    box.Draw(canvas, oTrial, false);
    return {box.bottomBox, box.linesSideBySide()};
}

int TPreviewForm::drawBoxAsPrinted(QPainter &painter,
                                   const TBoxInPageBox &place,
                                   eOutput output) const
{
    // Laid out at the size of the printed page, in screen pixels, and drawn scaled down to the
    // page box: at the page box's own size the fonts would round to other sizes than on paper,
    // and the box would come out in other proportions.
    TPedigreeBox &box = pedigreeBox();
    const TFollowedBoxLayout followed(box, place.sideBySide);
    painter.save();
    painter.scale(place.scale, place.scale);
    TPainterCanvas canvas(&painter);
    // Dividing by the scale undoes the painter's scaling: at a scale of 0.75 a page box 600 wide
    // is laid out 800 wide and comes out 600 wide again. The scale must be above zero.
    box.setPageWidth(int(std::lround(place.pageWidth / place.scale)));
    box.setXOffset(int(std::lround(place.xOffset / place.scale)));
    box.PreviewScale = 1.0f;
    box.Draw(canvas, output, false);
    painter.restore();
    // Rounded up so that the drawing starts below the box and not on its last row of pixels: a
    // bottom of 101 at a scale of 0.75 is 75.75 and gives 76.
    return int(std::ceil(box.bottomBox * place.scale));
}

// Plans the print over several sheets for both the preview and the printer, which is what keeps
// their sheets the same. The box's bottom has to be known first, since it takes room from the
// drawing and so affects how many sheets are needed. On failure the plan is incomplete and must
// not be used.
bool TPreviewForm::pagedPrint(TPagedPrint &paper, QString &error) const
{
    if (!printerPage(paper.page, error))
        return false;
    paper.printed = printedDrawingSize(
        fMetafileSize, fPrinter.logicalDpiX(), fPrinter.logicalDpiY(), settings().scaling());
    paper.bottomBox = boxOnPaper(paper.page.width()).bottom;
    const TSheetGrid grid = printedSheets(paper.printed, paper.page, paper.bottomBox);
    const std::vector<TPrintedPage> walk = pagedPrintWalk(
        paper.printed, paper.page, paper.bottomBox, grid.columns, grid.rows, fHeaderPageNum);
    // A sheet on which nothing of the drawing falls is left out, unless it holds the box.
    paper.cells = sheetCells(walk, paper.printed, fFrame.size());
    const std::vector<bool> &drawn = drawnCells(paper.cells);
    const std::size_t columns = paper.cells.lefts.size();
    const bool description = settings().displayPedigreeDescription() && basePedigree;
    paper.pages.clear();
    paper.sheets = {0, 0};
    for (const TPrintedPage &sheet : walk) {
        // The cells are stored row by row and sheets count from 1. With four columns, the sheet in
        // row 2 and column 3 is cell 1 * 4 + 2 = 6.
        const std::size_t cell =
            std::size_t(sheet.row - 1) * columns + std::size_t(sheet.column - 1);
        if (!(sheet.withBox && description) && !drawn[cell])
            continue;
        paper.pages.push_back(sheet);
        // The extent comes from the sheets kept, so blank columns and rows at the far edges
        // disappear from the preview. A kept sheet retains its own row and column, and a blank one
        // between others leaves a gap.
        paper.sheets.columns = std::max(paper.sheets.columns, sheet.column);
        paper.sheets.rows = std::max(paper.sheets.rows, sheet.row);
    }
    // When no sheet is kept, the grid still has one place, so the page boxes get a usable size.
    paper.sheets.columns = std::max(paper.sheets.columns, 1);
    paper.sheets.rows = std::max(paper.sheets.rows, 1);
    return true;
}

const std::vector<bool> &TPreviewForm::drawnCells(const TSheetCells &cells) const
{
    // Each repaint of the paged view asks for these cells, and finding them means going through
    // the recording. They are found again only when the cuts differ, as after a change of scale,
    // page or box. The reference is good until the next call with other cuts or the next
    // AssignMetafile.
    if (fDrawnCells.empty() || cells.lefts != fDrawnCellsCut.lefts
        || cells.tops != fDrawnCellsCut.tops) {
        fDrawnCellsCut = cells;
        fDrawnCells = TPictureCells::touchedCells(fPedMetafile, cells.lefts, cells.tops);
    }
    return fDrawnCells;
}

void TPreviewForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    FormPaint(painter);
}

void TPreviewForm::FormPaint(QPainter &painter)
{
    // PrintActionExecute sets this flag just before it closes the form, and from then on nothing
    // more is painted.
    if (fPrintComplete)
        return;
    // 1.
    updateFitActions();
    // The paged view makes the page box smaller while it paints. Without putting the old size back
    // at the end, each repaint would start from the reduced box and shrink it further.
    const int holdPageWidth = fSPageWidth;
    const int holdPageHeight = fSPageHeight;
    TViewAttributes &settings = ::settings();
    const int ppi = TViewAttributes::screenPixelsPerInch();

    // 2. All later drawing is relative to the page grid's top left corner.
    const int x0 = (width() - fSPageWidth) / 2;
    // The page box stands 50 pixels above the form's bottom edge. In a form 990 high with a box
    // 855 high it starts at 85, which leaves the strip above it to the tool bars.
    const int y0 = height() - fSPageHeight - 50;
    painter.save();
    painter.translate(x0, y0);

    // 3.
    TPedigreeBox &box = pedigreeBox();
    box.setYOffset(settings.PBVertOffset());
    box.centre = true;
    // 4. How much smaller the page box is than the real page.
    double previewScale = 1.0;
    QSize page;
    QString error;
    const bool onPaper = printerPage(page, error);
    // Compares the page box with the page's height in screen pixels. At 1200 dpi a page of 14000
    // printer pixels is 1120 screen pixels high at 96 dpi, so a box 840 high gives 0.75. Without a
    // usable page the scale stays 1.
    if (onPaper)
        previewScale = double(fPrinter.resolution()) * fSPageHeight / (double(page.height()) * ppi);
    // 5. The box is measured as the printed page lays it out, its lines side by side or in rows
    // as they fall there.
    const bool description = settings.displayPedigreeDescription() && basePedigree;
    int bottomBox = 0;
    std::optional<bool> sideBySide;
    if (description) {
        if (onPaper)
            sideBySide = boxOnPaper(page.width()).sideBySide;
        box.setPedigree(basePedigree);
        box.alreadyPrinted = false;
        // A trial run that only finds the bottom of the box in page box pixels; the visible
        // drawing follows in step 9, once the number of page boxes is known.
        bottomBox = drawBoxAsPrinted(painter, {previewScale, fSPageWidth, 0, sideBySide}, oTrial);
    }
    // 6.
    const int availW = pixelsToMmUnits(fSPageWidth, ppi);
    const int availH = pixelsToMmUnits(fSPageHeight - bottomBox, ppi);
    // 7. The paged view shows the sheets the print makes, a page box for each.
    TPagedPrint paper;
    fXPages = fYPages = 1;
    // A failure shows no message during painting: the counts stay at 1 and the view falls back to
    // a single page box. More than one sheet therefore means that the plan below is complete and
    // its page is not empty.
    if (!fFittedToPage && pagedPrint(paper, error)) {
        const TPageGrid grid = computePageGrid(paper.sheets, fSPageWidth, fSPageHeight);
        fXPages = grid.xPages;
        fYPages = grid.yPages;
        fSPageWidth = grid.pageWidth;
        fSPageHeight = grid.pageHeight;
    }
    const bool severalSheets = fXPages * fYPages > 1;
    // 8.
    QSize size = fMetafileSize;
    int offX = 0;
    int offY = 0;
    if (!severalSheets) {
        const TOnePage one = onePagePlacement(fMetafileSize, availW, availH, ppi);
        size = one.size;
        offX = one.offX;
        offY = one.offY;
    }
    // 9.
    fHeaderPageNum = 1;
    if (description) {
        // Drawn after the box was measured on paper: the paged view's box is the print's, made
        // as small as its page box.
        box.setYOffset(settings.PBVertOffset());
        // With several sheets the box shrinks along with its page box: a scale of 0.75 with three
        // boxes across and two down becomes 0.25. Page numbers count from 1, so the first page has
        // an offset of 0.
        drawBoxAsPrinted(painter,
                         {previewScale / std::max(fXPages, fYPages),
                          fSPageWidth,
                          (fHeaderPageNum - 1) * fSPageWidth,
                          sideBySide},
                         oPrintPreview);
    }
    // 10.
    QRect target;
    if (fFittedToPage) {
        const double printScale = settings.printScale();
        size = QSize(int(size.width() * printScale), int(size.height() * printScale));
        target =
            fittedRect(size, QRect(0, bottomBox, fSPageWidth, fSPageHeight - bottomBox), ppi, ppi);
    } else if (!severalSheets) {
        // Only half of the vertical offset is used, measured from the bottom of the box: with the
        // box ending at 76 and an offset of 100 the drawing starts at 126.
        target = QRect(offX,
                       bottomBox + offY / 2,
                       mmUnitsToPixels(size.width(), ppi),
                       mmUnitsToPixels(size.height(), ppi));
    } else {
        // Where the print puts the drawing on its sheets, at the page boxes' scale.
        const double acrossScale = double(fSPageWidth) / paper.page.width();
        const double downScale = double(fSPageHeight) / paper.page.height();
        target = QRect(0,
                       qRound(paper.bottomBox * downScale),
                       qRound(paper.printed.width() * acrossScale),
                       qRound(paper.printed.height() * downScale));
    }
    drawMetafile(painter, target);
    // The painter is shifted to the page grid's corner; adding the shift gives the rectangle in
    // the form's own coordinates.
    fLastDrawingRect = target.isEmpty() ? QRect() : target.translated(x0, y0);
    // 11.
    box.alreadyPrinted = false;
    // 12. The boundary of every sheet printed, in green.
    painter.setPen(toQColor(kPageOutlineColour));
    // Without a brush the rectangles are outlines only and do not cover the drawing already
    // painted.
    painter.setBrush(Qt::NoBrush);
    if (!severalSheets)
        paper.pages = {TPrintedPage{}};
    for (const TPrintedPage &sheet : paper.pages)
        painter.drawRect(QRect((sheet.column - 1) * fSPageWidth,
                               (sheet.row - 1) * fSPageHeight,
                               fSPageWidth,
                               fSPageHeight));
    // 13.
    painter.restore();
    // 14.
    fSPageWidth = holdPageWidth;
    fSPageHeight = holdPageHeight;
}

QString TPreviewForm::pdfFileName() const
{
    QString number = basePedigree ? basePedigree->PedigreeNumber() : QString();
    // A number such as "12/3" names one file, not a folder.
    number.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Number 12/3 gives "12-3.pdf"; without a pedigree or with an empty number the name is
    // "pedigree.pdf".
    return (number.isEmpty() ? QStringLiteral("pedigree") : number) + QStringLiteral(".pdf");
}

bool TPreviewForm::choosePdfFile()
{
    return choosePdfOutputFile(fPrinter, pdfFileName());
}

// Runs a whole job: print dialog, file choice, painting, then putting the finished file in place.
// The objects are declared so that they end in reverse: first the painter, then the resolution,
// the PDF file and last the orientation, when nothing is being painted any more. The form closes
// with result 1 however the job ended, cancelled included.
void TPreviewForm::PrintActionExecute()
{
    const int choice = fUi->PrintOutCB->currentIndex();
    const bool drawing = choice != poTextOnly;
    const bool texts = choice != poPedigreeOnly;
    const QString fileBefore = fPrinter.outputFileName();
    bool go = true;
    // 1. The print dialog for the drawing.
    if (drawing) {
        // The dialog proposes the pedigree number in the documents folder for a PDF file.
        proposePdfOutputFile(fPrinter, pdfFileName());
        QPrintDialog dialog(&fPrinter, this);
        go = presenter().execModal(dialog) == QDialog::Accepted;
        if (go)
            settings().setCurrentPrinterName(fPrinter.printerName());
    }
    bool printed = false;
    // The file is asked for only after the dialog was accepted, so cancelling there brings up no
    // second question.
    if (go && choosePdfFile()) {
        QSize page;
        QString error;
        const TOrientationScope orientation(fPrinter);
        // The orientation of the first page is fixed when the painter begins, so a job with texts
        // only has to turn the page before that.
        if (!drawing)
            fPrinter.setPageOrientation(QPageLayout::Portrait);
        // A PDF file is written by Qt's PDF output of the printer, as a printer queue is fed,
        // into a file of the job's own that replaces the chosen file only once it is whole.
        TPdfPrintFile pdfFile(fPrinter);
        if (!printerPage(page, error) || !pdfFile.ready(error)) {
            showPrinterError(kPrintingPedigree, error);
        } else {
            // Stays in force for the drawing and the texts, so fonts taken from the settings are
            // sized for paper.
            const TResolutionScope resolution(fPrinter.logicalDpiX(), fPrinter.logicalDpiY());
            QPainter painter;
            if (!painter.begin(&fPrinter)) {
                showPrinterError(kPrintingPedigree,
                                 QStringLiteral("The printer could not start printing."));
            } else {
                bool ok = true;
                if (drawing)
                    ok = printDrawing(painter, error);
                // 2.
                if (ok && texts)
                    printIndividualTexts(painter, drawing);
                // Ended by hand and not left to the destructor, because the output is complete
                // only after this, and putInPlace may run only on a complete file.
                const bool ended = painter.end();
                if (!ok)
                    showPrinterError(kPrintingPedigree, error);
                else if (!ended)
                    showPrinterError(kPrintingPedigree,
                                     QStringLiteral("The printer could not finish printing."));
                else if (!pdfFile.putInPlace(error))
                    showPrinterError(kPrintingPedigree,
                                     QStringLiteral("The printer could not finish printing. ")
                                         + error);
                else
                    printed = true;
            }
        }
    }
    // A file asked for this job only is asked for again next time.
    if (fPrinter.outputFileName() != fileBefore)
        fPrinter.setOutputFileName(fileBefore);
    // 3. Only a job that reached the printer is logged.
    if (printed && basePedigree)
        pedigreeWriter().recordUserAction(uaPrintPed, *basePedigree);
    // 5.
    fPrintComplete = true;
    done(1);
}

// Prints the drawing with the information box, on a painter already begun on the printer. The
// error text must come in empty, because the result at the end is read from it.
bool TPreviewForm::printDrawing(QPainter &painter, QString &error)
{
    QSize page;
    if (!printerPage(page, error))
        return false;
    TViewAttributes &settings = ::settings();
    const int dpiX = fPrinter.logicalDpiX();
    const int dpiY = fPrinter.logicalDpiY();
    const int holdPageWidth = fSPageWidth;
    const int holdPageHeight = fSPageHeight;
    // For the length of the job the page box is the real page in printer pixels, in place of the
    // preview's box on the screen.
    fSPageWidth = page.width();
    fSPageHeight = page.height();

    // The paged print's sheets, measured before the box is drawn on the printer.
    TPagedPrint paper;
    if (!fFittedToPage && !pagedPrint(paper, error))
        return false;
    // Each sheet shows its own part of the drawing only, also where the paper has margins.
    painter.setClipRect(QRect(QPoint(0, 0), page));
    TPainterCanvas canvas(&painter);
    TPedigreeBox &box = pedigreeBox();
    const bool description = settings.displayPedigreeDescription() && basePedigree;
    int bottomBox = 0;
    if (description) {
        box.setYOffset(settings.PBVertOffset());
        box.setXOffset(0);
        box.setPageWidth(page.width());
        box.centre = true;
        box.PreviewScale = 1.0f;
        box.setPedigree(basePedigree);
        box.alreadyPrinted = false;
        // Measures first, since the drawing needs the box's bottom. The visible box is drawn
        // afterwards, with oPrinter, on the sheets that carry it.
        box.Draw(canvas, oTrial, false);
        bottomBox = box.bottomBox;
    }
    if (fFittedToPage) {
        if (description)
            box.Draw(canvas, oPrinter, false);
        // The fitted print takes the print scale as the fitted preview shows it.
        const double printScale = settings.printScale();
        // Still in the size units of fMetafileSize. The printer's resolution goes into fittedRect,
        // where the preview passes that of the screen, and this is the only difference between the
        // two fitted layouts.
        const QSize size(int(fMetafileSize.width() * printScale),
                         int(fMetafileSize.height() * printScale));
        drawMetafile(
            painter,
            fittedRect(
                size, QRect(0, bottomBox, fSPageWidth, fSPageHeight - bottomBox), dpiX, dpiY));
    } else {
        const QSize printed = paper.printed;
        // The picture is cut once into the parts that meet each sheet: a sheet plays its own
        // part only, not the whole drawing again.
        const TPictureCells parts(
            fPedMetafile, std::move(paper.cells.lefts), std::move(paper.cells.tops));
        bool first = true;
        for (const TPrintedPage &sheet : paper.pages) {
            // Beginning the painter has already opened the first page, so a new one is asked for
            // from the second sheet on. On failure the loop is left, not the method, so that the
            // state below is still put back.
            if (!first && !fPrinter.newPage()) {
                error = QStringLiteral("The printer could not start a new page.");
                break;
            }
            first = false;
            if (sheet.withBox && description)
                box.Draw(canvas, oPrinter, false);
            drawMetafilePart(painter,
                             QRect(sheet.drawAt, printed),
                             parts.cell(std::size_t(sheet.column - 1), std::size_t(sheet.row - 1)));
        }
    }
    box.alreadyPrinted = false;
    // The texts use the same painter on an upright page, which a landscape sheet's clip would cut
    // off at the bottom.
    painter.setClipping(false);
    fSPageWidth = holdPageWidth;
    fSPageHeight = holdPageHeight;
    return error.isEmpty();
}

void TPreviewForm::printIndividualTexts(QPainter &painter, bool newPage)
{
    if (!basePedigree)
        return;
    // 1. Portrait, in the settings' text font.
    fPrinter.setPageOrientation(QPageLayout::Portrait);
    // The orientation is changed before the new page because it applies from the next page on.
    // Without a drawing before it the first page is still blank, so the texts start there.
    if (newPage && !fPrinter.newPage())
        return;
    const int dpi = fPrinter.logicalDpiY();
    const TFont &textFont = settings().textFont();
    QFont font = toQFont(textFont, dpi);
    painter.save();
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(toQColor(settings().OutputInColour() ? textFont.Color : clBlack));
    const int lineHeight = painter.fontMetrics().height();
    // Read only now, since turning the page has changed its printable area.
    const QRect page = fPrinter.pageRect(QPrinter::DevicePixel).toRect();
    const int linesPerPage = lineHeight > 0 ? page.height() / lineHeight : 0;

    // 2. Each individual's hover text with its number and its information text.
    QStringList texts;
    TPainterCanvas canvas(&painter);
    TPedigree &pedigree = *basePedigree;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        // Deleted symbols stay in the pedigree's list, so they are skipped here and do not reach
        // the printed texts.
        if (!symbol || symbol->isDeleted())
            continue;
        texts.append(symbol->getPopupText(canvas, true) + pedigree.InformationText(symbol));
    }
    // The canvas handed to getPopupText draws through this same painter, so the text font is set
    // again whatever font was left there.
    painter.setFont(font);
    const std::vector<TTextPage> pages =
        paginateTexts(texts, linesPerPage, settings().PopupHeading());
    // The heading is half as large again. A font sized in points reports a pixel size of -1, so
    // each kind is enlarged in its own unit; in pixels the division cuts off, and 25 becomes 37.
    QFont headingFont = font;
    if (font.pixelSize() > 0)
        headingFont.setPixelSize(font.pixelSize() * 3 / 2);
    else
        headingFont.setPointSizeF(font.pointSizeF() * 3 / 2);
    bool first = true;
    for (const TTextPage &sheet : pages) {
        if (!first && !fPrinter.newPage())
            break;
        first = false;
        for (const TTextLine &line : sheet.lines) {
            if (line.kind == TTextLine::Blank)
                continue;
            const bool heading = line.kind == TTextLine::Heading;
            painter.setFont(heading ? headingFont : font);
            // The heading stands two tab stops (of eight blanks) in.
            const int indent =
                heading ? 16 * painter.fontMetrics().horizontalAdvance(QLatin1Char(' ')) : 0;
            // Names in every script, also where the slanted face lacks their letters.
            const QFontMetricsF metrics(painter.font(), painter.device());
            drawTextInEveryScript(
                painter, QPointF(indent, line.slot * lineHeight + metrics.ascent()), line.text);
        }
    }
    painter.restore();
}

void TPreviewForm::SetupActionExecute()
{
    QPrintDialog dialog(&fPrinter, this);
    if (presenter().execModal(dialog) != QDialog::Accepted)
        return;
    if (!fPrinter.isValid()) {
        showMessageDialog(QStringLiteral("Setting up printer"),
                          QStringLiteral("Error in choice of printer - or you have no printer."),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        return;
    }
    settings().setCurrentPrinterName(fPrinter.printerName());
    // Closes with a code of its own instead of repainting, because the form's proportions and page
    // box are worked out in the constructor from the printer's page.
    done(kRebuild);
}

void TPreviewForm::PropertiesActionExecute()
{
    QPageSetupDialog dialog(&fPrinter, this);
    if (presenter().execModal(dialog) == QDialog::Accepted)
        done(kRebuild);
}

void TPreviewForm::FitActionExecute()
{
    fFittedToPage = true;
    updateFitActions();
    update();
}

void TPreviewForm::ShowActionExecute()
{
    // Starts the paged view at natural size. This writes to the shared settings; FormClose brings
    // back the scale the form was opened with.
    settings().setScaling(1.0f);
    fFittedToPage = false;
    updateFitActions();
    update();
}

void TPreviewForm::ScaleActionExecute()
{
    // The callback uses repaint(), which paints at once, where update() would only queue a paint
    // event.
    openScaleDlg(fScaleDlg, this, sfPreview, fFittedToPage, [this] { repaint(); });
}

void TPreviewForm::AttributesActionExecute()
{
    if (fSource != oScreen)
        return;
    TViewAttributes &settings = ::settings();
    // Kept from before the dialog, so that the test results are read from the database again only
    // when this setting was really changed.
    const bool showTestDate = settings.ShowTestDate();
    TOptionsForm options(this);
    options.activeTab = 5;
    presenter().execModal(options);
    // The dialog's result is not looked at: the checks go by the settings as they now stand, and
    // the form closes for a rebuild after a cancelled dialog as well.
    if (basePedigree) {
        if (settings.DrawingControls().contains(dcDetectCon))
            basePedigree->detectConsanguinity();
        if (settings.ShowTestDate() != showTestDate && databaseSource)
            databaseSource->getTestResults(*basePedigree, nullptr);
    }
    done(kRebuild);
}

void TPreviewForm::HelpActionExecute()
{
    showHelpTopic(kHelpTopic);
}

void TPreviewForm::CloseActionExecute()
{
    reject();
}

void TPreviewForm::mousePressEvent(QMouseEvent *event)
{
    setCursor(Qt::ClosedHandCursor);
    QDialog::mousePressEvent(event);
}

void TPreviewForm::mouseReleaseEvent(QMouseEvent *event)
{
    unsetCursor();
    QDialog::mouseReleaseEvent(event);
}

void TPreviewForm::customEvent(QEvent *event)
{
    if (event->type() == TWindowMessage::eventType(kScaleDialogClosedMessage))
        releaseScaleDlg(fScaleDlg);
    else
        QDialog::customEvent(event);
}

// Gives back what the preview borrowed from the pedigree window: the box's offset, the scale and
// the drawing's origin. The print scale goes back to 1 unless the settings say to keep it.
void TPreviewForm::FormClose()
{
    TViewAttributes &settings = ::settings();
    pedigreeBox().setYOffset(0);
    settings.setScalingUnchecked(float(fHoldScale));
    setDrawingOrigin(fHoldPedWinOrigin.X, fHoldPedWinOrigin.Y);
    if (!settings.KeepPrintScale())
        settings.setPrintScale(1.0f);
}

// QDialog sends accept() and reject() through here too, so each of these ways of closing cleans
// up.
void TPreviewForm::done(int result)
{
    releaseScaleDlg(fScaleDlg);
    // Restoring twice would overwrite a scale or an origin set after the first closing, so it is
    // done once for the life of the form.
    if (!fClosed) {
        fClosed = true;
        FormClose();
    }
    QDialog::done(result);
}
