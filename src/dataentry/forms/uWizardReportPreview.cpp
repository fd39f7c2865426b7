// The preview of the search wizard's report lives with the forms: it is a dialog, and the report
// itself (uWizardReport) stays free of widgets.

#include "dataentry/uWizardReport.h"
#include "foundation/forms/uPdfPrintFile.h"
#include "foundation/uPresenter.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

/** The hourglass from the report's preparation until its first page is drawn. */
class TBusyCursor
{
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { release(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

    void release()
    {
        if (fHeld)
            QGuiApplication::restoreOverrideCursor();
        fHeld = false;
    }

private:
    bool fHeld = true;
};

} // namespace

void previewWizardReport(const TWizardRows &rows,
                         const QStringList &statement,
                         const TReportLayout &layout,
                         QWidget *parent)
{
    const TWizardReport report(rows, statement, layout);
    // A printer of its own for each report, so its orientation and margins go no further.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Lineacor Database Report"));
    report.setUpPage(printer);
    // Without a printer queue the report prints to a PDF file the user names first.
    if (!choosePdfOutputFile(printer, QStringLiteral("Lineacor report.pdf")))
        return;
    TBusyCursor busy;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Report preview"));
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
            report.print(*target);
            busy.release();
        });
    presenter().execModal(preview);
}
