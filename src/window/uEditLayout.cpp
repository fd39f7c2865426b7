// The layout while the family is edited: new individuals fitted into the generations as they
// stand, room made by moving neighbours right, the moves passed up and down the generations,
// the families kept up to date, and the arrow keys' neighbour.
#include "foundation/uAttributes.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uStructuredPedigree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Read from the settings on each call, so a changed separation applies from the next operation on;
// callers take it into a local so that one operation works with a single value.
int horizontalSeparation()
{
    return settings().HorizontalSeparation();
}

int verticalSeparation()
{
    return settings().VerticalSeparation();
}

} // namespace

// ---- small helpers ----

std::unordered_set<int> TStructuredPedigree::parentsInLayout() const
{
    // A parent counts whatever generation the child stands in: a child drawn beside its
    // parent (parents in different generations) still makes the parent one with children.
    std::unordered_set<int> parents;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            const TInd &ind = *row.GetItems(p);
            // A negative ID means that no parent is known. It is kept out of the set, so a lookup
            // can't take unknown parents for one shared person.
            if (ind.Mum >= 0)
                parents.insert(ind.Mum);
            if (ind.Dad >= 0)
                parents.insert(ind.Dad);
        }
    }
    return parents;
}

// The column comes from the symbol, not from the entry's X, so it also holds while the two differ.
// A null entry or one without a symbol gives 0, which callers can't tell from a real column 0.
int TStructuredPedigree::columnOf(const TInd *ind) const
{
    const TSymbol *symbol = ind ? basePedigree->getSymbol(ind->ID) : nullptr;
    return symbol ? symbol->col() : 0;
}

// Moves the entry and its symbol by the same amount, so the two copies of the position keep their
// distance. It leaves distanceMoved alone: a caller that wants the move passed on by
// propagateMoves has to record it itself.
void TStructuredPedigree::shiftEntry(TInd &ind, int d)
{
    ind.X += d;
    if (TSymbol *symbol = basePedigree->getSymbol(ind.ID))
        symbol->setCol(symbol->col() + d);
}

// Shifts everyone from position `from` to the end of the row and records the move in
// distanceMoved, which propagateMoves reads afterwards. A negative `from` means the whole row, and
// one past the end moves nobody.
void TStructuredPedigree::moveRowFrom(int g, int from, int d)
{
    const TGeneration *generation = generations.GetItems(g);
    if (!generation)
        return;
    for (int k = std::max(from, 0); k < generation->inds.Count(); ++k) {
        TInd &ind = *generation->inds.GetItems(k);
        shiftEntry(ind, d);
        ind.distanceMoved = d;
    }
}

// Takes the symbols' positions as the truth and clears the recorded moves. Called before a new
// round of moves, so that propagateMoves doesn't pass on moves left over from an earlier one.
// Entries without a symbol keep their old X and Y.
void TStructuredPedigree::copySymbolPositions()
{
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            TInd &ind = *row.GetItems(p);
            ind.distanceMoved = 0;
            if (const TSymbol *symbol = basePedigree->getSymbol(ind.ID)) {
                ind.X = symbol->col();
                ind.Y = symbol->row();
            }
        }
    }
}

// ---- adding a child ----

void TStructuredPedigree::addChild(int newSym, int mum, int dad, int selectedInd, bool toLeft)
{
    TPedigree &pedigree = *basePedigree;
    const int hs = horizontalSeparation();
    const int vs = verticalSeparation();
    setIndividualPositions(true, false, 0, -1, -1);

    int mg = -1;
    int mp = -1;
    int dg = -1;
    int dp = -1;
    // At most one parent is fitted in here, beside the selected individual: the mother to its
    // right or, when she already stands in the layout, the father to its left.
    if (!locate(mum, mg, mp)) {
        if (mum >= 0)
            addSymbolToGeneration(mum, selectedInd, dRight, false, true);
    } else if (dad >= 0 && !locate(dad, dg, dp)) {
        addSymbolToGeneration(dad, selectedInd, dLeft, false, true);
    }
    // Both are looked up again because fitting in a parent changes positions within its row.
    const bool mumPlaced = locate(mum, mg, mp);
    const bool dadPlaced = locate(dad, dg, dp);

    TSymbol *child = pedigree.getSymbol(newSym);
    if (!child)
        return;
    auto entry = layoutEntry(newSym);
    // Writes the entry and the symbol together, since later steps read the column from either of
    // them.
    auto placeAt = [&](TInd &ind, int column, int row) {
        ind.X = column;
        ind.Y = row;
        child->setCol(column);
        child->setRow(row);
    };

    if (mumPlaced && dadPlaced && mg != dg) {
        // Parents of different generations: the child stands beside the lower one.
        const int g = std::max(mg, dg);
        const int p = g == mg ? mp : dp;
        const TSymbol *lower = pedigree.getSymbol(g == mg ? mum : dad);
        placeAt(*entry, lower->col() + 2, lower->row());
        generations.GetItems(g)->inds.Insert(p + 1, std::move(entry));
    } else if (mumPlaced || dadPlaced) {
        // Here p is the parents' generation number, not a position in a row. When both are placed
        // they share it, because the branch above took the other case.
        const int p = mumPlaced ? mg : dg;
        const TSymbol *mother = mumPlaced ? pedigree.getSymbol(mum) : nullptr;
        const TSymbol *father = dadPlaced ? pedigree.getSymbol(dad) : nullptr;
        // Parents in the last row have no row below, so one is made for the child. It stands
        // midway between them, columns 10 and 20 giving 15, or straight below a single parent.
        if (p == generations.Count() - 1) {
            const int row = (mother ? mother->row() : father->row()) + vs;
            const int column = mother && father ? (mother->col() + father->col()) / 2
                                                : (mother ? mother->col() : father->col());
            placeAt(*entry, column, row);
            generations.GetItems(generations.Add(std::make_unique<TGeneration>()))
                ->inds.Add(std::move(entry));
        } else {
            // The raw pointer is taken before ownership passes to the row, because the entry still
            // has to be given its position once its place among the others is known.
            TInd *ind = entry.get();
            int idc = -1;
            addChildToGeneration(p + 1, std::move(entry), idc, selectedInd, toLeft);
            const TIndList &row = generations.GetItems(p + 1)->inds;
            // The child is placed off its left neighbour by half a separation or, as the first in
            // the row, a whole separation left of the next one. With nobody else in the row,
            // neither applies and no position is set here.
            const TInd *left = idc > 0 ? row.GetItems(idc - 1) : nullptr;
            const TInd *next = idc == 0 ? row.GetItems(1) : nullptr;
            if (left) {
                const TSymbol *symbol = pedigree.getSymbol(left->ID);
                placeAt(*ind, symbol->col() + hs / 2, symbol->row());
            } else if (next) {
                const TSymbol *symbol = pedigree.getSymbol(next->ID);
                placeAt(*ind, symbol->col() - hs, symbol->row());
            }
        }
    }
    setIndividualPositions(true, false, 0, -1, -1);
}

