#pragma once

#include "admin/forms/uEditPedsForm.h"

#include <QDialog>
#include <QStringList>

/** The search wizard of the pedigree details grid as its stand-in: a plain form answering a
 * statement and its values. */
class TEditWizardStandIn final : public IPedigreeEditWizard
{
public:
    TEditWizardStandIn(QWidget *owner, QStringList query, QStringList params)
        : fForm(owner)
        , fQuery(std::move(query))
        , fParams(std::move(params))
    {
        fForm.setObjectName(QStringLiteral("TAdvancedSearchForm"));
    }
    QDialog &form() override { return fForm; }
    QStringList AFQuery() const override { return fQuery; }
    QStringList Params() const override { return fParams; }

private:
    QDialog fForm;
    QStringList fQuery;
    QStringList fParams;
};

/** The edit run's statement of every pedigree's fields, without its end. */
inline QString editRunSelectAll()
{
    return QStringLiteral(
        "SELECT UserPedigreeID, PedigreeName, DateCreated, DateSaved, Author, ReviewDate, "
        "ReviewBy, ReviewReason, GroupMembership, Comments, PedigreeSize, IsLocked, LockedBy, "
        "LockDateTime, CheckedOut, CheckedOutDate, CheckedOutBy, ConsanguinityChecked, IsInUse "
        "FROM Pedigrees ");
}
