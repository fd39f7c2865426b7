#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Spreadsheets read whole, for the code files, the external disease lists and the spreadsheet
// families: ".xlsx" (its XML parts), ".xls" (through libfreexl, or LibreOffice's converter where
// libfreexl refuses it and LibreOffice is installed) and ".csv". The kind comes from the file's
// suffix, whatever its case. Every cell is read as text.
namespace workbook {

/** One sheet: its column names and its rows, each row as many cells as there are columns. */
struct TSheet
{
    QString name;
    QStringList columns;
    QList<QStringList> rows;
};

/** The sheets of a workbook in the file's order (a ".csv" has one, named as the file). */
struct TWorkbook
{
    QList<TSheet> sheets;

    /** The sheet of that name, compared without case; null when there is none. */
    const TSheet *sheet(const QString &name) const;
};

/** How a workbook is read. */
struct TReadOptions
{
    /** The first row names the columns; otherwise they are "F1", "F2", and so on. */
    bool headerRow = true;
};

/**
 * The workbook at `path`, or nothing with `error` saying why in words that name the file (a
 * missing or unreadable file, an unknown kind, a damaged or hostile file).
 */
std::optional<TWorkbook> readWorkbook(const QString &path,
                                      const TReadOptions &options,
                                      QString &error);

/** The names of the workbook's sheets, in the file's order; empty with `error` on failure. */
QStringList sheetNames(const QString &path, QString &error);

} // namespace workbook
