/*
 * Sorts the individuals of a pedigree into families and turns those families into the
 * relationships that are drawn. The constructor makes the families from birth parents, childless
 * couples and surrogate arrangements, sets aside whoever belongs to none, and orders the result.
 * createRelationships later walks the same families, then the attributes list for couples the
 * families did not yield. It asks locate whether someone stands between two partners, so the
 * generations must hold the current rows by then. Individuals are passed around as symbol indexes,
 * with -1 for nobody.
 */
#include "window/uStructuredPedigree.h"

#include "foundation/uAttributes.h"
#include "foundation/uKinship.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

std::unique_ptr<TInd> copyOf(const TInd &ind)
{
    // Takes over only what the constructor accepts; distanceMoved is not carried to the copy.
    return std::make_unique<TInd>(ind.X, ind.Y, ind.Mum, ind.Dad, ind.dob, ind.sex, ind.ID);
}

int compareInts(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Rows within the tolerance count as one: a symbol nudged a few pixels off its row still
// belongs to that generation.
int compareRows(const TInd &a, const TInd &b, int tolerance)
{
    // Not a transitive order: with a tolerance of 5, rows 100 and 104 are equal, as are 104 and
    // 108, yet 100 comes before 108. TIndList::sortBy is written to bear this, which std::sort is
    // not.
    if (a.Y > b.Y + tolerance)
        return 1;
    if (a.Y < b.Y - tolerance)
        return -1;
    return 0;
}

// The kinds whose child comes from an arrangement rather than from the couple's own line.
bool isArrangementKind(ePartnershipTypes kind)
{
    switch (kind) {
    case ptSpermDonor:
    case ptOvumDonor:
    case ptSurrogate:
    case ptSurrogateOvumDonor:
    case ptPlannedAdoption:
        return true;
    default:
        return false;
    }
}

std::uint64_t coupleKey(int mum, int dad)
{
    // The cast to 32 bits keeps a -1 from spreading its sign over the mother's half: mother 5
    // without a father gives 0x00000005FFFFFFFF. The order counts, so (5, 7) and (7, 5) are
    // different couples.
    return (std::uint64_t(std::uint32_t(mum)) << 32) | std::uint32_t(dad);
}

} // namespace

// ---- TIndList ----

TIndList::TIndList() = default;

TIndList::~TIndList() = default;

bool TIndList::containsID(int id) const
{
    const auto it = fCount.find(id);
    return it != fCount.end() && it->second > 0;
}

// Meant for an individual appended at the end: nobody else shifts, so a valid position map can be
// extended instead of rebuilt. While the map is stale only the count is kept.
void TIndList::remember(const TInd &ind, int position)
{
    ++fCount[ind.ID];
    if (fPositionsValid)
        fPosition.try_emplace(ind.ID, position);
}

void TIndList::forget(const TInd &ind)
{
    const auto it = fCount.find(ind.ID);
    if (it != fCount.end() && --it->second <= 0)
        fCount.erase(it);
    // Whoever stood behind the removed individual has moved up by one, so the whole map is given
    // up and indexOfID rebuilds it when next asked.
    fPositionsValid = false;
}

int TIndList::Add(std::unique_ptr<TInd> ind)
{
    // An ID may be added only once. The list takes ownership with the argument, so a refused
    // individual is destroyed, and -1 is the caller's only sign of it.
    if (!ind || containsID(ind->ID))
        return -1;
    fItems.push_back(std::move(ind));
    const int position = Count() - 1;
    remember(*fItems.back(), position);
    return position;
}

int TIndList::Insert(int index, std::unique_ptr<TInd> ind)
{
    if (!ind || containsID(ind->ID))
        return -1;
    if (index >= Count())
        return Add(std::move(ind));
    // Indexes outside the list are drawn in rather than refused: -3 inserts at the front, and
    // anything from Count() on was appended above. The result is the place actually taken.
    index = std::max(index, 0);
    fItems.insert(fItems.begin() + index, std::move(ind));
    ++fCount[fItems[std::size_t(index)]->ID];
    fPositionsValid = false;
    return index;
}

