/*
 * Runs the program's SQL through connections that keep track of nested stores and check-points,
 * and builds on them a data module that opens the named databases and serves reference look-ups.
 * openNamedConnection finds a connection string, opens the connection and fills in missing
 * reference rows; later statements go mainly through TDataConnection::run. That method shares the
 * transaction depth, savepoint and check-point flags with the begin, commit and rollback methods,
 * so a begin that succeeded has to be matched by a successful commit or by a rollback. Errors stay
 * on the connection until a caller such as readOrReport shows them.
 */
#include "database/uPedigreeDataModule.h"

#include "database/uCheckPointRule.h"
#include "database/uChromosomeEntries.h"
#include "database/uConnectionString.h"
#include "database/uConnectionTransaction.h"
#include "database/uDBConnections.h"
#include "database/uDatabaseSchema.h"
#include "database/uDatabaseUpgrades.h"
#include "database/uNewInstallation.h"
#include "database/uSqlDialect.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPasswordHash.h"
#include "model/uManifestations.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <utility>

namespace {

constexpr int kKeyLimit = 2147483647; // keys run from 0 to one below this

// Says nothing about whether the key is free: nextRecordID asks the table and draws again when it
// is taken.
int drawDefaultKey()
{
    // Seeded once from the system's random source; no other code reseeds it.
    static QRandomGenerator generator(QRandomGenerator::system()->generate());
    return int(generator.bounded(kKeyLimit));
}

QString setUpText(const QString &label)
{
    return QStringLiteral("for the ") + label + QStringLiteral(" database");
}

} // namespace

// ---- TDataConnection ----

TDataConnection::TDataConnection(const QString &name)
    : fName(name)
{
}

TDataConnection::~TDataConnection() = default;

// The same text leaves an open connection and its transaction alone. A different text closes the
// connection at once, and the new one takes effect at the next Open().
void TDataConnection::setConnectionString(const QString &text)
{
    if (text == fConnectionString)
        return;
    Close();
    fConnectionString = text;
}

// False also before any engine was named, when there is no Qt connection object yet.
bool TDataConnection::Connected() const
{
    return fConnection && fConnection->database().isOpen();
}

// Kept queries go before the database closes, since they belong to it. The transaction state is
// only forgotten here, without a commit or rollback being sent. The connection object and its
// dialect stay, so a later Open() with the same driver uses them again.
void TDataConnection::Close()
{
    forgetKeptStatements();
    forgetTransaction();
    if (fConnection) {
        QSqlDatabase db = fConnection->database();
        if (db.isOpen())
            db.close();
    }
    // Tells dropStaleKept that statements prepared up to now belong to a connection that is gone.
    ++fGeneration;
}

void TDataConnection::useDialect(std::unique_ptr<TSqlDialect> dialect)
{
    // With an unchanged driver the current connection object stays, and the dialect passed in is
    // simply dropped.
    if (fConnection && fDialect && fDialect->sameDriver(*dialect))
        return;
    // Order matters: the kept queries refer to the Qt connection, so they must be gone before it
    // is destroyed.
    forgetKeptStatements();
    fConnection.reset();
    fDialect = std::move(dialect);
    // Named when the Qt connection is made, not before: two connections of one name (a second
    // data module, two sources of one kind) made before either opens still get their own.
    QString qtName = fName;
    // The first free name wins: if "PedigreeDB" is taken the next tried is "PedigreeDB-2", then
    // "PedigreeDB-3".
    for (int n = 2; QSqlDatabase::contains(qtName); ++n)
        qtName = fName + QLatin1Char('-') + QString::number(n);
    fConnection = std::make_unique<TDBConnection>(
        qtName, fDialect->driverName(), fDialect->isFileDatabase());
}

namespace {

// Runs one of the dialect's transaction statements as written, apart from the statement
// recorder; an empty one is nothing to run.
bool runTransactionStatement(const QSqlDatabase &db, const QString &sql, QSqlError &error)
{
    if (sql.isEmpty())
        return true;
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    error = query.lastError();
    return false;
}

const QString kPartFailed = QStringLiteral("A part of the store failed: nothing of it is kept.");

} // namespace

// Resets the bookkeeping only and sends nothing to the engine; the callers begin, commit, roll
// back or close themselves. The savepoint serial is left running, so savepoint names do not start
// over, and writes held apart stay queued, because they must outlive the check-point they waited
// for.
void TDataConnection::forgetTransaction()
{
    fTransactionDepth = 0;
    fTransactionFailed = false;
    fCheckPointOpen = false;
    fSavepoint.clear();
    fSavepointFailed = false;
    fCheckPointRule.reset();
    fCheckPointEnded = false;
    fCheckPointLost = false;
}

// Tells whether the engine still holds the check-point's transaction. It answers true when no
// check-point is open, and once it has found one ended it keeps answering false until
// forgetTransaction. Callers pass the failure just seen, so that a lost connection can be told
// from a transaction the engine ended by itself.
bool TDataConnection::checkPointStands(const QSqlError &failure)
{
    if (fCheckPointEnded)
        return false;
    if (!fCheckPointOpen || fTransactionDepth < 1 || !fDialect)
        return true;
    // A session the server no longer has holds no transaction, though nobody can ask it so.
    const bool lost = failure.type() != QSqlError::NoError && fDialect->isConnectionLost(failure);
    // An engine that cannot say whether its transaction stands gives no value, and that counts as
    // standing: only a definite no ends the check-point here.
    if (!lost && fDialect->transactionStands(database()).value_or(true))
        return true;
    fCheckPointEnded = true;
    fCheckPointLost = lost;
    // Marks the whole transaction as failed so that commitTransaction refuses it. The savepoint
    // went with the transaction, so its name is cleared and no rollback tries to return to it.
    fTransactionFailed = true;
    fSavepoint.clear();
    fSavepointFailed = false;
    // The check-point's owner tells it in its own words when it ends the check-point. A lost
    // connection is that news: the driver's report of the failure that showed it is not told
    // apart.
    connection().addToldDescription(checkPointEndedText(lost));
    if (lost) {
        connection().clearErrors();
        connection().addError(fName, checkPointEndedText(true));
    }
    return false;
}

// Counts nesting, with only the outermost level beginning a real transaction. In a check-point
// (depth 1) a store sets savepoint "store_1" and goes to depth 2, and a part of that store goes to
// depth 3 without a savepoint of its own. When this returns false the depth is unchanged, so the
// caller has nothing to roll back.
bool TDataConnection::beginTransaction()
{
    if (fTransactionDepth > 0) {
        // Nothing begins in a check-point the engine has ended: a savepoint outside any
        // transaction would begin one of its own, or go as nothing, and the store's rows with it.
        if (fCheckPointEnded
            || (fCheckPointOpen && fTransactionDepth == 1 && !checkPointStands())) {
            connection().clearErrors();
            connection().addError(fName, checkPointEndedText(fCheckPointLost));
            return false;
        }
        // A store begun directly inside a check-point is a savepoint of it: its failure takes
        // back what it wrote and leaves the check-point as it was. Deeper parts join the store.
        if (fCheckPointOpen && fTransactionDepth == 1 && fDialect) {
            const QString name = QStringLiteral("store_") + QString::number(++fSavepointSerial);
            const QString sql = fDialect->savepointStatement(name);
            QSqlError error;
            if (!runTransactionStatement(database(), sql, error)) {
                connection().setLastError(error);
                // A failed savepoint statement may mean that the whole check-point is gone; that
                // news then replaces the driver's error.
                if (!checkPointStands(error)) {
                    connection().clearErrors();
                    connection().addError(fName, checkPointEndedText(fCheckPointLost));
                }
                return false;
            }
            // A dialect without savepoints gives an empty statement. The store then simply joins
            // the check-point, and since fSavepoint stays empty its rollback marks the whole
            // check-point as failed.
            if (!sql.isEmpty()) {
                fSavepoint = name;
                fSavepointFailed = false;
            }
        }
        ++fTransactionDepth;
        return true;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        connection().setLastError(db.lastError());
        return false;
    }
    // Clears what an earlier transaction left, but only after the engine has accepted the new one.
    forgetTransaction();
    fTransactionDepth = 1;
    return true;
}