// Chooses where in the row the child belongs from the order of the parents and of their
// neighbours' children, then inserts it. It sets no columns. `idc` returns the position, or -1
// when there is no entry or no such generation, in which case nothing is inserted.
void TStructuredPedigree::addChildToGeneration(
    int generationNum, std::unique_ptr<TInd> ind, int &idc, int selectedInd, bool toLeft)
{
    (void)selectedInd;
    idc = -1;
    TGeneration *target = ind ? generations.GetItems(generationNum) : nullptr;
    if (!target)
        return;
    indexLayoutFamilies();
    const int mum = ind->Mum;
    const int dad = ind->Dad;
    const int g = generationNum - 1;
    int mg = -1;
    int mp = -1;
    int dg = -1;
    int dp = -1;
    const bool mumPlaced = locate(mum, mg, mp);
    const bool dadPlaced = locate(dad, dg, dp);

    int place = -1;
    if (mumPlaced || dadPlaced) {
        // Collected before the new entry is inserted, so the child doesn't make its own parents
        // count as having children already.
        const std::unordered_set<int> parents = parentsInLayout();
        auto hasChildren = [&parents](int ID) { return ID >= 0 && parents.count(ID) > 0; };
        const bool couple = mumPlaced && dadPlaced;
        // L and R are the couple's outer positions in the parents' row. A mother at 4 and a father
        // at 2 give L = 2, R = 4, the father as left parent and the mother as right. A single
        // parent fills both roles. The positions are comparable only within one row; addChild
        // handles parents of different generations itself.
        const int L = couple ? std::min(mp, dp) : (mumPlaced ? mp : dp);
        const int R = couple ? std::max(mp, dp) : L;
        const int leftParent = couple ? (mp <= dp ? mum : dad) : (mumPlaced ? mum : dad);
        const int rightParent = couple ? (mp <= dp ? dad : mum) : leftParent;
        const TIndList &parentsRow = generations.GetItems(g)->inds;
        auto idAt = [&parentsRow](int k) { return parentsRow.GetItems(k)->ID; };

        bool commonChild = false;
        if (couple) {
            // Every generation is searched, because a child of parents in different generations
            // stands beside one of them and not in the row below.
            for (int k = 0; k < generations.Count() && !commonChild; ++k) {
                const TIndList &row = generations.GetItems(k)->inds;
                for (int q = 0; q < row.Count() && !commonChild; ++q)
                    commonChild = row.GetItems(q)->Mum == mum && row.GetItems(q)->Dad == dad;
            }
        }

        // A single parent with children gets the new child at the chosen end of all of them,
        // whoever the other parent is; the -1 stands for no particular partner.
        if (!couple && hasChildren(leftParent)) {
            place = toLeft ? leftEndOfChildren(g, leftParent, -1)
                           : rightEndOfChildren(g, leftParent, -1) + 1;
        } else if (commonChild) {
            // The couple already has a child together, so the new one joins that group of full
            // siblings at the chosen end.
            place = toLeft ? leftEndOfChildren(g, mum, dad) : rightEndOfChildren(g, mum, dad) + 1;
        } else {
            // From here on the couple has no child in common, or the single parent has none at
            // all. There is no sibling group to extend, so toLeft plays no part and the place
            // follows from who else has children.
            const bool leftHas = hasChildren(leftParent);
            const bool rightHas = couple && hasChildren(rightParent);
            if (!leftHas && !rightHas) {
                // The first children of their parents go right of the children of the
                // nearest people on the parents' left who have some.
                place = 0;
                // With parents at 3 and 4 and the children of the person at 1 filling places 0 to
                // 2, the search passes 3 and 2, stops at 1 and gives place 3. If nobody on the
                // left has children, the place stays 0.
                for (int k = R - 1; k >= 0; --k) {
                    if (hasChildren(idAt(k))) {
                        place = rightEndOfChildren(g, idAt(k), -1) + 1;
                        break;
                    }
                }
            } else if (leftHas && !rightHas) {
                // The left parent has children by someone else. The new child goes to their right,
                // just before the children of the next person right of the couple who has some, or
                // at the end of the row.
                place = target->inds.Count();
                for (int k = R + 1; k < parentsRow.Count(); ++k) {
                    if (hasChildren(idAt(k))) {
                        place = leftEndOfChildren(g, idAt(k), -1);
                        break;
                    }
                }
            } else if (leftHas && rightHas) {
                // Both have children by others, so the child goes between the two groups: at the
                // start of the right parent's, or after the left parent's when that start isn't
                // found.
                place = leftEndOfChildren(g, rightParent, -1);
                if (place == -1)
                    place = rightEndOfChildren(g, leftParent, -1) + 1;
            } else {
                // Only the right parent has children by someone else. The child goes after the
                // nearest group further left, or first in the row, and so stays on the left
                // parent's side of them.
                place = 0;
                for (int k = L; k >= 0; --k) {
                    if (hasChildren(idAt(k))) {
                        place = rightEndOfChildren(g, idAt(k), -1) + 1;
                        break;
                    }
                }
            }
        }
    }
    // The place is still -1 when neither parent stands in the layout; the child then becomes the
    // first of the row.
    idc = target->inds.Insert(std::max(place, 0), std::move(ind));
}

