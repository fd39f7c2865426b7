#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

/**
 * What running one statement answered: the query, before its first row, or the error that
 * stopped it.
 */
struct TStatementResult
{
    QSqlQuery query;
    QSqlError error;
    /** The rows the statement changed; -1 when that is not known. */
    int rowsAffected = -1;

    bool ok() const { return error.type() == QSqlError::NoError; }
    explicit operator bool() const { return ok(); }
};

/** How a data connection's run keeps a statement. */
enum class eStatementUse {
    suOnce,        // prepared for this run; its rows can be read in any order
    suForwardOnly, // prepared for this run; its rows are read once, first to last
    suKept         // prepared once per opening and kept by its text for the next run; no rows
};

/** Binds the values in order to a prepared query and runs it; false with the query's error. */
bool bindAndRun(QSqlQuery &query, const QVariantList &values);

/**
 * Runs one statement on a database that no data connection holds (one being made, or a second
 * connection that only reads): prepares it as written, binds the values in order and runs it.
 * The statement recorder does not see it.
 */
TStatementResult
runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
