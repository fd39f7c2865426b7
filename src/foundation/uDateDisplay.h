#pragma once

#include "foundation/uRezuzDate.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QLocale;

// ---- How dates are shown ----
//
// Dates show in the workstation's short date format. A format that parts a date by no "-", "."
// or "/" (the C locale's "d MMM yyyy" of a fresh machine or a service account) would show
// partial dates as digits run together ("19780312"): such a workstation shows, and reads what
// it shows, as ISO 8601 instead ("1978-03-12", "1978-03", "1978"). Only the showing changes:
// what is stored keeps the database's own order, and the digit rules stay the locale's.

/** The settings of a short date format and separator, the digit rules taken from the format. */
TDateFormatSettings dateFormatSettingsFrom(const QString &format, QChar separator);

/**
 * The settings a workstation's locale gives the program at its start: its short date format,
 * or "YYYY-MM-DD" with "-" (and the locale's own digit rules) when that format has no separator.
 */
TDateFormatSettings workstationDateFormat(const QLocale &locale);

/**
 * Dates are shown as ISO 8601: the format in force is "YYYY-MM-DD" with "-". Setting a date's
 * order for storing rewrites the format and ends it until the settings are put back.
 */
bool showsIsoDates();

/** A date shown alone in a grid or a list ("1978-03-12" while ISO 8601 is shown). */
QString shownDateText(const QDate &date);
/** A date and time shown ("2026-12-14 09:05" while ISO 8601 is shown). */
QString shownDateTimeText(const QDateTime &dateTime);
/** The Qt display pattern of a date picker. */
QString shownDatePattern();

/**
 * The order dates are typed in, the order they are shown in, as the words beside a date box
 * ("dd/mm/yyyy", "mm/dd/yyyy", "yyyy-mm-dd"); dates typed year first (ISO 8601) are read as well.
 */
QString typedDateOrder();
