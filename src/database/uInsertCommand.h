#pragma once

#include "database/uStatementRunner.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class TDataConnection;

/** An INSERT statement and the values bound to its parameters, in order. */
struct TInsertStatement
{
    QString sql;
    QVariantList values;
};

/**
 * Builds one INSERT statement from field names and values. A value is either bound as a
 * parameter (":param0", ":param1", ... in the order added) or written into the statement; a value
 * written in must be a number or one quoted SQL literal without a backslash, and anything else
 * makes the statement refused. Callers call resetStrings before each statement.
 */
class TDBCommand
{
public:
    TDBCommand() = default;

    /** Empties the field text, the value text and the parameters. */
    void resetStrings();
    /**
     * Adds one field. An empty value adds nothing. With `quoted` the value is bound as the next
     * parameter; without it the value is written into the statement as given.
     * `excludeQuotes` is kept for the callers but removes nothing: values are bound, so an
     * apostrophe someone typed is stored as typed.
     */
    void addStrings(const QString &FieldName,
                    const QString &FieldValue,
                    bool quoted,
                    bool excludeQuotes);
    /**
     * "INSERT INTO table (fields) VALUES (values);" with the parameters as text, then empties the
     * parameters (the field and value texts stay). Nothing, with errorString(), when a name is not
     * a plain identifier or a written-in value is neither a number nor one quoted literal.
     */
    std::optional<TInsertStatement> statement(const QString &tableName);
    /**
     * Runs the statement on the connection through its one runner. A refused statement runs
     * nothing: its error is answered and kept on the connection for the error report, as a
     * failing statement's is; nothing is shown.
     */
    [[nodiscard]] TStatementResult InsertCommand(const QString &tableName,
                                                 TDataConnection &connection);

    QString errorString() const { return fErrorString; }
    QString fieldStr() const { return fFieldStr; }
    QString valueStr() const { return fValueStr; }
    QStringList parameters() const { return fParameters; }

private:
    QString fFieldStr;
    QString fValueStr;
    QStringList fParameters;
    // Names and written-in values that may not go into a statement, kept until resetStrings.
    QStringList fRefused;
    QString fErrorString;
};

/** The INSERT builder every writer of new rows shares. */
TDBCommand &dbCommand();

/** True for a plain or bracketed SQL identifier, optionally qualified once ("a.b"). */
bool isSqlIdentifier(const QString &name);
/**
 * True for a number, or one quoted literal whose inner apostrophes are doubled and that holds
 * no backslash (an engine that takes a backslash as an escape would end the literal early).
 */
bool isSqlInlineValue(const QString &value);
