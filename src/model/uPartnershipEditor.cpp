/*
 * Provides the editor used when none is installed, which cancels without touching either argument.
 */
#include "model/uPartnershipEditor.h"

#include "foundation/uPresenter.h"

IPartnershipEditor::~IPartnershipEditor() = default;

namespace {

class TNoPartnershipEditor final : public IPartnershipEditor
{
public:
    int editPartnership(TFamAttributes &, setRelInfo &) override { return mrCancel; }
};

} // namespace

IPartnershipEditor &partnershipEditor()
{
    // Static, so the returned reference outlives the call.
    static TNoPartnershipEditor standIn;
    return TScopedInstance<IPartnershipEditor>::installedOr(standIn);
}