// A check-point must be the outermost transaction, so it is refused at any depth above zero. It is
// an ordinary transaction plus a rule that judges the statements run inside it.
bool TDataConnection::beginCheckPoint(int pedigreeID)
{
    if (fTransactionDepth > 0) {
        connection().addError(fName,
                              QStringLiteral("A store is still open on the connection: no "
                                             "checkpoint can begin."));
        return false;
    }
    if (!beginTransaction())
        return false;
    // The rule reads through readFirstColumn and not through run, so its own reads are not judged
    // in turn. The lambda holds this connection's address; the rule is owned by the connection and
    // goes with it.
    auto rule = std::make_unique<TCheckPointRule>(
        pedigreeID, [this](const QString &sql, const QVariantList &values, QSqlError &error) {
            return readFirstColumn(sql, values, error);
        });
    QSqlError error;
    // The check-point flag is still off here, so a failure is undone as that of a plain
    // transaction. The error is set after the rollback, which may itself run writes that were held
    // apart.
    if (!rule->begin(error)) {
        rollbackTransaction();
        connection().setLastError(error);
        return false;
    }
    fCheckPointRule = std::move(rule);
    fCheckPointOpen = true;
    return true;
}

// Ends one level. Above depth 1 it lowers the count and, for a store with a savepoint, releases
// that savepoint; the engine commits at depth 1 only. A false result at depth 1 or more leaves the
// depth as it was, so the caller still owes a rollbackTransaction.
bool TDataConnection::commitTransaction()
{
    if (fTransactionDepth > 1) {
        if (fCheckPointEnded) {
            connection().addError(fName, checkPointEndedText(fCheckPointLost));
            return false;
        }
        // Depth 2 is the store that set the savepoint. Deeper parts do not touch it, because
        // releasing it early would take away the point the store may still have to return to.
        if (fTransactionDepth == 2 && !fSavepoint.isEmpty()) {
            // The store's end inside a check-point; a failed one is left for its rollback.
            if (fSavepointFailed) {
                connection().addError(fName, kPartFailed);
                return false;
            }
            QSqlError error;
            // Releasing keeps the store's rows as part of the check-point; they are still lost if
            // the check-point itself is rolled back.
            if (!runTransactionStatement(
                    database(), fDialect->releaseSavepointStatement(fSavepoint), error)) {
                connection().setLastError(error);
                checkPointStands(error);
                return false;
            }
            fSavepoint.clear();
        }
        --fTransactionDepth;
        return true;
    }
    if (fTransactionDepth < 1)
        return false;
    // A check-point the engine has ended without a failure seen here is no more to commit (one
    // engine takes a COMMIT without a transaction as nothing, and would say it was kept).
    if (fTransactionFailed || !checkPointStands()) {
        connection().addError(
            fName, fCheckPointEnded ? checkPointEndedText(fCheckPointLost) : kPartFailed);
        return false;
    }
    QSqlDatabase db = database();
    if (!db.commit()) {
        connection().setLastError(db.lastError());
        checkPointStands(db.lastError());
        return false;
    }
    // The state must be cleared first: writeHeldApart does nothing while the depth is above zero.
    forgetTransaction();
    writeHeldApart();
    return true;
}

// Returning to a savepoint undoes the rows but leaves the savepoint in place, so it is released as
// well. The second statement runs only if the first succeeded.
void TDataConnection::rollbackSavepoint()
{
    const QSqlDatabase db = database();
    QSqlError error;
    // A savepoint that cannot be taken back leaves the check-point unsure: it cannot be posted.
    if (!runTransactionStatement(db, fDialect->rollbackToSavepointStatement(fSavepoint), error)
        || !runTransactionStatement(db, fDialect->releaseSavepointStatement(fSavepoint), error)) {
        fTransactionFailed = true;
        checkPointStands(error);
    }
    fSavepoint.clear();
    fSavepointFailed = false;
}

// What a rollback does depends on the level. At depth 2 with a savepoint the store is undone and
// the check-point can still be committed. Deeper, only fSavepointFailed is set, so the store's own
// commit is refused and its rollback does the undoing. Without a savepoint nothing can be undone
// in part, so fTransactionFailed makes the outermost commit fail. At depth 1 the engine rolls back
// everything.
void TDataConnection::rollbackTransaction()
{
    if (fTransactionDepth > 1) {
        if (fTransactionDepth == 2 && !fSavepoint.isEmpty())
            rollbackSavepoint();
        else if (!fSavepoint.isEmpty())
            fSavepointFailed = true;
        else
            fTransactionFailed = true;
        --fTransactionDepth;
        return;
    }
    if (fTransactionDepth < 1)
        return;
    // Depth and flags are reset whatever the engine answers to the rollback. The writes held apart
    // go last, as they must stand even when the check-point does not.
    forgetTransaction();
    database().rollback();
    writeHeldApart();
}

// ---- Writes beside a check-point ----

namespace {

const QString kWritingTitle = QStringLiteral("Writing to the database");

} // namespace

// Returns true when the write must not go ahead, with the refusal then left as the connection's
// error. Outside a check-point, and while held writes are being sent, it returns false and changes
// nothing.
bool TDataConnection::refuseAndTellWrite(const QString &title)
{
    if (!checkPointOpen() || fWritingHeld)
        return false;
    TDBConnection &kept = connection();
    kept.addToldDescription(checkPointRefusalText());
    kept.clearErrors();
    kept.addError(fName, checkPointRefusalText());
    // Inside an edit whose failure the user has seen, this is the same failure.
    if (kept.takesReport())
        tellCheckPointRefusal(title.isEmpty() ? kWritingTitle : title);
    return true;
}

// Gives the first column of every row. An empty list means that the statement ran and found
// nothing, while no value means that it failed, with the reason in error and on the connection.
std::optional<QVariantList>
TDataConnection::readFirstColumn(const QString &sql, const QVariantList &values, QSqlError &error)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QVariantList found;
    if (query.prepare(dialectText(sql)) && bindAndRun(query, values)) {
        while (query.next())
            found << query.value(0);
        // next() also returns false when fetching breaks off, so the error is checked before a
        // list that may be cut short is taken as complete.
        if (query.lastError().type() == QSqlError::NoError)
            return found;
    }
    error = query.lastError();
    connection().setLastError(error);
    checkPointStands();
    return std::nullopt;
}

// For writes that must stand whatever becomes of the check-point. Inside one the statement is only
// queued, and the result carries no error and -1 rows. The caller therefore cannot tell from it
// whether the write will succeed; a later failure is shown by writeHeldApart.
TStatementResult TDataConnection::runApartFromCheckPoint(const QString &sql,
                                                         const QVariantList &values)
{
    if (!checkPointOpen())
        return run(sql, values);
    fHeldApart.push_back({sql, values});
    return {QSqlQuery(), QSqlError(), -1};
}

void TDataConnection::writeHeldApart()
{
    // fWritingHeld stops the run calls below from coming back in here. While a transaction is open
    // or the connection is closed the queue is left as it is for a later call.
    if (fHeldApart.empty() || fWritingHeld || fTransactionDepth > 0 || !Connected())
        return;
    const QScopedValueRollback<bool> writing(fWritingHeld, true);
    std::vector<THeldWrite> held;
    // The queue is emptied before the first write, so each write is tried once. One that fails is
    // shown and not queued again, and those after it still run.
    held.swap(fHeldApart);
    for (const THeldWrite &write : held)
        if (!run(write.sql, write.values).ok())
            showDBErrors(connection());
}

