#pragma once

// The family of a pedigree window printed as a user prints it: "Print preview...", then the
// preview's print and its print dialog answered with OK, into a PDF file.

#include "TScriptedPresenter.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPreviewForm.h"

#include <QAction>
#include <QPrinter>
#include <QString>

#include <functional>

/**
 * The window's family printed from its preview on the window's printer as it is set up: the
 * preview is shown, `beforePrint` sees it (its paged view chosen, its painting read), and its
 * print and the print dialog are answered with OK.
 */
inline void printFromPreview(TPedigreeForm &window,
                             const std::function<void(TPreviewForm &)> &beforePrint = {})
{
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto *preview = dynamic_cast<TPreviewForm *>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        preview->FormShow();
        if (beforePrint)
            beforePrint(*preview);
        scriptedPresenter().answerModal(QDialog::Accepted); // the print dialog
        preview->PrintActionExecute();
        return preview->result();
    });
    window.PrintPreviewAction()->trigger();
}

/** The window's family printed from its preview to the PDF file `path`. */
inline void printThroughPreview(TPedigreeForm &window, const QString &path)
{
    QPrinter &printer = window.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    TPreviewForm::applyFirstPageLayout(printer);
    printFromPreview(window);
}
