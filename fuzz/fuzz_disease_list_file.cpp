// The external disease list's file comes from a shared folder: any bytes must be read or refused
// without harm, and a list read must be written to a file that reads back as the same list.
#include "database/uExtDiseaseListSource.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    extdiseaselist::TListData list;
    QString error;
    if (!extdiseaselist::parseListFile(bytes, list, error))
        return 0;
    extdiseaselist::TListData again;
    if (!extdiseaselist::parseListFile(extdiseaselist::listFileText(list), again, error)
        || again.fieldNames != list.fieldNames || again.rows != list.rows)
        __builtin_trap();
    return 0;
}
