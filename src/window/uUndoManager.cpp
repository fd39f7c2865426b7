#include "window/uUndoManager.h"

#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBuilding.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const setSymInfo kTwinFields{siTwinID, siPregnancyNum, siPregnancyType};

/** Hidden members stay in their pregnancy: only a deletion takes one out. */
bool keptInFamily(const TSymbol &symbol)
{
    return !symbol.isDeleted();
}

TXYs positionsOf(const TPedigree &pedigree)
{
    TXYs xys;
    const int n = pedigree.numSymbols();
    xys.Xs.reserve(std::size_t(n));
    xys.Ys.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        xys.Xs.push_back(symbol ? symbol->col() : 0);
        xys.Ys.push_back(symbol ? symbol->row() : 0);
    }
    if (const TManifestations &key = Manifestations(); key.anchorToSymbol() == -1)
        xys.key = TPoint{key.posX(), key.posY()};
    return xys;
}

/** Individuals added after the positions were taken have none there and keep their places. */
void placeAt(TPedigree &pedigree, const TXYs &xys)
{
    const std::size_t n = std::min(xys.Xs.size(), xys.Ys.size());
    for (std::size_t i = 0; i < n; ++i)
        if (TSymbol *symbol = pedigree.getSymbol(int(i))) {
            symbol->setCol(xys.Xs[i]);
            symbol->setRow(xys.Ys[i]);
        }
    if (TManifestations &key = Manifestations(); xys.key && key.anchorToSymbol() == -1)
        key.setStoredPosition(xys.key->X, xys.key->Y);
}

/**
 * Moves the newest count groups of one list to the other, one by one, each moved before it is
 * undone or redone: a group whose command throws stays moved.
 */
void moveNewest(std::vector<TUndoRedoGroupPtr> &from,
                std::vector<TUndoRedoGroupPtr> &to,
                int count,
                void (IUndoRedoCommandGroup::*call)())
{
    for (int n = 0; n < count && !from.empty(); ++n) {
        TUndoRedoGroupPtr group = from.back();
        from.pop_back();
        to.push_back(group);
        ((*group).*call)();
    }
}

/**
 * Every individual's mother and father as the family has them, some given others: the links
 * an Undo would leave, looked at before anything changes.
 */
class TParentLinks
{
public:
    explicit TParentLinks(const TPedigree &pedigree)
    {
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            fMum.push_back(pedigree.getSymbol(i)->MumID());
            fDad.push_back(pedigree.getSymbol(i)->DadID());
        }
        fGiven.assign(fMum.size(), false);
    }
    int mum(int i) const { return fMum[std::size_t(i)]; }
    int dad(int i) const { return fDad[std::size_t(i)]; }
    void link(int i, int mum, int dad)
    {
        fMum[std::size_t(i)] = mum;
        fDad[std::size_t(i)] = dad;
        fGiven[std::size_t(i)] = true;
    }
    /** Whether someone given parents is one of their ancestors, or one of them. */
    bool runInACircle() const
    {
        for (std::size_t i = 0; i < fGiven.size(); ++i)
            if (fGiven[i] && (ancestorOrSelf(int(i), fMum[i]) || ancestorOrSelf(int(i), fDad[i])))
                return true;
        return false;
    }

private:
    /** Whether a is b or one of b's ancestors; each individual is visited once. */
    bool ancestorOrSelf(int a, int b) const
    {
        std::vector<char> seen(fMum.size(), 0);
        std::vector<int> open;
        const auto visit = [&](int i) {
            if (i >= 0 && std::size_t(i) < seen.size() && !seen[std::size_t(i)]) {
                seen[std::size_t(i)] = 1;
                open.push_back(i);
            }
        };
        visit(b);
        while (!open.empty()) {
            const int i = open.back();
            open.pop_back();
            if (i == a)
                return true;
            visit(fMum[std::size_t(i)]);
            visit(fDad[std::size_t(i)]);
        }
        return false;
    }

    std::vector<int> fMum;
    std::vector<int> fDad;
    std::vector<bool> fGiven;
};

/**
 * While an individual was deleted, its child stood with the other parent alone, and the layout
 * gave that one-parent couple an attributes entry. Once the child has both parents back and
 * nobody else stands with that parent alone, the entry is a leftover that the next layout
 * would draw as a childless partnership: it goes, with its no-issue entry.
 */
