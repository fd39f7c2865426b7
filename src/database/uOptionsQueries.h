#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QObject;
class QSqlTableModel;

// What the settings dialog reads from the pedigree database: the administrator's log-in memo
// and the users' table. Failures are reported through the database error report.

/**
 * The log-in memo: "Settings" of the first `DatabaseInformation` row as Windows-1252 bytes
 * (empty when there is no row or the value is empty). Nothing when the pedigree database is not
 * connected or the statement fails (reported).
 */
std::optional<QByteArray> readLoginMemo();

/**
 * The users' table of the pedigree database in a model sorted by UserID, whose edits are posted
 * when the current row changes; while a check-point is open, a post is refused and told as the
 * connection refuses any write beside it. Null when the pedigree database is not connected or
 * the table cannot be read (reported); the model is owned by `parent`.
 */
QSqlTableModel *openUsersModel(QObject *parent);
