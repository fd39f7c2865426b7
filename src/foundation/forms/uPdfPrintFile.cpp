#include "foundation/forms/uPdfPrintFile.h"

#include "foundation/rezuzViewerUtils.h"
#include "foundation/uPresenter.h"

#include <QPrinter>

bool choosePdfOutputFile(QPrinter &printer, const QString &fileName)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return true;
    TFileRequest request;
    request.kind = TFileRequest::Save;
    request.title = QStringLiteral("Print to PDF file");
    request.folder = fileDialogFolder(QString());
    request.fileName = fileName;
    request.filter = QStringLiteral("PDF files (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    const QString file = presenter().chooseFile(request);
    if (file.isEmpty())
        return false;
    printer.setOutputFileName(file);
    return true;
}
