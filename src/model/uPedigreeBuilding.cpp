#include "model/uPedigreeBuilding.h"

#include "foundation/uKinship.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPedigreeSources.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"

#include <optional>
#include <utility>
#include <vector>

// Growing a family on screen: parents, children, siblings and partners of the selected
// individuals. The layout places the newcomers afterwards; here they are only made, linked and
// written.

namespace {

const QString kAddingParents = QStringLiteral("Adding parents");

/** A message with a title, an instruction and a content text (information and OK by default). */
void tell(const QString &title,
          const QString &instruction,
          const QString &content = QString(),
          TCommonButtons buttons = cbOK,
          int icon = tiInformation)
{
    showMessageDialog(title, instruction, content, buttons, 0, icon);
}

/**
 * The operations that take one individual or two: none, or more than two, are refused with the
 * operation's messages. True when refused.
 */
bool oneOrTwoRefused(std::size_t count,
                     const QString &title,
                     const QString &none,
                     const QString &tooMany,
                     const QString &tooManyContent,
                     const QString &noneContent)
{
    if (count == 0)
        tell(title, none, noneContent);
    else if (count > 2)
        tell(title, tooMany, tooManyContent);
    return count == 0 || count > 2;
}

bool hasParent(const TSymbol &symbol)
{
    return symbol.MumID() != -1 || symbol.DadID() != -1;
}

/** Whether the partnership lists the individual among its children, twins included. */
bool hasChild(const TRelationship &relationship, const TSymbol *child)
{
    for (int i = 0; i < relationship.numChildren(); ++i)
        if (relationship.getChild(i) == child)
            return true;
    return false;
}

/** Whether the individual is a partner of the partnership and the other side is filled. */
bool isPartnerWithPartner(const TRelationship &relationship, const TSymbol *symbol)
{
    return relationship.Mum() && relationship.Dad()
           && (relationship.Mum() == symbol || relationship.Dad() == symbol);
}

/**
 * The individuals that take new parents with the child: itself and the members of its multiple
 * pregnancy that have its parents now, as coTwinsFollow moves them.
 */
std::vector<const TSymbol *> withFollowingCoTwins(const TPedigree &pedigree, const TSymbol &child)
{
    std::vector<const TSymbol *> moving{&child};
    if (child.PregnancyNum() == -1 || child.PregnancyType() == Singleton)
        return moving;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *other = pedigree.getSymbol(i);
        if (other != &child && !other->isDeleted() && other->PregnancyNum() == child.PregnancyNum()
            && other->MumID() == child.MumID() && other->DadID() == child.DadID())
            moving.push_back(other);
    }
    return moving;
}

/**
 * Refuses a join that would make someone his own ancestor: one of the children given (with the
 * co-twins that follow each) taking as a parent itself or one of its descendants. A parent and
 * its child among the selected are told so, in the words that have always refused them as
 * siblings; a line that runs further (a grandparent, a co-twin's descendant) is told as what it
 * would make. True when refused; nothing has changed then.
 */
bool refusedAsOwnAncestor(const TPedigree &pedigree,
                          const std::vector<TSymbol *> &selected,
                          const QString &title,
                          const std::vector<const TSymbol *> &children,
                          std::initializer_list<int> parents)
{
    TKinshipCalculator links(pedigree);
    bool circle = false;
    for (const TSymbol *child : children)
        for (const TSymbol *moving : withFollowingCoTwins(pedigree, *child))
            for (const int parent : parents)
                circle = circle || links.isAncestorOrSelf(pedigree.indexOfSymbol(moving), parent);
    if (!circle)
        return false;

    bool parentSelected = false;
    for (const TSymbol *one : selected)
        for (const TSymbol *other : selected)
            parentSelected = parentSelected || one->MumID() == pedigree.indexOfSymbol(other)
                             || one->DadID() == pedigree.indexOfSymbol(other);
    tell(title,
         parentSelected ? QStringLiteral("One symbol is parent of the other!")
                        : QStringLiteral("One symbol would be its own ancestor!"));
    return true;
}

} // namespace

bool sexesMakeMother(eSexes first, eSexes second)
{
    return (first == female && second != female) || (second == male && first != male);
}

// ---- shared steps ----

