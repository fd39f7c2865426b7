/*
 * Turns a number into the text a spreadsheet cell would show for it, given a format id or a format
 * code. The code is split into sections at ";", each section is cut into tokens once, and the
 * tokens are then applied to each value, along one path for dates and times and another for plain
 * numbers. Whether the code is a date must be settled before the cutting, because the same letters
 * and signs become different tokens in each case. When a path cannot show a value it returns
 * nothing, and the general number text is used instead. A separate helper writes a date through a
 * simple day, month and year mask.
 */
#include "foundation/uNumberFormats.h"

#include "foundation/uRezuzDate.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace numberformats {

/** One piece of a format code's section. */
struct TToken
{
    // Which kinds occur depends on how the section was read: digit, comma and point come only from
    // number sections, the calendar and clock kinds only from date sections. A minute never comes
    // straight from tokensOf; dateTokens makes it out of a month.
    enum Kind {
        literal,
        year,
        month, // a run of "m": the month, or the minutes after an hour or before a second
        day,
        hour,
        second,
        ampm,
        elapsedHours,
        elapsedMinutes,
        elapsedSeconds,
        fraction, // "." and zeros after the seconds
        digit,    // "0", "#" or "?" of a number
        comma,
        point,
        minute, // a month run that stands for the minutes
        foreign // what a plain number cannot show: a condition, "%", "E+", "/", "@", letters
    };
    Kind kind;
    QString text; // the literal's text, the digit's character, the run's letters
};

namespace {

// The last day each date system can show (31 December 9999).
constexpr double kLastDay1900 = 2958465;
// The 1904 system starts 1462 days later, so the same last date has a serial number smaller by
// that amount: 2958465 - 1462 = 2957003.
constexpr double kLastDay1904 = 2957003;

/** The process-wide short date as a format code ("DD/MM/YYYY" gives "dd/mm/yyyy"). */
QString shortDateCode()
{
    // Lower-casing matters only for a uniform code; tokensOf accepts date letters in either case.
    const QString format = shortDateFormat();
    return format.isEmpty() ? QStringLiteral("m/d/yyyy") : format.toLower();
}

/**
 * Calls `visit` with the place of each character of `code` that stands outside quotes, brackets
 * and escapes ("\x", "_x", "*x"): the characters that carry the format's meaning.
 */
template <typename Visit> void forEachPlain(const QString &code, Visit visit)
{
    // At most one of the two flags is set at a time, so a "[" inside quotes and a quote inside
    // brackets are passed over as ordinary characters. A backslash inside quotes does not escape
    // the closing quote.
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted)
            quoted = c != u'"';
        else if (bracket)
            bracket = c != u']';
        else if (c == u'"')
            quoted = true;
        else if (c == u'[')
            bracket = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else
            visit(i);
    }
}

/** The sections of a code, split at ";" outside quotes, brackets and escapes. */
QStringList sectionsOf(const QString &code)
{
    // The result has at least one entry, even for an empty code, so taking the first section is
    // valid. The code 0;"a;b" gives two sections, because the quoted ";" is not visited, and "0;"
    // gives "0" and an empty section.
    QStringList sections;
    qsizetype start = 0;
    forEachPlain(code, [&](qsizetype i) {
        if (code.at(i) == u';') {
            sections.append(code.mid(start, i - start));
            start = i + 1;
        }
    });
    sections.append(code.mid(start));
    return sections;
}

// ---- the pieces of a section ----

/**
 * The tokens of one section. Quotes, escapes, "_x" (a blank as wide as x) and "*x" (a fill)
 * become literals; colours and locale brackets are dropped, a currency bracket ("[$€-407]")
 * gives its symbol.
 */
