// The automatic layout: generations built from the families, rows spread so that partners
// stand side by side and every sibship is centred under its parents, and the result written
// to the symbols' columns, rows and Roman labels.
#include "foundation/uAgeCodes.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uCanvas.h"
#include "model/uDrawingStrings.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Whether two individuals are related by descent: one is the other's ancestor or they have an
// ancestor in common. Parent links that run in a circle are walked once.
bool relatedByDescent(const TPedigree &pedigree, int a, int b)
{
    const auto parentsOf = [&pedigree](int i, auto &&visit) {
        if (const TSymbol *symbol = pedigree.getSymbol(i))
            for (int parent : {symbol->MumID(), symbol->DadID()})
                if (parent >= 0)
                    visit(parent);
    };
    std::unordered_set<int> above{a};
    std::vector<int> stack{a};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        parentsOf(i, [&](int parent) {
            if (above.insert(parent).second)
                stack.push_back(parent);
        });
    }
    if (above.count(b))
        return true;
    std::unordered_set<int> seen{b};
    stack = {b};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        bool found = false;
        parentsOf(i, [&](int parent) {
            found = found || above.count(parent) > 0;
            if (seen.insert(parent).second)
                stack.push_back(parent);
        });
        if (found)
            return true;
    }
    return false;
}

int horizontalSeparation()
{
    return settings().HorizontalSeparation();
}

int verticalSeparation()
{
    return settings().VerticalSeparation();
}

// The kinds in which the father is not the one the children are drawn under.
bool fatherStandsAside(ePartnershipTypes kind)
{
    return kind == ptSpermDonor || kind == ptSurrogate || kind == ptSurrogateOvumDonor
           || kind == ptPlannedAdoption;
}

// Donor and surrogate pregnancies are drawn without a sibship line or a descent line.
bool donorPregnancy(const TFamily &fam)
{
    return fam.FamilyKind == ptHasSurrogate || fam.FamilyKind == ptSpermDonor
           || fam.FamilyKind == ptOvumDonor || fam.FamilyKind == ptSurrogate
           || fam.FamilyKind == ptSurrogateOvumDonor;
}

// Either way round: a couple's partnership text, whoever stands left.
std::uint64_t pairKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// In this order: a birth family (mother, father), a person in a generation.
std::uint64_t orderedKey(int a, int b)
{
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The multiple birth a child belongs to, as the drawing groups it; -1 for a single birth.
int birthOf(const TSymbol *symbol)
{
    return symbol ? symbol->PregnancyNum() : -1;
}

} // namespace

std::unique_ptr<TStructuredPedigree> TStructuredPedigree::Create(TPedigree &pedigree,
                                                                 bool setupOnly,
                                                                 bool &useGraphWiz,
                                                                 bool allowGenerationOverlap)
{
    auto structure = std::make_unique<TStructuredPedigree>(pedigree);
    if (!useGraphWiz && (setupOnly || pedigree.PositionsSetOnInput())) {
        structure->setInitialGenerations(allowGenerationOverlap, pedigree.numNewInds);
        return structure;
    }
    structure->indexLayoutFamilies();
    const bool severalPartners =
        std::any_of(structure->fFamiliesOfParent.begin(),
                    structure->fFamiliesOfParent.end(),
                    [](const std::vector<int> &of) { return of.size() >= 2; });
    if (severalPartners)
        useGraphWiz = settings().getAnalysis(eaDot).isAvailable();
    structure->layOutGenerations(useGraphWiz);
    structure->setIndividualPositions(true, useGraphWiz, 0, -1, -1);
    return structure;
}

// ---- look-ups ----

void TStructuredPedigree::indexLayoutFamilies()
{
    const int n = basePedigree->numSymbols();
    fFamiliesOfParent.assign(std::size_t(n), {});
    for (int f = 0; f < numFamilies(); ++f) {
        const TFamily &fam = *families[std::size_t(f)];
        for (int parent : {fam.Mum, fam.Dad}) {
            if (parent >= 0 && parent < n)
                fFamiliesOfParent[std::size_t(parent)].push_back(f);
        }
    }
    fChildrenOf.assign(std::size_t(n), {});
    for (int i = 0; i < n; ++i) {
        const TSymbol *symbol = basePedigree->getSymbol(i);
        for (int parent : {symbol->MumID(), symbol->DadID()}) {
            if (parent >= 0 && parent < n)
                fChildrenOf[std::size_t(parent)].push_back(i);
        }
    }
}

const std::vector<int> &TStructuredPedigree::familiesOfParent(int ID) const
{
    static const std::vector<int> none;
    if (ID < 0 || ID >= int(fFamiliesOfParent.size()))
        return none;
    return fFamiliesOfParent[std::size_t(ID)];
}

std::unique_ptr<TInd> TStructuredPedigree::layoutEntry(int ID) const
{
    const TSymbol *symbol = basePedigree->getSymbol(ID);
    if (!symbol)
        return std::make_unique<TInd>(0, 0, -1, -1, nullptr, sexUnknown, ID);
    return std::make_unique<TInd>(
        0, 0, symbol->MumID(), symbol->DadID(), &symbol->DOB(), symbol->sex(), ID);
}

TGeneration &TStructuredPedigree::generationAt(int g)
{
    while (generations.Count() <= g)
        generations.Add(std::make_unique<TGeneration>());
    return *generations.GetItems(g);
}

TInd *TStructuredPedigree::indAt(int g, int p) const
{
    const TGeneration *generation = generations.GetItems(g);
    return generation ? generation->inds.GetItems(p) : nullptr;
}

int TStructuredPedigree::collectPartners(int x)
{
    nPartners = 0;
    for (int f : familiesOfParent(x)) {
        const TFamily &fam = *families[std::size_t(f)];
        const int partner = fam.Mum == x ? fam.Dad : fam.Mum;
        if (partner >= 0 && nPartners < int(partnersArray.size()) - 1)
            partnersArray[std::size_t(nPartners++)] = partner;
    }
    return nPartners;
}

int TStructuredPedigree::rightEndOfPartners(int g, int p) const
{
    int current = p;
    // Each round moves strictly right, so the chain ends.
    for (;;) {
        const TInd *ind = indAt(g, current);
        if (!ind)
            return current;
        int r = current;
        for (int f : familiesOfParent(ind->ID)) {
            const TFamily &fam = *families[std::size_t(f)];
            const int partner = fam.Mum == ind->ID ? fam.Dad : fam.Mum;
            int pg = -1;
            int pp = -1;
            if (partner >= 0 && locate(partner, pg, pp) && pg == g)
                r = std::max(r, pp);
        }
        if (r == current)
            return current;
        current = r;
    }
}

int TStructuredPedigree::leftEndOfPartners(int g, int p) const
{
    int current = p;
    for (;;) {
        const TInd *ind = indAt(g, current);
        if (!ind)
            return current;
        int l = current;
        for (int f : familiesOfParent(ind->ID)) {
            const TFamily &fam = *families[std::size_t(f)];
            const int partner = fam.Mum == ind->ID ? fam.Dad : fam.Mum;
            int pg = -1;
            int pp = -1;
            // Here a partner counts wherever it stands.
            if (partner >= 0 && locate(partner, pg, pp))
                l = std::min(l, pp);
        }
        if (l == current)
            return current;
        current = l;
    }
}

int TStructuredPedigree::endOfChildren(int g, int x, int y, bool right) const
{
    const TGeneration *below = generations.GetItems(g + 1);
    if (!below || x < 0 || x >= int(fChildrenOf.size()))
        return -1;
    // The children of x are few; their places come from the row's index.
    int found = -1;
    for (int child : fChildrenOf[std::size_t(x)]) {
        const int at = below->inds.indexOfID(child);
        if (at < 0)
            continue;
        const TInd &ind = *below->inds.GetItems(at);
        if (y != -1 && !((ind.Mum == x && ind.Dad == y) || (ind.Mum == y && ind.Dad == x)))
            continue;
        if (found == -1 || (right ? at > found : at < found))
            found = at;
    }
    if (found == -1)
        return -1;
    return right ? std::max(found, rightEndOfPartners(g + 1, found))
                 : std::min(found, leftEndOfPartners(g + 1, found));
}

int TStructuredPedigree::rightEndOfChildren(int g, int x, int y) const
{
    return endOfChildren(g, x, y, true);
}

int TStructuredPedigree::leftEndOfChildren(int g, int x, int y) const
{
    return endOfChildren(g, x, y, false);
}

// ---- building the generations ----

void TStructuredPedigree::layOutGenerations(bool &useGraphWiz)
{
    indexLayoutFamilies();
    if (useGraphWiz) {
        const auto *source = TScopedInstance<TPlainLayoutSource>::installed();
        const QStringList plain = source && source->layout ? source->layout(*this) : QStringList();
        if (!plain.isEmpty()) {
            readPlainLayout(plain);
            if (generations.Count() > 0) {
                keepBirthsAndCouplesTogether(true);
                return;
            }
        }
        // No graph came back (no program, a failure or no answer in time): the built-in
        // layout places the family rather than leaving every symbol where it was.
        useGraphWiz = false;
    }

    // Root families: couples of founders, each followed by its parents' families above.
    int cursor = 0;
    for (;;) {
        while (cursor < numFamilies()) {
            const TFamily &fam = *families[std::size_t(cursor)];
            auto founder = [this](int ID) {
                const TSymbol *symbol = ID < 0 ? nullptr : basePedigree->getSymbol(ID);
                return !symbol || (symbol->MumID() == -1 && symbol->DadID() == -1);
            };
            if (!fam.processed && founder(fam.Mum) && founder(fam.Dad))
                break;
            ++cursor;
        }
        if (cursor >= numFamilies())
            break;
        placeRootFamily(*families[std::size_t(cursor)]);
        attachParentFamilies();
    }

    // The rest hang from a parent already placed. A pass that places nothing ends them: its
    // families have no placed parent and never will.
    for (;;) {
        bool incomplete = false;
        bool placedAny = false;
        for (const auto &fam : families) {
            if (fam->processed)
                continue;
            int mg = -1;
            int mp = -1;
            int dg = -1;
            int dp = -1;
            const bool mumPlaced = locate(fam->Mum, mg, mp);
            const bool dadPlaced = locate(fam->Dad, dg, dp);
            if (!mumPlaced && !dadPlaced) {
                incomplete = true;
                continue;
            }
            placeRemainingFamily(*fam, std::max(mg, dg), dp, mp);
            fam->processed = true;
            placedAny = true;
        }
        if (!incomplete || !placedAny)
            break;
    }

    if (nIsolated() > 0) {
        TGeneration &top = generationAt(0);
        for (int ID : isolated)
            top.inds.Add(layoutEntry(ID));
    }
    keepOnePlaceEach();
    if (hasLoops())
        rankRowsByDescent();
    keepBirthsAndCouplesTogether(false);
    orderRowsByParents();

    if (basePedigree->PositionsSetOnInput()) {
        for (int i = 0; i < basePedigree->numSymbols(); ++i) {
            if (TSymbol *symbol = visibleSymbol(i))
                symbol->setScreenPosition();
        }
    } else {
        for (int g = 0; g < generations.Count(); ++g) {
            const TIndList &row = generations.GetItems(g)->inds;
            for (int i = 0; i < row.Count(); ++i) {
                TSymbol *symbol = basePedigree->getSymbol(row.GetItems(i)->ID);
                if (symbol) {
                    symbol->setCol(8 * i + 8);
                    symbol->setRow(8 * g + 8);
                }
            }
        }
    }
}

