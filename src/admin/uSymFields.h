#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TMemIniFile;

/**
 * One rule on a user-data column: with a mark other than `clearSymbol` it marks the individuals
 * whose value meets the condition (a symbol rule); with `clearSymbol` it only gives the column
 * its label under the symbols (an abbreviation rule).
 */
class TUserSymbols
{
public:
    TUserSymbols() = default;
    TUserSymbols(QString tbl,
                 QString Field,
                 QString cond,
                 QString ta,
                 QString v,
                 eSymbolTypes sym,
                 QString abbrev);

    QString TableName;
    QString FieldName;
    /** The first character is the comparison: "=", "#", ">" or "<". */
    QString Condition;
    /** The first character is the value type: "s" text, "i" integer, "d" decimal, "t" yes/no. */
    QString TreatAs;
    /** The comparison value as typed. */
    QString Value;
    eSymbolTypes Symbol = clearSymbol;
    QString Abbreviation;

    /** "table|field", under which the rule is filed. */
    QString key() const;
    bool isSymbolRule() const { return Symbol != clearSymbol; }
};

/**
 * The current user's rules that turn user-data columns into symbol marks and labels, filed by
 * "table|field" in case-insensitive order, at most one rule per table and column. The pedigree
 * window makes it when it is created and frees it when it is destroyed; the rules live in
 * section "UserSymbols" of the user settings file.
 */
class TSymFields
{
public:
    /** Where a marking rule writes the meaning of its mark (the family's meanings). */
    using TSetMeaning = std::function<void(eSymbolTypes mark, const QString &meaning)>;

    /**
     * Adds the rules stored in the user settings file, from "SymbolField0" up to the first key
     * that is missing or empty. An entry with fewer than six "|", or whose mark is not a whole
     * number from 0 to 24, is passed over; so is a second rule for a table and column.
     */
    void loadStrings(TMemIniFile &ini);
    /** Replaces section "UserSymbols" with the rules (the caller writes the file). */
    void saveStrings(TMemIniFile &ini);

    /** The rule filed under that table and column, whatever their case; null when none. */
    TUserSymbols *isASymField(const QString &tableName, const QString &fieldName) const;

    /**
     * Tests the rule filed under `us`'s table and column against one field value, and points
     * `us` at it. False when there is none or it is an abbreviation rule. Otherwise the rule's
     * mark is taken out of `symSet` and put back only when the value meets the condition (the
     * mark's meaning then names the column, the condition and the value); the answer is True
     * either way, so the value is not written under the symbol.
     */
    bool checkSymbol(const TSetMeaning &setMeaning,
                     const TUserSymbols *&us,
                     TSymbolSets &symSet,
                     const QString &symValue) const;

    /** Appends "abbreviation = field" for each abbreviation rule, in rule order. */
    void setAbbreviationList(QStringList &AbbreviationList) const;

    /** The rules in their order. */
    int count() const { return int(fUserSymFields.size()); }
    TUserSymbols &rule(int index) const { return *fUserSymFields[std::size_t(index)].second; }

    /** Files a rule under its key; null (and the rule dropped) when the key has a rule already. */
    TUserSymbols *addRule(std::unique_ptr<TUserSymbols> rule);
    /**
     * Gives `rule` the values of `edited` and files it under its new key. False, with the rule
     * unchanged, when that key belongs to another rule.
     */
    bool editRule(TUserSymbols &rule, const TUserSymbols &edited);
    /** Removes and frees a rule of this list; anything else is ignored. */
    void removeRule(const TUserSymbols *rule);

private:
    using TEntry = std::pair<QString, std::unique_ptr<TUserSymbols>>;
    std::vector<TEntry>::const_iterator find(const QString &key) const;
    std::vector<TEntry>::iterator insertionPoint(const QString &key);

    std::vector<TEntry> fUserSymFields;
};

/**
 * The test of one symbol rule with the rule's value read once, for many field values: the reader
 * of a family's user data prepares it once per column.
 */
class TSymbolTest
{
public:
    explicit TSymbolTest(const TUserSymbols &rule);
    /**
     * Takes the rule's mark out of `symSet` and puts it back when `symValue` meets the
     * condition, then setting the mark's meaning: the column's spaced name, the condition and
     * the value ("Family History=Y").
     */
    void apply(const TSymFields::TSetMeaning &setMeaning,
               TSymbolSets &symSet,
               const QString &symValue) const;

private:
    bool holds(const QString &x) const;

    eSymbolTypes fMark;
    QChar fType;
    QChar fCondition;
    QString fMeaning;
    QLocale fLocale;
    std::optional<double> fDecimal;
    std::optional<qlonglong> fInteger;
    QString fText;
    bool fTruth = false;
};

/**
 * The user's rules while the pedigree window exists (it puts its own in place,
 * `TScopedInstance<TSymFields>`, as do tests); null otherwise.
 */
TSymFields *symFields();