TDBConnection &TDataConnection::connection()
{
    // Errors need a connection to be kept on before any engine was named: the embedded one.
    if (!fConnection)
        useDialect(std::make_unique<TSqliteDialect>());
    return *fConnection;
}

// Before any engine was named this gives an invalid QSqlDatabase, whereas connection() would make
// the embedded one.
QSqlDatabase TDataConnection::database() const
{
    return fConnection ? fConnection->database() : QSqlDatabase();
}

QString TDataConnection::dialectText(const QString &sql) const
{
    return fConnection && fDialect ? fDialect->statementText(sql) : sql;
}

namespace {

// More prepared statements than this are never needed at once; past it the kept ones go.
constexpr int kKeptLimit = 256;

} // namespace

// The common path for statements. Held writes go first, then an ended check-point refuses, then an
// open one judges the statement, and only then is it prepared, shown to the recorder and run. An
// error is returned in the result and also kept on the connection, but showing it is left to the
// caller, apart from the check-point refusal. With suKept the result carries no rows, only the
// error and the row count.
TStatementResult TDataConnection::run(const QString &sql, const QVariantList &values, eStatementUse use)
{
    // Rows held apart from a check-point that has ended go first, in the order they came.
    if (!fHeldApart.empty() && fTransactionDepth == 0)
        writeHeldApart();
    if (fCheckPointEnded) {
        // Outside any transaction now: the statement would stand at once, as nothing of the
        // check-point does.
        const QString &ended = checkPointEndedText(fCheckPointLost);
        connection().clearErrors();
        connection().addError(fName, ended);
        return {QSqlQuery(), QSqlError(QString(), ended, QSqlError::TransactionError), -1};
    }
    TStatementResult result{QSqlQuery(database()), QSqlError(), -1};
    // Moves the captured result out, so it may only be used as the return value: result is spent
    // afterwards.
    const auto failed = [this, &result](const QSqlError &error) {
        result.error = error;
        connection().setLastError(error);
        // Some failures end the whole transaction on the engine's side.
        checkPointStands(error);
        return std::move(result);
    };
    // Inside a check-point the statement is judged by the rows it would change, before it runs.
    std::optional<TCheckPointRule::TVerdict> verdict;
    // Three outcomes are told apart: an admitted statement goes on, one whose rows could not be
    // read is a failure with the reader's error, and any other, or one with no rule to ask, is
    // refused. Writes held apart skip the judgement, because they are not part of the check-point.
    if (checkPointOpen() && !fWritingHeld) {
        if (fCheckPointRule)
            verdict = fCheckPointRule->judge(sql, values, fDialect.get());
        if (verdict && verdict->answer == TCheckPointRule::TVerdict::vaUnread)
            return failed(verdict->error);
        if (!verdict || verdict->answer != TCheckPointRule::TVerdict::vaAdmitted) {
            refuseAndTellWrite();
            // refuseAndTellWrite gives up early only when the condition tested above is false, so
            // here it has just put its refusal on the connection for constLast to find.
            result.error = QSqlError(QString(),
                                     connection().errors().constLast().description,
                                     QSqlError::StatementError);
            return result;
        }
    }
    QSqlQuery *query = &result.query;
    QHash<QString, QSqlQuery>::iterator kept;
    if (use == eStatementUse::suKept) {
        dropStaleKept();
        // The limit is checked before the look-up, because clearing the table afterwards would
        // leave the iterator pointing at nothing.
        if (fKept.size() >= kKeptLimit)
            fKept.clear();
        kept = fKept.find(sql);
        if (kept == fKept.end()) {
            // Kept under the text as the caller wrote it, while the dialect's version is what gets
            // prepared. A statement that fails to prepare is not kept.
            QSqlQuery prepared(database());
            if (!prepared.prepare(dialectText(sql)))
                return failed(prepared.lastError());
            kept = fKept.insert(sql, prepared);
        }
        query = &kept.value();
    } else {
        // Has to be set before the statement runs. Rows of a forward-only query can be walked
        // once, from first to last.
        result.query.setForwardOnly(use == eStatementUse::suForwardOnly);
        if (!result.query.prepare(dialectText(sql)))
            return failed(result.query.lastError());
    }
    QSqlError error;
    // An installed recorder sees the statement and its values after preparing and before running.
    // If its callback returns false nothing is executed, and the refusal takes the same way out as
    // an engine error.
    if (const auto *recorder = TScopedInstance<TStatementRecorder>::installed();
        recorder && recorder->sees && !recorder->sees(sql, values)) {
        error = QSqlError(QStringLiteral("The statement was refused."),
                          QStringLiteral("Refused by the statement recorder."),
                          QSqlError::StatementError);
    } else if (!bindAndRun(*query, values)) {
        error = query->lastError();
    } else {
        result.rowsAffected = query->numRowsAffected();
    }
    if (use == eStatementUse::suKept) {
        // A kept statement holds no rows between runs; a failed one is prepared afresh.
        query->finish();
        if (error.type() != QSqlError::NoError)
            fKept.erase(kept);
    }
    if (error.type() != QSqlError::NoError)
        return failed(error);
    // The rule hears of a statement only once it has succeeded, so a failed write does not count
    // among what the check-point has changed.
    if (verdict && fCheckPointRule)
        fCheckPointRule->ran(*verdict);
    return result;
}

// Lets code that holds its own QSqlQuery go through run. Only the forward-only setting of the
// query passed in is used; the object itself is replaced by the one that ran, also after a
// failure.
bool TDataConnection::execBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    TStatementResult result = run(
        sql, values, query.isForwardOnly() ? eStatementUse::suForwardOnly : eStatementUse::suOnce);
    query = std::move(result.query);
    return result.ok();
}

// Three answers: true or false for a row found or not, and no value when the statement failed. It
// works beside run, so neither the check-point rule nor the recorder sees these reads, and it
// keeps its prepared statements in a table of their own. That suits nextRecordID, which repeats
// one statement with many keys.
std::optional<bool>
TDataConnection::findsRow(const QString &sql, const QVariantList &values, QSqlError &error)
{
    dropStaleKept();
    if (fKeptReads.size() >= kKeptLimit)
        fKeptReads.clear();
    auto kept = fKeptReads.find(sql);
    if (kept == fKeptReads.end()) {
        QSqlQuery prepared(database());
        prepared.setForwardOnly(true);
        if (!prepared.prepare(sql)) {
            error = prepared.lastError();
            connection().setLastError(error);
            return std::nullopt;
        }
        kept = fKeptReads.insert(sql, prepared);
    }
    QSqlQuery &query = kept.value();
    if (!bindAndRun(query, values)) {
        error = query.lastError();
        query.finish();
        // A failed statement is not used again; the next call with this text prepares a new one.
        fKeptReads.erase(kept);
        connection().setLastError(error);
        return std::nullopt;
    }
    // Finished at once: an open read would hold the embedded file's read lock until the next run.
    const bool found = query.next();
    query.finish();
    return found;
}

// Clears both tables of prepared statements when the connection was closed or opened since they
// were filled. It must be called before a look-up in either table, as run and findsRow do.
void TDataConnection::dropStaleKept()
{
    if (fKeptGeneration == fGeneration)
        return;
    fKept.clear();
    fKeptReads.clear();
    fKeptGeneration = fGeneration;
}

void TDataConnection::forgetKeptStatements()
{
    fKept.clear();
    fKeptReads.clear();
    // Matches no generation in use, so the next dropStaleKept takes up the current one.
    fKeptGeneration = -1;
}