namespace {

/** Makes an individual of the sex, alive and without parents, and appends it. Nothing is written.
 */
TSymbol *appendIndividual(TPedigree &pedigree, eSexes sex)
{
    auto symbol = std::make_unique<TSymbol>();
    symbol->setSex(sex);
    symbol->setIndState(Alive);
    symbol->setMumID(-1);
    symbol->setDadID(-1);
    return pedigree.addSymbol(std::move(symbol));
}

void save(TPedigree &pedigree, TSymbol &symbol, setSymInfo fields = setSymInfo{})
{
    pedigreeWriter().saveIndividual(
        fields, symbol, pedigree.indexOfSymbol(&symbol), pedigree, nullptr);
}

/** The first partnership in list order that lists the individual among its children. */
TRelationship *partnershipOfChild(const TPedigree &pedigree, const TSymbol *child)
{
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        TRelationship *relationship = pedigree.getRelationship(r);
        if (hasChild(*relationship, child))
            return relationship;
    }
    return nullptr;
}

/** The first partnership in list order of exactly this mother and father (either may be null). */
TRelationship *coupleOf(const TPedigree &pedigree, const TSymbol *mum, const TSymbol *dad)
{
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        TRelationship *relationship = pedigree.getRelationship(r);
        if (relationship->Mum() == mum && relationship->Dad() == dad)
            return relationship;
    }
    return nullptr;
}

/**
 * Adds a partnership of the two with the child (none when null); the pedigree writes it and
 * gives it an attributes entry. nullptr when the pedigree refuses it (no partners, or the couple
 * has one already).
 */
TRelationship *newPartnership(TPedigree &pedigree,
                              TSymbol *mum,
                              TSymbol *dad,
                              TSymbol *child,
                              eRelLinePos lineType = rlDefault)
{
    auto relationship = std::make_unique<TRelationship>();
    relationship->setMum(mum);
    relationship->setDad(dad);
    relationship->setLineType(lineType);
    if (child)
        relationship->addChild(child);
    return pedigree.addRelationship(std::move(relationship));
}

/**
 * The child joins the partnership of the mother and father at these indexes, which is made
 * (and written) when the couple has none.
 */
void addToCouple(TPedigree &pedigree, TSymbol *child, int mum, int dad)
{
    TSymbol *mother = pedigree.getSymbol(mum);
    TSymbol *father = pedigree.getSymbol(dad);
    if (!mother && !father)
        return;
    if (TRelationship *relationship = coupleOf(pedigree, mother, father)) {
        if (!hasChild(*relationship, child)) {
            relationship->addChild(child);
            relationship->createLines();
        }
        return;
    }
    newPartnership(pedigree, mother, father, child);
}

/**
 * The two given as mother and father, as their children have them: in the order their sexes
 * give (a woman is the mother beside one who is not a woman, a man the father beside one who is
 * not a man), or, where the sexes do not tell, in their partnership's order when they have one.
 * Given the other way round, a child would name them as no brother or sister does, the child of
 * a second couple that the family never keeps.
 */
void inTheirCouplesOrder(const TPedigree &pedigree, TSymbol *&mother, TSymbol *&father)
{
    TRelationship *couple = nullptr;
    if (sexesMakeMother(father->sex(), mother->sex()))
        std::swap(mother, father);
    else if (!sexesMakeMother(mother->sex(), father->sex())
             && pedigree.arePartners(mother, father, couple)) {
        mother = couple->Mum();
        father = couple->Dad();
    }
}

/** Lists a new childless partnership among the couples without children, the woman first. */
void listChildless(TPedigree &pedigree, const TRelationship *relationship)
{
    if (!relationship || relationship->numChildren() > 0)
        return;
    pedigree.noIssueRelationshipList.Add(pedigree.indexOfSymbol(relationship->Mum()),
                                         pedigree.indexOfSymbol(relationship->Dad()),
                                         ptNormal);
}

/**
 * The children of the partnership that lack the parent of its empty side: a child whose parent
 * is only hidden has that parent still.
 */
std::vector<TSymbol *> childrenLacking(const TRelationship &relationship, bool mother)
{
    std::vector<TSymbol *> lacking;
    for (int i = 0; i < relationship.numChildren(); ++i) {
        TSymbol *child = relationship.getChild(i);
        if ((mother ? child->MumID() : child->DadID()) == -1)
            lacking.push_back(child);
    }
    return lacking;
}

