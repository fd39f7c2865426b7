#pragma once

#include "foundation/uEnumerations.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// ---- The process-wide date format ----
//
// One short date format (pattern letters "D", "M" and "Y", as in "DD/MM/YYYY") and one date
// separator for the whole process. Partial dates read their order from it, and setting a
// date's locale rewrites it, so whoever changes it for a while saves it first: use
// TDateFormatGuard.

/** The process-wide date settings, saved and restored as one value. */
struct TDateFormatSettings
{
    QString shortDateFormat;
    QChar dateSeparator;
    // Taken from the format the settings were started with, not from later rewrites:
    // a day or month written with two digits when that format had "DD" or "MM".
    bool twoDigitDay = false;
    bool twoDigitMonth = false;
};

/** The short date format text in force (pattern letters "D", "M", "Y"). */
QString shortDateFormat();
/** Rewrites the format text alone (the separator and the digit rules stay). */
void setShortDateFormat(const QString &format);
QChar dateSeparator();
void setDateSeparator(QChar separator);

/** Starts the settings afresh from a format, as the program's start does (digit rules included). */
void startDateFormat(const QString &format, QChar separator);
/** The whole settings in force. */
TDateFormatSettings dateFormatSettings();
void setDateFormatSettings(const TDateFormatSettings &settings);

/**
 * A Qt date pattern ("dd/MM/yyyy", "M/d/yy", "yyyy-MM-dd") in the pattern letters used here
 * ("DD/MM/YYYY", "M/D/YY", "YYYY-MM-DD"); quoted literal text is kept without its quotes.
 */
QString dateFormatFromQtPattern(const QString &qtPattern);
/** The separator of a Qt date pattern: its first character that is not a pattern letter, else "/".
 */
QChar dateSeparatorFromQtPattern(const QString &qtPattern);

/** The order of a date's parts that a short date format describes. */
eDateTypes dateTypeOfFormat(const QString &format);
/** The order of the format in force. */
eDateTypes processDateType();

/** Saves the process-wide date settings and puts them back when it goes. */
class TDateFormatGuard
{
public:
    TDateFormatGuard();
    /** Saves the settings, then starts them from the given format and separator. */
    TDateFormatGuard(const QString &format, QChar separator);
    ~TDateFormatGuard();
    TDateFormatGuard(const TDateFormatGuard &) = delete;
    TDateFormatGuard &operator=(const TDateFormatGuard &) = delete;

private:
    TDateFormatSettings fSaved;
};

/** Two-digit years: 20yy when that is not after the current year, else 19yy. */
int fullYearOfTwoDigits(int twoDigits);

/**
 * The calendar date of day, month and year texts (digits only, years 1 to 9999, the range
 * date-time values were made for); an invalid QDate when they do not make one.
 */
QDate dateFromPartTexts(const QString &day, const QString &month, const QString &year);

// ---- Date-time values ----
//
// A date-time is a count of days since 30 December 1899, its fraction the time of day
// (also for days before that date, whose time still counts forwards from midnight).

QDate dateTimeToQDate(double value);
QDateTime dateTimeToQDateTime(double value);
double qDateToDateTime(const QDate &date);
double qDateTimeToDateTime(const QDateTime &dateTime);

/**
 * A date that may be known only in part: a day, month or year uncertain, a day or month
 * missing. Parsing never throws: a failed check sets error() and errorString().
 */
class TRezuzDate
{
public:
    TRezuzDate();

    /** Copies value, certainty, error state, AllowFutureDates and isNull; not the locale. */
    void Assign(const TRezuzDate &other);

    double AsDateTime() const { return fDate; }
    /** An exact date: the certainty is emptied and the date is no longer null. */
    void setAsDateTime(double value);
    void setAsDateTime(const QDate &date) { setAsDateTime(qDateToDateTime(date)); }
    void setAsDateTime(const QDateTime &dateTime) { setAsDateTime(qDateTimeToDateTime(dateTime)); }
    QDate toQDate() const { return dateTimeToQDate(fDate); }
    QDateTime toQDateTime() const { return dateTimeToQDateTime(fDate); }

    /** The date as text in this date's own order, "?" after uncertain parts; empty for no date. */
    QString AsString() const;
    /** Parses a typed or stored date text. */
    void setAsString(const QString &text);

    /** The year as text, "?" after it when uncertain. */
    QString AsYear() const;

    /** The order of the process-wide date format (not this date's own). */
    eDateTypes locale() const;
    /** Rewrites the process-wide date format to this order, then takes it as this date's own. */
    void setLocale(eDateTypes value);

    TDateCertainties certainty() const { return fCertainty; }
    void setCertainty(TDateCertainties value) { fCertainty = value; }
    bool error() const { return fError; }
    QString errorString() const { return fErrorString; }
    bool AllowFutureDates() const { return fAllowFutureDates; }
    void setAllowFutureDates(bool value) { fAllowFutureDates = value; }
    bool isNull() const { return fNoEntry; }
    void setIsNull(bool value) { fNoEntry = value; }

    /** Tells the user what is wrong with the last text parsed; `source` names the date. */
    void showErrorMessage(const QString &source) const;

private:
    void fail(const QString &text);
    void makeEmpty();

    double fDate = 0;
    TDateCertainties fCertainty;
    bool fError = false;
    QString fErrorString;
    bool fAllowFutureDates = false;
    bool fNoEntry = true;
    eDateTypes fLocale = dtUK;
};