QList<TToken> tokensOf(const QString &section, bool dates)
{
    QList<TToken> tokens;
    // Neighbouring literals are merged into one token, also across a dropped colour bracket or
    // fill between them.
    const auto literal = [&](const QString &text) {
        if (!tokens.isEmpty() && tokens.last().kind == TToken::literal)
            tokens.last().text += text;
        else
            tokens.append({TToken::literal, text});
    };
    const qsizetype n = section.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        // Moves i past the run as a side effect, so branches that use it must not advance i
        // themselves. The run keeps its original case; only its length matters later.
        const auto runOf = [&](QChar letter) {
            qsizetype end = i;
            while (end < n && section.at(end).toLower() == letter)
                ++end;
            const QString run = section.mid(i, end - i);
            i = end;
            return run;
        };
        if (c == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            // A missing closing quote makes the rest of the section literal; i then becomes n + 1,
            // which ends the loop.
            const qsizetype end = close < 0 ? n : close;
            literal(section.mid(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' && i + 1 < n) {
            literal(section.mid(i + 1, 1));
            i += 2;
        } else if (c == u'_' && i + 1 < n) {
            literal(QStringLiteral(" "));
            i += 2;
        } else if (c == u'*' && i + 1 < n) {
            // The fill sign and its character are both skipped and add no text.
            i += 2;
        } else if (c == u'[') {
            const qsizetype close = section.indexOf(u']', i + 1);
            const qsizetype end = close < 0 ? n : close;
            const QString inside = section.mid(i + 1, end - i - 1);
            const QString folded = inside.toLower();
            i = end + 1;
            if (inside.startsWith(u'$')) {
                // For "[$€-407]" this takes "€-407" and keeps the part before the first "-",
                // giving "€". With "[$-407]" that part is empty, so no text is shown.
                literal(inside.mid(1).section(u'-', 0, 0));
            } else if (dates && !folded.isEmpty() && folded.count(folded.at(0)) == folded.size()
                       && (folded.at(0) == u'h' || folded.at(0) == u'm' || folded.at(0) == u's')) {
                // Reached only when the bracket holds one letter repeated, so "[hh]" counts as
                // elapsed hours and "[Red]" does not. The run's length becomes the minimum width.
                const TToken::Kind kind = folded.at(0) == u'h'   ? TToken::elapsedHours
                                          : folded.at(0) == u'm' ? TToken::elapsedMinutes
                                                                 : TToken::elapsedSeconds;
                tokens.append({kind, folded});
            } else if (!folded.isEmpty()
                       && (folded.at(0) == u'<' || folded.at(0) == u'>' || folded.at(0) == u'=')) {
                // In a number section this token makes numberText give up, so the value is shown
                // by generalText rather than with its condition ignored.
                tokens.append({TToken::foreign, inside});
            } // a colour or another bracket shows nothing
        } else if (dates && (section.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0)) {
            // Taken as a whole, since otherwise the "M" in it would be read as a month run.
            // dateText tells the two markers apart by length, 5 here and 3 for "A/P".
            tokens.append({TToken::ampm, section.mid(i, 5)});
            i += 5;
        } else if (dates && (section.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0)) {
            tokens.append({TToken::ampm, section.mid(i, 3)});
            i += 3;
        } else if (dates && (lower == u'y' || lower == u'e')) {
            tokens.append({TToken::year, runOf(lower)});
        } else if (dates && lower == u'm') {
            tokens.append({TToken::month, runOf(u'm')});
        } else if (dates && lower == u'd') {
            tokens.append({TToken::day, runOf(u'd')});
        } else if (dates && lower == u'h') {
            tokens.append({TToken::hour, runOf(u'h')});
        } else if (dates && lower == u's') {
            tokens.append({TToken::second, runOf(u's')});
        } else if (dates && c == u'.' && i + 1 < n && section.at(i + 1) == u'0') {
            qsizetype end = i + 1;
            while (end < n && section.at(end) == u'0')
                ++end;
            // The token holds the zeros without the point, so ".00" is stored as "00" and its size
            // is the number of digits to show. A point not followed by "0" becomes a literal.
            tokens.append({TToken::fraction, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (!dates && (c == u'0' || c == u'#' || c == u'?')) {
            tokens.append({TToken::digit, QString(c)});
            ++i;
        } else if (!dates && c == u',') {
            tokens.append({TToken::comma, QString()});
            ++i;
        } else if (!dates && c == u'.') {
            tokens.append({TToken::point, QString()});
            ++i;
        } else if (!dates && (c.isLetter() || c == u'%' || c == u'/' || c == u'@')) {
            // Unquoted letters and these signs have a meaning that numberText does not carry out,
            // so they are marked to make it refuse the section.
            tokens.append({TToken::foreign, QString(c)});
            ++i;
        } else {
            // Also catches an escape, "_" or "*" that is the last character of the section, as
            // there is no following character for it to act on. In a date section digits and
            // commas land here as well.
            literal(QString(c));
            ++i;
        }
    }
    return tokens;
}

// ---- dates and times ----

struct TMoment
{
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
    // dateText puts only the hour within the day here, 0 to 23; the count over all days goes into
    // totalHours.
    qint64 hours = 0; // of the day, or all of them for "[h]"
    // The totals run from day 0 of the date system: the value 1.5 gives 36 hours, 2160 minutes and
    // 129600 seconds.
    qint64 totalHours = 0;
    qint64 totalMinutes = 0;
    qint64 totalSeconds = 0;
    int minute = 0;
    int second = 0;
    qint64 fraction = 0; // of the second, in units of the shown digits
};

/** The day `days` of the date system as year, month and day; day 60 of 1900 is 29 February. */
void putCalendarDay(TMoment &moment, qint64 days, bool date1904)
{
    // Day 0 is 1 January 1904, a Friday, and (0 + 5) % 7 = 5 matches that in the Sunday-based
    // count.
    if (date1904) {
        const QDate date = QDate(1904, 1, 1).addDays(days);
        moment.year = date.year();
        moment.month = date.month();
        moment.day = date.day();
        moment.weekday = int((days + 5) % 7);
        return;
    }
    // Weekdays run on without a break through the extra day 60. Day 61, 1 March 1900, gives 67 % 7
    // = 4, a Thursday as in the real calendar; days before 60 come out one weekday earlier than
    // the real one.
    moment.weekday = int((days + 6) % 7);
    if (days == 0) { // the system's day 0 shows as 0 January 1900
        moment.year = 1900;
        moment.month = 1;
        moment.day = 0;
    } else if (days == 60) { // the leap day the 1900 system counts
        moment.year = 1900;
        moment.month = 2;
        moment.day = 29;
    } else {
        // The base moves back one day after day 60 to make up for the extra leap day. Day 59 is 31
        // December 1899 plus 59, 28 February 1900; day 61 is 30 December 1899 plus 61, 1 March
        // 1900.
        const QDate date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
        moment.year = date.year();
        moment.month = date.month();
        moment.day = date.day();
    }
}

QString padded(qint64 number, qsizetype width)
{
    // The width is a minimum: 5 with width 2 gives "05", while 123 with width 2 stays "123".
    return QStringLiteral("%1").arg(number, int(width), 10, QLatin1Char('0'));
}

/** The tokens of a date section, with the month runs that stand for minutes told apart. */
QList<TToken> dateTokens(const QString &section)
{
    QList<TToken> tokens = tokensOf(section, true);
    // A month run of one or two letters right after an hour, or right before a second, is the
    // minutes.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Runs of three or more letters stand for a month name, so they are never taken as
        // minutes.
        if (tokens.at(i).kind != TToken::month || tokens.at(i).text.size() > 2)
            continue;
        // Only the nearest token that is not a literal counts on each side, and the look ahead
        // runs only if the look back found no hour. In "d-m h:mm:ss" the first run sits between a
        // day and an hour and stays a month; the second follows an hour and becomes minutes.
        bool minutes = false;
        for (qsizetype j = i - 1; j >= 0; --j) {
            const TToken::Kind k = tokens.at(j).kind;
            if (k == TToken::literal)
                continue;
            minutes = k == TToken::hour || k == TToken::elapsedHours;
            break;
        }
        for (qsizetype j = i + 1; !minutes && j < tokens.size(); ++j) {
            const TToken::Kind k = tokens.at(j).kind;
            if (k == TToken::literal)
                continue;
            minutes = k == TToken::second || k == TToken::elapsedSeconds;
            break;
        }
        if (minutes)
            tokens[i].kind = TToken::minute;
    }
    return tokens;
}

std::optional<QString> dateText(double value, const QList<TToken> &tokens, bool date1904)
{
    // Adding 1 to the last day admits every time of day on it. Refusing NaN and infinities here
    // also keeps them away from the rounding to an integer below.
    if (!std::isfinite(value) || value < 0 || value >= (date1904 ? kLastDay1904 : kLastDay1900) + 1)
        return std::nullopt;
    int fractionDigits = 0;
    bool twelveHours = false;
    for (const TToken &t : tokens) {
        // The widest fraction in the section sets the rounding, with a limit of three digits, that
        // is, milliseconds.
        if (t.kind == TToken::fraction)
            fractionDigits = std::max(fractionDigits, int(std::min<qsizetype>(t.text.size(), 3)));
        if (t.kind == TToken::ampm)
            twelveHours = true;
    }

    // The value rounded to the shown fraction of a second; rounding may reach the next day.
    qint64 scale = 1;
    for (int i = 0; i < fractionDigits; ++i)
        scale *= 10;
    // The value is rounded once, as a whole, and every field is then cut from the same integer, so
    // carries reach all of them. For 0.999999 without a fraction, 86399.9136 becomes 86400: day 1
    // and 0:00:00, not 60 seconds at the end of day 0.
    const qint64 units = std::llround(value * 86400.0 * double(scale));
    const qint64 perDay = 86400 * scale;
    TMoment moment;
    putCalendarDay(moment, units / perDay, date1904);
    const qint64 inDay = units % perDay;
    moment.fraction = units % scale;
    moment.totalSeconds = units / scale;
    moment.totalMinutes = moment.totalSeconds / 60;
    moment.totalHours = moment.totalMinutes / 60;
    // Dividing by scale first leaves whole seconds: 0.75 without a fraction gives 64800 seconds,
    // so 18 hours and 0 minutes.
    moment.hours = (inDay / scale) / 3600;
    moment.minute = int(((inDay / scale) / 60) % 60);
    moment.second = int((inDay / scale) % 60);

    // The C locale keeps month and day names in English whatever the user's settings are.
    const QLocale names(QLocale::C);
    QString text;
    for (const TToken &t : tokens) {
        const qsizetype n = t.text.size();
        switch (t.kind) {
        case TToken::literal:
        case TToken::foreign:
        case TToken::digit:
        case TToken::comma:
        case TToken::point:
            text += t.text;
            break;
        case TToken::year:
            // One or two letters show the last two digits, so 2005 gives "05"; longer runs show
            // four digits.
            text += n <= 2 ? padded(moment.year % 100, 2) : padded(moment.year, 4);
            break;
        case TToken::month:
            // March by run length is "3", "03", "Mar" and "March", and just "M" for five letters
            // or more.
            if (n <= 2)
                text += padded(moment.month, n);
            else if (n == 3)
                text += names.monthName(moment.month, QLocale::ShortFormat);
            else if (n == 4)
                text += names.monthName(moment.month, QLocale::LongFormat);
            else
                text += names.monthName(moment.month, QLocale::LongFormat).left(1);
            break;
        case TToken::day:
            if (n <= 2) {
                text += padded(moment.day, n);
            } else {
                // QLocale counts Monday 1 .. Sunday 7.
                const int weekday = moment.weekday == 0 ? 7 : moment.weekday;
                text += names.dayName(weekday, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            }
            break;
        case TToken::hour: {
            qint64 hour = moment.hours;
            // An AM/PM marker anywhere in the section, even after the hour, switches to the
            // 12-hour clock. Both 0 and 12 show as 12, and 13 shows as 1.
            if (twelveHours) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            text += padded(hour, std::min<qsizetype>(n, 2));
            break;
        }
        case TToken::second:
            text += padded(moment.second, std::min<qsizetype>(n, 2));
            break;
        case TToken::ampm: {
            // Uses the 24-hour value, since the 12-hour one no longer tells morning from
            // afternoon. The long form is written in capitals; the short one takes its letter from
            // the format itself, so "a/p" gives "a" or "p".
            const bool pm = moment.hours >= 12;
            if (n == 5)
                text += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else
                text += pm ? t.text.mid(2, 1) : t.text.left(1);
            break;
        }
        case TToken::elapsedHours:
            text += padded(moment.totalHours, n);
            break;
        case TToken::minute:
            text += padded(moment.minute, n);
            break;
        case TToken::elapsedMinutes:
            text += padded(moment.totalMinutes, n);
            break;
        case TToken::elapsedSeconds:
            text += padded(moment.totalSeconds, n);
            break;
        case TToken::fraction:
            // Leading zeros are restored before cutting: 50 thousandths shown with ".000" is
            // padded to "050" and gives ".050". A shorter fraction in the same section takes the
            // leading digits.
            text += u'.' + padded(moment.fraction, fractionDigits).left(n);
            break;
        }
    }
    return text;
}

// ---- plain numbers ----

std::optional<QString> numberText(double value, const QList<TToken> &tokens, bool signShown)
{
    // Works in passes: find the point and the placeholders, scale and round the absolute value to
    // fixed digits, give each token its piece of text, then group the digits and insert the sign.
    // Returning nothing tells the caller to use generalText.
    qsizetype point = -1;
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TToken &t = tokens.at(i);
        if (t.kind == TToken::foreign)
            return std::nullopt;
        if (t.kind == TToken::point) {
            // A second decimal point leaves no clear split between integer and fraction digits, so
            // the section is refused.
            if (point >= 0)
                return std::nullopt;
            point = i;
        }
        if (t.kind == TToken::digit && firstDigit < 0)
            firstDigit = i;
    }
    // An empty section ends here too and shows nothing, which is how "0;;" hides negative numbers
    // and zeros.
    if (firstDigit < 0) {
        // A section of text alone shows its text.
        QString text;
        for (const TToken &t : tokens)
            text += t.text;
        return text;
    }
    const qsizetype intEnd = point >= 0 ? point : tokens.size();

    // Integer placeholders, grouping, and the commas after the last one that scale by 1000.
    QList<qsizetype> intPlaces;
    bool grouping = false;
    int scaling = 0;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (tokens.at(i).kind == TToken::digit) {
            intPlaces.append(i);
            // Each placeholder resets the count, so only the commas after the last one remain in
            // it when the loop ends.
            scaling = 0;
        } else if (tokens.at(i).kind == TToken::comma && !intPlaces.isEmpty()) {
            ++scaling;
            grouping = true;
        }
    }
    // The loop above sets grouping for a trailing comma too, so it is decided again here. For
    // 1234567, "#,##0," divides by 1000 and groups, giving "1,235", while "0," gives "1235".
    if (scaling > 0) {
        // Commas after the last placeholder scale; one between placeholders groups.
        bool between = false;
        for (qsizetype i = 0; i < intEnd && !intPlaces.isEmpty() && i < intPlaces.last(); ++i)
            between = between || (tokens.at(i).kind == TToken::comma && i > intPlaces.first());
        grouping = between;
    }
    QList<qsizetype> fracPlaces;
    for (qsizetype i = intEnd; i < tokens.size(); ++i)
        if (tokens.at(i).kind == TToken::digit)
            fracPlaces.append(i);

    // Only the absolute value is formatted; the minus sign, if wanted, is inserted at the very
    // end.
    double magnitude = std::fabs(value);
    for (int i = 0; i < scaling; ++i)
        magnitude /= 1000.0;
    // Checked after scaling, so a larger number can still be shown if trailing commas bring it
    // below this limit.
    if (magnitude >= 1e15)
        return std::nullopt;
    // Halves round away from zero, as spreadsheets show them (printf would round 0.5 to even).
    const int decimals = int(std::min<qsizetype>(fracPlaces.size(), 15));
    // The index stays within the table because decimals is between 0 and 15.
    static constexpr double kPowers[] = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double power = kPowers[decimals];
    const double rounded = std::round(magnitude * power) / power;
    // QString::number writes "." as the decimal point in every locale, which the search for it
    // below relies on.
    const QString fixed = QString::number(rounded, 'f', decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    const QString fracDigits = dot < 0 ? QString() : fixed.mid(dot + 1);
    // With the integer digits emptied, 0.5 shows as ".50" under "#.00" and as "0.50" under "0.00".
    if (intDigits == u"0")
        intDigits.clear(); // "#" shows no zero of its own; "0" puts it back

    // Each token's text: integer placeholders filled from the right, the first taking every
    // digit left over; fraction placeholders from the left.
    QStringList pieces(tokens.size());
    // Counts the integer digits not yet placed. For 12345 under "#,##0" the last three
    // placeholders take 5, 4 and 3, and the first takes "12". For 5 under "000" the last takes the
    // 5 and the others fall back to "0", giving "005".
    qsizetype next = intDigits.size();
    for (qsizetype k = intPlaces.size() - 1; k >= 0; --k) {
        const TToken &t = tokens.at(intPlaces.at(k));
        QString piece;
        if (k == 0 && next > 0) {
            piece = intDigits.left(next);
            next = 0;
        } else if (next > 0) {
            piece = intDigits.mid(--next, 1);
        } else if (t.text == u"0") {
            piece = QStringLiteral("0");
        } else if (t.text == u"?") {
            piece = QStringLiteral(" ");
        }
        pieces[intPlaces.at(k)] = piece;
    }
    // Finds where the trailing zeros begin, as "#" hides them and "0" does not: 1.5 is "1.5" under
    // "0.0##" but "1.50" under "0.00#".
    qsizetype lastShown = fracDigits.size();
    while (lastShown > 0 && fracDigits.at(lastShown - 1) == u'0')
        --lastShown;
    for (qsizetype k = 0; k < fracPlaces.size(); ++k) {
        const QString &kind = tokens.at(fracPlaces.at(k)).text;
        if (k < lastShown || kind == u"0")
            pieces[fracPlaces.at(k)] = fracDigits.mid(k, 1);
        else if (kind == u"?")
            pieces[fracPlaces.at(k)] = QStringLiteral(" ");
    }
    // Literals between placeholders keep their place among the digits, so 5551234 under "000-0000"
    // gives "555-1234". Comma tokens keep an empty piece; separators are added below.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TToken &t = tokens.at(i);
        if (t.kind == TToken::literal)
            pieces[i] = t.text;
        else if (t.kind == TToken::point)
            pieces[i] = QStringLiteral(".");
    }
    if (grouping) {
        // Thousands separators among the integer digits, counted from the right.
        int digits = 0;
        // The digit count runs on across pieces, because the first piece can hold several digits.
        // For 1234567 under "#,##0" the pieces are "1234", "5", "6" and "7"; the first becomes
        // "1,234," and the result is "1,234,567". Blanks from "?" are not counted and get no
        // separator.
        for (qsizetype k = intPlaces.size() - 1; k >= 0; --k) {
            QString &piece = pieces[intPlaces.at(k)];
            QString grouped;
            for (qsizetype j = piece.size() - 1; j >= 0; --j) {
                if (piece.at(j).isDigit()) {
                    if (digits > 0 && digits % 3 == 0)
                        grouped.prepend(u',');
                    ++digits;
                }
                grouped.prepend(piece.at(j));
            }
            piece = grouped;
        }
    }
    QString text = pieces.join(QString());
    // Looks at the rounded digits rather than the value, so -0.001 under "0.00" shows "0.00"
    // without a minus sign.
    const bool shownNonZero =
        std::any_of(fixed.cbegin(), fixed.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
    if (signShown && value < 0 && shownNonZero) {
        // The sign goes before the number, after a leading literal such as a currency.
        qsizetype at = 0;
        // Sums the lengths of the finished pieces, as a single token may show several characters.
        // For -5 under a "$" literal and "0" the position is 1, giving "$-5".
        for (qsizetype i = 0; i < firstDigit; ++i)
            at += pieces.at(i).size();
        text.insert(at, u'-');
    }
    return text;
}

} // namespace

// An id not listed gives an empty text, which the TNumberFormat constructor treats as the general
// format. Ids 14 and 22 read the short date at the time of the call, so a TNumberFormat already
// built does not follow a later change.
QString builtInCode(int formatId)
{
    switch (formatId) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 14:
        return shortDateCode();
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return shortDateCode() + QStringLiteral(" h:mm");
    case 37:
        // The second section shows negative numbers in parentheses in place of a minus sign: -1234
        // gives "(1,234)". The blank after the first section takes up the width of the closing
        // parenthesis.
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        // tokensOf drops the colour, so the text is the same as for id 37.
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        // The "mm" stands right before the seconds and is therefore read as minutes: 90.5 seconds
        // show as "0130.5".
        return QStringLiteral("mmss.0");
    default:
        return QString();
    }
}

bool isDateFormat(int formatId, const QString &code)
{
    // These ids count as dates whatever the code says. For the others a single plain d, m, y, h or
    // s in any section is enough; letters in quotes or brackets do not count, so "[Red]0" remains
    // a number.
    if ((formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47))
        return true;
    bool date = false;
    forEachPlain(code, [&](qsizetype i) {
        const QChar lower = code.at(i).toLower();
        date = date || lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h'
               || lower == u's';
    });
    return date;
}

QString generalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The limit keeps the conversion to qint64 in range and leaves larger whole numbers to the
    // line below. A negative zero comes out as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide the binary remainder of sums such as 0.1 + 0.2, which shows
    // as 0.3. Upper case turns "1e+20" into "1E+20".
    return QString::number(value, 'g', 15).toUpper();
}