/**
 * Q fills the empty side of the one-parent partnership (the mother's when asMother, whatever
 * Q's sex). The entry of the parent alone goes with its empty side. One the drawing made is the
 * layout's: the couple's own comes with the next layout, as a reopened family has it. A stored
 * one is the couple's now: its row of the parent alone goes, and the couple is written with
 * what it held.
 */
void fillEmptySide(TPedigree &pedigree, TRelationship *single, TSymbol *q, bool asMother)
{
    TFamAttributesList &attributes = pedigree.famAttributes();
    const TFamAttributes *alone = attributes.locate(single->Mum(), single->Dad());
    const int storedID = single->PedigreeDBID() != -1 ? single->PedigreeDBID()
                         : alone                      ? alone->relDBID()
                                                      : -1;
    std::optional<TFamAttributes> held;
    if (alone && storedID != -1)
        held = *alone;
    if (storedID != -1) {
        TRelationship row;
        row.setMum(single->Mum());
        row.setDad(single->Dad());
        row.setPedigreeDBID(storedID);
        pedigreeWriter().removeRelationship(pedigree, row);
    }
    if (alone)
        attributes.Delete(single->Mum(), single->Dad());
    if (asMother)
        single->setMum(q);
    else
        single->setDad(q);
    if (storedID != -1) {
        single->setPedigreeDBID(-1);
        pedigreeWriter().saveRelationship(setRelInfo{}, *single, pedigree, nullptr);
        if (held)
            attributes.add(single->Mum(),
                           single->Dad(),
                           held->consanguineous(),
                           held->noissue(),
                           held->informal(),
                           held->famType(),
                           held->name(),
                           held->Comments(),
                           held->NoIssueReason(),
                           held->descentMoved(),
                           held->sibLineMoved(),
                           held->lineType(),
                           single->PedigreeDBID(),
                           held->PRSChildID(),
                           held->LineColour(),
                           held->PossibleRelationship());
    }
}

/** What became of the children of P's single-parent partnership when Q was made P's partner. */
enum class TChildrenShared {
    kept,    // no such children, or the user said no
    given,   // Q is their parent now
    refused, // Q is one of them or their descendant: told, and nothing changed
};

/**
 * A partner for the children of P's single-parent partnership: when P has one whose children
 * lack the other parent and the user agrees, Q fills the empty side and each of those children
 * takes Q as the parent of that side, written, its co-twins with it. Q below one of them is
 * refused before the question.
 */
TChildrenShared
shareChildren(TPedigree &pedigree, const std::vector<TSymbol *> &selected, TSymbol *p, TSymbol *q)
{
    TRelationship *single = nullptr;
    std::vector<TSymbol *> children;
    for (int r = 0; r < pedigree.numRelationships() && !single; ++r) {
        TRelationship *relationship = pedigree.getRelationship(r);
        if (relationship->Mum() == p && !relationship->Dad())
            children = childrenLacking(*relationship, false);
        else if (relationship->Dad() == p && !relationship->Mum())
            children = childrenLacking(*relationship, true);
        if (!children.empty())
            single = relationship;
    }
    if (!single)
        return TChildrenShared::kept;
    const int qIndex = pedigree.indexOfSymbol(q);
    if (refusedAsOwnAncestor(pedigree,
                             selected,
                             QStringLiteral("Adding a partner"),
                             {children.begin(), children.end()},
                             {qIndex}))
        return TChildrenShared::refused;
    if (showMessageDialog(QStringLiteral("Adding partner"),
                          QStringLiteral("Make partner parent of the children?"),
                          QString(),
                          cbYes | cbNo,
                          0,
                          tiQuestion)
        != mrYes)
        return TChildrenShared::kept;

    // Q takes the empty side, and the children take Q on that side: a mother's side keeps
    // the mother whatever Q's sex.
    const bool asMother = !single->Mum();
    fillEmptySide(pedigree, single, q, asMother);
    for (TSymbol *child : children) {
        const int formerMum = child->MumID();
        const int formerDad = child->DadID();
        if (asMother) {
            child->setMumID(qIndex);
            save(pedigree, *child, setSymInfo{siMum});
        } else {
            child->setDadID(qIndex);
            save(pedigree, *child, setSymInfo{siDad});
        }
        coTwinsFollow(pedigree, *child, formerMum, formerDad, single);
    }
    single->createLines();
    return TChildrenShared::given;
}

} // namespace

