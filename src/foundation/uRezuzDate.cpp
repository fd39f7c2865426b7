/*
 * Keeps one date format for the whole process and converts between typed text, day counts and
 * dates known only in part. The settings live in one static value that the free functions and the
 * guard read and rewrite. A partial date holds a day count plus certainty flags; parsing fills
 * both from text, and formatting turns them back into text. Text with separators is parsed in the
 * process-wide order, while text without them, and display outside ISO mode, follow the order the
 * date object took when it was made or last had its locale set.
 */
#include "uRezuzDate.h"

#include "foundation/uClock.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uMessageDialog.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// The first call fills the settings from the system locale. Callers get a reference, so an
// assignment through it changes the format for the whole process.
TDateFormatSettings &processSettings()
{
    static TDateFormatSettings settings = workstationDateFormat(QLocale::system());
    return settings;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits only (no sign, no blanks); false for an empty text or one too large for an int.
bool readNumber(QStringView text, int &value)
{
    if (text.isEmpty())
        return false;
    qint64 result = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Checked after each digit, so the 64-bit result stays far from overflow however long the
        // text is.
        if (result > std::numeric_limits<int>::max())
            return false;
    }
    value = static_cast<int>(result);
    return true;
}

// Turns a missing or unreadable part into 0, which setAsString then reports as a zero day or
// month.
int numberOr0(QStringView text)
{
    int value = 0;
    return readNumber(text, value) ? value : 0;
}

// Day 0 of the date-time count: 1 January 1900 is day 2, and earlier dates are negative.
const QDate kDayZero(1899, 12, 30);

} // namespace

QString shortDateFormat()
{
    return processSettings().shortDateFormat;
}

void setShortDateFormat(const QString &format)
{
    processSettings().shortDateFormat = format;
}

QChar dateSeparator()
{
    return processSettings().dateSeparator;
}

void setDateSeparator(QChar separator)
{
    processSettings().dateSeparator = separator;
}

void startDateFormat(const QString &format, QChar separator)
{
    processSettings() = dateFormatSettingsFrom(format, separator);
}

TDateFormatSettings dateFormatSettings()
{
    return processSettings();
}

void setDateFormatSettings(const TDateFormatSettings &settings)
{
    processSettings() = settings;
}

// Only "d" and "y" change case, since "M" is the same letter in both notations. Quoted text is
// copied untouched: "d 'de' M yyyy" becomes "D de M YYYY", with the "d" of "de" left small.
QString dateFormatFromQtPattern(const QString &qtPattern)
{
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            // '' is a literal apostrophe, inside quotes or out.
            if (i + 1 < qtPattern.size() && qtPattern[i + 1] == QLatin1Char('\'')) {
                format += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (quoted) {
            format += c;
        } else if (c == QLatin1Char('d')) {
            format += QLatin1Char('D');
        } else if (c == QLatin1Char('y')) {
            format += QLatin1Char('Y');
        } else {
            format += c;
        }
    }
    return format;
}

// A blank is only remembered while the search goes on, so a later punctuation mark wins: "yyyy
// M.d" gives ".", while "d M yyyy" gives the blank.
QChar dateSeparatorFromQtPattern(const QString &qtPattern)
{
    QChar blank;
    for (QChar c : qtPattern) {
        if (c.isLetterOrNumber() || c == QLatin1Char('\''))
            continue;
        if (c.isSpace()) {
            if (blank.isNull())
                blank = c;
            continue;
        }
        return c;
    }
    return blank.isNull() ? QLatin1Char('/') : blank;
}

eDateTypes dateTypeOfFormat(const QString &format)
{
    // A format without "-", "." or "/" counts as the compact order, even when blanks part its
    // letters.
    if (!format.contains(QLatin1Char('-')) && !format.contains(QLatin1Char('.'))
        && !format.contains(QLatin1Char('/')))
        return dtStandard;
    // Positions count from 1, 0 when the letter is absent.
    const QString upper = format.toUpper();
    const qsizetype year = upper.indexOf(QLatin1Char('Y')) + 1;
    const qsizetype day = upper.indexOf(QLatin1Char('D')) + 1;
    const qsizetype month = upper.indexOf(QLatin1Char('M')) + 1;
    // "YYYY-MM-DD" has its year at 1 and its day at 9, so it is year first. "DD/MM/YYYY" has day 1
    // and month 4, giving dtUK; "MM/DD/YYYY" has month 1 and day 4, giving dtUSA.
    if (year < day)
        return dtEuropean;
    if (month >= day)
        return dtUK;
    return dtUSA;
}

