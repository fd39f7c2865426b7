#pragma once

// Checks of HL7 family history documents with libxml2, apart from the Qt reading under test:
// validity against the hand-written schema, and the canonical form (C14N) that golden files are
// compared in, since attribute order is no part of a document.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace familyhistorychecks {

inline QString dataPath(const QString &name)
{
    return QStringLiteral(LINEACOR_RISK_TEST_DATA "/") + name;
}

inline QByteArray readData(const QString &name)
{
    QFile file(dataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TDocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

/** Parses without touching the network; blanks between elements dropped when asked. */
inline TDoc parse(const QByteArray &bytes, bool dropBlanks = false)
{
    const int options = XML_PARSE_NONET | (dropBlanks ? XML_PARSE_NOBLANKS : 0);
    return TDoc(
        xmlReadMemory(bytes.constData(), int(bytes.size()), "document.xml", "UTF-8", options));
}

/** Empty when the document is valid against FamilyHistory.xsd; else libxml2's messages. */
inline QString schemaErrors(const QByteArray &bytes)
{
    QString errors;
    const QByteArray schemaFile = dataPath(QStringLiteral("FamilyHistory.xsd")).toLocal8Bit();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaFile.constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (schema == nullptr)
        return QStringLiteral("the schema does not load");
    const TDoc doc = parse(bytes);
    if (!doc) {
        xmlSchemaFree(schema);
        return QStringLiteral("not well-formed");
    }
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        validation,
        [](void *context, xmlErrorPtr error) {
            *static_cast<QString *>(context) += QString::fromUtf8(error->message);
        },
        &errors);
    const int result = xmlSchemaValidateDoc(validation, doc.get());
    xmlSchemaFreeValidCtxt(validation);
    xmlSchemaFree(schema);
    if (result != 0 && errors.isEmpty())
        errors = QStringLiteral("invalid");
    return errors;
}

/** The canonical form (C14N 1.0, no comments); empty for a document that does not parse. */
inline QByteArray canonical(const QByteArray &bytes, bool dropBlanks = false)
{
    const TDoc doc = parse(bytes, dropBlanks);
    if (!doc)
        return QByteArray();
    xmlChar *out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &out);
    QByteArray text(reinterpret_cast<const char *>(out), size < 0 ? 0 : size);
    xmlFree(out);
    return text;
}

} // namespace familyhistorychecks