// Turns the connection string into a Qt connection and opens it; if it is already open nothing is
// done. It shows no message itself: on false the reason is on the connection for the caller to
// show. A connection that opens but fails one of the later checks is closed again, so Connected()
// does not report it as usable.
bool TDataConnection::Open()
{
    if (Connected())
        return true;
    const TQtConnectionSpec spec = qtConnectionFor(fConnectionString);
    if (!spec.isValid()) {
        connection().clearErrors();
        connection().addError(fName,
                              QStringLiteral("The connection string names no database that this "
                                             "program can open."));
        return false;
    }
    std::unique_ptr<TSqlDialect> dialect = TSqlDialect::forDriver(spec.driver);
    if (!dialect) {
        connection().clearErrors();
        connection().addError(fName, TSqlDialect::unknownDriverText(spec.driver));
        return false;
    }
    // May replace fConnection, so the database handle is fetched only after this.
    useDialect(std::move(dialect));
    ++fGeneration;
    forgetTransaction();
    QSqlDatabase db = fConnection->database();
    db.setDatabaseName(spec.databaseName);
    db.setHostName(spec.hostName);
    db.setPort(spec.port);
    db.setUserName(spec.userName);
    db.setPassword(spec.password);
    db.setConnectOptions(fDialect->connectOptions(spec.connectOptions));
    fConnection->clearErrors();
    // Asked before db.open(), so that a refused database is not touched at all.
    if (const QString refusal = fDialect->refusalBeforeOpen(spec.databaseName);
        !refusal.isEmpty()) {
        fConnection->addError(fName, refusal);
        return false;
    }
    if (!db.open()) {
        fConnection->setLastError(db.lastError());
        return false;
    }
    // An open that succeeded does not yet prove the database usable, so the dialect tries it
    // before its functions are set up.
    if (const std::optional<QSqlError> unusable = fDialect->probe(db)) {
        fConnection->setLastError(*unusable);
        db.close();
        return false;
    }
    if (!fDialect->setUpConnection(db)) {
        fConnection->addError(fName, QStringLiteral("The database functions could not be set up."));
        db.close();
        return false;
    }
    return true;
}

namespace {

// The indexes of the schema that a database made before they were defined lacks are added at
// its opening, the columns left as they are. A database that may not take them (a file that is
// read only, a server account without the right) works on without them, only slower: nothing
// is shown, and no error is left for the next report.
void addMissingIndexes(TDataConnection &connection)
{
    const TSqlDialect *dialect = connection.dialect();
    if (!dialect)
        return;
    // Optional tables first, so that their indexes, if any, find them.
    for (const QString &sql :
         missingTableStatements(*dialect, connection.database(), eSchemaDatabase::sdPedigree))
        if (!connection.run(sql).ok())
            connection.connection().clearErrors();
    for (const QString &sql : missingIndexStatements(*dialect, eSchemaDatabase::sdPedigree))
        if (!connection.run(sql).ok())
            connection.connection().clearErrors();
    // Optional columns arrive the same way, and a database that may not take them goes without.
    for (const QString &sql : missingColumnStatements(*dialect, connection.database()))
        if (!connection.run(sql).ok())
            connection.connection().clearErrors();
}

// Haplotype bars are read through their marker row; a database made before it existed gets it
// at opening, and one that may not take it goes on as with the indexes, without bars.
void addBarMarkerRow(TDataConnection &connection)
{
    const TSeedRow row = barMarkerRow();
    TStatementResult found = connection.run(
        QStringLiteral("SELECT MarkerID FROM GeneticMarkers WHERE MarkerID = ?"), {row.values[0]});
    // Only a read that worked and found no row leads to the insert. In the other cases, and when
    // the insert fails, the connection's errors are cleared, so that nothing is left for the next
    // report.
    if (found.ok() && !found.query.next()
        && connection.run(insertStatement(row), QVariantList(row.values.begin(), row.values.end()))
               .ok())
        return;
    connection.connection().clearErrors();
}

// A test's kind decides how its result is entered and shown, and the check before storing names
// a test whose kind the list lacks. A database made before the kinds were seeded has an empty
// list; it gets the four kinds at opening, all or none. A list with rows of its own is the
// installation's and stays as it is.
void addTestKindRows(TDataConnection &connection)
{
    // Only a count of exactly zero goes on to seed; a failed read counts as a list to be left
    // alone.
    TStatementResult any = connection.run(QStringLiteral("SELECT COUNT(*) FROM TestKinds"));
    if (!any.ok() || !any.query.next() || any.query.value(0).toInt() != 0) {
        connection.connection().clearErrors();
        return;
    }
    // Ends the read before the transaction begins, since an open read could keep its lock on the
    // table.
    any.query.finish();
    // Leaving before commit() gives up the rows already inserted, which is what makes it all or
    // none.
    TConnectionTransaction transaction(connection);
    for (const TSeedRow &row : testKindRows())
        if (!connection.run(insertStatement(row), QVariantList(row.values.begin(), row.values.end()))
                 .ok()) {
            connection.connection().clearErrors();
            return;
        }
    if (!transaction.commit())
        connection.connection().clearErrors();
}

} // namespace

// ---- TPedigreeDataModule ----

const QString TPedigreeDataModule::kRequiredDBVersion = QStringLiteral("1.35");

TPedigreeDataModule::TPedigreeDataModule()
{
    // -1 stands for a symbol without an analysis tag; readSymbolAssociations fills in those the
    // database names.
    fSymbolAnalysis.fill(-1);
    // The first module made becomes the one PedigreeDataModule() returns. A module made while
    // another is installed stays private to its maker and leaves the shared look-ups alone.
    if (!PedigreeDataModule()) {
        fInPlace.emplace(QStringLiteral("data module"), *this);
        fLookupsInPlace.emplace(QStringLiteral("model look-ups"), fLookups);
    }
}

// The look-ups are withdrawn first, the reverse of the order in the constructor. The shared
// manifestations may still point at this module's disease table, a member that is about to go, so
// the pointer is cleared; a table set by somebody else is left.
TPedigreeDataModule::~TPedigreeDataModule()
{
    fLookupsInPlace.reset();
    fInPlace.reset();
    if (Manifestations().diseaseTable() == &PedigreeDiseaseTable)
        Manifestations().setDiseaseTable(nullptr);
}

// Null when no module is installed, which the constructor uses to recognise the first one.
TPedigreeDataModule *PedigreeDataModule()
{
    return TScopedInstance<TPedigreeDataModule>::installed();
}

// Chosen at the first call and then kept, so a later change of either folder is not noticed.
QString TPedigreeDataModule::DBFilesDir()
{
    if (fDBFilesDir.isEmpty())
        fDBFilesDir = isOnNetworkDrive() ? folders::libraryFolder() : folders::commonDataFolder();
    return fDBFilesDir;
}

