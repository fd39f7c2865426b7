#pragma once

// The search wizard's run-time report without widgets: its layout (orientation, sub-heading or
// statement under the title, column widths and positions), the pages it makes of a statement's
// rows, drawn on any paged device, and the preview that prints it.

#include "dataentry/uAdvancedSearch.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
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

/** The report of some rows with a layout: its pages, drawn on any paged device. */
class TWizardReport
{
public:
    TWizardReport(const TWizardRows &rows, const QStringList &statement, const TReportLayout &layout);
    /** Lays the rows out for the device's page and draws every page; false on a failure. */
    bool print(QPagedPaintDevice &device) const;
    /** How many pages the device's page takes. */
    int pageCount(const QPagedPaintDevice &device) const;
};

/**
 * `showWizardReport`: previews the report through the presenter, printing to a printer made for
 * the job; without printers it offers a PDF file.
 */
void previewWizardReport(const TWizardRows &rows,
                         const QStringList &statement,
                         const TReportLayout &layout,
                         QWidget *parent);
