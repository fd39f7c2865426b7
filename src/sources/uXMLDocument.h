#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class QDomDocument;

namespace xmlframe {

/** Larger family files are refused unread. */
inline constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
/** Files whose elements nest deeper are refused before a document is built of them. */
inline constexpr int kMaxDepth = 256;

/**
 * One element of a parsed family-history file: its name and attributes as written (no namespace
 * processing), its parent and its child elements. The text, comments and processing
 * instructions of the file are not kept: the readers take attributes only.
 */
class TElement
{
public:
    /** The name with its prefix, if any ("FamilyHistory", "h:relative"). */
    const QString &name() const { return *fName; }
    /** The parent element; null for the root. */
    const TElement *parent() const { return fParent; }

    bool hasAttribute(QLatin1String name) const { return find(name) != nullptr; }
    /** The attribute's text; a null text when there is no such attribute. */
    QString attribute(QLatin1String name) const
    {
        const TAttribute *a = find(name);
        return a ? QString(reinterpret_cast<const QChar *>(a->value), a->size) : QString();
    }

    /** Whether the element has any child element. */
    bool hasChildren() const { return fFirstChild != nullptr; }
    /** The first child element of that name; null when there is none. */
    const TElement *firstChild(QLatin1String name) const
    {
        return fFirstChild ? fFirstChild->sameOrNextNamed(name) : nullptr;
    }
    /** The next element of that name after this one under the same parent; null: none. */
    const TElement *nextSibling(QLatin1String name) const
    {
        return fNextSibling ? fNextSibling->sameOrNextNamed(name) : nullptr;
    }

private:
    friend class TDocument;
    friend class TBuilder;

    /** The value is kept in its document's texts; it is never null, even when empty. */
    struct TAttribute
    {
        const QString *name = nullptr;
        const char16_t *value = nullptr;
        int size = 0;
    };

    const TAttribute *find(QLatin1String name) const
    {
        for (const TAttribute *a = fAttributes; a != fAttributes + fAttributeCount; ++a)
            if (*a->name == name)
                return a;
        return nullptr;
    }
    const TElement *sameOrNextNamed(QLatin1String name) const
    {
        const TElement *e = this;
        while (e && *e->fName != name)
            e = e->fNextSibling;
        return e;
    }

    // Kept small: a large file holds some hundred thousand elements.
    const QString *fName = nullptr;
    const TAttribute *fAttributes = nullptr;
    TElement *fParent = nullptr;
    TElement *fFirstChild = nullptr;
    TElement *fNextSibling = nullptr;
    int fAttributeCount = 0;
};

/** The elements of one parsed family-history file; they live as long as the document. */
class TDocument
{
public:
    TDocument() = default;
    TDocument(const TDocument &) = delete;
    TDocument &operator=(const TDocument &) = delete;

    /** The root element; null before a file was parsed, and after one was refused. */
    const TElement *root() const { return fRoot; }

private:
    friend class TBuilder;
    friend bool parseFamilyHistory(const QByteArray &bytes, TDocument &document, QString &error);

    /**
     * Items handed out in runs that stay where they are: a large file's many elements,
     * attributes and texts cost a few large allocations rather than one each.
     */
    template<class T>
    class TPool
    {
    public:
        T *take(std::size_t count)
        {
            if (count > fLeft) {
                fLeft = std::max<std::size_t>(count, 4096);
                fChunks.push_back(std::make_unique<T[]>(fLeft));
                fNext = fChunks.back().get();
            }
            T *run = fNext;
            fNext += count;
            fLeft -= count;
            return run;
        }
        void clear()
        {
            fChunks.clear();
            fNext = nullptr;
            fLeft = 0;
        }

    private:
        std::vector<std::unique_ptr<T[]>> fChunks;
        T *fNext = nullptr;
        std::size_t fLeft = 0;
    };

    void clear()
    {
        fRoot = nullptr;
        fElements.clear();
        fAttributes.clear();
        fTexts.clear();
        fNames.clear();
    }

    const TElement *fRoot = nullptr;
    TPool<TElement> fElements;
    TPool<TElement::TAttribute> fAttributes;
    TPool<char16_t> fTexts;
    /** Each name of an element or attribute once; the elements and attributes point at it. */
    std::vector<std::unique_ptr<QString>> fNames;
};

/**
 * Parses the bytes of a family-history file into `document`: an XML document whose root
 * element is `FamilyHistory`. False, with the reason in `error`, for more than kMaxFileSize
 * bytes, elements nested deeper than kMaxDepth, a document that is not well-formed, or another
 * root. The file is read in one pass, and the element tree is built as it goes.
 *
 * The document's type is not read from outside: no DTD and no outside entity is fetched, and
 * a reference to one stays unresolved.
 */
bool parseFamilyHistory(const QByteArray &bytes, TDocument &document, QString &error);

/**
 * The same reading, into a whole DOM document (text, comments and all), for callers that want
 * one; the faults are found and told as above.
 */
bool parseFamilyHistory(const QByteArray &bytes, QDomDocument &document, QString &error);

} // namespace xmlframe
