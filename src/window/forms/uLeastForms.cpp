/*
 * Builds a plain form that carries a run type and gives, by that type, a query in two pieces:
 * SELECT with its FROM, ending in a space so that text can follow it, and ORDER BY.
 */
#include "window/forms/uLeastForms.h"

TAdvancedSearchForm::TAdvancedSearchForm(QWidget *parent, TasfRunType type)
    : TLeastForm(QStringLiteral("TAdvancedSearchForm"), QStringLiteral("Pedigree reports"), parent)
    , runType(type)
{}

QStringList TAdvancedSearchForm::AFQuery() const
{
    switch (runType) {
    case asfSearch:
        // Four columns get aliases here, such as CO_Date for CheckedOutDate; the edit query keeps
        // the table's names, so code reading by name must know the type.
        return {QStringLiteral("SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, "
                               "Author, ReviewDate, ReviewBy, ReviewReason, GroupMembership AS "
                               "Groups, Comments, PedigreeSize AS PedSize, IsLocked, LockedBy, "
                               "LockDateTime, CheckedOut, CheckedOutDate AS CO_Date, CheckedOutBy "
                               "AS CO_By, ConsanguinityChecked, IsInUse FROM Pedigrees "),
                QStringLiteral("ORDER BY UserPedigreeID;")};
    case asfEdit:
        return {QStringLiteral("SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, "
                               "Author, ReviewDate, ReviewBy, ReviewReason, GroupMembership, "
                               "Comments, PedigreeSize, IsLocked, LockedBy, LockDateTime, "
                               "CheckedOut, CheckedOutDate, CheckedOutBy, ConsanguinityChecked, "
                               "IsInUse FROM Pedigrees "),
                QStringLiteral("ORDER BY UserPedigreeID;")};
    case asfReport:
        break;
    }
    // A report has no query here: callers must expect an empty list before taking either piece.
    return {};
}
