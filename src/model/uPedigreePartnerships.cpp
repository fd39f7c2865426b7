/*
 * Groups twins, edits or removes partnerships, sets up donor and surrogate arrangements, and swaps
 * a couple when a partner's sex changes. The individuals to work on mostly come from the
 * selection, and the changes are made in memory and passed to the pedigree writer. A couple is
 * held twice, as a drawn relationship in fRelationships and as an entry in fFamAttributes, and the
 * two have to be kept in step. Twins refer to each other by symbol index and share a pregnancy
 * number, so whoever leaves a group has to be unlinked from those who stay. Indexes handed back to
 * callers are read before the objects behind them are destroyed.
 */
#include "foundation/uMessageDialog.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"

#include <cstdlib>

namespace {

// The three values that describe membership of a multiple pregnancy; they change together, so each
// twin write passes this whole set.
const setSymInfo kTwinFields{siTwinID, siPregnancyNum, siPregnancyType};

/**
 * Whether everyone not deleted in the individual's multiple pregnancy is one of the two: a
 * hidden member keeps its place in the pregnancy as it keeps its other links.
 */
bool pregnancyOfTheTwoOnly(const TPedigree &pedigree,
                           const TSymbol &member,
                           const TSymbol *a,
                           const TSymbol *b)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (symbol != a && symbol != b && !symbol->isDeleted()
            && symbol->PregnancyNum() == member.PregnancyNum())
            return false;
    }
    return true;
}

/** Whether nobody but the two carries the pregnancy number. */
bool pregnancyNumberFree(const TPedigree &pedigree, int number, const TSymbol *a, const TSymbol *b)
{
    // Deleted individuals count here, unlike in the check above: a number stays taken while even
    // one of them still carries it.
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        if (symbol != a && symbol != b && symbol->PregnancyNum() == number)
            return false;
    }
    return true;
}

void tell(const QString &title, const QString &instruction, const QString &content = QString())
{
    showMessageDialog(title, instruction, content, cbOK, 0, tiInformation);
}

/** The donor step's refusals: an error, answered with Cancel. */
void refuse(const QString &title, const QString &instruction, const QString &content = QString())
{
    showMessageDialog(title, instruction, content, cbCancel, 0, tiError);
}

} // namespace

// ---- twins and multiple pregnancies ----

