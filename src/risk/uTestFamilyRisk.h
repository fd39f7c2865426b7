#pragma once

#include <QString>

#include <memory>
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

class TXMLTree;
class TXMLElement;
class TXMLFamilyHistoryType;

/**
 * A family history document: a tree of elements with their attributes in the order they were
 * set, and text. The request for a large family holds a quarter of a million elements, so they
 * live in a few arrays of the document rather than one allocation each, and go with it at once.
 * Copies share the document; the last handle to any of its elements frees it.
 */
class TXMLDocument
{
public:
    TXMLDocument() = default;

    bool isNull() const { return fTree == nullptr; }
    /** The root element; a null element for a null document. */
    TXMLElement documentElement() const;

private:
    friend class TXMLElement;
    friend TXMLFamilyHistoryType NewFamilyHistory();
    friend TXMLDocument loadFamilyHistoryDocument(const QByteArray &bytes);
    explicit TXMLDocument(std::shared_ptr<TXMLTree> tree)
        : fTree(std::move(tree))
    {}

    std::shared_ptr<TXMLTree> fTree;
};

/**
 * One element of a TXMLDocument, or a null element. The handle keeps its document alive. An
 * element holds text or child elements; the binding never gives one both. Reading a missing
 * attribute gives an empty text, as finding a missing child gives a null element.
 */
class TXMLElement
{
public:
    TXMLElement() = default;

    bool isNull() const { return fTree == nullptr; }
    TXMLDocument document() const { return TXMLDocument(fTree); }
    QString tagName() const;

    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name) const;
    /** Replaces the value of an attribute set before; a new one goes after the others. */
    void setAttribute(const QString &name, const QString &value);

    /** The element's own text (character data directly inside it). */
    QString text() const;
    void setText(const QString &text);
    /** True once text was set, even an empty one: such an element is written with an end tag. */
    bool hasText() const;

    /** The first or last child element, of that name when one is given; null when none. */
    TXMLElement firstChildElement(const QString &name = QString()) const;
    TXMLElement lastChildElement(const QString &name = QString()) const;
    /** The next element after this one under the same parent, of that name when one is given. */
    TXMLElement nextSiblingElement(const QString &name = QString()) const;

    /** A new empty child element at the end, before `before` or after `after`. */
    TXMLElement appendChild(const QString &name);
    TXMLElement insertChildBefore(const QString &name, const TXMLElement &before);
    TXMLElement insertChildAfter(const QString &name, const TXMLElement &after);

    bool operator==(const TXMLElement &other) const
    {
        return fTree == other.fTree && fIndex == other.fIndex;
    }

private:
    friend class TXMLDocument;
    friend QString familyHistoryText(const TXMLFamilyHistoryType &history);
    TXMLElement(std::shared_ptr<TXMLTree> tree, int index)
        : fTree(std::move(tree))
        , fIndex(index)
    {}
    TXMLElement related(int index) const;
    TXMLElement insertChild(const QString &name, int previous);

    std::shared_ptr<TXMLTree> fTree;
    int fIndex = -1;
};

/** The handle every element type shares: its element and the reading and writing helpers. */
class TXMLNode
{
public:
    TXMLNode() = default;
    explicit TXMLNode(const TXMLElement &element)
        : fElement(element)
    {}

    TXMLElement element() const { return fElement; }
    /** The document the element belongs to; a handle keeps it alive. */
    TXMLDocument document() const { return fElement.document(); }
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
    TXMLElement oneChild(const QString &name) const;

private:
    TXMLElement fElement;
};

/**
 * The children of one name under an element, in document order. A new child goes after the
 * last one of its name, or at the end of the element when it is the first.
 */
template <class T> class TXMLNodeList
{
public:
    TXMLNodeList(const TXMLElement &parent, const QString &tag)
        : fParent(parent)
        , fTag(tag)
    {}

    int count() const
    {
        int n = 0;
        for (TXMLElement e = fParent.firstChildElement(fTag); !e.isNull();
             e = e.nextSiblingElement(fTag))
            ++n;
        return n;
    }
    /** The child at `index`; a null handle outside the list. */
    T operator[](int index) const { return T(itemElement(index)); }
    T add() { return insert(-1); }
    /** A new child before the one at `index`; at the end for -1 or an index past the list. */
    T insert(int index)
    {
        const TXMLElement before = index < 0 ? TXMLElement() : itemElement(index);
        if (!before.isNull())
            return T(fParent.insertChildBefore(fTag, before));
        const TXMLElement last = fParent.lastChildElement(fTag);
        if (last.isNull())
            return T(fParent.appendChild(fTag));
        return T(fParent.insertChildAfter(fTag, last));
    }

private:
    TXMLElement itemElement(int index) const
    {
        if (index < 0)
            return TXMLElement();
        TXMLElement e = fParent.firstChildElement(fTag);
        for (; !e.isNull() && index > 0; --index)
            e = e.nextSiblingElement(fTag);
        return e;
    }

    TXMLElement fParent;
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
    TXMLNodeList<T> rows() const { return TXMLNodeList<T>(element(), QStringLiteral("row")); }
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
        return TXML##type(oneChild(QStringLiteral(#name)));                                        \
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
        return TXMLNodeList<TXML##type>(element(), QStringLiteral(#name));                         \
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
TXMLFamilyHistoryType GetFamilyHistory(TXMLDocument &document);

/** A new document (XML 1.0) holding only its empty root `FamilyHistory`; the root returned. */
TXMLFamilyHistoryType NewFamilyHistory();

/**
 * Reads the bytes into a document for GetFamilyHistory. Raises EXMLBindingError with the
 * reader's message when they are not well-formed XML or nest deeper than 256 elements. No
 * document type or entity is read from outside. Blanks between elements are not kept.
 */
TXMLDocument loadFamilyHistoryDocument(const QByteArray &bytes);

/**
 * The root element's XML text, without a declaration and without blanks between elements,
 * written in one pass over the tree.
 */
QString familyHistoryText(const TXMLFamilyHistoryType &history);

/** The text without the characters XML 1.0 does not allow (controls, lone surrogates, FFFE). */
QString withoutForbiddenXmlCharacters(const QString &text);
