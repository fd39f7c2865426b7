#pragma once

#include "foundation/uScopedInstance.h"

class TPedigree;
class TSymbol;

/**
 * The quick individual form as the editing controller sees it: first names, last and maiden
 * names, dates of birth and death, age, identifier and additional information of one
 * individual. The form that lives while quick-edit mode is on puts itself in place
 * (`TScopedInstance<IQuickIndividualForm>`); tests put a scripted one in place instead.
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
/** The additional quick edit form in place, else a stand-in answering Cancel. */
IAdditionalEditForm &additionalEditForm();
