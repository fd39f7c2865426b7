#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <stdexcept>

/**
 * The typed binding of the HL7 family history document ("FamilyHistory", no namespace): the
 * BayesMendel request is written through it and the reply read. Each element type is a small
 * handle over its element; handles are cheap to copy and share the document.
 *
 * A child of kind "one" is made the first time its getter is called, so the order in which a
 * writer asks for children is the order they take in the document. Attributes of the types
 * below read and write text, except the integer ones, which read as decimal integers and raise
 * EXMLBindingError when the text is not one (a missing attribute included).
 */

/** A document that is no FamilyHistory, or an integer attribute that does not read as one. */
class EXMLBindingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The handle every element type shares: its element and the reading and writing helpers. */
class TXMLNode
{
public:
    TXMLNode() = default;
    explicit TXMLNode(const QDomElement &element)
        : fElement(element)
        , fDocument(element.ownerDocument())
    {}
    /** For a child of a known document: finding the document walks up the whole tree. */
    TXMLNode(const QDomElement &element, const QDomDocument &document)
        : fElement(element)
        , fDocument(document)
    {}

    QDomElement element() const { return fElement; }
    /** The document the element belongs to; a handle keeps it alive. */
    QDomDocument document() const { return fDocument; }
    bool isNull() const { return fElement.isNull(); }

protected:
    QString stringAttribute(const QString &name) const;
    void setStringAttribute(const QString &name, const QString &value);
    int integerAttribute(const QString &name) const;
    void setIntegerAttribute(const QString &name, int value);
    /** The element's text; empty when the child is missing (it is not made for reading). */
    QString childText(const QString &name) const;
    void setChildText(const QString &name, const QString &value);
    /** The first child of that name, appended when there is none. */
    QDomElement oneChild(const QString &name) const;

private:
    QDomElement fElement;
    // An element alone does not keep its document: the new document's root would be cut off.
    QDomDocument fDocument;
};

/**
 * The children of one name under an element, in document order. A new child goes after the
 * last one of its name, or at the end of the element when it is the first.
 */
template <class T> class TXMLNodeList
{
public:
    TXMLNodeList(const QDomElement &parent, const QDomDocument &document, const QString &tag)
        : fParent(parent)
        , fDocument(document)
        , fTag(tag)
    {}

    int count() const
    {
        int n = 0;
        for (QDomElement e = fParent.firstChildElement(fTag); !e.isNull();
             e = e.nextSiblingElement(fTag))
            ++n;
        return n;
    }
    /** The child at `index`; a null handle outside the list. */
    T operator[](int index) const { return T(itemElement(index), fDocument); }
    T add() { return insert(-1); }
    /** A new child before the one at `index`; at the end for -1 or an index past the list. */
    T insert(int index)
    {
        QDomElement item = fDocument.createElement(fTag);
        const QDomElement before = index < 0 ? QDomElement() : itemElement(index);
        if (!before.isNull()) {
            fParent.insertBefore(item, before);
        } else {
            const QDomElement last = fParent.lastChildElement(fTag);
            if (last.isNull())
                fParent.appendChild(item);
            else
                fParent.insertAfter(item, last);
        }
        return T(item, fDocument);
    }

private:
    QDomElement itemElement(int index) const
    {
        if (index < 0)
            return QDomElement();
        QDomElement e = fParent.firstChildElement(fTag);
        for (; !e.isNull() && index > 0; --index)
            e = e.nextSiblingElement(fTag);
        return e;
    }

    QDomElement fParent;
    QDomDocument fDocument;
    QString fTag;
};

/** An element whose only content is a list of `row` children (the result tables). */
template <class T> class TXMLNodeCollection : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    int count() const { return rows().count(); }
    T operator[](int index) const { return rows()[index]; }
    T add() { return rows().add(); }
    T insert(int index) { return rows().insert(index); }

private:
    TXMLNodeList<T> rows() const
    {
        return TXMLNodeList<T>(element(), document(), QStringLiteral("row"));
    }
};

