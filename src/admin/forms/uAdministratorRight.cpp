#include "admin/forms/uAdministratorRight.h"

#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

bool checkAdministratorRight()
{
    if (UserDetails().permissions().contains(TUserDetails::kAdministrator))
        return true;
    showMessageDialog(QStringLiteral("User administration"),
                      QStringLiteral("You do not have the rights for this operation."),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return false;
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
