/*
 * Keeps the data behind the drawn partner and child lines: the children of a couple, the stored
 * attributes of each couple, and the list of crossing rectangles. Children enter through
 * TRelationship::addChild, which sends them by PregnancyNum either to the single children or to a
 * pregnancy group, and the counting and indexing methods then present both as one sequence.
 * Attribute entries are owned by a vector that gives their order, while a hash index of raw
 * pointers beside it answers lookups by couple. The two must change together, so code that adds,
 * removes or re-pairs entries also updates the index. Symbols are held as plain pointers and are
 * not freed here.
 */
#include "model/uRelationships.h"

#include "foundation/uAttributes.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <utility>

namespace {

// New partnerships and attribute entries check their sibship line for crossings
// when the drawing controls say so.
bool checkCrossingsSetting()
{
    return settings().DrawingControls().contains(dcCheckForCrossedLines);
}

} // namespace

// ---- TMultiplePregnancy ----

TMultiplePregnancy::TMultiplePregnancy(TSymbol *child)
{
    if (child) {
        fMembers.push_back(child);
        // The number is taken once, from the first child. addChild does not compare numbers, so
        // the caller has to match them, as TRelationship::addChild does. With a null child the ID
        // stays -1.
        fID = child->PregnancyNum();
    }
}

void TMultiplePregnancy::addChild(TSymbol *sym)
{
    if (sym && !isMember(sym))
        fMembers.push_back(sym);
}

void TMultiplePregnancy::removeChild(TSymbol *sym)
{
    const auto found = std::find(fMembers.begin(), fMembers.end(), sym);
    if (found != fMembers.end())
        fMembers.erase(found);
}

bool TMultiplePregnancy::isMember(const TSymbol *sym) const
{
    return std::find(fMembers.begin(), fMembers.end(), sym) != fMembers.end();
}

TSymbol *TMultiplePregnancy::getMember(int idx) const
{
    return idx >= 0 && idx < size() ? fMembers[std::size_t(idx)] : nullptr;
}

int TMultiplePregnancy::midPoint() const
{
    if (fMembers.empty())
        return 0;
    int sum = 0;
    for (const TSymbol *member : fMembers)
        sum += member->pX();
    return sum / size();
}

int TMultiplePregnancy::yMin() const
{
    int result = 9999999;
    for (const TSymbol *member : fMembers)
        result = std::min(result, member->y0());
    return result;
}

// ---- TRelationship ----

TRelationship::TRelationship()
    : fCheckForLineCrossing(checkCrossingsSetting())
{}

TRelationship::~TRelationship() = default;

void TRelationship::addChild(TSymbol *child)
{
    if (!child)
        return;
    if (child->PregnancyNum() == -1) {
        // Single children are appended without a duplicate check, unlike pregnancy members;
        // removeChild takes out every copy.
        fChildren.push_back(child);
        return;
    }
    bool found = false;
    for (const auto &pregnancy : fMultiplePregnancies)
        if (pregnancy->ID() == child->PregnancyNum()) {
            pregnancy->addChild(child);
            found = true;
        }
    if (!found) {
        auto pregnancy = std::make_unique<TMultiplePregnancy>(child);
        // The colour is copied when the group is created; a later setLineColour on the partnership
        // does not reach it.
        pregnancy->setLineColour(fLineColour);
        fMultiplePregnancies.push_back(std::move(pregnancy));
    }
}

void TRelationship::removeChild(TSymbol *child)
{
    std::erase(fChildren, child);
    for (const auto &pregnancy : fMultiplePregnancies)
        pregnancy->removeChild(child);
    // This runs after the members are taken out. An emptied group left in the list would still
    // count as issue in Noissue and setNoissue.
    std::erase_if(fMultiplePregnancies, [](const auto &pregnancy) { return pregnancy->size() == 0; });
}

