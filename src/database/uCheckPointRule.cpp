#include "database/uCheckPointRule.h"

#include "database/uDatabaseSchema.h"
#include "database/uSqlDialect.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace {

// ---- Tokens ----

enum class eToken {
    tkWord,   // a keyword or plain name
    tkName,   // a quoted name: "x", `x`, [x] (on one engine "x" is a text; it is never a value)
    tkText,   // a quoted text: 'x'
    tkNumber, // digits, with a fraction or an exponent
    tkMark,   // a value's place: ? or :name
    tkPunct,  // one character of punctuation
    tkHash,   // "#": a comment to the line's end on one engine, a date's mark on another
    tkUnknown // what the reading does not know: a comment one engine runs, a quote left open
};

struct TToken
{
    eToken kind;
    QString text; // a name or text without its quotes; a keyword as written
    qsizetype begin;
    qsizetype end;
    // The brackets the token stands in (a bracket itself: those around it).
    int depth;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@');
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
           || c == QLatin1Char('@');
}

// Reads the statement's tokens as the engines do. Comments are left out, but not a comment that
// one engine runs ("/*! ... */") nor a quote or comment left open: those are unknown tokens, so
// that nothing an engine runs is hidden from the rule.
std::vector<TToken> tokens(const QString &sql)
{
    std::vector<TToken> found;
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype i = 0;
    const auto at = [&sql, n](qsizetype p) { return p < n ? sql.at(p) : QChar(); };
    const auto add = [&found, &depth](eToken kind, QString text, qsizetype begin, qsizetype end) {
        found.push_back({kind, std::move(text), begin, end, depth});
    };
    // The token from `i` to `end`, as written; the reading goes on after it.
    const auto take = [&](eToken kind, qsizetype end) {
        add(kind, sql.mid(i, end - i), i, end);
        i = end;
    };
    const auto wordEnd = [&sql, n](qsizetype from) {
        while (from < n && isWordPart(sql.at(from)))
            ++from;
        return from;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            const bool runs = at(i + 2) == QLatin1Char('!')
                              || (at(i + 2) == QLatin1Char('M') && at(i + 3) == QLatin1Char('!'));
            if (runs || close < 0)
                add(eToken::tkUnknown, sql.mid(i, end - i), i, end);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
            || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString inner;
            qsizetype p = i + 1;
            bool closed = false;
            while (p < n) {
                if (sql.at(p) == close) {
                    // A doubled quote stands for itself; a bracket is never doubled.
                    if (close != QLatin1Char(']') && at(p + 1) == close) {
                        inner += close;
                        p += 2;
                        continue;
                    }
                    closed = true;
                    ++p;
                    break;
                }
                inner += sql.at(p++);
            }
            if (!closed)
                add(eToken::tkUnknown, sql.mid(i), i, n);
            else
                add(c == QLatin1Char('\'') ? eToken::tkText : eToken::tkName, inner, i, p);
            i = p;
            continue;
        }
        if (isWordStart(c)) {
            take(eToken::tkWord, wordEnd(i + 1));
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype p = i;
            while (p < n && (sql.at(p).isDigit() || sql.at(p) == QLatin1Char('.')))
                ++p;
            if ((at(p) == QLatin1Char('e') || at(p) == QLatin1Char('E'))
                && (at(p + 1).isDigit()
                    || ((at(p + 1) == QLatin1Char('+') || at(p + 1) == QLatin1Char('-'))
                        && at(p + 2).isDigit()))) {
                p += 2;
                while (p < n && sql.at(p).isDigit())
                    ++p;
            }
            // Digits run into letters: a hexadecimal or another engine's literal.
            take(wordEnd(p) == p ? eToken::tkNumber : eToken::tkUnknown, wordEnd(p));
            continue;
        }
        if (c == QLatin1Char('?')) {
            take(eToken::tkMark, i + 1);
            continue;
        }
        if (c == QLatin1Char(':') && isWordStart(at(i + 1)) && at(i + 1) != QLatin1Char('@')) {
            take(eToken::tkMark, wordEnd(i + 1));
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            // A bracket stands at the depth around it.
            if (c == QLatin1Char(')'))
                depth = std::max(0, depth - 1);
            take(eToken::tkPunct, i + 1);
            if (c == QLatin1Char('('))
                ++depth;
            continue;
        }
        const bool punctuation = c.unicode() < 128 && c.isPrint() && c != QLatin1Char('\\');
        take(c == QLatin1Char('#') ? eToken::tkHash
             : punctuation         ? eToken::tkPunct
                                   : eToken::tkUnknown,
             i + 1);
    }
    return found;
}

