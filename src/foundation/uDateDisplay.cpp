/*
 * Turns a locale's short date pattern into the program's date settings, and builds the texts, the
 * picker pattern and the typing hint that go with the settings in force. workstationDateFormat
 * only returns settings; the display functions read the current separator and format afresh at
 * each call, so they follow a later change. They ask showsIsoDates first and otherwise use the
 * default QLocale.
 */
#include "foundation/uDateDisplay.h"

#include <QLocale>

namespace {

const QString kIsoFormat = QStringLiteral("YYYY-MM-DD");
const QChar kIsoSeparator = QLatin1Char('-');

} // namespace

TDateFormatSettings dateFormatSettingsFrom(const QString &format, QChar separator)
{
    const QString upper = format.toUpper();
    TDateFormatSettings settings;
    settings.shortDateFormat = format;
    settings.dateSeparator = separator;
    // A containment test on the upper-cased format, so longer runs count too: "MMM" also sets
    // twoDigitMonth.
    settings.twoDigitDay = upper.contains(QLatin1String("DD"));
    settings.twoDigitMonth = upper.contains(QLatin1String("MM"));
    return settings;
}

TDateFormatSettings workstationDateFormat(const QLocale &locale)
{
    const QString qtPattern = locale.dateFormat(QLocale::ShortFormat);
    const QString format = dateFormatFromQtPattern(qtPattern);
    TDateFormatSettings settings =
        dateFormatSettingsFrom(format, dateSeparatorFromQtPattern(qtPattern));
    // Only the format and separator are replaced. The digit flags were taken from the locale's own
    // format above, so a single-letter day keeps twoDigitDay false although "YYYY-MM-DD" holds
    // "DD".
    if (dateTypeOfFormat(format) == dtStandard) {
        settings.shortDateFormat = kIsoFormat;
        settings.dateSeparator = kIsoSeparator;
    }
    return settings;
}

bool showsIsoDates()
{
    // The comparison is case-sensitive and needs both values to match the constants
    // workstationDateFormat assigns.
    return dateSeparator() == kIsoSeparator && shortDateFormat() == kIsoFormat;
}

QString shownDateText(const QDate &date)
{
    return showsIsoDates() ? date.toString(Qt::ISODate)
                           : QLocale().toString(date, QLocale::ShortFormat);
}

QString shownDateTimeText(const QDateTime &dateTime)
{
    return showsIsoDates() ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                           : QLocale().toString(dateTime, QLocale::ShortFormat);
}

QString shownDatePattern()
{
    return showsIsoDates() ? QStringLiteral("yyyy-MM-dd")
                           : QLocale().dateFormat(QLocale::ShortFormat);
}

QString typedDateOrder()
{
    const QString sep = dateSeparator();
    const QString day = QStringLiteral("dd");
    const QString month = QStringLiteral("mm");
    const QString year = QStringLiteral("yyyy");
    // With "/" as separator dtUSA gives "mm/dd/yyyy"; dtStandard leaves the separator out and
    // gives "yyyymmdd". dtUK leaves the switch for the day-first return below, which also serves a
    // value outside the enumeration.
    switch (processDateType()) {
    case dtUSA:
        return month + sep + day + sep + year;
    case dtEuropean:
        return year + sep + month + sep + day;
    case dtStandard:
        return year + month + day;
    case dtUK:
        break;
    }
    return day + sep + month + sep + year;
}
