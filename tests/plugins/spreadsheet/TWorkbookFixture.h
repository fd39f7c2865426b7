#pragma once

// Small .xlsx workbooks written part by part for the plug-in's tests, so a case shows exactly the
// styles, strings and date system it is about.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

struct TXlsxCell
{
    QString ref;        // "B3"
    QString value;      // the stored value ("<v>"); empty for none
    QString type;       // the "t" attribute; empty for a number
    int style = -1;     // the "s" attribute; -1 for none
    QString inlineText; // with type "inlineStr": the text of "<is>"
};

struct TXlsxBook
{
    /** The cells in row order. */
    QList<TXlsxCell> cells;
    QStringList sharedStrings;
    /** Custom number formats: id and code. */
    QList<std::pair<int, QString>> numberFormats;
    /** The number format id of each cell style, in order (style 0 first). */
    QList<int> cellStyles;
    bool date1904 = false;
    /** A second sheet after the first, with one text cell. */
    bool secondSheet = false;
    /** The first sheet's part as it stands, in place of one made from the cells. */
    QString sheetXml;
};

/** Writes the workbook; false when it could not be written. */
bool writeXlsx(const QString &path, const TXlsxBook &book);

/** A number cell, with a cell style when `style` is not -1. */
TXlsxCell numberCell(const QString &ref, const QString &value, int style = -1);
/** A cell of another type ("b", "e", "str") holding `value`. */
TXlsxCell typedCell(const QString &ref, const QString &value, const QString &type);
/** An inline-string cell. */
TXlsxCell inlineCell(const QString &ref, const QString &text);

/** A text cell stored in the shared strings of `book`. */
TXlsxCell sharedText(TXlsxBook &book, const QString &ref, const QString &text);

/** A row of text cells (inline strings) from column A on. */
QList<TXlsxCell> textRow(int row, const QStringList &texts);

/** Writes bytes to a file; false when it could not. */
bool writeBytes(const QString &path, const QByteArray &bytes);
