/*
 * Holds the list's rows unchanged and, while a filter is on, reaches them through a list of row
 * places.
 */
#include "database/uExtDiseaseList.h"

void TExtDiseaseList::setData(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    fFieldNames = fieldNames;
    fRows = rows;
    // The places kept by a filter belong to the old rows.
    clearFilter();
}

void TExtDiseaseList::clear()
{
    setData({}, {});
}

int TExtDiseaseList::recordCount() const
{
    return fFiltered ? int(fShown.size()) : int(fRows.size());
}

QVariant TExtDiseaseList::value(int record, int field) const
{
    if (record < 0 || record >= recordCount())
        return {};
    // With places 1 and 4 shown, record 1 is row 4.
    const QVariantList &row = fRows.at(fFiltered ? fShown.at(record) : record);
    return field >= 0 && field < row.size() ? row.at(field) : QVariant();
}

void TExtDiseaseList::setFilter(const QString &text)
{
    fShown.clear();
    for (int i = 0; i < fRows.size(); ++i) {
        const QVariant name = fRows.at(i).value(0);
        // A null name matches no filter, not even an empty one.
        if (!name.isNull() && name.toString().contains(text, Qt::CaseInsensitive))
            fShown << i;
    }
    fFiltered = true;
}

void TExtDiseaseList::clearFilter()
{
    fShown.clear();
    fFiltered = false;
}