void coTwinsFollow(TPedigree &pedigree,
                   const TSymbol &child,
                   int formerMum,
                   int formerDad,
                   TRelationship *relationship)
{
    if (child.PregnancyNum() == -1 || child.PregnancyType() == Singleton
        || (child.MumID() == formerMum && child.DadID() == formerDad))
        return;
    if (!relationship)
        relationship = coupleOf(
            pedigree, pedigree.getSymbol(child.MumID()), pedigree.getSymbol(child.DadID()));
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &other = *pedigree.getSymbol(i);
        if (&other == &child || other.isDeleted() || other.PregnancyNum() != child.PregnancyNum()
            || other.MumID() != formerMum || other.DadID() != formerDad)
            continue;
        other.setMumID(child.MumID());
        other.setDadID(child.DadID());
        save(pedigree, other, setSymInfo{siMum, siDad});
        if (relationship && other.visible() && !hasChild(*relationship, &other)) {
            relationship->addChild(&other);
            relationship->createLines();
        }
    }
}

void TPedigree::createFamily(eSexes sex,
                             TSymbol *&mumSym,
                             TSymbol *&dadSym,
                             int &mum,
                             int &dad,
                             TRelationship *&relationship,
                             TSymbol *childSym,
                             bool noInfoOnParents)
{
    relationship = nullptr;
    const bool mumGiven = mumSym != nullptr;
    const bool dadGiven = dadSym != nullptr;
    const int formerMum = childSym->MumID();
    const int formerDad = childSym->DadID();

    // A parent made without information stands hidden behind its line; its deletion number
    // is written at once, so that a reload never hands the same number out again.
    auto makeParent = [&](eSexes parentSex) {
        TSymbol *parent = appendIndividual(*this, parentSex);
        if (noInfoOnParents) {
            parent->setDeleteSymbol(fNextDeletionNum);
            ++fNextDeletionNum;
            pedigreeWriter().refreshPedigreeData(
                *this, setPedInfo{piDeletionNum}, QStringList{QString::number(fNextDeletionNum)});
        }
        save(*this, *parent);
        return parent;
    };

    // The other children of the child's partnership follow it to the new parent, and their
    // co-twins with them: a hidden twin is not drawn in the partnership, but is a twin still.
    auto moveSiblings = [&](TSymbol *parent, bool asMother) {
        relationship = partnershipOfChild(*this, childSym);
        if (!relationship)
            return;
        const int parentIndex = indexOfSymbol(parent);
        fillEmptySide(*this, relationship, parent, asMother);
        for (int i = 0; i < relationship->numChildren(); ++i) {
            TSymbol *sibling = relationship->getChild(i);
            if (sibling == childSym
                || (asMother ? sibling->MumID() : sibling->DadID()) == parentIndex)
                continue;
            const int siblingMum = sibling->MumID();
            const int siblingDad = sibling->DadID();
            if (asMother) {
                sibling->setMumID(parentIndex);
                save(*this, *sibling, setSymInfo{siMum});
            } else {
                sibling->setDadID(parentIndex);
                save(*this, *sibling, setSymInfo{siDad});
            }
            coTwinsFollow(*this, *sibling, siblingMum, siblingDad, relationship);
        }
    };

    if (mumGiven || sex == male) {
        mum = indexOfSymbol(mumSym);
    } else {
        mumSym = makeParent(female);
        mum = indexOfSymbol(mumSym);
        if (dadGiven)
            moveSiblings(mumSym, true);
    }
    if (dadGiven || sex == female) {
        dad = indexOfSymbol(dadSym);
    } else {
        dadSym = makeParent(male);
        dad = indexOfSymbol(dadSym);
        if (mumGiven)
            moveSiblings(dadSym, false);
    }

    if (!relationship) {
        for (int r = numRelationships() - 1; r >= 0 && !relationship; --r) {
            TRelationship *candidate = getRelationship(r);
            if (candidate->Mum() == mumSym && candidate->Dad() == dadSym)
                relationship = candidate;
        }
        if (!relationship)
            relationship = partnershipOfChild(*this, childSym);
        if (relationship) {
            if (!relationship->Mum())
                relationship->setMum(mumSym);
            if (!relationship->Dad())
                relationship->setDad(dadSym);
            // The partnership found draws the child among its children.
            if (!hasChild(*relationship, childSym))
                relationship->addChild(childSym);
        }
    }
    if (!relationship)
        relationship = newPartnership(
            *this, mumSym, dadSym, childSym, noInfoOnParents ? rlNoInfoOnParents : rlDefault);

    if (relationship)
        relationship->createLines();
    childSym->setMumID(mum);
    childSym->setDadID(dad);
    save(*this, *childSym, setSymInfo{siMum, siDad});
    coTwinsFollow(*this, *childSym, formerMum, formerDad, relationship);
}