// ---- adding parents, partners and siblings ----

void TStructuredPedigree::addParents(int sym, int mum, int dad, bool placeParents)
{
    int g = -1;
    int j = -1;
    if (!locate(sym, g, j))
        return;
    // The links are set even when the parents are not to be placed, so the entry knows its parents
    // in either case.
    TInd &self = *indAt(g, j);
    self.Mum = mum;
    self.Dad = dad;
    if (!placeParents || (mum < 0 && dad < 0))
        return;

    TPedigree &pedigree = *basePedigree;
    const int hs = horizontalSeparation();
    const int vs = verticalSeparation();
    // The parents' row is worked out from the result of placeParentsAbove and not from g, which
    // was read before the parents were placed.
    const int pg = placeParentsAbove(j, g, mum, dad) - 1;
    const TIndList &row = generations.GetItems(pg)->inds;
    // The father is taken as the left one of the pair, so his position, or the mother's when there
    // is no father, tells who stands to the left of both. With nobody there leftPos is -1.
    const int first = row.indexOfID(dad >= 0 ? dad : mum);
    const int leftPos = first > 0 ? first - 1 : -1;

    TSymbol *mother = pedigree.getSymbol(mum);
    TSymbol *father = pedigree.getSymbol(dad);
    if (!mother && !father)
        return;
    const int childRow = pedigree.getSymbol(sym)->row();
    if (father) {
        father->setRow(childRow - vs);
        if (mother)
            mother->setRow(father->row());
    } else {
        mother->setRow(childRow - vs);
    }
    // With a separation of 40 and a left neighbour at 100, the father comes to 120 and the mother
    // to 130. This is only a starting position; the steps below open the full separation.
    const int beside = leftPos >= 0 ? columnOf(row.GetItems(leftPos)) + hs / 2 : hs / 2;
    if (father) {
        father->setCol(beside);
        if (mother)
            mother->setCol(father->col() + hs / 4);
    } else {
        mother->setCol(beside);
    }

    int a = 0;
    int left = leftPos;
    if (leftPos < 0) {
        a = mother ? columnOf(row.GetItems(0)) - mother->col() : 0;
        left = 1;
    } else {
        // In the same example the gap is 20, so the row is moved by 40 - 20 = 20 from the father
        // on, which puts him at 140, a full separation from his neighbour.
        a = father ? father->col() - columnOf(row.GetItems(leftPos)) : 0;
    }
    if (a < hs) {
        // The order matters: the parents' new columns so far exist only in the symbols, so they
        // are copied to the entries and old moves are cleared, then the row is moved, and then the
        // move is passed on.
        copySymbolPositions();
        moveRowFrom(pg, left + 1, hs - a);
        propagateMoves(pg);
        if (const TInd *third = row.GetItems(left + 3)) {
            const int c = mother ? columnOf(third) - mother->col() : hs - a;
            if (c < hs) {
                moveRowFrom(pg, left + 3, hs - c);
                propagateMoves(pg);
            }
        }
    }

    // Keeps the father at least one separation from the left edge. Every visible symbol moves by
    // the same amount, so the spacing between them stays as it is.
    if (father && father->col() < hs) {
        const int d = hs - father->col();
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            if (TSymbol *symbol = visibleSymbol(i))
                symbol->setCol(symbol->col() + d);
        }
    }
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        if (TSymbol *symbol = visibleSymbol(i))
            symbol->setScreenPosition();
    }
}