TSymbol *TRelationship::getChild(int idx) const
{
    if (idx < 0)
        return nullptr;
    if (idx < numSingleChildren())
        return fChildren[std::size_t(idx)];
    // From here idx counts within the pregnancies, less the size of each one passed. With 2 single
    // children, twins and triplets, idx 5 becomes 3, then 1 after the twins, which is the second
    // triplet.
    idx -= numSingleChildren();
    for (const auto &pregnancy : fMultiplePregnancies) {
        if (idx < pregnancy->size())
            return pregnancy->getMember(idx);
        idx -= pregnancy->size();
    }
    return nullptr;
}

bool TRelationship::isChild(const TSymbol *child) const
{
    return std::find(fChildren.begin(), fChildren.end(), child) != fChildren.end();
}

int TRelationship::numChildren() const
{
    int result = numSingleChildren();
    for (const auto &pregnancy : fMultiplePregnancies)
        result += pregnancy->size();
    return result;
}

TMultiplePregnancy *TRelationship::getMultiplePregnancy(int idx) const
{
    return idx >= 0 && idx < numMultiplePregnancies() ? fMultiplePregnancies[std::size_t(idx)].get()
                                                      : nullptr;
}

bool TRelationship::isConsanguineous()
{
    // The flag is sticky: once a non-zero coefficient has been seen here, setting the coefficient
    // back to 0 leaves the couple consanguineous until setConsanguineous(false) is called.
    fConsanguineous = fKinshipCoefficient != 0 || fConsanguineous;
    return fConsanguineous;
}

bool TRelationship::Noissue()
{
    // Reading changes the stored flag, so it stays false even if the children are removed
    // afterwards.
    if (!fChildren.empty() || !fMultiplePregnancies.empty())
        fNoissue = false;
    return fNoissue;
}

void TRelationship::setNoissue(bool value)
{
    fNoissue = value && fChildren.empty() && fMultiplePregnancies.empty();
}

// ---- TFamAttributes ----

TFamAttributes::TFamAttributes() = default;

TFamAttributes::TFamAttributes(TSymbol *mum, TSymbol *dad)
    : fMum(mum)
    , fDad(dad)
{}

bool TFamAttributes::isPartner(const TSymbol *sym) const
{
    // A null sym matches an entry that lacks a partner, so callers must rule null out first.
    return sym == fMum || sym == fDad;
}

// ---- TFamAttributesList ----

TFamAttributesList::TFamAttributesList() = default;

TFamAttributesList::~TFamAttributesList() = default;

TFamAttributes *TFamAttributesList::append(std::unique_ptr<TFamAttributes> entry)
{
    // The raw pointer is taken before the move, which leaves entry null. It stays valid when the
    // vector grows, because only the owning pointers are relocated.
    TFamAttributes *taken = entry.get();
    fList.push_back(std::move(entry));
    fIndex.emplace(TCouple{taken->fMum, taken->fDad}, taken); // the first of a couple stays
    return taken;
}

void TFamAttributesList::reindex()
{
    fIndex.clear();
    // Walking in list order lets emplace keep the earliest entry of a couple, the same choice
    // append makes.
    for (const auto &entry : fList)
        fIndex.emplace(TCouple{entry->fMum, entry->fDad}, entry.get());
}

TFamAttributes *TFamAttributesList::add(std::unique_ptr<TFamAttributes> f)
{
    if (!f || locate(f->Mum(), f->Dad()))
        return nullptr;
    return append(std::move(f));
}

TFamAttributes *TFamAttributesList::add(TSymbol *Mum,
                                        TSymbol *Dad,
                                        bool Consanguineous,
                                        bool Noissue,
                                        bool Informal,
                                        ePartnershipTypes FamType,
                                        const QString &name,
                                        const QString &comment,
                                        const QString &reason,
                                        int fMoved,
                                        int sMoved,
                                        eRelLinePos sRelType,
                                        int DBID,
                                        int PRSRelID,
                                        TColor lc,
                                        bool possible)
{
    if (locate(Mum, Dad))
        return nullptr;
    auto entry = std::make_unique<TFamAttributes>(Mum, Dad);
    entry->fConsanguineous = Consanguineous;
    entry->fNoissue = Noissue;
    entry->fInformal = Informal;
    entry->fFamType = FamType;
    entry->fName = name;
    entry->fComments = comment;
    entry->fNoIssueReason = reason;
    entry->fDescentMoved = fMoved;
    entry->fSibLineMoved = sMoved;
    entry->fLineType = sRelType;
    entry->fRelDBID = DBID;
    entry->fPRSChildID = PRSRelID;
    entry->fLineColour = lc;
    entry->fPossibleRelationship = possible;
    entry->fCheckForLineCrossings = checkCrossingsSetting();
    return append(std::move(entry));
}