using TTokens = std::span<const TToken>;

bool isWord(const TToken &token, const char *word)
{
    return token.kind == eToken::tkWord
           && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const TToken &token, char c)
{
    return token.kind == eToken::tkPunct && token.text.size() == 1
           && token.text.at(0) == QLatin1Char(c);
}

// The statements of a text, split at the semicolons outside brackets; empty ones left out.
std::vector<TTokens> statementsOf(const std::vector<TToken> &all)
{
    std::vector<TTokens> statements;
    std::size_t first = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !(isPunct(all[i], ';') && all[i].depth == 0))
            continue;
        if (i > first)
            statements.emplace_back(all.data() + first, i - first);
        first = i + 1;
    }
    return statements;
}

// ---- Reads and writes ----

bool isStatementWord(const TToken &token)
{
    for (const char *word : {"SELECT", "VALUES", "INSERT", "UPDATE", "DELETE", "REPLACE", "MERGE"})
        if (isWord(token, word))
            return true;
    return false;
}

// A SELECT or VALUES from `from` on reads, unless it puts its rows somewhere (INTO).
bool readsFrom(TTokens statement, std::size_t from)
{
    if (!isWord(statement[from], "SELECT") && !isWord(statement[from], "VALUES"))
        return false;
    for (std::size_t i = from; i < statement.size(); ++i)
        if (isWord(statement[i], "INTO") || statement[i].kind == eToken::tkUnknown)
            return false;
    return true;
}

// The first word of the statement that a WITH's named rows lead to: the names, their columns
// and AS ... (rows) stand before it.
std::optional<std::size_t> statementAfterWith(TTokens statement, std::size_t with)
{
    const int depth = statement[with].depth;
    for (std::size_t i = with + 1; i < statement.size(); ++i)
        if (statement[i].depth == depth && isStatementWord(statement[i]))
            return i;
    return std::nullopt;
}

bool statementChangesRows(const QString &sql, TTokens statement, const TSqlDialect *dialect)
{
    std::size_t first = 0;
    while (first < statement.size() && isPunct(statement[first], '('))
        ++first;
    if (first == statement.size())
        return true; // brackets alone: nothing the program reads
    const TToken &word = statement[first];
    if (word.kind != eToken::tkWord)
        return true;
    if (isWord(word, "SELECT") || isWord(word, "VALUES"))
        return !readsFrom(statement, first);
    for (const char *read : {"SHOW", "EXPLAIN", "DESCRIBE", "DESC"})
        if (isWord(word, read))
            return false;
    if (isWord(word, "WITH")) {
        const std::optional<std::size_t> main = statementAfterWith(statement, first);
        return !main || !readsFrom(statement, *main);
    }
    if (!dialect)
        return true;
    for (const TToken &token : statement)
        if (token.kind == eToken::tkUnknown || token.kind == eToken::tkHash)
            return true;
    const qsizetype end = statement.back().end;
    return !dialect->onlySetsSession(sql.mid(word.begin, end - word.begin));
}

// ---- The rows a write touches ----

// A value of a write as far as the rule can tell it: nothing for an expression.
using TValue = std::optional<QVariant>;

struct TRowWrite
{
    enum eKind { wkInsert, wkUpdate, wkDelete } kind;
    QString table;
    // As written in the statement, quotes and all.
    QString tableText;
    // INSERT: the columns and each row's values; UPDATE: the columns set and their values.
    QStringList columns;
    std::vector<std::vector<TValue>> rows;
    // UPDATE, DELETE: the condition as written (empty: every row) and its values in order.
    QString where;
    QVariantList whereValues;
};

class TWriteReader
{
public:
    TWriteReader(const QString &sql, TTokens statement, const QVariantList &values)
        : fSql(sql)
        , fT(statement)
        , fValues(values)
    {}