// Puts the partner beside the selected individual and keeps the list of families in step. The
// family part runs even when numAdded is 0 and nobody new enters the row.
void TStructuredPedigree::addPartner(eDirections direction,
                                     int newSym,
                                     int selectedInd,
                                     int numAdded,
                                     bool moveSymbols,
                                     bool givenChildren)
{
    if (numAdded > 0) {
        int g = -1;
        int p = -1;
        // An entry the partner already has is taken out first; otherwise the insertion below would
        // leave the same individual in the layout twice.
        if (locate(newSym, g, p))
            generations.GetItems(g)->inds.take(p);
        addSymbolToGeneration(newSym, selectedInd, direction, true, moveSymbols);
    }
    const TSymbol *selected = basePedigree->getSymbol(selectedInd);
    const eSexes sex = selected ? selected->sex() : sexUnknown;
    if (!givenChildren) {
        // As the family made the couple: a man is the father, anyone else the mother.
        if (sex == male)
            families.push_back(std::make_unique<TFamily>(newSym, selectedInd));
        else
            families.push_back(std::make_unique<TFamily>(selectedInd, newSym));
        return;
    }
    // The new partner fills the empty side of the family whose children it was given.
    for (const auto &fam : families) {
        // The first family with the selected individual on one side and -1 on the other is filled,
        // and the search ends there. Without such a family nothing changes.
        if (fam->Dad == selectedInd && fam->Mum == -1) {
            fam->Mum = newSym;
            return;
        }
        if (fam->Mum == selectedInd && fam->Dad == -1) {
            fam->Dad = newSym;
            return;
        }
    }
}

// Makes sure the selected individual has the parents before the sibling is inserted beside it.
// addSymbolToGeneration looks up the position afresh, so rows changed by addParents do no harm.
void TStructuredPedigree::addSibling(
    int newSym, eDirections direction, int mum, int dad, int selectedInd, bool moveSymbols)
{
    int g = -1;
    int p = -1;
    if (locate(selectedInd, g, p)) {
        const TInd &selected = *indAt(g, p);
        // The parents are given only when both links differ. An individual that already shares one
        // of them keeps its links as they are.
        if (selected.Mum != mum && selected.Dad != dad)
            addParents(selectedInd, mum, dad, true);
    }
    addSymbolToGeneration(newSym, selectedInd, direction, false, moveSymbols);
}

// Inserts the individual outside the selected one's group of partners and, when symbols may move,
// opens room on the right and carries that move to the rows below and above. Does nothing when
// either symbol is missing or the selected one isn't in the layout.
void TStructuredPedigree::addSymbolToGeneration(
    int newSym, int selectedInd, eDirections direction, bool isPartner, bool moveSymbols)
{
    (void)isPartner;
    TPedigree &pedigree = *basePedigree;
    TSymbol *symbol = pedigree.getSymbol(newSym);
    const TSymbol *selected = pedigree.getSymbol(selectedInd);
    if (!symbol || !selected)
        return;
    const int hs = horizontalSeparation();
    indexLayoutFamilies();
    // The rows are sorted before the selected individual is located, because its position is then
    // used as an index into the sorted row.
    for (int g = 0; g < generations.Count(); ++g)
        generations.GetItems(g)->sortByPosition(dLeft);
    int g = -1;
    int p = -1;
    if (!locate(selectedInd, g, p))
        return;
    TIndList &row = generations.GetItems(g)->inds;
    const bool toLeft = direction == dLeft;
    // With a separation of 40 and the selected individual at 100, a newcomer goes to 80 on the
    // left or 140 on the right.
    const int column = toLeft ? selected->col() - hs / 2 : selected->col() + hs;
    row.Insert(toLeft ? leftEndOfPartners(g, p) : rightEndOfPartners(g, p) + 1,
               layoutEntry(newSym));
    // Without moving symbols the newcomer only gets its place in the order; all columns stay
    // untouched.
    if (!moveSymbols)
        return;

    symbol->setCol(column);
    symbol->setRow(selected->row());
    const int q = row.indexOfID(newSym);
    if (TInd *entry = row.GetItems(q)) {
        entry->X = column;
        entry->Y = selected->row();
    }
    // Brings every entry's X up to date before the shifts, since recentreParents later measures by
    // X and not by the symbols.
    copySymbolPositions();
    const TInd *right = q >= 0 ? row.GetItems(q + 1) : nullptr;
    if (!right || columnOf(right) - column >= hs)
        return;
    // A newcomer at 80 with its right neighbour at 100 and a separation of 40 lacks 20, so the
    // neighbour and everyone beyond move 20 to the right.
    const int shortfall = hs - (columnOf(right) - column);
    for (int k = q + 1; k < row.Count(); ++k) {
        shiftEntry(*row.GetItems(k), shortfall);
        row.GetItems(k)->distanceMoved = hs;
    }
    // The row below is shifted before the parents are recentred. The recentring starts at the
    // newcomer and goes through everyone who moved, as each of them may have shifted the middle of
    // a sibling group.
    shiftChildrenBelow(shortfall, q + 1, g);
    for (int k = q; k < row.Count(); ++k)
        recentreParents(k, g);
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        if (TSymbol *shown = visibleSymbol(i))
            shown->setScreenPosition();
    }
}

