/*
 * Checks the report in three stages. Plain calculations come first: a layout, some rows and a
 * statement go into a TWizardReport, and its columns, title lines, headings and page breaks are
 * compared with worked figures. Next, one page is painted into an image and whole reports are
 * printed to PDF files in a temporary folder, which poppler's command-line tools read back as
 * text, page size and fonts. Last, the preview runs against a scripted presenter, whose answers
 * must be queued before the call and whose recorded requests are examined after it.
 */
#include "TScriptedPresenter.h"
#include "dataentry/uWizardReport.h"
#include "foundation/uCanvas.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The search wizard's report: its layouts, the columns and pages it lays out, and what reaches
// the paper.

namespace {

/** Rows of single-word values "R<row>C<column>", easy to find on a page. */
TWizardRows numberedRows(int fields, int count)
{
    // A count of 0 is useful too: the report then has its field names and no rows, which is enough
    // for the column and title tests.
    TWizardRows rows;
    for (int f = 0; f < fields; ++f)
        rows.fieldNames.append(QStringLiteral("F%1").arg(f)); // short: a heading of one line
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        for (int f = 0; f < fields; ++f)
            row.append(QStringLiteral("R%1C%2").arg(r).arg(f));
        rows.rows.push_back(row);
    }
    return rows;
}

// Starts from the layout of kind 0, landscape with eleven columns, so a test states only what
// differs. With showingSQL at 0 the title carries the sub-heading, with 1 the statement.
TReportLayout layoutWith(const QString &subHeading, int showingSQL = 0)
{
    TReportLayout layout = defaultReportLayout(0, subHeading);
    layout.showingSQL = showingSQL;
    return layout;
}

// Three lines, which the page arithmetic of the portrait test counts on: title, blank, these three
// and a blank make six.
const QStringList kStatement = {QStringLiteral("SELECT UserPedigreeID, Author"),
                                QStringLiteral("FROM Pedigrees"),
                                QStringLiteral("WHERE Author = :param0")};