int TIndList::indexOfID(int id) const
{
    if (!containsID(id))
        return -1;
    // Built on demand, so a run of insertions and removals costs one rebuild at the next lookup
    // instead of one each. With an ID held twice, try_emplace keeps the first position.
    if (!fPositionsValid) {
        fPosition.clear();
        for (int i = 0; i < Count(); ++i)
            fPosition.try_emplace(fItems[std::size_t(i)]->ID, i);
        fPositionsValid = true;
    }
    const auto it = fPosition.find(id);
    return it == fPosition.end() ? -1 : it->second;
}

int TIndList::IndexOf(const TInd *ind) const
{
    if (!ind)
        return -1;
    // The ID gives only a quick guess, as another object may carry the same one; the pointer
    // decides, and the scan finds an object the guess missed. The ID is read through the pointer,
    // so the individual must still exist.
    const int guess = indexOfID(ind->ID);
    if (guess >= 0 && fItems[std::size_t(guess)].get() == ind)
        return guess;
    for (int i = 0; i < Count(); ++i) {
        if (fItems[std::size_t(i)].get() == ind)
            return i;
    }
    return -1;
}

int TIndList::Remove(TInd *ind)
{
    const int idx = IndexOf(ind);
    // The pointer that take returns is dropped here, which destroys the individual: the caller's
    // pointer dangles afterwards. Use take to keep it.
    if (idx >= 0)
        take(idx);
    return idx;
}

std::unique_ptr<TInd> TIndList::take(int idx)
{
    if (idx < 0 || idx >= Count())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the individual while forget still
    // needs its ID.
    std::unique_ptr<TInd> ind = std::move(fItems[std::size_t(idx)]);
    fItems.erase(fItems.begin() + idx);
    forget(*ind);
    return ind;
}

void TIndList::swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= Count() || j >= Count())
        return;
    // Both places receive fresh copies and the old objects are destroyed, so pointers to either
    // individual must be fetched again after a swap. The IDs stay the same, so the counts need no
    // change; only the positions do.
    auto first = copyOf(*fItems[std::size_t(i)]);
    auto second = copyOf(*fItems[std::size_t(j)]);
    fItems[std::size_t(i)] = std::move(second);
    fItems[std::size_t(j)] = std::move(first);
    fPositionsValid = false;
}

TInd *TIndList::GetItems(int idx) const
{
    if (idx < 0 || idx >= Count())
        return nullptr;
    return fItems[std::size_t(idx)].get();
}

void TIndList::SetItems(int idx, std::unique_ptr<TInd> ind)
{
    if (!ind || idx < 0 || idx >= Count())
        return;
    // Takes the old ID off the count and marks the positions stale in one go. The new ID is not
    // checked against the others as in Add, so an ID can occur twice here; fCount therefore holds
    // numbers and not mere presence.
    forget(*fItems[std::size_t(idx)]);
    ++fCount[ind->ID];
    fItems[std::size_t(idx)] = std::move(ind);
}

void TIndList::clear()
{
    fItems.clear();
    fCount.clear();
    fPosition.clear();
    // An empty map is correct for an empty list, so the individuals added next extend it directly.
    fPositionsValid = true;
}

void TIndList::sortBy(const std::function<int(const TInd &, const TInd &)> &compare)
{
    // A bottom-up merge: every element is compared only with its neighbours in the two
    // runs, so a comparison that is not transitive cannot send it out of bounds.
    const std::size_t n = fItems.size();
    std::vector<std::unique_ptr<TInd>> buffer(n);
    // Runs of 1, 2, 4 and so on are merged in pairs. With five individuals, the first pass orders
    // pairs, the second the first four, and the third merges the fifth into them; a run without a
    // partner is just carried over.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo;
            std::size_t b = mid;
            std::size_t out = lo;
            while (a < mid && b < hi) {
                // Only a strictly smaller element from the right run goes first, so equals keep
                // their order. Sorting by row alone thus leaves each row in the order it had.
                if (compare(*fItems[b], *fItems[a]) < 0)
                    buffer[out++] = std::move(fItems[b++]);
                else
                    buffer[out++] = std::move(fItems[a++]);
            }
            while (a < mid)
                buffer[out++] = std::move(fItems[a++]);
            while (b < hi)
                buffer[out++] = std::move(fItems[b++]);
        }
        // Every element has moved to the buffer by now; after the swap the buffer holds only null
        // pointers and serves the next pass.
        fItems.swap(buffer);
    }
    fPositionsValid = false;
}