// Opens a full separation on both sides by moving right only; the left neighbour stays. With a
// separation of 40 and columns 100, 120 and 150, the individual goes to 140 and the right
// neighbour, then 30 short, to 180.
void TStructuredPedigree::spaceFromNewSym(int symID)
{
    int g = -1;
    int p = -1;
    if (!locate(symID, g, p))
        return;
    const int hs = horizontalSeparation();
    const TIndList &row = generations.GetItems(g)->inds;
    TInd &self = *row.GetItems(p);
    if (const TInd *left = row.GetItems(p - 1)) {
        const int gap = columnOf(&self) - columnOf(left) - hs;
        if (gap < 0)
            shiftEntry(self, -gap);
    }
    // Measured after the individual's own shift, which may have used up room on this side.
    // Everyone to the right moves as a block, so the gaps among them are kept.
    if (const TInd *right = row.GetItems(p + 1)) {
        const int gap = columnOf(right) - columnOf(&self) - hs;
        if (gap < 0) {
            for (int k = p + 1; k < row.Count(); ++k)
                shiftEntry(*row.GetItems(k), -gap);
        }
    }
}

// ---- the moves passed on ----

void TStructuredPedigree::propagateMoves(int g)
{
    // Upwards: a parent follows the mean move of its first and last child, halved so that
    // the move fades with each generation; the largest move so far carries everyone to its
    // right along, keeping the row in order.
    for (int G = g - 1; G >= 0; --G) {
        const TIndList &row = generations.GetItems(G)->inds;
        const TIndList &below = generations.GetItems(G + 1)->inds;
        // firstChild and lastChild are positions in the row below and hold only for this pass, so
        // they are cleared before each row is worked out.
        for (int p = 0; p < row.Count(); ++p) {
            row.GetItems(p)->firstChild = -1;
            row.GetItems(p)->lastChild = -1;
        }
        for (int q = 0; q < below.Count(); ++q) {
            const TInd &child = *below.GetItems(q);
            for (int parent : {child.Mum, child.Dad}) {
                int pg = -1;
                int pp = -1;
                if (!locate(parent, pg, pp))
                    continue;
                TInd &entry = *indAt(pg, pp);
                if (entry.firstChild == -1)
                    entry.firstChild = q;
                entry.lastChild = q;
            }
        }
        int r = 0;
        for (int p = 0; p < row.Count(); ++p) {
            TInd &entry = *row.GetItems(p);
            int result = entry.distanceMoved;
            if (const TInd *first =
                    entry.firstChild != -1 ? below.GetItems(entry.firstChild) : nullptr) {
                result = first->distanceMoved;
                if (const TInd *last =
                        entry.lastChild != -1 ? below.GetItems(entry.lastChild) : nullptr)
                    result += last->distanceMoved;
            }
            // First and last child moved by 40 and 20 give 30. An only child counts as both, so a
            // move of 40 gives 40. Someone without children in the row below takes half of the
            // move already recorded for them.
            result /= 2;
            // Recorded before the carried move is put in its place: a person who is only pushed
            // along keeps 0 here, so the push isn't passed on to the generation above.
            entry.distanceMoved = result;
            if (result == 0)
                result = r;
            r = std::max(r, result);
            if (result != 0)
                shiftEntry(entry, result);
        }
    }

    // Downwards: a child follows the mean move of its parents, and the move carries the
    // rest of the row along.
    for (int G = g + 1; G < generations.Count(); ++G) {
        const TIndList &row = generations.GetItems(G)->inds;
        int r = 0;
        for (int p = 0; p < row.Count(); ++p) {
            TInd &entry = *row.GetItems(p);
            auto movedOf = [this](int parent) {
                int pg = -1;
                int pp = -1;
                return locate(parent, pg, pp) ? indAt(pg, pp)->distanceMoved : 0;
            };
            const int dm = movedOf(entry.Mum);
            const int df = movedOf(entry.Dad);
            // A parent who didn't move, or isn't in the layout, counts as 0. If only one parent
            // moved by 40, the child follows by 20.
            int e = (dm + df) / 2;
            // Through the cases r becomes this entry's shift and e the move carried to the next
            // one. Parents moved by 40 and 20 give 30 for both. A following entry with unmoved
            // parents takes the carried 30. Then one whose single moved parent went 40 shifts by
            // 20, while the swap keeps 30 for those after it.
            if (dm != 0 && df != 0) {
                r = e;
            } else if (dm == 0 && df == 0) {
                e = r;
            } else if (r != 0) {
                std::swap(r, e);
            } else {
                r = e;
            }
            if (r != 0)
                shiftEntry(entry, r);
            // Recorded for the next row down, where this entry is looked up as a parent. Unlike on
            // the way up, carried moves are recorded too.
            if (dm != 0 || df != 0 || e != 0)
                entry.distanceMoved = r;
            r = e;
        }
    }
}