eDateTypes processDateType()
{
    return dateTypeOfFormat(shortDateFormat());
}

TDateFormatGuard::TDateFormatGuard()
    : fSaved(processSettings())
{}

// The initializer saves the old settings before the body replaces them. Nested guards must end in
// reverse order, or an outer format would be put back too early.
TDateFormatGuard::TDateFormatGuard(const QString &format, QChar separator)
    : fSaved(processSettings())
{
    startDateFormat(format, separator);
}

TDateFormatGuard::~TDateFormatGuard()
{
    processSettings() = fSaved;
}

// The pivot moves with the clock: in 2024, 24 gives 2024 and 25 gives 1925.
int fullYearOfTwoDigits(int twoDigits)
{
    return twoDigits <= clockCurrentYear() % 100 ? 2000 + twoDigits : 1900 + twoDigits;
}

QDate dateFromPartTexts(const QString &day, const QString &month, const QString &year)
{
    int d = 0;
    int m = 0;
    int y = 0;
    if (!readNumber(day, d) || !readNumber(month, m) || !readNumber(year, y) || y < 1 || y > 9999)
        return QDate();
    return QDate(y, m, d); // invalid when the day or month is out of range
}

QDate dateTimeToQDate(double value)
{
    // Beyond a few million days no date of this system can lie; the bound keeps the cast safe.
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        return QDate();
    // Truncation goes towards zero, so -1.25 belongs to day -1, 29 December 1899, and not to day
    // -2.
    return kDayZero.addDays(static_cast<qint64>(std::trunc(value)));
}