// ---- TGeneration ----

bool TGeneration::getNextSibship(int start, int &first, int &last) const
{
    const int n = inds.Count();
    for (int i = std::max(start, 0); i < n; ++i) {
        const TInd &ind = *inds.GetItems(i);
        if (ind.Mum == -1 && ind.Dad == -1)
            continue;
        first = i;
        last = i;
        // The search runs to the end of the row and does not stop at a stranger, so last is the
        // furthest sibling and partners or others may stand in between. For a row of sibling,
        // partner, sibling, first is 0 and last is 2. When no sibship is left, both outputs stay
        // untouched.
        for (int j = i + 1; j < n; ++j) {
            const TInd &other = *inds.GetItems(j);
            if (other.Mum == ind.Mum && other.Dad == ind.Dad)
                last = j;
        }
        return true;
    }
    return false;
}

void TGeneration::sortByPosition(eDirections dir)
{
    const int tolerance = settings().generationTolerance();
    // The direction chooses the key: dLeft orders by X alone, dRight by row alone, and dNone by
    // row and then by X within a row. Any other value leaves the order as it is.
    switch (dir) {
    case dLeft:
        inds.sortBy([](const TInd &a, const TInd &b) { return compareInts(a.X, b.X); });
        break;
    case dRight:
        inds.sortBy(
            [tolerance](const TInd &a, const TInd &b) { return compareRows(a, b, tolerance); });
        break;
    case dNone:
        inds.sortBy([tolerance](const TInd &a, const TInd &b) {
            const int rows = compareRows(a, b, tolerance);
            return rows != 0 ? rows : compareInts(a.X, b.X);
        });
        break;
    default:
        break;
    }
}

// ---- TGenerationList ----

TGenerationList::TGenerationList() = default;

TGenerationList::~TGenerationList() = default;

// Null is not refused, yet clearDistanceMoved and TStructuredPedigree::locate dereference every
// entry, so the caller must pass a real generation.
int TGenerationList::Add(std::unique_ptr<TGeneration> generation)
{
    fItems.push_back(std::move(generation));
    return Count() - 1;
}

int TGenerationList::Insert(int index, std::unique_ptr<TGeneration> generation)
{
    if (index >= Count())
        return Add(std::move(generation));
    index = std::max(index, 0);
    fItems.insert(fItems.begin() + index, std::move(generation));
    return index;
}

int TGenerationList::IndexOf(const TGeneration *generation) const
{
    for (int i = 0; i < Count(); ++i) {
        if (fItems[std::size_t(i)].get() == generation)
            return i;
    }
    return -1;
}

int TGenerationList::Remove(TGeneration *generation)
{
    const int idx = IndexOf(generation);
    // Erasing destroys the generation with all its individuals; the pointer passed in is of no use
    // after a result other than -1.
    if (idx >= 0)
        fItems.erase(fItems.begin() + idx);
    return idx;
}

TGeneration *TGenerationList::GetItems(int idx) const
{
    if (idx < 0 || idx >= Count())
        return nullptr;
    return fItems[std::size_t(idx)].get();
}

void TGenerationList::SetItems(int idx, std::unique_ptr<TGeneration> generation)
{
    if (idx < 0 || idx >= Count())
        return;
    fItems[std::size_t(idx)] = std::move(generation);
}