// Centres the parents over their children after a row has moved, then does the same for the
// generations above. It works from the entries' X, so these have to match the symbols beforehand.
void TStructuredPedigree::recentreParents(int p, int g)
{
    const TInd *self = indAt(g, p);
    if (!self || (!visibleSymbol(self->Mum) && !visibleSymbol(self->Dad)))
        return;
    const TIndList &row = generations.GetItems(g)->inds;
    int first = -1;
    int last = -1;
    for (int k = 0; k < row.Count(); ++k) {
        const TInd &ind = *row.GetItems(k);
        if (ind.Mum == self->Mum && ind.Dad == self->Dad) {
            if (first == -1)
                first = k;
            last = k;
        }
    }
    // The middle is taken between the outermost full siblings only: children at 100 and 160 give
    // 130 wherever the others stand. The individual itself matches, so first and last are set.
    const int b = (row.GetItems(first)->X + row.GetItems(last)->X) / 2;

    int mg = -1;
    int mp = -1;
    int dg = -1;
    int dp = -1;
    const bool mumPlaced = locate(self->Mum, mg, mp);
    const bool dadPlaced = locate(self->Dad, dg, dp);
    if (!mumPlaced && !dadPlaced)
        return;
    // A single placed parent stands in for both, so the middle below is simply that parent's own
    // X.
    if (!mumPlaced) {
        mg = dg;
        mp = dp;
    } else if (!dadPlaced) {
        dg = mg;
        dp = mp;
    }
    // Parents standing elsewhere than the row above (a child drawn beside a parent of
    // another generation) have no centre over this row to keep.
    if (mg != dg || mg != g - 1)
        return;
    const TIndList &above = generations.GetItems(g - 1)->inds;
    const int a = (above.GetItems(mp)->X + above.GetItems(dp)->X) / 2;
    // Parents already centred end the work here, and nothing above them is touched.
    if (b == a)
        return;
    // Parents at 80 and 120 have their middle at 100, so for children centred on 130 everyone from
    // the left parent onwards moves by 30. The row keeps its gaps to the right of that parent.
    const int from = std::min(mp, dp);
    for (int k = from; k < above.Count(); ++k)
        shiftEntry(*above.GetItems(k), b - a);
    // Runs only after the whole row has moved, because each call measures siblings across that
    // row. Every level goes one generation up, so the recursion ends at the top row at the latest.
    for (int k = from; k < above.Count(); ++k)
        recentreParents(k, g - 1);
}

// Finds the first person from position b on who has a child in the row below, moves that row from
// there to its end by d, and goes on downwards. The moves aren't recorded in distanceMoved.
void TStructuredPedigree::shiftChildrenBelow(int d, int b, int g)
{
    const TGeneration *generation = generations.GetItems(g);
    if (!generation || g >= generations.Count() - 1 || b == -1 || b + 1 >= generation->inds.Count())
        return;
    const TIndList &below = generations.GetItems(g + 1)->inds;
    int c = -1;
    for (int k = b; k < generation->inds.Count() && c == -1; ++k) {
        const int ID = generation->inds.GetItems(k)->ID;
        for (int q = 0; q < below.Count(); ++q) {
            if (below.GetItems(q)->Mum == ID || below.GetItems(q)->Dad == ID) {
                c = q;
                break;
            }
        }
    }
    if (c == -1)
        return;
    // Starts at the left end of the child's partners, so that a partner standing left of the child
    // moves along and the couple isn't pulled apart.
    const int from = leftEndOfPartners(g + 1, c);
    for (int q = from; q < below.Count(); ++q)
        shiftEntry(*below.GetItems(q), d);
    shiftChildrenBelow(d, from, g + 1);
}

// ---- the only child's line of descent ----

void TStructuredPedigree::checkOnlyChildLinePositions(TSymbol &newInd)
{
    TPedigree &pedigree = *basePedigree;
    const TSymbol *mother = pedigree.getSymbol(newInd.MumID());
    const TSymbol *father = pedigree.getSymbol(newInd.DadID());
    if (newInd.MumID() < 0 || newInd.DadID() < 0 || !mother || !father)
        return;
    TRelationship *relationship = nullptr;
    for (int i = 0; i < pedigree.numRelationships() && !relationship; ++i) {
        TRelationship *candidate = pedigree.getRelationship(i);
        if (candidate->Mum() == mother && candidate->Dad() == father)
            relationship = candidate;
    }
    // With more than one child the descent line doesn't belong to a single child, so it isn't bent
    // towards the new one.
    if (!relationship || relationship->numChildren() > 1)
        return;
    const int mid = (mother->col() + father->col()) / 2;
    const int width = std::abs(mother->col() - father->col());
    // Parents in one column have no width to measure the offset by: the line stays where
    // the partnership draws it.
    if (newInd.col() == mid || width == 0)
        return;
    // The offset is in thousandths of half the distance between the parents. With parents at 100
    // and 140 and the child at 125, it is 5 * 2000 / 40 = 250; 1000 is directly below the
    // right-hand parent. The clamp holds the line between the parents when the child stands
    // outside them.
    const long long offset = (long long)(newInd.col() - mid) * 2000 / width;
    const int descent = int(std::clamp(offset, -1000LL, 1000LL));
    if (TFamAttributes *attributes = pedigree.famAttributes().locate(mother, father))
        attributes->setDescentMoved(descent);
    // Set before createLines, so that the lines are made with the new offset.
    relationship->setDescentMove(descent);
    relationship->createLines();
    // Stored as a dragged line's offset is, so that the family opens with it.
    pedigreeWriter().saveRelationship(setRelInfo{riXShift}, *relationship, pedigree, nullptr);
}

