#include "window/uEditTransaction.h"

#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/uDBErrors.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <unordered_set>

namespace {

/** The connection reports only the first failure of the edit while it lives. */
class TOneReport
{
public:
    explicit TOneReport(TDBConnection &connection)
        : fConnection(connection)
    {
        fConnection.editBegun();
    }
    ~TOneReport() { fConnection.editEnded(); }
    TOneReport(const TOneReport &) = delete;
    TOneReport &operator=(const TOneReport &) = delete;

private:
    TDBConnection &fConnection;
};

} // namespace

struct TEditTransaction::TState
{
    TState(TPedigreeDBSource &source, TPedigree &pedigree)
        : source(source)
        , pedigree(pedigree)
        , oneReport(source.pedigreeConnection()->connection())
        , transaction(source)
    {
        source.editBegun();
    }
    ~TState() { source.editEnded(); }
    TState(const TState &) = delete;
    TState &operator=(const TState &) = delete;

    TPedigreeDBSource &source;
    TPedigree &pedigree;
    // Begun before the transaction and ended after it, which a failure may roll back.
    TOneReport oneReport;
    TWriteTransaction transaction;
    // The point of the transaction already open (a check-point's) where this edit began; empty
    // when the edit began a transaction of its own.
    QString savepoint;
    // What had a row when the transaction began; only what this transaction began is forgotten.
    std::unordered_set<const TSymbol *> storedSymbols;
    std::unordered_set<const TRelationship *> storedRelationships;
    // The diseases of the key that had a row: a diagnosis typed in the edit may have given one.
    std::unordered_set<const TManifestation *> storedDiseases;
    // The errors left on the connection when the edit began, put back when it is stored: an
    // edit this one joins still sees what failed in it before.
    QList<TDBError> earlierErrors;
};

namespace {

// Runs one of the dialect's statements on the connection; an empty one is nothing to run.
bool runDialectStatement(TDataConnection &connection, const QString &sql)
{
    return sql.isEmpty() || connection.run(sql, {}).ok();
}

} // namespace

TEditTransaction::TEditTransaction(TPedigreeDBSource *source, TPedigree &pedigree)
{
    if (!source || !source->pedigreeConnection())
        return;
    source->refuseEditBeforeShownAsStored(pedigree);
    fState = std::make_unique<TState>(*source, pedigree);
    if (TDataConnection &connection = *source->pedigreeConnection();
        !fState->transaction.began() && connection.atCheckPoint()) {
        // Directly inside a check-point the edit's own savepoint could not begin, and nothing of
        // it may be written outside one. A check-point that has ended is told as the edit
        // unwinds; any other reason is the database's.
        if (connection.checkPointEnded())
            throw TLockLostError("The checkpoint has ended.");
        showDBErrors(connection.connection());
        throw TDatabaseError("The change could not begin in the checkpoint.");
    }
    // Earlier failures were reported when they happened. From here on, an error left on the
    // connection is one of a statement of this edit, also when the writer or the family kept
    // the failure to itself; a failure that may be passed over is cleared where it happens.
    TDBConnection &errors = source->pedigreeConnection()->connection();
    fState->earlierErrors = errors.errors();
    errors.clearErrors();
    if (!fState->transaction.began()) {
        // Inside another store the edit's rows join its transaction: a savepoint lets a failed
        // edit be taken back without the store's earlier rows. (Directly inside a check-point
        // the edit began a savepoint of its own.)
        TDataConnection &connection = *source->pedigreeConnection();
        const TSqlDialect *dialect = connection.dialect();
        static int serial = 0;
        const QString name = QStringLiteral("edit_") + QString::number(++serial);
        if (!source->transactionOpen() || !dialect
            || dialect->savepointStatement(name).isEmpty()
            || !runDialectStatement(connection, dialect->savepointStatement(name)))
            return;
        fState->savepoint = name;
    }
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (const TSymbol *symbol = pedigree.getSymbol(i);
            symbol && !symbol->getDBID(PedigreeDB).isEmpty())
            fState->storedSymbols.insert(symbol);
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        if (const TRelationship *relationship = pedigree.getRelationship(r);
            relationship && relationship->PedigreeDBID() != -1)
            fState->storedRelationships.insert(relationship);
    const TManifestations &key = Manifestations();
    for (int m = 0; m < key.numManifestations(); ++m)
        if (const TManifestation *disease = key.getManifestation(m);
            disease && disease->DBID() >= 0)
            fState->storedDiseases.insert(disease);
}

TEditTransaction::~TEditTransaction()
{
    rollBack();
}

void TEditTransaction::commit()
{
    if (!fState)
        return;
    // An edit one of whose statements failed is not stored in part: what it wrote is taken
    // back, and the caller learns of it as of any other failed write. The database's own
    // report was shown when the statement failed.
    if (TDataConnection *connection = fState->source.pedigreeConnection();
        connection && !connection->connection().errors().isEmpty()) {
        const QList<TDBError> &errors = connection->connection().errors();
        const std::string reason = errors.constLast().description.toStdString();
        rollBack();
        throw TDatabaseError(reason);
    }
    if (fState->transaction.commit()) {
        if (TDataConnection *connection = fState->source.pedigreeConnection()) {
            if (!fState->savepoint.isEmpty() && connection->dialect())
                runDialectStatement(
                    *connection, connection->dialect()->releaseSavepointStatement(fState->savepoint));
            for (const TDBError &error : fState->earlierErrors)
                connection->connection().addError(error.source, error.description);
        }
        fState.reset();
        return;
    }
    // The failed commit was rolled back.
    TDataConnection *connection = fState->source.pedigreeConnection();
    rollBack();
    if (connection)
        showDBErrors(connection->connection());
    throw TDatabaseError("The change could not be stored.");
}

void TEditTransaction::rollBack()
{
    if (!fState)
        return;
    const std::unique_ptr<TState> state = std::move(fState);
    if (state->transaction.began()) {
        state->transaction.rollback();
    } else if (TDataConnection *connection = state->source.pedigreeConnection();
               !state->savepoint.isEmpty() && connection && connection->dialect()) {
        const TSqlDialect &dialect = *connection->dialect();
        runDialectStatement(*connection, dialect.rollbackToSavepointStatement(state->savepoint));
        runDialectStatement(*connection, dialect.releaseSavepointStatement(state->savepoint));
    } else {
        return;
    }
    TPedigree &pedigree = state->pedigree;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (TSymbol *symbol = pedigree.getSymbol(i); symbol
                                                     && !state->storedSymbols.contains(symbol)
                                                     && !symbol->getDBID(PedigreeDB).isEmpty())
            symbol->setDBID(PedigreeDB, QString());
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        if (TRelationship *relationship = pedigree.getRelationship(r);
            relationship && !state->storedRelationships.contains(relationship)
            && relationship->PedigreeDBID() != -1)
            relationship->setPedigreeDBID(-1);
    const TManifestations &key = Manifestations();
    for (int m = 0; m < key.numManifestations(); ++m)
        if (TManifestation *disease = key.getManifestation(m);
            disease && !state->storedDiseases.contains(disease) && disease->DBID() >= 0)
            disease->setDBID(-1);
}