void TStructuredPedigree::placeRootFamily(TFamily &fam)
{
    fDescended.clear();
    int g = -1;
    int p = -1;
    int childGen = 1;
    int insertAt = -1;
    if (!locate(fam.Mum, g, p)) {
        if (!locate(fam.Dad, g, p)) {
            generationAt(fam.numKids() > 0 ? 1 : 0);
            TIndList &top = generationAt(0).inds;
            if (fam.Dad >= 0)
                top.Add(layoutEntry(fam.Dad));
            if (fam.Mum >= 0)
                top.Add(layoutEntry(fam.Mum));
            fam.processed = true;
        } else {
            insertAt = placeBesidePartner(fam, fam.Mum, p, g);
            childGen = g + 1;
        }
    } else {
        insertAt = placeBesidePartner(fam, fam.Dad, p, g);
        childGen = g + 1;
    }

    const std::vector<int> children = childrenInOrder(fam);
    for (int k = 0; k < int(children.size()); ++k) {
        const int child = children[std::size_t(k)];
        TIndList &row = generationAt(childGen).inds;
        if (insertAt < 0)
            row.Add(layoutEntry(child));
        else
            row.Insert(insertAt, layoutEntry(child));
        const TSymbol *symbol = basePedigree->getSymbol(child);
        if (symbol && symbol->sex() == male && collectPartners(child) > 0) {
            const TSymbol *partner = basePedigree->getSymbol(partnersArray[0]);
            if (partner && (partner->MumID() != -1 || partner->DadID() != -1))
                insertAt = k;
        }
        placeDescendants(child, row.Count(), childGen);
    }

    while (generations.Count() > 1 && generations.GetItems(generations.Count() - 1)->inds.isEmpty())
        generations.Remove(generations.GetItems(generations.Count() - 1));
}

int TStructuredPedigree::placeBesidePartner(TFamily &fam, int partner, int p, int g)
{
    fam.processed = true;
    if (partner < 0)
        return -1;
    TIndList &row = generationAt(g).inds;
    const int n = row.Count();
    if (p == n - 2)
        row.swap(n - 2, n - 1);
    if (p != n - 1) {
        if (p == 1)
            row.swap(0, 1);
        row.Insert(0, layoutEntry(partner));
        return 0;
    }
    row.Add(layoutEntry(partner));
    return -1;
}

void TStructuredPedigree::placeDescendants(int x, int a, int g)
{
    // Run again for the same person in the same generation, the placing adds nothing (every
    // partner and child is already in its row), so a loop of cousins is followed once.
    if (!fDescended.insert(orderedKey(x, g)).second)
        return;
    const TSymbol *self = basePedigree->getSymbol(x);
    const bool isMale = self && self->sex() == male;
    int handled = 0;
    for (int f : familiesOfParent(x)) {
        TFamily &fam = *families[std::size_t(f)];
        fam.processed = true;
        const int partner = fam.Mum == x ? fam.Dad : fam.Mum;
        if (partner >= 0) {
            ++handled;
            TIndList &row = generationAt(g).inds;
            if ((!isMale && handled == 1) || (isMale && handled == 2))
                row.Insert(a - 1, layoutEntry(partner));
            else
                row.Add(layoutEntry(partner));
        }
        generationAt(g + 1);
        for (int child : childrenInOrder(fam)) {
            TIndList &below = generationAt(g + 1).inds;
            below.Add(layoutEntry(child));
            placeDescendants(child, below.Count(), g + 1);
        }
    }
}

void TStructuredPedigree::attachParentFamilies()
{
    if (!fPendingChildrenReady) {
        // Birth families by couple, and the individuals whose birth family may still wait.
        fBirthFamilies.clear();
        for (int f = 0; f < numFamilies(); ++f) {
            const TFamily &fam = *families[std::size_t(f)];
            fBirthFamilies[orderedKey(fam.Mum, fam.Dad)].push_back(f);
        }
        fPendingChildren.clear();
        for (int i = 0; i < basePedigree->numSymbols(); ++i) {
            const TSymbol *symbol = visibleSymbol(i);
            if (symbol && (symbol->MumID() != -1 || symbol->DadID() != -1))
                fPendingChildren.push_back(i);
        }
        fPendingChildrenReady = true;
    }

    std::size_t kept = 0;
    for (std::size_t k = 0; k < fPendingChildren.size(); ++k) {
        const int ID = fPendingChildren[k];
        const TSymbol *symbol = basePedigree->getSymbol(ID);
        const int mum = symbol->MumID();
        const int dad = symbol->DadID();
        const auto it = fBirthFamilies.find(orderedKey(mum, dad));
        bool waiting = false;
        if (it != fBirthFamilies.end()) {
            for (int f : it->second) {
                TFamily &fam = *families[std::size_t(f)];
                if (fam.processed || fam.Mum != mum || fam.Dad != dad)
                    continue;
                int g = -1;
                int j = -1;
                if (!locate(ID, g, j)) {
                    waiting = true;
                    continue;
                }
                fam.processed = true;
                g = placeParentsAbove(j, g, fam.Mum, fam.Dad);
                for (int child : childrenInOrder(fam)) {
                    if (child == ID)
                        continue;
                    generationAt(g).inds.Insert(rightEndOfPartners(g, j) + 1, layoutEntry(child));
                    ++j;
                }
            }
        }
        if (waiting)
            fPendingChildren[kept++] = ID;
    }
    fPendingChildren.resize(kept);
}

int TStructuredPedigree::placeParentsAbove(int j, int g, int mother, int father)
{
    if (g == 0) {
        generations.Insert(0, std::make_unique<TGeneration>());
        g = 1;
    }
    TIndList &above = generations.GetItems(g - 1)->inds;
    if (j > 0 && !above.isEmpty()) {
        if (father < 0) {
            placeAfterLeftNeighbours(g - 1, j, mother);
        } else {
            placeAfterLeftNeighbours(g - 1, j, father);
            if (mother >= 0)
                above.Insert(above.indexOfID(father) + 1, layoutEntry(mother));
        }
    } else {
        if (mother >= 0)
            above.Insert(0, layoutEntry(mother));
        if (father >= 0)
            above.Insert(0, layoutEntry(father));
    }
    return g;
}

void TStructuredPedigree::placeAfterLeftNeighbours(int pg, int j, int who)
{
    if (who < 0)
        return;
    const TGeneration *children = generations.GetItems(pg + 1);
    for (int k = j - 1; children && k >= 0; --k) {
        const TInd *ind = children->inds.GetItems(k);
        if (!ind)
            continue;
        int g = -1;
        int mp = -1;
        int dp = -1;
        const bool mumPlaced = locate(ind->Mum, g, mp);
        const bool dadPlaced = locate(ind->Dad, g, dp);
        if (mumPlaced || dadPlaced) {
            generationAt(pg).inds.Insert(std::max(mp, dp) + 1, layoutEntry(who));
            return;
        }
    }
    generationAt(pg).inds.Insert(0, layoutEntry(who));
}

void TStructuredPedigree::placeRemainingFamily(TFamily &fam, int g, int dadPos, int mumPos)
{
    int ignoredGen = -1;
    int ignoredPos = -1;
    if (fam.Mum >= 0 && !locate(fam.Mum, ignoredGen, ignoredPos)) {
        TIndList &row = generationAt(g).inds;
        row.Insert(collectPartners(fam.Dad) >= 2 ? dadPos : dadPos + 1, layoutEntry(fam.Mum));
    } else if (fam.Dad >= 0 && !locate(fam.Dad, ignoredGen, ignoredPos)) {
        TIndList &row = generationAt(g).inds;
        row.Insert(collectPartners(fam.Mum) < 2 ? mumPos : mumPos + 1, layoutEntry(fam.Dad));
    }
    if (fam.numKids() == 0)
        return;

    if (g == generations.Count() - 1) {
        TIndList &below = generationAt(g + 1).inds;
        for (int child : childrenInOrder(fam))
            below.Add(layoutEntry(child));
        return;
    }
    int left = -1;
    for (int pos : {mumPos, dadPos}) {
        if (pos >= 0 && (left == -1 || pos < left))
            left = pos;
    }
    int b = -1;
    const TGeneration &row = *generations.GetItems(g);
    for (int k = std::min(left, row.inds.Count() - 1); k >= 0; --k) {
        const int end = rightEndOfChildren(g, row.inds.GetItems(k)->ID, -1);
        if (end != -1) {
            b = end;
            break;
        }
    }
    TIndList &below = generationAt(g + 1).inds;
    for (int child : childrenInOrder(fam))
        below.Insert(b + 1, layoutEntry(child));
}

