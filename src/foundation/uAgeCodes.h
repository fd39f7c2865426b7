#pragma once

#include "foundation/uEnumerations.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class TCanvas;

// An age code: the number in bits 0-7, marks in the bits above. No unit mark means years.
constexpr int kAgeNumberMask = 0xFF;
constexpr int kAgeAbout = 0x400;      // "c42", or the approximately sign
constexpr int kAgeDecade = 0x800;     // "40s"
constexpr int kAgeOrMore = 0x1000;    // "40+"
constexpr int kAgeRangeOf5 = 0x2000;  // "40-45"
constexpr int kAgeRangeOf10 = 0x4000; // "40-50"
constexpr int kAgeMonths = 0x8000;
constexpr int kAgeWeeks = 0x10000;
constexpr int kAgeDays = 0x20000;
constexpr int kAgeHours = 0x40000;
constexpr int kAgeLessThan = 0x80000; // "<1wk"
constexpr int kAgeUnits = kAgeMonths | kAgeWeeks | kAgeDays | kAgeHours;

/** No age, or an age text that cannot be read. */
constexpr int kNoAge = -1;
/** An age text that holds no number. */
constexpr int kAgeWithoutNumber = -2;

/** Answers whether the font a text will be drawn in has a glyph for the character. */
using TGlyphCheck = std::function<bool(char32_t)>;

/**
 * The text of an age code ("41", "c42", "40s", "40+", "40-45", "40-50", "3mths", "<1wk");
 * empty for codes of 0 or below. "About" is the approximately sign when `fontHasGlyph` says the
 * font has it, else "c". Every text written here reads back to the same code.
 */
QString ageToText(int code, const TGlyphCheck &fontHasGlyph = {});
/** As above, asking the font itself for the approximately sign. */
QString ageToText(int code, const QFont &font);
/** As above, for a text drawn on `canvas` in its current font. */
QString ageToText(int code, TCanvas &canvas);

/**
 * The age code of a text: kNoAge for an empty or unreadable text, "-1", or a number above 255;
 * kAgeWithoutNumber for a text without a number.
 */
int textToAgeCode(const QString &text);

/** Whole years of a code: 0 when it counts months, weeks, days or hours; negative codes as they
 * are. */
int ageCodeYears(int code);

/** True for an empty or readable age text; for an unreadable one it tells the user and gives false.
 */
bool checkAgeText(const QString &text);

/** The Roman numeral of a value, with the subtractive pairs; empty for 0 or less. */
QString romanNumeral(int value);

/** "Jan" to "Dec", index 0 being January. */
const QStringList &monthAbbreviations();

/** The current year's last two digits, from the program's clock. */
int currentTwoDigitYear();

/**
 * Checks and completes a typed date in the process-wide date format. Blanks go; a year alone or
 * a month with a year gets its missing day (and month) as "?", with dcDay (and dcMonth) in
 * `certainty`; a two-digit year gets its century. On success `text` becomes that marked form.
 * A bad year or date gives false, with a message unless `silent`; `text` and `certainty` are then
 * left as they were.
 */
bool checkDateText(QString &text, TDateCertainties &certainty, bool silent);

/**
 * The text with the day (dcDay) and the month (dcMonth) replaced by "?", the parts taken in the
 * process-wide order; only a text of three parts is marked.
 */
QString markUncertainDateParts(const QString &text, TDateCertainties certainty);

/** Every "?" becomes "1", so that a marked date can be read as a date. */
QString questionMarksToOnes(QString text);

/**
 * Gives the two digits at `position` (counted from 1) their century: "20" in front when they are
 * not after the current two-digit year, else "19". Nothing changes when they are not two digits.
 */
void expandTwoDigitYear(QString &text, int position);