bool TPedigree::setTwins(ePregnancyType pType)
{
    // The first call starts the walk through the selection and the second continues it, so their
    // order matters. Only the first two selected individuals are used.
    TSymbol *first = firstSelectedSymbol();
    TSymbol *second = first ? nextSelectedSymbol() : nullptr;
    if (!first || !second)
        return false;
    // Both parents have to match, so half siblings are refused. This and the following check run
    // before anything is changed.
    if (first->MumID() != second->MumID() || first->DadID() != second->DadID()) {
        tell(QStringLiteral("Setting twins"),
             QStringLiteral("These two individuals do not have the same Parents."),
             QStringLiteral("Please readjust the pedigree."));
        return false;
    }
    if (pType == Identical_Twin && first->sex() != second->sex()) {
        tell(QStringLiteral("Setting twinships"),
             QStringLiteral("Sexes not the same."),
             QStringLiteral("Identical twins are of the same sex!"));
        return false;
    }

    // Both branches below settle this number, and the closing loop uses it to find everyone who
    // takes the new kind.
    int pregnancy = -1;
    if (pType == Triplets_Etc) {
        // The one already in a multiple pregnancy brings the other in. Neither being in one
        // would pass -1 on and make every single child of the family a triplet.
        TSymbol *member = first->PregnancyNum() != -1 ? first : second;
        // When both are already in a multiple pregnancy, the first selected counts as the member
        // and the second moves over to it.
        TSymbol *joining = member == first ? second : first;
        if (member->PregnancyNum() == -1) {
            tell(QStringLiteral("Extending pregnancy"),
                 QStringLiteral("Neither individual is part of a multiple pregnancy."),
                 QStringLiteral("Make two of them twins first, then add the others."));
            return false;
        }
        // One coming from another multiple pregnancy leaves it first: nobody stays there
        // twinned with it.
        if (joining->PregnancyNum() != -1 && joining->PregnancyNum() != member->PregnancyNum())
            leaveMultiplePregnancy(indexOfSymbol(joining));
        // The newcomer copies the member's twin link instead of being linked back to. With twins 4
        // and 5, where 4 points to 5, individual 7 joining through 4 also points to 5, and the
        // pair keep pointing to each other.
        joining->setPregnancyNum(member->PregnancyNum());
        joining->setTwinID(member->TwinID());
        pregnancy = member->PregnancyNum();
    } else {
        // Either one in a multiple pregnancy with others leaves it first, so that none of them
        // stays twinned with it or is drawn into the new pair.
        for (TSymbol *twin : {first, second})
            if (twin->PregnancyNum() != -1 && !pregnancyOfTheTwoOnly(*this, *twin, first, second))
                leaveMultiplePregnancy(indexOfSymbol(twin));
        // A pair is linked both ways by index. This has to follow the leaving above, which resets
        // the twin link of whoever leaves to -1.
        first->setTwinID(indexOfSymbol(second));
        second->setTwinID(indexOfSymbol(first));
        first->setPregnancyType(pType);
        second->setPregnancyType(pType);
        // The first one's index numbers the pair, unless others still carry it (members of
        // a pregnancy it left): then a number nobody carries.
        pregnancy = second->TwinID();
        if (!pregnancyNumberFree(*this, pregnancy, first, second))
            pregnancy = first->TwinID();
        // With the first at index 4 and the second at 7, the number is 4 if free, otherwise 7,
        // otherwise the lowest free one counted from 0. The search ends because the individuals
        // can occupy only a limited set of numbers.
        for (int n = 0; !pregnancyNumberFree(*this, pregnancy, first, second); ++n)
            pregnancy = n;
        first->setPregnancyNum(pregnancy);
        second->setPregnancyNum(pregnancy);
    }

    // Hidden members take the kind too: they are still members.
    IPedigreeWriter &writer = pedigreeWriter();
    // This loop does the saving for the selected two as well as for members who were there before.
    // When a third individual joins a pair, it also turns the two earlier twins into Triplets_Etc.
    for (int i = 0; i < numSymbols(); ++i) {
        TSymbol *symbol = fSymbols[std::size_t(i)].get();
        if (symbol->isDeleted() || symbol->PregnancyNum() != pregnancy)
            continue;
        symbol->setPregnancyType(pType);
        writer.saveIndividual(kTwinFields, *symbol, i, *this, nullptr);
    }
    clearRelationships();
    return true;
}

// True only for exactly two selected individuals with the same mother and the same father; one
// shared parent is not enough.
bool TPedigree::twoSibsSelected()
{
    if (numSymbolsSelected() != 2)
        return false;
    const TSymbol *first = firstSelectedSymbol();
    const TSymbol *second = first ? nextSelectedSymbol() : nullptr;
    // The second is null whenever the first is, so testing it alone guards both dereferences.
    return second && first->DadID() == second->DadID() && first->MumID() == second->MumID();
}

// Takes only the first selected individual out of its multiple pregnancy; for one who is in none,
// nothing is changed or written.
void TPedigree::breakMultiplePregnancy()
{
    TSymbol *leaving = firstSelectedSymbol();
    if (!leaving || leaving->PregnancyNum() == -1)
        return;
    leaveMultiplePregnancy(indexOfSymbol(leaving));
    clearRelationships();
}