std::vector<int> TStructuredPedigree::childrenInOrder(const TFamily &fam) const
{
    const std::vector<int> &kids = fam.kids();
    std::vector<int> ordered;
    ordered.reserve(kids.size());
    std::vector<char> taken(kids.size(), 0);
    for (std::size_t k = 0; k < kids.size(); ++k) {
        if (taken[k])
            continue;
        ordered.push_back(kids[k]);
        const int birth = birthOf(basePedigree->getSymbol(kids[k]));
        if (birth == -1)
            continue;
        for (std::size_t j = k + 1; j < kids.size(); ++j) {
            if (!taken[j] && birthOf(basePedigree->getSymbol(kids[j])) == birth) {
                ordered.push_back(kids[j]);
                taken[j] = 1;
            }
        }
    }
    return ordered;
}

// ---- keeping births and couples together ----

bool TStructuredPedigree::partnersOrCoTwins(int a, int b) const
{
    for (int f : familiesOfParent(a)) {
        const TFamily &fam = *families[std::size_t(f)];
        if ((fam.Mum == a && fam.Dad == b) || (fam.Dad == a && fam.Mum == b))
            return true;
    }
    const TSymbol *one = basePedigree->getSymbol(a);
    const TSymbol *other = basePedigree->getSymbol(b);
    return one && other && birthOf(one) != -1 && birthOf(one) == birthOf(other)
           && one->MumID() == other->MumID() && one->DadID() == other->DadID();
}

void TStructuredPedigree::keepOnePlaceEach()
{
    // Someone who marries into an older generation is followed from both partners, so both,
    // and all their descendants, are placed in two rows. The drawing shows each person once,
    // so the other entries would only hold empty places. Each keeps the highest of his rows
    // below both his own and his partners' parents, so that partners stand side by side in the
    // lower generation and their children below them; a partner without parents keeps his
    // partner's row.
    std::unordered_map<int, std::vector<int>> rowsOf; // symbol -> its rows, top down
    bool twice = false;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            std::vector<int> &rows = rowsOf[row.GetItems(p)->ID];
            rows.push_back(g);
            twice = twice || rows.size() > 1;
        }
    }
    if (!twice)
        return;

    const auto partnersOf = [this](int ID) {
        std::vector<std::pair<int, const TSymbol *>> found;
        for (int f : familiesOfParent(ID)) {
            const TFamily &fam = *families[std::size_t(f)];
            const int partner = fam.Mum == ID ? fam.Dad : fam.Mum;
            if (const TSymbol *other = partner >= 0 ? basePedigree->getSymbol(partner) : nullptr)
                found.emplace_back(partner, other);
        }
        return found;
    };
    const auto withoutParents = [](const TSymbol *symbol) {
        return symbol->MumID() == -1 && symbol->DadID() == -1;
    };
    std::unordered_map<int, int> kept; // symbol -> the row it keeps
    std::unordered_set<int> visiting;
    // Parents first; a circle of parent links (a damaged family) takes the lowest entry.
    const std::function<int(int)> keep = [&](int ID) -> int {
        const auto found = kept.find(ID);
        if (found != kept.end())
            return found->second;
        const auto entries = rowsOf.find(ID);
        if (entries == rowsOf.end())
            return -1;
        const std::vector<int> &rows = entries->second;
        int chosen = rows.back();
        const TSymbol *symbol = basePedigree->getSymbol(ID);
        if (rows.size() > 1 && symbol && visiting.insert(ID).second) {
            if (withoutParents(symbol)) {
                for (const auto &[partner, other] : partnersOf(ID)) {
                    if (withoutParents(other))
                        continue;
                    const int row = keep(partner);
                    if (std::find(rows.begin(), rows.end(), row) != rows.end()) {
                        chosen = row;
                        break;
                    }
                }
            } else {
                int least = 0;
                for (int parent : {symbol->MumID(), symbol->DadID()}) {
                    if (parent >= 0)
                        least = std::max(least, keep(parent) + 1);
                }
                for (const auto &[partner, other] : partnersOf(ID)) {
                    for (int parent : {other->MumID(), other->DadID()}) {
                        if (parent >= 0 && parent != ID)
                            least = std::max(least, keep(parent) + 1);
                    }
                }
                const auto at = std::lower_bound(rows.begin(), rows.end(), least);
                chosen = at != rows.end() ? *at : least;
            }
            visiting.erase(ID);
        }
        kept[ID] = chosen;
        return chosen;
    };
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p)
            keep(row.GetItems(p)->ID);
    }
    // Entries in other rows go; someone kept below all his places (his partner's parents
    // stand lower than his own) moves there, beside his partner when he stands in it.
    std::vector<std::unique_ptr<TInd>> moving;
    for (int g = 0; g < generations.Count(); ++g) {
        TIndList &row = generations.GetItems(g)->inds;
        for (int p = row.Count() - 1; p >= 0; --p) {
            const int ID = row.GetItems(p)->ID;
            if (kept[ID] == g)
                continue;
            std::unique_ptr<TInd> entry = row.take(p);
            if (kept[ID] > rowsOf[ID].back() && g == rowsOf[ID].back())
                moving.push_back(std::move(entry));
        }
    }
    for (std::unique_ptr<TInd> &entry : moving) {
        TIndList &row = generationAt(kept[entry->ID]).inds;
        int at = row.Count();
        for (const auto &[partner, other] : partnersOf(entry->ID)) {
            if (const int there = row.indexOfID(partner); there >= 0) {
                at = there + 1;
                break;
            }
        }
        row.Insert(at, std::move(entry));
    }
}

void TStructuredPedigree::rankRowsByDescent()
{
    // The placing hangs each founder's line from where it first meets the family, so a line
    // that marries into another generation crowds rows it does not belong to. Ranked by
    // descent, partners (and their other partners) share one row, the lowest that all their
    // parents allow, and founders' couples come down to just above their highest child.
    std::vector<int> order; // everyone placed, top row first, each row left to right
    std::unordered_map<int, int> index;
    int widestNow = 0;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        widestNow = std::max(widestNow, row.Count());
        for (int p = 0; p < row.Count(); ++p) {
            if (index.emplace(row.GetItems(p)->ID, int(order.size())).second)
                order.push_back(row.GetItems(p)->ID);
        }
    }
    const int n = int(order.size());
    std::vector<int> root(static_cast<std::size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    const std::function<int(int)> find = [&root, &find](int x) {
        return root[std::size_t(x)] == x ? x : root[std::size_t(x)] = find(root[std::size_t(x)]);
    };
    for (const auto &fam : families) {
        const auto mum = index.find(fam->Mum);
        const auto dad = index.find(fam->Dad);
        if (mum != index.end() && dad != index.end())
            root[std::size_t(find(mum->second))] = find(dad->second);
    }
    std::unordered_map<int, std::vector<int>> members; // component -> its people
    for (int k = 0; k < n; ++k)
        members[find(k)].push_back(k);

    // Top down: a couple's row is one below the lowest of all its members' parents.
    std::unordered_map<int, int> rank; // component -> row
    std::unordered_set<int> visiting;
    bool circle = false;
    const std::function<int(int)> rankOf = [&](int component) -> int {
        const auto found = rank.find(component);
        if (found != rank.end())
            return found->second;
        if (!visiting.insert(component).second) {
            circle = true;
            return 0;
        }
        int row = 0;
        for (int k : members[component]) {
            const TSymbol *symbol = basePedigree->getSymbol(order[std::size_t(k)]);
            for (int parent : {symbol->MumID(), symbol->DadID()}) {
                const auto at = index.find(parent);
                if (parent >= 0 && at != index.end())
                    row = std::max(row, rankOf(find(at->second)) + 1);
            }
        }
        visiting.erase(component);
        rank[component] = row;
        return row;
    };
    for (const auto &[component, people] : members)
        rankOf(component);
    if (circle)
        return;
    // Bottom up: a couple of founders stands just above its highest child.
    std::vector<int> founders;
    for (const auto &[component, people] : members) {
        const bool withParents = std::any_of(people.begin(), people.end(), [&](int k) {
            const TSymbol *symbol = basePedigree->getSymbol(order[std::size_t(k)]);
            return index.count(symbol->MumID()) != 0 || index.count(symbol->DadID()) != 0;
        });
        if (!withParents)
            founders.push_back(component);
    }
    for (int component : founders) {
        int highest = INT_MAX;
        for (int k : members[component]) {
            const int ID = order[std::size_t(k)];
            if (ID < 0 || ID >= int(fChildrenOf.size()))
                continue;
            for (int child : fChildrenOf[std::size_t(ID)]) {
                const auto at = index.find(child);
                if (at != index.end())
                    highest = std::min(highest, rank[find(at->second)]);
            }
        }
        if (highest != INT_MAX)
            rank[component] = std::max(rank[component], highest - 1);
    }

    int rows = 0;
    for (const auto &[component, row] : rank)
        rows = std::max(rows, row + 1);
    std::vector<int> people(std::size_t(rows), 0);
    for (int k = 0; k < n; ++k)
        ++people[std::size_t(rank[find(k)])];
    if (*std::max_element(people.begin(), people.end()) > widestNow)
        return;

    std::unordered_map<int, std::unique_ptr<TInd>> entries;
    for (int g = 0; g < generations.Count(); ++g) {
        TIndList &row = generations.GetItems(g)->inds;
        while (!row.isEmpty()) {
            auto entry = row.take(row.Count() - 1);
            const int ID = entry->ID;
            entries[ID] = std::move(entry);
        }
    }
    while (generations.Count() > std::max(rows, 1))
        generations.Remove(generations.GetItems(generations.Count() - 1));
    // Each row in the order it had, each couple's people together where the first of them
    // stood: from the one with the most partners, his partners alternately right and left of
    // him, and theirs further out on the same side.
    const auto partnersOf = [this, &index](int ID) {
        std::vector<int> found;
        for (int f : familiesOfParent(ID)) {
            const TFamily &fam = *families[std::size_t(f)];
            const int partner = fam.Mum == ID ? fam.Dad : fam.Mum;
            if (index.count(partner) != 0
                && std::find(found.begin(), found.end(), partner) == found.end())
                found.push_back(partner);
        }
        return found;
    };
    std::unordered_set<int> inserted;
    for (int k = 0; k < n; ++k) {
        const int component = find(k);
        if (!inserted.insert(component).second)
            continue;
        const std::vector<int> &people = members[component];
        int hub = order[std::size_t(people.front())];
        for (int m : people) {
            const int ID = order[std::size_t(m)];
            if (partnersOf(ID).size() > partnersOf(hub).size())
                hub = ID;
        }
        std::deque<int> chain{hub};
        std::unordered_map<int, bool> rightSide{{hub, true}};
        std::deque<int> waiting{hub};
        bool right = true;
        while (!waiting.empty()) {
            const int current = waiting.front();
            waiting.pop_front();
            for (int partner : partnersOf(current)) {
                if (rightSide.count(partner) != 0)
                    continue;
                const bool side = current == hub ? right : rightSide[current];
                if (current == hub)
                    right = !right;
                rightSide[partner] = side;
                if (side)
                    chain.push_back(partner);
                else
                    chain.push_front(partner);
                waiting.push_back(partner);
            }
        }
        TIndList &row = generationAt(rank[component]).inds;
        for (int ID : chain)
            row.Add(std::move(entries[ID]));
    }
}

