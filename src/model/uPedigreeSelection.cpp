// The selection of a drawing: selecting symbols, the primary rule, the rubber band and the
// lasso, putting a selection aside, and the questions the editing commands ask of it.

#include "foundation/uGeneralRoutines.h"
#include "model/uDrawnBoxes.h"
#include "model/uLines.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"

#include <algorithm>
#include <exception>

void TPedigree::clearSelections()
{
    keepSelectedLine();
    fSelectedObjects.Clear();
    fDragOutlines.clear();
    fDragShown = false;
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
    keepSelectedLine();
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

TAnnotation *TPedigree::AnnotationSelected() const
{
    for (TScreenObject *object : fSelectedObjects)
        if (auto *annotation = dynamic_cast<TAnnotation *>(object))
            return annotation;
    return nullptr;
}

bool TPedigree::SymbolSelectedHasNoChildren()
{
    if (numSymbolsSelected() != 1)
        return true;
    const int parent = selectedSymbol();
    if (parent < 0)
        return true;
    return std::none_of(fSymbols.begin(), fSymbols.end(), [parent](const auto &symbol) {
        return symbol->MumID() == parent || symbol->DadID() == parent;
    });
}

bool TPedigree::SymbolSelectedHasNoParents()
{
    if (numSymbolsSelected() != 1)
        return false;
    const TSymbol *symbol = firstSelectedSymbol();
    // Both parents count: a child with only a father known has parents, and adding
    // parents to it would be refused.
    return symbol && symbol->MumID() < 0 && symbol->DadID() < 0;
}

bool TPedigree::SymbolSelectedHasOneMarriage()
{
    if (numSymbolsSelected() != 1)
        return false;
    const TSymbol *symbol = firstSelectedSymbol();
    if (!symbol)
        return false;
    const auto marriages =
        std::count_if(fRelationships.begin(), fRelationships.end(), [symbol](const auto &rel) {
            return rel->Mum() == symbol || rel->Dad() == symbol;
        });
    return marriages == 1;
}

bool TPedigree::selectedSymbolsAnchored() const
{
    for (TScreenObject *object : fSelectedObjects)
        if (dynamic_cast<TSymbol *>(object) && object->isAnchored())
            return true;
    return false;
}

void TPedigree::selectFirstSymbol()
{
    if (firstSelectedSymbol())
        return;
    for (std::size_t i = 0; i < fSymbols.size(); ++i)
        if (fSymbols[i]->visible()) {
            selectSymbol(int(i), false);
            return;
        }
}

void TPedigree::selectAll()
{
    clearSelections();
    for (const auto &symbol : fSymbols)
        if (symbol->visible()) {
            symbol->setIsSelected(fSelectedObjects.isEmpty() ? ssPrimary : ssSecondary);
            fSelectedObjects.Add(symbol.get());
        }
    putPrimaryFirst();
}

void TPedigree::removeSelectedSymbolFromSelectionList(TSymbol *sym)
{
    if (!sym)
        return;
    sym->setIsSelected(notSelected);
    fSelectedObjects.Remove(sym);
}

void TPedigree::saveSelections()
{
    keepSelectedLine();
    for (TScreenObject *object : fSelectedObjects) {
        if (object == fSelectedLine)
            continue;
        fSavedSelections.Add(object);
        object->setIsSelected(notSelected);
    }
}

void TPedigree::restoreSelections()
{
    for (TScreenObject *object : fSavedSelections)
        fSelectedObjects.Add(object);
    fSavedSelections.Clear();
    for (int i = 0; i < fSelectedObjects.Count(); ++i)
        fSelectedObjects.getItem(i)->setIsSelected(i == 0 ? ssPrimary : ssSecondary);
}

void TPedigree::checkObjectsSelected(bool addToSelection, const TRect &r)
{
    const TRect band{std::min(r.Left, r.Right),
                     std::min(r.Top, r.Bottom),
                     std::max(r.Left, r.Right),
                     std::max(r.Top, r.Bottom)};
    if (!addToSelection)
        clearSelections();
    keepSelectedLine();
    for (const auto &symbol : fSymbols) {
        if (!symbol->isInRect(band) || !symbol->visible())
            continue;
        symbol->setIsSelected(ssSecondary);
        symbol->setSelectedStr(-1);
        if (fSelectedObjects.IndexOf(symbol.get()) < 0) {
            fSelectedObjects.Add(symbol.get());
        } else {
            fSelectedObjects.Remove(symbol.get());
            symbol->setIsSelected(notSelected);
        }
    }
    if (!fSelectedObjects.isEmpty())
        if (auto *first = dynamic_cast<TSymbol *>(fSelectedObjects.getItem(0)))
            first->setIsSelected(ssPrimary);
    for (TDrawnBox *box : boxes()) {
        if (!box->isInRect(band))
            continue;
        if (box->visible()) {
            box->setIsSelected(ssSecondary);
            if (fSelectedObjects.IndexOf(box) < 0)
                fSelectedObjects.Add(box);
        } else {
            box->setIsSelected(notSelected);
        }
    }
    for (const auto &annotation : fAnnotations)
        if (annotation->isInRect(band) && annotation->visible()) {
            annotation->setIsSelected(ssSecondary);
            if (fSelectedObjects.IndexOf(annotation.get()) < 0)
                fSelectedObjects.Add(annotation.get());
        }
    putPrimaryFirst();
}

void TPedigree::SelectSymbolsInPolygon(std::span<const TPoint> thePolygon)
{
    for (std::size_t i = 0; i < fSymbols.size(); ++i) {
        const TSymbol &symbol = *fSymbols[i];
        if (symbol.visible() && pointInPolygon(symbol.pX(), symbol.pY(), thePolygon))
            selectSymbol(int(i), true);
    }
}
