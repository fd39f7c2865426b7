// Letter templates come from a folder anyone may fill: any bytes as a workbook's sheet part must
// either be refused with a reason or come back filled as well-formed XML.
//
// Bytes 1 to 4 each choose a cell to fill (the low nibble its row, the high one its column); the
// rest is the part.
#include "TWellFormed.h"
#include "addons/uUtilities.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kChoices = 4;
    if (size < kChoices)
        return 0;
    addons::TSheetCells cells;
    for (std::size_t k = 0; k < kChoices; ++k)
        cells[1 + (data[k] & 0x0F)][1 + (data[k] >> 4)] =
            k == 0 ? QString() : QStringLiteral("O\"Neil & <%1>").arg(k);
    const QByteArray part(reinterpret_cast<const char *>(data) + kChoices,
                          qsizetype(size - kChoices));
    QString error;
    const std::optional<addons::TFilledSheet> filled = addons::filledSheet(part, cells, error);
    if (!filled) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (wellFormed(part) && !wellFormed(filled->xml))
        __builtin_trap();
    return 0;
}
