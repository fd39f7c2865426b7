#pragma once

#include <QDateTime>
#include <QString>

/**
 * Formats a date and time by a format in the letters the stored options use (the same letters
 * and rules as the settings and the administration form show, for example "yyyymmddHHmmss"):
 *
 * - "yy" (or "y") the year's last two digits, three or more "y" the whole year;
 * - "m" the month, "mm" with two digits, "mmm" "Jan".."Dec", "mmmm" the full name; "m" or "mm"
 *   right after an hour ("h" or "hh", with only non-letters between) is the minute instead;
 * - "d", "dd" the day, "ddd" "Mon".."Sun", "dddd" the full day name;
 * - "h", "hh" the hour (0-23); "n", "nn" the minute; "s", "ss" the second; "z" the milliseconds,
 *   "zzz" with three digits;
 * - "/" the process-wide date separator, ":" a colon;
 * - text inside double or single quotes is copied without the quotes;
 * - letters are matched in either case; every other character is copied as it is.
 */
QString formatDateTime(const QString &format, const QDateTime &dateTime);
