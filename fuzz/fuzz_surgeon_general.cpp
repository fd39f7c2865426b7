// A Surgeon General family history file comes from outside: whatever it holds, the reader
// builds a family or refuses a value that is no integer, and its parent links never form a
// circle.
#include "TFuzzFamilyValues.h"
#include "model/uPedigree.h"
#include "sources/uSurgeonGeneral.h"
#include "sources/uXMLDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    xmlframe::TDocument document;
    QString error;
    if (!xmlframe::parseFamilyHistory(bytes, document, error))
        return 0;
    TPedigree pedigree;
    TFuzzFamilyValues values;
    try {
        (void)readSurgeonGeneralTree(*document.root(), pedigree, values);
    } catch (const xmlvalues::TConversionError &) {
        return 0;
    }
    if (pedigree.numSymbols() < 1)
        __builtin_trap();
    checkNoCircle(pedigree);
    return 0;
}
