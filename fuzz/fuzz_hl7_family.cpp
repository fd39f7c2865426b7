// An HL7 or BayesMendel family file comes from outside: whatever it holds, the reader
// builds a family (no value of it fails), and the links by relationship code never form a
// circle.
#include "TFuzzFamilyValues.h"
#include "model/uPedigree.h"
#include "sources/uHL7Family.h"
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
    (void)readHL7Tree(*document.root(), pedigree, values);
    if (pedigree.numSymbols() < 1)
        __builtin_trap();
    checkNoCircle(pedigree);
    return 0;
}
