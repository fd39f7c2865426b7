/*
 * Assembles an INSERT statement piece by piece and runs it. addStrings gathers the field text, the
 * value text and the bound values side by side, and statement joins them into SQL unless a name or
 * written-in value failed its check. Refusals are collected while fields are added and reported
 * together at the end, so one bad field does not hide the next. InsertCommand hands the result to
 * the connection's runner. All of this state lives in the command between calls, so each new
 * statement has to start from resetStrings.
 */
#include "database/uInsertCommand.h"

#include "database/uPedigreeDataModule.h"

#include <QRegularExpression>

namespace {

const QString kSeparator = QStringLiteral(", ");

QString parameterMarker(qsizetype number)
{
    return QStringLiteral(":param") + QString::number(number);
}

bool isNameStart(QChar c)
{
    // ASCII ranges are spelled out because QChar's own letter and digit tests also accept other
    // scripts.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A plain name, qualified at most once ("a.b"), without the expressions: every row of a family
// passes its column names through here. Whatever this does not accept goes to the expressions.
bool isPlainQualifiedName(const QString &name)
{
    // `atStart` is true where a part must begin. For "a.b", the "a" makes parts 1, the dot sets
    // atStart again and "b" makes parts 2; a further dot is then turned away. An empty name or
    // "a." ends with atStart still true and fails.
    int parts = 0;
    bool atStart = true;
    for (const QChar c : name) {
        if (atStart) {
            if (!isNameStart(c))
                return false;
            atStart = false;
            ++parts;
        } else if (c == QLatin1Char('.')) {
            if (parts == 2)
                return false;
            atStart = true;
        } else if (!isNameStart(c) && !isDigit(c)) {
            return false;
        }
    }
    return !atStart;
}

// Digits with an optional sign, the common number written into a statement.
bool isPlainWholeNumber(const QString &value)
{
    qsizetype at = 0;
    if (!value.isEmpty() && (value[0] == QLatin1Char('-') || value[0] == QLatin1Char('+')))
        at = 1;
    // Catches both the empty text and a lone sign.
    if (at == value.size())
        return false;
    for (; at < value.size(); ++at)
        if (!isDigit(value[at]))
            return false;
    return true;
}

} // namespace

bool isSqlIdentifier(const QString &name)
{
    if (isPlainQualifiedName(name))
        return true;
    // Static, so the pattern is compiled once. Brackets allow spaces, as in "[Family Name].ID".
    static const QRegularExpression kIdentifier(QStringLiteral(
        R"(^(?:[A-Za-z_][A-Za-z0-9_]*|\[[A-Za-z0-9_ ]+\])(?:\.(?:[A-Za-z_][A-Za-z0-9_]*|\[[A-Za-z0-9_ ]+\]))?$)"));
    return kIdentifier.match(name).hasMatch();
}

bool isSqlInlineValue(const QString &value)
{
    if (isPlainWholeNumber(value))
        return true;
    static const QRegularExpression kNumber(
        QStringLiteral(R"(^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$)"));
    // 'O''Neil' passes, while 'O'Neil' does not, because a single apostrophe may only close the
    // literal.
    static const QRegularExpression kQuotedLiteral(QStringLiteral(R"(^'(?:[^'\\]|'')*'$)"));
    return kNumber.match(value).hasMatch() || kQuotedLiteral.match(value).hasMatch();
}

void TDBCommand::resetStrings()
{
    fFieldStr.clear();
    fValueStr.clear();
    fParameters.clear();
    fRefused.clear();
}

void TDBCommand::addStrings(const QString &FieldName,
                            const QString &FieldValue,
                            bool quoted,
                            bool excludeQuotes)
{
    // An empty value returns before the name is checked, and the column is left out of the
    // statement altogether.
    Q_UNUSED(excludeQuotes) // apostrophes are kept: the value is bound, not spliced
    if (FieldValue.isEmpty())
        return;
    if (!isSqlIdentifier(FieldName))
        fRefused << QStringLiteral("field name \"%1\"").arg(FieldName);
    if (!fFieldStr.isEmpty())
        fFieldStr += kSeparator;
    fFieldStr += FieldName;
    if (!fValueStr.isEmpty())
        fValueStr += kSeparator;
    if (quoted) {
        // The marker takes the count before the value is appended, so written-in values use up no
        // number: bound, 5, bound gives ":param0, 5, :param1".
        fValueStr += parameterMarker(fParameters.size());
        fParameters << FieldValue;
    } else {
        // Written into the statement, so only a number or one complete literal may pass:
        // anything else would let a value change the statement.
        if (!isSqlInlineValue(FieldValue))
            fRefused << QStringLiteral("value \"%1\" of field %2").arg(FieldValue, FieldName);
        fValueStr += FieldValue;
    }
}

std::optional<TInsertStatement> TDBCommand::statement(const QString &tableName)
{
    fErrorString.clear();
    // Works on a copy, so a bad table name is reported for this call only, while refused fields
    // stay until resetStrings.
    QStringList refused = fRefused;
    if (!isSqlIdentifier(tableName))
        refused.prepend(QStringLiteral("table name \"%1\"").arg(tableName));
    if (!refused.isEmpty()) {
        // Both texts go in through one arg call, so a "%2" inside a refused value is not taken for
        // a place marker.
        fErrorString =
            QStringLiteral("INSERT INTO %1 refused: not a name, number or quoted text: %2")
                .arg(tableName, refused.join(QStringLiteral("; ")));
        fParameters.clear();
        return std::nullopt;
    }
    TInsertStatement insert;
    insert.sql = QStringLiteral("INSERT INTO ") + tableName + QStringLiteral(" (") + fFieldStr
                 + QStringLiteral(") VALUES (") + fValueStr + QStringLiteral(");");
    for (const QString &value : std::as_const(fParameters))
        insert.values.append(value);
    fParameters.clear();
    return insert;
}

TStatementResult TDBCommand::InsertCommand(const QString &tableName, TDataConnection &connection)
{
    const std::optional<TInsertStatement> insert = statement(tableName);
    if (!insert) {
        TStatementResult refused;
        refused.error = QSqlError(fErrorString, fErrorString, QSqlError::StatementError);
        connection.connection().clearErrors();
        connection.connection().addError(connection.name(), fErrorString);
        return refused;
    }
    TStatementResult result = connection.run(insert->sql, insert->values);
    // statement has already emptied the error text, so it stays empty after a successful run.
    if (!result.ok())
        fErrorString = result.error.text();
    return result;
}

TDBCommand &dbCommand()
{
    // One instance holds the state for all callers, so one statement must be finished before
    // another is begun.
    static TDBCommand command;
    return command;
}