// Finds the string stored for the label, opens the connection and does the work that belongs to a
// first opening. If the string is missing or the opening fails the user is asked, unless the list
// is read only. True means that the connection is open; exceptions are caught, shown and turned
// into false.
bool TPedigreeDataModule::openNamedConnection(TDataConnection &connection, const QString &label)
{
    fRunTimeConnStringSet = true;
    // SMSRef has no entry of its own: it uses that of SMSData with the file name changed below.
    const bool reference = label == QLatin1String("SMSRef");
    const QString lookup = reference ? QStringLiteral("SMSData") : label;
    // A connection already open returns here, so the seeding and loading further down are not
    // repeated.
    if (connection.Connected())
        return true;

    TDBConnections &list = DBConnections();
    bool toSave = false;
    // The list is saved on every way out once it was marked, so defaults just
    // made or a string just given are kept even when the opening fails.
    const auto finish = [&list, &toSave](bool result) {
        if (toSave)
            list.Save();
        return result;
    };
    try {
        if (!list.hasBeenLoaded) {
            toSave = list.firstUse();
            // A first start: the default connections name embedded files that
            // do not exist yet. Make them, empty, at the current version.
            QString error;
            if (toSave
                && !createNewInstallationFor(
                    list.Connections[std::size_t(PedigreeDB)].connectionStr,
                    list.Connections[std::size_t(userDB)].connectionStr,
                    &error))
                showMessageDialog(QStringLiteral("Lineacor"),
                                  QStringLiteral("The new databases could not be made.\n") + error,
                                  QString(),
                                  cbOK,
                                  0,
                                  tiError);
        }

        const QString stored =
            list.Connections[std::size_t(list.connectionID(lookup))].connectionStr;
        if (!stored.isEmpty()) {
            QString text = stored;
            // The test ignores case, so ".mdb" counts too: a stored "smsData.mdb" is opened as
            // "smsRef.mdb". A string for another engine is used unchanged, with both labels then
            // meaning the same database.
            if (reference && text.toUpper().contains(QLatin1String(".MDB")))
                text.replace(
                    QLatin1String("smsData"), QLatin1String("smsRef"), Qt::CaseInsensitive);
            connection.setConnectionString(text);
        } else if (label == QLatin1String("UserDB")) {
            QString text = list.Connections[std::size_t(PedigreeDB)].connectionStr;
            const qsizetype at = text.indexOf(QLatin1String("PedigreeDatabase.mdb"));
            if (at >= 0)
                text.replace(at,
                             int(qstrlen("PedigreeDatabase.mdb")),
                             QStringLiteral("userPedigreeData.mdb"));
            connection.setConnectionString(text);
        } else if (label == QLatin1String("ExternalDB")) {
            return finish(false);
        } else {
            // A string typed in could not be stored in a read-only list, so none is asked for.
            if (list.fileIsReadOnly())
                return finish(false);
            showMessageDialog(QStringLiteral("Lineacor"),
                              QStringLiteral("You need to set up the database connection\n\r")
                                  + setUpText(label) + QLatin1Char('.'),
                              QString(),
                              cbOK,
                              0,
                              tiInformation);
            const QString given = promptConnectionString(label, QString());
            // An empty answer means that the user gave up or that no prompt is installed.
            if (given.isEmpty()) {
                connection.Close();
                return finish(false);
            }
            list.Connections[std::size_t(list.connectionID(lookup))].connectionStr = given;
            connection.setConnectionString(given);
            toSave = true;
        }

        if (!connection.Open())
            showDBErrors(connection.connection());

        // The user gets one more try with another string; if that fails too the error is shown and
        // the opening is given up.
        if (!connection.Connected()) {
            if (list.fileIsReadOnly())
                return finish(false);
            const int answer = showMessageDialog(
                QStringLiteral("Opening the database"),
                QStringLiteral("The connection failed."),
                QStringLiteral("Do you want to set up the database connection\n\r")
                    + setUpText(label) + QLatin1Char('?'),
                cbYes | cbCancel,
                0,
                tiError);
            if (answer != mrYes)
                return finish(false);
            const QString given = promptConnectionString(label, QString());
            if (given.isEmpty())
                return finish(false);
            connection.setConnectionString(given);
            if (!connection.Open()) {
                showDBErrors(connection.connection());
                return finish(false);
            }
        }

        if (label == QLatin1String("PedigreeDB")) {
            // The rows are added before anything is read, so that LoadTestKinds below already
            // finds kinds seeded just now.
            addMissingIndexes(connection);
            addBarMarkerRow(connection);
            addTestKindRows(connection);
            // Roles and permission names for the administration, where none were ever written.
            addMissingUserReferenceRows(connection);
            // Passwords an earlier version kept readable, of users who may never log on again.
            hashPlainPasswords(connection, passwords::kIterations);
            loadEthnicitiesTable();
            // The module's own disease table works on PedigreeDBConnection, so only for that
            // connection is it handed over for lasting use. For any other one a local table
            // supplies the default colours and ends with the block, which is why no pointer to it
            // is kept.
            if (&connection == &PedigreeDBConnection) {
                Manifestations().setDiseaseTable(&PedigreeDiseaseTable);
                Manifestations().setDefColourList(PedigreeDiseaseTable);
            } else {
                TDiseaseTable table(connection);
                Manifestations().setDefColourList(table);
            }
            detectDBType(connection, pedigreeDBType);
            MySQLFormat = QStringLiteral("YYYY-MM-DD");
            LoadTestKinds();
        } else if (label == QLatin1String("UserDB")) {
            detectDBType(connection, userDataType);
        }
        return finish(true);
    } catch (const std::exception &error) {
        // Whichever connection was being opened, the exception is reported on the pedigree
        // connection.
        TDBConnection &pedigree = PedigreeDBConnection.connection();
        pedigree.clearErrors();
        pedigree.addError(QStringLiteral("Lineacor"), QString::fromStdString(error.what()));
        showDBErrors(pedigree);
        return finish(false);
    }
}

// Follows the kind that detectDBType found in the connection string, not the dialect object the
// connection holds.
const TSqlDialect &TPedigreeDataModule::pedigreeDialect() const
{
    return TSqlDialect::ofKind(pedigreeDBType);
}

// Recognises the engine by words in the connection string, compared with case. A string with none
// of them leaves kind as it was.
void TPedigreeDataModule::detectDBType(TDataConnection &connection, eDBTypes &kind)
{
    const QString text = connection.ConnectionString();
    if (text.contains(QLatin1String(".mdb"))) {
        kind = dbtMSAccess;
    } else if (text.contains(QLatin1String("SQLOLEDB"))
               || text.contains(QLatin1String("SQLNCLI"))) {
        kind = dbtSQLServer;
        fIsSQLServer = true;
        const std::optional<QVariant> version = runServerStatement(
            PedigreeDBConnection,
            QStringLiteral("SELECT SERVERPROPERTY ('ProductVersion') AS  SQLversion"));
        // Only the major number is kept: "15.0.2000.5" gives 15. If the query fails the earlier
        // value stays.
        if (version)
            fSQLVersion = version->toString().section(QLatin1Char('.'), 0, 0).toInt();
        // Has to follow the setting of fIsSQLServer, without which the method returns at once.
        setSQLServerDateFormat(PedigreeDBConnection);
    } else if (text.contains(QLatin1String("MySQL"))) {
        kind = dbtMySql;
        fIsSQLServer = false;
    }
}

// Copies the three fields that detectDBType sets, and the destructor puts them back, so a
// detection made during this object's life leaves no trace. A null module makes both ends do
// nothing; any other must outlive this object.
TPedigreeDataModule::TToldKindKept::TToldKindKept(TPedigreeDataModule *module)
    : fModule(module)
{
    if (fModule) {
        fKind = fModule->pedigreeDBType;
        fSQLServer = fModule->fIsSQLServer;
        fSQLVersion = fModule->fSQLVersion;
    }
}

TPedigreeDataModule::TToldKindKept::~TToldKindKept()
{
    if (fModule) {
        fModule->pedigreeDBType = fKind;
        fModule->fIsSQLServer = fSQLServer;
        fModule->fSQLVersion = fSQLVersion;
    }
}

// Takes the first letter of each part of the format. "dd/MM/yyyy" gives d, then the letters after
// the two slashes, m and y, and so "SET DATEFORMAT dmy; "; "yyyy-MM-dd" gives ymd.
QString TPedigreeDataModule::sqlServerDateFormatStatement(const QString &shortDateFormat)
{
    QString format = shortDateFormat;
    QChar separator = QLatin1Char('.');
    if (format.contains(QLatin1Char('/')))
        separator = QLatin1Char('/');
    else if (format.contains(QLatin1Char('-')))
        separator = QLatin1Char('-');
    QString letters = format.isEmpty() ? QString() : QString(format.at(0).toLower());
    for (int round = 0; round < 2; ++round) {
        const qsizetype at = format.indexOf(separator);
        if (at < 0 || at + 1 >= format.size())
            break;
        letters += format.at(at + 1).toLower();
        // Blanks the separator just used, so that the next round finds the second one.
        format[at] = QLatin1Char(' ');
    }
    return QStringLiteral("SET DATEFORMAT ") + letters + QStringLiteral("; ");
}

void TPedigreeDataModule::setSQLServerDateFormat(TDataConnection &connection)
{
    if (!fIsSQLServer)
        return;
    // Every date-time text the writers send is "yyyy-MM-dd HH:mm:ss", whatever the
    // workstation's own order: the server must read it in that order.
    runServerStatement(connection, sqlServerDateFormatStatement(QStringLiteral("yyyy-MM-dd")));
}

