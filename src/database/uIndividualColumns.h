#pragma once

#include "database/uDatabaseSchema.h"
#include "foundation/uEnumerations.h"
#include "model/uSymbols.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TPedigreeDBSource;
class TRezuzDate;

/**
 * The binding of an individual to its row of `Individuals`: one entry per column, with the
 * field-set members that update it, the value the program writes and the setter that reads it
 * back. The load, the insert and the field-set update are loops over this one table; the schema
 * description says from which database version each column exists.
 */

/** How the field-set update puts a column's value into its statement. */
enum class eUpdateForm {
    ufNumber,    // written into the statement as it stands
    ufFlag,      // "-1" or "0", written in
    ufText,      // bound; an empty text is written as ''
    ufTextOrNull // bound; an empty text is written as NULL
};

/** Adds "column=value" to the UPDATE the source is building, in the form given. */
void addUpdateValue(TPedigreeDBSource &source,
                    const QString &column,
                    const QString &value,
                    eUpdateForm form);

/** What the written values depend on beside the individual itself. */
struct TIndividualValues
{
    /** Dates go in the database's order. */
    const TPedigreeDBSource &source;
    /** The outside database whose id OtherDatabaseID keeps. */
    TDBs otherDatabase = ExternalDB;
    /**
     * A new row: Age keeps the "no age" code where the update writes NULL, and the proband
     * status goes in only when `keepsProband`.
     */
    bool newRow = false;
    bool keepsProband = true;
    /** The new row's key and its family (new rows only). */
    int individualKey = -1;
    int pedigreeID = -1;
};

/** What reading a stored row depends on beside the row itself. */
struct TIndividualReading
{
    /** The order the database keeps partial dates in. */
    eDateTypes dateOrder = dtStandard;
    /** The outside database whose id OtherDatabaseID keeps. */
    TDBs otherDatabase = PedigreeDB;
    /** The health-number format of a row that names none. */
    eHealthNumFormats defaultHealthNumFormat = hnfNone;
};

struct TIndividualColumn
{
    /** The field-set members whose update writes the column; none: only a new row has it. */
    setSymInfo members;
    /** The column as the schema names it. */
    const char *column;
    /** The value the program keeps in it. */
    eColumnType type;
    eUpdateForm form;
    /** The stored text of the individual's value. */
    QString (*get)(const TSymbol &ind, const TIndividualValues &values);
    /** Takes the stored value into the individual; null for a column the load leaves unread. */
    void (*set)(TSymbol &ind, const QVariant &value, const TIndividualReading &reading);
    /** Read before the other columns: a later setter depends on it. */
    bool readFirst = false;
    /** The spelling the insert and the update have always used (column names ignore case). */
    const char *insertName = nullptr;
    const char *updateName = nullptr;
    /** The schema's column, which dates it (never null once the table is built). */
    const TColumnDef *schema = nullptr;

    /** Whether the column exists in a database of that version (empty: the oldest). */
    bool existsAt(const QString &version) const;
    QString insertColumn() const;
    QString updateColumn() const;
};

/** Every column of `Individuals`, in the order the insert writes them. */
const std::vector<TIndividualColumn> &individualColumns();

/** The columns the field-set update writes for one member, in table order. */
const std::vector<const TIndividualColumn *> &individualColumnsOf(eSymInfo member);

/**
 * Cuts an individual ID longer than its column to the column's width, and says so in
 * `warnings` ("Truncated IndividualID for " + the general ID).
 */
void truncateIndividualID(TSymbol &ind, QStringList &warnings);

/**
 * A date as the database stores it, in the database's order, in a form that storedPartialDate
 * reads back to the same value and certainty. A date that lacks its day or month is not always
 * written as it is shown: "6/1960" in month-first order would read as the year 6, and
 * "1960/6/" in year-first order as a day of 0; the month-first order stores such a date year
 * first ("1960/6"), the year-first order in its compact form ("196006", "1960{__?}"). Parts
 * are parted by "/" whatever the workstation's separator.
 */
QString storedDateText(const TRezuzDate &date, eDateTypes order);
/** A partial date stored in the database's order, shown in the workstation's order again. */
std::unique_ptr<TRezuzDate> storedPartialDate(const QString &text, eDateTypes order);
