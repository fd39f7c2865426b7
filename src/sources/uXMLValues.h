#pragma once

#include "foundation/uEnumerations.h"
#include "sources/uFHXMLConversions.h"
#include "sources/uXMLDocument.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

class TPedigree;
class TSymbol;

/**
 * Values of a family-history document as its readers take them: a missing element or attribute
 * reads as empty text or 0, and reading never adds a node to the document.
 */
namespace xmlvalues {

/** An integer attribute whose text is no whole number; the text names the place and the value. */
class TConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** An element of a parsed family file; null: a missing element. */
using TElementPtr = const xmlframe::TElement *;

/** The element's place in its document, "FamilyHistory/subject/patient". */
QString elementPath(TElementPtr element);

/** The attribute's text; empty when it or its element is missing. */
QString text(TElementPtr element, QLatin1String name);

/**
 * The attribute as a 32-bit decimal whole number (a sign, then digits only): 0 when it or its
 * element is missing or its text is empty; any other text throws TConversionError naming the
 * attribute's path and its text.
 */
int integer(TElementPtr element, QLatin1String name);

/** The attribute as integer() reads it, but nothing when it is missing or no whole number. */
std::optional<int> integerOrNone(TElementPtr element, QLatin1String name);

/** The element children of that name, in document order; none of a missing element. */
std::vector<TElementPtr> children(TElementPtr element, QLatin1String name);

/** Read-only view of one element of a document; a missing element gives empty values. */
class TNodeView
{
public:
    TNodeView() = default;
    explicit TNodeView(TElementPtr element)
        : fElement(element)
    {}
    TElementPtr element() const { return fElement; }
    bool isMissing() const { return fElement == nullptr; }

protected:
    QString textOf(const char *name) const { return text(fElement, QLatin1String(name)); }
    int integerOf(const char *name) const { return integer(fElement, QLatin1String(name)); }
    template<class T>
    T childOf(const char *name) const
    {
        return T(fElement ? fElement->firstChild(QLatin1String(name)) : nullptr);
    }

private:
    TElementPtr fElement = nullptr;
};

/** An element whose one value is its attribute `value` (times, dates, states). */
class TValueView : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString value() const { return textOf("value"); }
};

/** A coded value: its code, the code system's name and the text shown for it. */
class TCodeView : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString code() const { return textOf("code"); }
    QString codeSystemName() const { return textOf("codeSystemName"); }
    QString displayName() const { return textOf("displayName"); }
};

/** A name as one formatted text. */
class TNameView : public TNodeView
{
public:
    using TNodeView::TNodeView;
    QString formatted() const { return textOf("formatted"); }
};

/** The children of one name of an element, as views of type T. */
template<class T>
class TNodeList
{
public:
    TNodeList(TElementPtr owner, const char *itemName)
    {
        for (TElementPtr e : children(owner, QLatin1String(itemName)))
            fItems.emplace_back(e);
    }
    int count() const { return int(fItems.size()); }
    const T &operator[](int index) const { return fItems[std::size_t(index)]; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::vector<T> fItems;
};

/**
 * True when `parent` is `child` itself or descends from it through the parents linked so far:
 * linking them would close a circle of parents.
 */
bool closesCircle(const TPedigree &pedigree, int child, int parent);

/** "2 (Mary Smith)": the individual's place in the list from 1, and its name when it has one. */
QString individualLabel(const TPedigree &pedigree, int index);

/**
 * What a reader asks of the conversions of a family file (TFHInput in the program): the
 * document's kind, dates, and the mappings of ethnicities and diagnoses.
 */
class IFamilyValues
{
public:
    virtual ~IFamilyValues();
    virtual void setDOMType(const QString &value) = 0;
    virtual eDOMType DOMType() const = 0;
    virtual QString ExtractDate(const QString &s, eDateTypes dateType) const = 0;
    virtual void ExtractEthnicity(const QString &code,
                                  const QString &codeSystemName,
                                  const QString &displayName,
                                  TSymbol &ind) = 0;
    virtual void ExtractDiagnosis(const QString &code,
                                  const QString &codeSystemName,
                                  const QString &displayName,
                                  const QString &age,
                                  TSymbol &ind) = 0;
};

/** The conversions of the program over one reading's TFHInput. */
class TFHInputValues final : public IFamilyValues
{
public:
    explicit TFHInputValues(TFHInput &input)
        : fInput(input)
    {}
    void setDOMType(const QString &value) override { fInput.setDOMType(value); }
    eDOMType DOMType() const override { return fInput.DOMType(); }
    QString ExtractDate(const QString &s, eDateTypes dateType) const override
    {
        return fInput.ExtractDate(s, dateType);
    }
    void ExtractEthnicity(const QString &code,
                          const QString &codeSystemName,
                          const QString &displayName,
                          TSymbol &ind) override
    {
        fInput.ExtractEthnicity(code, codeSystemName, displayName, ind);
    }
    void ExtractDiagnosis(const QString &code,
                          const QString &codeSystemName,
                          const QString &displayName,
                          const QString &age,
                          TSymbol &ind) override
    {
        fInput.ExtractDiagnosis(code, codeSystemName, displayName, age, ind);
    }

private:
    TFHInput &fInput;
};

/** The individual's date of birth from a date text as ExtractDate gives it; empty: none. */
void giveBirthDate(TSymbol &ind, const QString &dateText);

} // namespace xmlvalues
