/*
 * Indexes a query's columns by name so that repeated lookups take a binary search. Initialize
 * reads the names from the query's record and sorts them, FindField searches that order, and
 * FieldByName turns a miss into an exception. Sorting and searching both go through CompareText
 * and must keep doing so, because the search relies on the order the sort made. A field holds only
 * a pointer to the query and a column number, so its value comes from whatever row the query is
 * on.
 */
#include "uFieldList.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

} // namespace

TListedField::TListedField(const QSqlQuery &query, int index, const QString &name)
    : fQuery(&query)
    , fIndex(index)
    , fName(name)
{}

QVariant TListedField::value() const
{
    return fQuery->value(fIndex);
}

bool TListedField::isNull() const
{
    return fQuery->isNull(fIndex);
}

TFieldList::TFieldList(const QSqlQuery &dataset)
{
    Initialize(dataset);
}

int TFieldList::CompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldAscii(a.at(i).unicode());
        const char16_t y = foldAscii(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A text that is the beginning of the other sorts first: "ID" comes before "id_2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void TFieldList::Initialize(const QSqlQuery &dataset)
{
    FDataset = &dataset;
    // This destroys the earlier fields, so pointers and references handed out before the call no
    // longer hold.
    InternalList.clear();
    const QSqlRecord record = dataset.record();
    InternalList.reserve(size_t(record.count()));
    for (int i = 0; i < record.count(); ++i)
        InternalList.push_back(std::make_unique<TListedField>(dataset, i, record.fieldName(i)));
    // Stable, so the first of two columns with one name stays in front.
    std::stable_sort(InternalList.begin(), InternalList.end(), [](const auto &x, const auto &y) {
        return CompareText(x->name(), y->name()) < 0;
    });
}

const TListedField *TFieldList::FindField(const QString &name) const
{
    const auto found = std::lower_bound(
        InternalList.begin(), InternalList.end(), name, [](const auto &field, const QString &key) {
            return CompareText(field->name(), key) < 0;
        });
    // lower_bound gives the first name not below the wanted one, which may be a different, later
    // name.
    if (found == InternalList.end() || CompareText((*found)->name(), name) != 0)
        return nullptr;
    return found->get();
}

const TListedField &TFieldList::FieldByName(const QString &name) const
{
    const TListedField *field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name).toStdString());
    return *field;
}

std::shared_ptr<iFieldList> createFieldList(const QSqlQuery &dataset)
{
    return std::make_shared<TFieldList>(dataset);
}