// Takes one individual out of its multiple pregnancy, then repairs the kind and twin links of
// those who stay and saves everyone affected. It leaves clearRelationships to its callers, which
// run it once their own changes are finished.
void TPedigree::leaveMultiplePregnancy(int leavingIndex)
{
    TSymbol *leaving = getSymbol(leavingIndex);
    if (!leaving || leaving->PregnancyNum() == -1)
        return;
    // The number is read and the members are collected before the one leaving is reset to -1;
    // afterwards the group could no longer be found through it.
    const int pregnancy = leaving->PregnancyNum();
    // A hidden member counts: left out, it would stay twinned with the one leaving.
    std::vector<int> members;
    for (int i = 0; i < numSymbols(); ++i) {
        const TSymbol &symbol = *fSymbols[std::size_t(i)];
        // The one leaving is listed even when deleted, so that the count below always includes it.
        if ((i == leavingIndex || !symbol.isDeleted()) && symbol.PregnancyNum() == pregnancy)
            members.push_back(i);
    }
    const auto k = members.size();

    IPedigreeWriter &writer = pedigreeWriter();
    leaving->setPregnancyNum(-1);
    leaving->setPregnancyType(Singleton);
    leaving->setTwinID(-1);
    writer.saveIndividual(kTwinFields, *leaving, leavingIndex, *this, nullptr);

    // The count k still includes the one leaving. Of two, one stays and becomes a Singleton; of
    // three, two stay as twins of unknown type; of four or more, the rest remain Triplets_Etc.
    // With k at 1 the value goes unused, because the loop skips the only member.
    const ePregnancyType rest = k == 2 ? Singleton : k == 3 ? Twin_Type_Unknown : Triplets_Etc;
    for (const int i : members) {
        if (i == leavingIndex)
            continue;
        TSymbol &member = *fSymbols[std::size_t(i)];
        member.setPregnancyType(rest);
        // A single one left behind is in no multiple pregnancy any more, so its number and twin
        // link are cleared along with the kind.
        if (k == 2) {
            member.setPregnancyNum(-1);
            member.setTwinID(-1);
        } else if (member.TwinID() == leavingIndex) {
            // A member twinned with the one leaving is twinned with another that stays.
            for (const int other : members)
                if (other != leavingIndex && other != i) {
                    // With members 4, 5 and 7 and 5 leaving, 4 is relinked from 5 to 7, the first
                    // in the list that is neither itself nor the one leaving. At least three
                    // members are listed here, so another one can be found.
                    member.setTwinID(other);
                    break;
                }
        }
        writer.saveIndividual(kTwinFields, member, i, *this, nullptr);
    }
}

// ---- editing and removing a partnership ----

TRelationship *TPedigree::firstPartnershipOf(const TSymbol *sym) const
{
    if (!sym)
        return nullptr;
    // For an individual with several partners, the order of fRelationships decides which
    // partnership is returned. The list keeps ownership, so the pointer is good only until that
    // relationship is erased.
    for (const std::unique_ptr<TRelationship> &relationship : fRelationships)
        if (relationship->Mum() == sym || relationship->Dad() == sym)
            return relationship.get();
    return nullptr;
}

// Edits the first partnership of the first selected individual. The outputs are reset first, so
// without a partnership the caller gets -1 for both partners and aborting false; with one, the
// partners' indexes are filled in even if the edit is cancelled.
void TPedigree::editCurrentMarriage(bool &aborting, int &mum, int &dad, Qt::KeyboardModifiers shift)
{
    aborting = false;
    mum = -1;
    dad = -1;
    if (TRelationship *relationship = firstPartnershipOf(firstSelectedSymbol()))
        editPartnership(*relationship, shift, true, aborting, mum, dad);
}

// Removes the first partnership of the first selected individual. A true aborting means that it is
// gone; mum and dad are written only in that case and otherwise keep what the caller had in them.
void TPedigree::removeCurrentMarriage(bool &aborting, int &mum, int &dad)
{
    aborting = false;
    TRelationship *relationship = firstPartnershipOf(firstSelectedSymbol());
    if (!relationship)
        return;
    // Read now because a successful removal destroys the relationship.
    const int mumIndex = indexOfSymbol(relationship->Mum());
    const int dadIndex = indexOfSymbol(relationship->Dad());
    if (!removePartnership(*relationship))
        return;
    mum = mumIndex;
    dad = dadIndex;
    aborting = true;
}

