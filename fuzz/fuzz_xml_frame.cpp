// A family-history XML file comes from outside: any bytes must be parsed or refused without
// harm, and without fetching anything its document type names. A refusal says why, the same
// for the DOM and for the readers' element tree; a document taken has the root the readers
// bind, and every element and attribute of it can be read.
#include "sources/uXMLDocument.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>

#include <cstddef>
#include <cstdint>

namespace {

/** Reads every element's attributes and text, as the readers do. */
void walk(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        (void)attributes.item(i).toAttr().value().toInt();
    (void)element.text();
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        walk(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QDomDocument document;
    QString error;
    // The readers' own element tree takes and refuses the same files, for the same reason.
    xmlframe::TDocument elements;
    QString elementsError;
    const bool taken = xmlframe::parseFamilyHistory(bytes, elements, elementsError);
    if (!xmlframe::parseFamilyHistory(bytes, document, error)) {
        if (error.isEmpty() || taken || elementsError != error)
            __builtin_trap();
        return 0;
    }
    if (document.documentElement().tagName() != QLatin1String("FamilyHistory") || !taken
        || elements.root()->name() != QLatin1String("FamilyHistory"))
        __builtin_trap();
    walk(document.documentElement());
    return 0;
}