struct TNumberFormat::TParsed
{
    bool date = false;
    /** The tokens of each section; a date keeps its first section only. */
    QList<QList<TToken>> sections;
};

TNumberFormat::TNumberFormat() = default;

TNumberFormat::TNumberFormat(int formatId, const QString &code)
{
    // Id 14 always shows the process-wide short date, whatever code the file gives it.
    const QString used = formatId == 14 || code.isEmpty() ? builtInCode(formatId) : code;
    // Leaves fParsed empty, which is the mark of the general format: text() then uses generalText
    // and isDate() is false.
    if (used.isEmpty() || used.compare(u"General", Qt::CaseInsensitive) == 0)
        return;
    auto parsed = std::make_unique<TParsed>();
    const QStringList sections = sectionsOf(used);
    // Must come before the sections are cut, as the flag chooses how tokensOf reads them: "m" is a
    // month in a date and a foreign letter in a number.
    parsed->date = isDateFormat(formatId, used);
    if (parsed->date) {
        parsed->sections.append(dateTokens(sections.constFirst()));
    } else {
        for (const QString &section : sections)
            parsed->sections.append(tokensOf(section, false));
    }
    fParsed = std::move(parsed);
}

// Defined after TParsed, so the type is complete where fParsed is destroyed.
TNumberFormat::~TNumberFormat() = default;

