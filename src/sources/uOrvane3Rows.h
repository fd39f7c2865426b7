#pragma once

#include "foundation/uEnumerations.h"
#include "sources/uRezuzFind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TRezuzDate;
class TSqlDialect;

/**
 * What the source of the earlier program's version-3 database makes of that database's rows
 * without reaching it: its dates, its annotations, the statements of the user-field table and
 * the find dialog's searches.
 */
namespace orvane3 {

/**
 * A version-3 date text: the year in characters 1 to 4, the month in 5 and 6, the day in 7 and
 * 8. The program writes day "01" when the day is unknown, so such a date keeps its month and
 * year only. False, with the date left alone, for no date: an empty or shorter text, one whose
 * first eight characters are not all digits, the year "0001", or a month or day that no
 * calendar has.
 */
bool readDate(const QString &text, TRezuzDate &date);

/** The longest line of an annotation that is kept; the rest of a line is cut. */
inline constexpr int kAnnotationLineLength = 1059;

/**
 * The rich text of an annotation, as the annotation keeps it (with a terminating zero): the
 * text's lines (at CR LF) as paragraphs in the program's blue, centred; "\", "{" and "}"
 * escaped, and every character beyond 7-bit ASCII written as "\uN?".
 */
QByteArray annotationRtf(const QString &text);

/** One user-defined field of the version-3 database: its name and its format character. */
struct TUserField
{
    int fieldID = 0;
    QString name;
    /** "0" text, "1" floating point, "2" integer, "3" bit, "4" one character. */
    QString format;
};

/**
 * The table of the user database that takes the user-defined fields: its statements for the
 * engine and the fields it holds. A plain name (letters, digits and "_", not starting with a
 * digit) stands as written; any other table or index name is quoted as the engine quotes
 * names. A field name stands in brackets on the embedded engine and in backquotes on a server;
 * a field whose name holds "]" cannot stand in brackets and is refused with its message.
 */
struct TUserFieldTable
{
    QString table;
    /** CREATE TABLE, then the unique index of both keys and one index of each key. */
    QStringList statements;
    /** The fields the table holds, in FieldID order. */
    std::vector<TUserField> fields;
    /** One message for each field refused. */
    QStringList refused;
    /**
     * The INSERT of one row, values bound in order: the individual's and the family's
     * pedigree-database ids, then the fields.
     */
    QString insert;
};
TUserFieldTable userFieldTable(const QString &table,
                               const std::vector<TUserField> &fields,
                               const TSqlDialect &dialect);

/** The table's name: the file name of the database, without folder and extension. */
QString userFieldTableName(const QString &databaseFile);

/**
 * A stored value of a field as its column takes it: a number, a flag (0 or 1), or text. A null
 * value stays null.
 */
QVariant userFieldValue(const TUserField &field, const QVariant &stored);

/** What the find dialog was asked: the boxes as the user left them. */
struct TFindCriteria
{
    QString pedigreeNumber;
    QString surname;
    QString forename;
};

/**
 * A search of the version-3 database: its lines, the last the order, and the values bound. It
 * has the shape of the Rezuz searches, so a title click sorts it as theirs
 * (rezuzSortedStatement).
 */
using TFindStatement = TRezuzFindStatement;

/**
 * The search of the criteria: individuals with their families when a name is given (the
 * number then matched to the family's "PedNo"), else families (the number matched to the
 * family number "UPedID"). Names are matched as prefixes, blanks trimmed; every value bound.
 */
TFindStatement findStatement(const TFindCriteria &criteria);

/** The titles and widths of the first four result columns. */
QList<QPair<QString, int>> findColumns();

} // namespace orvane3
