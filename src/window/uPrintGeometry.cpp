/*
 * Computes where a drawing and its accompanying texts land on paper and in a preview, as plain
 * functions that share no changing state. Results pass through arguments: the grid printedSheets
 * counts has the type computePageGrid divides a page box by, and the sheets pagedPrintWalk lists
 * are what sheetCells maps back onto a picture. Lengths come in three units, hundredths of a
 * millimetre, screen pixels and printer pixels, so check which one a parameter holds before mixing
 * results. Text pagination stands apart and counts in line slots.
 */
#include "window/uPrintGeometry.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace printgeometry {

// The product is taken in 64 bits because pixels times 2540 leaves the int range from about
// 845,000 pixels. A dpi of 0 or less gives 0 instead of a division by zero.
int pixelsToMmUnits(int pixels, int dpi)
{
    return dpi > 0 ? int(qint64(pixels) * kMmUnitsPerInch / dpi) : 0;
}

int mmUnitsToPixels(int mmUnits, int dpi)
{
    return int(qint64(mmUnits) * dpi / kMmUnitsPerInch);
}

TSheetGrid printedSheets(QSize printed, QSize page, int bottomBox)
{
    if (printed.width() <= 0 || printed.height() <= 0 || page.width() <= 0 || page.height() <= 0)
        return {};
    // Division rounded up: a width of 1000 on pages of 400 gives (1000 + 399) / 400 = 3 columns.
    // The 64-bit length leaves room for the box added to the height below.
    const auto covering = [](qint64 length, int pageLength) {
        return int(std::max<qint64>(1, (length + pageLength - 1) / pageLength));
    };
    return {covering(printed.width(), page.width()),
            covering(qint64(std::max(bottomBox, 0)) + printed.height(), page.height())};
}

TPageGrid computePageGrid(TSheetGrid sheets, int pageWidth, int pageHeight)
{
    // One divisor serves both directions, so a page box keeps the page's proportions: 3 columns
    // and 2 rows in 600 x 900 give boxes of 200 x 300. The 1 keeps the divisor above zero.
    const int n = std::max({sheets.columns, sheets.rows, 1});
    return {sheets.columns, sheets.rows, pageWidth / n, pageHeight / n};
}

QRect fittedRect(QSize drawing, const QRect &rect, int dpiX, int dpiY)
{
    const int w = rect.width();
    const int h = rect.height();
    if (drawing.width() <= 0 || drawing.height() <= 0 || w <= 0 || h <= 0)
        return {};
    const int pedWidth = mmUnitsToPixels(drawing.width(), dpiX);
    const int pedHeight = mmUnitsToPixels(drawing.height(), dpiY);
    // The proportions come from the mm units, not from the pixels, so where dpiX and dpiY differ
    // the side computed from the ratio can still overshoot. That is why both branches below check
    // the other side again.
    const double ratio = double(drawing.width()) / drawing.height();
    int width = pedWidth;
    int height = pedHeight;
    if (w < pedWidth || h < pedHeight) {
        // Shrinks by the side that overflows more. A drawing of 100 x 50 pixels in a 60 x 40
        // rectangle overflows by 1.67 across and 1.25 down, so the width becomes 60, the height
        // 30, and 5 pixels stay free above and below.
        const bool widthFirst = (pedWidth > w && pedHeight <= h)
                                || (pedWidth > w && pedHeight > h
                                    && double(pedWidth) / w > double(pedHeight) / h);
        if (widthFirst) {
            width = w;
            height = int(w / ratio);
            if (height > h) {
                height = h;
                width = int(h * ratio);
            }
        } else {
            height = h;
            width = int(h * ratio);
            if (width > w) {
                width = w;
                height = int(w / ratio);
            }
        }
    }
    return QRect(rect.left() + (w - width) / 2, rect.top() + (h - height) / 2, width, height);
}

TOnePage onePagePlacement(QSize drawing, int availW, int availH, int ppi)
{
    TOnePage page;
    int width = drawing.width();
    int height = drawing.height();
    if (width > availW && width > 0) {
        height = int(double(availW) * height / width);
        width = availW;
    }
    // Works on the size the width step left, so the proportions hold and the width can only shrink
    // further. A 2000 x 3000 drawing in 1000 x 1200 becomes 1000 x 1500, then 800 x 1200.
    if (height > availH && height > 0) {
        width = int(double(availH) * width / height);
        height = availH;
    }
    // A negative free width or height gives negative lengths above; they end here as 0.
    page.size = QSize(std::max(width, 0), std::max(height, 0));
    if (page.size.width() < availW)
        page.offX = mmUnitsToPixels((availW - page.size.width()) / 2, ppi);
    if (page.size.height() < availH)
        page.offY = mmUnitsToPixels((availH - page.size.height()) / 2, ppi);
    return page;
}

QSize pagedDrawingSize(QSize drawing, double scaling, double previewScale, double holdScale,
                       int xPages)
{
    if (holdScale <= 0 || xPages <= 0)
        return {};
    const double factor = scaling * previewScale / holdScale;
    // The height too is divided by the columns, not by the rows, which keeps the drawing's
    // proportions.
    return QSize(int(factor * drawing.width() / xPages), int(factor * drawing.height() / xPages));
}

