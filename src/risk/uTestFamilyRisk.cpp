#include "risk/uTestFamilyRisk.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString kRootName = QStringLiteral("FamilyHistory");

// Deeper documents are refused before a tree is built: the tree's nodes are freed one level
// inside another, and no family history nests anywhere near this.
constexpr int kMaxDepth = 256;

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString withoutForbiddenXmlCharacters(const QString &text)
{
    // Most texts are clean: they are passed on without a copy.
    const auto clean = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return !c.isSurrogate() && allowedInXml(c.unicode());
    });
    if (clean)
        return text;
    QString kept;
    kept.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && allowedInXml(c.unicode())) {
            kept += c;
        }
    }
    return kept;
}

QString TXMLNode::stringAttribute(const QString &name) const
{
    return fElement.attribute(name);
}

void TXMLNode::setStringAttribute(const QString &name, const QString &value)
{
    fElement.setAttribute(name, withoutForbiddenXmlCharacters(value));
}

int TXMLNode::integerAttribute(const QString &name) const
{
    const QString text = fElement.attribute(name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EXMLBindingError(
            QStringLiteral("The attribute \"%1\" of <%2> is not an integer: \"%3\"")
                .arg(name, fElement.tagName(), text.left(40))
                .toStdString());
    return value;
}

void TXMLNode::setIntegerAttribute(const QString &name, int value)
{
    fElement.setAttribute(name, QString::number(value));
}

QString TXMLNode::childText(const QString &name) const
{
    return fElement.firstChildElement(name).text();
}

void TXMLNode::setChildText(const QString &name, const QString &value)
{
    QDomElement child = oneChild(name);
    while (!child.firstChild().isNull())
        child.removeChild(child.firstChild());
    child.appendChild(child.ownerDocument().createTextNode(withoutForbiddenXmlCharacters(value)));
}

QDomElement TXMLNode::oneChild(const QString &name) const
{
    QDomElement child = fElement.firstChildElement(name);
    if (child.isNull()) {
        child = fElement.ownerDocument().createElement(name);
        QDomElement parent = fElement;
        parent.appendChild(child);
    }
    return child;
}

TXMLFamilyHistoryType GetFamilyHistory(QDomDocument &document)
{
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != kRootName || !root.namespaceURI().isEmpty())
        throw EXMLBindingError("The document is not an HL7 family history (FamilyHistory)");
    return TXMLFamilyHistoryType(root);
}

TXMLFamilyHistoryType NewFamilyHistory()
{
    QDomDocument document;
    document.appendChild(document.createElement(kRootName));
    return TXMLFamilyHistoryType(document.documentElement());
}

QDomDocument loadFamilyHistoryDocument(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
            throw EXMLBindingError("The document nests its elements too deeply");
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError())
        throw EXMLBindingError(QStringLiteral("The document is not well-formed XML (line %1, "
                                              "column %2): %3")
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber())
                                   .arg(reader.errorString())
                                   .toStdString());
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    // Without namespace processing the root is found by its name alone, whatever default
    // namespace the service declared.
    if (!document.setContent(bytes, false, &error, &line, &column))
        throw EXMLBindingError(
            QStringLiteral("The document is not well-formed XML (line %1, column %2): %3")
                .arg(line)
                .arg(column)
                .arg(error)
                .toStdString());
    return document;
}

namespace {

/**
 * Appends the text with the characters markup gives a meaning escaped. In an attribute the
 * quote and the white space a reader would normalise are escaped as well.
 */
void appendEscaped(QString &out, const QString &text, bool attribute)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QLatin1String entity;
        switch (text.at(i).unicode()) {
        case '&':
            entity = QLatin1String("&amp;");
            break;
        case '<':
            entity = QLatin1String("&lt;");
            break;
        case '>':
            entity = QLatin1String("&gt;");
            break;
        case '"':
            entity = attribute ? QLatin1String("&quot;") : QLatin1String();
            break;
        case '\t':
            entity = attribute ? QLatin1String("&#9;") : QLatin1String();
            break;
        case '\n':
            entity = attribute ? QLatin1String("&#10;") : QLatin1String();
            break;
        case '\r':
            entity = QLatin1String("&#13;");
            break;
        default:
            break;
        }
        if (entity.isEmpty())
            continue;
        out.append(QStringView(text).mid(start, i - start));
        out.append(entity);
        start = i + 1;
    }
    out.append(QStringView(text).mid(start));
}

// The document's own elements nest a dozen deep at most, so the walk may recurse.
void writeElement(QString &out, const QDomElement &element)
{
    const QString name = element.tagName();
    out.append(QLatin1Char('<'));
    out.append(name);
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0, n = attributes.count(); i < n; ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        out.append(QLatin1Char(' '));
        out.append(attribute.name());
        out.append(QLatin1String("=\""));
        appendEscaped(out, attribute.value(), true);
        out.append(QLatin1Char('"'));
    }
    QDomNode child = element.firstChild();
    if (child.isNull()) {
        out.append(QLatin1String("/>"));
        return;
    }
    out.append(QLatin1Char('>'));
    for (; !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            writeElement(out, child.toElement());
        else if (child.isText())
            appendEscaped(out, child.nodeValue(), false);
    }
    out.append(QLatin1String("</"));
    out.append(name);
    out.append(QLatin1Char('>'));
}

} // namespace

QString familyHistoryText(const TXMLFamilyHistoryType &history)
{
    QString text;
    writeElement(text, history.element());
    return text;
}