TFamAttributes *TFamAttributesList::locate(const TSymbol *Mum, const TSymbol *Dad) const
{
    // A couple with neither partner is not looked up, even if the list holds such an entry.
    if (!Mum && !Dad)
        return nullptr;
    const auto found = fIndex.find(TCouple{Mum, Dad});
    return found == fIndex.end() ? nullptr : found->second;
}

TFamAttributes *TFamAttributesList::locateWithCreate(TSymbol *Mum, TSymbol *Dad)
{
    if (TFamAttributes *found = locate(Mum, Dad))
        return found;
    // A couple found by the layout but never stored: the line position follows
    // the setting until the user picks one, and there is no row or donor child.
    auto entry = std::make_unique<TFamAttributes>(Mum, Dad);
    // These values are set explicitly because a fresh entry starts with rlNormal and a PRSChildID
    // of 0.
    entry->fLineType = rlDefault;
    entry->fRelDBID = -1;
    entry->fPRSChildID = -1;
    return append(std::move(entry));
}

void TFamAttributesList::Delete(const TSymbol *mum, const TSymbol *dad)
{
    for (auto it = fList.rbegin(); it != fList.rend(); ++it)
        if ((*it)->fMum == mum && (*it)->fDad == dad) {
            // A reverse iterator's base lies one element past the one it refers to, hence the step
            // before converting. For the last of three entries, it.base() is the end and
            // std::next(it).base() is index 2.
            fList.erase(std::next(it).base());
            // The index may still point at the entry just freed, so it is rebuilt before anything
            // can look it up.
            reindex();
            return;
        }
}

void TFamAttributesList::clear()
{
    fIndex.clear();
    fList.clear();
}

std::vector<std::unique_ptr<TFamAttributes>> TFamAttributesList::takeAll()
{
    // The entries now belong to the caller, so the index must not keep pointing at them.
    fIndex.clear();
    return std::exchange(fList, {});
}

TFamAttributes *TFamAttributesList::getAttributes(int idx) const
{
    return idx >= 0 && idx < number() ? fList[std::size_t(idx)].get() : nullptr;
}

bool TFamAttributesList::changeSymbolSex(const TSymbol *sym, eSexes sex)
{
    (void)sex; // the partners' sexes are read as they now are
    // Without this test, null would match the first entry with a missing partner and swap it.
    if (!sym)
        return false;
    for (const auto &entry : fList) {
        if (!entry->isPartner(sym))
            continue;
        // The search ends at the first entry holding sym, swapped or not; other partnerships of
        // sym are not examined in this call.
        if (entry->fMum && entry->fDad && entry->fMum->sex() == entry->fDad->sex())
            return false;
        // With a partner missing, the swap happens whatever the sexes are: (sym, null) becomes
        // (null, sym), and a second call turns it back. With both present, a male mother or a
        // female father is enough, so a male mother beside a father of another sex is swapped,
        // while a female mother and a male father stay.
        if (!entry->fMum || !entry->fDad || entry->fMum->sex() == male
            || entry->fDad->sex() == female) {
            std::swap(entry->fMum, entry->fDad);
            // The couple is the index key, and its order has just changed.
            reindex();
            return true;
        }
        return false;
    }
    return false;
}

// ---- Crossings ----

TCrossingsList &crossingsList()
{
    // Built on the first call and kept for the rest of the process. Adding and clearing both go
    // through this function, so they act on whichever list is installed at that moment.
    static TCrossingsList list;
    return TScopedInstance<TCrossingsList>::installedOr(list);
}

void addCrossing(const TRect &rect, int relationshipID, TColor colour)
{
    crossingsList().push_back({rect, relationshipID, colour});
}

void clearCrossings()
{
    crossingsList().clear();
}
