#pragma once

#include <QDate>
#include <QString>

// How a test result reads wherever it is shown: the drawing, the print, the pop-up, the data
// form and the test results report say the same word for the same stored result.

/**
 * The first day a test or its result can be dated. Earlier stores and files wrote day 0
 * (30 December 1899) for a date not given, and a day or so beside it where a time zone moved
 * it; no genetic test is that old, so every earlier day reads as none, in every place.
 */
QDate firstTestDay();
/** Whether a stored date is a date given: valid and not before `firstTestDay`. */
bool isTestDate(const QDate &date);
/**
 * The same for a date-time value (days since 30 December 1899); 0, NaN and every day before
 * `firstTestDay` are none.
 */
bool isTestDate(double dateTime);
/**
 * What a yes/no result reads: "+ve" for exactly 1, whether received or not; anything else
 * (no value included) "awaited" while no result has been received, and "-ve" once it has.
 */
QString yesNoResultText(double value, bool received);
/** The three words of a yes/no result, for the statements that spell them in SQL. */
QString positiveResultText();
QString negativeResultText();
QString awaitedResultText();
