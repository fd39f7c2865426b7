#include "sources/uXMLDocument.h"

#include <QDomDocument>
#include <QHashFunctions>
#include <QXmlStreamReader>

#include <unordered_map>

namespace xmlframe {

namespace {

QString tooLarge()
{
    return QStringLiteral("The file is larger than %1 MB.").arg(kMaxFileSize / (1024 * 1024));
}

QString tooDeep()
{
    return QStringLiteral("The file nests its elements deeper than %1 levels.").arg(kMaxDepth);
}

QString noFamilyHistory()
{
    return QStringLiteral("The file holds no family history (no root element FamilyHistory).");
}

QString notWellFormed(const QString &why, qint64 line, qint64 column)
{
    return QStringLiteral("%1 (line %2, column %3)").arg(why).arg(line).arg(column);
}

/**
 * True when the elements nest deeper than kMaxDepth. The scan stops there, and at the first
 * fault of the text, which the document's own parsing then reports.
 */
bool nestsTooDeep(const QByteArray &bytes)
{
    QXmlStreamReader scan(bytes);
    // As the document is parsed: a prefix nobody declared is no fault that ends the scan.
    scan.setNamespaceProcessing(false);
    int depth = 0;
    while (!scan.atEnd()) {
        switch (scan.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return true;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

/** Builds a document's elements from the reader's tokens. */
class TBuilder
{
public:
    explicit TBuilder(TDocument &document)
        : fDocument(document)
        , fLastChild(std::size_t(kMaxDepth) + 1, nullptr)
    {}

    /** False when the element would nest deeper than kMaxDepth; nothing is added then. */
    bool start(const QXmlStreamReader &reader)
    {
        if (fDepth == kMaxDepth)
            return false;
        TElement &e = *fDocument.fElements.take(1);
        e.fName = named(reader.qualifiedName());
        const QXmlStreamAttributes attributes = reader.attributes();
        TElement::TAttribute *a = fDocument.fAttributes.take(std::size_t(attributes.size()));
        e.fAttributes = a;
        e.fAttributeCount = int(attributes.size());
        for (const QXmlStreamAttribute &given : attributes) {
            a->name = named(given.qualifiedName());
            a->value = kept(given.value());
            a->size = int(given.value().size());
            ++a;
        }
        // The last child of each open element, the document's at 0.
        TElement *&last = fLastChild[std::size_t(fDepth)];
        e.fParent = fOpen;
        if (last)
            last->fNextSibling = &e;
        else if (fOpen)
            fOpen->fFirstChild = &e;
        else
            fDocument.fRoot = &e;
        last = &e;
        fOpen = &e;
        fLastChild[std::size_t(++fDepth)] = nullptr;
        return true;
    }
    void end()
    {
        if (!fOpen)
            return;
        --fDepth;
        fOpen = fOpen->fParent;
    }

private:
    /**
     * The name as one shared text: a file repeats a few names many times, so each is made once
     * and the elements and attributes share it.
     */
    const QString *named(QStringView name)
    {
        std::vector<const QString *> &same = fNames[qHash(name)];
        for (const QString *n : same)
            if (*n == name)
                return n;
        fDocument.fNames.push_back(std::make_unique<QString>(name.toString()));
        same.push_back(fDocument.fNames.back().get());
        return same.back();
    }
    /** A copy of the text in the document's texts. */
    const char16_t *kept(QStringView text)
    {
        static const char16_t empty = 0;
        if (text.isEmpty())
            return &empty;
        char16_t *copy = fDocument.fTexts.take(std::size_t(text.size()));
        std::copy(text.utf16(), text.utf16() + text.size(), copy);
        return copy;
    }

    TDocument &fDocument;
    TElement *fOpen = nullptr;
    std::vector<TElement *> fLastChild;
    int fDepth = 0;
    std::unordered_map<std::size_t, std::vector<const QString *>> fNames;
};

bool parseFamilyHistory(const QByteArray &bytes, TDocument &document, QString &error)
{
    document.clear();
    if (bytes.size() > kMaxFileSize) {
        error = tooLarge();
        return false;
    }
    // Without namespace processing the root is found by its name alone, as the readers bind it,
    // whatever default namespace the writing program declared.
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    TBuilder builder(document);
    const auto refuse = [&](const QString &why) {
        document.clear();
        error = why;
        return false;
    };
    // The document type may come only once, before anything but the declaration, comments and
    // processing instructions; the reader lets a later one pass.
    bool inProlog = true;
    bool typed = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::DTD:
            if (!inProlog || typed)
                return refuse(notWellFormed(
                    typed && inProlog ? QStringLiteral("Multiple DTD sections are not allowed")
                                      : QStringLiteral("Unexpected token"),
                    reader.lineNumber(),
                    reader.columnNumber()));
            typed = true;
            break;
        case QXmlStreamReader::StartElement:
            inProlog = false;
            if (!builder.start(reader))
                return refuse(tooDeep());
            break;
        case QXmlStreamReader::EndElement:
            builder.end();
            break;
        default:
            inProlog = false;
            break;
        }
    }
    if (reader.hasError())
        return refuse(
            notWellFormed(reader.errorString(), reader.lineNumber(), reader.columnNumber()));
    if (!document.root() || document.root()->name() != QLatin1String("FamilyHistory"))
        return refuse(noFamilyHistory());
    return true;
}

bool parseFamilyHistory(const QByteArray &bytes, QDomDocument &document, QString &error)
{
    if (bytes.size() > kMaxFileSize) {
        error = tooLarge();
        return false;
    }
    if (nestsTooDeep(bytes)) {
        error = tooDeep();
        return false;
    }
    QString parseError;
    int line = 0;
    int column = 0;
    // Without namespace processing the root is found by its name alone, as the readers bind it,
    // whatever default namespace the writing program declared.
    if (!document.setContent(bytes, false, &parseError, &line, &column)) {
        error = notWellFormed(parseError, line, column);
        return false;
    }
    if (document.documentElement().tagName() != QLatin1String("FamilyHistory")) {
        error = noFamilyHistory();
        return false;
    }
    return true;
}

} // namespace xmlframe
