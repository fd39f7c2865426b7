#include "database/uConnectionTransaction.h"

#include "database/uPedigreeDataModule.h"

TConnectionTransaction::TConnectionTransaction(TDataConnection &connection)
    : fConnection(connection)
{
    fOpen = fConnection.beginTransaction();
}

TConnectionTransaction::~TConnectionTransaction()
{
    if (fOpen)
        fConnection.rollbackTransaction();
}

bool TConnectionTransaction::commit()
{
    if (!fOpen)
        return true;
    fOpen = false;
    if (fConnection.commitTransaction())
        return true;
    fConnection.rollbackTransaction();
    return false;
}
