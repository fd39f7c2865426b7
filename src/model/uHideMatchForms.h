#pragma once

#include "foundation/uScopedInstance.h"

class TPedigree;

/**
 * The hide-and-show form as the model sees it. The pedigree window's unit installs the real
 * form; tests install one that answers from a script.
 */
class IHideUnhideForm
{
public:
    virtual ~IHideUnhideForm();
    /**
     * Lists the pedigree's individuals and shows the form modally. On OK the form sets every
     * listed individual's visibility and writes the visibility of those that changed. Returns
     * the modal result (mrOk for OK); a write that failed is thrown once the form has closed.
     */
    virtual int showHideUnhide(TPedigree &pedigree) = 0;
};

/**
 * The form that lines an appended family up with the family on screen: the user picks one
 * individual of each that stand in the same generation.
 */
class IMatchGenerationsForm
{
public:
    virtual ~IMatchGenerationsForm();
    /**
     * Shows both families modally. On OK (the result mrOk) the two indexes name the chosen
     * individuals of the base and of the added family; otherwise they are left as given.
     */
    virtual int showMatchGenerations(TPedigree &basePedigree,
                                     TPedigree &addedPedigree,
                                     int &selectedBaseIndex,
                                     int &selectedAddedIndex) = 0;
};

/**
 * The installed hide-and-show form (`TScopedInstance<IHideUnhideForm>`), else a stand-in that
 * answers Cancel: without the window there is nobody to ask, and nothing is changed.
 */
IHideUnhideForm &hideUnhideForm();
/** The installed match form (`TScopedInstance<IMatchGenerationsForm>`), else one answering Cancel.
 */
IMatchGenerationsForm &matchGenerationsForm();
