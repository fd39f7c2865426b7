#include "window/uPrintGeometry.h"

#include <gtest/gtest.h>

#include <string>

using namespace printgeometry;

namespace {

constexpr int kPpi = 96;

std::string bodyOf(const TTextPage &page)
{
    std::string text;
    for (const TTextLine &line : page.lines)
        if (line.kind == TTextLine::Body)
            text += std::to_string(line.slot) + ":" + line.text.trimmed().toStdString() + " ";
    return text;
}

} // namespace

// The sheets of the paged print on pages of 1000 x 800 printer pixels, and the page boxes the
// paged view shows them in (a box of 300 x 420 screen pixels divided by the larger count).
TEST(PrintGeometry, PrintedSheetsAndThePageGridShowingThemAsATable)
{
    const QSize page(1000, 800);
    const struct
    {
        const char *name;
        QSize printed;
        int bottomBox;
        TSheetGrid sheets;
        TPageGrid grid;
    } cases[] = {
        {"smaller than a page: one sheet", {500, 400}, 100, {1, 1}, {1, 1, 300, 420}},
        {"two pages wide, one high: two sheets across, none below",
         {1500, 600},
         100,
         {2, 1},
         {2, 1, 150, 210}},
        {"exactly a page wide takes no second column", {1000, 100}, 0, {1, 1}, {1, 1, 300, 420}},
        {"one pixel more takes it", {1001, 100}, 0, {2, 1}, {2, 1, 150, 210}},
        {"the box pushes the drawing onto a second row", {500, 750}, 100, {1, 2}, {1, 2, 150, 210}},
        {"as tall as the page below no box: one row", {500, 800}, 0, {1, 1}, {1, 1, 300, 420}},
        {"three across, two down", {2500, 1500}, 50, {3, 2}, {3, 2, 100, 140}},
        {"an empty drawing", {0, 0}, 100, {1, 1}, {1, 1, 300, 420}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TSheetGrid sheets = printedSheets(c.printed, page, c.bottomBox);
        EXPECT_EQ(sheets, c.sheets);
        EXPECT_EQ(computePageGrid(sheets, 300, 420), c.grid);
        // The print walks exactly these sheets.
        if (!c.printed.isEmpty()) {
            EXPECT_EQ(int(pagedPrintWalk(c.printed, page, c.bottomBox, sheets.columns, sheets.rows)
                              .size()),
                      sheets.columns * sheets.rows);
        }
    }
    EXPECT_EQ(printedSheets({500, 500}, QSize(0, 800), 0), (TSheetGrid{1, 1}));
}

TEST(PrintGeometry, FittedRectangleAsATable)
{
    // 2540 mm units are one inch: 100 pixels at 100 dots per inch.
    const QRect page(0, 50, 400, 300);
    const struct
    {
        const char *name;
        QSize drawing;
        QRect rect;
        QRect expected;
    } cases[] = {
        {"fits: natural size, centred both ways", {2540, 2540}, page, {150, 150, 100, 100}},
        {"too wide only: full width, centred down", {8 * 2540, 2540}, page, {0, 175, 400, 50}},
        {"too tall only: full height, centred across", {2540, 6 * 2540}, page, {175, 50, 50, 300}},
        {"both too large, wider in proportion", {16 * 2540, 4 * 2540}, page, {0, 150, 400, 100}},
        {"both too large, taller in proportion", {4 * 2540, 12 * 2540}, page, {150, 50, 100, 300}},
        {"exactly the rectangle", {4 * 2540, 3 * 2540}, page, {0, 50, 400, 300}},
        {"an empty drawing draws nothing", {0, 2540}, page, {}},
        {"an empty rectangle draws nothing", {2540, 2540}, QRect(0, 0, 0, 10), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = fittedRect(c.drawing, c.rect, 100, 100);
        EXPECT_EQ(r, c.expected);
        if (!r.isEmpty()) {
            EXPECT_TRUE(c.rect.contains(r));
        }
    }
}

TEST(PrintGeometry, FittedRectangleKeepsInsideWhenRoundingWouldOverflow)
{
    // Wider in proportion to the device (the dots differ across and down), yet the height
    // from the full width would not fit: the height is taken in full instead.
    const QRect r = fittedRect({3000, 1000}, QRect(0, 0, 100, 30), 300, 100);
    EXPECT_LE(r.width(), 100);
    EXPECT_LE(r.height(), 30);
    EXPECT_EQ(r.height(), 30);
}

TEST(PrintGeometry, OnePageOfThePagedView)
{
    // Smaller than the free area: natural size, half the spare room as offsets (the paint
    // puts a quarter of the spare height below the box).
    EXPECT_EQ(onePagePlacement({2540, 2540}, 5080, 7620, 100), (TOnePage{{2540, 2540}, 50, 100}));
    // Too wide: shrunk to the free width, in proportion.
    EXPECT_EQ(onePagePlacement({10160, 2540}, 5080, 7620, 100), (TOnePage{{5080, 1270}, 0, 125}));
    // Then too tall as well: shrunk to the free height.
    EXPECT_EQ(onePagePlacement({10160, 40640}, 5080, 7620, 100), (TOnePage{{1905, 7620}, 62, 0}));
    // No free area: nothing left to draw.
    EXPECT_EQ(onePagePlacement({2540, 2540}, 5080, 0, 100).size.height(), 0);
}

TEST(PrintGeometry, DrawingSizesOfThePagedViewAndPrint)
{
    EXPECT_EQ(pagedDrawingSize({9000, 3000}, 1.0, 0.25, 1.0, 3), QSize(750, 250));
    EXPECT_EQ(pagedDrawingSize({9000, 3000}, 2.0, 0.5, 1.0, 1), QSize(9000, 3000));
    EXPECT_EQ(pagedDrawingSize({9000, 3000}, 1.0, 1.0, 0.0, 1), QSize());
    // One inch at 600 dots, at half the scale.
    EXPECT_EQ(printedDrawingSize({2540, 5080}, 600, 300, 0.5), QSize(300, 300));
}

TEST(PrintGeometry, PagedPrintWalk)
{
    const QSize page(1000, 800);
    const struct
    {
        const char *name;
        QSize printed;
        int bottomBox;
        int pages; // the grid is square
        std::vector<TPrintedPage> expected;
    } cases[] = {
        {"one page",
         {500, 400},
         100,
         1,
         {{1, 1, {0, 100}, true}}},
        {"two columns, one row: the row stops once the drawing is covered",
         {1500, 400},
         100,
         3,
         {{1, 1, {0, 100}, true}, {1, 2, {-1000, 100}, false}}},
        {"two rows below the box",
         {500, 1200},
         100,
         3,
         {{1, 1, {0, 100}, true}, {2, 1, {0, -700}, false}}},
        {"two by two",
         {1500, 1200},
         0,
         2,
         {{1, 1, {0, 0}, true},
          {1, 2, {-1000, 0}, false},
          {2, 1, {0, -800}, false},
          {2, 2, {-1000, -800}, false}}},
        {"bounded by the grid", {5000, 400}, 0, 2, {{1, 1, {0, 0}, true}, {1, 2, {-1000, 0}, false}}},
        {"an empty drawing", {0, 0}, 0, 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pagedPrintWalk(c.printed, page, c.bottomBox, c.pages, c.pages), c.expected);
    }
    EXPECT_TRUE(pagedPrintWalk({500, 500}, QSize(0, 800), 0, 1, 1).empty());
}

// Where each column and row of sheets starts in the picture: the drawing, printed at twice the
// picture's size, moves a page left per column and a page up per row below a box of 100 pixels.
TEST(PrintGeometry, SheetsStartInThePictureAtTheirPagesOverTheScale)
{
    const QSize printed(2000, 900);
    const std::vector<TPrintedPage> sheets = pagedPrintWalk(printed, QSize(800, 500), 100, 5, 5);
    ASSERT_EQ(sheets.size(), 9u);
    const TSheetCells cells = sheetCells(sheets, printed, QSize(1000, 450));
    EXPECT_EQ(cells.lefts, (std::vector<int>{0, 400, 800}));
    EXPECT_EQ(cells.tops, (std::vector<int>{-50, 200, 450}));
    EXPECT_TRUE(sheetCells(sheets, QSize(), QSize(1000, 450)).lefts.empty());
}

TEST(PrintGeometry, TextsWorthPrinting)
{
    const struct
    {
        const char *text;
        bool printed;
    } cases[] = {
        {"[12]", false},
        {"[12] ", false},
        {"[12] A", true},
        {"[12]\nAnn", true},
        {"A", false},
        {"", false},
        {"Ann", true},
        {"[1] x ] y", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textWorthPrinting(QString::fromUtf8(c.text)), c.printed);
    }
}

TEST(PrintGeometry, TextPagesWithHeadersAndSkips)
{
    // 14 line slots: the header takes 8, leaving 6 for texts on each page.
    const std::vector<TTextPage> pages =
        paginateTexts({QStringLiteral("[1] Ann\nborn 1950"),
                       QStringLiteral("[2]"),
                       QStringLiteral("[3] Bob\nborn 1952\nnotes"),
                       QStringLiteral("[4] Cy")},
                      14,
                      QStringLiteral("Family texts"));
    ASSERT_EQ(pages.size(), 2u);
    // Bob's three lines just fit at the foot of the first page; Cy starts the second.
    EXPECT_EQ(bodyOf(pages[0]), "8:[1] Ann 9:born 1950 11:[3] Bob 12:born 1952 13:notes ");
    EXPECT_EQ(bodyOf(pages[1]), "8:[4] Cy ");
    EXPECT_EQ(pages[1].number, 2);
    const auto header = [](const TTextPage &page, TTextLine::Kind kind) {
        for (const TTextLine &line : page.lines)
            if (line.kind == kind)
                return line;
        return TTextLine{};
    };
    EXPECT_EQ(header(pages[1], TTextLine::Heading), (TTextLine{TTextLine::Heading, QStringLiteral("Family texts"), 4}));
    EXPECT_EQ(header(pages[1], TTextLine::PageNumber).text, QStringLiteral("Page: 2"));
    EXPECT_EQ(pages[0].lines.front().slot, 0);
    for (const TTextLine &line : pages[0].lines) {
        if (line.kind == TTextLine::Body) {
            EXPECT_TRUE(line.text.startsWith(kTextIndent));
        }
    }
}

TEST(PrintGeometry, LongTextGoesOnOverTheNextPagesWithHeaders)
{
    QStringList lines{QStringLiteral("[9] Long")};
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const std::vector<TTextPage> pages = paginateTexts({lines.join(QLatin1Char('\n'))}, 12, {});
    // Four body slots a page: 13 lines over four pages, each page with its header.
    ASSERT_EQ(pages.size(), 4u);
    for (const TTextPage &page : pages) {
        int body = 0;
        bool numbered = false;
        for (const TTextLine &line : page.lines) {
            body += line.kind == TTextLine::Body;
            numbered |= line.kind == TTextLine::PageNumber
                        && line.text == QStringLiteral("Page: %1").arg(page.number);
            EXPECT_LT(line.slot, 12);
        }
        EXPECT_TRUE(numbered);
        EXPECT_LE(body, 4);
    }
    EXPECT_EQ(bodyOf(pages[3]), "8:line 12 ");
}

TEST(PrintGeometry, DegenerateTextPages)
{
    // A line height of 0 gives no lines per page: nothing is printed.
    EXPECT_TRUE(paginateTexts({QStringLiteral("[1] Ann")}, 0, {}).empty());
    // Nothing worth printing: the first page's header alone.
    const std::vector<TTextPage> empty = paginateTexts({QStringLiteral("[1]")}, 40, {});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(bodyOf(empty[0]), "");
    // A page smaller than its header still takes one line each, and ends.
    const std::vector<TTextPage> tiny =
        paginateTexts({QStringLiteral("[1] Ann\nBob\nCy")}, 3, {});
    EXPECT_EQ(tiny.size(), 3u);
}