int TPedigree::addParents(int &mum,
                          int &dad,
                          int &sym,
                          bool onlyIfNone,
                          bool justAddTo1,
                          bool noMessageIfNone,
                          bool noInfoOnParents)
{
    const std::vector<TSymbol *> selected = selectedSymbolList();
    TSymbol *first = selected.empty() ? nullptr : selected.front();
    sym = indexOfSymbol(first);
    mum = -1;
    dad = -1;

    if (onlyIfNone && first && hasParent(*first)) {
        if (!noMessageIfNone)
            tell(kAddingParents,
                 QStringLiteral("Only one symbol should be selected"),
                 QStringLiteral("The selected symbol should not have any parents"));
        return -1;
    }

    const int n = justAddTo1 ? 1 : int(selected.size());
    auto refuseChildWithParent = [](const TSymbol &child) {
        if (!hasParent(child))
            return false;
        tell(kAddingParents,
             QStringLiteral("This child already has at least one parent."),
             QString(),
             cbCancel,
             tiWarning);
        return true;
    };

    switch (n) {
    case 0:
        tell(kAddingParents,
             QStringLiteral("No symbols selected"),
             QStringLiteral("Please select a symbol."));
        return -1;
    case 1: {
        if (!first || refuseChildWithParent(*first))
            return -1;
        TSymbol *mother = nullptr;
        TSymbol *father = nullptr;
        TRelationship *relationship = nullptr;
        createFamily(sexUnknown, mother, father, mum, dad, relationship, first, noInfoOnParents);
        return 2;
    }
    case 2: {
        TSymbol *child = selected[0];
        TSymbol *parent = selected[1];
        if (parent->row() > child->row())
            std::swap(child, parent);
        if (child->row() == parent->row()) {
            tell(kAddingParents,
                 QStringLiteral("Symbols are from the same generation"),
                 QString(),
                 cbOK,
                 tiError);
            return -1;
        }
        sym = indexOfSymbol(child);
        if (refusedAsOwnAncestor(*this, selected, kAddingParents, {child}, {indexOfSymbol(parent)}))
            return -1;
        TSymbol *mother = parent->sex() == female ? parent : nullptr;
        TSymbol *father = parent->sex() == female ? nullptr : parent;
        TRelationship *relationship = nullptr;
        createFamily(sexUnknown, mother, father, mum, dad, relationship, child, false);
        return 1;
    }
    case 3: {
        // The child is drawn below both others; failing the first two, it is the third.
        auto lowest = [&](int i) {
            const int y = selected[std::size_t(i)]->pY();
            for (int j = 0; j < 3; ++j)
                if (j != i && selected[std::size_t(j)]->pY() >= y)
                    return false;
            return true;
        };
        const int c = lowest(0) ? 0 : lowest(1) ? 1 : 2;
        TSymbol *child = selected[std::size_t(c)];
        std::vector<TSymbol *> parents;
        for (int i = 0; i < 3; ++i)
            if (i != c)
                parents.push_back(selected[std::size_t(i)]);
        TSymbol *mother = parents[0]->sex() == female ? parents[0] : parents[1];
        TSymbol *father = parents[0]->sex() == female ? parents[1] : parents[0];
        inTheirCouplesOrder(*this, mother, father);
        sym = indexOfSymbol(child);
        if (refuseChildWithParent(*child)
            || refusedAsOwnAncestor(*this,
                                    selected,
                                    kAddingParents,
                                    {child},
                                    {indexOfSymbol(mother), indexOfSymbol(father)}))
            return -1;

        TRelationship *relationship = nullptr;
        if (arePartners(mother, father, relationship)) {
            mum = indexOfSymbol(mother);
            dad = indexOfSymbol(father);
            if (relationship->numChildren() == 0)
                noIssueRelationshipList.Delete(indexOfSymbol(relationship->Mum()),
                                               indexOfSymbol(relationship->Dad()));
            relationship->addChild(child);
            relationship->createLines();
            // The child is linked here as on the other paths, so no caller meets a child
            // listed in a partnership without its parents.
            const int formerMum = child->MumID();
            const int formerDad = child->DadID();
            child->setMumID(mum);
            child->setDadID(dad);
            save(*this, *child, setSymInfo{siMum, siDad});
            coTwinsFollow(*this, *child, formerMum, formerDad, relationship);
        } else {
            createFamily(sexUnknown, mother, father, mum, dad, relationship, child, false);
        }
        return 0;
    }
    default:
        tell(kAddingParents, QStringLiteral("Too many symbols selected"));
        return -1;
    }
}

