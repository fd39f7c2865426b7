/*
 * Converts between GEDCOM text and the program's line records, dates and sex values. The record
 * decoder carries state from line to line, while the other functions depend on their arguments and
 * the shared month and separator settings. Unusable dates come back as empty text rather than as
 * errors.
 */
#include "foundation/uDBCommand.h"

#include "foundation/uAgeCodes.h"
#include "foundation/uRezuzDate.h"

// The parts are gathered in locals and stored only after the last check, which is what keeps a
// refused line from changing the record. Feed the lines of a file in order to the same record,
// because the cross-reference, the tag and the line count carry over.
bool TGedRecord::decode(const QString &line)
{
    const QString text = line.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    bool isNumber = false;
    const int newLevel = text.left(blank).toInt(&isNumber);
    if (!isNumber)
        return false;
    const QString rest = text.mid(blank + 1);

    QString newTag;
    QString newValue;
    QString newXRef = xRef; // a line without a cross-reference keeps the last one
    // "0 @I1@ INDI" gives cross-reference I1 and tag INDI. All text after the second "@" becomes
    // the tag, so the value stays empty on such a line.
    if (rest.startsWith(QLatin1Char('@'))) {
        const qsizetype closing = rest.indexOf(QLatin1Char('@'), 1);
        if (closing < 0)
            return false;
        newXRef = rest.mid(1, closing - 1);
        newTag = rest.mid(closing + 1).trimmed();
    } else {
        const qsizetype tagEnd = rest.indexOf(QLatin1Char(' '));
        if (tagEnd < 0) {
            newTag = rest;
        } else {
            newTag = rest.left(tagEnd);
            newValue = rest.mid(tagEnd + 1).trimmed();
        }
    }

    level = newLevel;
    xRef = newXRef;
    value = newValue;
    // After a NOTE line, two CONT lines leave the tag NOTE and lineNum 2, while level and value
    // are those of the latest line. The next other tag sets lineNum back to 0.
    if (newTag == QLatin1String("CONT")) {
        continuationLine = true; // the tag stays that of the line being continued
        ++lineNum;
    } else {
        continuationLine = false;
        lineNum = 0;
        tag = newTag;
    }
    return true;
}

QString stripEnds(const QString &text)
{
    return text.size() < 2 ? QString() : text.mid(1, text.size() - 2);
}

QString gedcomDateToText(const QString &text)
{
    if (text.startsWith(QLatin1Char('?')))
        return {};
    QString result = text;
    // Four characters count as a bare year: "1960" becomes "1 Jan 1960" and, with "/" as
    // separator, ends as "1/1/1960".
    if (result.size() == 4)
        result.prepend(QStringLiteral("1 Jan "));
    result = result.trimmed();
    if (result.isEmpty())
        return {};
    if (!result.at(0).isDigit())
        result.prepend(QStringLiteral("1 "));

    const QChar separator = dateSeparator();
    const qsizetype first = result.indexOf(QLatin1Char(' '));
    if (first < 0)
        return result;
    result[first] = separator;
    const qsizetype second = result.indexOf(QLatin1Char(' '), first + 1);
    if (second >= 0)
        result[second] = separator;

    // Each separator replaced exactly one blank, so both positions still hold. "15/JUN/1960"
    // becomes "15/6/1960"; a month missing from the table stays as written.
    const qsizetype monthEnd = second >= 0 ? second : result.size();
    const QString month = result.mid(first + 1, monthEnd - first - 1);
    const QStringList &months = monthAbbreviations();
    for (qsizetype i = 0; i < months.size(); ++i) {
        if (months.at(i).compare(month, Qt::CaseInsensitive) == 0) {
            result.replace(first + 1, month.size(), QString::number(i + 1));
            break;
        }
    }
    return result;
}

QString dateToGedcom(const QDate &date)
{
    // The month of an invalid date is 0, which would index the table at -1 below.
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ')
           + monthAbbreviations().at(date.month() - 1) + QLatin1Char(' ')
           + QString::number(date.year());
}

QString dateToGedcom(double date)
{
    return dateToGedcom(dateTimeToQDate(date));
}

QString rezuzDateToGedcom(const TRezuzDate &date)
{
    const TDateCertainties certainty = date.certainty();
    // A date cleared or refused by the parser holds day 0 with no marks: no date to write,
    // not 30 December 1899.
    if (certainty == TDateCertainties{dcNoDate} || date.isNull())
        return {};
    const QDate value = date.toQDate();
    if (!value.isValid())
        return {};
    QString result = QString::number(value.year());
    // The text grows from the year towards the front, so the month must go in before the day. With
    // only the day unknown the result is like "Jun 1960".
    if (!certainty.contains(dcNoMonth))
        result.prepend(monthAbbreviations().at(value.month() - 1) + QLatin1Char(' '));
    if (!certainty.contains(dcNoDay))
        result.prepend(QString::number(value.day()) + QLatin1Char(' '));
    return result;
}

QString sexToText(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("Male");
    case female:
        return QStringLiteral("Female");
    case sexUnknown:
        return QStringLiteral("Unknown");
    case sexAmbiguous:
        return QStringLiteral("sex ambiguous");
    }
    return {};
}

eSexes textToSex(const QString &text)
{
    if (text.isEmpty())
        return sexUnknown;
    switch (text.at(0).toUpper().unicode()) {
    case u'A':
        return sexAmbiguous;
    case u'F':
        return female;
    case u'M':
        return male;
    default:
        return sexUnknown;
    }
}