void TStructuredPedigree::keepBirthsAndCouplesTogether(bool graphRows)
{
    for (int g = 0; g < generations.Count(); ++g) {
        TIndList &row = generations.GetItems(g)->inds;
        std::vector<int> order;
        order.reserve(std::size_t(row.Count()));
        for (int p = 0; p < row.Count(); ++p)
            order.push_back(row.GetItems(p)->ID);
        if (!keepRowTogether(order, graphRows))
            continue;
        std::unordered_map<int, std::unique_ptr<TInd>> entries;
        while (!row.isEmpty()) {
            auto entry = row.take(row.Count() - 1);
            const int ID = entry->ID;
            entries.emplace(ID, std::move(entry));
        }
        for (int ID : order)
            row.Add(std::move(entries[ID]));
    }
}

bool TStructuredPedigree::keepRowTogether(std::vector<int> &order, bool graphRows) const
{
    std::unordered_map<int, int> at; // symbol -> position in the row
    const auto index = [&] {
        at.clear();
        for (std::size_t p = 0; p < order.size(); ++p)
            at[order[p]] = int(p);
    };
    index();
    const auto partnerOf = [](const TFamily &fam, int ID) {
        return fam.Mum == ID ? fam.Dad : fam.Mum;
    };
    const auto partners = [&](int a, int b) {
        for (int f : familiesOfParent(a)) {
            if (partnerOf(*families[std::size_t(f)], a) == b)
                return true;
        }
        return false;
    };
    const auto partnersInRow = [&](int ID) {
        std::vector<int> found;
        for (int f : familiesOfParent(ID)) {
            const int partner = partnerOf(*families[std::size_t(f)], ID);
            if (partner >= 0 && partner != ID && at.count(partner) != 0
                && std::find(found.begin(), found.end(), partner) == found.end())
                found.push_back(partner);
        }
        return found;
    };

    // The multiple births with two or more children in the row.
    std::map<std::tuple<int, int, int>, std::vector<int>> births;
    for (int ID : order) {
        const TSymbol *symbol = basePedigree->getSymbol(ID);
        const int birth = birthOf(symbol);
        if (birth != -1)
            births[{symbol->MumID(), symbol->DadID(), birth}].push_back(ID);
    }
    std::unordered_map<int, int> birthGroup; // child -> its birth among `groups`
    std::vector<std::vector<int>> groups;
    for (const auto &birth : births) {
        if (birth.second.size() < 2)
            continue;
        for (int ID : birth.second)
            birthGroup[ID] = int(groups.size());
        groups.push_back(birth.second);
    }
    const auto coTwins = [&](int a, int b) {
        const auto i = birthGroup.find(a);
        const auto j = birthGroup.find(b);
        return i != birthGroup.end() && j != birthGroup.end() && i->second == j->second;
    };

    bool changed = false;
    // Each child of a birth comes with its chain of partners; the chains follow each other
    // where the first stands, the first child's partners on its left, the last one's on its
    // right.
    for (std::vector<int> members : groups) {
        std::sort(members.begin(), members.end(), [&](int a, int b) { return at[a] < at[b]; });
        bool together = true;
        for (std::size_t i = 1; i < members.size(); ++i)
            together = together && at[members[i]] == at[members[i - 1]] + 1;
        if (together)
            continue;
        std::vector<std::pair<int, int>> chains;
        bool shared = false;
        for (int ID : members) {
            int l = at[ID];
            int r = l;
            while (l > 0 && partners(order[std::size_t(l - 1)], order[std::size_t(l)]))
                --l;
            while (r + 1 < int(order.size())
                   && partners(order[std::size_t(r)], order[std::size_t(r + 1)]))
                ++r;
            shared = shared || (!chains.empty() && l <= chains.back().second);
            chains.emplace_back(l, r);
        }
        // Two children of the birth in one chain of partners: no order keeps that together.
        if (shared)
            continue;
        std::vector<int> gathered;
        std::vector<char> moving(order.size(), 0);
        for (std::size_t i = 0; i < chains.size(); ++i) {
            std::vector<int> chain(order.begin() + chains[i].first,
                                   order.begin() + chains[i].second + 1);
            const bool first = i == 0;
            const bool last = i + 1 == chains.size();
            if ((first && chain.front() == members[i] && chain.back() != members[i])
                || (last && chain.back() == members[i] && chain.front() != members[i]))
                std::reverse(chain.begin(), chain.end());
            gathered.insert(gathered.end(), chain.begin(), chain.end());
            for (int p = chains[i].first; p <= chains[i].second; ++p)
                moving[std::size_t(p)] = 1;
        }
        std::vector<int> result;
        result.reserve(order.size());
        for (int p = 0; p < int(order.size()); ++p) {
            if (p == chains.front().first)
                result.insert(result.end(), gathered.begin(), gathered.end());
            if (!moving[std::size_t(p)])
                result.push_back(order[std::size_t(p)]);
        }
        order.swap(result);
        index();
        changed = true;
    }

    // A couple apart, neither with another partner in the row: the one with fewer brothers
    // and sisters in the row (the one who married in), never a twin, joins the other. In rows
    // that came from the graph program, which knows nothing of couples, a partner with no
    // other partner in the row also joins one who has several; the built-in layout places
    // several partners by its own rule. Nobody moves between the one it joins and that one's
    // other partner or co-twin.
    std::unordered_map<std::uint64_t, int> sibships; // (mother, father) -> children in the row
    const auto birthFamilyKey = [this](int ID) {
        const TSymbol *symbol = basePedigree->getSymbol(ID);
        return symbol && (symbol->MumID() != -1 || symbol->DadID() != -1)
                   ? std::optional<std::uint64_t>(orderedKey(symbol->MumID(), symbol->DadID()))
                   : std::nullopt;
    };
    for (int ID : order) {
        if (const auto key = birthFamilyKey(ID))
            ++sibships[*key];
    }
    const auto siblingsInRow = [&](int ID) {
        const auto key = birthFamilyKey(ID);
        return key ? sibships[*key] : 0;
    };
    const std::vector<int> everyone = order;
    for (int ID : everyone) {
        const std::vector<int> mine = partnersInRow(ID);
        if (mine.size() != 1)
            continue;
        const int other = mine.front();
        if (std::abs(at[ID] - at[other]) <= 1)
            continue;
        const bool otherHasMore = partnersInRow(other).size() != 1;
        if (otherHasMore && !graphRows)
            continue;
        const bool idTwin = birthGroup.count(ID) != 0;
        const bool otherTwin = birthGroup.count(other) != 0;
        int mover = at[ID] > at[other] ? ID : other;
        if (otherHasMore) {
            if (idTwin)
                continue;
            mover = ID;
        } else if (idTwin && otherTwin) {
            continue;
        } else if (idTwin || otherTwin) {
            mover = idTwin ? other : ID;
        } else if (siblingsInRow(ID) != siblingsInRow(other)) {
            mover = siblingsInRow(ID) < siblingsInRow(other) ? ID : other;
        }
        const int stayer = mover == ID ? other : ID;
        const int s = at[stayer];
        const auto takenAt = [&](int p) {
            if (p < 0 || p >= int(order.size()))
                return false;
            const int neighbour = order[std::size_t(p)];
            return coTwins(stayer, neighbour) || partners(stayer, neighbour);
        };
        bool right = at[mover] > s;
        if (takenAt(right ? s + 1 : s - 1))
            right = !right;
        if (takenAt(right ? s + 1 : s - 1))
            continue;
        order.erase(order.begin() + at[mover]);
        index();
        order.insert(order.begin() + at[stayer] + (right ? 1 : 0), mover);
        index();
        changed = true;
    }
    return changed;
}

