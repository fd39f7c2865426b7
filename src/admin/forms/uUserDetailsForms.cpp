#include "admin/forms/uUserDetailsForms.h"

#include "admin/forms/uStandInForms.h"
#include "admin/uUserDetails.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <QSqlQuery>

#include <optional>

namespace {

/** The name kept for the id; nothing without a row or when the table is out of reach. */
std::optional<QString> lookUpUserName(const QString &userID)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module || !module->PedigreeDBConnection.Connected())
        return std::nullopt;
    TDataConnection &connection = module->PedigreeDBConnection;
    QSqlQuery query(connection.database());
    // Ids compare without regard to case on every engine, older files included.
    if (!connection.execBound(query,
                              QStringLiteral("SELECT Name FROM Users WHERE UPPER(UserID) = "
                                             "UPPER(:param0);"),
                              {userID}))
        return std::nullopt;
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

[[noreturn]] void reportAndThrow(TDataConnection &connection)
{
    showDBErrors(connection.connection());
    const auto &errors = connection.connection().errors();
    throw TDatabaseError(errors.isEmpty() ? std::string("The user's row could not be written")
                                          : errors.constLast().description.toStdString());
}

void storeDiseaseList(const QString &userID, const QString &fileName)
{
    TPedigreeDataModule *module = PedigreeDataModule();
    if (!module)
        throw TDatabaseError("No pedigree database connection");
    TDataConnection &connection = module->PedigreeDBConnection;
    if (!connection.Connected()
        && !module->openNamedConnection(connection, QStringLiteral("PedigreeDB")))
        reportAndThrow(connection);
    QSqlQuery query(connection.database());
    if (!connection.execBound(
            query,
            QStringLiteral("UPDATE users SET diseaseList = :param0 WHERE userID = :param1;"),
            {fileName, userID}))
        reportAndThrow(connection);
}

const bool gHooksInstalled = [] {
    installUserTableHooks();
    return true;
}();

} // namespace

bitset getGroupsForPedigree(const TUserDetails &user, QWidget *parent)
{
    const bitset groups = user.GroupMembership();
    const bitset rights = user.permissions();
    if (groups.isEmpty())
        return {};
    if (!rights.contains(TUserDetails::kGroupEditor) && !rights.contains(TUserDetails::kEditor))
        return {};
    if (rights.contains(TUserDetails::kEditor)
        && showMessageDialog(
               QStringLiteral("Assigning pedigree groups"),
               QStringLiteral("Do you want to assign this pedigree to the group(s) you belong to?"),
               QString(),
               cbYes | cbNo,
               0,
               tiQuestion)
               != mrYes)
        return {};
    if (groups.count() == 1)
        return groups;
    TGroupsForm form(parent);
    form.usage = forPedigree;
    form.userGroups = groups;
    form.ownerGroups = groups;
    return form.showModalForm() == mrOk ? form.userGroups : bitset();
}

void checkPedigreesInOut(QWidget *parent)
{
    if (ViewAttributes)
        ViewAttributes->loadAttributes(true);
    {
        TCheckInOutForm form(parent);
        form.showModalForm();
    }
    if (ViewAttributes)
        ViewAttributes->writeAttributes();
}

int showUserAdministration(QString &folder, QWidget *parent)
{
    TUserAdministrationForm form(parent);
    const int result = form.showModalForm();
    folder = form.OrvaneFolder;
    return result;
}

void installUserTableHooks()
{
    setUserTableHooks({lookUpUserName, storeDiseaseList});
}
