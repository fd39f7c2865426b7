// Delimited lines come from spreadsheets and from stored lists: any text must split into
// items, and items joined again must split into the same items.
#include "foundation/uDelimitedText.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the delimiter and the quote.
    const QChar delimiter = QLatin1Char(char(data[0] & 0x7F));
    const QChar quote = QLatin1Char(char(data[1] & 0x7F));
    if (delimiter == quote)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    const QStringList items = delimitedItems(text, delimiter, quote);
    if (delimitedItems(delimitedText(items, delimiter, quote), delimiter, quote) != items)
        __builtin_trap();
    return 0;
}
