#pragma once

// The search wizard's run-time report without widgets: its layout (orientation, sub-heading or
// statement under the title, column widths and positions), the pages it makes of a statement's
// rows, drawn on any paged device, and the preview that prints it.

#include "dataentry/uAdvancedSearch.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

/** The report state the wizard keeps, and a saved query carries. */
struct TReportLayout
{
    /** 1 prints landscape, 0 portrait. */
    int PortraitMode = 1;
    /** 1 puts the statement's text under the title, 0 the sub-heading. */
    int showingSQL = 0;
    QString subHeading;
    int numCols = 0;
    QVector<int> colLengths;
    QVector<int> tabPositions;
};

/** `setDefaultReportLayout`: 0 the pedigree list (pages 1 to 3), 1 the test results (4 and 6). */
TReportLayout defaultReportLayout(int kind, const QString &subHeading = QString());
/** Widths from "Format report": their count, positions 5 apart after each width. */
void applyColumnWidths(TReportLayout &layout, const QVector<int> &widths);

/**
 * The heading of a column: the wizard's own statements name their columns for the database
 * ("CO_By", "BirthDate"); the report heads them in words. Any other column keeps its name.
 */
QString reportHeading(const QString &fieldName);

/** A column of the printed report, in report units. */
struct TReportColumn
{
    int left = 0;
    int width = 0;
};

/** The rows one page prints: the first and how many. */
struct TReportPageRows
{
    int firstRow = 0;
    int rowCount = 0;
};

/**
 * The report of some rows with a layout: its pages, drawn on any paged device. Everything is
 * laid out in report units, 96 to the inch, on the printable part of the device's page: the
 * title on the first page, the column headings on every page, then one line per row.
 */
class TWizardReport
{
public:
    static constexpr int kUnitsPerInch = 96;
    /** The heading band of every page while each heading takes one line; the line of a row. */
    static constexpr int kHeadingBandHeight = 25;
    /** Each further line of a heading wrapped in its column. */
    static constexpr int kHeadingLineHeight = 15;
    static constexpr int kRowHeight = 20;
    /** A column of its own for every field when the layout has fewer: 95 wide, 100 apart. */
    static constexpr int kFallbackWidth = 95;
    static constexpr int kFallbackStep = 100;

    TWizardReport(const TWizardRows &rows,
                  const QStringList &statement,
                  const TReportLayout &layout);
    /** Lays the rows out for the device's page and draws every page; false on a failure. */
    bool print(QPagedPaintDevice &device) const;
    /** How many pages the device's page takes. */
    int pageCount(const QPagedPaintDevice &device) const;

    /** Turns the device's page as the layout says (landscape or portrait), with 10 mm margins. */
    void setUpPage(QPagedPaintDevice &device) const;
    /** The printable part of the device's page in report units. */
    static QSize printableSize(const QPagedPaintDevice &device);

    /**
     * The title's lines as written: the report's name, a blank line, the statement's lines or
     * the sub-heading's, a blank line.
     */
    QStringList titleLines() const;
    /** The title's height on a page this wide: its lines, long ones wrapped, plus one. */
    int titleHeight(int pageWidth) const;
    /**
     * The lines of a column's heading: its words, wrapped between words to the column's width,
     * and inside a word only when the word alone is wider.
     */
    QStringList headingLines(int column) const;
    /** The heading band: one line in 25 units, 15 more for each further line of the tallest. */
    int headingHeight() const;
    /** One column per field: the layout's, or the fallback when the layout has too few. */
    const QVector<TReportColumn> &columns() const { return fColumns; }
    /** The rows of each page on a printable area of this size; at least one page. */
    std::vector<TReportPageRows> pages(const QSize &printable) const;
    /** Draws one page of `pages(printable)` with the painter in report units. */
    void paintPage(QPainter &painter, const QSize &printable, int page) const;

private:
    void paintPage(QPainter &painter,
                   const QSize &printable,
                   int page,
                   const TReportPageRows &rows) const;

    TWizardRows fRows;
    QStringList fStatement;
    TReportLayout fLayout;
    QVector<TReportColumn> fColumns;
};

/**
 * `showWizardReport`: previews the report through the presenter, printing to a printer made for
 * the job. Without a printer queue the report is written at once to the PDF file the user names
 * and the user is told where: a preview would ask for the file again, and closing it would lose
 * the report.
 */
void previewWizardReport(const TWizardRows &rows,
                         const QStringList &statement,
                         const TReportLayout &layout,
                         QWidget *parent);