// No value means that the statement failed and the failure was already shown. A statement that ran
// without giving a row returns a null QVariant, which still counts as a value; CheckDBVersions
// relies on this to tell success from failure. An installed hook answers in place of the database.
std::optional<QVariant> TPedigreeDataModule::runServerStatement(TDataConnection &connection,
                                                                const QString &sql)
{
    if (fStatementHook) {
        std::optional<QVariant> result = fStatementHook(sql);
        if (!result) {
            connection.connection().clearErrors();
            connection.connection().addError(connection.name(),
                                             QStringLiteral("The statement failed."));
            showDBErrors(connection.connection());
        }
        return result;
    }
    std::optional<QSqlQuery> query = readOrReport(connection, sql);
    if (!query)
        return std::nullopt;
    return query->next() ? query->value(0) : QVariant();
}

// Runs a statement and shows a failure at once, so callers only test for a value and must not
// report it again. It serves for inserts, updates and deletes as well, where the returned query
// has no rows.
std::optional<QSqlQuery> TPedigreeDataModule::readOrReport(TDataConnection &connection,
                                                           const QString &sql,
                                                           const QVariantList &values)
{
    TStatementResult result = connection.run(sql, values);
    if (result.ok())
        return std::move(result.query);
    showDBErrors(connection.connection());
    return std::nullopt;
}

// Draws keys until the table has none like it. The key is not reserved: it is free only as long as
// nobody else inserts it before the caller does. Both names go into the SQL as text and so must be
// identifiers from the code, not user input.
int TPedigreeDataModule::nextRecordID(const QString &FieldName, const QString &TableName)
{
    // One statement per table, its key bound: a family's rows draw thousands of keys.
    const QString sql = QStringLiteral("SELECT ") + FieldName + QStringLiteral(" FROM ") + TableName
                        + QStringLiteral(" WHERE ") + FieldName + QStringLiteral("=:param0 ;");
    for (;;) {
        const auto *source = TScopedInstance<TRecordKeySource>::installed();
        // Looked up for each draw; an installed key source takes the place of the random one. It
        // must move on to other keys, as one that kept giving a taken key would keep the loop
        // running.
        const int key = source && source->next ? source->next() : drawDefaultKey();
        QSqlError error;
        const std::optional<bool> taken = PedigreeDBConnection.findsRow(sql, {key}, error);
        if (!taken) {
            showDBErrors(PedigreeDBConnection.connection());
            // Thrown after the error was shown, so those who catch it return a failure without a
            // second message.
            throw TRecordKeyError(error.text().toStdString());
        }
        if (!*taken)
            return key;
    }
}

// The same draw with the arguments the other way round, table first.
int TPedigreeDataModule::NewRecID(const QString &tableName, const QString &fieldName)
{
    return nextRecordID(fieldName, tableName);
}

// Engines hand over yes/no fields as booleans, numbers or text. Null is false, and a number is
// true unless it is zero, so -1 and 1 both count. Text that is no whole number is tried as a
// decimal, so "0.5" is true; text that is no number at all, even "true", gives false.
bool TPedigreeDataModule::asBool(const QVariant &field)
{
    if (field.isNull())
        return false;
    if (field.typeId() == QMetaType::Bool)
        return field.toBool();
    bool ok = false;
    const qlonglong n = field.toLongLong(&ok);
    if (ok)
        return n != 0;
    const double d = field.toDouble(&ok);
    return ok && d != 0.0;
}

void TPedigreeDataModule::LoadTestKinds()
{
    // Read in the order of TestKindID, so a description's place in the list follows its key. When
    // the read fails the list is left alone.
    std::optional<QSqlQuery> query = readOrReport(
        PedigreeDBConnection,
        QStringLiteral("SELECT TestDescription FROM TestKinds ORDER BY TestKindID;"));
    if (!query)
        return;
    while (query->next())
        TestKinds << query->value(0).toString();
}

// Empty both when the read fails, which has then been shown, and when the table has no row. Only
// the first row counts.
QString TPedigreeDataModule::readDBVersion()
{
    std::optional<QSqlQuery> query = readOrReport(
        PedigreeDBConnection, QStringLiteral("SELECT DBVersion FROM DatabaseInformation;"));
    if (!query || !query->next())
        return QString();
    return query->value(0).toString().trimmed();
}

// The new key is the number of rows plus one, so four kinds give 5. This holds only while the keys
// run from 1 without gaps. Returns the key, or -1 after showing the error.
int TPedigreeDataModule::appendTestKind()
{
    std::optional<QSqlQuery> count =
        readOrReport(PedigreeDBConnection, QStringLiteral("SELECT COUNT(*) FROM TestKinds;"));
    if (!count || !count->next())
        return -1;
    const int id = count->value(0).toInt() + 1;
    // Lets go of the finished read before the same table is written.
    count.reset();
    if (!PedigreeDBConnection.run(
            QStringLiteral("INSERT INTO TestKinds (TestKindID, TestDescription) VALUES (:param0, "
                           ":param1);"),
            {id, QStringLiteral("Description")})) {
        showDBErrors(PedigreeDBConnection.connection());
        return -1;
    }
    return id;
}

// Returns the new key, or -1 on failure. Either way the user is told once: by nextRecordID when no
// key could be drawn, here when the insert fails.
int TPedigreeDataModule::appendInformationSource(const QString &name,
                                                 const QString &address,
                                                 const QString &comments)
{
    int id = -1;
    try {
        id = NewRecID(QStringLiteral("InformationSources"), QStringLiteral("InformationSourceID"));
    } catch (const std::exception &) {
        return -1; // reported where the key was drawn
    }
    if (!PedigreeDBConnection.run(
            QStringLiteral("INSERT INTO InformationSources (InformationSourceID, Name, Address, "
                           "Comments) VALUES (:param0, :param1, :param2, :param3);"),
            {id, name, address, comments})) {
        showDBErrors(PedigreeDBConnection.connection());
        return -1;
    }
    return id;
}

// With no prompt installed the answer is empty, which callers treat like a user who cancelled.
QString promptConnectionString(const QString &label, const QString &startText)
{
    const auto *prompt = TScopedInstance<TConnectionStringPrompt>::installed();
    return prompt && prompt->ask ? prompt->ask(label, startText) : QString();
}

// ---- Version check ----

void TPedigreeDataModule::CheckDBVersions()
{
    // Compared as text, character by character: "1.4" is newer, "1.100" older.
    if (!(settings().DBVersion() < kRequiredDBVersion))
        return;
    // For such an engine the user is only told; nothing is changed and the stored version stays.
    if (!pedigreeDialect().upgradesSchemaItself()) {
        showMessageDialog(
            QStringLiteral("Database version"),
            QStringLiteral("This version of the program requires a modified version of "
                           "the database"),
            QStringLiteral("Please ask your system manager to run the database update "
                           "routine"),
            cbOK,
            0,
            tiError);
        return;
    }
    const QString reached = runUpgradeSteps(
        PedigreeDBConnection.database(),
        serverUpgradeSteps(),
        settings().DBVersion(),
        [this](const QString &sql) {
            return runServerStatement(PedigreeDBConnection, sql).has_value();
        });
    // Written only when the steps moved the version on, so a run that got nowhere leaves the
    // setting untouched.
    if (reached != settings().DBVersion())
        settings().setDBVersion(reached);
}

// ---- Ethnicities ----

bool TPedigreeDataModule::loadEthnicitiesTable()
{
    // Cleared before the read, so after a failure the list is empty instead of out of date.
    fEthnicities.clear();
    std::optional<QSqlQuery> query =
        readOrReport(PedigreeDBConnection,
                     QStringLiteral("SELECT EthnicitiesID, EthnicityDescription, Provenance, "
                                    "ExternalCode FROM Ethnicities;"));
    if (!query)
        return false;
    while (query->next()) {
        fEthnicities.push_back({query->value(0).toInt(),
                                query->value(1).toString(),
                                query->value(2).toString(),
                                query->value(3).toString()});
    }
    return true;
}

