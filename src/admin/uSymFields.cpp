/*
 * Keeps the user's rules on table fields and tests field values against them to set marks.
 * TSymFields holds the rules in a vector sorted by key without regard to case; find and
 * insertionPoint rely on that order, so changes go through addRule, editRule and removeRule.
 * loadStrings and saveStrings carry the rules from and to numbered ini entries. checkSymbol looks
 * up a field's rule, builds a TSymbolTest from it and lets that put the mark into the caller's set
 * or take it out. Rules that are not symbol rules feed the abbreviation list instead.
 */
#include "admin/uSymFields.h"

#include "foundation/uGeneralRoutines.h"
#include "foundation/uIniFile.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

const QString kSection = QStringLiteral("UserSymbols");
const QString kKeyPrefix = QStringLiteral("SymbolField");
constexpr QChar kSeparator = u'|';

// Gives both the order and the identity of keys: two keys neither of which is less are the same,
// as "Person|Age" and "person|age".
bool keyLess(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Empty text gives a null character, which matches no type or condition, so such a rule never
// holds.
QChar firstOf(const QString &text)
{
    return text.isEmpty() ? QChar() : text.front();
}

// Only a to z are folded: the comparison must not depend on the system's idea of other letters.
QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return upper;
}

// The user types numbers the way the system writes them (the default locale is the system's); a
// value stored by another system, or typed with a point, still reads.
std::optional<double> readDecimal(const QLocale &locale, const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The C locale is asked only when this fails, so a text both could read keeps the user's
    // meaning.
    double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qlonglong> readInteger(const QLocale &locale, const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qlonglong value = locale.toLongLong(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toLongLong(trimmed, &ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

template <typename T> bool compareBy(QChar condition, const T &x, const T &v)
{
    // Decimals are compared exactly, without a tolerance.
    switch (condition.unicode()) {
    case u'=':
        return x == v;
    case u'#':
        return x != v;
    case u'<':
        return x < v;
    case u'>':
        return x > v;
    default:
        return false;
    }
}

// A value of 0, or one that is no number, marks nothing: an empty field is not a reading.
template <typename T>
bool compareNumbers(QChar condition, const std::optional<T> &field, const std::optional<T> &rule)
{
    // A rule "<5" thus marks 3 but not 0, and "=0" marks nothing, while "#0" marks any other
    // number.
    return field && *field != T(0) && rule && compareBy(condition, *field, *rule);
}

bool isTrue(const QString &text)
{
    // Only the first character counts, in either case; empty text is false.
    const QChar first = firstOf(text).toUpper();
    return first == u'T' || first == u'Y';
}

} // namespace

TSymbolTest::TSymbolTest(const TUserSymbols &rule)
    : fMark(rule.Symbol)
    , fType(firstOf(rule.TreatAs))
    , fCondition(firstOf(rule.Condition))
    , fMeaning(spaceBeforeCapitals(rule.FieldName) + rule.Condition + rule.Value)
{
    // The rule's value is read once here, by its type. A number that cannot be read leaves the
    // optional empty, and the rule then never holds.
    switch (fType.unicode()) {
    case u'd':
        fDecimal = readDecimal(fLocale, rule.Value);
        break;
    case u'i':
        fInteger = readInteger(fLocale, rule.Value);
        break;
    case u's':
        fText = asciiUpper(rule.Value);
        break;
    case u't':
        fTruth = isTrue(rule.Value);
        break;
    default:
        break;
    }
}

bool TSymbolTest::holds(const QString &x) const
{
    switch (fType.unicode()) {
    case u'd':
        return compareNumbers(fCondition, readDecimal(fLocale, x), fDecimal);
    case u'i':
        return compareNumbers(fCondition, readInteger(fLocale, x), fInteger);
    case u's':
        // Texts compare character by character, so "10" is less than "9". Unlike a number, an
        // empty field is compared as well.
        return compareBy(fCondition, asciiUpper(x), fText);
    case u't':
        // Only equal and not equal mean anything for yes and no.
        if (fCondition == u'=')
            return isTrue(x) == fTruth;
        if (fCondition == u'#')
            return isTrue(x) != fTruth;
        return false;
    default:
        return false;
    }
}

void TSymbolTest::apply(const TSymFields::TSetMeaning &setMeaning,
                        TSymbolSets &symSet,
                        const QString &symValue) const
{
    // Taken out first, so that of several rules on one mark the last tested decides.
    symSet.exclude(fMark);
    // A failed test leaves the mark out even if an earlier rule had put it in.
    if (!holds(symValue))
        return;
    symSet.include(fMark);
    if (setMeaning)
        setMeaning(fMark, fMeaning);
}

TUserSymbols::TUserSymbols(QString tbl,
                           QString Field,
                           QString cond,
                           QString ta,
                           QString v,
                           eSymbolTypes sym,
                           QString abbrev)
    : TableName(std::move(tbl))
    , FieldName(std::move(Field))
    , Condition(std::move(cond))
    , TreatAs(std::move(ta))
    , Value(std::move(v))
    , Symbol(sym)
    , Abbreviation(std::move(abbrev))
{}

// isASymField builds its search key in the same form; the two must stay alike.
QString TUserSymbols::key() const
{
    return TableName + kSeparator + FieldName;
}

std::vector<TSymFields::TEntry>::const_iterator TSymFields::find(const QString &key) const
{
    const auto at = std::lower_bound(
        fUserSymFields.cbegin(),
        fUserSymFields.cend(),
        key,
        [](const TEntry &entry, const QString &k) { return keyLess(entry.first, k); });
    // lower_bound may stop at a later key, so the entry found counts only if it is not greater
    // than the key either.
    return at != fUserSymFields.cend() && !keyLess(key, at->first) ? at : fUserSymFields.cend();
}

std::vector<TSymFields::TEntry>::iterator TSymFields::insertionPoint(const QString &key)
{
    return std::upper_bound(
        fUserSymFields.begin(),
        fUserSymFields.end(),
        key,
        [](const QString &k, const TEntry &entry) { return keyLess(k, entry.first); });
}

void TSymFields::loadStrings(TMemIniFile &ini)
{
    // Reading ends at the first absent or empty number, whereas a malformed entry is only skipped.
    // Rules already held stay.
    for (int n = 0;; ++n) {
        const QString stored = ini.ReadString(kSection, kKeyPrefix + QString::number(n), QString());
        if (stored.isEmpty())
            break;
        // The abbreviation is the rest after the sixth "|", separators and all.
        QStringList parts = stored.split(kSeparator);
        if (parts.size() < 7)
            continue;
        // With "a|b" as the abbreviation there are eight parts, and the last two are joined again.
        const QString abbreviation = QStringList(parts.mid(6)).join(kSeparator);
        bool ok = false;
        const int mark = parts[5].trimmed().toInt(&ok);
        if (!ok || mark < 0 || mark >= enumCount<eSymbolTypes>)
            continue;
        // Of two stored rules with the same key the first stays, since addRule refuses the second.
        addRule(std::make_unique<TUserSymbols>(
            parts[0], parts[1], parts[2], parts[3], parts[4], eSymbolTypes(mark), abbreviation));
    }
}

void TSymFields::saveStrings(TMemIniFile &ini)
{
    // Without this, entries left from a longer list would follow the new ones and be loaded again.
    ini.EraseSection(kSection);
    for (int i = 0; i < count(); ++i) {
        const TUserSymbols &r = rule(i);
        // The order must match the indexes in loadStrings, with the abbreviation last because it
        // may hold separators.
        const QStringList fields{r.TableName,
                                 r.FieldName,
                                 r.Condition,
                                 r.TreatAs,
                                 r.Value,
                                 QString::number(int(r.Symbol)),
                                 r.Abbreviation};
        ini.WriteString(kSection, kKeyPrefix + QString::number(i), fields.join(kSeparator));
    }
}

// The list keeps ownership. The pointer stays good through editRule but not past the rule's
// removal.
TUserSymbols *TSymFields::isASymField(const QString &tableName, const QString &fieldName) const
{
    const auto at = find(tableName + kSeparator + fieldName);
    return at == fUserSymFields.cend() ? nullptr : at->second.get();
}

// `us` comes in naming a table and field and is redirected to the stored rule, even when that is
// no symbol rule and the answer is false. True means that the test ran, not that the mark was set.
bool TSymFields::checkSymbol(const TSetMeaning &setMeaning,
                             const TUserSymbols *&us,
                             TSymbolSets &symSet,
                             const QString &symValue) const
{
    if (!us)
        return false;
    const TUserSymbols *found = isASymField(us->TableName, us->FieldName);
    if (!found)
        return false;
    us = found;
    if (!found->isSymbolRule())
        return false;
    TSymbolTest(*found).apply(setMeaning, symSet, symValue);
    return true;
}

void TSymFields::setAbbreviationList(QStringList &AbbreviationList) const
{
    for (const auto &[key, r] : fUserSymFields)
        if (!r->isSymbolRule())
            AbbreviationList << r->Abbreviation + QStringLiteral(" = ") + r->FieldName;
}

TUserSymbols *TSymFields::addRule(std::unique_ptr<TUserSymbols> rule)
{
    if (!rule)
        return nullptr;
    // Copied before the rule is moved into the list. A refused duplicate is destroyed on return.
    const QString key = rule->key();
    if (find(key) != fUserSymFields.cend())
        return nullptr;
    TUserSymbols *added = rule.get();
    fUserSymFields.emplace(insertionPoint(key), key, std::move(rule));
    return added;
}

bool TSymFields::editRule(TUserSymbols &rule, const TUserSymbols &edited)
{
    // The rule is sought by address, so an equal copy is not found.
    const auto held =
        std::find_if(fUserSymFields.begin(), fUserSymFields.end(), [&rule](const TEntry &entry) {
            return entry.second.get() == &rule;
        });
    if (held == fUserSymFields.end())
        return false;
    // Checked before anything changes, so a refusal leaves the list intact. An edit that keeps the
    // key, or alters only its case, finds the rule itself and passes.
    const auto other = find(edited.key());
    if (other != fUserSymFields.cend() && other->second.get() != &rule)
        return false;
    std::unique_ptr<TUserSymbols> taken = std::move(held->second);
    // The key may change, so the entry is taken out and put back in its sorted place. The same
    // object is reused, which keeps pointers to it valid.
    fUserSymFields.erase(held);
    *taken = edited;
    const QString key = taken->key();
    fUserSymFields.emplace(insertionPoint(key), key, std::move(taken));
    return true;
}

void TSymFields::removeRule(const TUserSymbols *rule)
{
    // Destroys the rule, so `rule` must not be used afterwards; a pointer not held here changes
    // nothing.
    std::erase_if(fUserSymFields,
                  [rule](const TEntry &entry) { return entry.second.get() == rule; });
}

TSymFields *symFields()
{
    return TScopedInstance<TSymFields>::installed();
}