/** The text of every page of a PDF file as pdftotext lays it out, one entry a page. */
QStringList pdfPages(const QString &file)
{
    // The final "-" sends the text to standard output instead of a file. If the tool is missing or
    // takes over 30 seconds the list is empty, so callers assert the number of pages before they
    // index it.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The last page's form feed ends the output.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/** The output of one of poppler's tools for the file. */
QString popplerOutput(const QString &tool, const QString &file)
{
    // A tool that cannot start or does not finish gives an empty string, which fails the callers'
    // checks for expected text instead of passing unnoticed.
    QProcess process;
    process.start(tool, {file});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

/** Whether any pixel of the area is darker than the paper. */
bool inkIn(const QImage &image, const QRect &area)
{
    // Clipping to the image lets callers pass a box that runs past its edges, since pixel() is
    // valid only inside. A box wholly outside leaves nothing to loop over and gives false.
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

} // namespace

// ---- layouts ----

struct DefaultLayoutCase
{
    // The name becomes the suffix of the generated test's name, so it must be unique in its table
    // and hold only letters, digits and underscores. The same goes for the other case tables here.
    const char *name;
    int kind;
    QVector<int> widths;
    QVector<int> positions;
};

using DefaultLayout = ::testing::TestWithParam<DefaultLayoutCase>;

// The number of columns is not in the table: it has to equal the number of widths.
TEST_P(DefaultLayout, givesTheKindsColumnsLandscapeWithTheSubHeading)
{
    const DefaultLayoutCase &c = GetParam();
    const TReportLayout layout = defaultReportLayout(c.kind, QStringLiteral("Brief"));
    EXPECT_EQ(layout.colLengths, c.widths);
    EXPECT_EQ(layout.tabPositions, c.positions);
    EXPECT_EQ(layout.numCols, c.widths.size());
    // Despite the field's name, 1 means landscape; the portrait test below sets 0.
    EXPECT_EQ(layout.PortraitMode, 1);
    EXPECT_EQ(layout.showingSQL, 0);
    EXPECT_EQ(layout.subHeading, QStringLiteral("Brief"));
}

// The positions are data in their own right, not something to work out from the widths. The test
// results do keep a gap of 5 throughout, but in the pedigree list the column at 400 is 85 wide and
// the next one starts at 485, where a gap of 5 would give 490.
INSTANTIATE_TEST_SUITE_P(
    Kinds,
    DefaultLayout,
    ::testing::Values(DefaultLayoutCase{"pedigree_list",
                                        0,
                                        {130, 130, 40, 80, 85, 65, 80, 85, 55, 55, 80},
                                        {0, 135, 270, 315, 400, 485, 555, 630, 720, 780, 840}},
                      DefaultLayoutCase{"test_results",
                                        1,
                                        {110, 100, 100, 40, 85, 100, 85, 80, 200},
                                        {0, 115, 220, 325, 370, 460, 565, 655, 740}}),
    [](const auto &info) { return std::string(info.param.name); });

// Starts from the nine columns of kind 1, so four widths must also shorten the lists, with nothing
// left over from the old layout.
TEST(WizardReportLayout, formattedWidthsSetTheCountAndPositionsFiveApart)
{
    TReportLayout layout = defaultReportLayout(1);
    applyColumnWidths(layout, {50, 0, 120, 7});
    EXPECT_EQ(layout.numCols, 4);
    EXPECT_EQ(layout.colLengths, (QVector<int>{50, 0, 120, 7}));
    // Each position is the previous one plus its width plus 5: 0 + 50 + 5 = 55, 55 + 0 + 5 = 60,
    // 60 + 120 + 5 = 185. A column of width 0 still takes up its gap.
    EXPECT_EQ(layout.tabPositions, (QVector<int>{0, 55, 60, 185}));
    // The report lays its columns out from those positions.
    const TWizardReport report(numberedRows(4, 1), kStatement, layout);
    ASSERT_EQ(report.columns().size(), 4);
    EXPECT_EQ(report.columns()[2].left, 60);
    EXPECT_EQ(report.columns()[2].width, 120);

    // No widths at all must empty the layout, not leave the four columns of the call before.
    applyColumnWidths(layout, {});
    EXPECT_EQ(layout.numCols, 0);
    EXPECT_TRUE(layout.tabPositions.isEmpty());
}

// The expected lefts and widths have one entry a field, not one a layout column, so comparing them
// checks the number of columns as well.
struct ColumnsCase
{
    const char *name;
    int fields;
    /** The layout's widths after "Format report"; empty: the pedigree list's. */
    QVector<int> widths;
    QVector<int> lefts;
    QVector<int> expectedWidths;
};

using ReportColumns = ::testing::TestWithParam<ColumnsCase>;

// The report makes one column a field. A layout with enough columns lends its first ones; with too
// few it is set aside entirely, not used for the first fields and extended for the rest.
TEST_P(ReportColumns, comeFromTheLayoutUnlessItHasTooFew)
{
    const ColumnsCase &c = GetParam();
    TReportLayout layout = defaultReportLayout(0);
    // Empty widths mean "keep the default layout", so this table cannot describe a layout without
    // columns.
    if (!c.widths.isEmpty())
        applyColumnWidths(layout, c.widths);
    const TWizardReport report(numberedRows(c.fields, 0), kStatement, layout);
    QVector<int> lefts, widths;
    for (const TReportColumn &column : report.columns()) {
        lefts.append(column.left);
        widths.append(column.width);
    }
    EXPECT_EQ(lefts, c.lefts);
    EXPECT_EQ(widths, c.expectedWidths);
}

// The last case sits just over the limit: the pedigree list has eleven columns, so a twelfth field
// turns all of them to the even 100-unit spacing, the first eleven included.
INSTANTIATE_TEST_SUITE_P(
    Fields,
    ReportColumns,
    ::testing::Values(
        ColumnsCase{"fewer_fields_than_the_layout", 3, {}, {0, 135, 270}, {130, 130, 40}},
        ColumnsCase{"as_many_as_the_layout", 2, {60, 70}, {0, 65}, {60, 70}},
        // A free statement with more columns than the layout: every column 95 wide, 100 apart.
        ColumnsCase{"more_fields_than_the_layout", 3, {60, 70}, {0, 100, 200}, {95, 95, 95}},
        ColumnsCase{"twelve_fields_over_the_pedigree_list",
                    12,
                    {},
                    {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100},
                    {95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the title ----

TEST(WizardReportTitle, holdsTheSubHeadingOrTheStatementBetweenBlankLines)
{
    // The line break in the sub-heading is a carriage return and a line feed. It has to split the
    // text into two title lines, with neither character left in them.
    const QString subHeading = QStringLiteral(
        "Search for families containing at least 2 female(s) who had a diagnosis of Breast "
        "cancer\r\nand who were diagnosed before the age of 50");
    const QString title = QStringLiteral("Lineacor Database Report using the following SQL query:");
    const TWizardReport brief(numberedRows(1, 0), kStatement, layoutWith(subHeading, 0));
    EXPECT_EQ(brief.titleLines(),
              (QStringList{title,
                           QString(),
                           QStringLiteral("Search for families containing at least 2 female(s) "
                                          "who had a diagnosis of Breast cancer"),
                           QStringLiteral("and who were diagnosed before the age of 50"),
                           QString()}));
    // The same sub-heading is passed again, but with showingSQL at 1 the statement takes its
    // place.
    const TWizardReport sql(numberedRows(1, 0), kStatement, layoutWith(subHeading, 1));
    EXPECT_EQ(sql.titleLines(),
              QStringList({title, QString()}) + kStatement + QStringList{QString()});
    // An empty sub-heading still counts as one empty line between the two blank ones, so the title
    // keeps four lines and its height does not shrink.
    const TWizardReport empty(numberedRows(1, 0), kStatement, layoutWith(QString(), 0));
    EXPECT_EQ(empty.titleLines(), (QStringList{title, QString(), QString(), QString()}));
}

TEST(WizardReportTitle, isOneLineTallerThanItsLinesAndWrapsOnANarrowPage)
{
    const TWizardReport report(numberedRows(1, 0), kStatement, layoutWith(QStringLiteral("Brief")));
    // Four lines and one more, each the font's 13 pixels and 2.
    EXPECT_EQ(report.titleHeight(2000), 5 * 15);
    // The title's first line does not fit 150 units: it takes more lines, none is lost.
    EXPECT_GT(report.titleHeight(150), 5 * 15);
    // How many lines the wrapped title takes depends on the font's metrics, so only the step is
    // checked: the height grows by whole lines of 15.
    EXPECT_EQ(report.titleHeight(150) % 15, 0);
}

// ---- pages ----

struct PagesCase
{
    const char *name;
    int rows;
    // The whole printable height, from which the title (on the first page) and the headings (on
    // each page) are taken before rows are counted.
    int pageHeight;
    std::vector<std::pair<int, int>> pages; // first row, count
};

using ReportPages = ::testing::TestWithParam<PagesCase>;

// A width of 2000 keeps the title from wrapping, and the short field names keep the headings to
// one line. Otherwise the fixed 75 and 25 behind the expected pages would not hold.
TEST_P(ReportPages, fillEachPageBelowTheTitleAndHeadings)
{
    const PagesCase &c = GetParam();
    // The title: four lines, 75 units; the headings 25; each row 20.
    const TWizardReport report(
        numberedRows(2, c.rows), kStatement, layoutWith(QStringLiteral("Brief")));
    std::vector<std::pair<int, int>> pages;
    for (const TReportPageRows &page : report.pages(QSize(2000, c.pageHeight)))
        pages.emplace_back(page.firstRow, page.rowCount);
    EXPECT_EQ(pages, c.pages);
}

// At height 160 the first page has 160 - 75 - 25 = 60 units, three rows, and later pages 135, six
// rows with 15 units unused. At 179 the first page has 79 units, still three rows; at 180 it has
// 80, four. A title that leaves less than a row (110 - 100 = 10) gives a first page without rows.
// At height 30 later pages have only 5 units but still take one row each, so the paging comes to
// an end.
INSTANTIATE_TEST_SUITE_P(
    Rows,
    ReportPages,
    ::testing::Values(PagesCase{"no_rows_one_page", 0, 160, {{0, 0}}},
                      PagesCase{"first_page_full", 3, 160, {{0, 3}}},
                      PagesCase{"one_row_over", 4, 160, {{0, 3}, {3, 1}}},
                      PagesCase{"second_page_full", 9, 160, {{0, 3}, {3, 6}}},
                      PagesCase{"third_page", 10, 160, {{0, 3}, {3, 6}, {9, 1}}},
                      PagesCase{"a_unit_short_of_a_fourth_row", 4, 179, {{0, 3}, {3, 1}}},
                      PagesCase{"just_room_for_a_fourth_row", 4, 180, {{0, 4}}},
                      PagesCase{"title_fills_the_first_page", 2, 110, {{0, 0}, {0, 2}}},
                      PagesCase{"page_smaller_than_a_row", 2, 30, {{0, 0}, {0, 1}, {1, 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the first cell of the first row has text. Ink anywhere else at or below that row can
// therefore only come from the long value running on or wrapping.
TEST(WizardReportPaint, cutsLongValuesAtTheirCellAndNeverWraps)
{
    TWizardRows rows;
    rows.fieldNames = {QStringLiteral("A"), QStringLiteral("B")};
    rows.rows.push_back({QString(40, QLatin1Char('W')), QString()});
    rows.rows.push_back({QString(), QString()});
    // Two fields over a one-column layout: the fallback columns, 0-95 and 100-195.
    TReportLayout layout = layoutWith(QString());
    applyColumnWidths(layout, {300});
    const TWizardReport report(rows, kStatement, layout);
    // The image has exactly the printable size, so one report unit is one pixel and the report's
    // measures can be used as pixel positions.
    const QSize printable(400, 400);
    QImage page(printable, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter lives in a block of its own so that painting has ended before the pixels are
        // read.
        QPainter painter(&page);
        report.paintPage(painter, printable, 0);
    }
    // The title may wrap at a width of 400, so its height is asked of the report rather than taken
    // as 75.
    const int firstRowTop =
        report.titleHeight(printable.width()) + TWizardReport::kHeadingBandHeight;
    const int rowHeight = TWizardReport::kRowHeight;
    // Without this check the two below would also pass on a page where nothing was drawn.
    EXPECT_TRUE(inkIn(page, QRect(0, firstRowTop, 95, rowHeight)));
    // Nothing in the gap between the columns, nor in the second column or the next line.
    EXPECT_FALSE(inkIn(page, QRect(95, firstRowTop, 305, rowHeight)));
    // The box reaches past the bottom of the image; inkIn clips it.
    EXPECT_FALSE(inkIn(page, QRect(0, firstRowTop + rowHeight, 400, 400)));
}

// ---- headings ----

struct HeadingsCase
{
    // Field i is laid in column i of the default layout, so the order of the fields decides which
    // width each heading must fit.
    const char *name;
    int kind; // the default layout
    QStringList fields;
    QStringList headings;
};

using ReportHeadings = ::testing::TestWithParam<HeadingsCase>;

// Measures the headings with a font built here, Arial bold at 13 pixels. It has to match the font
// the report uses for them, or the widths compared below say nothing about the printed page.
TEST_P(ReportHeadings, areWordsThatFitTheirColumns)
{
    const HeadingsCase &c = GetParam();
    TWizardRows rows;
    rows.fieldNames = c.fields;
    const TWizardReport report(rows, kStatement, defaultReportLayout(c.kind));
    // Has to run before the font is measured, so that the metrics are those of the font
    // substituted for Arial.
    installFontSubstitutions();
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    // Starts at 1 because the heading band already has room for one line; only lines beyond the
    // first add height.
    int tallest = 1;
    for (int i = 0; i < c.fields.size(); ++i) {
        SCOPED_TRACE(c.fields[i].toStdString());
        const QStringList lines = report.headingLines(i);
        tallest = std::max(tallest, int(lines.size()));
        // A heading is never cut at its column's edge: a longer one takes another line, broken
        // between its words.
        QStringList words;
        for (const QString &line : lines) {
            words << line.trimmed();
            // The line must stay two units inside its column: in a column 40 wide, "Age" may take
            // at most 38.
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), report.columns()[i].width - 2);
        }
        // Joining the lines with single spaces gives back the whole heading, which shows that
        // breaking it lost, repeated or split no word.
        EXPECT_EQ(words.join(QLatin1Char(' ')), c.headings[i]);
    }
    // One height serves all columns, set by the heading with the most lines: if that one takes
    // two, the band grows by one kHeadingLineHeight.
    EXPECT_EQ(report.headingHeight(),
              TWizardReport::kHeadingBandHeight
                  + (tallest - 1) * TWizardReport::kHeadingLineHeight);
}

INSTANTIATE_TEST_SUITE_P(
    WizardColumns,
    ReportHeadings,
    ::testing::Values(
        HeadingsCase{"testResults",
                     1,
                     {"Pedigree", "Forenames", "Surname", "Age", "BirthDate", "TestName",
                      "TestDate", "Result", "Description"},
                     {"Pedigree", "Forenames", "Surname", "Age", "Date of birth", "Test",
                      "Test date", "Result", "Description"}},
        HeadingsCase{"pedigreeList",
                     0,
                     {"UserPedigreeID", "PedigreeName", "Locked", "LockedBy", "Lock_Time",
                      "CheckedOut", "CO_By", "CO_Date", "Groups", "PedSize", "Author"},
                     {"Pedigree", "Name", "In use", "Locked by", "Locked at", "Checked out",
                      "Checked out by", "Checked out on", "Groups", "Size", "Author"}},
        // A free statement's columns keep the names it gives them.
        HeadingsCase{"freeStatement", 0, {"Comments", "Nickname"}, {"Comments", "Nickname"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- printed ----

class WizardReportPdf : public ::testing::Test
{
protected:
    // Each test has a fixture object of its own, hence a folder of its own, which is deleted with
    // its files when the test ends.
    QTemporaryDir fFolder;

    // Returns the path after the local writer is destroyed, so callers hand a finished file to the
    // poppler tools.
    QString print(const TWizardReport &report, const QString &name, int *pageCount = nullptr)
    {
        const QString file = fFolder.filePath(name);
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Comes before counting and printing, because both depend on the page: the count is only
        // comparable with the file if both see the same size and orientation.
        report.setUpPage(pdf);
        if (pageCount)
            *pageCount = report.pageCount(pdf);
        // An ASSERT would not compile here: it returns without a value, and this method returns a
        // string. A failed print is recorded and the caller goes on.
        EXPECT_TRUE(report.print(pdf));
        return file;
    }
};

TEST_F(WizardReportPdf, landscapeA4HoldsThirtyRowsUnderTheTitleThenThirtyFour)
{
    // A4 landscape less 10 mm margins is 1046 x 718 units: 693 below the headings.
    const TWizardReport report(
        numberedRows(3, 100), kStatement, layoutWith(QStringLiteral("Brief")));
    // The first page has 693 - 75 = 618 units, which is 30 rows of 20; the others have 693, which
    // is 34. After 30 + 34 + 34 = 98 rows, two are left for the fourth page.
    int count = 0;
    const QString file = print(report, QStringLiteral("landscape.pdf"), &count);
    EXPECT_EQ(count, 4);
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 4);
    const std::vector<std::pair<int, int>> expected = {{0, 30}, {30, 34}, {64, 34}, {98, 2}};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const QString &text = pages[p];
        // Comparing with p == 0 checks both directions: the title is on the first page and missing
        // from the others.
        EXPECT_EQ(text.contains(QStringLiteral("Lineacor Database Report")), p == 0);
        EXPECT_EQ(text.contains(QStringLiteral("Brief")), p == 0);
        // The headings on every page, above the page's rows.
        const qsizetype heading = text.indexOf(QStringLiteral("F2"));
        // Must stop the test: a missing heading gives -1, and -1 would pass the "above the first
        // row" comparison below.
        ASSERT_GE(heading, 0);
        const auto [first, n] = expected[std::size_t(p)];
        // This also checks that the page's first row is there, since a missing one gives -1, which
        // is not greater than the heading's position.
        EXPECT_LT(heading, text.indexOf(QStringLiteral("R%1C0").arg(first)));
        EXPECT_TRUE(text.contains(QStringLiteral("R%1C2").arg(first + n - 1)));
        EXPECT_FALSE(text.contains(QStringLiteral("R%1C0 ").arg(first + n)));
        // The first page has no row before it to look for.
        if (first > 0) {
            EXPECT_FALSE(text.contains(QStringLiteral("R%1C0 ").arg(first - 1)));
        }
    }
    // pdfinfo gives the size in points, in which A4 is about 595 x 842. The larger figure coming
    // first shows the page is landscape; the pattern allows for rounding and decimals.
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), file);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))))
        << qPrintable(info);
}

TEST_F(WizardReportPdf, portraitShowsTheStatementUnderTheTitleInLiberationSans)
{
    TReportLayout layout = layoutWith(QStringLiteral("Brief description of the search"), 1);
    layout.PortraitMode = 0;
    // With 60 rows the first page takes (1021 - 105) / 20 = 45, R0 to R44, and the second the
    // remaining 15, from R45 on.
    const TWizardReport report(numberedRows(2, 60), kStatement, layout);
    int count = 0;
    const QString file = print(report, QStringLiteral("portrait.pdf"), &count);
    // 1021 units below the headings; the title of six lines takes 105 of them: 45 rows, then 51.
    EXPECT_EQ(count, 2);
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("WHERE Author = :param0")));
    // The sub-heading was set in the layout, yet showingSQL at 1 must keep it off the paper.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Brief description")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("R44C1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("R45C1")));
    EXPECT_TRUE(
        popplerOutput(QStringLiteral("pdfinfo"), file)
            .contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))));
    // Arial reaches paper as Liberation Sans; the headings are bold.
    const QString fonts = popplerOutput(QStringLiteral("pdffonts"), file);
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold"))) << qPrintable(fonts);
    // The white space after the name matters: without it, "LiberationSans-Bold" alone would
    // satisfy the pattern and the regular font used for the rows would go unchecked.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("LiberationSans(-Regular)?\\s"))))
        << qPrintable(fonts);
}