// Copies the parsed sections themselves, so the two formats share no TParsed object; a general
// format stays one.
TNumberFormat::TNumberFormat(const TNumberFormat &other)
    : fParsed(other.fParsed ? std::make_unique<TParsed>(*other.fParsed) : nullptr)
{}

TNumberFormat &TNumberFormat::operator=(const TNumberFormat &other)
{
    if (this != &other)
        fParsed = other.fParsed ? std::make_unique<TParsed>(*other.fParsed) : nullptr;
    return *this;
}

TNumberFormat::TNumberFormat(TNumberFormat &&) noexcept = default;
TNumberFormat &TNumberFormat::operator=(TNumberFormat &&) noexcept = default;

bool TNumberFormat::isDate() const
{
    return fParsed && fParsed->date;
}

QString TNumberFormat::text(double value, bool date1904) const
{
    if (!fParsed)
        return generalText(value);
    const QList<QList<TToken>> &sections = fParsed->sections;
    if (fParsed->date) {
        // Negative values and those past the last day come back empty and are shown as general
        // numbers.
        const std::optional<QString> text = dateText(value, sections.constFirst(), date1904);
        return text ? *text : generalText(value);
    }
    // Picks the section from the value before rounding: the second for negatives, the third for
    // zero, otherwise the first. The second section brings its own marks, so no minus is added: -5
    // under "0;(0)" gives "(5)". With one section a negative uses the first and gets a minus. A
    // fourth section is never chosen.
    qsizetype section = 0;
    bool signShown = true;
    if (value < 0 && sections.size() >= 2) {
        section = 1;
        signShown = false;
    } else if (value == 0 && sections.size() >= 3) {
        section = 2;
    }
    const std::optional<QString> text = numberText(value, sections.at(section), signShown);
    return text ? *text : generalText(value);
}

QString displayedText(double value, int formatId, const QString &code, bool date1904)
{
    // Parses the code again on every call; for many values with one format, keeping a
    // TNumberFormat avoids that work.
    return TNumberFormat(formatId, code).text(value, date1904);
}

QString textInDateMask(const QDate &date, const QString &mask)
{
    QString text;
    const qsizetype n = mask.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = mask.at(i);
        // Only lower-case d, m and y are read; everything else, capitals included, is copied as it
        // stands. Quotes and escapes have no special meaning here.
        if (c != u'd' && c != u'm' && c != u'y') {
            text += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && mask.at(end) == c)
            ++end;
        // The run length is a width in digits, not a choice of names as in dateText: "mmm" for
        // March gives "003". The year is padded to at least four digits and cut from the right, so
        // "yy" gives "24" for 2024.
        const qsizetype width = end - i;
        if (c == u'd')
            text += padded(date.day(), width);
        else if (c == u'm')
            text += padded(date.month(), width);
        else
            text += padded(date.year(), std::max<qsizetype>(width, 4)).right(width);
        i = end;
    }
    return text;
}

} // namespace numberformats
