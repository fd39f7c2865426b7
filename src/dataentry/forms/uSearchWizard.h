#pragma once

#include "foundation/uPresenter.h"

#include <QDialog>
#include <QStringList>

/**
 * The search wizard as another form runs it: the find dialog (run type `asfSearch`) and the
 * pedigree details grid (`asfEdit`) show its form and read back the statement it built and the
 * values of its parameters. The form that runs it owns it while it is shown.
 */
class ISearchWizard
{
public:
    virtual ~ISearchWizard() = default;
    /** The wizard's form, shown modally through the presenter. */
    virtual QDialog &form() = 0;
    /** Runs the wizard, by default its form shown modally; OK when a statement was built. */
    virtual int run() { return presenter().execModal(form()); }
    /** The statement built, one line each (`AFQuery`). */
    virtual QStringList AFQuery() const = 0;
    /** The values of the statement's parameters in order (`Params`): ":param0", ":param1", ... */
    virtual QStringList Params() const = 0;
};
