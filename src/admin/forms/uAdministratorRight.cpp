/*
 * Hands out the data module's pedigree connection, opening it on demand; the pointer refers to the
 * module's own member, so callers must not delete it.
 */
#include "admin/forms/uAdministratorRight.h"

#include "database/uPedigreeDataModule.h"

TDataConnection *pedigreeDBConnection()
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        return nullptr;
    TDataConnection &connection = module->PedigreeDBConnection;
    if (!connection.Connected()
        && !module->openNamedConnection(connection, QStringLiteral("PedigreeDB")))
        return nullptr;
    return &connection;
}
