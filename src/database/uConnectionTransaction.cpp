#include "database/uConnectionTransaction.h"

#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"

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

bool refusedBesideCheckPoint(std::initializer_list<const TDataConnection *> connections,
                             const QString &title)
{
    for (const TDataConnection *connection : connections) {
        if (!connection || !connection->checkPointOpen())
            continue;
        showMessageDialog(title,
                          QStringLiteral("The pedigree window holds a checkpoint, so nothing "
                                         "else can be written to the database now."),
                          QStringLiteral("Post the changes or clear the checkpoint, and try "
                                         "again."),
                          cbOK,
                          0,
                          tiWarning);
        return true;
    }
    return false;
}

bool refusedBesideCheckPoint(const QString &title)
{
    const TPedigreeDataModule *module = PedigreeDataModule();
    return module && refusedBesideCheckPoint({&module->PedigreeDBConnection}, title);
}
