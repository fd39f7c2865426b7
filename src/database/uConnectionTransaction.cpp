#include "database/uConnectionTransaction.h"

#include "database/uPedigreeDataModule.h"

#include <QSqlError>

TConnectionTransaction::TConnectionTransaction(TDataConnection &connection)
    : fConnection(connection)
    , fDb(connection.database())
{
    fOpen = fDb.transaction();
}

TConnectionTransaction::~TConnectionTransaction()
{
    if (fOpen)
        fDb.rollback();
}

bool TConnectionTransaction::commit()
{
    if (!fOpen)
        return true;
    fOpen = false;
    if (fDb.commit())
        return true;
    fConnection.connection().setLastError(fDb.lastError());
    fDb.rollback();
    return false;
}
