// What every writer of the pedigree database shares: running or collecting one statement, the
// UPDATE builder, the texts of dates and numbers, and a writer's transaction.

#include "database/uDatabaseSchema.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uAttributes.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uRezuzDate.h"
#include "model/uSymbols.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>

namespace {

// Shows the connection's errors first, then throws the newest one as the exception's text. The
// list may be empty although a statement failed, so a fixed sentence stands in for it and
// constLast is not called on an empty list.
[[noreturn]] void reportAndThrow(TDataConnection &connection)
{
    showDBErrors(connection.connection());
    const QString text = connection.connection().errors().isEmpty()
                             ? QStringLiteral("The statement failed.")
                             : connection.connection().errors().constLast().description;
    throw TDatabaseError(text.toStdString());
}

[[noreturn]] void throwNoConnection()
{
    throw TDatabaseError("There is no pedigree database connection.");
}

// Writes one value as SQL text for statementText. Numbers go in bare; byte arrays and texts go
// through the dialect, which knows the engine's way of writing them.
QString literalFor(const TSqlDialect &dialect, const QVariant &value)
{
    // Tested before the type, because a null can still carry a number type and would then be
    // written as a number instead of NULL.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return TPedigreeDBSource::dbNumberText(value.toDouble());
    // True is -1, the same text flagText gives, so a listed statement and a built one agree.
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        break;
    }
    if (value.typeId() == QMetaType::QByteArray)
        return dialect.blobLiteral(value.toByteArray());
    return dialect.textLiteral(value.toString());
}

} // namespace

bool TPedigreeDBSource::readOnlyUser() const
{
    return currentUser().UserCanReadOnly();
}