    std::optional<TRowWrite> read()
    {
        if (!placesFitValues() || fT.empty())
            return std::nullopt;
        if (isWord(fT[0], "INSERT"))
            return insert();
        if (isWord(fT[0], "UPDATE"))
            return update();
        if (isWord(fT[0], "DELETE"))
            return remove();
        return std::nullopt;
    }

private:
    // Each value's place takes the value of its order; a text whose places and values differ in
    // number, that names one place twice or mixes both kinds runs otherwise on each engine.
    bool placesFitValues()
    {
        QSet<QString> named;
        bool positional = false;
        int count = 0;
        for (const TToken &token : fT) {
            if (token.kind != eToken::tkMark)
                continue;
            fPlace.insert(&token - fT.data(), count++);
            if (token.text == QLatin1String("?"))
                positional = true;
            else if (named.contains(token.text.toLower()))
                return false;
            else
                named.insert(token.text.toLower());
        }
        return count == fValues.size() && !(positional && !named.isEmpty());
    }

    // Whether the engine may read something else than the rule at the token.
    static bool hides(const TToken &token)
    {
        return token.kind == eToken::tkUnknown || token.kind == eToken::tkHash;
    }

    bool isName(std::size_t i) const
    {
        return i < fT.size() && (fT[i].kind == eToken::tkWord || fT[i].kind == eToken::tkName);
    }

    // The table at `i`, unqualified (a table of another database or schema is not told apart).
    bool readTable(std::size_t i, TRowWrite &write) const
    {
        if (!isName(i) || (i + 1 < fT.size() && isPunct(fT[i + 1], '.')))
            return false;
        write.table = fT[i].text;
        write.tableText = fSql.mid(fT[i].begin, fT[i].end - fT[i].begin);
        return true;
    }