void TGenerationList::clearDistanceMoved()
{
    for (const auto &generation : fItems) {
        for (int i = 0; i < generation->inds.Count(); ++i)
            generation->inds.GetItems(i)->distanceMoved = 0;
    }
}

// ---- TFamily ----

TFamily::TFamily(int mum, int dad)
    : Dad(dad)
    , Mum(mum)
{
    fKids.reserve(25);
}

void TFamily::addChildToFamily(int ID)
{
    if (!isChild(ID))
        fKids.push_back(ID);
}

bool TFamily::removeChildFromFamily(int ID)
{
    const auto before = fKids.size();
    fKids.erase(std::remove(fKids.begin(), fKids.end(), ID), fKids.end());
    return fKids.size() != before;
}

bool TFamily::isChild(int ID) const
{
    return std::find(fKids.begin(), fKids.end(), ID) != fKids.end();
}

int TFamily::getKids(int idx) const
{
    // An index outside the children throws, unlike the getters of the lists, which answer null.
    if (idx < 0 || idx >= numKids())
        throw std::out_of_range("family child index out of range");
    return fKids[std::size_t(idx)];
}

// ---- TStructuredPedigree ----

TStructuredPedigree::TStructuredPedigree(TPedigree &pedigree)
    : basePedigree(&pedigree)
{
    isolated.reserve(10);
    buildFamilies();
}

TStructuredPedigree::~TStructuredPedigree() = default;

TFamily *TStructuredPedigree::family(int idx) const
{
    if (idx < 0 || idx >= numFamilies())
        return nullptr;
    return families[std::size_t(idx)].get();
}

TSymbol *TStructuredPedigree::visibleSymbol(int idx) const
{
    TSymbol *symbol = basePedigree->getSymbol(idx);
    // A deleted individual is hidden by its deletion number; test both so that a
    // deletion never counts as shown.
    if (!symbol || symbol->isDeleted() || !symbol->visible())
        return nullptr;
    return symbol;
}

void TStructuredPedigree::addPRS(const TNoIssueRelationship &relationship)
{
    // The first partner takes the mother's place and the second the father's, whatever their sex.
    auto childless = std::make_unique<TFamily>(relationship.fPartner1ID, relationship.fPartner2ID);
    childless->FamilyKind = relationship.fRelationshipType;
    families.push_back(std::move(childless));
}

