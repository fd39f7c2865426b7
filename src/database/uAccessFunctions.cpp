/*
 * Lets SQLite run statements written in the Access dialect, through SQL functions registered on a
 * connection's handle and a rewrite of the statement text. When SQLite calls a function, a small
 * wrapper turns the arguments into QVariants with toVariant, calls the matching function on Qt
 * values and hands the answer back through setResult. Answers have two levels: an empty optional
 * becomes an SQL error, a null QVariant becomes SQL NULL. Registration belongs to one connection,
 * so a connection has to be prepared before it runs statements that rely on these functions.
 */
#include "database/uAccessFunctions.h"

#include "foundation/uClock.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace accessSql {

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A number from a value as Access reads it: numbers as they are, text when it
// reads as a decimal number (sign, decimals, exponent) or as &H/&O digits.
std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toDouble();
    // A blob is never a number, even when its bytes would read as digits.
    case QMetaType::QByteArray:
        return std::nullopt;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const qlonglong n = text.mid(2).toLongLong(&ok, 16);
        return ok ? std::optional<double>(double(n)) : std::nullopt;
    }
    if (text.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const qlonglong n = text.mid(2).toLongLong(&ok, 8);
        return ok ? std::optional<double>(double(n)) : std::nullopt;
    }
    const double n = QLocale::c().toDouble(text, &ok);
    // The parser also accepts words such as "inf" and "nan"; the finite check keeps them from
    // counting as numbers.
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n;
}

// Decides where a word ends in rewriteAccessSql, so that Left inside a longer name such as
// Left_Side is not taken for the function.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Ties go to the even neighbour: 2.5 has low 2, which is even, and gives 2; 3.5 has low 3 and
// gives 4. Because floor goes downwards, -2.5 has low -3 and fraction 0.5, and gives -2.
double roundHalfToEven(double x)
{
    const double low = std::floor(x);
    const double fraction = x - low;
    if (fraction > 0.5)
        return low + 1;
    if (fraction < 0.5)
        return low;
    return std::fmod(low, 2.0) == 0.0 ? low : low + 1;
}

std::optional<qint64> wholeNumberOf(const QVariant &value)
{
    const std::optional<double> n = numberOf(value);
    if (!n)
        return std::nullopt;
    const double rounded = roundHalfToEven(*n);
    // The range is tested after rounding, so 2147483647.4 still passes as 2147483647 while
    // 2147483647.5 rounds up and is refused. Callers rely on this range when they narrow the
    // result to int.
    if (rounded < double(std::numeric_limits<qint32>::min())
        || rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint64(rounded);
}

// Two-digit years as Access reads them: 0 to 29 this century, 30 to 99 the last.
int fullYear(int year)
{
    if (year >= 0 && year <= 29)
        return year + 2000;
    if (year >= 30 && year <= 99)
        return year + 1900;
    // Years of three or more digits and negative years pass unchanged; range checks are left to
    // the caller.
    return year;
}

// ---- SQLite glue ----

QVariant toVariant(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)),
                                   sqlite3_value_bytes(value)));
    default:
        return QVariant();
    }
}

