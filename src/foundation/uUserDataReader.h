#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>

class TPedigree;

/** One user table whose fields may be written beside the symbols. */
struct TUserTable
{
    QString name;
    /**
     * The fields that may be chosen, in table order: the position among all the table's fields
     * (counted from 0; only 2 and higher) and the name.
     */
    QList<std::pair<int, QString>> fields;
};

/** The chosen field positions of one user table, in ascending order. */
using TUserFieldSet = std::set<int>;

/**
 * How the settings object reaches the installation's own tables in the user database. The
 * settings live below the database layer, so the layer puts its reader in place while the
 * library is open (TScopedInstance<IUserDataReader>); without one the settings find no tables
 * and read no values.
 */
class IUserDataReader
{
public:
    virtual ~IUserDataReader() = default;
    /**
     * The user tables offered beside the symbols, in the database's order (at most
     * kMaxUserTables). Tries the user database once per library load; empty when it cannot be
     * opened (the user has been told) or holds no such table.
     */
    virtual QList<TUserTable> findUserTables() = 0;
    /**
     * The display lines of the family `PedID`'s individuals from each table with chosen
     * positions: one list per individual with lines, entry 0 its "AccessionNo" as text. Marks the
     * pedigree's symbols by the user-symbol rules. Failures are reported and skipped.
     */
    virtual QList<QStringList> readUserData(
        int PedID, TPedigree &pedigree, const QList<std::pair<QString, TUserFieldSet>> &chosen) = 0;

    static constexpr int kMaxUserTables = 12;
};