// The row is stored first and the list in memory follows only on success, so the two agree.
// Returns the new key, or -1 when drawing the key or inserting failed, both already shown.
int TPedigreeDataModule::createEthnicity(const QString &description,
                                         const QString &provenance,
                                         const QString &code)
{
    try {
        const int id = nextRecordID(QStringLiteral("EthnicitiesID"), QStringLiteral("Ethnicities"));
        if (!readOrReport(PedigreeDBConnection,
                          QStringLiteral("INSERT INTO Ethnicities (EthnicitiesID, "
                                         "EthnicityDescription, Provenance, ExternalCode) VALUES "
                                         "(?, ?, ?, ?)"),
                          {id, description, provenance, code}))
            return -1;
        fEthnicities.push_back({id, description, provenance, code});
        // Remembered in order of creation, so that TEthnicitiesOfRead can tell which rows came
        // after it was made.
        fEthnicitiesCreated.push_back(id);
        return id;
    } catch (const TRecordKeyError &) {
        return -1; // reported where it happened
    }
}

// A delete that finds no row is still a success and removes the entry from memory; only a failed
// statement keeps it. The record of created keys is not shortened.
bool TPedigreeDataModule::dropEthnicity(int id)
{
    if (!PedigreeDBConnection.run(
            QStringLiteral("DELETE FROM Ethnicities WHERE EthnicitiesID = :param0;"), {id})) {
        showDBErrors(PedigreeDBConnection.connection());
        return false;
    }
    std::erase_if(fEthnicities, [id](const TEthnicity &e) { return e.id == id; });
    return true;
}

// Notes how many ethnicities had been created so far; those from that position on belong to this
// read and are taken back unless it is kept. With 2 before and 5 at the end, the entries at 2, 3
// and 4 are dropped.
TEthnicitiesOfRead::TEthnicitiesOfRead(TPedigreeDataModule *module)
    : fModule(module)
    , fCreatedBefore(module ? module->ethnicitiesCreated().size() : 0)
{}

TEthnicitiesOfRead::~TEthnicitiesOfRead()
{
    if (fKept || !fModule)
        return;
    // A row added inside a transaction rolled back since is gone already: its delete finds
    // nothing, and the list forgets it all the same.
    const std::vector<int> created = fModule->ethnicitiesCreated();
    for (std::size_t i = fCreatedBefore; i < created.size(); ++i)
        fModule->dropEthnicity(created[i]);
}

// Answers from the list in memory, with an empty text for an unknown key.
QString TPedigreeDataModule::EthnicityFromID(int id) const
{
    for (const TEthnicity &e : fEthnicities) {
        if (e.id == id)
            return e.description;
    }
    return QString();
}

// Adds to what items already holds; a caller that wants a fresh list clears it first.
void TPedigreeDataModule::LoadEthnicities(QList<QPair<QString, int>> &items) const
{
    for (const TEthnicity &e : fEthnicities)
        items.append({e.description, e.id});
}

// A key that is not in the loaded list sends no statement. The entry in memory changes only after
// the database took the update, so a failure leaves both as they were.
void TPedigreeDataModule::ModifyEthnicities(int id,
                                            const QString &description,
                                            const QString &provenance,
                                            const QString &code)
{
    for (TEthnicity &e : fEthnicities) {
        if (e.id != id)
            continue;
        if (!readOrReport(PedigreeDBConnection,
                          QStringLiteral("UPDATE Ethnicities SET EthnicityDescription = ?, "
                                         "Provenance = ?, ExternalCode = ? WHERE EthnicitiesID = ?"),
                          {description, provenance, code, id}))
            return;
        e.description = description;
        e.provenance = provenance;
        e.externalCode = code;
        return;
    }
}

bool TPedigreeDataModule::isAshkenaziEthnicity(int id) const
{
    return isAshkenaziDescription(EthnicityFromID(id));
}

// ---- Other reference readers ----

void TPedigreeDataModule::getChromosomeList(QStringList &list)
{
    list.clear();
    std::optional<QSqlQuery> query = readOrReport(
        PedigreeDBConnection,
        QStringLiteral("SELECT Chromosome FROM GeneticMarkers GROUP BY Chromosome;"));
    if (!query)
        return;
    while (query->next())
        list << query->value(0).toString();
    // The second read adds the marker sets to the same list, each with its chromosome and name
    // joined into one entry. If either read fails the method returns before sorting, with what was
    // collected so far.
    query = readOrReport(PedigreeDBConnection,
                         QStringLiteral("SELECT Chromosome, Name FROM MarkerSets;"));
    if (!query)
        return;
    while (query->next())
        list << chromosomes::setEntry(query->value(0).toString(), query->value(1).toString());
    chromosomes::sortNaturally(list);
}

// Writes each tag to the module's own table and to the shared one. Symbols without a row keep the
// value they had, and keys outside the enumeration are skipped because they would index past the
// arrays.
void TPedigreeDataModule::readSymbolAssociations()
{
    std::optional<QSqlQuery> query = readOrReport(
        PedigreeDBConnection, QStringLiteral("SELECT SymbolID, analysisTag from symbolNames;"));
    if (!query)
        return;
    while (query->next()) {
        bool ok = false;
        const int id = query->value(0).toInt(&ok);
        if (!ok || id < 0 || id >= enumCount<eSymbolTypes>)
            continue; // not a symbol type
        fSymbolAnalysis[std::size_t(id)] = query->value(1).toInt();
        symbolAnalysisTags()[std::size_t(id)] = fSymbolAnalysis[std::size_t(id)];
    }
}

// -1 both for a value outside the enumeration and for a symbol whose tag was never read.
int TPedigreeDataModule::symbolAnalysisTag(eSymbolTypes mark) const
{
    const int m = int(mark);
    return m >= 0 && m < enumCount<eSymbolTypes> ? fSymbolAnalysis[std::size_t(m)] : -1;
}

void TPedigreeDataModule::deleteUserQuery(const QString &id)
{
    // Without a key there is nothing to delete, so no statement is sent.
    if (id.isEmpty())
        return;
    readOrReport(
        PedigreeDBConnection, QStringLiteral("DELETE FROM UserQueries WHERE QueryID = ?;"), {id});
}

// ---- The consultand's tumour ----

namespace {

// Likelihoods by carrier class (BRCA1, BRCA2, neither), grade 1 to 3 and receptor state 0 to 6.
constexpr double kTumourLikelihood[3][3][7] = {
    {{0.035, 0.009, 0.026, 0.002, 0.007, 0.007, 0.019},
     {0.069, 0.018, 0.051, 0.005, 0.013, 0.013, 0.038},
     {0.897, 0.234, 0.663, 0.061, 0.173, 0.173, 0.49}},
    {{0.111, 0.064, 0.047, 0.046, 0.018, 0.034, 0.013},
     {0.26, 0.15, 0.11, 0.108, 0.042, 0.079, 0.031},
     {0.63, 0.363, 0.267, 0.261, 0.102, 0.192, 0.075}},
    {{0.181, 0.132, 0.047, 0.084, 0.048, 0.03, 0.017},
     {0.466, 0.342, 0.124, 0.218, 0.124, 0.079, 0.045},
     {0.383, 0.281, 0.102, 0.179, 0.102, 0.065, 0.037}},
};

QString receptorText(bool done, bool positive)
{
    if (!done)
        return QStringLiteral("?");
    return positive ? QStringLiteral("+ve") : QStringLiteral("-ve");
}

QString probabilityText(double value)
{
    return QString::asprintf("%8.6f", value);
}

} // namespace

