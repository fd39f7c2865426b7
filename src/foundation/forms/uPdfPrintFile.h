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