void dropLeftOverOneParentCouple(TPedigree &pedigree, const TSymbol &child, bool relinkedMother)
{
    const int other = relinkedMother ? child.DadID() : child.MumID();
    if (other == -1)
        return;
    const int mumID = relinkedMother ? -1 : other;
    const int dadID = relinkedMother ? other : -1;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (!symbol->isDeleted() && symbol->MumID() == mumID && symbol->DadID() == dadID)
            return;
    }
    const TSymbol *mum = pedigree.getSymbol(mumID);
    const TSymbol *dad = pedigree.getSymbol(dadID);
    const TFamAttributes *entry = pedigree.famAttributes().locate(mum, dad);
    // A stored partnership or an arrangement is the user's, not the layout's.
    if (!entry || entry->relDBID() != -1 || entry->famType() != ptNormal)
        return;
    pedigree.famAttributes().Delete(mum, dad);
    pedigree.noIssueRelationshipList.Delete(mumID, dadID);
}

} // namespace

// ---- command groups ----

void TUndoRedoCommandGroup::Execute()
{
    for (const TUndoRedoCommandPtr &command : FList)
        command->Execute();
}

void TUndoRedoCommandGroup::Undo()
{
    if (FCanRedo)
        throw EUndoRedoError(EUndoRedoError::kUndoAlreadyCalled);
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)->Undo();
    FCanRedo = true;
}

void TUndoRedoCommandGroup::Redo()
{
    if (!FCanRedo)
        throw EUndoRedoError(EUndoRedoError::kRedoBeforeUndo);
    for (const TUndoRedoCommandPtr &command : FList)
        command->Redo();
    FCanRedo = false;
}

QString TUndoRedoCommandGroup::Caption() const
{
    return FList.empty() ? QStringLiteral("Undo") : FList.front()->Caption();
}

// ---- moves ----

void TMoveUndoRec::Execute()
{
    fMoveXYs = basePedigree ? positionsOf(*basePedigree) : TXYs{};
    if (fNumKept >= 0 && std::size_t(fNumKept) < fMoveXYs.Xs.size()) {
        fMoveXYs.Xs.resize(std::size_t(fNumKept));
        fMoveXYs.Ys.resize(std::size_t(fNumKept));
    }
    fRedoXYs = {};
}

void TMoveUndoRec::Undo()
{
    exchange(fRedoXYs, fMoveXYs);
}

void TMoveUndoRec::Redo()
{
    exchange(fMoveXYs, fRedoXYs);
}

void TMoveUndoRec::exchange(TXYs &found, TXYs &wanted)
{
    if (!basePedigree)
        return;
    found = positionsOf(*basePedigree);
    placeAt(*basePedigree, wanted);
}

// ---- deletions ----