int TPedigree::addParent(int &mum, int &dad, int &sym, eSexes sex)
{
    const std::vector<TSymbol *> selected = selectedSymbolList();
    if (selected.empty()) {
        tell(kAddingParents, QStringLiteral("No symbol selected."));
        return -1;
    }

    if (selected.size() == 1) {
        TSymbol *child = selected.front();
        sym = indexOfSymbol(child);
        const bool hasThatParent = sex == female ? child->MumID() != -1
                                   : sex == male ? child->DadID() != -1
                                                 : hasParent(*child);
        if (hasThatParent) {
            tell(kAddingParents, QStringLiteral("The symbol already has this parent defined."));
            return -1;
        }
        TSymbol *mother = getSymbol(child->MumID());
        TSymbol *father = mother ? nullptr : getSymbol(child->DadID());
        TRelationship *relationship = nullptr;
        createFamily(sex, mother, father, mum, dad, relationship, child, false);
        return 1;
    }

    if (selected.size() == 2) {
        const QString title = QStringLiteral("Adding a parent");
        TSymbol *child = selected[0];
        TSymbol *parent = selected[1];
        if (parent->row() > child->row())
            std::swap(child, parent);
        if (child->row() == parent->row()) {
            tell(title,
                 QStringLiteral("Symbols are from the same generation"),
                 QString(),
                 cbOK,
                 tiError);
            return -1;
        }
        const bool asMother = parent->sex() == female;
        if (parent->sex() != sex) {
            tell(title,
                 QStringLiteral("Parent symbol is of the wrong sex"),
                 QString(),
                 cbOK,
                 tiError);
            return -1;
        }
        if (refusedAsOwnAncestor(*this, selected, title, {child}, {indexOfSymbol(parent)}))
            return -1;
        sym = indexOfSymbol(child);
        TSymbol *mother = asMother ? parent : getSymbol(child->MumID());
        TSymbol *father = asMother ? getSymbol(child->DadID()) : parent;
        TRelationship *relationship = nullptr;
        createFamily(sex, mother, father, mum, dad, relationship, child, false);
        return 0;
    }
    return -1;
}

bool TPedigree::addChild(eSexes indSex,
                         int &sym,
                         int &mum,
                         int &dad,
                         int /*selectedInd*/,
                         int /*partner*/,
                         bool isMiscarriage)
{
    const QString title = QStringLiteral("Editing pedigree");
    const std::vector<TSymbol *> selected = selectedSymbolList();
    if (oneOrTwoRefused(selected.size(),
                        title,
                        QStringLiteral("No symbols selected"),
                        QStringLiteral("Too many symbols selected"),
                        QStringLiteral("A child can only be added to one symbol or to two parents"),
                        QStringLiteral("Please select a symbol first")))
        return false;

    TSymbol *mother = nullptr;
    TSymbol *father = nullptr;
    if (selected.size() == 1) {
        TSymbol *parent = selected.front();
        TRelationship *withPartner = nullptr;
        for (int r = 0; r < numRelationships(); ++r)
            if (isPartnerWithPartner(*getRelationship(r), parent))
                withPartner = getRelationship(r);
        if (withPartner) {
            // The individual is one of the two: the child takes both partners as parents.
            mother = withPartner->Mum();
            father = withPartner->Dad();
        } else {
            (parent->sex() == male ? father : mother) = parent;
            newPartnership(*this, mother, father, nullptr);
        }
    } else {
        mother = selected[0];
        father = selected[1];
        if (mother->sex() == male)
            std::swap(mother, father);
        inTheirCouplesOrder(*this, mother, father);
    }

    TSymbol *child = appendIndividual(*this, indSex);
    if (isMiscarriage)
        child->setIndState(Miscarriage);
    sym = indexOfSymbol(child);
    mum = indexOfSymbol(mother);
    dad = indexOfSymbol(father);
    child->setMumID(mum);
    child->setDadID(dad);
    save(*this, *child);
    addToCouple(*this, child, mum, dad);
    noIssueRelationshipList.Delete(mum, dad);
    return true;
}

