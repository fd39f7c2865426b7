#pragma once

#include "TSearchWizardStandIn.h"
#include "admin/forms/uEditPedsForm.h"

#include <QString>

/** The search wizard of the pedigree details grid as its stand-in. */
using TEditWizardStandIn = TSearchWizardStandIn;

/** The edit run's statement of every pedigree's fields, without its end. */
inline QString editRunSelectAll()
{
    return QStringLiteral(
        "SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, Author, ReviewDate, "
        "ReviewBy, ReviewReason, GroupMembership, Comments, PedigreeSize, IsLocked, LockedBy, "
        "LockDateTime, CheckedOut, CheckedOutDate, CheckedOutBy, ConsanguinityChecked, IsInUse "
        "FROM Pedigrees ");
}
