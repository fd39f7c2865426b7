#include "dataentry/uWizardReport.h"

#include "foundation/uCanvas.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

const QString kReportTitle =
    QStringLiteral("Lineacor Database Report using the following SQL query:");

/** The gap between a column's end and the next column's start after "Format report". */
constexpr int kColumnGap = 5;
/** The page margins, as the report pages have them by default. */
constexpr double kMarginMillimetres = 10;
/** Arial 10 at 96 dots per inch is 13 pixels high. */
constexpr int kFontPixels = 13;
/** A title line is the font's height and two more. */
constexpr int kTitleLineHeight = kFontPixels + 2;
/** Where a cell's text starts inside the cell. */
constexpr int kTextGapX = 2;
constexpr int kTextGapY = 1;

QFont reportFont(bool bold)
{
    // "Arial" reaches the metric-compatible face through the program's substitution table.
    installFontSubstitutions();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kFontPixels);
    font.setBold(bold);
    return font;
}

/** The lines of a text as a memo holds them: a last line break starts no further line. */
QStringList memoLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/**
 * Each line broken where it is wider than the width (the title's page, a heading's column),
 * between words if it can.
 */
QStringList wrappedLines(const QStringList &lines, int width, bool bold = false)
{
    const QFont font = reportFont(bold);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal lineWidth = std::max(1, width - 2 * kTextGapX);
    QStringList wrapped;
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            wrapped.append(line);
            continue;
        }
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
            part.setLineWidth(lineWidth);
            wrapped.append(line.mid(part.textStart(), part.textLength()));
        }
        layout.endLayout();
    }
    return wrapped;
}

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Server dates come as dates; the embedded database holds them as texts already.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