int TPedigree::addSibling(eSexes indSex, int &mum, int &dad, int &sym, int &selectedInd)
{
    const QString title = QStringLiteral("Adding sibling");
    const std::vector<TSymbol *> selected = selectedSymbolList();
    const QString choose = QStringLiteral("Choose either one or two parents.");
    if (oneOrTwoRefused(selected.size(),
                        title,
                        QStringLiteral("No symbols selected."),
                        QStringLiteral("Too many symbols selected."),
                        choose,
                        choose))
        return 0;

    if (selected.size() == 2) {
        TSymbol *joined = selected[0];
        TSymbol *joining = selected[1];
        if (!hasParent(*joined))
            std::swap(joined, joining);
        // Without parents on either side there is no sibship to join.
        if (!hasParent(*joined) || hasParent(*joining)
            || refusedAsOwnAncestor(
                *this, selected, title, {joining}, {joined->MumID(), joined->DadID()}))
            return 0;
        mum = joined->MumID();
        dad = joined->DadID();
        const int formerMum = joining->MumID();
        const int formerDad = joining->DadID();
        joining->setMumID(mum);
        joining->setDadID(dad);
        save(*this, *joining, setSymInfo{siMum, siDad});
        addToCouple(*this, joining, mum, dad);
        coTwinsFollow(*this, *joining, formerMum, formerDad);
        sym = indexOfSymbol(joining);
        selectedInd = indexOfSymbol(joined);
        return -1;
    }

    TSymbol *sibling = selected.front();
    selectedInd = indexOfSymbol(sibling);
    bool parentsMade = false;
    if (!hasParent(*sibling)) {
        int child = -1;
        if (addParents(mum, dad, child, false, false, false, false) < 0)
            return 0;
        parentsMade = true;
    } else {
        mum = sibling->MumID();
        dad = sibling->DadID();
    }

    TSymbol *added = appendIndividual(*this, indSex);
    added->setMumID(mum);
    added->setDadID(dad);
    save(*this, *added);
    // Parents made just now have their partnership with the selected individual already.
    addToCouple(*this, added, mum, dad);
    sym = indexOfSymbol(added);
    return parentsMade ? 3 : 1;
}

int TPedigree::addPartner(
    eDirections & /*direction*/, int &sym, int &selectedInd, bool onlyIfNone, bool &givenChildren)
{
    const QString title = QStringLiteral("Adding a partner");
    givenChildren = false;
    const std::vector<TSymbol *> selected = selectedSymbolList();
    if (oneOrTwoRefused(selected.size(),
                        title,
                        QStringLiteral("No symbols selected"),
                        QStringLiteral("Too many symbols selected"),
                        QStringLiteral("Select just one partner."),
                        QStringLiteral("You must select one partner.")))
        return 0;

    TSymbol *a = selected.front();
    selectedInd = indexOfSymbol(a);
    if (onlyIfNone) {
        for (int r = 0; r < numRelationships(); ++r)
            if (isPartnerWithPartner(*getRelationship(r), a))
                return 0;
    }

    if (selected.size() == 1) {
        const eSexes partnerSex = a->sex() == female ? male
                                  : a->sex() == male ? female
                                                     : sexUnknown;
        TSymbol *partner = appendIndividual(*this, partnerSex);
        sym = indexOfSymbol(partner);
        save(*this, *partner);
        givenChildren = shareChildren(*this, selected, a, partner) == TChildrenShared::given;
        if (!givenChildren) {
            const bool partnerIsMum = partner->sex() == female;
            listChildless(
                *this,
                newPartnership(
                    *this, partnerIsMum ? partner : a, partnerIsMum ? a : partner, nullptr));
        }
        return 1;
    }

    TSymbol *b = selected[1];
    sym = indexOfSymbol(b);
    TChildrenShared shared = shareChildren(*this, selected, a, b);
    if (shared == TChildrenShared::kept) {
        shared = shareChildren(*this, selected, b, a);
        if (shared == TChildrenShared::given)
            std::swap(selectedInd, sym);
    }
    if (shared == TChildrenShared::refused)
        return -1;
    givenChildren = shared == TChildrenShared::given;
    if (!givenChildren) {
        const bool swapped = a->sex() == male;
        listChildless(*this, newPartnership(*this, swapped ? b : a, swapped ? a : b, nullptr));
    }
    return 0;
}

