#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Spreadsheets read whole, for the code files, the external disease lists and the spreadsheet
// families: ".xlsx" (its XML parts), ".xls" (through libfreexl, or LibreOffice's converter where
// libfreexl refuses it and LibreOffice is installed) and ".csv". The kind comes from the file's
// suffix, whatever its case. Every cell is read as text.
//
// Numbers, dates and formulas read as the file stores them unless TReadOptions::displayedText
// asks for the text a cell shows: an ".xlsx" date is then the spreadsheet's day number
// ("43952"), an ".xls" date libfreexl's "2020-05-01"; booleans read "TRUE" and "FALSE".
// A spreadsheet's sheet is its used range, as Excel keeps it: rows and columns before the first
// cell with text and after the last are left out, and a column whose header cell is empty is
// named as it would be without a header row ("F3"). A ".csv" keeps every line that is not
// empty, as many columns as its longest line.
namespace workbook {

/**
 * One sheet: its column names and its rows. A row holds its cells up to its last cell with text
 * (an empty row none), never more than there are columns: a cell past a row's end is empty, as
 * `QStringList::value` gives it.
 */
struct TSheet
{
    QString name;
    QStringList columns;
    QList<QStringList> rows;
    /** The sheet's part in an ".xlsx" package ("xl/worksheets/sheet1.xml"); else empty. */
    QString part;
};

/** The sheets of a workbook in the file's order (a ".csv" has one, named as the file). */
struct TWorkbook
{
    QList<TSheet> sheets;
    /** The workbook's part in an ".xlsx" package ("xl/workbook.xml"); else empty. */
    QString part;

    /** The sheet of that name, compared without case; null when there is none. */
    const TSheet *sheet(const QString &name) const;
};

/** How a workbook is read. */
struct TReadOptions
{
    /** The first row names the columns; otherwise they are "F1", "F2", and so on. */
    bool headerRow = true;
    /**
     * Rows and columns count from the first cell (A1), as a sheet read for its cells' places
     * needs them; otherwise they count from the used range's first row and column.
     */
    bool fromFirstCell = false;
    /**
     * When set, only the sheet of this name (compared without case) is read; the others are
     * there by name (and part), without cells.
     */
    QString onlySheet;
    /** Only the first sheet, in the workbook's order, is read; the others are left out. */
    bool firstSheetOnly = false;
    /**
     * Numbers read as their cells show them, through each cell's number format and the
     * workbook's date system (see numberformats::displayedText), instead of as stored. An
     * ".xls" gives a date's day but not its format: a date then reads in `dateMask`.
     */
    bool displayedText = false;
    /** With displayedText, the mask an ".xls" date is written in; empty keeps "yyyy-mm-dd". */
    QString dateMask;
    /**
     * An ".xls" that libfreexl refuses is converted by LibreOffice where it is installed;
     * otherwise it is refused as it stands.
     */
    bool convertRefusedXls = true;
};

/**
 * The workbook at `path`, or nothing with `error` saying why in words that name the file (a
 * missing or unreadable file, an unknown kind, a damaged or hostile file).
 */
std::optional<TWorkbook>
readWorkbook(const QString &path, const TReadOptions &options, QString &error);

/** The names of the workbook's sheets, in the file's order; empty with `error` on failure. */
QStringList sheetNames(const QString &path, QString &error);

/**
 * The workbook whose bytes are `bytes`, read as readWorkbook reads a file named `fileName`: its
 * suffix gives the kind (".xlsx" or ".csv"; an ".xls" needs a file and is refused here), a
 * ".csv" sheet takes its name, and errors name it.
 */
std::optional<TWorkbook> readWorkbookBytes(const QByteArray &bytes,
                                           const QString &fileName,
                                           const TReadOptions &options,
                                           QString &error);

/**
 * The column of a cell reference, counted from 1 ("C7" → 3): 0 when it starts with no letter,
 * kMaxColumns + 1 when it lies past a sheet's last column.
 */
int referenceColumn(QStringView reference);

// Hostile files: past these a file is refused (or, for rows and columns, the rest ignored), so a
// small file cannot make the reader take gigabytes. The row and column limits are a
// spreadsheet's own. A sheet's used range may span at most kMaxCells cells, which refuses a sheet
// with one cell in each far corner. The cells a sheet holds while it is read and once read (a
// row's empty cells before its last cell with text count) stop at kMaxHeldCells, some hundred
// megabytes: that holds a code list of 100,000 rows and twenty columns, and refuses a few
// kilobytes of packed cells before they take the memory they ask for.
constexpr qint64 kMaxFileBytes = 100 * 1024 * 1024;
constexpr qint64 kMaxPartBytes = 200 * 1024 * 1024;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCells = qint64(1) << 24;
constexpr qint64 kMaxHeldCells = qint64(1) << 21;

} // namespace workbook