// One class per element type of the table (TXMLFamilyHistoryType and so on), each with the
// interface name the document's description gives it (IXMLFamilyHistoryType), and one list
// class per list child (TXMLRelativeTypeList and so on).
#define XML_TYPE(type) class TXML##type;
#define XML_TABLE(type) class TXML##type;
#define XML_STRING(name, Name)
#define XML_INTEGER(name, Name)
#define XML_ONE(name, type)
#define XML_TEXT(name, Name)
#define XML_LIST(name, type)
#define XML_END
#include "risk/uTestFamilyRiskTypes.inc"

#define XML_TYPE(type)                                                                             \
    class TXML##type : public TXMLNode                                                             \
    {                                                                                              \
    public:                                                                                        \
        using TXMLNode::TXMLNode;
#define XML_TABLE(type)                                                                            \
    class TXML##type : public TXMLNodeCollection<TXMLRowType>                                      \
    {                                                                                              \
    public:                                                                                        \
        using TXMLNodeCollection<TXMLRowType>::TXMLNodeCollection;                                 \
    };                                                                                             \
    using IXML##type = TXML##type;
#define XML_STRING(name, Name)                                                                     \
    QString name() const                                                                           \
    {                                                                                              \
        return stringAttribute(QStringLiteral(#name));                                             \
    }                                                                                              \
    void set##Name(const QString &value)                                                           \
    {                                                                                              \
        setStringAttribute(QStringLiteral(#name), value);                                          \
    }
#define XML_INTEGER(name, Name)                                                                    \
    int name() const                                                                               \
    {                                                                                              \
        return integerAttribute(QStringLiteral(#name));                                            \
    }                                                                                              \
    void set##Name(int value)                                                                      \
    {                                                                                              \
        setIntegerAttribute(QStringLiteral(#name), value);                                         \
    }
#define XML_ONE(name, type)                                                                        \
    TXML##type name() const                                                                        \
    {                                                                                              \
        return TXML##type(oneChild(QStringLiteral(#name)), document());                            \
    }
#define XML_TEXT(name, Name)                                                                       \
    QString name() const                                                                           \
    {                                                                                              \
        return childText(QStringLiteral(#name));                                                   \
    }                                                                                              \
    void set##Name(const QString &value)                                                           \
    {                                                                                              \
        setChildText(QStringLiteral(#name), value);                                                \
    }
#define XML_LIST(name, type)                                                                       \
    TXMLNodeList<TXML##type> name() const                                                          \
    {                                                                                              \
        return TXMLNodeList<TXML##type>(element(), document(), QStringLiteral(#name));             \
    }
#define XML_END                                                                                    \
    }                                                                                              \
    ;
#include "risk/uTestFamilyRiskTypes.inc"

#define XML_TYPE(type) using IXML##type = TXML##type;
#define XML_TABLE(type)
#define XML_STRING(name, Name)
#define XML_INTEGER(name, Name)
#define XML_ONE(name, type)
#define XML_TEXT(name, Name)
#define XML_LIST(name, type) using TXML##type##List = TXMLNodeList<TXML##type>;
#define XML_END
#include "risk/uTestFamilyRiskTypes.inc"

/**
 * The root of a loaded document. Raises EXMLBindingError when the document's root is not
 * `FamilyHistory` in no namespace (a null document included).
 */
TXMLFamilyHistoryType GetFamilyHistory(QDomDocument &document);

/** A new document (XML 1.0) holding only its empty root `FamilyHistory`; the root returned. */
TXMLFamilyHistoryType NewFamilyHistory();

/**
 * Loads the bytes as a document for GetFamilyHistory. Raises EXMLBindingError with the
 * parser's message when they are not well-formed XML. No document type is read from outside.
 */
QDomDocument loadFamilyHistoryDocument(const QByteArray &bytes);

/**
 * The root element's XML text, without a declaration and without blanks between elements. It
 * is written in one pass over the tree, several times faster than the document's own text.
 */
QString familyHistoryText(const TXMLFamilyHistoryType &history);

/** The text without the characters XML 1.0 does not allow (controls, lone surrogates, FFFE). */
QString withoutForbiddenXmlCharacters(const QString &text);