TDelUndoRec::TDelUndoRec(TPedigree *pedigree, int delID)
    : basePedigree(pedigree)
    , fDelID(delID)
{
    if (!basePedigree)
        return;
    const TSymbol *deleted = basePedigree->getSymbol(delID);
    if (deleted) {
        fPa = deleted->DadID();
        fMa = deleted->MumID();
        const TFamAttributes *parents = basePedigree->famAttributes().locate(
            basePedigree->getSymbol(fMa), basePedigree->getSymbol(fPa));
        fParentsNoIssue = parents && parents->noissue();
    }
    // The deletion takes it out of its multiple pregnancy, and the others with it when they
    // were twins: who stood in it, and how, is read now.
    if (deleted && deleted->PregnancyType() != Singleton && deleted->PregnancyNum() != -1) {
        fPregnancyNum = deleted->PregnancyNum();
        for (int i = 0; i < basePedigree->numSymbols(); ++i) {
            const TSymbol *member = basePedigree->getSymbol(i);
            if ((i == delID || keptInFamily(*member)) && member->PregnancyNum() == fPregnancyNum)
                fPregnancy.push_back({i, member->TwinID(), member->PregnancyType()});
        }
    }
    // Hidden and deleted individuals are kept too: the deletion cuts their links as well.
    for (int i = 0; i < basePedigree->numSymbols(); ++i) {
        const TSymbol *other = basePedigree->getSymbol(i);
        if (other->MumID() == delID)
            fChildren.push_back({i, true});
        if (other->DadID() == delID)
            fChildren.push_back({i, false});
    }
    // The deletion drops its partnerships without children, stored rows and all: each is read
    // with what the user gave it (its kind, the reason for no issue, the comments).
    const TNoIssueRelationshipList &childless = basePedigree->noIssueRelationshipList;
    TFamAttributesList &attributes = basePedigree->famAttributes();
    for (int k = 0; k < childless.getNumInList(); ++k) {
        const TNoIssueRelationship &couple = *childless.getRelationship(k);
        if (couple.partner1() != delID && couple.partner2() != delID)
            continue;
        const TSymbol *one = basePedigree->getSymbol(couple.partner1());
        const TSymbol *other = basePedigree->getSymbol(couple.partner2());
        const TFamAttributes *entry = attributes.locate(one, other);
        if (!entry)
            entry = attributes.locate(other, one);
        fChildless.push_back({couple.partner1(),
                              couple.partner2(),
                              couple.fRelationshipType,
                              entry ? std::make_shared<const TFamAttributes>(*entry) : nullptr});
    }
    // Its other partnerships leave the family with it, their rows kept: each is read as is.
    const auto keptChildless = [this](const TFamAttributes &entry) {
        return std::any_of(fChildless.begin(), fChildless.end(), [&entry](const auto &couple) {
            return couple.attributes && couple.attributes->Mum() == entry.Mum()
                   && couple.attributes->Dad() == entry.Dad();
        });
    };
    for (int k = 0; k < attributes.number(); ++k) {
        const TFamAttributes &entry = *attributes.getAttributes(k);
        if ((entry.Mum() == deleted || entry.Dad() == deleted)
            && entry.lineType() != rlNoInfoOnParents && !keptChildless(entry))
            fCouples.push_back(std::make_shared<const TFamAttributes>(entry));
    }
}

int TDelUndoRec::keptParent(int parent) const
{
    // A parent deleted with it and not yet brought back links its children again when it
    // comes back, as any deleted parent does.
    const TSymbol *symbol = basePedigree->getSymbol(parent);
    return symbol && !symbol->isDeleted() ? parent : -1;
}

std::pair<int, int> TDelUndoRec::parentsBack() const
{
    // Twins keep one pair of parents: back among its co-twins, it takes theirs as they are now.
    for (const TPregnancyMember *member : pregnancyBack()) {
        if (member->index == fDelID)
            continue;
        const TSymbol &twin = *basePedigree->getSymbol(member->index);
        return {twin.MumID(), twin.DadID()};
    }
    return {keptParent(fMa), keptParent(fPa)};
}

bool TDelUndoRec::linksBackRunInACircle() const
{
    TParentLinks links(*basePedigree);
    const auto [mum, dad] = parentsBack();
    links.link(fDelID, mum, dad);
    for (const TChildLink &link : fChildren) {
        const TSymbol *child = basePedigree->getSymbol(link.child);
        if (!child || (link.asMother ? links.mum(link.child) : links.dad(link.child)) != -1)
            continue;
        const int formerMum = links.mum(link.child);
        const int formerDad = links.dad(link.child);
        const int newMum = link.asMother ? fDelID : formerMum;
        const int newDad = link.asMother ? formerDad : fDelID;
        links.link(link.child, newMum, newDad);
        // The members of its pregnancy that have its former parents take the new ones with it.
        if (child->PregnancyNum() == -1 || child->PregnancyType() == Singleton)
            continue;
        for (int i = 0; i < basePedigree->numSymbols(); ++i) {
            const TSymbol &other = *basePedigree->getSymbol(i);
            if (i != link.child && !other.isDeleted()
                && other.PregnancyNum() == child->PregnancyNum() && links.mum(i) == formerMum
                && links.dad(i) == formerDad)
                links.link(i, newMum, newDad);
        }
    }
    return links.runInACircle();
}

