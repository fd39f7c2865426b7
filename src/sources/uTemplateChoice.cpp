#include "sources/uTemplateChoice.h"

#include "foundation/uScopedInstance.h"

namespace {

/** Without the library's forms nobody can give a number: the new family is cancelled. */
class TNoTemplateForm final : public ITemplateForm
{
public:
    TTemplateChoice choose(TPedigreeDBSource &, const QString &pedNum) override
    {
        TTemplateChoice choice;
        choice.pedNum = pedNum;
        return choice;
    }
};

} // namespace

ITemplateForm::~ITemplateForm() = default;

ITemplateForm &templateForm()
{
    static TNoTemplateForm standIn;
    return TScopedInstance<ITemplateForm>::installedOr(standIn);
}
