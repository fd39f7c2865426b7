#pragma once

#include "foundation/uEnumerations.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QSqlQuery;
class TRezuzDate;

/**
 * Builds one INSERT statement from field names and values. A value is either bound as a
 * parameter (":param0", ":param1", ... in the order added) or written into the statement; a value
 * written in must be a number or one quoted SQL literal, and anything else makes InsertCommand
 * refuse the statement. Callers call resetStrings before each statement.
 */
class TDBCommand
{
public:
    TDBCommand() = default;

    /** Empties the field text, the value text and the parameters. */
    void resetStrings();
    /**
     * Adds one field. An empty value adds nothing. With `quoted` the value is bound as the next
     * parameter; without it the value is written into the statement as given.
     * `excludeQuotes` is kept for the callers but removes nothing: values are bound, so an
     * apostrophe someone typed is stored as typed.
     */
    void addStrings(const QString &FieldName,
                    const QString &FieldValue,
                    bool quoted,
                    bool excludeQuotes);
    /**
     * Prepares `command` as "INSERT INTO table (fields) VALUES (values);" and binds the parameters
     * as text, then empties the parameters (the field and value texts stay). Returns false, with
     * errorString(), and leaves `command` cleared when a name is not a plain identifier or a
     * written-in value is neither a number nor one quoted literal, or when preparing fails.
     */
    [[nodiscard]] bool InsertCommand(const QString &tableName, QSqlQuery &command);

    QString errorString() const { return fErrorString; }
    QString fieldStr() const { return fFieldStr; }
    QString valueStr() const { return fValueStr; }
    QStringList parameters() const { return fParameters; }

private:
    QString fFieldStr;
    QString fValueStr;
    QStringList fParameters;
    // Names and written-in values that may not go into a statement, kept until resetStrings.
    QStringList fRefused;
    QString fErrorString;
};

/** The INSERT builder every writer of new rows shares. */
TDBCommand &dbCommand();

/** True for a plain or bracketed SQL identifier, optionally qualified once ("a.b"). */
bool isSqlIdentifier(const QString &name);
/** True for a number, or one quoted literal whose inner apostrophes are doubled. */
bool isSqlInlineValue(const QString &value);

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
