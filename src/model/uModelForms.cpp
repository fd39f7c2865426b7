/*
 * Supplies cancelling defaults for the model's forms; modelForms() looks up the installed object
 * at each call, so forms put in place later are found.
 */
#include "model/uModelForms.h"

#include "foundation/uPresenter.h"

IModelForms::~IModelForms() = default;

int IModelForms::showIndividualDataFormAt(TSymbol &symbol,
                                          int tabToShow,
                                          bool readOnly,
                                          std::optional<eSymInfo>)
{
    // The virtual call reaches the derived class's own form, with the focus request dropped.
    return showIndividualDataForm(symbol, tabToShow, readOnly);
}

int IModelForms::showManifestationColourForm(TPedigree &, bool)
{
    return mrCancel;
}

int TNoModelForms::showIndividualDataForm(TSymbol &, int, bool)
{
    return mrCancel;
}

int TNoModelForms::showDiagnosisDetailsForm(const QString &, TManifestationStatuses &)
{
    // The statuses stay untouched, and TPedigree::addManifestation skips the individual on any
    // result but mrOk.
    return mrCancel;
}

IModelForms &modelForms()
{
    static TNoModelForms forms;
    return TScopedInstance<IModelForms>::installedOr(forms);
}