void TStructuredPedigree::orderRowsByParents()
{
    const int count = generations.Count();
    std::vector<std::vector<int>> rows{std::size_t(count)};
    for (int g = 0; g < count; ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p)
            rows[std::size_t(g)].push_back(row.GetItems(p)->ID);
    }
    const auto birthFamily = [this](int ID) -> std::optional<std::uint64_t> {
        const TSymbol *symbol = basePedigree->getSymbol(ID);
        if (!symbol || (symbol->MumID() == -1 && symbol->DadID() == -1))
            return std::nullopt;
        return orderedKey(symbol->MumID(), symbol->DadID());
    };
    // Where each person stands in a row: the place's number.
    const auto placesOf = [](const std::vector<int> &row) {
        std::unordered_map<int, int> at;
        for (int p = 0; p < int(row.size()); ++p)
            at.emplace(row[std::size_t(p)], p);
        return at;
    };
    // Strangers standing among the children of a family, and between partners (with
    // `partnersToo`), summed over the rows: what sibship and partner lines would reach over.
    const auto strangers = [&](const std::vector<std::vector<int>> &order, bool partnersToo) {
        std::int64_t found = 0;
        for (const std::vector<int> &row : order) {
            std::unordered_map<std::uint64_t, std::pair<int, int>> span; // first, last
            for (int p = 0; p < int(row.size()); ++p) {
                if (const auto key = birthFamily(row[std::size_t(p)])) {
                    auto [it, fresh] = span.try_emplace(*key, p, p);
                    it->second.second = p;
                }
            }
            // A partner of one of the children stands beside him, under the line as usual.
            for (const auto &[key, ends] : span) {
                for (int p = ends.first; p <= ends.second; ++p) {
                    const int ID = row[std::size_t(p)];
                    if (birthFamily(ID) == key)
                        continue;
                    bool partnerOfOne = false;
                    for (int f : familiesOfParent(ID)) {
                        const TFamily &fam = *families[std::size_t(f)];
                        const int partner = fam.Mum == ID ? fam.Dad : fam.Mum;
                        partnerOfOne =
                            partnerOfOne || (partner >= 0 && birthFamily(partner) == key);
                    }
                    found += !partnerOfOne;
                }
            }
            if (!partnersToo)
                continue;
            // Partners apart: what their partner line reaches over.
            const std::unordered_map<int, int> at = placesOf(row);
            for (int p = 0; p < int(row.size()); ++p)
                for (int f : familiesOfParent(row[std::size_t(p)])) {
                    const TFamily &fam = *families[std::size_t(f)];
                    if (fam.Dad != row[std::size_t(p)])
                        continue;
                    const auto mother = at.find(fam.Mum);
                    if (mother != at.end())
                        found += std::abs(mother->second - p) - 1;
                }
        }
        return found;
    };
    // Rows whose brothers and sisters all stand together keep the order they were given.
    if (strangers(rows, false) == 0)
        return;
    std::int64_t best = strangers(rows, true);

    // One row sorted by the middle of each run's relatives in the row beside it (parents above,
    // children below); a run without relatives there keeps to the run on its left. Partners
    // side by side and the children of one birth stay together: each row is cut into such
    // runs, and only whole runs change places.
    const auto sortRow = [&](std::vector<int> &row, const std::vector<int> &beside, bool above) {
        const std::unordered_map<int, int> at = placesOf(beside);
        const auto keyOf = [&](int ID) -> std::optional<double> {
            double sum = 0;
            int counted = 0;
            if (above) {
                const TSymbol *symbol = basePedigree->getSymbol(ID);
                for (int parent : {symbol->MumID(), symbol->DadID()}) {
                    const auto found = at.find(parent);
                    if (parent >= 0 && found != at.end()) {
                        sum += found->second;
                        ++counted;
                    }
                }
            } else if (ID >= 0 && ID < int(fChildrenOf.size())) {
                for (int child : fChildrenOf[std::size_t(ID)]) {
                    const auto found = at.find(child);
                    if (found != at.end()) {
                        sum += found->second;
                        ++counted;
                    }
                }
            }
            if (counted == 0)
                return std::nullopt;
            return sum / counted;
        };
        struct TRun
        {
            std::vector<int> members;
            double key;
        };
        std::vector<TRun> runs;
        for (std::size_t p = 0; p < row.size(); ++p) {
            const int ID = row[p];
            if (p == 0 || !partnersOrCoTwins(row[p - 1], ID))
                runs.push_back({{}, 0});
            runs.back().members.push_back(ID);
        }
        std::vector<char> keyed(runs.size(), 0);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            TRun &run = runs[r];
            double sum = 0;
            int counted = 0;
            std::optional<double> front;
            std::optional<double> back;
            for (int ID : run.members) {
                if (const auto key = keyOf(ID)) {
                    sum += *key;
                    ++counted;
                    if (!front)
                        front = key;
                    back = key;
                }
            }
            if (counted > 0) {
                run.key = sum / counted;
                keyed[r] = 1;
                // The member whose relatives stand further left goes left.
                if (*front > *back)
                    std::reverse(run.members.begin(), run.members.end());
            }
        }
        // Runs without a key follow the keyed run before them; those before the first keyed
        // run stay before it.
        std::optional<double> previous;
        std::optional<double> firstKey;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (keyed[r]) {
                previous = runs[r].key;
                if (!firstKey)
                    firstKey = previous;
            } else if (previous) {
                runs[r].key = *previous;
            }
        }
        for (std::size_t r = 0; r < runs.size() && !keyed[r]; ++r)
            runs[r].key = firstKey.value_or(0);
        std::stable_sort(
            runs.begin(), runs.end(), [](const TRun &a, const TRun &b) { return a.key < b.key; });
        row.clear();
        for (const TRun &run : runs)
            row.insert(row.end(), run.members.begin(), run.members.end());
    };

    std::vector<std::vector<int>> bestRows = rows;
    for (int round = 0; round < 4; ++round) {
        for (int g = 1; g < count; ++g)
            sortRow(rows[std::size_t(g)], rows[std::size_t(g - 1)], true);
        const std::int64_t down = strangers(rows, true);
        if (down < best) {
            best = down;
            bestRows = rows;
        }
        for (int g = count - 2; g >= 0; --g)
            sortRow(rows[std::size_t(g)], rows[std::size_t(g + 1)], false);
    }
    for (int g = 0; g < count; ++g) {
        TIndList &row = generations.GetItems(g)->inds;
        std::unordered_map<int, std::unique_ptr<TInd>> entries;
        while (!row.isEmpty()) {
            auto entry = row.take(row.Count() - 1);
            const int ID = entry->ID;
            entries.emplace(ID, std::move(entry));
        }
        for (int ID : bestRows[std::size_t(g)])
            row.Add(std::move(entries[ID]));
    }
}

// ---- a graph layout read back ----

void TStructuredPedigree::readPlainLayout(const QStringList &list)
{
    const QLocale c = QLocale::c();
    std::vector<Tnode> nodes;
    for (int line = 1; line < list.size(); ++line) {
        const QStringList fields = list[line].split(QLatin1Char(' '));
        if (fields.size() < 4 || fields[0] != QLatin1String("node")
            || fields[1].startsWith(QLatin1Char('m')))
            continue;
        bool idOk = false;
        bool xOk = false;
        bool yOk = false;
        Tnode node;
        node.idx = fields[1].toInt(&idOk);
        node.x = c.toDouble(fields[2], &xOk);
        node.y = c.toDouble(fields[3], &yOk);
        // A line that is not a person's node (a damaged file) is passed over.
        if (!idOk || !xOk || !yOk || !basePedigree->getSymbol(node.idx))
            continue;
        if (node.y == 0)
            continue;
        nodes.push_back(node);
    }
    // Top row first (the graph's y grows upwards), left to right; a node goes before the
    // first kept node with a smaller y, or an equal y and an x not smaller.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Tnode &a, const Tnode &b) {
        return a.y != b.y ? a.y > b.y : a.x < b.x;
    });
    // Nodes with equal y and equal x: the later one comes first.
    for (std::size_t i = 0; i < nodes.size();) {
        std::size_t j = i + 1;
        while (j < nodes.size() && nodes[j].y == nodes[i].y && nodes[j].x == nodes[i].x)
            ++j;
        std::reverse(nodes.begin() + std::ptrdiff_t(i), nodes.begin() + std::ptrdiff_t(j));
        i = j;
    }

    const int hs = horizontalSeparation();
    const int vs = verticalSeparation();
    TGeneration *row = nullptr;
    double rowY = 0;
    for (const Tnode &node : nodes) {
        if (!row || node.y != rowY) {
            row = generations.GetItems(generations.Add(std::make_unique<TGeneration>()));
            rowY = node.y;
        }
        auto entry = layoutEntry(node.idx);
        entry->X = (row->inds.Count() + 1) * hs;
        entry->Y = vs * (generations.Count() + 1);
        const int column = entry->X;
        const int rowNumber = entry->Y;
        if (row->inds.Add(std::move(entry)) >= 0) {
            TSymbol *symbol = basePedigree->getSymbol(node.idx);
            symbol->setCol(column);
            symbol->setRow(rowNumber);
        }
    }
}

// ---- positions ----

void TStructuredPedigree::setIndividualPositions(bool setPositions,
                                                 bool /*usedGraphWinViz*/,
                                                 int /*newSymCount*/,
                                                 int /*generation*/,
                                                 int /*indPos*/)
{
    TPedigree &pedigree = *basePedigree;
    // Families may have been added since the generations were built.
    indexLayoutFamilies();
    indRelsList().initialise(pedigree);
    // The texts are measured afresh in each placing: they may have changed since the last.
    fTextsDepth.clear();

    if (setPositions) {
        const int hs = horizontalSeparation();
        const int vs = verticalSeparation();
        for (int g = 0; g < generations.Count(); ++g) {
            const TIndList &row = generations.GetItems(g)->inds;
            for (int p = 0; p < row.Count(); ++p) {
                row.GetItems(p)->X = hs * (p + 1);
                row.GetItems(p)->Y = vs / 2 + g * vs;
            }
        }
    }

    setIndRelsListPositions();
    newPositioningRoutine();
    if (setPositions)
        makeRoomForSibshipLines();

    for (const auto &pair : pedigree.GenerationDeviationPairs()) {
        int g = -1;
        int p = -1;
        if (!pair || !locate(pair->SymID(), g, p))
            continue;
        for (; g < generations.Count(); ++g) {
            const TIndList &row = generations.GetItems(g)->inds;
            for (int i = 0; i < row.Count(); ++i)
                row.GetItems(i)->Y += pair->Deviation();
        }
    }

    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            const TInd &ind = *row.GetItems(p);
            if (TSymbol *symbol = pedigree.getSymbol(ind.ID)) {
                symbol->setCol(ind.X);
                symbol->setRow(ind.Y);
            }
        }
    }
    numberGenerations();
}

