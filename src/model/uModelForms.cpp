#include "model/uModelForms.h"

#include "foundation/uPresenter.h"

IModelForms::~IModelForms() = default;

int IModelForms::showIndividualDataFormAt(TSymbol &symbol,
                                          int tabToShow,
                                          bool readOnly,
                                          std::optional<eSymInfo>)
{
    return showIndividualDataForm(symbol, tabToShow, readOnly);
}

int IModelForms::showManifestationColourForm(TPedigree &, bool)
{
    return mrCancel;
}

namespace {

// Without the data-entry unit there is no form to show: every form counts as
// cancelled, so no caller takes empty details for the user's answer.
class TNoForms final : public IModelForms
{
public:
    int showIndividualDataForm(TSymbol &, int, bool) override { return mrCancel; }
    int showDiagnosisDetailsForm(const QString &, TManifestationStatuses &) override
    {
        return mrCancel;
    }
};

TNoForms &noForms()
{
    static TNoForms forms;
    return forms;
}

IModelForms *gForms = nullptr;

} // namespace

IModelForms &modelForms()
{
    return gForms ? *gForms : noForms();
}

IModelForms *setModelForms(IModelForms *forms)
{
    IModelForms *former = gForms;
    gForms = forms;
    return former;
}

void resetModelFormsForTests()
{
    gForms = nullptr;
    noForms().setIsFromDatabase(false);
}