// Lets the user edit a partnership through its attribute entry, then stores the result or, on
// mrAbort, removes the partnership. It never sets aborting to false, so the caller has to do that
// first. Without passPartners, mum and dad are written only after a removal.
void TPedigree::editPartnership(TRelationship &relationship,
                                Qt::KeyboardModifiers shift,
                                bool passPartners,
                                bool &aborting,
                                int &mum,
                                int &dad)
{
    const int mumIndex = indexOfSymbol(relationship.Mum());
    const int dadIndex = indexOfSymbol(relationship.Dad());
    if (passPartners) {
        mum = mumIndex;
        dad = dadIndex;
    }
    TFamAttributes *entry = fFamAttributes.locate(relationship.Mum(), relationship.Dad());
    if (!entry) {
        // A couple without an entry gets one of its own values: defaults would drop its row
        // id, and the next write would store the partnership a second time.
        entry = fFamAttributes.add(relationship.Mum(),
                                   relationship.Dad(),
                                   relationship.Consanguineous(),
                                   relationship.Noissue(),
                                   relationship.isInformal(),
                                   relationship.partnershipType(),
                                   relationship.name(),
                                   relationship.Comments(),
                                   relationship.NoIssueReason(),
                                   relationship.descentMove(),
                                   relationship.sibLineMove(),
                                   relationship.lineType(),
                                   relationship.PedigreeDBID(),
                                   relationship.PRSChildID(),
                                   relationship.LineColour(),
                                   relationship.isPossibleRelationship());
        // Kinship is not among the arguments of add, so it is carried over separately.
        entry->setKinship(relationship.kinshipCoefficient());
    }

    setRelInfo changed;
    int result = mrCancel;
    // This is an exact comparison: Ctrl held together with another modifier opens the editor as
    // usual.
    if (shift == Qt::ControlModifier) {
        // Ctrl alone puts the line back in the default position without asking.
        entry->setLineType(rlDefault);
        changed = setRelInfo{riRelType};
        result = mrOk;
    } else {
        result = partnershipEditor().editPartnership(*entry, changed);
    }

    if (result == mrOk) {
        // The relationship takes over the edited values before the save, because the writer is
        // given the relationship and not the entry.
        relationship.setAttributes(entry);
        pedigreeWriter().saveRelationship(changed, relationship, *this, nullptr);
        // A partnership written as new has its row now; the next layout takes the id from here.
        entry->setRelDBID(relationship.PedigreeDBID());
        // The family's consanguinity mark is touched only when that field was among the changes,
        // so other edits leave it alone.
        if (changed.contains(riConsanguineous))
            markFamilyConsanguinity(entry->consanguineous());
    } else if (result == mrAbort) {
        // After a successful removal the relationship reference no longer refers to a living
        // object, so only the indexes taken at the start are used from here on.
        if (!removePartnership(relationship))
            return;
        mum = mumIndex;
        dad = dadIndex;
        aborting = true;
    }
}

// Removes a childless partnership from storage, the selection, the no-issue list, the attribute
// entries and finally the drawn relationships. It returns false with nothing changed if there are
// children. After true, the caller's reference is dangling and must not be used.
bool TPedigree::removePartnership(TRelationship &relationship)
{
    // Removing the row clears the children's parents: the form's Delete is refused for a
    // partnership with children as the menu's removal is.
    if (relationship.numChildren() > 0) {
        showMessageDialog(QStringLiteral("Removing marriage"),
                          QStringLiteral("This relationship has children.\nIt cannot be removed."),
                          QString(),
                          cbCancel,
                          0,
                          tiError);
        return false;
    }
    TSymbol *mum = relationship.Mum();
    TSymbol *dad = relationship.Dad();
    // The writer goes first, while the relationship is still in the list and the couple still has
    // its attribute entry.
    pedigreeWriter().removeRelationship(*this, relationship);
    // The selection may hold the partnership's lines, which go with it.
    clearSelections();
    fLineSelected = false;
    fSelectedLine = nullptr;
    fRelationshipSelected = -1;
    noIssueRelationshipList.Delete(indexOfSymbol(mum), indexOfSymbol(dad));
    fFamAttributes.Delete(mum, dad);
    // The relationship is found by address, as the list owns it. Erasing destroys it, so this
    // comes after everything that reads it, and the loop has to stop because the erase invalidates
    // the iterator.
    for (auto it = fRelationships.begin(); it != fRelationships.end(); ++it)
        if (it->get() == &relationship) {
            fRelationships.erase(it);
            break;
        }
    return true;
}

// ---- donors and surrogates ----