void TStructuredPedigree::setIndRelsListPositions()
{
    TIndRelsList &rels = indRelsList();
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            if (TIndRels *entry = rels.getIndRel(row.GetItems(p)->ID)) {
                entry->Generation = g;
                entry->GenPos = p;
            }
        }
    }

    for (int f = 0; f < numFamilies(); ++f) {
        TFamily &fam = *families[std::size_t(f)];
        if (fam.numKids() == 0) {
            fam.extremes.lSibGen = -1;
            continue;
        }
        if (fam.FamilyKind == ptHasSurrogate)
            continue;
        const TIndRels *leftmost = nullptr;
        const TIndRels *rightmost = nullptr;
        for (int kid : fam.kids()) {
            TIndRels *entry = rels.getIndRel(kid);
            if (!entry)
                continue;
            entry->ChildFamilyID = f;
            // A child left unplaced does not measure the sibship.
            if (entry->GenPos < 0)
                continue;
            if (!leftmost || entry->GenPos < leftmost->GenPos)
                leftmost = entry;
            if (!rightmost || entry->GenPos > rightmost->GenPos)
                rightmost = entry;
        }
        TSibExtremes &ext = fam.extremes;
        ext = TSibExtremes{};
        if (leftmost) {
            ext.lSibGen = leftmost->Generation;
            ext.lSibPos = leftmost->GenPos;
            ext.rSibGen = rightmost->Generation;
            ext.rSibPos = rightmost->GenPos;
            ext.lSibSpouseGen = ext.lSibGen;
            ext.lSibSpousePos = leftEndOfPartners(ext.lSibGen, ext.lSibPos);
            ext.rSibSpouseGen = ext.rSibGen;
            ext.rSibSpousePos = rightEndOfPartners(ext.rSibGen, ext.rSibPos);
        }
        if (TIndRels *mum = rels.getIndRel(fam.Mum))
            mum->addFamilyID(f, fam.Mum, fam.Dad);
        if (TIndRels *dad = rels.getIndRel(fam.Dad))
            dad->addFamilyID(f, fam.Dad, fam.Mum);
    }

    for (int i = 0; i < basePedigree->numSymbols(); ++i) {
        const TSymbol *symbol = basePedigree->getSymbol(i);
        for (int parent : {symbol->MumID(), symbol->DadID()}) {
            if (TIndRels *entry = rels.getIndRel(parent))
                entry->HasChildren = true;
        }
    }
}

void TStructuredPedigree::spaceProportionally()
{
    TPedigree &pedigree = *basePedigree;
    // The kinship of related partners is written above the line between them, wider than
    // the line when they stand at the usual distance: room for it between related partners.
    const TDrawingControls controls = settings().DrawingControls();
    const bool kinshipShown = controls.contains(dcShowKinship) && controls.contains(dcDetectCon);
    int kinshipWidth = 0;
    fTextsDepth.assign(std::size_t(std::max(pedigree.numSymbols(), 0)), -1);
    onMeasuringCanvas(pedigree, [&](TCanvas &canvas) {
        std::vector<std::unique_ptr<TDrawingString>> scratch;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            if (TSymbol *symbol = visibleSymbol(i)) {
                scratch.clear();
                symbol->addStrings(canvas, i, &scratch);
                fTextsDepth[std::size_t(i)] = textsDepth(*symbol);
            }
        }
        if (kinshipShown) {
            // In the lines' label font.
            TFont label = canvas.font();
            label.Name = QStringLiteral("Tahoma");
            label.Height = settings().symRadius() * 2 / 15;
            canvas.setFont(label);
            kinshipWidth = canvas.textWidth(QString::asprintf("%7.5f", 0.0));
        }
    });
    const int units = std::max(settings().SeparationUnits(), 1);
    const int hs = horizontalSeparation();

    // The widest partnership text between each pair of partners.
    std::unordered_map<const TSymbol *, int> indexOf;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        indexOf.emplace(pedigree.getSymbol(i), i);
    std::unordered_map<std::uint64_t, int> coupleText;
    TFamAttributesList &attributes = pedigree.famAttributes();
    for (int a = 0; a < attributes.number(); ++a) {
        const TFamAttributes *entry = attributes.getAttributes(a);
        const auto mum = entry ? indexOf.find(entry->Mum()) : indexOf.end();
        const auto dad = entry ? indexOf.find(entry->Dad()) : indexOf.end();
        if (mum == indexOf.end() || dad == indexOf.end())
            continue;
        int &widest = coupleText.try_emplace(pairKey(mum->second, dad->second), entry->StrWidth())
                          .first->second;
        widest = std::max(widest, entry->StrWidth());
        if (kinshipShown && widest < kinshipWidth
            && (entry->consanguineous() || entry->kinship() != 0
                || relatedByDescent(pedigree, mum->second, dad->second)))
            widest = kinshipWidth;
    }
    auto textWidth = [&pedigree](int ID) {
        const TSymbol *symbol = pedigree.getSymbol(ID);
        return symbol ? symbol->strWidth() : 0;
    };
    // Couples whose line down to their children leaves the middle of the line between them.
    std::unordered_set<std::uint64_t> withDescent;
    for (const auto &fam : families)
        if (fam->numKids() > 0 && fam->Mum >= 0 && fam->Dad >= 0 && !donorPregnancy(*fam))
            withDescent.insert(pairKey(fam->Mum, fam->Dad));

    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int i = 1; i < row.Count(); ++i) {
            TInd &left = *row.GetItems(i - 1);
            TInd &self = *row.GetItems(i);
            int gap =
                std::max((textWidth(self.ID) + textWidth(left.ID)) * 10 / (units * 2) + 2, hs);
            const auto joined = coupleText.find(pairKey(left.ID, self.ID));
            if (joined != coupleText.end())
                gap = std::max(gap, joined->second * 10 / units + 5);
            if (withDescent.count(pairKey(left.ID, self.ID)) != 0)
                gap = std::max(gap, descentGapColumns(textWidth(left.ID), textWidth(self.ID)));
            self.X = left.X + gap;
            if (self.X % 2 != 0)
                ++self.X;
        }
    }
}

void TStructuredPedigree::newPositioningRoutine()
{
    if (settings().PropSpacing())
        spaceProportionally();

    // Centring by moving whole ends of rows holds only while every sibship stands together.
    // Where a child of one family stands among the children of another (the loops that cousin
    // marriages and second partners make), each move puts another sibship off its parents,
    // and the moves that answer it grow with every generation until the columns no longer fit.
    // Such families are centred by packing instead, whose columns stay within the rows' width.
    if (sibshipsInterleave() || hasLoops()) {
        centreByPacking();
        return;
    }
    std::vector<std::vector<int>> spaced;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        spaced.emplace_back();
        for (int p = 0; p < row.Count(); ++p)
            spaced.back().push_back(row.GetItems(p)->X);
    }

    const TIndRelsList &rels = indRelsList();
    std::vector<char> handled(std::size_t(numFamilies()), 0);
    for (int g = generations.Count() - 1; g >= 1; --g) {
        std::fill(handled.begin(), handled.end(), 0);
        // Each shift only moves X, never the order, so positions hold through the pass.
        for (int p = 0; p < generations.GetItems(g)->inds.Count(); ++p) {
            const TIndRels *entry = rels.getIndRel(generations.GetItems(g)->inds.GetItems(p)->ID);
            const int f = entry ? entry->ChildFamilyID : -1;
            if (f < 0 || f >= numFamilies() || handled[std::size_t(f)])
                continue;
            handled[std::size_t(f)] = 1;
            int counted = 0;
            const int offset = familyOffset(*families[std::size_t(f)], counted);
            if (offset > 0)
                shiftSibship(offset, f);
            else if (offset < 0)
                shiftParents(-offset, f, counted);
        }
    }
    if (withinWidth())
        return;
    // A shape the check above does not foresee ran away all the same: packing it is.
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p)
            row.GetItems(p)->X = spaced[std::size_t(g)][std::size_t(p)];
    }
    centreByPacking();
}

bool TStructuredPedigree::sibshipsInterleave() const
{
    const TIndRelsList &rels = indRelsList();
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        // The birth family of each child of the row, and where each family's children end.
        std::vector<int> family(std::size_t(row.Count()), -1);
        std::unordered_map<int, int> lastOf;
        for (int p = 0; p < row.Count(); ++p) {
            const TIndRels *entry = rels.getIndRel(row.GetItems(p)->ID);
            family[std::size_t(p)] = entry ? entry->ChildFamilyID : -1;
            if (family[std::size_t(p)] >= 0)
                lastOf[family[std::size_t(p)]] = p;
        }
        // Going right, a family whose children are still to come is open; a child of another
        // family while one is open stands among its children.
        int open = -1;
        for (int p = 0; p < row.Count(); ++p) {
            const int f = family[std::size_t(p)];
            if (f < 0)
                continue;
            if (open >= 0 && f != open)
                return true;
            open = lastOf[f] > p ? f : -1;
        }
    }
    return false;
}

bool TStructuredPedigree::hasLoops() const
{
    // People and families joined by parenthood: a second path between two of them (a cousin
    // marriage, a second partner's child among his brothers' children) closes a loop.
    const int n = basePedigree->numSymbols();
    std::vector<int> parent(std::size_t(n + numFamilies()));
    std::iota(parent.begin(), parent.end(), 0);
    const std::function<int(int)> root = [&parent](int x) {
        while (parent[std::size_t(x)] != x) {
            parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
            x = parent[std::size_t(x)];
        }
        return x;
    };
    for (int f = 0; f < numFamilies(); ++f) {
        const TFamily &fam = *families[std::size_t(f)];
        std::vector<int> members = fam.kids();
        members.push_back(fam.Mum);
        members.push_back(fam.Dad);
        for (int ID : members) {
            if (ID < 0 || ID >= n)
                continue;
            const int a = root(ID);
            const int b = root(n + f);
            if (a == b)
                return true;
            parent[std::size_t(a)] = b;
        }
    }
    return false;
}

bool TStructuredPedigree::withinWidth() const
{
    // Packing needs at most twice the width of the widest spacing summed over every row.
    std::int64_t limit = 0;
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        if (!row.isEmpty())
            limit += std::abs(std::int64_t(row.GetItems(row.Count() - 1)->X));
    }
    limit = 2 * limit + 2 * std::int64_t(horizontalSeparation());
    for (int g = 0; g < generations.Count(); ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            const std::int64_t x = row.GetItems(p)->X;
            if (x < 0 || x > limit)
                return false;
            if (p > 0 && row.GetItems(p - 1)->X >= x)
                return false;
        }
    }
    return true;
}

