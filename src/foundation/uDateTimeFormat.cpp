/*
 * Walks the format once from left to right and appends to the result, taking a quoted text, a
 * single non-letter or a whole run of one letter at each step. The length of a run chooses between
 * number, padded number and name. The one piece of state carried between runs is the last letter
 * handled, which decides whether an "m" means month or minute.
 */
#include "foundation/uDateTimeFormat.h"

#include "foundation/uRezuzDate.h"

#include <QLocale>

namespace {

// The width is a minimum: a shorter number gets leading zeros, a longer one is never cut.
QString padded(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// The number of times the letter (either case) repeats from position i.
qsizetype runLength(const QString &format, qsizetype i)
{
    const QChar letter = format.at(i).toLower();
    qsizetype n = 1;
    while (i + n < format.size() && format.at(i + n).toLower() == letter)
        ++n;
    return n;
}

} // namespace

QString formatDateTime(const QString &format, const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The C locale gives English month and day names whatever language the workstation uses.
    const QLocale names = QLocale::c();
    QString result;
    QChar lastLetter;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Without a closing quote the rest of the format is copied and the loop ends. Quoted
            // text leaves lastLetter alone, so an "mm" after an hour and a quoted word is still
            // the minute.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            result += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            result += dateSeparator();
            ++i;
            continue;
        }
        // Copied without touching lastLetter, which is why the "mm" in "hh:mm" still counts as
        // following the hour.
        if (!c.isLetter() || c.unicode() > 0x7F) {
            result += c;
            ++i;
            continue;
        }
        const qsizetype n = runLength(format, i);
        QChar letter = c.toLower();
        // In "yyyymmddHHmmss" the first "mm" follows "y" and stays the month, while the second
        // follows "h" and becomes the minute. lastLetter then holds "n", so a further "mm" would
        // be the month again.
        if (letter == QLatin1Char('m') && lastLetter == QLatin1Char('h'))
            letter = QLatin1Char('n');
        lastLetter = letter;
        switch (letter.unicode()) {
        case u'y':
            // For 2026, "yy" gives "26" and "yyy" or "yyyy" gives "2026".
            result += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case u'm':
            if (n <= 2)
                result += padded(date.month(), int(n));
            else
                result += names.monthName(date.month(),
                                          n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'd':
            if (n <= 2)
                result += padded(date.day(), int(n));
            else
                result += names.dayName(date.dayOfWeek(),
                                        n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'h':
        case u'n':
        case u's': {
            const int value = letter == QLatin1Char('h')   ? time.hour()
                              : letter == QLatin1Char('n') ? time.minute()
                                                           : time.second();
            result += padded(value, n >= 2 ? 2 : 1);
            break;
        }
        case u'z':
            // 7 milliseconds give "7" for "z" or "zz" and "007" for "zzz".
            result += padded(time.msec(), n >= 3 ? 3 : 1);
            break;
        default:
            // An unknown letter is copied in its own case, but it has replaced lastLetter: in
            // "hhTmm" the "mm" is the month unless the T is quoted.
            result += format.mid(i, n);
            break;
        }
        i += n;
    }
    return result;
}
