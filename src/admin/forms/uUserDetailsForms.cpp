/*
 * Puts the logged-on user's rights in front of the dialogs that depend on them: the group choice
 * for a new pedigree, the check-in and check-out, and the user administration. The functions that
 * open a form test their conditions first and leave early with an empty set, a message or
 * mrCancel, so no form is built for a refused call.
 */
#include "admin/forms/uUserDetailsForms.h"

#include "admin/forms/uStandInForms.h"
#include "admin/uUserDetails.h"
#include "database/forms/uCheckInOutForm.h"
#include "database/uConnectionTransaction.h"
#include "database/uPedigreeDataModule.h"
#include "database/uUserTables.h"
#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <optional>

bitset getGroupsForPedigree(const TUserDetails &user, QWidget *parent)
{
    const bitset groups = user.GroupMembership();
    const bitset rights = user.permissions();
    if (groups.isEmpty())
        return {};
    if (!rights.contains(TUserDetails::kGroupEditor) && !rights.contains(TUserDetails::kEditor))
        return {};
    // The && asks the question of editors alone; a group editor without kEditor goes straight on
    // to the groups.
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
    // This field is both input and result: it goes in as the full membership and is read back
    // after OK.
    form.userGroups = groups;
    form.ownerGroups = groups;
    return form.showModalForm() == mrOk ? form.userGroups : bitset();
}

bool mayCheckPedigreesInOut(const TUserDetails &user)
{
    return user.isValid() && user.CanCopyPedigrees() && user.canWritePedigree();
}

void checkPedigreesInOut(QWidget *parent)
{
    if (!mayCheckPedigreesInOut(UserDetails())) {
        tellMayNotCheckInOut();
        return;
    }
    settings().loadAttributes(true);
    {
        // Outside the open library there is no data module: the dialog then works on one of
        // its own, whose central connections are closed.
        std::optional<TPedigreeDataModule> ownModule;
        // A module made here lives in `ownModule`, declared before the form, so it is destroyed
        // after the form that uses it. The block closes before the settings are written.
        TPedigreeDataModule *module = PedigreeDataModule();
        if (!module)
            module = &ownModule.emplace();
        TUserDetails &user = UserDetails();
        TCheckInOutSetup setup;
        setup.module = module;
        setup.laptopPedigreeConnection = user.CheckInOutDBConnectionStr();
        setup.laptopUserConnection = user.CheckInOutUserConnectionStr();
        setup.userID = user.userID();
        setup.libraryFolder = user.dllPathname();
        // The connection strings are copied once, while these lambdas hold `user` by reference and
        // ask it again at every call.
        setup.rezuzUserName = [&user] { return user.RezuzUserName(); };
        setup.setRezuzUserName = [&user](const QString &name) { user.setRezuzUserName(name); };
        setup.mayCheckInOut = [&user] { return mayCheckPedigreesInOut(user); };
        TCheckInOutForm form(std::move(setup), parent);
        form.showModalForm();
    }
    settings().writeAttributes();
}

int showUserAdministration(QString &folder, QWidget *parent)
{
    // Its tools write lists and families on the pedigree connection, apart from any family's
    // check-point.
    if (refuseAndTellBesideCheckPoint(QStringLiteral("User administration")))
        return mrCancel;
    TUserAdministrationForm form(parent);
    const int result = form.showModalForm();
    // Copied whatever the result, so the caller looks at the result first; a refusal above leaves
    // `folder` untouched.
    folder = form.OrvaneFolder;
    return result;
}

TUserTableHooks userTableHooksOfTheDatabase()
{
    return {lookUpUserName, storeDiseaseList};
}
