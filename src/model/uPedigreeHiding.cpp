#include "foundation/uPresenter.h"
#include "model/uHideMatchForms.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"

// Hiding only takes an individual out of the drawing: its place, links and data stay, so it
// can be shown again. Deleting (which also hides) is another matter, and ShowAll never undoes it.
//
// A write that fails inside a loop over the individuals ends the loop and is passed on: the
// window takes the whole edit back and tells the write that failed.

void TPedigree::ShowAll()
{
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol *sym = fSymbols[std::size_t(i)].get();
        if (sym->isDeleted() || sym->visible())
            continue;
        sym->setVisible(true);
        pedigreeWriter().saveIndividual(setSymInfo{siHidden}, *sym, i, *this, nullptr);
    }
    setIsPartialPedigree(false);
}

void TPedigree::showSubset(eDegreesOfRelationship Degree,
                           eSubsets Subset,
                           bool /*showPartners*/,
                           bool /*includeDescendants*/,
                           bool &reload)
{
    // The window shows a subset itself; only the whole family asks for a fresh load.
    reload = Subset == ssAll && Degree == drAll;
}

void TPedigree::HideSelectedSymbols()
{
    for (TSymbol *sym : selectedSymbolList()) {
        sym->setVisible(false);
        // A hidden proband draws no arrow and takes no part in the proband list.
        sym->setProbandStatus(noProband);
        checkProbandStatus(sym);
        pedigreeWriter().saveIndividual(
            setSymInfo{siHidden}, *sym, indexOfSymbol(sym), *this, nullptr);
    }
}

void TPedigree::HideUnselectedSymbols()
{
    for (const auto &sym : fSymbols)
        sym->setVisible(false);
    for (TSymbol *sym : selectedSymbolList())
        sym->setVisible(true);
}

bool TPedigree::HideUnhideSymbols()
{
    if (hideUnhideForm().showHideUnhide(*this) != mrOk)
        return false;
    fProbands.clear();
    for (const auto &sym : fSymbols)
        if (sym->visible() && sym->probandStatus() != noProband)
            addProband(sym.get());
    return true;
}

void TPedigree::HideSymbolInformation()
{
    for (TSymbol *sym : selectedSymbolList()) {
        sym->setHideInfo(!sym->HideInfo());
        pedigreeWriter().saveIndividual(
            setSymInfo{siHideInfo}, *sym, indexOfSymbol(sym), *this, nullptr);
    }
}

void TPedigree::UnhideSymbolInformation()
{
    for (TSymbol *sym : selectedSymbolList()) {
        sym->setHideInfo(false);
        pedigreeWriter().saveIndividual(
            setSymInfo{siHideInfo}, *sym, indexOfSymbol(sym), *this, nullptr);
    }
}