// ---- the families ----

void TStructuredPedigree::checkFamily(int ID, const TSymbol *sym)
{
    if (ID == -1 || !sym || (sym->MumID() == -1 && sym->DadID() == -1))
        return;
    // Both sides have to match exactly, and -1 counts as a value: a child with only a mother joins
    // the family of that mother without a father, not one she has with a partner.
    for (const auto &fam : families) {
        if (fam->Dad == sym->DadID() && fam->Mum == sym->MumID()) {
            fam->addChildToFamily(ID);
            return;
        }
    }
    auto born = std::make_unique<TFamily>(sym->MumID(), sym->DadID());
    born->addChildToFamily(ID);
    families.push_back(std::move(born));
}

// Clears the individual from the roles named in `who`. A family that loses a parent but still has
// children stays with that side at -1, which is what addPartner later looks for when it fills an
// empty side.
void TStructuredPedigree::deleteFromFamilies(int ID, eWhoInFam who)
{
    for (auto it = families.begin(); it != families.end(); ++it) {
        TFamily &fam = **it;
        bool lostParent = false;
        if (fam.Dad == ID && who.contains(wfDad)) {
            fam.Dad = -1;
            lostParent = true;
        } else if (fam.Mum == ID && who.contains(wfMum)) {
            fam.Mum = -1;
            lostParent = true;
        }
        if (lostParent && fam.numKids() == 0) {
            // Erasing makes the iterator invalid, so the loop can't go on from here.
            families.erase(it);
            return;
        }
        if (who.contains(wfChild))
            fam.removeChildFromFamily(ID);
    }
}

// Removes the first family in which both parents match; no match leaves the list as it is.
void TStructuredPedigree::removeFamily(int rmum, int rdad)
{
    const auto it = std::find_if(families.begin(), families.end(), [&](const auto &fam) {
        return fam->Mum == rmum && fam->Dad == rdad;
    });
    if (it != families.end())
        families.erase(it);
}

// Takes the child out of the first family that holds it. Only the family list changes; the parent
// IDs in the layout entry stay.
void TStructuredPedigree::BreakLinksToParents(int ID)
{
    for (const auto &fam : families) {
        if (fam->removeChildFromFamily(ID))
            return;
    }
}

// ---- the arrow keys ----

int TStructuredPedigree::moveSelection(eDirections direction, const TSymbol &selSymbol)
{
    int g = -1;
    int p = -1;
    if (!locate(basePedigree->indexOfSymbol(&selSymbol), g, p))
        return -1;
    const TIndList *row = &generations.GetItems(g)->inds;
    switch (direction) {
    case dLeft:
        // At the end of a row the selection stays on the same individual, as the position is held
        // within the row.
        return row->GetItems(std::max(p - 1, 0))->ID;
    case dRight:
        return row->GetItems(std::min(p + 1, row->Count() - 1))->ID;
    case dUp:
    case dDown: {
        // Held within the layout, so up from the top row and down from the bottom one search the
        // individual's own row.
        const int target = std::clamp(direction == dUp ? g - 1 : g + 1, 0, generations.Count() - 1);
        row = &generations.GetItems(target)->inds;
        if (row->isEmpty())
            return -1;
        const int column = selSymbol.col();
        for (int k = 0; k < row->Count(); ++k) {
            // The search relies on the row running from left to right. From column 100 with 80 and
            // 130 in the target row, it stops at 130, finds 80 nearer and returns that one. If
            // everyone stands further left, the last of the row is the nearest.
            const int here = columnOf(row->GetItems(k));
            if (here < column)
                continue;
            // The one on the left wins when both are as near.
            const TInd *previous = row->GetItems(k - 1);
            if (previous && column - columnOf(previous) <= here - column)
                return previous->ID;
            return row->GetItems(k)->ID;
        }
        return row->GetItems(row->Count() - 1)->ID;
    }
    default:
        return row->GetItems(p)->ID;
    }
}

// ---- operations the window does not call ----