int TPedigree::addArrangementMember(std::unique_ptr<TSymbol> symbol)
{
    // The count before adding serves as the newcomer's index, which relies on addSymbol appending
    // at the end. The symbol is moved into the pedigree, so callers that need it afterwards fetch
    // it by this index.
    const int index = numSymbols();
    TSymbol *added = addSymbol(std::move(symbol));
    pedigreeWriter().saveIndividual(setSymInfo{}, *added, index, *this, nullptr);
    return index;
}

// Builds a donor or surrogate arrangement from one or two selected individuals in three steps:
// work out the roles, add or relink individuals for the kind, then record the attribute entry. ids
// receives the selected adult, idp the donor or surrogate and idc the child; the two flags tell
// whether idp and idc are newly made. When it returns false, the indexes are all -1 and both flags
// are false.
bool TPedigree::addPRS(
    eSurrogateOrDonor kind, bool &addedPartner, bool &addedChild, int &ids, int &idp, int &idc)
{
    addedPartner = false;
    addedChild = false;
    ids = -1;
    idp = -1;
    idc = -1;
    if (kind == sdNone)
        return false;
    const int selected = numSymbolsSelected();
    // Three or four selected leave who is the couple and who the child open: the routines
    // ask for one or two.
    if (selected < 1 || selected > 2)
        return false;

    // The roles first: W the woman, M her partner, C a child well below the adult.
    TSymbol *first = firstSelectedSymbol();
    TSymbol *second = selected == 2 ? nextSelectedSymbol() : nullptr;
    if (!first || (selected == 2 && !second))
        return false;
    // With one woman selected, w is set and m is null; with one man it is the other way round. Two
    // of the same sex still fill both roles here, and the sex checks further down turn them away.
    TSymbol *w = first->sex() == female ? first : second;
    TSymbol *m = w == first ? second : first;
    TSymbol *c = nullptr;
    // A larger row number is lower in the drawing. Rows 1 and 5 differ by 4, so the one in row 5
    // is the child; rows 1 and 4 differ by 3 and are treated as a couple.
    if (second && std::abs(first->row() - second->row()) > 3) {
        c = first->row() > second->row() ? first : second;
        TSymbol *adult = c == first ? second : first;
        // The adult goes into w whatever its sex, leaving each kind's own check to refuse a wrong
        // one. Only the surrogate ovum donor looks for a man, so only there is m filled too.
        w = adult;
        m = kind == sdSurrogateOvumDonor ? adult : nullptr;
    }

    const auto newDonor = [](eSexes sex, eSurrogateOrDonor donorKind) {
        auto donor = std::make_unique<TSymbol>();
        donor->setSex(sex);
        donor->setIndState(Alive);
        donor->setSurrogateOrDonor(donorKind);
        return donor;
    };
    // Parents are stored as indexes, so both have to be in the pedigree before a pregnancy is
    // built from them.
    const auto newPregnancy = [this](const TSymbol *mother, const TSymbol *father) {
        auto pregnancy = std::make_unique<TSymbol>();
        pregnancy->setSex(sexUnknown);
        pregnancy->setIndState(Pregnancy);
        pregnancy->setMumID(indexOfSymbol(mother));
        pregnancy->setDadID(indexOfSymbol(father));
        return pregnancy;
    };
    IPedigreeWriter &writer = pedigreeWriter();

    // Every check of a kind comes before the first individual is made.
    if (selected == 1 && (kind == sdSpermDonor || kind == sdSurrogateOvumDonor)) {
        // One woman gets a sperm donor, one man a surrogate ovum donor, and a pregnancy by them.
        const bool sperm = kind == sdSpermDonor;
        if (first->sex() != (sperm ? female : male)) {
            refuse(sperm ? QStringLiteral("Adding sperm donor")
                         : QStringLiteral("Adding surrogate ovum donor"),
                   sperm ? QStringLiteral("Sex of symbol must be female!")
                         : QStringLiteral("Sex of symbol must be male!"));
            return false;
        }
        ids = indexOfSymbol(first);
        // The donor is added before the pregnancy is built, which needs the donor's index as a
        // parent.
        idp = addArrangementMember(newDonor(sperm ? male : female, kind));
        const TSymbol *donor = getSymbol(idp);
        // The arguments are mother, then father: a selected woman is the mother with the sperm
        // donor as father, while for a selected man the donor is the mother.
        idc = addArrangementMember(sperm ? newPregnancy(first, donor) : newPregnancy(donor, first));
        addedPartner = addedChild = true;
    } else {
        switch (kind) {
        case sdSpermDonor: {
            const QString title = QStringLiteral("Adding sperm donor");
            if (!w || w->sex() != female) {
                refuse(title, QStringLiteral("Parent must be female!"));
                return false;
            }
            // With a child selected, no pregnancy is made: the child is given the woman and the
            // new donor as parents, and addedChild stays false.
            if (c) {
                ids = indexOfSymbol(w);
                idp = addArrangementMember(newDonor(male, sdSpermDonor));
                idc = indexOfSymbol(c);
                c->setMumID(ids);
                c->setDadID(idp);
                writer.saveIndividual(setSymInfo{siMum, siDad}, *c, idc, *this, nullptr);
                addedPartner = true;
                break;
            }
            if (!m || m->sex() != male) {
                refuse(title, QStringLiteral("One must be male and the other female!"));
                return false;
            }
            // Without a child, the selected man himself becomes the donor and only the pregnancy
            // is new, so addedPartner stays false.
            ids = indexOfSymbol(w);
            idp = indexOfSymbol(m);
            idc = addArrangementMember(newPregnancy(w, m));
            m->setSurrogateOrDonor(sdSpermDonor);
            writer.saveIndividual(setSymInfo{siSurrogateOrDonor}, *m, idp, *this, nullptr);
            addedChild = true;
            break;
        }
        case sdOvumDonor:
        case sdSurrogate: {
            if (selected == 1) {
                refuse(QStringLiteral("Adding surrogate or ovum donor"),
                       QStringLiteral("At the least the couple must be selected,\nor all three "
                                      "adult parties must be selected!"));
                return false;
            }
            const QString title = kind == sdOvumDonor ? QStringLiteral("Adding ovum donor")
                                                      : QStringLiteral("Adding surrogate");
            // A child role also fails here: two individuals more than three rows apart are not
            // taken as a couple.
            if (c || !w || !m || w->sex() != female || m->sex() != male) {
                refuse(title, QStringLiteral("Parents must be a couple!"));
                return false;
            }
            TFamAttributes *couple = fFamAttributes.locate(w, m);
            if (!couple) {
                refuse(title, QStringLiteral("Couple must be partners!"));
                return false;
            }
            ids = indexOfSymbol(w);
            // Only a surrogate changes the couple's own type, in both the entry and the drawn
            // relationship, so that the two agree; an ovum donor leaves the couple as it is.
            if (kind == sdSurrogate) {
                couple->setFamType(ptHasSurrogate);
                for (const std::unique_ptr<TRelationship> &relationship : fRelationships)
                    if (relationship->Mum() == w && relationship->Dad() == m) {
                        relationship->setPartnershipType(ptHasSurrogate);
                        writer.saveRelationship(
                            setRelInfo{riMarriageType}, *relationship, *this, nullptr);
                    }
            }
            // The pregnancy belongs to the couple, not to the newcomer, who is tied to it only
            // through the child index in the entry recorded below.
            idp = addArrangementMember(newDonor(female, kind));
            idc = addArrangementMember(newPregnancy(w, m));
            addedPartner = addedChild = true;
            break;
        }
        case sdSurrogateOvumDonor: {
            const QString title = QStringLiteral("Adding surrogate ovum donor");
            if (!m || m->sex() != male) {
                refuse(title, QStringLiteral("Parent must be male!"));
                return false;
            }
            // The donor carries the child of the man: without a child below him there is
            // nobody to give her as mother.
            if (!c) {
                refuse(title,
                       QStringLiteral("Select the father and the child!"),
                       QStringLiteral("The child stands at least four rows below the father."));
                return false;
            }
            ids = indexOfSymbol(m);
            idp = addArrangementMember(newDonor(female, sdSurrogateOvumDonor));
            idc = indexOfSymbol(c);
            // Both parents are replaced: the new donor becomes the mother and the selected man the
            // father.
            c->setMumID(idp);
            c->setDadID(ids);
            writer.saveIndividual(setSymInfo{siMum, siDad}, *c, idc, *this, nullptr);
            addedPartner = true;
            break;
        }
        default:
            return false;
        }
    }

    // The entry that records the arrangement; a couple that has one keeps it.
    TSymbol *adult = getSymbol(ids);
    TSymbol *donor = getSymbol(idp);
    switch (kind) {
    case sdSpermDonor:
        // The woman takes the mother's place and the donor the father's. The first -1 stands for
        // no row id yet, the second for no separately linked child, since the child already names
        // both as parents.
        fFamAttributes.add(adult,
                           donor,
                           false,
                           false,
                           false,
                           ptSpermDonor,
                           {},
                           {},
                           {},
                           0,
                           0,
                           rlDefault,
                           -1,
                           -1,
                           0,
                           false);
        break;
    case sdOvumDonor:
    case sdSurrogate:
        // The donor or surrogate is entered without a partner. The child index idc links her to
        // the pregnancy, whose parents are the couple.
        fFamAttributes.add(donor,
                           nullptr,
                           false,
                           false,
                           false,
                           kind == sdOvumDonor ? ptOvumDonor : ptSurrogate,
                           {},
                           {},
                           {},
                           0,
                           0,
                           rlDefault,
                           -1,
                           idc,
                           0,
                           false);
        break;
    case sdSurrogateOvumDonor:
        // The roles are reversed from the sperm donor's entry: here the donor is the mother and
        // the selected adult the father.
        fFamAttributes.add(donor,
                           adult,
                           false,
                           false,
                           false,
                           ptSurrogateOvumDonor,
                           {},
                           {},
                           {},
                           0,
                           0,
                           rlDefault,
                           -1,
                           -1,
                           0,
                           false);
        break;
    default:
        break;
    }
    return true;
}

