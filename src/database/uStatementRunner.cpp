/*
 * Runs one SQL statement as prepare, bind and execute, and gathers its query, error and row count
 * in one result.
 */
#include "database/uStatementRunner.h"

bool bindAndRun(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    return query.exec();
}

TStatementResult
runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    TStatementResult result{QSqlQuery(db), QSqlError(), -1};
    // A failed prepare skips the binding and the run, so lastError() then tells why the prepare
    // failed.
    if (result.query.prepare(sql) && bindAndRun(result.query, values))
        result.rowsAffected = result.query.numRowsAffected();
    else
        result.error = result.query.lastError();
    return result;
}
