#include "sources/uXMLValues.h"

#include "foundation/uRezuzDate.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QStringList>

#include <memory>
#include <unordered_set>
#include <vector>

namespace xmlvalues {

namespace {

/** A sign, then one or more ASCII digits, and nothing else. */
bool isDecimal(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        ++i;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<int> parsed(const QString &s)
{
    if (!isDecimal(s))
        return std::nullopt;
    bool ok = false;
    const int value = s.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

IFamilyValues::~IFamilyValues() = default;

QString elementPath(TElementPtr element)
{
    QStringList names;
    for (TElementPtr e = element; e; e = e->parent())
        names.prepend(e->name());
    return names.join(QLatin1Char('/'));
}

QString text(TElementPtr element, QLatin1String name)
{
    return element ? element->attribute(name) : QString();
}

int integer(TElementPtr element, QLatin1String name)
{
    const QString value = text(element, name);
    if (value.isEmpty())
        return 0;
    if (const std::optional<int> number = parsed(value))
        return *number;
    throw TConversionError(QStringLiteral("'%1' is not a valid integer value for %2.%3")
                               .arg(value.left(100), elementPath(element), name)
                               .toStdString());
}

std::optional<int> integerOrNone(TElementPtr element, QLatin1String name)
{
    return parsed(text(element, name));
}

std::vector<TElementPtr> children(TElementPtr element, QLatin1String name)
{
    std::vector<TElementPtr> found;
    for (TElementPtr e = element ? element->firstChild(name) : nullptr; e; e = e->nextSibling(name))
        found.push_back(e);
    return found;
}

bool closesCircle(const TPedigree &pedigree, int child, int parent)
{
    if (child == parent)
        return true;
    // Walk up from the parent: meeting the child means the child is its own forebear. Only the
    // forebears met are remembered, so a walk costs what it visits, not the family's size.
    const int count = pedigree.numSymbols();
    std::unordered_set<int> seen;
    std::vector<int> open{parent};
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        if (at < 0 || at >= count || !seen.insert(at).second)
            continue;
        if (at == child)
            return true;
        const TSymbol *ind = pedigree.getSymbol(at);
        open.push_back(ind->MumID());
        open.push_back(ind->DadID());
    }
    return false;
}

QString individualLabel(const TPedigree &pedigree, int index)
{
    const TSymbol *ind = pedigree.getSymbol(index);
    const QString name = QStringList{ind->FirstName(), ind->LastName()}.join(QLatin1Char(' '))
                             .trimmed();
    return name.isEmpty() ? QString::number(index + 1)
                          : QStringLiteral("%1 (%2)").arg(index + 1).arg(name);
}

void giveBirthDate(TSymbol &ind, const QString &dateText)
{
    if (dateText.isEmpty())
        return;
    auto date = std::make_unique<TRezuzDate>();
    date->setAsString(dateText);
    ind.setDOB(std::move(date));
}

} // namespace xmlvalues
