#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

/**
 * The external disease list held in memory: named fields and rows of values, the first field the
 * disease's name and the others its codes (a null value: no code of that kind). A filter on the
 * name narrows the rows the list gives until it is cleared.
 */
class TExtDiseaseList
{
public:
    /** Replaces the list; each row holds one value per field, missing ones counting as null. */
    void setData(const QStringList &fieldNames, const QList<QVariantList> &rows);
    void clear();

    QStringList fieldNames() const { return fFieldNames; }
    int fieldCount() const { return int(fFieldNames.size()); }
    /** The number of rows the filter lets through (all of them without a filter). */
    int recordCount() const;
    /** The field's value in the row the filter lets through at `record`; null outside. */
    QVariant value(int record, int field) const;

    /** Lets through only the rows whose first field contains `text`, regardless of case. */
    void setFilter(const QString &text);
    /** Lets every row through again. */
    void clearFilter();
    bool isFiltered() const { return fFiltered; }

private:
    QStringList fFieldNames;
    QList<QVariantList> fRows;
    /** The rows the filter lets through, by their place in fRows. */
    QList<int> fShown;
    bool fFiltered = false;
};
