// Letter templates come from a folder anyone may fill: any bytes as a Word document's main part
// must either be refused with a reason or come back filled as well-formed XML.
//
// Byte 1 chooses how many of the letter values are sent (0 to 20); the rest is the part.
#include "TWellFormed.h"
#include "addons/uUtilities.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    QStringList values;
    for (const QString &field : addons::letterFieldNames())
        values.append(field == u"Address" ? QStringLiteral("\"1 High Street\"|Leeds")
                                          : field + QStringLiteral(",x\"y"));
    values = values.mid(0, data[0] % 21);
    const QByteArray part(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QString error;
    const std::optional<addons::TFilledDocument> filled =
        addons::filledDocument(part, values, error);
    if (!filled) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (wellFormed(part) && !wellFormed(filled->xml))
        __builtin_trap();
    return 0;
}
