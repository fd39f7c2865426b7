#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// The arithmetic of the print preview and of printing, without widgets or painters. Metafile
// sizes are in hundredths of a millimetre ("mm units"); a length of p pixels at r dots per inch
// is p x 2540 / r mm units.

namespace printgeometry {

/** One hundredth of a millimetre per inch. */
constexpr int kMmUnitsPerInch = 2540;

/** Pixels at dpi dots per inch to mm units (integer division). */
int pixelsToMmUnits(int pixels, int dpi);
/** Mm units to pixels at dpi dots per inch (integer division). */
int mmUnitsToPixels(int mmUnits, int dpi);

/** The sheets of the paged print: columns and rows of pages. */
struct TSheetGrid
{
    int columns = 1;
    int rows = 1;
    bool operator==(const TSheetGrid &) const = default;
};

/**
 * The sheets the paged print makes of a drawing printed `printed` printer pixels large on pages
 * of `page` printer pixels, the drawing starting bottomBox pixels down the first row (below the
 * information box): as many columns as cover its width, as many rows as cover the box and its
 * height. One sheet for an empty drawing or page.
 */
TSheetGrid printedSheets(QSize printed, QSize page, int bottomBox);

/** The page grid of the paged preview: the print's sheets, each page box a part of the whole. */
struct TPageGrid
{
    int xPages = 1;
    int yPages = 1;
    int pageWidth = 0;  // one page box, in screen pixels
    int pageHeight = 0;
    bool operator==(const TPageGrid &) const = default;
};

/**
 * The page grid that shows the print's sheets in a page box of pageWidth x pageHeight screen
 * pixels: a page box per sheet, each the whole box divided by the larger of the columns and the
 * rows, so that all of them stand in the room of one.
 */
TPageGrid computePageGrid(TSheetGrid sheets, int pageWidth, int pageHeight);

/**
 * Where the whole drawing goes in `rect` on a device of dpiX x dpiY dots per inch: at its natural
 * size (drawing mm units at those dots) and centred when it fits, else shrunk to the largest size
 * of the same proportions that fits, centred along the other side. Empty for an empty drawing or
 * rectangle.
 */
QRect fittedRect(QSize drawing, const QRect &rect, int dpiX, int dpiY);

/** The drawing on one page of the paged preview: its size in mm units and its offsets. */
struct TOnePage
{
    QSize size;   // mm units, no larger than the free area
    int offX = 0; // screen pixels: half the spare width
    int offY = 0; // screen pixels: half the spare height (the paint moves down by half of it)
    bool operator==(const TOnePage &) const = default;
};

/**
 * The drawing on a single page of the paged preview: shrunk in proportion to the free width,
 * then to the free height, and offset by half of the spare room on each side.
 */
TOnePage onePagePlacement(QSize drawing, int availW, int availH, int ppi);

/**
 * The drawing's size in mm units on each page box of a grid: the stored size times the screen
 * scale and the preview scale over the scale the preview was opened with, shared by the columns.
 */
QSize pagedDrawingSize(QSize drawing, double scaling, double previewScale, double holdScale,
                       int xPages);

/** The drawing in printer pixels at the chosen scale: mm units x dots x scaling / 2540. */
QSize printedDrawingSize(QSize drawing, int dpiX, int dpiY, double scaling);

/** One sheet of the paged print. */
struct TPrintedPage
{
    int row = 1;     // from 1
    int column = 1;  // from 1
    QPoint drawAt;   // the drawing's top left corner on this sheet, printer pixels
    bool withBox = false;
    bool operator==(const TPrintedPage &) const = default;
};

/**
 * The sheets of the paged print, in print order: row by row, column by column of the grid, the
 * drawing (printed size `printed`) moved left by a page per column and up by a page per row,
 * starting below the information box. A row ends once the drawing does not reach into the next
 * column, the print once it does not reach into the next row. The box is on row 1 at column
 * headerPageNum only. An empty page or drawing gives no sheets.
 */
std::vector<TPrintedPage> pagedPrintWalk(QSize printed, QSize page, int bottomBox, int xPages,
                                         int yPages, int headerPageNum = 1);

/** Where the sheets of a paged print start in the picture, in its pixels (rounded down). */
struct TSheetCells
{
    std::vector<int> lefts; // per column of sheets, from the first
    std::vector<int> tops;  // per row of sheets, from the first
};

/**
 * The picture's pixels (the picture `frame` pixels large, printed `printed` printer pixels
 * large) at which each column and row of the sheets starts: a sheet shows the printer pixels
 * from its top left corner on, which lie -drawAt from the drawing's corner.
 */
TSheetCells sheetCells(const std::vector<TPrintedPage> &sheets, QSize printed, QSize frame);

// ---- the individuals' texts ----

/** The line slots a page header takes: four line feeds, the heading, the page, an empty line. */
constexpr int kHeaderLines = 8;
/** The blanks written before each line of an individual's text. */
inline const QString kTextIndent = QStringLiteral("     ");

/** Whether an individual's text is printed: two characters or more after its first "]". */
bool textWorthPrinting(const QString &text);

/** One line of a page of texts. */
struct TTextLine
{
    enum Kind { Blank, Heading, PageNumber, Body };
    Kind kind = Blank;
    QString text;
    int slot = 0; // the line's place on the page, from 0, in line heights
    bool operator==(const TTextLine &) const = default;
};

/** One printed page of texts: its number and its lines. */
struct TTextPage
{
    int number = 1;
    std::vector<TTextLine> lines;
};

/**
 * The individuals' texts laid out on pages of linesPerPage line slots: each page begins with its
 * header (kHeaderLines slots, the heading taking two), each text's lines are indented and
 * followed by an empty line. A text that does not fit below the lines already on a page starts
 * the next page; one longer than a page goes on over the next pages, each with its header.
 * Texts with nothing after their first "]" are skipped. No pages at all when linesPerPage is 0
 * or less (a line height of 0).
 */
std::vector<TTextPage> paginateTexts(const QStringList &texts, int linesPerPage,
                                     const QString &heading);

} // namespace printgeometry
