#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QSqlQuery;
class QUrl;

/** A query result that could not reach the spreadsheet program; what() is the text for the user. */
class ESpreadsheetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * Copies a query result into a new workbook of one sheet and opens it in the desktop's
 * spreadsheet program. The first row holds the field names, each further row one record, from
 * the query's first record on (a forward-only query that was read from: from its current one).
 * Numbers, dates and truth values are written as such (dates before 1900, which spreadsheets cannot
 * hold, as ISO text), a null leaves its cell empty, and every text is a string, never a formula.
 * The workbook is created, never replaced, in the per-user data folder under a name of its own.
 *
 * The flags are kept for the callers; they have no effect, as every call makes a new workbook.
 * Throws ESpreadsheetError ("An error occurred while starting Excel. Details: " and the reason)
 * when the workbook cannot be written or no program opens it.
 */
void exportDatasetToExcel(QSqlQuery &query, int flags);

/**
 * What opens the written workbook: put in place with a TScopedInstance<TSpreadsheetOpenerGiven>;
 * none installed or a null one: QDesktopServices::openUrl.
 */
struct TSpreadsheetOpenerGiven
{
    std::function<bool(const QUrl &)> opener;
};
