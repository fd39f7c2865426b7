#pragma once

#include "dataentry/forms/uSearchWizard.h"

#include <QDialog>
#include <QStringList>

/** The search wizard as its stand-in: a plain form answering a statement and its values. */
class TSearchWizardStandIn final : public ISearchWizard
{
public:
    TSearchWizardStandIn(QWidget *owner, QStringList query, QStringList params)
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
