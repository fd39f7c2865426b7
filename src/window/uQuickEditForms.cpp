/*
 * Hands out the quick-edit forms through scoped instances and falls back to forms that answer
 * mrCancel, so a caller that saves only on mrOk changes nothing.
 */
#include "window/uQuickEditForms.h"

#include "foundation/uPresenter.h"

namespace {

class TNoQuickIndividualForm final : public IQuickIndividualForm
{
public:
    int showQuickIndividual(TSymbol &, TPedigree &) override { return mrCancel; }
};

class TNoAdditionalEditForm final : public IAdditionalEditForm
{
public:
    int showAdditionalEdit(TSymbol &, bool) override { return mrCancel; }
};

} // namespace

IQuickIndividualForm::~IQuickIndividualForm() = default;

IAdditionalEditForm::~IAdditionalEditForm() = default;

IQuickIndividualForm &quickIndividualForm()
{
    static TNoQuickIndividualForm standIn;
    return TScopedInstance<IQuickIndividualForm>::installedOr(standIn);
}

std::unique_ptr<IQuickIndividualForm> makeQuickIndividualForm()
{
    const TQuickIndividualFormMaker *maker =
        TScopedInstance<TQuickIndividualFormMaker>::installed();
    // An empty std::function throws when called, so a maker without a function gives null just as
    // no maker at all does.
    return maker && maker->make ? maker->make() : nullptr;
}

IAdditionalEditForm &additionalEditForm()
{
    static TNoAdditionalEditForm standIn;
    return TScopedInstance<IAdditionalEditForm>::installedOr(standIn);
}