void TStructuredPedigree::buildFamilies()
{
    TPedigree &pedigree = *basePedigree;
    const int n = pedigree.numSymbols();
    // Marks those who need no place among the isolated: hidden symbols and children at once,
    // parents only when every family is known.
    std::vector<char> done(std::size_t(n), 0);

    std::unordered_map<std::uint64_t, int> birthFamilies;
    for (int i = 0; i < n; ++i) {
        const TSymbol *symbol = visibleSymbol(i);
        if (!symbol) {
            done[std::size_t(i)] = 1;
            continue;
        }
        const int mum = symbol->MumID();
        const int dad = symbol->DadID();
        if (mum == -1 && dad == -1)
            continue;
        // numFamilies() is read before the new family is pushed, so it is the index that family
        // will get: with three families present the new couple is entered as 3. For a couple
        // already known the value is ignored and the stored index used. These indexes hold only
        // until reorderFamilies.
        const auto [at, isNew] = birthFamilies.try_emplace(coupleKey(mum, dad), numFamilies());
        if (isNew)
            families.push_back(std::make_unique<TFamily>(mum, dad));
        families[std::size_t(at->second)]->addChildToFamily(i);
        done[std::size_t(i)] = 1;
    }

    TFamAttributesList &attributes = pedigree.famAttributes();
    // Only birth families are in the list at this point. It has to run before the childless
    // couples and surrogates are appended, or those too would look up, and possibly create, an
    // attributes entry here.
    for (const auto &fam : families) {
        // A parent index past the symbols is bad data: createRelationships reports the
        // family, and it gains no attributes entry of a partnership never drawn.
        if (fam->Mum >= n || fam->Dad >= n)
            continue;
        const TFamAttributes *found =
            attributes.locateWithCreate(pedigree.getSymbol(fam->Mum), pedigree.getSymbol(fam->Dad));
        if (found) {
            fam->FamilyKind = found->famType();
            fam->fNoInfoOnParents = found->lineType() == rlNoInfoOnParents;
        }
    }

    const TNoIssueRelationshipList &childless = pedigree.noIssueRelationshipList;
    for (int i = 0; i < childless.getNumInList(); ++i)
        addPRS(*childless.getRelationship(i));

    std::unordered_map<const TSymbol *, int> indexOf;
    for (int i = 0; i < n; ++i)
        indexOf.emplace(pedigree.getSymbol(i), i);
    // A surrogate arrangement adds a family of the arrangement's mother alone, with no father. Its
    // child, if shown, may already be in a birth family and then belongs to both.
    for (int i = 0; i < attributes.number(); ++i) {
        const TFamAttributes *arrangement = attributes.getAttributes(i);
        if (!arrangement || arrangement->famType() != ptSurrogate)
            continue;
        const auto mother = indexOf.find(arrangement->Mum());
        auto surrogate =
            std::make_unique<TFamily>(mother == indexOf.end() ? -1 : mother->second, -1);
        if (visibleSymbol(arrangement->PRSChildID()))
            surrogate->addChildToFamily(arrangement->PRSChildID());
        families.push_back(std::move(surrogate));
    }

    // Waits for the childless and surrogate families, so that someone who is only a partner or a
    // surrogate is not taken for isolated.
    for (const auto &fam : families) {
        for (int parent : {fam->Mum, fam->Dad}) {
            if (parent >= 0 && parent < n)
                done[std::size_t(parent)] = 1;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!done[std::size_t(i)])
            isolated.push_back(i);
    }

    reorderFamilies();
}

void TStructuredPedigree::reorderFamilies()
{
    // The layout takes families in list order: the father's birth family goes first, so a
    // couple hangs below his family and her family is attached beside it.
    std::unordered_map<const TFamily *, int> position;
    // Keyed by the family objects and not by their slots: the swaps below move only the owning
    // pointers, so this map stays right and just position has to follow.
    std::unordered_map<int, std::vector<const TFamily *>> birthFamiliesOf;
    for (int i = 0; i < numFamilies(); ++i) {
        const TFamily *fam = families[std::size_t(i)].get();
        position[fam] = i;
        for (int kid : fam->kids())
            birthFamiliesOf[kid].push_back(fam);
    }
    // The first family in the current order that holds the child (a surrogate's child is
    // also a child of the surrogate's family).
    auto childFamily = [&](int child) {
        const auto it = birthFamiliesOf.find(child);
        if (it == birthFamiliesOf.end())
            return -1;
        int first = -1;
        for (const TFamily *fam : it->second) {
            const int at = position[fam];
            if (first == -1 || at < first)
                first = at;
        }
        return first;
    };

    for (int i = 0; i < numFamilies(); ++i) {
        const TFamily &fam = *families[std::size_t(i)];
        if (fam.Mum < 0 || fam.Dad < 0)
            continue;
        const int fathers = childFamily(fam.Dad);
        const int mothers = childFamily(fam.Mum);
        // Swaps only when her family stands before his; partners from the same family have equal
        // indexes and are left alone. With her family at 0, the couple at 1 and his at 2, the swap
        // puts his at 0 and hers at 2. This is a single pass, so a family swapped into a slot
        // already visited is not looked at again.
        if (fathers < 0 || mothers < 0 || mothers >= fathers)
            continue;
        std::swap(families[std::size_t(mothers)], families[std::size_t(fathers)]);
        position[families[std::size_t(mothers)].get()] = mothers;
        position[families[std::size_t(fathers)].get()] = fathers;
    }
}