QSize printedDrawingSize(QSize drawing, int dpiX, int dpiY, double scaling)
{
    return QSize(int(double(drawing.width()) * dpiX * scaling / kMmUnitsPerInch),
                 int(double(drawing.height()) * dpiY * scaling / kMmUnitsPerInch));
}

// Steps the drawing's corner by whole pages, so drawAt turns negative after the first column. With
// a width of 1000 and pages of 400, x runs 0, -400, -800 and the row stops at -1200.
std::vector<TPrintedPage> pagedPrintWalk(QSize printed, QSize page, int bottomBox, int xPages,
                                         int yPages, int headerPageNum)
{
    std::vector<TPrintedPage> sheets;
    if (page.width() <= 0 || page.height() <= 0 || printed.width() <= 0 || printed.height() <= 0)
        return sheets;
    int y = bottomBox;
    for (int row = 1; row <= yPages; ++row) {
        int x = 0;
        for (int column = 1; column <= xPages; ++column) {
            sheets.push_back({row, column, QPoint(x, y), row == 1 && column == headerPageNum});
            x -= page.width();
            // The comparison is strict: a drawing that ends exactly on a page edge does not stop
            // here, and xPages is then what ends the row. The row check below works the same way
            // with yPages.
            if (printed.width() < -x)
                break;
        }
        y -= page.height();
        if (printed.height() < -y)
            break;
    }
    return sheets;
}

TSheetCells sheetCells(const std::vector<TPrintedPage> &sheets, QSize printed, QSize frame)
{
    TSheetCells cells;
    if (printed.isEmpty())
        return cells;
    // Floor rather than a cast, because the first row starts above the picture when there is a
    // box: drawAt 200 with a picture height of 300 for 900 printed gives -66.7, which must become
    // -67, not -66.
    const auto start = [](int drawAt, int pictureLength, int printedLength) {
        return int(std::floor(-double(drawAt) * pictureLength / printedLength));
    };
    for (const TPrintedPage &sheet : sheets) {
        if (int(cells.lefts.size()) < sheet.column)
            cells.lefts.resize(std::size_t(sheet.column));
        if (int(cells.tops.size()) < sheet.row)
            cells.tops.resize(std::size_t(sheet.row));
        // Sheets of one column share their x and sheets of one row their y, so later sheets
        // rewrite the same value.
        cells.lefts[std::size_t(sheet.column - 1)] =
            start(sheet.drawAt.x(), frame.width(), printed.width());
        cells.tops[std::size_t(sheet.row - 1)] =
            start(sheet.drawAt.y(), frame.height(), printed.height());
    }
    return cells;
}

bool textWorthPrinting(const QString &text)
{
    // With a bracket, the part up to and including it does not count: "[A]x" has one character
    // left and is skipped.
    const qsizetype bracket = text.indexOf(QLatin1Char(']'));
    if (bracket < 0)
        return text.size() >= 2;
    return text.size() - bracket - 1 >= 2;
}

std::vector<TTextPage> paginateTexts(const QStringList &texts, int linesPerPage,
                                     const QString &heading)
{
    std::vector<TTextPage> pages;
    if (linesPerPage <= 0)
        return pages;
    // A page too small for its header still takes one line of text, so every text ends.
    const int capacity = std::max(linesPerPage, kHeaderLines + 1);
    int count = 0; // the next line's number on the page, from 1
    // Leaves count at 9, the first line below the header, which lands in slot 8. Slot 5 gets no
    // entry because the heading in slot 4 takes two.
    const auto newPage = [&] {
        TTextPage next;
        next.number = int(pages.size()) + 1;
        for (int slot = 0; slot < 4; ++slot)
            next.lines.push_back({TTextLine::Blank, QString(), slot});
        next.lines.push_back({TTextLine::Heading, heading, 4});
        next.lines.push_back(
            {TTextLine::PageNumber, QStringLiteral("Page: ") + QString::number(next.number), 6});
        next.lines.push_back({TTextLine::Blank, QString(), 7});
        pages.push_back(std::move(next));
        count = kHeaderLines + 1;
    };
    const auto add = [&](TTextLine::Kind kind, const QString &text) {
        pages.back().lines.push_back({kind, text, count - 1});
        ++count;
    };

    // Made before any text is looked at, since add writes to the last page. A list with nothing
    // worth printing therefore still gives one page with its header.
    newPage();
    // The pair comes first in the pattern so that a carriage return with its line feed counts as
    // one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &text : texts) {
        if (!textWorthPrinting(text))
            continue;
        const QStringList lines = text.split(lineBreak);
        const bool pageHasText = count > kHeaderLines + 1;
        if (pageHasText && count - 1 + int(lines.size()) > capacity)
            newPage();
        for (const QString &line : lines) {
            if (count > capacity)
                newPage();
            add(TTextLine::Body, kTextIndent + line);
        }
        // The empty line after a text is not carried to the top of the next page.
        if (count <= capacity)
            add(TTextLine::Blank, QString());
    }
    return pages;
}

} // namespace printgeometry