// Nothing is removed here: idr receives the index of the first drawn relationship of an individual
// who is a partner in a donor or surrogate entry, or -1 if there is none.
void TPedigree::removeFromPRS(int ID, int &idr)
{
    idr = -1;
    const TSymbol *symbol = getSymbol(ID);
    if (!symbol)
        return;
    for (int i = 0; i < fFamAttributes.number(); ++i) {
        const TFamAttributes *entry = fFamAttributes.getAttributes(i);
        if (!entry || !entry->isPartner(symbol))
            continue;
        // This range test depends on the enum order: a partnership type placed between
        // ptSpermDonor and ptHasSurrogate would count as an arrangement.
        if (entry->famType() < ptSpermDonor || entry->famType() > ptHasSurrogate)
            continue;
        for (int r = 0; r < numRelationships(); ++r)
            if (fRelationships[std::size_t(r)]->Mum() == symbol
                || fRelationships[std::size_t(r)]->Dad() == symbol) {
                idr = r;
                return;
            }
        return;
    }
}

// Swaps the partners after an individual's sex has changed. The new sex must already be set on the
// symbol, since it is read from there; if the attributes decline the change, the drawn couple is
// left alone and false is returned.
bool TPedigree::partnersFollowSex(TSymbol &sym)
{
    if (!famAttributes().changeSymbolSex(&sym, sym.sex()))
        return false;
    // The drawn couple follows its attributes: the first partnership the individual is in.
    for (int r = 0; r < numRelationships(); ++r) {
        TRelationship *relationship = getRelationship(r);
        if (relationship->Mum() != &sym && relationship->Dad() != &sym)
            continue;
        TSymbol *formerMum = relationship->Mum();
        relationship->setMum(relationship->Dad());
        relationship->setDad(formerMum);
        // Taken after the swap, so that the children follow it. With mother 3 and father 8 before,
        // each child's MumID becomes 8 and its DadID 3; without this the children would still name
        // the former roles.
        const int mum = indexOfSymbol(relationship->Mum());
        const int dad = indexOfSymbol(relationship->Dad());
        for (int c = 0; c < relationship->numChildren(); ++c) {
            TSymbol *child = relationship->getChild(c);
            child->setMumID(mum);
            child->setDadID(dad);
            pedigreeWriter().saveIndDetail(setSymInfo{siMum, siDad}, *child, *this);
        }
        pedigreeWriter().saveRelationship(setRelInfo{}, *relationship, *this, nullptr);
        break;
    }
    return true;
}