bool TStructuredPedigree::locate(int ID, int &generation, int &position) const
{
    // Set before anything can fail, so both outputs are -1 whenever the result is false.
    generation = -1;
    position = -1;
    if (ID < 0)
        return false;
    for (int g = 0; g < generations.Count(); ++g) {
        const int p = generations.GetItems(g)->inds.indexOfID(ID);
        if (p >= 0) {
            generation = g;
            position = p;
            return true;
        }
    }
    return false;
}

bool TStructuredPedigree::interveningSymbols(int mum, int dad) const
{
    int mumGen = -1;
    int mumPos = -1;
    int dadGen = -1;
    int dadPos = -1;
    if (!locate(mum, mumGen, mumPos) || !locate(dad, dadGen, dadPos))
        return false;
    // Neighbours differ by one position; mother at 2 and father at 4 have someone at 3 between
    // them. Partners in different generations, or not placed at all, count as having nobody
    // between.
    return mumGen == dadGen && std::abs(mumPos - dadPos) > 1;
}

bool TStructuredPedigree::thereAreInterveningSymbols(const TRelationship &relationship) const
{
    return interveningSymbols(basePedigree->indexOfSymbol(relationship.Mum()),
                              basePedigree->indexOfSymbol(relationship.Dad()));
}

void TStructuredPedigree::createRelationships(TPedigree &pedigree, bool &relationshipsError)
{
    // The relationships are made anew on each call, so pointers to earlier ones must not be kept
    // across it. The attributes list stays and carries what is known of a couple from one pass to
    // the next.
    pedigree.clearRelationships();
    relationshipsError = false;
    const int n = pedigree.numSymbols();
    std::unordered_map<const TSymbol *, int> indexOf;
    for (int i = 0; i < n; ++i) {
        TSymbol *symbol = pedigree.getSymbol(i);
        indexOf.emplace(symbol, i);
        if (!symbol->isDeleted() && symbol->visible())
            symbol->setScreenPosition();
    }
    auto shown = [](const TSymbol *symbol) {
        return symbol && !symbol->isDeleted() && symbol->visible();
    };
    auto indexOfSymbol = [&indexOf](const TSymbol *symbol) {
        const auto it = indexOf.find(symbol);
        return it == indexOf.end() ? -1 : it->second;
    };

    const TDrawingControls controls = settings().DrawingControls();
    const bool detectConsanguinity = controls.contains(dcDetectCon);
    // One calculator for the whole pass: it remembers the ancestors it has worked out.
    std::optional<TKinshipCalculator> kinship;
    auto kinshipOf = [&](int a, int b) {
        // Made at the first couple that needs it, so a pass without consanguinity detection never
        // sets up a calculator.
        if (!kinship)
            kinship.emplace(pedigree);
        return kinship->kinshipCoefficient(a, b);
    };

    // The attributes take the kinship and the relationship takes the attributes; a default
    // line goes below the couple when someone stands between them.
    auto finish = [&](std::unique_ptr<TRelationship> relationship, TFamAttributes &attributes) {
        attributes.setKinship(relationship->kinshipCoefficient());
        // The mark is only ever set here; a coefficient of 0 does not take away one that is
        // already there.
        if (relationship->kinshipCoefficient() != 0)
            attributes.setConsanguineous(true);
        relationship->setAttributes(&attributes);
        if (attributes.lineType() == rlDefault) {
            const eRelLinePos line = interveningSymbols(indexOfSymbol(relationship->Mum()),
                                                        indexOfSymbol(relationship->Dad()))
                                         ? rlBelow
                                         : rlDefault;
            relationship->setLineType(line);
            attributes.setLineType(line);
        }
        pedigree.addLaidOutRelationship(std::move(relationship));
    };

    TFamAttributesList &attributesList = pedigree.famAttributes();
    for (const auto &fam : families) {
        // A bad parent index is reported through the flag and costs only this family; the others
        // are still drawn. An index of -1 passes on and leaves that side of the couple empty.
        if (fam->Mum >= n || fam->Dad >= n) {
            relationshipsError = true;
            continue;
        }
        TSymbol *mum = pedigree.getSymbol(fam->Mum);
        TSymbol *dad = pedigree.getSymbol(fam->Dad);
        auto relationship = std::make_unique<TRelationship>();
        // A hidden parent is left out, except in a family with no information on the parents,
        // whose line still needs them as its ends.
        if (mum && (shown(mum) || fam->fNoInfoOnParents))
            relationship->setMum(mum);
        if (dad && (shown(dad) || fam->fNoInfoOnParents))
            relationship->setDad(dad);
        if (relationship->Mum() && relationship->Dad() && detectConsanguinity)
            relationship->setKinshipCoefficient(kinshipOf(fam->Mum, fam->Dad));
        for (int kid : fam->kids()) {
            TSymbol *child = pedigree.getSymbol(kid);
            if (shown(child))
                relationship->addChild(child);
        }

        // A couple of whom one was deleted keeps only attributes still held: the deletion let
        // its partnership go.
        const bool partnerDeleted = (mum && mum->isDeleted()) || (dad && dad->isDeleted());
        TFamAttributes *attributes = partnerDeleted ? attributesList.locate(mum, dad)
                                                    : attributesList.locateWithCreate(mum, dad);
        // Without attributes the relationship is dropped here, its unique_ptr freeing it.
        if (!attributes)
            continue;
        if (isArrangementKind(attributes->famType())) {
            TSymbol *child = pedigree.getSymbol(attributes->PRSChildID());
            if (shown(child))
                relationship->addChild(child);
            // A couple whose only child came through the arrangement is drawn below.
            if (relationship->numChildren() == 0)
                continue;
        }
        finish(std::move(relationship), *attributes);
    }

    // Couples known only from their attributes (childless, or passed over above).
    std::set<std::pair<const TSymbol *, const TSymbol *>> couples;
    // Starts from what the families yielded, so the pass over the attributes does not draw those
    // couples a second time. The pairs are ordered, mother first.
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        const TRelationship *relationship = pedigree.getRelationship(i);
        couples.emplace(relationship->Mum(), relationship->Dad());
    }
    for (int i = 0; i < attributesList.number(); ++i) {
        TFamAttributes *attributes = attributesList.getAttributes(i);
        if (!attributes)
            break;
        if (couples.count({attributes->Mum(), attributes->Dad()}))
            continue;
        // A couple of whom one was deleted is not drawn: the deletion let its partnership go,
        // unless it is the line of parents nothing is known about.
        const bool partnerDeleted = (attributes->Mum() && attributes->Mum()->isDeleted())
                                    || (attributes->Dad() && attributes->Dad()->isDeleted());
        if (partnerDeleted && attributes->lineType() != rlNoInfoOnParents)
            continue;
        auto relationship = std::make_unique<TRelationship>();
        if (shown(attributes->Mum()))
            relationship->setMum(attributes->Mum());
        if (shown(attributes->Dad()))
            relationship->setDad(attributes->Dad());
        if (relationship->Mum() && relationship->Dad() && detectConsanguinity && i < numFamilies())
            relationship->setKinshipCoefficient(
                kinshipOf(indexOfSymbol(relationship->Mum()), indexOfSymbol(relationship->Dad())));
        TSymbol *child = pedigree.getSymbol(attributes->PRSChildID());
        if (shown(child))
            relationship->addChild(child);
        // Entered under the pointers of the attributes, as the test above looks them up, so a
        // second entry for the same couple is passed over.
        couples.emplace(attributes->Mum(), attributes->Dad());
        finish(std::move(relationship), *attributes);
    }

    const bool autodetectNoIssue = controls.contains(dcAutodetectNoIssue);
    // Has to come last, when all relationships have their children. A couple with children loses
    // the no-issue mark whatever the settings; one without gains it only under automatic detection
    // and otherwise keeps what it has.
    for (int i = 0; i < pedigree.numRelationships(); ++i) {
        TRelationship *relationship = pedigree.getRelationship(i);
        if (relationship->numChildren() > 0)
            relationship->setNoissue(false);
        else if (autodetectNoIssue)
            relationship->setNoissue(true);
    }
}
