#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <exception>

void TPedigree::clearSelections()
{
    fSelectedObjects.Clear();
}

void TPedigree::selectSymbol(int selectedSym, bool add)
{
    if (selectedSym >= 0 && selectedSym < int(fSymbols.size())
        && fSymbols[std::size_t(selectedSym)]->visible()) {
        TSymbol *symbol = fSymbols[std::size_t(selectedSym)].get();
        if (!add)
            clearSelections();
        for (TScreenObject *object : fSelectedObjects)
            object->setIsSelected(ssSecondary);
        symbol->setIsSelected(ssPrimary);
        if (fSelectedObjects.IndexOf(symbol) < 0)
            fSelectedObjects.Insert(0, symbol);
    }
    putPrimaryFirst();
}

void TPedigree::putPrimaryFirst()
{
    try {
        int symbols = 0;
        TSymbol *only = nullptr;
        int primary = -1;
        for (int i = 0; i < fSelectedObjects.Count(); ++i)
            if (auto *symbol = dynamic_cast<TSymbol *>(fSelectedObjects.getItem(i))) {
                ++symbols;
                only = symbol;
                if (primary < 0 && symbol->isSelected() == ssPrimary)
                    primary = i;
            }
        if (symbols == 1) {
            only->setIsSelected(ssPrimary);
        } else if (primary >= 0) {
            TScreenObject *head = fSelectedObjects.getItem(primary);
            fSelectedObjects.Delete(primary);
            fSelectedObjects.Insert(0, head);
        } else {
            // Several symbols and none primary: an editing operation must still
            // find a first individual, so every one of them counts as primary.
            for (TScreenObject *object : fSelectedObjects)
                if (dynamic_cast<TSymbol *>(object))
                    object->setIsSelected(ssPrimary);
        }
    } catch (const std::exception &) {
        // A selection that cannot be ordered stays as it is.
    }
}

TScreenObject *TPedigree::getSelection(int idx) const
{
    return idx >= 0 && idx < fSelectedObjects.Count() ? fSelectedObjects.getItem(idx) : nullptr;
}

int TPedigree::numSymbolsSelected() const
{
    int result = 0;
    for (TScreenObject *object : fSelectedObjects)
        if (dynamic_cast<TSymbol *>(object))
            ++result;
    return result;
}

TSymbol *TPedigree::firstSelectedSymbol()
{
    fSelectionCounter = 0;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        auto *symbol = dynamic_cast<TSymbol *>(fSelectedObjects.getItem(i));
        if (symbol && symbol->isSelected() == ssPrimary) {
            fSelectionCounter = i;
            return symbol;
        }
    }
    return nullptr;
}

TSymbol *TPedigree::nextSelectedSymbol()
{
    for (int i = fSelectionCounter + 1; i < fSelectedObjects.Count(); ++i)
        if (auto *symbol = dynamic_cast<TSymbol *>(fSelectedObjects.getItem(i))) {
            fSelectionCounter = i;
            return symbol;
        }
    return nullptr;
}

int TPedigree::selectedSymbol()
{
    const TSymbol *symbol = firstSelectedSymbol();
    return symbol ? indexOfSymbol(symbol) : -1;
}

void TPedigree::setSelectedSymbol(int idx)
{
    clearSelections();
    if (idx >= 0 && idx < int(fSymbols.size())) {
        TSymbol *symbol = fSymbols[std::size_t(idx)].get();
        symbol->setIsSelected(ssPrimary);
        fSelectedObjects.Add(symbol);
    }
    putPrimaryFirst();
}

bool TPedigree::manifestationsSelected() const
{
    return fSelectedObjects.IndexOf(&Manifestations()) >= 0;
}