void TStructuredPedigree::centreByPacking()
{
    const int count = generations.Count();
    if (count == 0)
        return;
    // Each row as spaced: s[p] is the column the individual would take with every gap at its
    // least. Where the rows stand is then one offset per individual, y = x - s, which never
    // falls from left to right: so the order and every least gap hold whatever the offsets.
    std::vector<std::vector<std::int64_t>> spaced{std::size_t(count)};
    std::int64_t widest = 0;
    std::unordered_map<int, std::pair<int, int>> where; // symbol -> generation, position
    for (int g = 0; g < count; ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        std::int64_t previous = 0;
        for (int p = 0; p < row.Count(); ++p) {
            const std::int64_t x = std::max<std::int64_t>(row.GetItems(p)->X, previous + 1);
            spaced[std::size_t(g)].push_back(x);
            previous = x;
            where.try_emplace(row.GetItems(p)->ID, g, p);
        }
        widest = std::max(widest, previous);
    }
    // No row reaches past the widest row as spaced: the picture is as narrow as the order of
    // its rows allows, and each row may only move within the room its gaps leave.
    const auto room = [&](int g) {
        const auto &s = spaced[std::size_t(g)];
        return s.empty() ? std::int64_t(0) : widest - s.back();
    };

    // Partners side by side and the children of one birth together keep their spaced gap: the
    // offset is shared, so they move as one.
    std::vector<std::vector<char>> joined{std::size_t(count)};
    for (int g = 0; g < count; ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        auto &join = joined[std::size_t(g)];
        join.assign(std::size_t(row.Count()), 0);
        for (int p = 1; p < row.Count(); ++p) {
            const int a = row.GetItems(p - 1)->ID;
            const int b = row.GetItems(p)->ID;
            join[std::size_t(p)] = partnersOrCoTwins(a, b);
        }
    }

    // The wishes of one row from the rows beside it, as offsets with weights: each child under
    // its parents' middle with its brothers and sisters around it, each parent over the middle
    // of its children with its partner beside it.
    std::vector<std::vector<std::int64_t>> offset{std::size_t(count)};
    for (int g = 0; g < count; ++g)
        offset[std::size_t(g)].assign(spaced[std::size_t(g)].size(), 0);
    const auto column = [&](int g, int p) {
        return spaced[std::size_t(g)][std::size_t(p)] + offset[std::size_t(g)][std::size_t(p)];
    };
    const auto placeRow = [&](int g) {
        const TIndList &row = generations.GetItems(g)->inds;
        const int n = row.Count();
        if (n == 0)
            return;
        const auto &s = spaced[std::size_t(g)];
        std::vector<double> sum(std::size_t(n), 0.0);
        std::vector<double> weight(std::size_t(n), 0.0);
        // Children of a family in this row: wished all at one offset, the sibship's middle
        // under the parents' middle.
        std::unordered_map<int, std::pair<int, int>> sibship; // family -> first, last position
        const TIndRelsList &rels = indRelsList();
        for (int p = 0; p < n; ++p) {
            const TIndRels *entry = rels.getIndRel(row.GetItems(p)->ID);
            if (!entry || entry->ChildFamilyID < 0)
                continue;
            auto [it, fresh] = sibship.try_emplace(entry->ChildFamilyID, p, p);
            if (!fresh)
                it->second.second = p;
        }
        for (int p = 0; p < n; ++p) {
            const TIndRels *entry = rels.getIndRel(row.GetItems(p)->ID);
            const TFamily *fam = entry ? family(entry->ChildFamilyID) : nullptr;
            if (!fam || g == 0)
                continue;
            double middle = 0;
            int counted = 0;
            for (int parent : {fam->Mum, fam->Dad}) {
                const auto found = where.find(parent);
                if (parent >= 0 && found != where.end() && found->second.first == g - 1) {
                    middle += double(column(g - 1, found->second.second));
                    ++counted;
                }
            }
            if (counted == 0)
                continue;
            const auto [first, last] = sibship[entry->ChildFamilyID];
            const double target =
                middle / counted - double(s[std::size_t(first)] + s[std::size_t(last)]) / 2;
            sum[std::size_t(p)] += target;
            weight[std::size_t(p)] += 1;
        }
        // Parents of children in the row below: the couple's middle over their middle.
        if (g + 1 < count) {
            const TIndList &below = generations.GetItems(g + 1)->inds;
            std::unordered_map<int, std::pair<double, int>> childrenOf; // family -> sum, count
            for (int p = 0; p < below.Count(); ++p) {
                const TIndRels *entry = rels.getIndRel(below.GetItems(p)->ID);
                if (entry && entry->ChildFamilyID >= 0) {
                    auto &c = childrenOf[entry->ChildFamilyID];
                    c.first += double(column(g + 1, p));
                    ++c.second;
                }
            }
            for (const auto &[f, c] : childrenOf) {
                const TFamily *fam = family(f);
                if (!fam)
                    continue;
                std::vector<int> here;
                for (int parent : {fam->Mum, fam->Dad}) {
                    const auto found = where.find(parent);
                    if (parent >= 0 && found != where.end() && found->second.first == g)
                        here.push_back(found->second.second);
                }
                if (here.empty())
                    continue;
                double middle = 0;
                for (int p : here)
                    middle += double(s[std::size_t(p)]);
                middle /= double(here.size());
                const double target = c.first / c.second - middle;
                for (int p : here) {
                    sum[std::size_t(p)] += target;
                    weight[std::size_t(p)] += 1;
                }
            }
        }
        // Least squares under the order (pooling adjacent violators): blocks of offsets that
        // would fall are merged at their weighted mean. Joined neighbours start in one block;
        // someone without a wish keeps a faint one to stay where he is.
        struct TBlock
        {
            double sum;
            double weight;
            int first;
            int last;
        };
        std::vector<TBlock> blocks;
        const auto &join = joined[std::size_t(g)];
        for (int p = 0; p < n; ++p) {
            double w = weight[std::size_t(p)];
            double t = w > 0 ? sum[std::size_t(p)] : 0;
            if (w == 0) {
                w = 1e-3;
                t = w * double(offset[std::size_t(g)][std::size_t(p)]);
            }
            TBlock block{t, w, p, p};
            if (p > 0 && join[std::size_t(p)]) {
                blocks.back().sum += block.sum;
                blocks.back().weight += block.weight;
                blocks.back().last = p;
            } else {
                blocks.push_back(block);
            }
            while (blocks.size() >= 2) {
                TBlock &right = blocks.back();
                TBlock &left = blocks[blocks.size() - 2];
                if (left.sum / left.weight < right.sum / right.weight)
                    break;
                left.sum += right.sum;
                left.weight += right.weight;
                left.last = right.last;
                blocks.pop_back();
            }
        }
        const double most = double(room(g));
        auto &o = offset[std::size_t(g)];
        for (const TBlock &block : blocks) {
            const double value = std::clamp(block.sum / block.weight, 0.0, most);
            // Even columns, never past the room: rounding down to even keeps the order.
            std::int64_t even = std::int64_t(std::floor(value / 2)) * 2;
            even = std::clamp<std::int64_t>(even, 0, room(g) - room(g) % 2);
            for (int p = block.first; p <= block.last; ++p)
                o[std::size_t(p)] = even;
        }
    };

    // Sweeps down and up: each row answers both rows beside it, and a few rounds settle them.
    for (int round = 0; round < 4; ++round) {
        for (int g = 0; g < count; ++g)
            placeRow(g);
        for (int g = count - 1; g >= 0; --g)
            placeRow(g);
    }
    for (int g = 0; g < count; ++g)
        placeRow(g);

    for (int g = 0; g < count; ++g) {
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p)
            row.GetItems(p)->X = int(column(g, p));
    }
}

void TStructuredPedigree::makeRoomForSibshipLines()
{
    // The drawing raises the lines a step for each level (in pixels); a grid unit is the
    // separation unit, in tenths of a pixel. The margin is a unit wider than the drawing's
    // step, so that rounding never lets the drawing need more levels than were made room for.
    const int tenths = std::max(settings().SeparationUnits(), 1);
    const int step = sibshipLevelStep();
    const int margin = (step * 10 + tenths - 1) / tenths + 1;
    const int count = generations.Count();
    std::vector<std::vector<TSibshipSpan>> spans(std::size_t(std::max(count, 0)));
    // The rows with children whose lines come down from the row above.
    std::vector<char> withChildren(std::size_t(std::max(count, 0)), 0);
    for (int f = 0; f < numFamilies(); ++f) {
        const TFamily &fam = *families[std::size_t(f)];
        if (fam.numKids() == 0 || donorPregnancy(fam))
            continue;
        // The line runs over the children of its highest row and to the parents' middle.
        int row = INT_MAX;
        std::int64_t left = INT64_MAX;
        std::int64_t right = INT64_MIN;
        for (int kid : fam.kids()) {
            int g = -1;
            int p = -1;
            if (!locate(kid, g, p))
                continue;
            row = std::min(row, g);
            left = std::min<std::int64_t>(left, indAt(g, p)->X);
            right = std::max<std::int64_t>(right, indAt(g, p)->X);
        }
        if (row == INT_MAX)
            continue;
        withChildren[std::size_t(row)] = 1;
        std::int64_t sum = 0;
        int counted = 0;
        for (int parent : {fam.Mum, fam.Dad}) {
            int g = -1;
            int p = -1;
            if (parent >= 0 && locate(parent, g, p)) {
                sum += indAt(g, p)->X;
                ++counted;
            }
        }
        if (counted > 0) {
            left = std::min(left, sum / counted);
            right = std::max(right, sum / counted);
        }
        if (right > left)
            spans[std::size_t(row)].push_back({int(left), int(right)});
    }
    // The texts of a row hang below its symbols, down toward the sibship lines over the next
    // row: how far the lowest of them reaches below the row's middle, in pixels.
    // Those the proportional spacing measured in this placing are taken as it measured them;
    // the others are measured here.
    std::vector<int> depth(std::size_t(std::max(count, 0)), 0);
    std::vector<std::pair<int, int>> unmeasured; // row, symbol
    for (int g = 0; g + 1 < count; ++g) {
        if (!withChildren[std::size_t(g + 1)])
            continue;
        const TIndList &row = generations.GetItems(g)->inds;
        for (int p = 0; p < row.Count(); ++p) {
            const int ID = row.GetItems(p)->ID;
            if (!visibleSymbol(ID))
                continue;
            const int measured =
                std::size_t(ID) < fTextsDepth.size() ? fTextsDepth[std::size_t(ID)] : -1;
            if (measured >= 0)
                depth[std::size_t(g)] = std::max(depth[std::size_t(g)], measured);
            else
                unmeasured.emplace_back(g, ID);
        }
    }
    if (!unmeasured.empty())
        onMeasuringCanvas(*basePedigree, [&](TCanvas &canvas) {
            std::vector<std::unique_ptr<TDrawingString>> scratch;
            for (const auto &[g, ID] : unmeasured) {
                TSymbol *symbol = visibleSymbol(ID);
                scratch.clear();
                symbol->addStrings(canvas, ID, &scratch);
                depth[std::size_t(g)] = std::max(depth[std::size_t(g)], textsDepth(*symbol));
            }
        });
    const int radius = std::max(settings().symRadius(), 1);
    int lowered = 0;
    for (int g = 0; g < count; ++g) {
        const std::vector<int> levels = sibshipLevels(spans[std::size_t(g)], margin);
        const int extra = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
        lowered += (extra * step * 10 + tenths - 1) / tenths;
        const TIndList &row = generations.GetItems(g)->inds;
        if (g > 0 && depth[std::size_t(g - 1)] > 0 && row.Count() > 0
            && generations.GetItems(g - 1)->inds.Count() > 0) {
            // The highest sibship line over the row runs below the texts of the row above.
            const std::int64_t apart =
                std::int64_t(row.GetItems(0)->Y + lowered
                             - generations.GetItems(g - 1)->inds.GetItems(0)->Y)
                * radius / 10;
            const std::int64_t line =
                apart - radius / 10 - settings().SibLineHt() - std::int64_t(extra) * step;
            const std::int64_t wanting = depth[std::size_t(g - 1)] + roomAboveSibshipLine() - line;
            if (wanting > 0)
                lowered += int((wanting * 10 + radius - 1) / radius);
        }
        if (lowered == 0)
            continue;
        for (int p = 0; p < row.Count(); ++p)
            row.GetItems(p)->Y += lowered;
    }
}

