#pragma once

#include "foundation/uEnumerations.h"
#include "foundation/uScopedInstance.h"

class TFamAttributes;

/**
 * The partnership form as the pedigree sees it: one form for the life of the library, which
 * the library puts in place (`TScopedInstance<IPartnershipEditor>`); tests put a scripted one
 * in place instead.
 */
class IPartnershipEditor
{
public:
    virtual ~IPartnershipEditor();
    /**
     * Shows the form modally on a copy of `attributes` and returns the modal result: 1 OK,
     * 2 Cancel (also the close box), 3 Delete. Only OK writes the copy back into `attributes`
     * and fills `changed` with the kinds of value the user changed; any other result leaves
     * both as they were given, so a cancelled edit reaches neither the drawing nor the rows.
     */
    virtual int editPartnership(TFamAttributes &attributes, setRelInfo &changed) = 0;
};

/**
 * The partnership form in place, else a stand-in of its own: without the window there is no
 * form, and every edit counts as cancelled.
 */
IPartnershipEditor &partnershipEditor();
