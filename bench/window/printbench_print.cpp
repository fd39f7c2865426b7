// The print preview and printing on seeded generated families of 1,000 and 5,000 individuals
// (second partners, twins, cousin marriages), laid out automatically once, held by a pedigree
// window without a printer queue:
//   BM_PrinterDrawing the drawing made for the printer alone (`copyToMetafile`, as "Print
//                     preview..." makes it);
//   BM_PreviewShown   the drawing made for the printer, the preview made, shown and painted once
//                     (fitted, with the information box);
//   BM_FittedPrintPdf the fitted print to a PDF file from the preview (the print dialog answered
//                     at once), file written;
//   BM_PagedPrintPdf  the paged print at scale 1.0 to a PDF file; "pages" is the number of sheets
//                     and "perPage" the time per sheet.

#include "TGeneratedPedigree.h"
#include "TPrintBench.h"
#include "foundation/uAttributes.h"
#include "foundation/uDrawingOriginScope.h"
#include "foundation/uFolders.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPreviewForm.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"

#include <QDir>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

/**
 * A window holding the laid-out family of that size, made once per size. It stays until the
 * program ends: made after the application, it must not go after it.
 */
TPedigreeForm &windowWith(int persons)
{
    static QTemporaryDir library;
    static std::map<int, TPedigreeForm *> windows;
    auto &entry = windows[persons];
    if (!entry) {
        folders::setLibraryFolder(library.path());
        static const TFreshInstance<TPedigreeForm::TPrinterProbe> noPrinter([] { return false; });
        entry = new TPedigreeForm(nullptr, false);
        TPedigree &family = entry->PedigreeObject().Pedigree();
        TPedigreeGenerator::fill(family, TPedigreeGenerator::plan(persons, 20261214u));
        family.setPedigreeNumber(QStringLiteral("B%1").arg(persons));
        bool useGraph = false;
        TStructuredPedigree::Create(family, false, useGraph, false);
        family.clearSelections();
    }
    return *entry;
}

/** The window's drawing for the printer, as "Print preview..." makes it. */
QPicture printerDrawing(TPedigreeForm &window)
{
    QPicture drawing;
    const TDrawingOriginScope atOrigin(0, 0);
    window.PedigreeObject().copyToMetafile(drawing, oMetafile, sendToMemoryForPrinter);
    return drawing;
}

/** The PDF printer of the program run; like the windows it outlives the application. */
QPrinter &pdfPrinter()
{
    static QPrinter *printer = [] {
        auto *made = new QPrinter(QPrinter::HighResolution);
        made->setOutputFormat(QPrinter::PdfFormat);
        made->setOutputFileName(
            QDir(printbench::outputFolder()).filePath(QStringLiteral("print.pdf")));
        TPreviewForm::applyFirstPageLayout(*made);
        made->setPageOrientation(QPageLayout::Landscape);
        return made;
    }();
    return *printer;
}

int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000))
        return -1;
    for (const QString &line :
         QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

void setUpSettings()
{
    settings().setDisplayPedigreeDescription(true);
    settings().setPedNum(true);
    settings().setPrintPopup(false);
    settings().setScaling(1.0f);
    settings().setPrintScale(1.0f);
}

void BM_PrinterDrawing(benchmark::State &state)
{
    setUpSettings();
    TPedigreeForm &window = windowWith(int(state.range(0)));
    TPedigree &family = window.PedigreeObject().Pedigree();
    for (auto _ : state) {
        const QPicture drawing = printerDrawing(window);
        benchmark::DoNotOptimize(drawing.size());
    }
    state.counters["individuals"] = family.numSymbols();
}
BENCHMARK(BM_PrinterDrawing)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PreviewShown(benchmark::State &state)
{
    setUpSettings();
    TPedigreeForm &window = windowWith(int(state.range(0)));
    TPedigree &family = window.PedigreeObject().Pedigree();
    pedigreeBox().setPedigree(&family);
    for (auto _ : state) {
        const QPicture drawing = printerDrawing(window);
        TPreviewForm preview(nullptr, pdfPrinter());
        preview.basePedigree = &family;
        preview.AssignMetafile(drawing, oScreen);
        preview.FormShow();
        QPixmap surface(preview.size());
        QPainter painter(&surface);
        preview.FormPaint(painter);
        benchmark::DoNotOptimize(preview.lastDrawingRect());
    }
    state.counters["individuals"] = family.numSymbols();
}
BENCHMARK(BM_PreviewShown)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void printOnce(TPedigreeForm &window, const QPicture &drawing, bool paged, int &xPages)
{
    TPreviewForm preview(nullptr, pdfPrinter());
    preview.basePedigree = &window.PedigreeObject().Pedigree();
    preview.AssignMetafile(drawing, oScreen);
    preview.FormShow();
    if (paged) {
        preview.ShowActionExecute();
        QPixmap surface(preview.size());
        QPainter painter(&surface);
        preview.FormPaint(painter);
        xPages = preview.xPages();
    }
    printbench::presenterAnswers().answer = [](QDialog &) { return int(QDialog::Accepted); };
    preview.PrintActionExecute();
    printbench::presenterAnswers().answer = nullptr;
}

void BM_FittedPrintPdf(benchmark::State &state)
{
    setUpSettings();
    TPedigreeForm &window = windowWith(int(state.range(0)));
    const QPicture drawing = printerDrawing(window);
    int xPages = 1;
    for (auto _ : state)
        printOnce(window, drawing, false, xPages);
    state.counters["pages"] = pdfPages(pdfPrinter().outputFileName());
}
BENCHMARK(BM_FittedPrintPdf)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PagedPrintPdf(benchmark::State &state)
{
    setUpSettings();
    TPedigreeForm &window = windowWith(int(state.range(0)));
    const QPicture drawing = printerDrawing(window);
    int xPages = 1;
    for (auto _ : state)
        printOnce(window, drawing, true, xPages);
    const int pages = pdfPages(pdfPrinter().outputFileName());
    state.counters["pages"] = pages;
    state.counters["grid"] = xPages;
    state.counters["perPage"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PagedPrintPdf)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
