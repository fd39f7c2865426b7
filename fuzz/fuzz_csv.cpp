// Delimited lines come from spreadsheets and from stored lists: any text must split into
// items, and items joined again must split into the same items. The same bytes are read as a
// ".csv" workbook too (in whatever encoding they are): it must give rows that end at their last
// cell with text, none longer than the columns.
#include "foundation/uDelimitedText.h"
#include "foundation/uWorkbookReader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the delimiter and the quote; the top bit of the first one
    // reads the workbook without a header row.
    const QChar delimiter = QLatin1Char(char(data[0] & 0x7F));
    const QChar quote = QLatin1Char(char(data[1] & 0x7F));

    workbook::TReadOptions options;
    options.headerRow = (data[0] & 0x80) == 0;
    QString error;
    const std::optional<workbook::TWorkbook> book = workbook::readWorkbookBytes(
        QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2)),
        QStringLiteral("fuzz.csv"),
        options,
        error);
    if (!book || book->sheets.size() != 1)
        __builtin_trap();
    for (const QStringList &row : book->sheets.first().rows)
        if (row.size() > book->sheets.first().columns.size()
            || (!row.isEmpty() && row.last().isEmpty()))
            __builtin_trap();

    if (delimiter == quote)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    const QStringList items = delimitedItems(text, delimiter, quote);
    if (delimitedItems(delimitedText(items, delimiter, quote), delimiter, quote) != items)
        __builtin_trap();
    return 0;
}