    // The value of the tokens [from, to): a value's place, a number, a text or NULL.
    TValue value(std::size_t from, std::size_t to) const
    {
        if (to == from + 2 && (isPunct(fT[from], '-') || isPunct(fT[from], '+'))
            && fT[from + 1].kind == eToken::tkNumber)
            return QVariant(fT[from].text + fT[from + 1].text);
        if (to != from + 1)
            return std::nullopt;
        const TToken &token = fT[from];
        switch (token.kind) {
        case eToken::tkMark:
            return fValues.at(fPlace.value(qsizetype(from)));
        case eToken::tkNumber:
        case eToken::tkText:
            return QVariant(token.text);
        case eToken::tkWord:
            if (isWord(token, "NULL"))
                return QVariant();
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    // The parts between the commas of one bracket level from `from` to `to`.
    std::vector<std::pair<std::size_t, std::size_t>> parts(std::size_t from, std::size_t to) const
    {
        std::vector<std::pair<std::size_t, std::size_t>> found;
        if (from >= to)
            return found;
        const int depth = fT[from].depth;
        std::size_t start = from;
        for (std::size_t i = from; i < to; ++i) {
            if (fT[i].depth == depth && isPunct(fT[i], ',')) {
                found.emplace_back(start, i);
                start = i + 1;
            }
        }
        found.emplace_back(start, to);
        return found;
    }

    // The closing bracket of the one at `open`.
    std::optional<std::size_t> closing(std::size_t open) const
    {
        for (std::size_t i = open + 1; i < fT.size(); ++i)
            if (isPunct(fT[i], ')') && fT[i].depth == fT[open].depth)
                return i;
        return std::nullopt;
    }

    std::optional<TRowWrite> insert()
    {
        TRowWrite write;
        write.kind = TRowWrite::wkInsert;
        for (const TToken &token : fT)
            if (hides(token))
                return std::nullopt;
        if (fT.size() < 4 || !isWord(fT[1], "INTO") || !readTable(2, write) || !isPunct(fT[3], '('))
            return std::nullopt;
        const std::optional<std::size_t> columnsEnd = closing(3);
        if (!columnsEnd)
            return std::nullopt;
        for (const auto &[from, to] : parts(4, *columnsEnd)) {
            if (to != from + 1 || !isName(from))
                return std::nullopt;
            write.columns << fT[from].text;
        }
        std::size_t i = *columnsEnd + 1;
        if (i >= fT.size() || !isWord(fT[i], "VALUES"))
            return std::nullopt;
        ++i;
        while (true) {
            if (i >= fT.size() || !isPunct(fT[i], '('))
                return std::nullopt;
            const std::optional<std::size_t> rowEnd = closing(i);
            if (!rowEnd)
                return std::nullopt;
            std::vector<TValue> row;
            for (const auto &[from, to] : parts(i + 1, *rowEnd))
                row.push_back(value(from, to));
            if (row.size() != std::size_t(write.columns.size()))
                return std::nullopt;
            write.rows.push_back(std::move(row));
            i = *rowEnd + 1;
            if (i == fT.size())
                return write;
            if (!isPunct(fT[i], ','))
                return std::nullopt;
            ++i;
        }
    }

    // The condition from the WHERE at `i` (or none at the end), which the engine reads as the
    // rule does: what follows a write's condition elsewhere (ORDER, LIMIT, RETURNING) is refused.
    bool readWhere(std::size_t i, TRowWrite &write) const
    {
        if (i == fT.size())
            return true;
        if (!isWord(fT[i], "WHERE") || i + 1 == fT.size())
            return false;
        // After the condition, a comment to the line's end hides the same in the rule's read.
        for (std::size_t p = i + 1; p < fT.size(); ++p) {
            if (fT[p].kind == eToken::tkUnknown)
                return false;
            if (fT[p].depth == 0
                && (isWord(fT[p], "ORDER") || isWord(fT[p], "LIMIT") || isWord(fT[p], "RETURNING")))
                return false;
            if (fT[p].kind == eToken::tkMark)
                write.whereValues << fValues.at(fPlace.value(qsizetype(p)));
        }
        write.where = fSql.mid(fT[i + 1].begin, fT.back().end - fT[i + 1].begin);
        return true;
    }

    std::optional<TRowWrite> update()
    {
        TRowWrite write;
        write.kind = TRowWrite::wkUpdate;
        if (fT.size() < 3 || !readTable(1, write) || !isWord(fT[2], "SET"))
            return std::nullopt;
        std::size_t whereAt = fT.size();
        for (std::size_t i = 3; i < fT.size(); ++i) {
            if (hides(fT[i])
                || (fT[i].depth == 0
                    && (isWord(fT[i], "FROM") || isWord(fT[i], "ORDER") || isWord(fT[i], "LIMIT"))))
                return std::nullopt;
            if (fT[i].depth == 0 && isWord(fT[i], "WHERE")) {
                whereAt = i;
                break;
            }
        }
        std::vector<TValue> row;
        for (auto [from, to] : parts(3, whereAt)) {
            // "table.column" names the table's own column.
            if (to > from + 2 && isName(from) && isPunct(fT[from + 1], '.')) {
                if (fT[from].text.compare(write.table, Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                from += 2;
            }
            if (to < from + 3 || !isName(from) || !isPunct(fT[from + 1], '='))
                return std::nullopt;
            write.columns << fT[from].text;
            row.push_back(value(from + 2, to));
        }
        write.rows.push_back(std::move(row));
        if (!readWhere(whereAt, write))
            return std::nullopt;
        return write;
    }

    std::optional<TRowWrite> remove()
    {
        TRowWrite write;
        write.kind = TRowWrite::wkDelete;
        if (fT.size() < 3 || !isWord(fT[1], "FROM") || !readTable(2, write))
            return std::nullopt;
        if (!readWhere(3, write))
            return std::nullopt;
        return write;
    }

    const QString &fSql;
    TTokens fT;
    const QVariantList &fValues;
    // The order of each value's place, by the index of its token.
    QHash<qsizetype, int> fPlace;
};

// The one write of the text, read as far as the rule needs it; nothing for several statements,
// another kind of statement, or a shape the rule does not read.
std::optional<TRowWrite> readRowWrite(const QString &sql, const QVariantList &values)
{
    const std::vector<TToken> all = tokens(sql);
    const std::vector<TTokens> statements = statementsOf(all);
    if (statements.size() != 1)
        return std::nullopt;
    return TWriteReader(sql, statements.front(), values).read();
}

// A key as the rule keeps it: a number's digits, or the text; empty for none.
QString keyText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // A fraction is no key, whichever way an engine would round it into a whole column.
    bool number = false;
    const double real = value.toDouble(&number);
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const qlonglong whole = value.toLongLong(&number);
        if (number)
            return QString::number(whole);
    }
    if (number && real == std::floor(real) && std::abs(real) < 9.0e15)
        return QString::number(qlonglong(real));
    return value.toString();
}

const TColumnDef *keyColumn(const TTableDef &table)
{
    for (const TColumnDef &column : table.columns)
        if (column.key)
            return &column;
    return nullptr;
}

// Where the family's individuals are: the table that the tables of individuals' rows name.
const TTableDef &individualsTable()
{
    static const TTableDef *const table = schemaTable(QStringLiteral("Individuals"));
    return *table;
}

} // namespace

bool changesRows(const QString &sql, const TSqlDialect *dialect)
{
    const std::vector<TToken> all = tokens(sql);
    for (const TTokens statement : statementsOf(all))
        if (statementChangesRows(sql, statement, dialect))
            return true;
    return false;
}

TCheckPointRule::TCheckPointRule(int pedigreeID, TColumnReader reader)
    : fPedigreeID(pedigreeID)
    , fReader(std::move(reader))
{}

bool TCheckPointRule::begin(QSqlError &error)
{
    const TTableDef &individuals = individualsTable();
    const std::optional<QVariantList> keys =
        fReader(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(QLatin1String(keyColumn(individuals)->name),
                         QLatin1String(individuals.name),
                         QLatin1String(individuals.ownerColumn)),
                {fPedigreeID},
                error);
    if (!keys)
        return false;
    fIndividuals.clear();
    fMade.clear();
    for (const QVariant &key : *keys)
        fIndividuals.insert(keyText(key));
    return true;
}

TCheckPointRule::TVerdict
TCheckPointRule::judge(const QString &sql, const QVariantList &values, const TSqlDialect *dialect)
{
    TVerdict verdict;
    if (!changesRows(sql, dialect)) {
        verdict.answer = TVerdict::vaAdmitted;
        return verdict;
    }
    const std::optional<TRowWrite> write = readRowWrite(sql, values);
    const TTableDef *table = write ? schemaTable(write->table) : nullptr;
    if (!table || table->database != eSchemaDatabase::sdPedigree
        || table->rowsOf == eRowsOf::roInstallation)
        return verdict;
    const bool listed = table->rowsOf == eRowsOf::roList;
    const TColumnDef *key = keyColumn(*table);
    // The column whose values say whose the rows are: a list row's key, or the owner.
    const QString owner = QLatin1String(listed ? (key ? key->name : "") : table->ownerColumn);
    const QString made = QString::fromLatin1(table->name).toLower();
    const auto belongs = [&](const QVariant &value) {
        switch (table->rowsOf) {
        case eRowsOf::roFamily:
            return keyText(value) == QString::number(fPedigreeID);
        case eRowsOf::roIndividual:
            return fIndividuals.contains(keyText(value));
        default:
            return fMade.value(made).contains(keyText(value));
        }
    };
    // The keys an admitted write gives its rows: those of the family's individuals, and of the
    // list rows the check-point makes, are known as its own from then on.
    const bool keeps = table == &individualsTable() || listed;
    const QString keyName = keeps && key ? QString::fromLatin1(key->name) : QString();
    if (keeps)
        verdict.madeIn = made;
    for (qsizetype c = 0; c < write->columns.size(); ++c) {
        // A family's row must name the family, also as an UPDATE sets it.
        const bool names = !listed && write->columns[c].compare(owner, Qt::CaseInsensitive) == 0;
        const bool keyed =
            !keyName.isEmpty() && write->columns[c].compare(keyName, Qt::CaseInsensitive) == 0;
        for (const std::vector<TValue> &row : write->rows) {
            const TValue &value = row[std::size_t(c)];
            if (names && (!value || !belongs(*value)))
                return verdict;
            if (keyed && value && !keyText(*value).isEmpty())
                verdict.madeKeys << keyText(*value);
        }
    }
    if (write->kind == TRowWrite::wkInsert) {
        // An inserted row of the family names it; a list row may hold anything.
        if (!listed && !write->columns.contains(owner, Qt::CaseInsensitive))
            return verdict;
    } else {
        if (owner.isEmpty())
            return verdict; // a list without keys: its rows cannot be told apart
        QString read =
            QStringLiteral("SELECT ") + owner + QStringLiteral(" FROM ") + write->tableText;
        if (!write->where.isEmpty())
            read += QStringLiteral(" WHERE ") + write->where;
        const std::optional<QVariantList> touched =
            fReader(read, write->whereValues, verdict.error);
        if (!touched) {
            verdict.answer = TVerdict::vaUnread;
            return verdict;
        }
        for (const QVariant &value : *touched)
            if (!belongs(value))
                return verdict;
    }
    verdict.answer = TVerdict::vaAdmitted;
    return verdict;
}

void TCheckPointRule::ran(const TVerdict &verdict)
{
    if (verdict.answer != TVerdict::vaAdmitted || verdict.madeKeys.isEmpty())
        return;
    QSet<QString> &keys = verdict.madeIn == QString::fromLatin1(individualsTable().name).toLower()
                              ? fIndividuals
                              : fMade[verdict.madeIn];
    for (const QString &key : verdict.madeKeys)
        keys.insert(key);
}