QDateTime dateTimeToQDateTime(double value)
{
    const QDate date = dateTimeToQDate(value);
    if (!date.isValid())
        return QDateTime();
    // The fraction is taken without its sign because time counts forwards on negative days too:
    // -1.25 is 06:00 on 29 December 1899.
    const double fraction = std::abs(value - std::trunc(value));
    // A fraction just below 1 can round up to 86400000, which is no time of that day; the cap
    // holds it at 23:59:59.999.
    const qint64 msecs = std::min<qint64>(std::llround(fraction * 86400000.0), 86399999);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

// An invalid date gives 0.0, which is also the value of 30 December 1899, so the number alone
// cannot tell "no date"; TRezuzDate keeps fNoEntry for that.
double qDateToDateTime(const QDate &date)
{
    return date.isValid() ? static_cast<double>(kDayZero.daysTo(date)) : 0.0;
}

double qDateTimeToDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = static_cast<double>(kDayZero.daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // On negative days the fraction is subtracted, to match the way dateTimeToQDateTime reads it.
    // 06:00 on day -1 must be -1.25; adding would give -0.75, which reads back as 18:00 on day 0.
    return days < 0 ? days - fraction : days + fraction;
}

// The order is copied from the process format here. A later change of that format leaves fLocale
// alone; only setLocale changes it.
TRezuzDate::TRezuzDate()
    : fCertainty{dcNoDate}
    , fLocale(processDateType())
{}

void TRezuzDate::Assign(const TRezuzDate &other)
{
    fDate = other.fDate;
    fCertainty = other.fCertainty;
    fError = other.fError;
    fErrorString = other.fErrorString;
    fAllowFutureDates = other.fAllowFutureDates;
    fNoEntry = other.fNoEntry;
}

void TRezuzDate::setAsDateTime(double value)
{
    fDate = value;
    fCertainty.clear();
    fNoEntry = false;
}

eDateTypes TRezuzDate::locale() const
{
    return processDateType();
}

// Besides this date, the rewrite affects how other dates parse text with separators, as they read
// the process order. Their display order stays their own, and the two-digit rules are not touched.
void TRezuzDate::setLocale(eDateTypes value)
{
    const QString sep = dateSeparator();
    switch (value) {
    case dtUSA:
        setShortDateFormat(QStringLiteral("MM") + sep + QStringLiteral("DD") + sep
                           + QStringLiteral("YYYY"));
        break;
    case dtUK:
        setShortDateFormat(QStringLiteral("DD") + sep + QStringLiteral("MM") + sep
                           + QStringLiteral("YYYY"));
        break;
    case dtEuropean:
        setShortDateFormat(QStringLiteral("YYYY") + sep + QStringLiteral("MM") + sep
                           + QStringLiteral("DD"));
        break;
    case dtStandard:
        setShortDateFormat(QStringLiteral("YYYYMMDD"));
        break;
    }
    fLocale = value;
}

QString TRezuzDate::AsYear() const
{
    QString text = QString::number(toQDate().year());
    if (fCertainty.contains(dcYear))
        text += QLatin1Char('?');
    return text;
}

QString TRezuzDate::AsString() const
{
    if (fNoEntry)
        return QString();
    const QDate date = toQDate();
    if (!date.isValid())
        return QString();

    const TDateFormatSettings &format = processSettings();
    const QChar mark = QLatin1Char('?');
    // ISO mode is decided before fLocale is looked at, and it ignores the process separator and
    // the two-digit rules.
    if (showsIsoDates()) {
        // ISO 8601, whatever this date's own order (see uDateDisplay.h).
        // Year, month and day always with four, two and two digits; a part that is not known
        // is left off at the end, never left empty between separators.
        auto part = [&](int value, int digits, eDateCertainties uncertain) {
            QString text = QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
            if (fCertainty.contains(uncertain))
                text += mark;
            return text;
        };
        QString text = part(date.year(), 4, dcYear);
        // The day is nested inside the month, so a date without a month shows its year alone,
        // whatever the day flag says.
        if (!fCertainty.contains(dcNoMonth)) {
            text += QLatin1Char('-') + part(date.month(), 2, dcMonth);
            if (!fCertainty.contains(dcNoDay))
                text += QLatin1Char('-') + part(date.day(), 2, dcDay);
        }
        return text;
    }
    const QString sep = format.dateSeparator;
    // Each part brings its own separator as a suffix, so a part that is left out takes the
    // separator with it: June 2020 without a day is "06/2020" in dtUK order with two-digit months.
    auto dayPart = [&](const QString &suffix) {
        if (fCertainty.contains(dcNoDay))
            return QString();
        QString part = QString::number(date.day());
        if (format.twoDigitDay && part.size() == 1)
            part.prepend(QLatin1Char('0'));
        if (fCertainty.contains(dcDay))
            part += mark;
        return part + suffix;
    };
    auto monthPart = [&](const QString &suffix) {
        if (fCertainty.contains(dcNoMonth))
            return QString();
        QString part = QString::number(date.month());
        if (format.twoDigitMonth && part.size() == 1)
            part.prepend(QLatin1Char('0'));
        if (fCertainty.contains(dcMonth))
            part += mark;
        return part + suffix;
    };
    auto yearPart = [&](const QString &suffix) {
        QString part = QString::number(date.year());
        if (fCertainty.contains(dcYear))
            part += mark;
        return part + suffix;
    };

    switch (fLocale) {
    case dtUSA:
        return monthPart(sep) + dayPart(sep) + yearPart(QString());
    case dtUK:
        return dayPart(sep) + monthPart(sep) + yearPart(QString());
    case dtEuropean:
        return yearPart(sep) + monthPart(sep) + dayPart(QString());
    case dtStandard:
        break;
    }

    // The compact form drops unknown parts from the end: "20200615", "202006" without a day,
    // "2020" without a month. The parser tells these apart by their length.
    QString text;
    if (fCertainty.contains(dcNoMonth))
        text = QString::number(date.year());
    else if (fCertainty.contains(dcNoDay))
        text =
            QStringLiteral("%1%2").arg(date.year(), 4).arg(date.month(), 2, 10, QLatin1Char('0'));
    else
        text = QStringLiteral("%1%2%3")
                   .arg(date.year(), 4)
                   .arg(date.month(), 2, 10, QLatin1Char('0'))
                   .arg(date.day(), 2, 10, QLatin1Char('0'));
    // Marks go in a trailing brace group, in the order day, month, year, so that the digits keep
    // their fixed positions: an uncertain month gives "20200615{_?_}". The parser's markOf table
    // depends on this order.
    if (fCertainty.contains(dcDay) || fCertainty.contains(dcMonth) || fCertainty.contains(dcYear)) {
        QString marks = QStringLiteral("{___}");
        if (fCertainty.contains(dcDay))
            marks[1] = mark;
        if (fCertainty.contains(dcMonth))
            marks[2] = mark;
        if (fCertainty.contains(dcYear))
            marks[3] = mark;
        text += marks;
    }
    return text;
}

void TRezuzDate::fail(const QString &text)
{
    fError = true;
    fErrorString = text;
}

// Leaves the error flag and text alone, so fail() may be called before it and its message
// survives.
void TRezuzDate::makeEmpty()
{
    fDate = 0;
    fNoEntry = true;
}

// Works in stages: stray characters are normalised, the text is split into day, month and year
// texts, the numbers are checked, and only then is the value stored. Empty text is no error; it
// just makes the date null.
void TRezuzDate::setAsString(const QString &value)
{
    // The former error text stays until a check replaces it; callers look at error() first.
    fError = false;
    fCertainty.clear();
    QString text = value.trimmed();
    if (text.isEmpty()) {
        makeEmpty();
        return;
    }

    // Up to the first separator, characters that cannot belong to a date become uncertainty
    // marks; every message below quotes the text as changed here.
    const QChar sep = dateSeparator();
    // The scan stops at the first separator, so "1x/06/2020" becomes "1?/06/2020", a day 1 marked
    // uncertain. Dashes, dots and slashes are accepted beside the separator in force.
    bool separated = false;
    for (qsizetype i = 0; i < text.size() && !separated; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c) || c == QLatin1Char('?') || c == QLatin1Char('_')
            || c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == sep || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/'))
            separated = true;
        else
            text[i] = QLatin1Char('?');
    }

    QString dayText;
    QString monthText;
    QString yearText;
    // Whether the order of the format in force put the year first where the text did not.
    bool readYearFirst = false;
    if (separated) {
        QString parts[3];
        bool uncertain[3] = {false, false, false};
        int count = 1;
        // Digits join the current part, "?" flags it, and any other character moves on to the next
        // part. Two separators in a row therefore leave an empty part, and a third separator is an
        // error.
        for (QChar c : std::as_const(text)) {
            if (isAsciiDigit(c)) {
                parts[count - 1] += c;
            } else if (c == QLatin1Char('?')) {
                uncertain[count - 1] = true;
            } else if (count == 3) {
                fail(QStringLiteral("Invalid character in date - ") + text);
                makeEmpty();
                return;
            } else {
                ++count;
            }
        }
        const eDateTypes order = processDateType();
        // A first part of four digits can only be a year: the date is ISO 8601 (year, month,
        // day), read so under every order, and "1988-03-14" means the same on every workstation.
        const bool yearFirst = parts[0].size() == 4;
        // Two parts are a month and a year. In dtUK order "06/2020" has the month at index 0,
        // while "2020-06" starts with four digits and has it at index 1. Day 1 is filled in to
        // make a real date, and dcNoDay records that it is not known.
        if (count == 2) {
            const int monthAt = order == dtUK && !yearFirst ? 0 : 1;
            monthText = parts[monthAt];
            yearText = parts[1 - monthAt];
            dayText = QStringLiteral("1");
            fCertainty = {dcNoDay};
            if (uncertain[monthAt])
                fCertainty += dcMonth;
            if (uncertain[1 - monthAt])
                fCertainty += dcYear;
        } else {
            // Day, month, year is the starting order, and it also serves dtStandard when the text
            // has separators.
            int dayAt = 0;
            int monthAt = 1;
            int yearAt = 2;
            if (order == dtUSA && !yearFirst) {
                monthAt = 0;
                dayAt = 1;
            } else if (order == dtEuropean || yearFirst) {
                yearAt = 0;
                dayAt = 2;
                // Set only when the format, not a four-digit first part, chose this order.
                // "15/06/2020" is then read as year 15 and day 2020, and the day message can
                // explain why.
                readYearFirst = !yearFirst;
            }
            dayText = parts[dayAt];
            monthText = parts[monthAt];
            yearText = parts[yearAt];
            if (uncertain[dayAt])
                fCertainty += dcDay;
            if (uncertain[monthAt])
                fCertainty += dcMonth;
            if (uncertain[yearAt])
                fCertainty += dcYear;
        }
    } else {
        QString digits = text;
        // A two-digit text is a year alone; the century is written in front so that the four-digit
        // case below takes it.
        if (digits.size() == 2)
            digits.prepend(fullYearOfTwoDigits(numberOr0(digits)) >= 2000 ? QStringLiteral("20")
                                                                          : QStringLiteral("19"));
        if (fLocale == dtUSA || fLocale == dtUK) {
            // Without separators a "?" cannot be tied to one part here, so wherever it stands it
            // marks the year.
            if (digits.contains(QLatin1Char('?'))) {
                digits.remove(QLatin1Char('?'));
                fCertainty += dcYear;
            }
            if (digits.size() == 4) {
                yearText = digits;
                dayText = monthText = QStringLiteral("1");
                fCertainty += dcNoMonth;
                fCertainty += dcNoDay;
            } else {
                // Eight digits are read as day, month, year, then swapped for dtUSA: "06152020"
                // gives day 15 and month 06. A six-digit text leaves two digits for the year,
                // which is expanded further down.
                dayText = digits.mid(0, 2);
                monthText = digits.mid(2, 2);
                if (fLocale == dtUSA)
                    std::swap(dayText, monthText);
                yearText = digits.mid(4, 4);
            }
        } else {
            // A year shown alone with its mark ("1978?") reads back as it was shown.
            if (!digits.contains(QLatin1Char('{')) && digits.size() == 5
                && digits.endsWith(QLatin1Char('?'))) {
                digits.chop(1);
                fCertainty += dcYear;
            }
            // Splits off the brace group written by AsString. At most three marks are taken, which
            // keeps the index into markOf within its bounds.
            const qsizetype brace = digits.indexOf(QLatin1Char('{'));
            const QString numbers = brace >= 0 ? digits.left(brace) : digits;
            const QString marks = brace >= 0 ? digits.mid(brace + 1, 3) : QString();
            yearText = numbers.left(4);
            if (numbers.size() == 4) {
                dayText = monthText = QStringLiteral("1");
                fCertainty += dcNoMonth;
                fCertainty += dcNoDay;
            } else {
                monthText = digits.mid(4, 2);
                // Six digits are year and month, as in "202006"; the day is filled in as 1 and
                // flagged as not known.
                if (numbers.size() == 6) {
                    dayText = QStringLiteral("1");
                    fCertainty += dcNoDay;
                } else {
                    dayText = digits.mid(6, 2);
                }
            }
            const eDateCertainties markOf[3] = {dcDay, dcMonth, dcYear};
            for (qsizetype i = 0; i < marks.size(); ++i)
                if (marks[i] == QLatin1Char('?'))
                    fCertainty += markOf[i];
        }
    }

    // A missing year is an error, not the year 2000: "15/06/" must not pass as a date.
    int year = 0;
    const bool yearIsNumber = readNumber(yearText, year);
    // Only years below 100 are expanded; "985" stays the year 985.
    if (yearIsNumber && year < 100)
        year = fullYearOfTwoDigits(year);

    // Each failing check replaces the text, so the last one is reported.
    const int day = numberOr0(dayText);
    const int month = numberOr0(monthText);
    if (day == 0)
        fail(QStringLiteral("Day is zero"));
    if (month == 0)
        fail(QStringLiteral("Month is zero"));
    if (month > 12)
        fail(QStringLiteral("Month is too large"));
    // Tested again after the month checks so that a zero day outranks a month error: "00/13/2020"
    // reports the day. An invalid year, tested next, outranks both.
    if (day == 0)
        fail(QStringLiteral("Day is zero"));
    // Month and year must be checked before the day, whose limit comes from the calendar for that
    // very month: 29 February passes in 2024 and fails in 2023.
    if (!yearIsNumber || year < 2)
        fail(QStringLiteral("Year is invalid"));
    // A date typed day first where dates are typed year first ends here with the year as its
    // day: the message names the order the date was read in.
    if (!fError && day > QDate(year, month, 1).daysInMonth())
        fail(readYearFirst ? QStringLiteral("Day is too large: dates are read as %1 (year, "
                                            "month, day)")
                                 .arg(typedDateOrder())
                           : QStringLiteral("Day is too large"));
    if (fError) {
        makeEmpty();
        return;
    }

    const QDate date =
        dateFromPartTexts(QString::number(day), QString::number(month), QString::number(year));
    if (!date.isValid()) {
        // Only years beyond 9999 get here. The flag is set as well, so that no caller takes
        // the emptied date for one the user left blank.
        const QString message =
            QStringLiteral("Date '") + text + QStringLiteral("' has an error in it.");
        fail(message);
        makeEmpty();
        // The other failures leave it to the caller to show a message; this one shows its own,
        // after the error and the empty state are already set.
        showMessageDialog(
            QStringLiteral("Setting date string"), message, QString(), cbOK, 0, tiError);
        return;
    }
    fDate = qDateToDateTime(date);
    // A future date sets the error but keeps its value and is not null, unlike the failures above.
    // Callers must therefore ask error(), as isNull() does not reveal this case.
    if (!fAllowFutureDates && date > clockToday())
        fail(QStringLiteral("Date is in the future: ") + text);
    fNoEntry = false;
}

// Shows the stored text without asking fError. That text outlives a later successful parse, so
// call this only while error() is true.
void TRezuzDate::showErrorMessage(const QString &source) const
{
    showMessageDialog(QStringLiteral("Error in date"),
                      source + QLatin1Char('\n') + fErrorString,
                      QString(),
                      cbOK,
                      0,
                      tiError);
}