int TStructuredPedigree::familyOffset(const TFamily &fam, int &counted) const
{
    counted = 0;
    if (fam.numKids() == 0 || fam.FamilyKind == ptHasSurrogate)
        return 0;
    int sum = 0;
    int g = -1;
    int p = -1;
    if (fam.Dad >= 0 && visibleSymbol(fam.Dad) && locate(fam.Dad, g, p)
        && !fatherStandsAside(fam.FamilyKind)) {
        sum += indAt(g, p)->X;
        ++counted;
    }
    if (fam.Mum >= 0 && visibleSymbol(fam.Mum)) {
        ++counted;
        if (locate(fam.Mum, g, p))
            sum += indAt(g, p)->X;
    }
    if (counted == 0)
        return 0;
    const TInd *leftmost = indAt(fam.extremes.lSibGen, fam.extremes.lSibPos);
    const TInd *rightmost = indAt(fam.extremes.rSibGen, fam.extremes.rSibPos);
    if (!leftmost || !rightmost)
        return 0;
    return sum / counted - (leftmost->X + rightmost->X) / 2;
}

void TStructuredPedigree::shiftFrom(int d, int g, int p)
{
    const TGeneration *generation = generations.GetItems(g);
    if (!generation || p < 0)
        return;
    for (int i = p; i < generation->inds.Count(); ++i)
        generation->inds.GetItems(i)->X += d;
}

int TStructuredPedigree::nextFamilyBelow(int g, int p, bool &ownFamily, int &familyID) const
{
    ownFamily = false;
    familyID = -1;
    const TGeneration *generation = generations.GetItems(g);
    if (!generation || p < 0)
        return -1;
    const TIndRelsList &rels = indRelsList();
    for (int k = p; k < generation->inds.Count(); ++k) {
        const TIndRels *entry = rels.getIndRel(generation->inds.GetItems(k)->ID);
        const TParentFamily *first = entry ? entry->parentFamily(0) : nullptr;
        const TFamily *fam = first ? family(first->familyID) : nullptr;
        if (!fam)
            continue;
        familyID = first->familyID;
        const int leftEnd = fam->extremes.lSibSpousePos;
        if (leftEnd != fam->extremes.lSibPos && leftEnd >= 0 && fam->extremes.lSibPos >= 0) {
            const TInd *there = indAt(g + 1, leftEnd);
            const TIndRels *thereRels = there ? rels.getIndRel(there->ID) : nullptr;
            ownFamily = thereRels && thereRels->ChildFamilyID != -1;
        }
        return leftEnd;
    }
    return -1;
}

int TStructuredPedigree::rightEndBelow(int g, int lo, int hi) const
{
    const TGeneration *generation = generations.GetItems(g);
    if (!generation || hi < 0 || hi < lo)
        return -1;
    const TIndRelsList &rels = indRelsList();
    for (int k = std::min(hi, generation->inds.Count() - 1); k >= std::max(lo, 0); --k) {
        const TIndRels *entry = rels.getIndRel(generation->inds.GetItems(k)->ID);
        if (!entry || entry->numParentFamilyIDs() == 0)
            continue;
        // The rightmost partner's family reaches furthest right.
        const TFamily *fam = family(entry->parentFamily(entry->numParentFamilyIDs() - 1)->familyID);
        return fam ? fam->extremes.rSibSpousePos : -1;
    }
    return -1;
}

void TStructuredPedigree::shiftSibship(int d, int familyID)
{
    const TFamily *fam = family(familyID);
    if (!fam || d <= 0)
        return;
    const TIndRelsList &rels = indRelsList();
    const int g = fam->extremes.lSibSpouseGen;
    int start = fam->extremes.lSibSpousePos;
    if (g < 0 || start < 0)
        return;
    int b = -1;
    if (start < fam->extremes.lSibPos) {
        // The leftmost child's partner is a child of another family: that partner stays, and
        // the families below are pulled back to make up for it.
        const TInd *partner = indAt(g, start);
        const TIndRels *partnerRels = partner ? rels.getIndRel(partner->ID) : nullptr;
        if (partnerRels && partnerRels->ChildFamilyID != -1) {
            b = familyID;
            start = fam->extremes.lSibPos;
        }
    }
    shiftFrom(d, g, start);

    auto birthFamilyAt = [&](int gen, int pos) {
        const TInd *ind = indAt(gen, pos);
        const TIndRels *entry = ind ? rels.getIndRel(ind->ID) : nullptr;
        return entry ? entry->ChildFamilyID : -1;
    };

    for (int c = g + 1; c < generations.Count(); ++c) {
        bool own = false;
        int found = -1;
        start = nextFamilyBelow(c - 1, start, own, found);
        if (start == -1)
            break;
        if (own) {
            if (start + 1 < generations.GetItems(c)->inds.Count())
                ++start;
            if (b == -1)
                b = birthFamilyAt(c, start);
        }
        shiftFrom(d, c, start);
    }

    d = -d;
    // Each round goes one generation further down, so the rounds end.
    for (int rounds = 0; b >= 0 && rounds <= generations.Count(); ++rounds) {
        const TFamily *held = family(b);
        if (!held)
            break;
        const int parentGen = held->extremes.lSibGen;
        bool own = false;
        int found = -1;
        int i = nextFamilyBelow(parentGen, held->extremes.lSibPos, own, found);
        if (i == -1)
            break;
        if (own) {
            b = found;
            ++i;
        } else {
            b = -1;
        }
        d /= 2;
        int f = family(found)->extremes.rSibSpousePos;
        for (int e = parentGen + 1; e < generations.Count() && i >= 0; ++e) {
            const TIndList &row = generations.GetItems(e)->inds;
            for (int k = i; k <= f && k < row.Count(); ++k)
                row.GetItems(k)->X += d;
            f = rightEndBelow(e, i, f);
            bool ownBelow = false;
            int below = -1;
            i = nextFamilyBelow(e, i, ownBelow, below);
            if (i >= 0 && ownBelow) {
                ++i;
                if (b == -1)
                    b = below;
            }
        }
    }
}

void TStructuredPedigree::shiftParents(int d, int familyID, int counted)
{
    const TFamily *fam = family(familyID);
    if (!fam)
        return;
    const TIndRelsList &rels = indRelsList();
    auto birthFamily = [&rels](int ID) {
        const TIndRels *entry = rels.getIndRel(ID);
        return entry ? entry->ChildFamilyID : -1;
    };
    auto firstParentFamily = [&rels](int ID) {
        const TIndRels *entry = rels.getIndRel(ID);
        const TParentFamily *first = entry ? entry->parentFamily(0) : nullptr;
        return first ? first->familyID : -1;
    };

    int g = -1;
    int start = -1;
    int a = -1;
    int b = -1;
    if (counted == 1) {
        const int parent = fam->Dad >= 0 ? fam->Dad : fam->Mum;
        if (!locate(parent, g, start))
            return;
        a = birthFamily(parent);
    } else if (counted == 2) {
        int mg = -1;
        int mp = -1;
        int dg = -1;
        int dp = -1;
        if (!locate(fam->Mum, mg, mp) || !locate(fam->Dad, dg, dp))
            return;
        if (std::abs(mp - dp) > 1)
            return;
        g = dg;
        start = dp;
        if ((mp < dp && firstParentFamily(fam->Mum) == familyID)
            || (dp < mp && firstParentFamily(fam->Dad) != familyID)) {
            g = mg;
            start = mp;
        }
        a = birthFamily(fam->Dad);
        b = birthFamily(fam->Mum);
    } else {
        return;
    }

    const TIndList &row = generations.GetItems(g)->inds;
    start = std::min(start, row.Count());
    int limit = a >= 0 && family(a) ? family(a)->extremes.lSibPos : start;
    if (b >= 0 && family(b))
        limit = std::min(limit, family(b)->extremes.lSibPos);
    // Childless neighbours on the left move with the parents.
    for (int k = start - 1; k >= std::max(limit, 0); --k) {
        const TIndRels *entry = rels.getIndRel(row.GetItems(k)->ID);
        if (entry && entry->HasChildren)
            break;
        start = k;
    }
    shiftFrom(d, g, start);
}
