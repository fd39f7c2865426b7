#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

class QSqlQuery;

/** A failure reported by the database layer to its caller (a missing field, a closed dataset). */
class EDatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * One field of a query, by column: it reads the query's current row, so it
 * stays valid while the query moves from row to row.
 */
class TListedField
{
public:
    TListedField(const QSqlQuery &query, int index, const QString &name);

    const QString &name() const { return fName; }
    int index() const { return fIndex; }
    /** The field's value in the query's current row. */
    QVariant value() const;
    bool isNull() const;

private:
    const QSqlQuery *fQuery;
    int fIndex;
    QString fName;
};

/** A name index over a query's fields. */
class iFieldList
{
public:
    virtual ~iFieldList() = default;
    /** Lists the query's fields afresh (after it was executed again with other columns). */
    virtual void Initialize(const QSqlQuery &dataset) = 0;
    /** The field of that name, without regard to case; null when there is none. */
    virtual const TListedField *FindField(const QString &name) const = 0;
    /** Like FindField; a missing field throws EDatabaseError "Field '<name>' not found". */
    virtual const TListedField &FieldByName(const QString &name) const = 0;
};

/**
 * The fields of a query sorted by name (case folded for ASCII letters only,
 * then by character code) and found by binary search: a reader that looks up
 * the same dozens of fields on every row saves the query's linear search.
 * The query must outlive the list. Where two columns share a name, the first
 * column answers.
 */
class TFieldList final : public iFieldList
{
public:
    explicit TFieldList(const QSqlQuery &dataset);

    void Initialize(const QSqlQuery &dataset) override;
    const TListedField *FindField(const QString &name) const override;
    const TListedField &FieldByName(const QString &name) const override;

    /** <0, 0, >0 as a and b compare with ASCII letters case folded. */
    static int CompareText(const QString &a, const QString &b);

private:
    const QSqlQuery *FDataset = nullptr;
    std::vector<std::unique_ptr<TListedField>> InternalList; // sorted by CompareText
};

/** A field list over the query, shared by the code that reads it. */
std::shared_ptr<iFieldList> createFieldList(const QSqlQuery &dataset);
