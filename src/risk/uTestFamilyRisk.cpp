#include "risk/uTestFamilyRisk.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

/**
 * The storage behind a TXMLDocument. Elements are entries of one array, linked to their
 * parent and siblings by index; attributes are entries of another, linked per element in the
 * order they were set; every attribute value and text is a span of one pooled string. Element
 * and attribute names are mostly the binding's literals, which are shared rather than copied.
 */
class TXMLTree
{
public:
    /** A stretch of the pool; a length of -1 stands for no text at all. */
    struct TSpan
    {
        qsizetype start = 0;
        qsizetype length = -1;
    };
    struct TNode
    {
        QString name;
        int parent = -1;
        int first = -1;
        int last = -1;
        int previous = -1;
        int next = -1;
        int firstAttribute = -1;
        int lastAttribute = -1;
        TSpan text;
    };
    struct TAttribute
    {
        QString name;
        TSpan value;
        int next = -1;
    };

    std::vector<TNode> nodes;
    std::vector<TAttribute> attributes;
    QString pool;

    QStringView view(TSpan span) const
    {
        return span.length < 0 ? QStringView() : QStringView(pool).mid(span.start, span.length);
    }

    TSpan store(QStringView text)
    {
        const TSpan span{pool.size(), text.size()};
        pool.append(text);
        return span;
    }

    /** Character data read in several pieces (around comments, say) is joined. */
    void appendText(int index, QStringView text)
    {
        TSpan &span = nodes[size_t(index)].text;
        if (span.length < 0) {
            span = store(text);
        } else if (span.start + span.length == pool.size()) {
            pool.append(text);
            span.length += text.size();
        } else {
            const QString joined = view(span).toString() + text.toString();
            nodes[size_t(index)].text = store(joined);
        }
    }

    /** From `from` along `link`, the first element of that name (any name when empty); or -1. */
    int find(int from, int TNode::*link, const QString &name) const
    {
        int index = from;
        while (index != -1 && !name.isEmpty() && nodes[size_t(index)].name != name)
            index = nodes[size_t(index)].*link;
        return index;
    }

    int findAttribute(int index, QStringView name) const
    {
        for (int a = nodes[size_t(index)].firstAttribute; a != -1; a = attributes[size_t(a)].next)
            if (attributes[size_t(a)].name == name)
                return a;
        return -1;
    }

    void setAttribute(int index, const QString &name, QStringView value)
    {
        const int found = findAttribute(index, name);
        if (found != -1) {
            attributes[size_t(found)].value = store(value);
            return;
        }
        const int a = int(attributes.size());
        attributes.push_back(TAttribute{name, store(value), -1});
        TNode &node = nodes[size_t(index)];
        if (node.lastAttribute == -1)
            node.firstAttribute = a;
        else
            attributes[size_t(node.lastAttribute)].next = a;
        node.lastAttribute = a;
    }

    /** A new element under `parent` after its child `previous` (-1: first); the root for -1. */
    int addNode(int parent, const QString &name, int previous)
    {
        const int index = int(nodes.size());
        nodes.push_back(TNode{});
        TNode &node = nodes.back();
        node.name = name;
        node.parent = parent;
        if (parent == -1)
            return index;
        TNode &holder = nodes[size_t(parent)];
        node.previous = previous;
        node.next = previous == -1 ? holder.first : nodes[size_t(previous)].next;
        if (node.previous == -1)
            holder.first = index;
        else
            nodes[size_t(node.previous)].next = index;
        if (node.next == -1)
            holder.last = index;
        else
            nodes[size_t(node.next)].previous = index;
        return index;
    }
};