int TStructuredPedigree::getAdjacentSymbol(int ID) const
{
    int g = -1;
    int p = -1;
    if (!locate(ID, g, p))
        return -1;
    // Free means not anchored to another symbol: the anchor is negative or the symbol itself.
    auto free = [this](const TInd *ind) {
        const TSymbol *symbol = basePedigree->getSymbol(ind->ID);
        return symbol && (symbol->anchorToSymbol() < 0 || symbol->anchorToSymbol() == ind->ID);
    };
    const TIndList &row = generations.GetItems(g)->inds;
    // Starts with the individual itself, so one that is free is its own answer. Then those to the
    // right are tried in order, and after them those to the left from the nearest outwards.
    for (int k = p; k < row.Count(); ++k) {
        if (free(row.GetItems(k)))
            return row.GetItems(k)->ID;
    }
    for (int k = p - 1; k >= 0; --k) {
        if (free(row.GetItems(k)))
            return row.GetItems(k)->ID;
    }
    // The top row has nothing above it, so the second row is used instead. In this row the first
    // individual further right is taken, or else the last one, without asking whether it is free.
    const TGeneration *above = generations.GetItems(g == 0 ? 1 : g - 1);
    if (!above || above->inds.isEmpty())
        return -1;
    const int column = basePedigree->getSymbol(ID)->col();
    for (int k = 0; k < above->inds.Count(); ++k) {
        if (columnOf(above->inds.GetItems(k)) > column)
            return above->inds.GetItems(k)->ID;
    }
    return above->inds.GetItems(above->inds.Count() - 1)->ID;
}

// Looks among the first nPartners of partnersArray for the nearest one with children on either
// outer side of the couple, and returns a position at the edge of that one's children. The left
// side is preferred; -1 means that neither side has one.
int TStructuredPedigree::fitChildBetweenPartnersChildren(int nPartners, int lParent, int rParent)
{
    const TSymbol *left = basePedigree->getSymbol(lParent);
    const TSymbol *right = basePedigree->getSymbol(rParent);
    if (!left || !right)
        return -1;
    indexLayoutFamilies();
    const std::unordered_set<int> parents = parentsInLayout();
    // The caller's count is held to the array's size, so a larger one can't read past its end.
    const int count = std::clamp(nPartners, 0, int(partnersArray.size()));
    int nearestLeft = -1;
    int nearestRight = -1;
    for (int i = 0; i < count; ++i) {
        const int partner = partnersArray[std::size_t(i)];
        const TSymbol *symbol = basePedigree->getSymbol(partner);
        if (!symbol || !parents.count(partner))
            continue;
        const int column = symbol->col();
        // For a left parent at 100 and partners with children at 40 and 70, the one at 70 is kept.
        // Someone in the same column as the parent doesn't count as outside.
        if (column < left->col()
            && (nearestLeft == -1 || column > basePedigree->getSymbol(nearestLeft)->col()))
            nearestLeft = partner;
        if (column > right->col()
            && (nearestRight == -1 || column < basePedigree->getSymbol(nearestRight)->col()))
            nearestRight = partner;
    }
    int g = -1;
    int p = -1;
    if (nearestLeft != -1 && locate(nearestLeft, g, p))
        return rightEndOfChildren(g, nearestLeft, -1);
    if (nearestRight != -1 && locate(nearestRight, g, p))
        return leftEndOfChildren(g, nearestRight, -1);
    return -1;
}

// Walks the rows from the given generation down, with nextIndPos as the lowest column the next
// individual may have. A negative generation or start position counts as 0.
void TStructuredPedigree::adjustGeneration(int generationNum, int idc, int nextIndPos)
{
    const int hs = horizontalSeparation();
    for (int g = std::max(generationNum, 0); g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = std::max(idc, 0); p < row.Count(); ++p) {
            const TInd *ind = row.GetItems(p);
            if (columnOf(ind) < nextIndPos)
                adjustIndFamily(nextIndPos - columnOf(ind), ind->ID);
            // The column is read again after the adjustment. An individual brought from 80 to a
            // limit of 100 makes the next limit 140 with a separation of 40.
            nextIndPos = columnOf(ind) + hs;
        }
    }
}

// Moves an individual together with its descendants. Children are looked for only in the row
// directly below, so each level goes one row down and the recursion ends at the last row.
void TStructuredPedigree::adjustIndFamily(int difference, int ID)
{
    TSymbol *symbol = basePedigree->getSymbol(ID);
    if (!symbol)
        return;
    int g = -1;
    int p = -1;
    const bool placed = locate(ID, g, p);
    for (int i = 0; i < basePedigree->numRelationships(); ++i) {
        const TRelationship *relationship = basePedigree->getRelationship(i);
        if (relationship->Mum() != symbol && relationship->Dad() != symbol)
            continue;
        // A placed individual is moved through its entry, which keeps X and the symbol's column in
        // step; one outside the layout has only the symbol to move.
        if (placed)
            shiftEntry(*indAt(g, p), difference);
        else
            symbol->setCol(symbol->col() + difference);
    }
    const TGeneration *below = placed ? generations.GetItems(g + 1) : nullptr;
    for (int q = 0; below && q < below->inds.Count(); ++q) {
        const TInd &child = *below->inds.GetItems(q);
        if (child.Mum == ID || child.Dad == ID)
            adjustIndFamily(difference, child.ID);
    }
}

// Copies the parent IDs from the symbol to its layout entry, for when the family's links changed
// after the entry was made. The position isn't touched, and an individual outside the layout is
// passed over.
void TStructuredPedigree::checkLinks(int sym)
{
    int g = -1;
    int p = -1;
    const TSymbol *symbol = basePedigree->getSymbol(sym);
    if (!symbol || !locate(sym, g, p))
        return;
    indAt(g, p)->Mum = symbol->MumID();
    indAt(g, p)->Dad = symbol->DadID();
}
