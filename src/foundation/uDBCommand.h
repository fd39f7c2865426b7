#pragma once

#include "foundation/uEnumerations.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TRezuzDate;

/** One decoded GEDCOM line. */
class TGedRecord
{
public:
    TGedRecord() = default;

    /**
     * Decodes a line: level, optional cross-reference, tag, value; a "CONT" line keeps the tag of
     * the line it continues and counts `lineNum` up. A line without a blank, with a level that is
     * not a number, or with "@" and no second "@" gives false and changes nothing.
     */
    bool decode(const QString &line);

    int level = 0;
    QString tag;
    bool continuationLine = false;
    int lineNum = 0;
    QString value;
    QString xRef;
};

/** The text without its first and last character; empty when shorter than two. */
QString stripEnds(const QString &text);
/**
 * A GEDCOM date ("15 JUN 1960", "JUN 1960", "1960") as day, month number and year joined by the
 * process-wide date separator ("15/6/1960"); a text beginning with "?" gives an empty text.
 */
QString gedcomDateToText(const QString &text);
/** "15 Jun 1960": day and year without leading zeros. */
QString dateToGedcom(const QDate &date);
/** As above for a date-time value (days since 30 December 1899). */
QString dateToGedcom(double date);
/** The known parts of a partial date, as dateToGedcom; empty for a date never set or empty. */
QString rezuzDateToGedcom(const TRezuzDate &date);
/** "Male", "Female", "Unknown", "sex ambiguous"; empty for other values. */
QString sexToText(eSexes sex);
/** By the first letter in any case: A ambiguous, F female, M male, anything else unknown. */
eSexes textToSex(const QString &text);
