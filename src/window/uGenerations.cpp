// Generations read from where the symbols stand, new individuals placed among them, and the
// look-ups that work on those generations.
#include "foundation/uAgeCodes.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/uStructuredPedigree.h"

#include <algorithm>
#include <cstdint>

namespace {

int horizontalSeparation()
{
    return settings().HorizontalSeparation();
}

int verticalSeparation()
{
    return settings().VerticalSeparation();
}

// The entry takes its X and Y from the symbol as it stands now, so the symbol must be placed
// before this is called, and whoever moves it later has to correct the entry as well. The ID is
// the symbol's index in the pedigree.
std::unique_ptr<TInd> entryFor(int ID, const TSymbol &symbol)
{
    return std::make_unique<TInd>(
        symbol.pX(), symbol.pY(), symbol.MumID(), symbol.DadID(), &symbol.DOB(), symbol.sex(), ID);
}

} // namespace

// Rebuilds the generations in three steps: the older symbols are cut into rows by height, the
// newcomers are put into those rows, and only then is each row sorted and numbered. The last
// newSymCount symbols count as new and stay out of the row cutting, because placeNewIndividual
// gives them their positions.
void TStructuredPedigree::setInitialGenerations(bool allowGenerationOverlap, int newSymCount)
{
    TPedigree &pedigree = *basePedigree;
    const int n = pedigree.numSymbols();
    const int older = n - std::clamp(newSymCount, 0, n);

    std::vector<std::unique_ptr<TInd>> scratch;
    scratch.reserve(std::size_t(older));
    for (int i = 0; i < older; ++i) {
        if (const TSymbol *symbol = visibleSymbol(i))
            scratch.push_back(entryFor(i, *symbol));
    }

    settings().setGenerationTolerance(allowGenerationOverlap);
    const int tolerance = settings().generationTolerance();

    // Rows are measured from their highest symbol. Sorting by exact Y first makes that symbol
    // open its row whatever the horizontal order; a tolerance comparison is not transitive
    // (A ~ B and B ~ C while C lies below A) and would let a lower symbol open the row.
    std::stable_sort(scratch.begin(), scratch.end(), [](const auto &a, const auto &b) {
        return a->Y != b->Y ? a->Y < b->Y : a->X < b->X;
    });

    generations.clear();
    TGeneration *row = nullptr;
    int rowStart = 0;
    for (auto &ind : scratch) {
        // The limit counts from the row's first symbol, not from the previous one. With a
        // tolerance of 10, symbols at Y 100, 108 and 112 give two rows: 108 joins 100, but 112
        // lies beyond 110 and opens its own.
        if (!row || ind->Y > rowStart + tolerance) {
            row = generations.GetItems(generations.Add(std::make_unique<TGeneration>()));
            rowStart = ind->Y;
        }
        row->inds.Add(std::move(ind));
    }

    // Newcomers are placed in list order, and a child is left out when neither parent is in a
    // generation yet. A child whose parents are both new therefore needs one of them listed before
    // it.
    const int placed = std::min(std::max(newSymCount, 0), int(pedigree.newIndList.size()));
    for (int k = 0; k < placed; ++k)
        placeNewIndividual(pedigree.newIndList[std::size_t(k)]);

    // The numbers follow the order of the entries, so the sort has to come before the numbering.
    for (int g = 0; g < generations.Count(); ++g)
        generations.GetItems(g)->sortByPosition(dLeft);
    numberGenerations();
}

