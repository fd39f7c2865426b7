/*
 * Ties a database transaction to the life of a scope object, and holds the messages shown when a
 * checkpoint blocks a write. The constructor begins, commit() ends, and the destructor rolls back
 * whatever is still open; fOpen records whether that duty remains. The refusal functions ask
 * connections for an open checkpoint and warn at most once per call.
 */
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
    // Cleared before the attempt, so that the destructor does not roll back a second time,
    // whichever way the commit goes.
    fOpen = false;
    if (fConnection.commitTransaction())
        return true;
    fConnection.rollbackTransaction();
    return false;
}

bool refuseAndTellBesideCheckPoint(std::initializer_list<const TDataConnection *> connections,
                                   const QString &title)
{
    for (const TDataConnection *connection : connections) {
        // Null pointers are passed over. The first open checkpoint ends the loop, so two of them
        // still give one message.
        if (!connection || !connection->checkPointOpen())
            continue;
        tellCheckPointRefusal(title);
        return true;
    }
    return false;
}

bool refuseAndTellBesideCheckPoint(const QString &title)
{
    const TPedigreeDataModule *module = PedigreeDataModule();
    // Without a data module there is no connection to ask, and the answer is false.
    return module && refuseAndTellBesideCheckPoint({&module->PedigreeDBConnection}, title);
}

// ---- The check-point's words ----

namespace {

const QString kCheckPointRefusal = QStringLiteral("The pedigree window holds a checkpoint, so "
                                                  "nothing else can be written to the database "
                                                  "now.");
const QString kCheckPointEnded =
    QStringLiteral("The database ended the checkpoint: nothing since the checkpoint was kept.");
const QString kCheckPointLost =
    QStringLiteral("The connection to the database was lost: nothing since the checkpoint was "
                   "kept.");

} // namespace

const QString &checkPointRefusalText()
{
    return kCheckPointRefusal;
}

const QString &checkPointEndedText(bool lost)
{
    return lost ? kCheckPointLost : kCheckPointEnded;
}

void tellCheckPointRefusal(const QString &title)
{
    showMessageDialog(title,
                      kCheckPointRefusal,
                      QStringLiteral("Post the changes or clear the checkpoint, and try again."),
                      cbOK,
                      0,
                      tiWarning);
}
