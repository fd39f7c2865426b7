/*
 * Each accessor asks for the installed form anew on every call and falls back to a private one
 * that cancels at once without showing anything.
 */
#include "model/uHideMatchForms.h"

#include "foundation/uPresenter.h"

namespace {

class TNoHideUnhideForm final : public IHideUnhideForm
{
public:
    int showHideUnhide(TPedigree &) override { return mrCancel; }
};

class TNoMatchGenerationsForm final : public IMatchGenerationsForm
{
public:
    // Leaves both indexes as the caller set them, which the interface requires for any result but
    // OK.
    int showMatchGenerations(TPedigree &, TPedigree &, int &, int &) override { return mrCancel; }
};

} // namespace

IHideUnhideForm::~IHideUnhideForm() = default;

IMatchGenerationsForm::~IMatchGenerationsForm() = default;

IHideUnhideForm &hideUnhideForm()
{
    // Static because the returned reference must outlive this call.
    static TNoHideUnhideForm standIn;
    return TScopedInstance<IHideUnhideForm>::installedOr(standIn);
}

IMatchGenerationsForm &matchGenerationsForm()
{
    static TNoMatchGenerationsForm standIn;
    return TScopedInstance<IMatchGenerationsForm>::installedOr(standIn);
}
