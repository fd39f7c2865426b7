// The preview of the search wizard's report lives with the forms: it is a dialog, and the report
// itself (uWizardReport) stays free of widgets.

#include "dataentry/uWizardReport.h"
#include "foundation/forms/uPdfPrintFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <QDir>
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
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // No printer queue: one question for the file, and the report is in it.
        if (!choosePdfOutputFile(printer, QStringLiteral("Lineacor report.pdf")))
            return;
        const QString file = QDir::toNativeSeparators(printer.outputFileName());
        bool written = false;
        {
            // Written into a file of the job's own that takes the chosen name only when whole.
            TPdfPrintFile pdfFile(printer);
            QString error;
            const TBusyCursor busy;
            written = pdfFile.ready(error) && report.print(printer) && pdfFile.putInPlace(error);
        }
        if (written)
            showMessageDialog(QStringLiteral("Report"),
                              QStringLiteral("The report was written to the PDF file."),
                              file,
                              cbOK,
                              0,
                              tiInformation,
                              parent);
        else
            showMessageDialog(QStringLiteral("Report"),
                              QStringLiteral("The report could not be written."),
                              file,
                              cbOK,
                              0,
                              tiError,
                              parent);
        return;
    }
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