// Follows one realistic row to paper with the layout of kind 1. The age is a number among strings,
// as values in a row may be of different types.
TEST_F(WizardReportPdf, theTestResultsReachPaperUnderHeadingsInWords)
{
    TWizardRows rows;
    rows.fieldNames = {QStringLiteral("Pedigree"),
                       QStringLiteral("Forenames"),
                       QStringLiteral("Surname"),
                       QStringLiteral("Age"),
                       QStringLiteral("BirthDate"),
                       QStringLiteral("TestName"),
                       QStringLiteral("TestDate"),
                       QStringLiteral("Result"),
                       QStringLiteral("Description")};
    rows.rows.push_back({QStringLiteral("AW1"),
                         QStringLiteral("Ada"),
                         QStringLiteral("Wren"),
                         50,
                         QStringLiteral("1976-03-14"),
                         QStringLiteral("Wz gene"),
                         QStringLiteral("2020-01-02"),
                         QStringLiteral("+ve"),
                         QStringLiteral("Pathogenic variant")});
    const TWizardReport report(rows, kStatement, defaultReportLayout(1, QStringLiteral("Tests")));
    const QStringList pages = pdfPages(print(report, QStringLiteral("tests.pdf")));
    ASSERT_EQ(pages.size(), 1);
    for (const char *words : {"Test date", "Description", "Forenames", "Pathogenic variant"})
        EXPECT_TRUE(pages[0].contains(QLatin1String(words))) << words;
    // The raw field names must not be printed next to or instead of the worded headings.
    for (const char *name : {"BirthDate", "TestName", "TestDate"})
        EXPECT_FALSE(pages[0].contains(QLatin1String(name))) << name;
}