void TPedigreeDataModule::applyConsultandTumourInfo(const QString &accessionNumber,
                                                    int pedigreeID,
                                                    const QString &probabilities,
                                                    QStringList &output)
{
    if (!UserDataConnection.Connected())
        return;
    std::optional<QSqlQuery> found = readOrReport(
        UserDataConnection,
        QStringLiteral("SELECT * FROM Tumours WHERE (AccessionNo = ?) AND (PedigreeID = ?);"),
        {accessionNumber, pedigreeID});
    if (!found || !found->next())
        return;
    const QSqlQuery &query = *found;
    const int grade = query.value(QStringLiteral("BrCaGrade")).toInt();
    // The table knows grades 1 to 3 only; any other grade says nothing.
    if (grade < 1 || grade > 3)
        return;
    const bool erDone = asBool(query.value(QStringLiteral("ERDone")));
    const bool prDone = asBool(query.value(QStringLiteral("PRDone")));
    const bool erPositive = asBool(query.value(QStringLiteral("ERResult")));
    const bool prPositive = asBool(query.value(QStringLiteral("PRResult")));
    // State 0 is ER not done, and PR is then ignored. 1 and 2 are ER positive and negative without
    // PR. 3 and 4 are ER positive with PR positive and negative, 5 and 6 the same for ER negative.
    // In the table a less exact state is the sum of its finer ones: for BRCA1 at grade 3, 0.234 +
    // 0.663 = 0.897.
    int state = 0;
    if (erDone && erPositive)
        state = prDone ? (prPositive ? 3 : 4) : 1;
    else if (erDone)
        state = prDone ? (prPositive ? 5 : 6) : 2;

    const QStringList parts = probabilities.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return;
    double carrier[3]; // neither, BRCA1, BRCA2 as given
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Read with a decimal point whatever the workstation's locale, so "0.05" means the same
        // everywhere.
        carrier[i] = QLocale::c().toDouble(parts.at(i), &ok);
        if (!ok)
            return;
    }
    // The two orders differ: the text gives neither, BRCA1, BRCA2, while the table has BRCA1,
    // BRCA2, neither. So carrier[1] goes with row 0 and carrier[0] with row 2.
    const double brca1 = carrier[1] * kTumourLikelihood[0][grade - 1][state];
    const double brca2 = carrier[2] * kTumourLikelihood[1][grade - 1][state];
    const double neither = carrier[0] * kTumourLikelihood[2][grade - 1][state];
    const double sum = brca1 + brca2 + neither;
    if (!(sum > 0.0))
        return; // nothing to weigh: the quotients would not be numbers
    static const QString grades[] = {
        QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III")};
    output << QString() << QStringLiteral("Using information about the consultand's tumour")
           << QStringLiteral("  Tumour grade = ") + grades[grade - 1]
           << QStringLiteral("     ER status = ") + receptorText(erDone, erPositive)
           << QStringLiteral("     PR status = ") + receptorText(prDone, prPositive)
           << QStringLiteral("  Prob BrCa1   = ") + probabilityText(brca1 / sum)
           << QStringLiteral("  Prob BrCa2   = ") + probabilityText(brca2 / sum)
           << QStringLiteral("  Prob neither = ") + probabilityText(neither / sum) << QString();
}

// ---- TDBManifestations ----

TDBManifestations::TDBManifestations() = default;
TDBManifestations::~TDBManifestations() = default;

void TDBManifestations::refresh(TPedigreeDataModule &module)
{
    if (!module.openNamedConnection(module.PedigreeDBConnection, QStringLiteral("PedigreeDB"))) {
        showMessageDialog(QStringLiteral("Refreshing manifestations"),
                          QStringLiteral("Unable to open pedigreeDB data source."),
                          QStringLiteral("Please check that the pedigree database is available."),
                          cbOK,
                          0,
                          tiInformation);
    }
    // The left join keeps manifestations without any analysis: they come as one row with a null
    // AnalysisID. One with several analyses comes as several rows.
    const QString sql =
        QStringList{
            QStringLiteral("SELECT MANIFESTATIONS.ManifestationID, MANIFESTATIONS.NAME, "),
            QStringLiteral("MANIFESTATIONANALYSES.AnalysisID "),
            QStringLiteral(" FROM Manifestations "),
            QStringLiteral(" LEFT JOIN MANIFESTATIONAnalyses "),
            QStringLiteral(
                "ON MANIFESTATIONS.ManifestationID=MANIFESTATIONANALYSES.ManifestationID;"),
        }
            .join(QLatin1Char('\n'));
    TStatementResult read = module.PedigreeDBConnection.run(sql);
    if (!read.ok()) {
        showDBErrors(module.PedigreeDBConnection.connection());
        return;
    }
    QSqlQuery &query = read.query;
    // Cleared only after the read succeeded, so a failed refresh keeps the old entries. Pointers
    // handed out by getManifestation end here.
    fEntries.clear();
    QString previous;
    bool first = true;
    while (query.next()) {
        const QString name = query.value(1).toString();
        // A new entry starts whenever the name differs from the row before, so the rows of one
        // manifestation must follow each other. The flag is needed because an empty name in the
        // first row would equal the still empty previous.
        if (first || name != previous) {
            auto entry = std::make_unique<TManifestation>();
            entry->setDescription(name.toUpper());
            fEntries.push_back(std::move(entry));
        }
        first = false;
        previous = name;
        if (!query.value(2).isNull())
            fEntries.back()->addTag(query.value(2).toInt());
    }
}

// The entry stays owned by this object and lasts until the next successful refresh; an index out
// of range gives null.
TManifestation *TDBManifestations::getManifestation(int index) const
{
    return index >= 0 && index < int(fEntries.size()) ? fEntries[std::size_t(index)].get()
                                                      : nullptr;
}

int TDBManifestations::indexOf(const QString &name) const
{
    // Descriptions were stored in capitals by refresh, so the wanted name is raised too and case
    // does not matter.
    const QString wanted = name.toUpper();
    for (std::size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i]->description() == wanted)
            return int(i);
    }
    return -1;
}

// ---- In-memory datasets ----

TClientDataSet *CreateAndOpenClientDataset(QObject *owner,
                                           TDataConnection &connection,
                                           const QString &commandText,
                                           const QString &parameter)
{
    // An empty parameter means that nothing is bound, so it suits only a text without a
    // placeholder. Forward-only is enough, as the rows are copied once from first to last.
    TStatementResult read =
        connection.run(commandText,
                       parameter.isEmpty() ? QVariantList() : QVariantList{parameter},
                       eStatementUse::suForwardOnly);
    // Unlike the readers above this one throws and shows nothing, so the caller must catch and
    // report.
    if (!read.ok())
        throw TDatabaseError(read.error.text().toStdString());
    QSqlQuery &query = read.query;

    auto dataset = std::make_unique<TClientDataSet>();
    // A child of the dataset, so it goes with the dataset if anything below throws.
    auto *rows = new QStandardItemModel(dataset.get());
    // Taken from the statement, not from a row, so a result without rows still gets its columns
    // and their names.
    const QSqlRecord record = query.record();
    rows->setColumnCount(record.count());
    for (int c = 0; c < record.count(); ++c) {
        rows->setHeaderData(c, Qt::Horizontal, record.fieldName(c));
        // The field's type is kept beside its name under a role of its own, so it is known even
        // where there are no values to judge by.
        rows->setHeaderData(
            c, Qt::Horizontal, record.field(c).metaType().id(), TClientDataSet::kFieldTypeRole);
    }
    while (query.next()) {
        QList<QStandardItem *> row;
        for (int c = 0; c < record.count(); ++c) {
            auto *item = new QStandardItem;
            item->setData(query.value(c), Qt::EditRole);
            row.append(item);
        }
        rows->appendRow(row);
    }
    dataset->setSourceModel(rows);
    // Until here the unique_ptr owned the dataset. Now the owner deletes it, or the caller must
    // when owner is null.
    dataset->setParent(owner);
    return dataset.release();
}
