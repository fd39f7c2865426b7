#pragma once

#include <QString>

class QPrinter;

/**
 * A computer without a printer queue prints to a PDF file: for such a printer without a file
 * yet, asks the user for one through the presenter (in the documents folder, else the home
 * folder, `fileName` offered) and sets it. True when the printer can print: it has a queue or a
 * file now; false when the user cancelled.
 */
bool choosePdfOutputFile(QPrinter &printer, const QString &fileName);
/**
 * Before the print dialog opens: names the job after `fileName` and, for a printer that will
 * write a PDF file (no printer queue) and has no file yet, sets that file in the documents
 * folder, else the home folder, so that the dialog proposes it. A printer with a queue is left
 * on its queue.
 */
void proposePdfOutputFile(QPrinter &printer, const QString &fileName);

/**
 * One print job's PDF file, which takes the place of the file there before only when the job
 * ended well. While the job runs the printer writes a new file in the same folder; `putInPlace`
 * checks that it came out whole (the PDF printer does not say when it could not write) and gives
 * it the chosen name in one step. A job that failed keeps the file there before as it was and
 * leaves no file of its own behind. A printer that feeds a queue is left alone.
 *
 * Made before the painter begins on the printer; the printer has its chosen file name back when
 * this ends.
 */
class TPdfPrintFile
{
public:
    explicit TPdfPrintFile(QPrinter &printer);
    ~TPdfPrintFile();
    TPdfPrintFile(const TPdfPrintFile &) = delete;
    TPdfPrintFile &operator=(const TPdfPrintFile &) = delete;

    /** False, with the reason in `error`, when the job's file could not be made. */
    bool ready(QString &error) const;
    /**
     * After the painter ended well: the job's file, whole, under the chosen name; false with the
     * reason in `error` when the file is not whole or could not be put there (a file there
     * before is kept; a new one is not made).
     */
    bool putInPlace(QString &error);

private:
    QPrinter &fPrinter;
    QString fChosen; // empty for a printer that feeds a queue
    QString fWriting;
    QString fError;
    bool fReplaces = false; // a file had the chosen name before the job
};