// ---- the preview ----

class WizardReportPreview : public ::testing::Test
{
protected:
    // The presenter is shared by all tests, so answers and records of an earlier one are cleared
    // first. With a printer queue present the preview takes another path, and the tests are
    // skipped.
    void SetUp() override
    {
        scriptedPresenter().reset();
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "a printer queue exists: the preview prints there, not to a file";
    }
    // Clears the presenter for whatever test runs next, also after a skipped or failed one.
    ~WizardReportPreview() override { scriptedPresenter().reset(); }

    QTemporaryDir fFolder;
};

TEST_F(WizardReportPreview, withoutPrintersAsksOnceForAPdfFileAndWritesTheReportThere)
{
    const QString file = fFolder.filePath(QStringLiteral("report.pdf"));
    // The folder in this path is never created, so the file cannot be opened for writing.
    const QString unwritable = fFolder.filePath(QStringLiteral("no such folder/report.pdf"));
    const struct
    {
        const char *why;
        QString chosen;
        QString instruction;
        int icon;
    } cases[] = {
        {"written", file, QStringLiteral("The report was written to the PDF file."), tiInformation},
        {"a file that cannot be written",
         unwritable,
         QStringLiteral("The report could not be written."),
         tiError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Resetting in each round makes the counts below refer to one preview only, so "asks once"
        // is checked for each case.
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(c.chosen);
        // Answers the message that tells the outcome. Like the file name, it has to be queued
        // beforehand, because the preview asks while it runs.
        scriptedPresenter().answerMessage(mrOk);
        previewWizardReport(
            numberedRows(3, 100), kStatement, layoutWith(QStringLiteral("Brief")), nullptr);
        // These size checks stop the test, since the lines after them index the first entry.
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].filter, QStringLiteral("PDF files (*.pdf)"));
        // Nothing to close without printing: the report is in the file already.
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &told = scriptedPresenter().messages[0];
        EXPECT_EQ(told.title, QStringLiteral("Report"));
        EXPECT_EQ(told.instruction, c.instruction);
        EXPECT_EQ(told.content, QDir::toNativeSeparators(c.chosen));
        EXPECT_EQ(told.icon, c.icon);
    }
    // The file from the first case is read only now, so it must also have survived the failed
    // attempt that followed. The rows and layout are those of the landscape test, hence four pages
    // ending with R99.
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[3].contains(QStringLiteral("R99C2")));
    EXPECT_TRUE(popplerOutput(QStringLiteral("pdfinfo"), file)
                    .contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))))
        << "landscape";
}

TEST_F(WizardReportPreview, aCancelledFileChooserShowsNoPreview)
{
    // An empty file name is how the script expresses a cancelled chooser.
    scriptedPresenter().answerFile(QString());
    previewWizardReport(
        numberedRows(1, 1), kStatement, layoutWith(QStringLiteral("Brief")), nullptr);
    EXPECT_EQ(scriptedPresenter().files.size(), 1u);
    EXPECT_TRUE(scriptedPresenter().modals.empty());
}