bool TPedigree::connectSiblings(int &newSym, int &mum, int &dad, bool &addedToSibship)
{
    newSym = -1;
    addedToSibship = false;
    const std::vector<TSymbol *> selected = selectedSymbolList();
    if (selected.size() != 2)
        return false;
    TSymbol *first = selected[0];
    TSymbol *second = selected[1];
    if (hasParent(*first) && hasParent(*second)) {
        tell(kAddingParents, QStringLiteral("Both symbols have parents"));
        return false;
    }
    // The one without parents takes the other's: it may not stand above the other.
    const TSymbol *joined = hasParent(*first) ? first : second;
    if (refusedAsOwnAncestor(*this,
                             selected,
                             QStringLiteral("Connecting siblings"),
                             {joined == first ? second : first},
                             {joined->MumID(), joined->DadID()}))
        return false;

    if (!hasParent(*first) && !hasParent(*second)) {
        int child = -1;
        if (addParents(mum, dad, child, true, true, true, false) < 0)
            return false;
    } else {
        addedToSibship = true;
    }

    TSymbol *withParents = hasParent(*first) ? first : second;
    TSymbol *linked = withParents == first ? second : first;
    mum = withParents->MumID();
    dad = withParents->DadID();
    const int formerMum = linked->MumID();
    const int formerDad = linked->DadID();
    linked->setMumID(mum);
    linked->setDadID(dad);
    save(*this, *withParents, setSymInfo{siMum, siDad});
    save(*this, *linked, setSymInfo{siMum, siDad});
    addToCouple(*this, linked, mum, dad);
    coTwinsFollow(*this, *linked, formerMum, formerDad);
    newSym = indexOfSymbol(linked);
    return true;
}

bool TPedigree::arePartners(TSymbol *mumSym, TSymbol *dadSym, TRelationship *&relationship) const
{
    for (const std::unique_ptr<TRelationship> &candidate : fRelationships) {
        if ((candidate->Mum() == mumSym && candidate->Dad() == dadSym)
            || (candidate->Mum() == dadSym && candidate->Dad() == mumSym)) {
            relationship = candidate.get();
            return true;
        }
    }
    relationship = nullptr;
    return false;
}

void TPedigree::assignLastName(TSymbol *sym) const
{
    if (!sym || !sym->LastName().isEmpty())
        return;
    const TSymbol *father = getSymbol(sym->DadID());
    QString name = father ? father->LastName() : QString();
    if (name.isEmpty())
        if (const TSymbol *mother = getSymbol(sym->MumID()))
            name = mother->LastName();
    sym->setLastName(name);
}

void TPedigree::AddSymAsSource(TSymbol *sym)
{
    if (!sym)
        return;
    // An individual not stored yet is looked up as informant 0, as its pop-up text does.
    bool stored = false;
    int symbolID = sym->getDBID(PedigreeDB).trimmed().toInt(&stored);
    if (!stored)
        symbolID = 0;
    bool newDetail = false;
    int detailID = -1;
    if (!fDetailsOfSources.addSym(fDBPedigreeID, symbolID, sym->generalID(), newDetail, detailID))
        return;
    TPedigreeSourceDetail *detail = fDetailsOfSources.getSource(detailID);
    if (!detail)
        return;
    // The dialog edits the permission as well as the comment: both are written, or a stored
    // informant's permission would be lost on the next load.
    pedigreeWriter().updatePedigreeSource(
        setPedSourceInfo{psiComment, psiSourceKind}, *this, *detail);
}