void TDelUndoRec::Undo()
{
    TSymbol *sym = basePedigree ? basePedigree->getSymbol(fDelID) : nullptr;
    if (!sym)
        return;
    // A parent link made since may run from one it brings back to one of its ancestors: the
    // links would close into a circle, and nothing of it comes back.
    if (linksBackRunInACircle())
        throw EUndoRedoError(
            "One symbol would be its own ancestor!",
            QStringLiteral("Getting the symbol back would give back its parent links, and a link "
                           "made since its deletion closes them into a circle. Break that link "
                           "first, then undo again."));
    IPedigreeWriter &writer = pedigreeWriter();
    const auto [mumBack, dadBack] = parentsBack();
    sym->setDeleteSymbol(-1);
    sym->setVisible(true);
    sym->setMumID(mumBack);
    sym->setDadID(dadBack);
    // The parents it was deleted with, those still there.
    const int recordedMum = keptParent(fMa);
    const int recordedDad = keptParent(fPa);
    basePedigree->noIssueRelationshipList.Delete(sym->MumID(), sym->DadID());
    writer.saveIndividual(
        setSymInfo{siDelete, siHidden, siMum, siDad}, *sym, fDelID, *basePedigree, nullptr);
    restoreParentsIssue();
    for (const TChildLink &link : fChildren) {
        TSymbol *child = basePedigree->getSymbol(link.child);
        // A child given another parent since keeps that one.
        if (!child || (link.asMother ? child->MumID() : child->DadID()) != -1)
            continue;
        const int formerMum = child->MumID();
        const int formerDad = child->DadID();
        if (link.asMother)
            child->setMumID(fDelID);
        else
            child->setDadID(fDelID);
        writer.saveIndividual(link.asMother ? setSymInfo{siMum} : setSymInfo{siDad},
                              *child,
                              link.child,
                              *basePedigree,
                              nullptr);
        // Twins keep one pair of parents: one put into the child's pregnancy while it lacked
        // this parent takes the parent back with it.
        coTwinsFollow(*basePedigree, *child, formerMum, formerDad);
        dropLeftOverOneParentCouple(*basePedigree, *child, link.asMother);
    }
    rejoinPregnancy();
    if (sym->MumID() != recordedMum || sym->DadID() != recordedDad)
        listIfChildless(recordedMum, recordedDad);
    restoreCouples();
    restoreChildless();
}

void TDelUndoRec::listIfChildless(int mum, int dad)
{
    if (mum == -1 || dad == -1
        || !basePedigree->famAttributes().locate(basePedigree->getSymbol(mum),
                                                 basePedigree->getSymbol(dad)))
        return;
    for (int i = 0; i < basePedigree->numSymbols(); ++i) {
        const TSymbol *symbol = basePedigree->getSymbol(i);
        if (symbol->visible() && symbol->MumID() == mum && symbol->DadID() == dad)
            return;
    }
    basePedigree->noIssueRelationshipList.Delete(mum, dad);
    basePedigree->noIssueRelationshipList.Add(mum, dad, ptNormal);
}

void TDelUndoRec::restoreCouples()
{
    TFamAttributesList &attributes = basePedigree->famAttributes();
    for (const std::shared_ptr<const TFamAttributes> &couple : fCouples) {
        // A partner still deleted brings it back with its own Undo.
        const TSymbol *mum = couple->Mum();
        const TSymbol *dad = couple->Dad();
        if ((mum && mum->isDeleted()) || (dad && dad->isDeleted()) || attributes.locate(mum, dad))
            continue;
        attributes.add(std::make_unique<TFamAttributes>(*couple));
    }
}

void TDelUndoRec::restoreParentsIssue()
{
    const TSymbol *sym = basePedigree->getSymbol(fDelID);
    if (fParentsNoIssue || (sym->MumID() == -1 && sym->DadID() == -1))
        return;
    TFamAttributes *parents = basePedigree->famAttributes().locate(
        basePedigree->getSymbol(sym->MumID()), basePedigree->getSymbol(sym->DadID()));
    if (!parents || !parents->noissue())
        return;
    parents->setNoissue(false);
    for (int r = 0; r < basePedigree->numRelationships(); ++r)
        if (TRelationship *couple = basePedigree->getRelationship(r);
            couple->Mum() == parents->Mum() && couple->Dad() == parents->Dad())
            couple->setNoissue(false);
    if (parents->relDBID() == -1)
        return;
    // The deletion wrote the flag on the partnership's row: it is written back.
    TRelationship stored;
    stored.setMum(parents->Mum());
    stored.setDad(parents->Dad());
    stored.setPedigreeDBID(parents->relDBID());
    stored.setNoissue(false);
    pedigreeWriter().saveRelationship(setRelInfo{riNoIssue}, stored, *basePedigree, nullptr);
}

