#include "uAgeCodes.h"

#include "foundation/uCanvas.h"
#include "foundation/uClock.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uRezuzDate.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr char32_t kApproximatelySign = 0x2248;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A part of four digits ("?" marks aside) standing first can only be a year: the date is ISO
// 8601, year, month and day, whatever the workstation's order.
bool isLeadingYear(const QString &part)
{
    return QString(part).remove(QLatin1Char('?')).size() == 4;
}

bool isAllQuestionMarks(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c != QLatin1Char('?'))
            return false;
    return true;
}

// Where the day, month and year stand among the three parts of a date in the process-wide order.
struct TPartOrder
{
    int day;
    int month;
    int year;
};

TPartOrder processPartOrder()
{
    switch (processDateType()) {
    case dtUSA:
        return {1, 0, 2};
    case dtEuropean:
        return {2, 1, 0};
    case dtUK:
    case dtStandard:
        break;
    }
    return {0, 1, 2};
}

} // namespace

QString ageToText(int code, const TGlyphCheck &fontHasGlyph)
{
    if (code <= 0)
        return QString();
    const int number = code & kAgeNumberMask;
    QString text;
    text.reserve(16);
    // "About" goes in front of "<": the reader takes the about mark only there.
    if (code & kAgeAbout)
        text += fontHasGlyph && fontHasGlyph(kApproximatelySign)
                    ? QChar(static_cast<char16_t>(kApproximatelySign))
                    : QLatin1Char('c');
    if (code & kAgeLessThan)
        text += QLatin1Char('<');
    text += QString::number(number);
    // The ranges come before the marks that end the reading ("s", "+", a unit), so the text
    // reads back to the code it came from.
    if (code & kAgeRangeOf5)
        text += QLatin1Char('-') + QString::number(number + 5);
    if (code & kAgeRangeOf10)
        text += QLatin1Char('-') + QString::number(number + 10);
    if (code & kAgeDecade)
        text += QLatin1Char('s');
    if (code & kAgeOrMore)
        text += QLatin1Char('+');
    const bool one = number == 1;
    if (code & kAgeMonths)
        text += one ? QLatin1String("mth") : QLatin1String("mths");
    else if (code & kAgeWeeks)
        text += one ? QLatin1String("wk") : QLatin1String("wks");
    else if (code & kAgeDays)
        text += one ? QLatin1String("day") : QLatin1String("days");
    else if (code & kAgeHours)
        text += one ? QLatin1String("hour") : QLatin1String("hours");
    return text;
}

QString ageToText(int code, const QFont &font)
{
    const QFontMetrics metrics(font);
    return ageToText(code, [&metrics](char32_t c) { return metrics.inFontUcs4(c); });
}

QString ageToText(int code, TCanvas &canvas)
{
    return ageToText(code, [&canvas](char32_t c) { return canvas.fontHasGlyph(c); });
}

int textToAgeCode(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("-1"))
        return kNoAge;
    const qsizetype size = text.size();
    qsizetype i = 0;
    int flags = 0;
    if (text[0] == QLatin1Char('c') || text[0].unicode() == kApproximatelySign) {
        flags |= kAgeAbout;
        ++i;
    }
    if (i < size && text[i] == QLatin1Char('<')) {
        flags |= kAgeLessThan;
        ++i;
    }

    const qsizetype numberStart = i;
    int number = 0;
    for (; i < size && isAsciiDigit(text[i]); ++i)
        number = std::min(number * 10 + (text[i].unicode() - '0'), 1000);
    if (i == numberStart)
        return kAgeWithoutNumber;
    // Above 255 the number would run into the marks.
    if (number > kAgeNumberMask)
        return kNoAge;

    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('+')) {
            flags |= kAgeOrMore;
            break;
        }
        if (c == QLatin1Char('<')) {
            flags |= kAgeLessThan;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-')) {
            const qsizetype boundStart = ++i;
            int bound = 0;
            for (; i < size && isAsciiDigit(text[i]); ++i)
                bound = std::min(bound * 10 + (text[i].unicode() - '0'), 100000);
            // A range needs its upper bound; "40-" is no age.
            if (i == boundStart)
                return kNoAge;
            flags |= bound - number > 5 ? kAgeRangeOf10 : kAgeRangeOf5;
            continue;
        }
        switch (c.unicode()) {
        case 's':
            flags |= kAgeDecade;
            break;
        case 'm':
            flags |= kAgeMonths;
            break;
        case 'w':
            flags |= kAgeWeeks;
            break;
        case 'd':
            flags |= kAgeDays;
            break;
        case 'h':
            flags |= kAgeHours;
            break;
        case 'y':
            break;
        default:
            return kNoAge;
        }
        break;
    }
    return number | flags;
}

int ageCodeYears(int code)
{
    if (code < 0)
        return code;
    if (code & kAgeUnits)
        return 0;
    return code & kAgeNumberMask;
}

bool checkAgeText(const QString &text)
{
    if (text.isEmpty() || textToAgeCode(text) != kNoAge)
        return true;
    showMessageDialog(
        QStringLiteral("Editing age at last observation"),
        QStringLiteral("This format of the age is incorrect. Please reenter it."),
        QStringLiteral("It should be something like: 41, c42, 40s, 40+, 40-45, 40-50"),
        cbOK,
        0,
        tiInformation);
    return false;
}

QString romanNumeral(int value)
{
    static const struct
    {
        int value;
        const char *symbols;
    } kTable[] = {{1000, "M"},
                  {900, "CM"},
                  {500, "D"},
                  {400, "CD"},
                  {100, "C"},
                  {90, "XC"},
                  {50, "L"},
                  {40, "XL"},
                  {10, "X"},
                  {9, "IX"},
                  {5, "V"},
                  {4, "IV"},
                  {1, "I"}};
    QString text;
    for (const auto &entry : kTable) {
        while (value >= entry.value) {
            text += QLatin1String(entry.symbols);
            value -= entry.value;
        }
    }
    return text;
}

