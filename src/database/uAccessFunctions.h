#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

/**
 * The Access side of the embedded SQLite databases: the Access functions the
 * program's statements use, registered on the connection's SQLite handle, and
 * the Access "#...#" date literals rewritten to the text form dates are stored in.
 *
 * Dates and date-times are text "yyyy-MM-dd HH:mm:ss" (a date alone at midnight).
 */
namespace accessSql {

/** The busy timeout of every embedded connection, in milliseconds. */
constexpr int kBusyTimeoutMs = 5000;

/**
 * Registers CLng, IsNumeric, DateSerial, IIf, Now, Mid, Left and Right on an
 * open SQLite connection. False when the connection is not an open SQLite one.
 */
bool registerAccessFunctions(const QSqlDatabase &db);

/**
 * Makes an open SQLite connection ready for several readers beside one writer:
 * the Access functions, write-ahead logging (where the file allows it) and the
 * busy timeout. False when the functions could not be registered.
 */
bool prepareEmbeddedConnection(const QSqlDatabase &db);

/**
 * Whether a transaction is open on an open SQLite connection, as its handle tells (it has left
 * autocommit mode); nothing when the connection is not an open SQLite one.
 */
std::optional<bool> embeddedTransactionOpen(const QSqlDatabase &db);

/**
 * Makes a statement in the Access dialect ready for SQLite, outside quoted text
 * ('...', "..." and [...]): every "#...#" date literal becomes its quoted text
 * form (a "#...#" that is no date stays as written), and calls of Left and
 * Right, which are keywords in SQLite, name the functions in quotes.
 */
QString rewriteAccessSql(const QString &sql);

/** An Access date literal's text (month/day/year, or year-month-day, optional time). */
std::optional<QDateTime> parseAccessDateLiteral(const QString &text);

/** The stored text of a date-time. */
QString dateTimeText(const QDateTime &value);

// The functions themselves, on Qt values; a null QVariant is SQL NULL.
// Each answers nothing (an error) where Access raises one.

/** CLng: the number rounded half to even; nothing for text that is no number or out of range. */
std::optional<QVariant> accessCLng(const QVariant &value);
/** IsNumeric: -1 (True) or 0; NULL and empty text are not numeric. */
int accessIsNumeric(const QVariant &value);
/** DateSerial: months and days outside their ranges carry into the next or previous ones. */
std::optional<QVariant>
accessDateSerial(const QVariant &year, const QVariant &month, const QVariant &day);
/** Whether an Access condition holds: non-zero numbers and "True"; NULL is false. */
bool accessCondition(const QVariant &value);
/** Mid with a start from 1 and an optional length; nothing for a start below 1 or a negative
 * length. */
std::optional<QVariant>
accessMid(const QVariant &text, const QVariant &start, const QVariant &length);
/** Left and Right; nothing for a negative length. */
std::optional<QVariant> accessLeft(const QVariant &text, const QVariant &length);
std::optional<QVariant> accessRight(const QVariant &text, const QVariant &length);

} // namespace accessSql
