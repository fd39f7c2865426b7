#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TDataConnection;

/**
 * The mappings an import keeps of the names it met in files: table `DataLookUp` of the pedigree
 * database, one row per imported text (`InputValue`) with the reference row it stands for
 * (`ValueID`, `TableValue`) in one reference table (`TableName`: "Ethnicities" or
 * "Manifestations"). So each imported text is asked about once per database.
 *
 * One object serves one table name for one import: its rows are read once, looked up in memory
 * and appended through one bound INSERT each. Database errors are thrown as TDatabaseError.
 */
class TDataLookUp
{
public:
    struct TRow
    {
        QString InputValue;
        int ValueID = -1;
        QString TableValue;
    };

    /** Over the pedigree connection (not owned; it must outlive the object). */
    TDataLookUp(TDataConnection &connection, QString tableName);

    /** Reads the rows of this table name, in place of those read before. */
    void read();
    /**
     * The first row whose imported text equals `inputValue` without regard to case (any
     * letters, not ASCII alone); nullptr when there is none. A text longer than the column
     * keeps is looked up as append stores it.
     */
    const TRow *find(const QString &inputValue) const;
    /**
     * Stores the row at once; later look-ups find it. The imported text and the row's name are
     * cut to the widths their columns keep (cutToColumn); answers the cuts, as "imported name"
     * and "matched name" (cutFinding), none when both fit.
     */
    QStringList append(const QString &inputValue, int valueID, const QString &tableValue);

    const QString &tableName() const { return fTableName; }
    const std::vector<TRow> &rows() const { return fRows; }

private:
    void keep(TRow row);
    /** The key a text is found by: cut as append stores it, and case-folded. */
    QString lookUpKey(const QString &inputValue) const;

    TDataConnection &fConnection;
    QString fTableName;
    /** The characters `InputValue` keeps (keptTextWidth). */
    int fInputWidth;
    std::vector<TRow> fRows;
    /** The key of each imported value (lookUpKey): the index of its first row. */
    QHash<QString, int> fByInput;
};