const QStringList &monthAbbreviations()
{
    static const QStringList kMonths = {QStringLiteral("Jan"),
                                        QStringLiteral("Feb"),
                                        QStringLiteral("Mar"),
                                        QStringLiteral("Apr"),
                                        QStringLiteral("May"),
                                        QStringLiteral("Jun"),
                                        QStringLiteral("Jul"),
                                        QStringLiteral("Aug"),
                                        QStringLiteral("Sep"),
                                        QStringLiteral("Oct"),
                                        QStringLiteral("Nov"),
                                        QStringLiteral("Dec")};
    return kMonths;
}

int currentTwoDigitYear()
{
    return clockCurrentYear() % 100;
}

void expandTwoDigitYear(QString &text, int position)
{
    const qsizetype at = position - 1;
    if (at < 0 || at + 2 > text.size() || !isAsciiDigit(text[at]) || !isAsciiDigit(text[at + 1]))
        return;
    const int number = (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0');
    text.insert(at, number > currentTwoDigitYear() ? QLatin1String("19") : QLatin1String("20"));
}

QString questionMarksToOnes(QString text)
{
    return text.replace(QLatin1Char('?'), QLatin1Char('1'));
}

QString markUncertainDateParts(const QString &text, TDateCertainties certainty)
{
    const QChar sep = dateSeparator();
    QStringList parts = text.split(sep);
    if (parts.size() != 3)
        return text;
    const TPartOrder order = processPartOrder();
    if (certainty.contains(dcDay))
        parts[order.day] = QStringLiteral("?");
    if (certainty.contains(dcMonth))
        parts[order.month] = QStringLiteral("?");
    return parts.join(sep);
}

bool checkDateText(QString &text, TDateCertainties &certainty, bool silent)
{
    if (text.isEmpty())
        return true;
    const QChar sep = dateSeparator();
    QString work = text;
    work.remove(QLatin1Char(' '));
    qsizetype start = 0;
    while (start < work.size() && (work[start] == sep || work[start] == QLatin1Char('?')))
        ++start;
    work.remove(0, start);
    if (work.isEmpty()) {
        text.clear();
        return true;
    }

    // Any character but a digit or "?" separates parts.
    QStringList parts(1);
    for (QChar c : std::as_const(work)) {
        if (isAsciiDigit(c) || c == QLatin1Char('?'))
            parts.last() += c;
        else
            parts.append(QString());
    }

    // A year alone, or a month with its year, gets day 1 (and month 1), shown as "?". A day or
    // month that is a lone "?" is one completed before: this routine must accept what it writes.
    const TPartOrder order = processPartOrder();
    TDateCertainties marks;
    if (parts.size() == 1) {
        parts = QStringList(3);
        parts[order.year] = work;
        marks = {dcDay, dcMonth};
    } else if (parts.size() == 2) {
        const QString first = parts[0];
        const QString second = parts[1];
        parts = QStringList(3);
        if (order.year < order.month || isLeadingYear(first)) {
            parts[order.year] = first;
            parts[order.month] = second;
        } else {
            parts[order.month] = first;
            parts[order.year] = second;
        }
        marks = {dcDay};
    } else if (parts.size() == 3 && order.year != 0 && isLeadingYear(parts[0])) {
        // Kept in the workstation's order, the order every later reading of the text expects.
        const QStringList typed = parts;
        parts[order.year] = typed[0];
        parts[order.month] = typed[1];
        parts[order.day] = typed[2];
    }
    if (parts.size() == 3 && marks.isEmpty() && isAllQuestionMarks(parts[order.day])) {
        marks = {dcDay};
        if (isAllQuestionMarks(parts[order.month]))
            marks += dcMonth;
    }
    if (marks.contains(dcDay))
        parts[order.day] = QStringLiteral("1");
    if (marks.contains(dcMonth))
        parts[order.month] = QStringLiteral("1");

    const int yearAt = parts.size() == 3 ? order.year : static_cast<int>(parts.size()) - 1;
    if (parts[yearAt].size() == 2)
        expandTwoDigitYear(parts[yearAt], 1);

    // A "?" left inside a part cannot be read; it counts as a separator, as any other mark.
    const QString plain = QString(parts.join(sep)).replace(QLatin1Char('?'), sep);

    bool yearIsNumber = false;
    const qint64 year = parts[yearAt].left(10).toLongLong(&yearIsNumber);
    const bool yearDigitsOnly =
        std::all_of(parts[yearAt].cbegin(), parts[yearAt].cend(), isAsciiDigit);
    if (!yearIsNumber || !yearDigitsOnly || year <= 1699) {
        if (!silent)
            showMessageDialog(QStringLiteral("Checking date"),
                              QStringLiteral("Error in year - \"") + plain + QStringLiteral("\"."),
                              QStringLiteral("Format should be ") + shortDateFormat(),
                              cbCancel,
                              0,
                              tiError);
        return false;
    }

    const bool converts =
        parts.size() == 3
        && dateFromPartTexts(parts[order.day], parts[order.month], parts[order.year]).isValid();
    if (!converts) {
        if (!silent)
            showMessageDialog(QStringLiteral("Checking date"),
                              QStringLiteral("Error in date \"") + plain + QLatin1Char('"'),
                              QString(),
                              cbCancel,
                              0,
                              tiError);
        return false;
    }

    if (marks.contains(dcDay))
        parts[order.day] = QStringLiteral("?");
    if (marks.contains(dcMonth))
        parts[order.month] = QStringLiteral("?");
    text = parts.join(sep);
    certainty = marks;
    return true;
}