void setResult(sqlite3_context *context, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_result_int64(context, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(context, value.toDouble());
        return;
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy at once; the byte array behind the
        // pointer is gone when this block ends.
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void setResult(sqlite3_context *context, const std::optional<QVariant> &value, const char *function)
{
    // No value at all means the arguments were invalid, and the whole statement fails with this
    // message. A null QVariant inside the optional is a normal answer and goes on to the other
    // overload as NULL.
    if (!value) {
        const QByteArray message = QByteArray("Invalid argument to ") + function;
        sqlite3_result_error(context, message.constData(), -1);
        return;
    }
    setResult(context, *value);
}

void sqlCLng(sqlite3_context *context, int, sqlite3_value **argv)
{
    setResult(context, accessCLng(toVariant(argv[0])), "CLng");
}

void sqlIsNumeric(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_int(context, accessIsNumeric(toVariant(argv[0])));
}

void sqlDateSerial(sqlite3_context *context, int, sqlite3_value **argv)
{
    setResult(context,
              accessDateSerial(toVariant(argv[0]), toVariant(argv[1]), toVariant(argv[2])),
              "DateSerial");
}

void sqlIIf(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The chosen argument is passed through as SQLite's own value, so its type stays exactly as it
    // came. SQLite has evaluated both branches before this call, so an error in the branch not
    // chosen still fails the statement.
    sqlite3_result_value(context, accessCondition(toVariant(argv[0])) ? argv[1] : argv[2]);
}

void sqlNow(sqlite3_context *context, int, sqlite3_value **)
{
    // The time is written in UTC, and the text carries no zone mark, so whoever reads it back has
    // to know that.
    setResult(context, QVariant(dateTimeText(clockNow().toUTC())));
}

void sqlMid(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const QVariant length = argc > 2 ? toVariant(argv[2]) : QVariant();
    // accessMid reads a null length as "up to the end", which is right for the two-argument form.
    // A NULL passed explicitly as the third argument is therefore answered here, before the two
    // cases become indistinguishable.
    if (argc > 2 && length.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    setResult(context, accessMid(toVariant(argv[0]), toVariant(argv[1]), length), "Mid");
}

void sqlLeft(sqlite3_context *context, int, sqlite3_value **argv)
{
    setResult(context, accessLeft(toVariant(argv[0]), toVariant(argv[1])), "Left");
}

void sqlRight(sqlite3_context *context, int, sqlite3_value **argv)
{
    setResult(context, accessRight(toVariant(argv[0]), toVariant(argv[1])), "Right");
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is compared before the cast below, since a driver for another database keeps a
    // different kind of handle in this QVariant. The pointer stays the driver's property and must
    // not be closed here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

// ---- The functions ----

std::optional<QVariant> accessCLng(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    // Text goes through the same reading as numbers: "2.5" gives 2 and "&H1F" gives 31.
    const std::optional<qint64> n = wholeNumberOf(value);
    if (!n)
        return std::nullopt;
    return QVariant(*n);
}

int accessIsNumeric(const QVariant &value)
{
    return numberOf(value) ? -1 : 0;
}

std::optional<QVariant>
accessDateSerial(const QVariant &year, const QVariant &month, const QVariant &day)
{
    if (year.isNull() || month.isNull() || day.isNull())
        return QVariant();
    const std::optional<qint64> y = wholeNumberOf(year);
    const std::optional<qint64> m = wholeNumberOf(month);
    const std::optional<qint64> d = wholeNumberOf(day);
    if (!y || !m || !d)
        return std::nullopt;
    // Months beyond 12 or below 1 move the year, days beyond the month's end or
    // below 1 move the month.
    const qint64 months = qint64(fullYear(int(*y))) * 12 + (*m - 1);
    // Months are counted from year 0, and the division rounds downwards also for negative counts.
    // Year 2024 with month 14 gives 24288 + 13 = 24301 months, so year 2025 and month 2. A count
    // of -1 gives year -1 and month 12, where plain integer division would give year 0.
    const qint64 normalYear = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int normalMonth = int(months - normalYear * 12) + 1;
    if (normalYear < 100 || normalYear > 9999)
        return std::nullopt;
    // Counting days from the first of the month lets QDate do the carrying: for March 2024, day 0
    // is one day before 1 March, so 29 February.
    const QDate date = QDate(int(normalYear), normalMonth, 1).addDays(*d - 1);
    // Checked a second time because the days can push the date out of a year that passed above, as
    // day 32 of December 9999 does.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return QVariant(dateTimeText(QDateTime(date, QTime(0, 0))));
}

bool accessCondition(const QVariant &value)
{
    if (value.isNull())
        return false;
    // A numeric reading wins over the word test, so the text "0" is false and "-1" is true. Text
    // that is neither a number nor "True" counts as false, not as an error.
    if (const std::optional<double> n = numberOf(value))
        return *n != 0.0;
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::optional<QVariant>
accessMid(const QVariant &text, const QVariant &start, const QVariant &length)
{
    if (text.isNull() || start.isNull())
        return QVariant();
    const std::optional<qint64> from = wholeNumberOf(start);
    if (!from || *from < 1)
        return std::nullopt;
    const QString s = text.toString();
    // A count of -1 tells QString::mid to take everything up to the end.
    qsizetype count = -1;
    if (!length.isNull()) {
        const std::optional<qint64> n = wholeNumberOf(length);
        if (!n || *n < 0)
            return std::nullopt;
        count = qsizetype(*n);
    }
    // A start past the end gives empty text, not NULL. The length has been checked by now, so a
    // negative one is an error even for such a start.
    if (*from > s.size())
        return QVariant(QString());
    // Access counts characters from 1 and Qt from 0: on "abcdef", start 3 and length 2 become
    // mid(2, 2), which is "cd".
    return QVariant(s.mid(qsizetype(*from - 1), count));
}

namespace {

// Left or Right: the first or last `length` characters.
std::optional<QVariant> textEnd(const QVariant &text, const QVariant &length, bool left)
{
    // NULL is answered before the length is checked, so a NULL text with a negative length gives
    // NULL and not an error.
    if (text.isNull() || length.isNull())
        return QVariant();
    const std::optional<qint64> n = wholeNumberOf(length);
    if (!n || *n < 0)
        return std::nullopt;
    const QString s = text.toString();
    // A length beyond the text gives the whole text, as Qt clips it: Left of "abc" with 5 is
    // "abc".
    return QVariant(left ? s.left(qsizetype(*n)) : s.right(qsizetype(*n)));
}

} // namespace

std::optional<QVariant> accessLeft(const QVariant &text, const QVariant &length)
{
    return textEnd(text, length, true);
}

std::optional<QVariant> accessRight(const QVariant &text, const QVariant &length)
{
    return textEnd(text, length, false);
}

// Writes the value's own clock time without any zone conversion and drops the milliseconds. The
// fixed width, largest unit first, makes comparing the texts as strings the same as comparing the
// times.
QString dateTimeText(const QDateTime &value)
{
    return value.toString(kDateTimeFormat);
}

bool registerAccessFunctions(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return false;
    // SQLite may reuse the result of a deterministic function for equal arguments within a
    // statement. Now is registered without this flag because its answer changes between calls.
    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Function
    {
        const char *name;
        int args;
        int flags;
        void (*call)(sqlite3_context *, int, sqlite3_value **);
    };
    const Function functions[] = {
        {"CLng", 1, pure, sqlCLng},
        {"IsNumeric", 1, pure, sqlIsNumeric},
        {"DateSerial", 3, pure, sqlDateSerial},
        {"IIf", 3, pure, sqlIIf},
        {"Now", 0, SQLITE_UTF8, sqlNow},
        {"Mid", 2, pure, sqlMid},
        {"Mid", 3, pure, sqlMid},
        {"Left", 2, pure, sqlLeft},
        {"Right", 2, pure, sqlRight},
    };
    // Mid appears twice because SQLite picks a function by name and argument count. The last three
    // null pointers leave out the aggregate callbacks and the destructor, as these are plain
    // scalar functions. A failure stops the loop but leaves the functions before it registered.
    for (const Function &f : functions) {
        if (sqlite3_create_function_v2(
                handle, f.name, f.args, f.flags, nullptr, f.call, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

bool prepareEmbeddedConnection(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle || !registerAccessFunctions(db))
        return false;
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // A read-only file keeps its journal mode; the connection still works.
    QSqlQuery wal(db);
    wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A family stored in one transaction touches pages of every index of its tables; with
    // SQLite's default cache of 2 MB they spill to the log mid-transaction and are read back,
    // which grows with the file. The cache grows on demand to this size.
    QSqlQuery cache(db);
    // A negative cache_size is in KiB, so this is 32 MB. It holds for this connection only and has
    // to be set again on each new one, whereas write-ahead logging is remembered by the database
    // file.
    cache.exec(QStringLiteral("PRAGMA cache_size=-32768"));
    return true;
}

std::optional<bool> embeddedTransactionOpen(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return std::nullopt;
    // SQLite reports zero once a BEGIN has switched autocommit off. The result is an optional, so
    // testing it directly asks whether the connection is an open SQLite one, not whether a
    // transaction is open.
    return sqlite3_get_autocommit(handle) == 0;
}

// ---- Date literals ----

std::optional<QDateTime> parseAccessDateLiteral(const QString &text)
{
    // Groups 1 to 3 are the date parts, 4 to 6 hour, minute and second, and 7 the AM/PM mark. Date
    // and time are each optional, so blank text matches too and is refused separately below.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:(\d{1,4})\s*[/.-]\s*(\d{1,2}|[A-Za-z]{3,9})\s*[/.-]\s*(\d{1,4}))?)"
                       R"(\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || text.trimmed().isEmpty())
        return std::nullopt;
    QDate date(1899, 12, 30); // a time alone is a time on Access's day zero
    if (m.hasCaptured(1)) {
        const QString first = m.captured(1);
        const QString second = m.captured(2);
        const QString third = m.captured(3);
        int year = 0;
        int month = 0;
        int day = 0;
        if (!second.at(0).isDigit()) {
            // day-name of month-year
            static const QStringList names = {QStringLiteral("jan"),
                                              QStringLiteral("feb"),
                                              QStringLiteral("mar"),
                                              QStringLiteral("apr"),
                                              QStringLiteral("may"),
                                              QStringLiteral("jun"),
                                              QStringLiteral("jul"),
                                              QStringLiteral("aug"),
                                              QStringLiteral("sep"),
                                              QStringLiteral("oct"),
                                              QStringLiteral("nov"),
                                              QStringLiteral("dec")};
            // Three letters decide, so "Sept" and "September" both give 9. An unknown name has
            // index -1 and so month 0, which the validity check below refuses.
            month = int(names.indexOf(second.left(3).toLower())) + 1;
            day = first.toInt();
            year = third.size() <= 2 ? fullYear(third.toInt()) : third.toInt();
        } else if (first.size() > 2) {
            // Three or four leading digits can only be a year, which is taken as written, so
            // "2024-3-5" is 5 March 2024.
            year = first.toInt();
            month = second.toInt();
            day = third.toInt();
        } else {
            month = first.toInt();
            day = second.toInt();
            // The number of digits decides about the century, not the value: "3/5/24" means 2024,
            // while "3/5/0024" stays year 24.
            year = third.size() <= 2 ? fullYear(third.toInt()) : third.toInt();
        }
        date = QDate(year, month, day);
        if (!date.isValid())
            return std::nullopt;
    }
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int hour = m.captured(4).toInt();
        const QString half = m.captured(7).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            // The remainder turns 12 into 0 before the half day is added: 12 AM becomes 0, 12 PM
            // becomes 12 and 3 PM becomes 15.
            hour = (hour % 12) + (half == QLatin1String("PM") ? 12 : 0);
        }
        time = QTime(hour, m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

QString rewriteAccessSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // Copied whole up to its end; a doubled quote closes and reopens.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            // Without a closing mark the rest of the statement is copied unchanged, leaving the
            // syntax error for SQLite to report.
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        // Words are taken whole from their first letter. The look at the previous character covers
        // names that begin with an underscore or a digit: in "_Left(" the L does not start a word
        // and is copied like any other character.
        if (c.isLetter() && (i == 0 || !isIdentifierChar(sql.at(i - 1)))) {
            qsizetype end = i;
            while (end < n && isIdentifierChar(sql.at(end)))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            qsizetype next = end;
            while (next < n && sql.at(next).isSpace())
                ++next;
            // The parenthesis tells a call from a join: Left(Name, 3) becomes "Left"(Name, 3),
            // while LEFT JOIN stays as it is. Spaces before the parenthesis are only looked past
            // here and are copied later.
            const bool keywordCall =
                next < n && sql.at(next) == QLatin1Char('(')
                && (word.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0
                    || word.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0);
            if (keywordCall)
                out += QLatin1Char('"');
            out += word;
            if (keywordCall)
                out += QLatin1Char('"');
            i = end;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype end = sql.indexOf(QLatin1Char('#'), i + 1);
            if (end > i) {
                const QString inner = sql.mid(i + 1, end - i - 1);
                if (const std::optional<QDateTime> when = parseAccessDateLiteral(inner)) {
                    // For example, #3/5/2024# becomes '2024-03-05 00:00:00'. When the text is no
                    // date, just the first # is copied, so the second one can still open a literal
                    // of its own.
                    out += QLatin1Char('\'') + dateTimeText(*when) + QLatin1Char('\'');
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace accessSql