void TDelUndoRec::restoreChildless()
{
    IPedigreeWriter &writer = pedigreeWriter();
    TFamAttributesList &attributes = basePedigree->famAttributes();
    for (const TChildlessCouple &couple : fChildless) {
        TSymbol *one = basePedigree->getSymbol(couple.partner1);
        TSymbol *other = basePedigree->getSymbol(couple.partner2);
        // A partner still deleted brings it back with its own Undo.
        if ((one && one->isDeleted()) || (other && other->isDeleted()))
            continue;
        // An entry with a row is a partnership stored since (another Undo brought this one
        // back): it stays. One without is what the layout made of the couple while the
        // partner was deleted, with every default: the couple's own takes its place.
        TFamAttributes *since = attributes.locate(one, other);
        if (!since)
            since = attributes.locate(other, one);
        if (since && since->relDBID() != -1)
            continue;
        if (since)
            attributes.Delete(since->Mum(), since->Dad());
        basePedigree->noIssueRelationshipList.Delete(couple.partner1, couple.partner2);
        basePedigree->noIssueRelationshipList.Add(couple.partner1, couple.partner2, couple.kind);
        if (!couple.attributes)
            continue;
        // The entry holds the partners it was read with; the family still holds them.
        if (couple.attributes->Mum() != one && couple.attributes->Mum() != other)
            continue;
        auto restored = std::make_unique<TFamAttributes>(*couple.attributes);
        restored->setRelDBID(-1);
        TFamAttributes *entry = attributes.add(std::move(restored));
        if (!entry)
            continue;
        // Its row went with the deletion: written again as new, with every attribute.
        TRelationship stored;
        stored.setMum(entry->Mum());
        stored.setDad(entry->Dad());
        stored.setAttributes(entry);
        writer.saveRelationship(setRelInfo{}, stored, *basePedigree, nullptr);
        entry->setRelDBID(stored.PedigreeDBID());
    }
}

std::vector<const TDelUndoRec::TPregnancyMember *> TDelUndoRec::pregnancyBack() const
{
    const auto recorded = [this](int index) {
        return std::any_of(fPregnancy.begin(), fPregnancy.end(), [index](const auto &member) {
            return member.index == index;
        });
    };
    // Pregnancy numbers are indexes and come again: one that someone else stands in now is
    // a new pregnancy.
    bool numberTaken = false;
    for (int i = 0; i < basePedigree->numSymbols(); ++i) {
        const TSymbol *symbol = basePedigree->getSymbol(i);
        if (keptInFamily(*symbol) && symbol->PregnancyNum() == fPregnancyNum && !recorded(i))
            numberTaken = true;
    }
    // The members not deleted now (hidden ones too), the individual brought back among them.
    // One put into another pregnancy since keeps that one.
    std::vector<const TPregnancyMember *> back;
    for (const TPregnancyMember &member : fPregnancy) {
        const TSymbol *symbol = basePedigree->getSymbol(member.index);
        if (symbol && (member.index == fDelID || keptInFamily(*symbol))
            && (symbol->PregnancyNum() == -1
                || (symbol->PregnancyNum() == fPregnancyNum && !numberTaken)))
            back.push_back(&member);
    }
    // Alone, it stays single: the others are still deleted.
    if (back.size() < 2)
        back.clear();
    return back;
}

