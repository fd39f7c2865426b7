#include "admin/forms/uAdministratorRight.h"
#include "admin/uUserAdministration.h"

#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

bool checkAdministratorRight()
{
    return useradmin::checkRights(useradmin::eAdminOperation::aoTool);
}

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