// A founder joins the top generation; a child joins the one below its parent, after its last full
// sibling or else at the right end. An individual that is not visible or already has an entry is
// left as it is, so a second call adds no duplicate.
void TStructuredPedigree::placeNewIndividual(int ID)
{
    TSymbol *symbol = visibleSymbol(ID);
    int g = -1;
    int p = -1;
    if (!symbol || locate(ID, g, p))
        return;
    TPedigree &pedigree = *basePedigree;
    const int hs = horizontalSeparation();
    const int mum = symbol->MumID();
    const int dad = symbol->DadID();

    auto symbolAt = [&](const TGeneration &generation, int position) {
        return pedigree.getSymbol(generation.inds.GetItems(position)->ID);
    };
    // The last entry need not be the rightmost, since setInitialGenerations fills rows by Y and
    // sorts them by position only at the end. Of two symbols in one row at (300, 100) and (50,
    // 105), the second comes last but stands on the left.
    auto rightmostColumn = [&](const TGeneration &generation) {
        int column = symbolAt(generation, 0)->col();
        for (int i = 1; i < generation.inds.Count(); ++i)
            column = std::max(column, symbolAt(generation, i)->col());
        return column;
    };

    if (mum == -1 && dad == -1) {
        // A founder: beside the top generation, at its right end.
        const int n = pedigree.numSymbols();
        const int older = n - std::clamp(pedigree.numNewInds, 0, n);
        int topY = 9999999;
        for (int i = 0; i < older; ++i)
            topY = std::min(topY, pedigree.getSymbol(i)->pY());
        int rightX = 0;
        for (int i = 0; i < n; ++i)
            rightX = i == 0 ? pedigree.getSymbol(i)->pX()
                            : std::max(rightX, pedigree.getSymbol(i)->pX());
        // This pixel position lasts only if the top generation has no entries, for instance when
        // no older symbol is visible. Otherwise the column and row set further down replace it.
        if (older > 0) {
            symbol->setPX(rightX + hs);
            symbol->setPY(topY);
        } else {
            // Nothing older to stand beside: the first place of an automatic layout, not a
            // row millions of pixels down.
            symbol->setCol(hs);
            symbol->setRow(verticalSeparation() / 2);
        }
        if (generations.Count() == 0)
            generations.Add(std::make_unique<TGeneration>());
        TGeneration &top = *generations.GetItems(0);
        if (!top.inds.isEmpty()) {
            const int lastRow = symbolAt(top, top.inds.Count() - 1)->row();
            symbol->setCol(rightmostColumn(top) + hs);
            symbol->setRow(lastRow);
        }
        top.inds.Add(entryFor(ID, *symbol));
        return;
    }

    int parentGen = -1;
    int parentPos = -1;
    // The mother's generation decides; the father is looked up only when she is not found.
    if (!locate(mum, parentGen, parentPos) && !locate(dad, parentGen, parentPos))
        return;
    if (parentGen == generations.Count() - 1)
        generations.Add(std::make_unique<TGeneration>());
    TGeneration &below = *generations.GetItems(parentGen + 1);

    int sibling = -1;
    // Both parents must match, so a half-sibling does not count and the child then goes to the
    // right end.
    for (int i = below.inds.Count() - 1; i >= 0 && sibling < 0; --i) {
        const TInd &ind = *below.inds.GetItems(i);
        if (ind.Mum == mum && ind.Dad == dad)
            sibling = i;
    }

    if (sibling < 0) {
        if (below.inds.isEmpty()) {
            const TGeneration &parents = *generations.GetItems(parentGen);
            symbol->setCol(hs);
            symbol->setRow(symbolAt(parents, 0)->row() + verticalSeparation());
        } else {
            const int lastRow = symbolAt(below, below.inds.Count() - 1)->row();
            symbol->setCol(rightmostColumn(below) + hs);
            symbol->setRow(lastRow);
        }
        below.inds.Add(entryFor(ID, *symbol));
        return;
    }

    const TSymbol &sib = *symbolAt(below, sibling);
    // With a separation of 20 and the sibling at column 40, the newcomer gets 60, and symbols at
    // 60 and 90 move to 80 and 110. The sibling itself stays, being left of the new column.
    const int column = sib.col() + hs;
    const int row = sib.row();
    // Make room: everyone from the new column on moves one separation right, and their
    // entries follow so that the sort by X keeps them right of the newcomer.
    for (int i = 0; i < below.inds.Count(); ++i) {
        TInd &ind = *below.inds.GetItems(i);
        TSymbol *other = pedigree.getSymbol(ind.ID);
        if (other && other->col() >= column) {
            other->setCol(other->col() + hs);
            ind.X = other->pX();
        }
    }
    symbol->setCol(column);
    symbol->setRow(row);
    below.inds.Insert(sibling + 1, entryFor(ID, *symbol));
}

// Labels each symbol by generation and place, so the third entry of the second generation becomes
// "II:3". An empty generation is skipped but still uses up its numeral, and a symbol without an
// entry keeps the label it had.
void TStructuredPedigree::numberGenerations()
{
    TPedigree &pedigree = *basePedigree;
    pedigree.setGenerationPositionLength(generations.Count());
    for (int g = 0; g < generations.Count(); ++g) {
        const TGeneration &generation = *generations.GetItems(g);
        if (generation.inds.isEmpty())
            continue;
        pedigree.setGenerationPos(g, pedigree.getSymbol(generation.inds.GetItems(0)->ID)->row());
        const QString numeral = romanNumeral(g + 1) + QLatin1Char(':');
        for (int p = 0; p < generation.inds.Count(); ++p) {
            TSymbol *symbol = pedigree.getSymbol(generation.inds.GetItems(p)->ID);
            symbol->setRomanNum(numeral + QString::number(p + 1));
        }
    }
}

// Clears the mark on all symbols first, so that one no longer at the start of its row loses it.
// The first entry is taken as the leftmost, which holds only while the rows are sorted.
void TStructuredPedigree::getLeftMost()
{
    TPedigree &pedigree = *basePedigree;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        pedigree.getSymbol(i)->setIsLeftMost(false);
    for (int g = 0; g < generations.Count(); ++g) {
        const TGeneration &generation = *generations.GetItems(g);
        if (!generation.inds.isEmpty())
            pedigree.getSymbol(generation.inds.GetItems(0)->ID)->setIsLeftMost(true);
    }
}

// Picks by order, not by distance: the first row at or below the item, then the first symbol in it
// at or right of the item. Past the end, the last non-empty row or the last symbol is taken. With
// rows at 10, 30 and 50, an item at row 32 gets the row at 50. The answer is -1 when there are no
// entries.
int TStructuredPedigree::getNearestSymbol(const TScreenObject &item) const
{
    const int unit = settings().SeparationUnits();
    if (unit <= 0)
        return -1;
    const TPedigree &pedigree = *basePedigree;
    // Turns pixels into the tenths of a separation unit that columns and rows are compared in:
    // with a unit of 20, pixel 130 is column 65.
    const auto column = std::int64_t(item.pX() + item.anchorXDev()) * 10 / unit;
    const auto row = std::int64_t(item.pY() + item.anchorYDev()) * 10 / unit;

    const TGeneration *chosen = nullptr;
    for (int g = 0; g < generations.Count(); ++g) {
        const TGeneration *generation = generations.GetItems(g);
        if (generation->inds.isEmpty())
            continue;
        chosen = generation;
        if (pedigree.getSymbol(generation->inds.GetItems(0)->ID)->row() >= row)
            break;
    }
    if (!chosen)
        return -1;
    int nearest = -1;
    for (int i = 0; i < chosen->inds.Count(); ++i) {
        nearest = chosen->inds.GetItems(i)->ID;
        if (pedigree.getSymbol(nearest)->col() >= column)
            break;
    }
    return nearest;
}
