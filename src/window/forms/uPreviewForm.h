#pragma once

#include "foundation/uBaseClasses.h"
#include "foundation/uEnumerations.h"
#include "window/uPrintGeometry.h"

#include <QDialog>
#include <QPicture>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QPainter;
class QPrinter;
class QToolBar;
class TPedigree;
class TPedigreeDBSource;
class TScaleDlg;

namespace Ui {
class TPreviewForm;
}

/**
 * How a pedigree drawing comes out on paper, and its printing. The opener hands over a copy of
 * its drawing (`AssignMetafile`), the family and the drawing's origin and size, and shows the
 * form modally. The page shows the whole drawing fitted to one page, or the sheets the paged print
 * makes at the chosen scale, with the pedigree information box at the top of the first page. Prints the
 * drawing, the individuals' texts or both on the opener's printer (to a PDF file when that
 * printer prints to PDF).
 *
 * Modal results: 1 after printing; 4 after a confirmed printer set-up, page set-up or display
 * set-up (the opener rebuilds its drawing and opens a new preview); otherwise that of closing.
 */
class TPreviewForm : public QDialog
{
    Q_OBJECT
public:
    /** The modal result that asks the opener for a new drawing and a new preview. */
    static constexpr int kRebuild = 4;
    /** The page ratio when no printer answers. */
    static constexpr double kDefaultWidthHeightRatio = 1.3364055;

    /** Made for the printer, which outlives the form. */
    TPreviewForm(QWidget *parent, QPrinter &printer);
    ~TPreviewForm() override;

    /** The family shown; set by the opener, not owned. */
    TPedigree *basePedigree = nullptr;
    /** Where test results are read again after the display settings changed; may be null. */
    TPedigreeDBSource *databaseSource = nullptr;
    // The drawing's origin and size as the opener measured it.
    int pedXorigin = 0;
    int pedYorigin = 0;
    int pedWidth = 0;
    int pedHeight = 0;

    /**
     * Takes a copy of the drawing and where it came from (`oScreen` or `oMarriageNode`). The
     * drawing's extent is the picture's bounding rectangle, in screen pixels from (0, 0).
     */
    void AssignMetafile(const QPicture &metafile, eOutput source);
    eOutput Source() const { return fSource; }

    // The state of the page view.
    bool fittedToPage() const { return fFittedToPage; }
    int xPages() const { return fXPages; }
    int yPages() const { return fYPages; }
    int sPageWidth() const { return fSPageWidth; }
    int sPageHeight() const { return fSPageHeight; }
    int boxWidth() const { return fBoxWidth; }
    int boxHeight() const { return fBoxHeight; }
    double printerWidthHeightRatio() const { return fPrinterWidthHeightRatio; }
    /** The drawing's stored size, in hundredths of a millimetre. */
    QSize metafileSize() const { return fMetafileSize; }
    bool printComplete() const { return fPrintComplete; }
    /** Where the last paint put the drawing, in form pixels; empty when nothing was drawn. */
    QRect lastDrawingRect() const { return fLastDrawingRect; }

    QComboBox *PrintOutCB() const;
    QAction *action(const char *name) const;
    TScaleDlg *scaleDialog() const { return fScaleDlg; }

    // The actions, as their buttons run them.
    void PrintActionExecute();
    void SetupActionExecute();
    void PropertiesActionExecute();
    void FitActionExecute();
    void ShowActionExecute();
    void ScaleActionExecute();
    void AttributesActionExecute();
    void HelpActionExecute();
    void CloseActionExecute();

    /** Enables "Fit to page" when not fitted and "Show all pages" when fitted. */
    void updateFitActions();
    /** Called for each showing: the stored size, "Setup display..." and `PrintOutCB`. */
    void FormShow();
    /** Paints the page view on the painter, its origin at the form's top left corner. */
    void FormPaint(QPainter &painter);
    /** What closing puts back: the box offset, the screen scale, the origin, the print scale. */
    void FormClose();

