#include "window/uEditTransaction.h"

#include "database/uPedigreeDB.h"
#include "foundation/uDBErrors.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <unordered_set>

struct TEditTransaction::TState
{
    TState(TPedigreeDBSource &source, TPedigree &pedigree)
        : source(source)
        , pedigree(pedigree)
        , transaction(source)
    {}

    TPedigreeDBSource &source;
    TPedigree &pedigree;
    TWriteTransaction transaction;
    // What had a row when the transaction began; only what this transaction began is forgotten.
    std::unordered_set<const TSymbol *> storedSymbols;
    std::unordered_set<const TRelationship *> storedRelationships;
};

TEditTransaction::TEditTransaction(TPedigreeDBSource *source, TPedigree &pedigree)
{
    if (!source || !source->pedigreeConnection())
        return;
    fState = std::make_unique<TState>(*source, pedigree);
    if (!fState->transaction.began())
        return;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        if (const TSymbol *symbol = pedigree.getSymbol(i);
            symbol && !symbol->getDBID(PedigreeDB).isEmpty())
            fState->storedSymbols.insert(symbol);
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        if (const TRelationship *relationship = pedigree.getRelationship(r);
            relationship && relationship->PedigreeDBID() != -1)
            fState->storedRelationships.insert(relationship);
}

TEditTransaction::~TEditTransaction()
{
    rollBack();
}

void TEditTransaction::commit()
{
    if (!fState)
        return;
    if (fState->transaction.commit()) {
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
    if (!state->transaction.began())
        return;
    state->transaction.rollback();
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
}
