#include "admin/forms/uUserDetailsForms.h"

#include "admin/forms/uStandInForms.h"
#include "admin/uUserDetails.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

namespace {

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
    settings().loadAttributes(true);
    {
        TCheckInOutForm form(parent);
        form.showModalForm();
    }
    settings().writeAttributes();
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