namespace {

const QString kRootName = QStringLiteral("FamilyHistory");

// Deeper documents are refused while they are read: the writer walks the tree one level inside
// another, and no family history nests anywhere near this.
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

TXMLElement TXMLDocument::documentElement() const
{
    if (fTree == nullptr || fTree->nodes.empty())
        return TXMLElement();
    return TXMLElement(fTree, 0);
}

TXMLElement TXMLElement::related(int index) const
{
    return index < 0 ? TXMLElement() : TXMLElement(fTree, index);
}

QString TXMLElement::tagName() const
{
    return fTree == nullptr ? QString() : fTree->nodes[size_t(fIndex)].name;
}

bool TXMLElement::hasAttribute(const QString &name) const
{
    return fTree != nullptr && fTree->findAttribute(fIndex, name) != -1;
}

QString TXMLElement::attribute(const QString &name) const
{
    if (fTree == nullptr)
        return QString();
    const int a = fTree->findAttribute(fIndex, name);
    return a == -1 ? QString() : fTree->view(fTree->attributes[size_t(a)].value).toString();
}

void TXMLElement::setAttribute(const QString &name, const QString &value)
{
    if (fTree != nullptr)
        fTree->setAttribute(fIndex, name, value);
}

QString TXMLElement::text() const
{
    return fTree == nullptr ? QString() : fTree->view(fTree->nodes[size_t(fIndex)].text).toString();
}

void TXMLElement::setText(const QString &text)
{
    if (fTree != nullptr)
        fTree->nodes[size_t(fIndex)].text = fTree->store(text);
}

bool TXMLElement::hasText() const
{
    return fTree != nullptr && fTree->nodes[size_t(fIndex)].text.length >= 0;
}

TXMLElement TXMLElement::firstChildElement(const QString &name) const
{
    if (fTree == nullptr)
        return TXMLElement();
    return related(fTree->find(fTree->nodes[size_t(fIndex)].first, &TXMLTree::TNode::next, name));
}

TXMLElement TXMLElement::lastChildElement(const QString &name) const
{
    if (fTree == nullptr)
        return TXMLElement();
    return related(
        fTree->find(fTree->nodes[size_t(fIndex)].last, &TXMLTree::TNode::previous, name));
}

TXMLElement TXMLElement::nextSiblingElement(const QString &name) const
{
    if (fTree == nullptr)
        return TXMLElement();
    return related(fTree->find(fTree->nodes[size_t(fIndex)].next, &TXMLTree::TNode::next, name));
}

TXMLElement TXMLElement::insertChild(const QString &name, int previous)
{
    if (fTree == nullptr)
        return TXMLElement();
    return related(fTree->addNode(fIndex, name, previous));
}

TXMLElement TXMLElement::appendChild(const QString &name)
{
    return fTree == nullptr ? TXMLElement() : insertChild(name, fTree->nodes[size_t(fIndex)].last);
}

TXMLElement TXMLElement::insertChildBefore(const QString &name, const TXMLElement &before)
{
    if (fTree == nullptr || before.fTree != fTree
        || fTree->nodes[size_t(before.fIndex)].parent != fIndex)
        return appendChild(name);
    return insertChild(name, fTree->nodes[size_t(before.fIndex)].previous);
}

TXMLElement TXMLElement::insertChildAfter(const QString &name, const TXMLElement &after)
{
    if (fTree == nullptr || after.fTree != fTree
        || fTree->nodes[size_t(after.fIndex)].parent != fIndex)
        return appendChild(name);
    return insertChild(name, after.fIndex);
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
    oneChild(name).setText(withoutForbiddenXmlCharacters(value));
}

TXMLElement TXMLNode::oneChild(const QString &name) const
{
    TXMLElement child = fElement.firstChildElement(name);
    if (child.isNull()) {
        TXMLElement parent = fElement;
        child = parent.appendChild(name);
    }
    return child;
}

TXMLFamilyHistoryType GetFamilyHistory(TXMLDocument &document)
{
    // Names are read as written, prefix included: a root in another namespace has a prefix,
    // and a default namespace the service declares leaves the root found by its name.
    const TXMLElement root = document.documentElement();
    if (root.isNull() || root.tagName() != kRootName)
        throw EXMLBindingError("The document is not an HL7 family history (FamilyHistory)");
    return TXMLFamilyHistoryType(root);
}

TXMLFamilyHistoryType NewFamilyHistory()
{
    auto tree = std::make_shared<TXMLTree>();
    tree->addNode(-1, kRootName, -1);
    return TXMLFamilyHistoryType(TXMLDocument(std::move(tree)).documentElement());
}

TXMLDocument loadFamilyHistoryDocument(const QByteArray &bytes)
{
    // The reader fetches no document type and resolves no outside entity: a reference to one
    // is reported as such and left out of the text.
    QXmlStreamReader reader(bytes);
    auto tree = std::make_shared<TXMLTree>();
    std::vector<int> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= size_t(kMaxDepth))
                throw EXMLBindingError("The document nests its elements too deeply");
            const int element =
                tree->addNode(open.empty() ? -1 : open.back(),
                              reader.qualifiedName().toString(),
                              open.empty() ? -1 : tree->nodes[size_t(open.back())].last);
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                tree->setAttribute(
                    element, attribute.qualifiedName().toString(), attribute.value());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements are layout, not content.
            if (!open.empty() && !reader.isWhitespace())
                tree->appendText(open.back(), reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw EXMLBindingError(QStringLiteral("The document is not well-formed XML (line %1, "
                                              "column %2): %3")
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber())
                                   .arg(reader.errorString())
                                   .toStdString());
    return TXMLDocument(std::move(tree));
}

namespace {

/**
 * Appends the text with the characters markup gives a meaning escaped. In an attribute the
 * quote and the white space a reader would normalise are escaped as well.
 */
void appendEscaped(QString &out, QStringView text, bool attribute)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QLatin1String entity;
        switch (text[i].unicode()) {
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
        out.append(text.mid(start, i - start));
        out.append(entity);
        start = i + 1;
    }
    out.append(text.mid(start));
}

// The binding's elements nest a dozen deep, a loaded document at most kMaxDepth: the walk may
// recurse.
void writeNode(QString &out, const TXMLTree &tree, int index)
{
    const TXMLTree::TNode &node = tree.nodes[size_t(index)];
    out.append(QLatin1Char('<'));
    out.append(node.name);
    for (int a = node.firstAttribute; a != -1; a = tree.attributes[size_t(a)].next) {
        const TXMLTree::TAttribute &attribute = tree.attributes[size_t(a)];
        out.append(QLatin1Char(' '));
        out.append(attribute.name);
        out.append(QLatin1String("=\""));
        appendEscaped(out, tree.view(attribute.value), true);
        out.append(QLatin1Char('"'));
    }
    if (node.first == -1 && node.text.length < 0) {
        out.append(QLatin1String("/>"));
        return;
    }
    out.append(QLatin1Char('>'));
    appendEscaped(out, tree.view(node.text), false);
    for (int child = node.first; child != -1; child = tree.nodes[size_t(child)].next)
        writeNode(out, tree, child);
    out.append(QLatin1String("</"));
    out.append(node.name);
    out.append(QLatin1Char('>'));
}

} // namespace

QString familyHistoryText(const TXMLFamilyHistoryType &history)
{
    const TXMLElement root = history.element();
    if (root.isNull())
        return QString();
    const TXMLTree &tree = *root.fTree;
    QString text;
    // Markup takes about as much room again as the values: one allocation for most documents.
    text.reserve(tree.pool.size() + qsizetype(tree.nodes.size()) * 40
                 + qsizetype(tree.attributes.size()) * 16);
    writeNode(text, tree, root.fIndex);
    return text;
}