// Returns the statement with its placeholders replaced by literals, for reading or listing rather
// than running. Both ? and :paramN are understood; a placeholder with no matching value becomes
// NULL.
QString TPedigreeDBSource::statementText(const QString &sql, const QVariantList &values) const
{
    const QString text = fPedigreeConnection ? fPedigreeConnection->dialectText(sql) : sql;
    // Without an engine the text is written as for the embedded files.
    const TSqlDialect &dialect = fPedigreeConnection && fPedigreeConnection->dialect()
                                     ? *fPedigreeConnection->dialect()
                                     : TSqlDialect::ofKind(dbtMSAccess);
    QString result;
    // Sixteen characters a value is only a guess that saves reallocations; longer literals still
    // fit.
    result.reserve(text.size() + 16 * values.size());
    int positional = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes everything is copied, so a ? or :param0 in a quoted text or name stays as
        // it is. A doubled quote closes and at once reopens the quoted part, which leaves the
        // state right.
        if (!quote.isNull()) {
            result += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            result += c;
            continue;
        }
        if (c == QLatin1Char('?')) {
            const int index = positional++;
            result +=
                index < values.size() ? literalFor(dialect, values[index]) : QStringLiteral("NULL");
            continue;
        }
        // The digits after :param are the index into values. In ":param12" end starts at the 1 and
        // stops after the 2, giving index 12. Without digits the text is no placeholder and is
        // copied.
        if (c == QLatin1Char(':') && text.mid(i + 1, 5) == QLatin1String("param")) {
            qsizetype end = i + 6;
            while (end < text.size() && text[end].isDigit())
                ++end;
            if (end > i + 6) {
                const int index = text.mid(i + 6, end - i - 6).toInt();
                result += index < values.size() ? literalFor(dialect, values[index])
                                                : QStringLiteral("NULL");
                // The loop's own ++i then moves to the first character after the digits.
                i = end - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// Runs one statement and returns the rows affected. With outList nothing is run: the finished text
// is appended and -1 returned, which needs no connection. A failure always leaves as an exception,
// never as a return value.
int TPedigreeDBSource::writeStatement(const QString &sql,
                                      const QVariantList &values,
                                      QStringList *outList)
{
    if (outList) {
        outList->append(statementText(sql, values));
        return -1;
    }
    if (!fPedigreeConnection)
        throwNoConnection();
    // The edit whose write failed is lost already, and its failure was told.
    if (fEditWriteFailed)
        throw TDatabaseError(*fEditWriteFailed);
    try {
        // The family's lock that cannot be read fails the write as its statement would.
        if (const std::optional<int> rows = writeLockChecked(sql, values))
            return *rows;
        // Thrown inside the try on purpose, so that the handler below also records this failure
        // for the open edit.
        reportAndThrow(*fPedigreeConnection);
    } catch (const TLockLostError &) {
        // Passed on before the general handler, so a lost lock is not recorded as the edit's
        // failed write.
        throw;
    } catch (const TDatabaseError &error) {
        // While an edit is open the text is kept, and later calls throw it again at the check
        // above without running their statements.
        if (fEditsOpen > 0)
            fEditWriteFailed = error.what();
        throw;
    }
}

// Returns the rows affected, or nothing when the statement or the commit of its own transaction
// failed; writeStatement turns that into an exception.
std::optional<int> TPedigreeDBSource::writeLockChecked(const QString &sql,
                                                       const QVariantList &values)
{
    // While this workstation holds a family's lock, a write goes in only in a transaction that
    // has found the lock still ours.
    std::optional<TWriteTransaction> own;
    // A check-point skips this step. Otherwise an already open transaction is used, and a new one
    // begins only when there is none.
    if ((heldLockID() != -1 || lockLost()) && !fHasCheckPoint) {
        if (!transactionOpen())
            own.emplace(*this);
        // Must come after the transaction has begun and before the statement runs, so that check
        // and write belong to one transaction.
        confirmHeldLock();
    }
    const TStatementResult result = fPedigreeConnection->run(sql, values, eStatementUse::suKept);
    if (!result.ok()) {
        // A database held whole by another workstation's check-point is told as such.
        explainHeldByCheckPoint(result.error);
        // Leaving here destroys own, whose destructor rolls back the transaction if this call
        // began one.
        return std::nullopt;
    }
    if (own && !own->commit())
        return std::nullopt;
    return result.rowsAffected;
}

// A failed read is shown to the user and returned as nothing, not thrown; only a missing
// connection throws. A query without rows still counts as success. The result is forward-only and
// stands before its first row, so the caller starts with next().
std::optional<QSqlQuery> TPedigreeDBSource::readStatement(const QString &sql,
                                                          const QVariantList &values)
{
    if (!fPedigreeConnection)
        throwNoConnection();
    TStatementResult result = fPedigreeConnection->run(sql, values, eStatementUse::suForwardOnly);
    if (result.ok())
        return std::move(result.query);
    showDBErrors(fPedigreeConnection->connection());
    return std::nullopt;
}

void TPedigreeDBSource::clearStatementCache()
{
    if (fPedigreeConnection)
        fPedigreeConnection->forgetKeptStatements();
}

// ---- The UPDATE builder ----

void TPedigreeDBSource::initialiseUpdate()
{
    fUpdateStrings.clear();
}

// Starts a new UPDATE from its head, such as "UPDATE T SET ". The order is beginUpdate, then
// addUpdateStrings for each column, then runUpdate.
void TPedigreeDBSource::beginUpdate(const QString &head)
{
    fUpdateCommand = head;
    initialiseUpdate();
    fNumStringsAdded = 0;
}

// Appends one assignment. A x, B 5 as a number and C empty give "A=:param0, B=5, C='', ". For a
// read-only user nothing is added, so runUpdate later finds nothing to write.
void TPedigreeDBSource::addUpdateStrings(const QString &fName, const QString &fValue, bool isInt)
{
    if (readOnlyUser())
        return;
    QString value;
    if (isInt) {
        value = fValue;
    } else if (fValue.isEmpty()) {
        value = QStringLiteral("''");
    } else {
        // Numbered by the texts bound so far, not by the columns added, so the number is always
        // the text's index in fUpdateStrings.
        value = QStringLiteral(":param") + QString::number(fUpdateStrings.size());
        fUpdateStrings.append(fValue);
    }
    fUpdateCommand += fName + QLatin1Char('=') + value + QStringLiteral(", ");
    ++fNumStringsAdded;
}

void TPedigreeDBSource::trimUpdateComma()
{
    if (fUpdateCommand.endsWith(QLatin1String(", ")))
        fUpdateCommand.chop(2);
}

// With no column added it returns 0 and neither runs nor lists anything. The clause is joined
// directly to the last value, so it must bring its own leading space.
int TPedigreeDBSource::runUpdate(const QString &whereClause, QStringList *outList)
{
    if (fNumStringsAdded == 0)
        return 0;
    trimUpdateComma();
    QVariantList values;
    values.reserve(fUpdateStrings.size());
    for (const QString &text : std::as_const(fUpdateStrings))
        values.append(text);
    return writeStatement(fUpdateCommand + whereClause, values, outList);
}

// ---- Texts of dates and numbers ----

QString TPedigreeDBSource::dbDateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TPedigreeDBSource::dbDateTimeText(double dateTime)
{
    // To the nearest second: a day's fraction seldom gives whole seconds exactly.
    QDateTime time = dateTimeToQDateTime(dateTime);
    if (!time.isValid())
        return QString();
    // Rounds by adding the rest of the second or taking the fraction off: 600 ms adds 400 and
    // reaches the next second, 499 ms subtracts 499.
    const int msec = time.time().msec();
    time = time.addMSecs(msec >= 500 ? 1000 - msec : -msec);
    return dbDateTimeText(time);
}

// The shortest digits that read back as the same double, with a decimal point whatever the user's
// locale: 0.1 gives "0.1".
QString TPedigreeDBSource::dbNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// ---- Version gates and flags ----

bool dbVersionAbove(const char *than)
{
    // Strictly above: an equal version gives false, where dbVersionFrom gives true. An empty
    // version passes both.
    if (settings().DBVersion().isEmpty())
        return true;
    return settings().DBVersion() > QLatin1String(than);
}

bool dbVersionFrom(const char *from)
{
    if (settings().DBVersion().isEmpty())
        return true;
    return !(settings().DBVersion() < QLatin1String(from));
}

bool dbHasColumn(const char *table, const char *column)
{
    if (settings().DBVersion().isEmpty())
        return true;
    return columnPresentAt(table, column, settings().DBVersion());
}

bool dbHasColumn(const TColumnDef &column)
{
    if (settings().DBVersion().isEmpty())
        return true;
    return columnPresentAt(column, settings().DBVersion());
}

QString flagText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// ---- A writer's transaction ----

TWriteTransaction::TWriteTransaction(TPedigreeDBSource &source)
    : fSource(source)
    , fBegan(source.beginTransaction())
{}

// Rolls back unless commit or rollback was called before, so an exception or early return undoes
// the writes.
TWriteTransaction::~TWriteTransaction()
{
    rollback();
}

bool TWriteTransaction::commit()
{
    if (fEnded)
        return true;
    // Set before the source is called, so the destructor does not roll back after a commit that
    // failed.
    fEnded = true;
    return fSource.commitTransaction(fBegan);
}

void TWriteTransaction::rollback()
{
    if (fEnded)
        return;
    fEnded = true;
    // fBegan is what beginTransaction returned; the source needs it back both here and in commit.
    fSource.rollbackTransaction(fBegan);
}

// ---- Helpers of several writers ----

std::optional<int> TPedigreeDBSource::storedIndividualID(const TSymbol &ind)
{
    // Text that is no number and a negative number both give nothing; 0 counts as a stored id.
    bool ok = false;
    const int id = ind.getDBID(PedigreeDB).toInt(&ok);
    if (!ok || id < 0)
        return std::nullopt;
    return id;
}

// Every line gets its line end, the last one too: a and b give "a\r\nb\r\n", and an empty list
// gives an empty text.
QString TPedigreeDBSource::storedLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