void drawCell(QPainter &painter, const QRect &cell, const QString &text)
{
    // The text is cut at the cell's edges; a long value never runs into the next column or line.
    painter.drawText(cell.adjusted(kTextGapX, kTextGapY, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
}

} // namespace

QString reportHeading(const QString &fieldName)
{
    // The columns of the pedigree list and of the test results (pages 1 to 4 and 6).
    static const QHash<QString, QString> words = {
        {QStringLiteral("userpedigreeid"), QStringLiteral("Pedigree")},
        {QStringLiteral("pedigreename"), QStringLiteral("Name")},
        // The family is open somewhere ("IsInUse"); "Locked" would not fit its narrow column.
        {QStringLiteral("locked"), QStringLiteral("In use")},
        {QStringLiteral("lockedby"), QStringLiteral("Locked by")},
        {QStringLiteral("lock_time"), QStringLiteral("Locked at")},
        {QStringLiteral("checkedout"), QStringLiteral("Checked out")},
        {QStringLiteral("co_by"), QStringLiteral("Checked out by")},
        {QStringLiteral("co_date"), QStringLiteral("Checked out on")},
        {QStringLiteral("pedsize"), QStringLiteral("Size")},
        {QStringLiteral("birthdate"), QStringLiteral("Date of birth")},
        {QStringLiteral("testname"), QStringLiteral("Test")},
        {QStringLiteral("testdate"), QStringLiteral("Test date")},
    };
    return words.value(fieldName.toLower(), fieldName);
}

TReportLayout defaultReportLayout(int kind, const QString &subHeading)
{
    TReportLayout layout;
    layout.PortraitMode = 1;
    layout.showingSQL = 0;
    layout.subHeading = subHeading;
    if (kind == 1) {
        // The test results of pages 4 and 6.
        layout.colLengths = {110, 100, 100, 40, 85, 100, 85, 80, 200};
        layout.tabPositions = {0, 115, 220, 325, 370, 460, 565, 655, 740};
    } else {
        // The pedigree list of the search pages.
        layout.colLengths = {130, 130, 40, 80, 85, 65, 80, 85, 55, 55, 80};
        layout.tabPositions = {0, 135, 270, 315, 400, 485, 555, 630, 720, 780, 840};
    }
    layout.numCols = int(layout.colLengths.size());
    return layout;
}

void applyColumnWidths(TReportLayout &layout, const QVector<int> &widths)
{
    layout.colLengths = widths;
    layout.numCols = int(widths.size());
    layout.tabPositions.clear();
    int position = 0;
    for (int width : widths) {
        layout.tabPositions.append(position);
        position += width + kColumnGap;
    }
}

TWizardReport::TWizardReport(const TWizardRows &rows,
                             const QStringList &statement,
                             const TReportLayout &layout)
    : fRows(rows)
    , fStatement(statement)
    , fLayout(layout)
{
    const int fields = int(fRows.fieldNames.size());
    // A layout made for fewer columns than the statement gives (a free statement) is dropped
    // whole: the widths of some fields would say nothing about the others.
    const bool fallback =
        fLayout.numCols < fields
        || std::min(fLayout.colLengths.size(), fLayout.tabPositions.size()) < fields;
    fColumns.reserve(fields);
    for (int i = 0; i < fields; ++i) {
        if (fallback)
            fColumns.append({i * kFallbackStep, kFallbackWidth});
        else
            fColumns.append({fLayout.tabPositions[i], fLayout.colLengths[i]});
    }
}

QStringList TWizardReport::titleLines() const
{
    const QString under =
        fLayout.showingSQL == 1 ? fStatement.join(QStringLiteral("\r\n")) : fLayout.subHeading;
    const QString crlf = QStringLiteral("\r\n");
    return memoLines(kReportTitle + crlf + crlf + under + crlf + crlf);
}

int TWizardReport::titleHeight(int pageWidth) const
{
    return int(wrappedLines(titleLines(), pageWidth).size() + 1) * kTitleLineHeight;
}

QStringList TWizardReport::headingLines(int column) const
{
    if (column < 0 || column >= fColumns.size())
        return {};
    return wrappedLines(
        {reportHeading(fRows.fieldNames[column])}, fColumns[column].width, /*bold=*/true);
}

int TWizardReport::headingHeight() const
{
    qsizetype lines = 1;
    for (int i = 0; i < fColumns.size(); ++i)
        lines = std::max(lines, headingLines(i).size());
    return kHeadingBandHeight + int(lines - 1) * kHeadingLineHeight;
}

std::vector<TReportPageRows> TWizardReport::pages(const QSize &printable) const
{
    const int total = int(fRows.rows.size());
    const int below = printable.height() - headingHeight();
    // A page too small for a single line still takes one, so the report always ends.
    const int perPage = std::max(1, below / kRowHeight);
    const int onFirst = std::max(0, (below - titleHeight(printable.width())) / kRowHeight);
    std::vector<TReportPageRows> result;
    result.push_back({0, std::min(total, onFirst)});
    for (int first = result.front().rowCount; first < total; first += perPage)
        result.push_back({first, std::min(perPage, total - first)});
    return result;
}

void TWizardReport::paintPage(QPainter &painter, const QSize &printable, int page) const
{
    const std::vector<TReportPageRows> all = pages(printable);
    if (page >= 0 && page < int(all.size()))
        paintPage(painter, printable, page, all[std::size_t(page)]);
}

void TWizardReport::paintPage(QPainter &painter,
                              const QSize &printable,
                              int page,
                              const TReportPageRows &rows) const
{
    int top = 0;
    painter.save();
    painter.setPen(Qt::black);
    if (page == 0) {
        top = titleHeight(printable.width());
        painter.setFont(reportFont(false));
        const QStringList lines = wrappedLines(titleLines(), printable.width());
        for (int i = 0; i < lines.size(); ++i)
            drawCell(painter,
                     QRect(0, i * kTitleLineHeight, printable.width(), kTitleLineHeight),
                     lines[i]);
    }
    painter.setFont(reportFont(true));
    for (int i = 0; i < fColumns.size(); ++i) {
        const QStringList lines = headingLines(i);
        for (int line = 0; line < lines.size(); ++line)
            drawCell(painter,
                     QRect(fColumns[i].left,
                           top + line * kHeadingLineHeight,
                           fColumns[i].width,
                           kRowHeight),
                     lines[line]);
    }
    top += headingHeight();
    painter.setFont(reportFont(false));
    for (int r = rows.firstRow; r < rows.firstRow + rows.rowCount; ++r) {
        const QVariantList &row = fRows.rows[std::size_t(r)];
        for (int i = 0; i < fColumns.size() && i < row.size(); ++i)
            drawCell(painter,
                     QRect(fColumns[i].left, top, fColumns[i].width, kRowHeight),
                     cellText(row[i]));
        top += kRowHeight;
    }
    painter.restore();
}

void TWizardReport::setUpPage(QPagedPaintDevice &device) const
{
    device.setPageOrientation(fLayout.PortraitMode == 1 ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
    device.setPageMargins(
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter);
}

QSize TWizardReport::printableSize(const QPagedPaintDevice &device)
{
    const QRectF inches = device.pageLayout().paintRect(QPageLayout::Inch);
    return QSize(int(inches.width() * kUnitsPerInch), int(inches.height() * kUnitsPerInch));
}

int TWizardReport::pageCount(const QPagedPaintDevice &device) const
{
    return int(pages(printableSize(device)).size());
}

bool TWizardReport::print(QPagedPaintDevice &device) const
{
    const QSize printable = printableSize(device);
    const std::vector<TReportPageRows> all = pages(printable);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.scale(double(device.logicalDpiX()) / kUnitsPerInch,
                  double(device.logicalDpiY()) / kUnitsPerInch);
    for (int page = 0; page < int(all.size()); ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, printable, page, all[std::size_t(page)]);
    }
    return painter.end();
}