    /** The first page layout of a printer: A4, 25 mm margins, minimum margins 0. */
    static void applyFirstPageLayout(QPrinter &printer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    /** Message 2025: the scale dialog has closed and is released. */
    void customEvent(QEvent *event) override;

public Q_SLOTS:
    /** Every way of closing runs FormClose once and releases the scale dialog. */
    void done(int result) override;

private:
    /** The printer's page size in device pixels; false (a printer error) when there is none. */
    bool printerPage(QSize &page, QString &error) const;
    /**
     * Draws the picture stretched over `target` (device pixels of the painter), whatever the
     * resolutions of the picture and the device.
     */
    void drawMetafile(QPainter &painter, const QRect &target) const;
    /** As drawMetafile, playing `part` (a part of the picture, in its coordinates) instead. */
    void drawMetafilePart(QPainter &painter, const QRect &target, const QPicture &part) const;
    /** The paged print: its sheets and where the drawing stands on them, in printer pixels. */
    struct TPagedPrint
    {
        QSize page;
        QSize printed;     // the drawing at the chosen scale
        int bottomBox = 0; // the information box's bottom: where the drawing starts
        // The columns and rows of sheets as far as any is printed.
        printgeometry::TSheetGrid sheets;
        // Where the picture is cut into the sheets of the whole grid, in its pixels.
        printgeometry::TSheetCells cells;
        // The sheets printed, in print order: the box's and those something of the drawing
        // falls on.
        std::vector<printgeometry::TPrintedPage> pages;
    };
    /**
     * The paged print as the printer will make it, shared by the paged view and the print; false
     * (a printer error) when the printer has no page.
     */
    bool pagedPrint(TPagedPrint &paper, QString &error) const;
    /**
     * Whether something of the drawing falls in each cell of the picture cut at `cells`, row by
     * row; kept while the picture and the cut stay the same.
     */
    const std::vector<bool> &drawnCells(const printgeometry::TSheetCells &cells) const;
    /** The information box as it is printed on a page `pageWidth` printer pixels wide. */
    struct TBoxOnPaper
    {
        int bottom = 0;         // where the drawing starts, printer pixels
        bool sideBySide = true; // the lines side by side in three columns, not in rows
    };
    TBoxOnPaper boxOnPaper(int pageWidth) const;
    /** Where the preview shows the information box: a page box, and the printed page's layout. */
    struct TBoxInPageBox
    {
        double scale = 1.0;             // the page box against the page at the screen's resolution
        int pageWidth = 0;              // the page box, in the painter's pixels
        int xOffset = 0;                // from the page box's centre, in the painter's pixels
        std::optional<bool> sideBySide; // as printed; none: as the lines measure
    };
    /**
     * Draws (or with `oTrial` measures) the information box as the printed page lays it out,
     * scaled into the page box; answers its bottom in the painter's pixels.
     */
    int drawBoxAsPrinted(QPainter &painter, const TBoxInPageBox &place, eOutput output) const;
    /** The drawing (and the box) on the printer; false with `error` when the job failed. */
    bool printDrawing(QPainter &painter, QString &error);
    /** The individuals' texts, from a new page when `newPage`; portrait while they print. */
    void printIndividualTexts(QPainter &painter, bool newPage);
    /** A PDF printer without a file asks for one; false when the user cancelled. */
    bool choosePdfFile();
    /** "<pedigree number>.pdf", the name a PDF print of the family is offered under. */
    QString pdfFileName() const;
    void showPrinterError(const QString &title, const QString &text) const;

    std::unique_ptr<Ui::TPreviewForm> fUi;
    QPrinter &fPrinter;
    QToolBar *fPrinterControls;
    QToolBar *fDisplayControls;
    /** The print-out choice's place on its tool bar, shown or hidden with it. */
    QAction *fPrintOutAction = nullptr;
    mutable QPicture fPedMetafile; // playing only reads it, but QPicture::play is not const
    QRect fFrame;                  // the drawing's extent in the picture's pixels
    // The cells of the picture last asked about, and which of them it draws in.
    mutable printgeometry::TSheetCells fDrawnCellsCut;
    mutable std::vector<bool> fDrawnCells;
    eOutput fSource = oScreen;
    QSize fMetafileSize;
    double fHoldScale = 1.0;
    TPoint fHoldPedWinOrigin;
    double fPrinterWidthHeightRatio = kDefaultWidthHeightRatio;
    int fBoxWidth = 0;
    int fBoxHeight = 0;
    int fSPageWidth = 0;
    int fSPageHeight = 0;
    int fXPages = 1;
    int fYPages = 1;
    bool fFittedToPage = true;
    int fHeaderPageNum = 1;
    bool fPrintComplete = false;
    bool fClosed = false;
    QRect fLastDrawingRect;
    QPointer<TScaleDlg> fScaleDlg;
};
