#pragma once

#include "foundation/uScopedInstance.h"

#include <functional>
#include <memory>

class TPedigree;
class TSymbol;

/**
 * The quick individual form as the editing controller sees it: first names, last and maiden
 * names, dates of birth and death, age, identifier and additional information of one
 * individual. The window makes one when quick-edit mode is switched on and frees it when the
 * mode is switched off (`TQuickIndividualFormMaker`); without one, the form in place
 * (`TScopedInstance<IQuickIndividualForm>`, a scripted one in tests) is shown.
 */
class IQuickIndividualForm
{
public:
    virtual ~IQuickIndividualForm();
    /**
     * Shows the form modally on the individual of the family. On OK (the result mrOk) the
     * individual holds what the user typed and the caller saves it; any other result leaves it
     * as it was.
     */
    virtual int showQuickIndividual(TSymbol &sym, TPedigree &basePedigree) = 0;
};

/** Makes the quick individual form of a window switching quick-edit mode on. */
struct TQuickIndividualFormMaker
{
    std::function<std::unique_ptr<IQuickIndividualForm>()> make;
};

/**
 * The additional quick edit form as the controller sees it: sex, number of individuals
 * represented, adoption status and the health number with its format and verified mark.
 */
class IAdditionalEditForm
{
public:
    virtual ~IAdditionalEditForm();
    /**
     * As the quick individual form: mrOk when the individual was changed and is to be saved.
     * On a read-only family the form shows the individual and OK changes nothing.
     */
    virtual int showAdditionalEdit(TSymbol &sym, bool readOnly) = 0;
};

/** The quick individual form in place, else a stand-in answering Cancel: nothing is changed. */
IQuickIndividualForm &quickIndividualForm();
/** A fresh form from the maker in place (`TScopedInstance<TQuickIndividualFormMaker>`); null
 * without one. */
std::unique_ptr<IQuickIndividualForm> makeQuickIndividualForm();
/** The additional quick edit form in place, else a stand-in answering Cancel. */
IAdditionalEditForm &additionalEditForm();