void TDelUndoRec::rejoinPregnancy()
{
    const std::vector<const TPregnancyMember *> back = pregnancyBack();
    if (back.empty())
        return;
    const auto isBack = [&back](int index) {
        return std::any_of(back.begin(), back.end(), [index](const auto *member) {
            return member->index == index;
        });
    };
    // Pregnancy numbers are indexes and come again: a pregnancy made since may carry the
    // number, and keeps it. The members back are then numbered as a new pair is, by one of
    // their indexes, or failing that by a number nobody carries.
    const auto carriedByOthers = [&](int number) {
        for (int i = 0; i < basePedigree->numSymbols(); ++i)
            if (!isBack(i) && basePedigree->getSymbol(i)->PregnancyNum() == number)
                return true;
        return false;
    };
    int number = fPregnancyNum;
    for (std::size_t k = 0; k < back.size() && carriedByOthers(number); ++k)
        number = back[k]->index;
    for (int n = 0; carriedByOthers(number); ++n)
        number = n;
    // With some members still deleted, the pregnancy stands as their deletion left it: two
    // are twins of unknown kind, more a multiple pregnancy, each twinned with one back.
    const bool whole = back.size() == fPregnancy.size();
    const ePregnancyType partial = back.size() == 2 ? Twin_Type_Unknown : Triplets_Etc;
    IPedigreeWriter &writer = pedigreeWriter();
    for (const TPregnancyMember *member : back) {
        TSymbol &symbol = *basePedigree->getSymbol(member->index);
        int twin = member->twinID;
        if (!whole && !isBack(twin))
            for (const TPregnancyMember *other : back)
                if (other != member) {
                    twin = other->index;
                    break;
                }
        symbol.setPregnancyNum(number);
        symbol.setPregnancyType(whole ? member->type : partial);
        symbol.setTwinID(twin);
        writer.saveIndividual(kTwinFields, symbol, member->index, *basePedigree, nullptr);
    }
}

void TDelUndoRec::Redo()
{
    if (basePedigree)
        basePedigree->DeleteSymbols(std::array{fDelID});
}

// ---- the manager ----

void TUndoRedoManager::BeginTransaction()
{
    if (FTransactLevel == 0)
        FTransaction = std::make_shared<TUndoRedoCommandGroup>();
    ++FTransactLevel;
}

void TUndoRedoManager::EndTransaction()
{
    --FTransactLevel;
    if (FTransactLevel < 0)
        throw EUndoRedoError(EUndoRedoError::kUnmatchedTransaction);
    if (FTransactLevel > 0)
        return;
    if (FTransaction && !FTransaction->UndoRedoCommands().empty()) {
        FRedoList.clear();
        FUndoList.push_back(FTransaction);
    }
    FTransaction.reset();
}

void TUndoRedoManager::ExecCommand(const TUndoRedoCommandPtr &command)
{
    if (!command)
        return;
    // Below 0 no group can open: the command is refused before it runs.
    if (FTransactLevel < 0)
        throw EUndoRedoError(EUndoRedoError::kUnmatchedTransaction);
    BeginTransaction();
    FTransaction->add(command);
    try {
        command->Execute();
    } catch (...) {
        EndTransaction();
        throw;
    }
    EndTransaction();
}

TUndoRedoManager::THistoryPoint TUndoRedoManager::historyPoint() const
{
    THistoryPoint point;
    point.fUndoList = FUndoList;
    point.fRedoList = FRedoList;
    for (const auto *list : {&FUndoList, &FRedoList})
        for (const TUndoRedoGroupPtr &group : *list)
            if (auto own = std::dynamic_pointer_cast<TUndoRedoCommandGroup>(group))
                point.fGroups.push_back({own, own->FCanRedo});
    return point;
}

void TUndoRedoManager::restoreHistory(const THistoryPoint &point)
{
    if (FTransactLevel != 0)
        return;
    FUndoList = point.fUndoList;
    FRedoList = point.fRedoList;
    for (const THistoryPoint::TGroupState &state : point.fGroups)
        state.group->FCanRedo = state.undone;
}

void TUndoRedoManager::Undo(int count)
{
    if (FTransactLevel != 0)
        throw EUndoRedoError(EUndoRedoError::kUndoInTransaction);
    moveNewest(FUndoList, FRedoList, count, &IUndoRedoCommandGroup::Undo);
}

void TUndoRedoManager::Redo(int count)
{
    if (FTransactLevel != 0)
        throw EUndoRedoError(EUndoRedoError::kRedoInTransaction);
    moveNewest(FRedoList, FUndoList, count, &IUndoRedoCommandGroup::Redo);
}

QString TUndoRedoManager::Caption() const
{
    return FUndoList.empty() ? QStringLiteral("Undo") : FUndoList.back()->Caption();
}

TUndoRedoManager *undoManager()
{
    return TScopedInstance<TUndoRedoManager>::installed();
}
