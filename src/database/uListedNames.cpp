/*
 * Finds the row of a name list that stands for a given name, in two passes: a query bound to the
 * exact name first, then a walk over the whole list comparing name keys. Both passes read through
 * readRows, which turns a failed statement into a TDatabaseError after leaving its error on the
 * connection. findListedNameOrTell relies on that stored error for its report.
 */
#include "database/uListedNames.h"

#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uDBErrors.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

/** The rows the statement reads, (id, name) in order of id. */
TStatementResult readRows(TDataConnection &connection,
                          const TNameList &list,
                          const QString &where,
                          const QVariantList &values)
{
    // Table and column names are spliced into the text, while the searched name travels as a bound
    // value. The order by id makes the first match the one with the lowest id.
    TStatementResult result = connection.run(QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %1;")
                                                 .arg(QLatin1String(list.idColumn),
                                                      QLatin1String(list.nameColumn),
                                                      QLatin1String(list.table),
                                                      where),
                                             values,
                                             eStatementUse::suForwardOnly);
    if (!result.ok()) {
        connection.connection().setLastError(result.error);
        throw TDatabaseError("The list " + std::string(list.table) + " could not be read.");
    }
    return result;
}

} // namespace

std::optional<TListedName>
findListedName(TDataConnection &connection, const TNameList &list, const QString &name)
{
    // The row of that very spelling is found by the column's index; the engine's "=" may also
    // answer other spellings, which are passed over.
    {
        // The block ends this forward-only result before the second statement runs on the same
        // connection.
        TStatementResult same =
            readRows(connection,
                     list,
                     QStringLiteral(" WHERE %1 = :param0").arg(QLatin1String(list.nameColumn)),
                     {name});
        while (same.query.next())
            if (same.query.value(1).toString() == name)
                return TListedName{same.query.value(0).toInt(), name};
    }
    const QString key = TSqlDialect::nameKey(name);
    TStatementResult all = readRows(connection, list, QString(), {});
    // If the list holds 4 "Asthma" and 9 "ASTHMA", a search for "asthma" finds no exact row and
    // answers id 4 with the listed spelling "Asthma", not the one asked for.
    while (all.query.next()) {
        const QString listed = all.query.value(1).toString();
        if (TSqlDialect::nameKey(listed) == key)
            return TListedName{all.query.value(0).toInt(), listed};
    }
    return std::nullopt;
}

std::optional<TListedName>
findListedNameOrTell(TDataConnection &connection, const TNameList &list, const QString &name)
{
    try {
        return findListedName(connection, list, name);
    } catch (const TDatabaseError &) {
        showDBErrors(connection.connection());
        throw;
    }
}
