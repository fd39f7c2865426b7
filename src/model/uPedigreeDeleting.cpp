#include "model/uPedigree.h"

#include "foundation/uAnsi.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uScopedInstance.h"
#include "model/uPedigreeBuilding.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"
#include "model/uRelationships.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

/** Donor and adoption arrangements: the couple is dropped, not made childless. */
bool isDonorOrAdoption(ePartnershipTypes kind)
{
    return kind >= ptSpermDonor && kind <= ptPlannedAdoption;
}

/**
 * A partnership standing for the entry's stored row alone: it lists no children, so removing
 * it clears no one's parents.
 */
std::unique_ptr<TRelationship> standInFor(const TFamAttributes &entry)
{
    auto standIn = std::make_unique<TRelationship>();
    standIn->setMum(entry.Mum());
    standIn->setDad(entry.Dad());
    standIn->setPedigreeDBID(entry.relDBID());
    return standIn;
}

/**
 * The entries of the partnerships the deleted individual was in go with it: their rows stay,
 * unread while it is deleted, for Undo to bring back. The line of parents nothing is known
 * about counts everyone and stays.
 */
void dropPartnershipEntriesOf(TFamAttributesList &attributes, const TSymbol *deleted)
{
    std::vector<std::pair<const TSymbol *, const TSymbol *>> couples;
    for (int k = 0; k < attributes.number(); ++k) {
        const TFamAttributes &entry = *attributes.getAttributes(k);
        if ((entry.Mum() == deleted || entry.Dad() == deleted)
            && entry.lineType() != rlNoInfoOnParents)
            couples.emplace_back(entry.Mum(), entry.Dad());
    }
    for (const auto &[mum, dad] : couples)
        attributes.Delete(mum, dad);
}

/**
 * Two whose sexes do not tell the mother are read back in their row's order once no child
 * names them: the row of the partnership takes the order the family holds them in.
 */
void storeOrderOnceChildless(TPedigree &pedigree, TRelationship &row)
{
    const TSymbol *mum = row.Mum();
    const TSymbol *dad = row.Dad();
    if (mum && dad && !sexesMakeMother(mum->sex(), dad->sex())
        && !sexesMakeMother(dad->sex(), mum->sex()))
        pedigreeWriter().saveCoupleOrder(pedigree, row);
}

/** Day, month and year of a date as the host reads them; empty parts where it has none. */
std::array<QString, 3> dateParts(const TRezuzDate &date)
{
    if (date.isNull())
        return {};
    const QDate d = date.toQDate();
    if (!d.isValid())
        return {};
    // The year is sent whenever the date has one: an uncertain year is still the best known.
    const TDateCertainties certainty = date.certainty();
    return {certainty.contains(dcNoDay) ? QString() : QString::number(d.day()),
            certainty.contains(dcNoMonth) ? QString() : QString::number(d.month()),
            QString::number(d.year())};
}

QString sexLetter(eSexes sex)
{
    switch (sex) {
    case male:
        return QStringLiteral("M");
    case female:
        return QStringLiteral("F");
    case sexUnknown:
    case sexAmbiguous:
        break;
    }
    // The host knows three letters; an individual of ambiguous sex is not known as either.
    return QStringLiteral("U");
}

/** Changes each selected individual and writes the fields; a failed write ends it quietly. */
void changeSelectedAndSave(TPedigree &pedigree,
                           setSymInfo fields,
                           const std::function<void(TSymbol &)> &change)
{
    try {
        for (int k = 0; k < pedigree.numSelectedObjects(); ++k)
            if (auto *sym = dynamic_cast<TSymbol *>(pedigree.getSelection(k))) {
                change(*sym);
                pedigreeWriter().saveIndividual(
                    fields, *sym, pedigree.indexOfSymbol(sym), pedigree, nullptr);
            }
    } catch (const std::exception &) {
    }
}

} // namespace

// ---- deleting ----

std::vector<int> TPedigree::DeleteSelectedSymbols()
{
    std::vector<int> selected;
    for (TSymbol *sym : selectedSymbolList())
        selected.push_back(indexOfSymbol(sym));
    std::vector<int> deleted = DeleteSymbols(selected);
    // Left selected, the deleted would be taken by a following BreakLinks, which would then
    // remove their donor partnerships and with them the parents of the other children.
    clearSelections();
    return deleted;
}

std::vector<int> TPedigree::DeleteSymbols(std::span<const int> indexes)
{
    const TDeletionRestorePoint before = deletionRestorePoint();
    std::vector<int> deleted;
    try {
        for (const int i : indexes) {
            TSymbol *sym = getSymbol(i);
            if (!sym || sym->isDeleted())
                continue;
            deleteSymbolAndLinks(i);
            deleted.push_back(i);
            dropChildlessPartnershipsOf(i);
            dropPartnershipEntriesOf(fFamAttributes, sym);
        }
        ++fNextDeletionNum;
        pedigreeWriter().refreshPedigreeData(*this,
                                             setPedInfo{piDeletionNum},
                                             QStringList{QString::number(fNextDeletionNum)});
    } catch (...) {
        // Half a deletion in memory would not match the rows the edit's rollback leaves.
        restoreDeletion(before);
        throw;
    }
    return deleted;
}

TPedigree::TDeletionRestorePoint TPedigree::deletionRestorePoint() const
{
    TDeletionRestorePoint point;
    point.fIndividuals.reserve(fSymbols.size());
    for (const std::unique_ptr<TSymbol> &sym : fSymbols)
        point.fIndividuals.push_back({sym->MumID(),
                                      sym->DadID(),
                                      sym->col(),
                                      sym->row(),
                                      sym->DeleteSymbol(),
                                      sym->visible(),
                                      sym->probandStatus(),
                                      sym->PregnancyNum(),
                                      sym->PregnancyType(),
                                      sym->TwinID()});
    for (int k = 0; k < fFamAttributes.number(); ++k)
        point.fAttributes.push_back(*fFamAttributes.getAttributes(k));
    for (int k = 0; k < noIssueRelationshipList.getNumInList(); ++k)
        point.fChildless.push_back(*noIssueRelationshipList.getRelationship(k));
    for (const std::unique_ptr<TProband> &record : fProbands)
        point.fProbands.push_back(
            {record->Status(), record->Pos(), record->symbol(), record->symID()});
    point.fNextDeletionNum = fNextDeletionNum;
    return point;
}

void TPedigree::restoreDeletion(const TDeletionRestorePoint &point)
{
    const std::size_t n = std::min(point.fIndividuals.size(), fSymbols.size());
    for (std::size_t i = 0; i < n; ++i) {
        const TDeletionRestorePoint::TIndividual &was = point.fIndividuals[i];
        TSymbol &sym = *fSymbols[i];
        sym.setMumID(was.mum);
        sym.setDadID(was.dad);
        // The setters place the symbol on screen too: one that stayed keeps its place as it is.
        if (sym.col() != was.col)
            sym.setCol(was.col);
        if (sym.row() != was.row)
            sym.setRow(was.row);
        sym.setDeleteSymbol(was.deletionNum);
        sym.setVisible(was.visible);
        sym.setProbandStatus(was.proband);
        sym.setPregnancyNum(was.pregnancyNum);
        sym.setPregnancyType(was.pregnancyType);
        sym.setTwinID(was.twinID);
    }
    clearRelationships();
    fFamAttributes.clear();
    for (const TFamAttributes &entry : point.fAttributes)
        fFamAttributes.add(std::make_unique<TFamAttributes>(entry));
    noIssueRelationshipList.clear();
    for (const TNoIssueRelationship &couple : point.fChildless)
        noIssueRelationshipList.Add(
            couple.partner1(), couple.partner2(), couple.fRelationshipType);
    fProbands.clear();
    for (const TDeletionRestorePoint::TProbandRecord &was : point.fProbands) {
        auto record = std::make_unique<TProband>();
        record->setStatus(was.status);
        record->setPos(was.pos);
        record->setSymbol(was.symbol);
        record->setSymID(was.symID);
        fProbands.push_back(std::move(record));
    }
    fNextDeletionNum = point.fNextDeletionNum;
}

void TPedigree::deleteSymbolAndLinks(int i)
{
    TSymbol *sym = getSymbol(i);
    // A member of a multiple pregnancy leaves it first, so the others are no longer its twins.
    if (sym->PregnancyType() != Singleton)
        leaveMultiplePregnancy(i);
    sym->setDeleteSymbol(fNextDeletionNum);
    sym->setProbandStatus(noProband);
    checkProbandStatus(sym);
    IPedigreeWriter &writer = pedigreeWriter();
    writer.saveIndividual(setSymInfo{siDelete, siProbandStatus}, *sym, i, *this, nullptr);

    const int m = sym->MumID();
    const int d = sym->DadID();
    if (m != -1 || d != -1) {
        for (std::size_t j = 0; j < fSymbols.size(); ++j) {
            TSymbol &other = *fSymbols[j];
            if (!other.visible())
                continue;
            if (other.MumID() == i) {
                other.setMumID(-1);
                writer.saveIndividual(setSymInfo{siMum}, other, int(j), *this, nullptr);
            }
            if (other.DadID() == i) {
                other.setDadID(-1);
                writer.saveIndividual(setSymInfo{siDad}, other, int(j), *this, nullptr);
            }
        }
        const bool siblingLeft = std::any_of(fSymbols.begin(), fSymbols.end(), [&](const auto &s) {
            return s->visible() && s->MumID() == m && s->DadID() == d;
        });
        if (!siblingLeft)
            lastChildDeleted(*sym, m, d);
    }

    // Hidden and deleted individuals keep no link to it either.
    for (std::size_t j = 0; j < fSymbols.size(); ++j) {
        TSymbol &other = *fSymbols[j];
        if (other.DadID() == i) {
            other.setDadID(-1);
            writer.saveIndividual(setSymInfo{siDad}, other, int(j), *this, nullptr);
        } else if (other.MumID() == i) {
            other.setMumID(-1);
            writer.saveIndividual(setSymInfo{siMum}, other, int(j), *this, nullptr);
        }
    }
}

void TPedigree::lastChildDeleted(TSymbol &child, int m, int d)
{
    TSymbol *mum = getSymbol(m);
    TSymbol *dad = getSymbol(d);
    TFamAttributes *entry = fFamAttributes.locateWithCreate(mum, dad);
    const int idx = partnershipOfAttributes(*entry);
    if (isDonorOrAdoption(entry->famType())) {
        fFamAttributes.Delete(mum, dad);
        if (idx >= 0)
            fRelationships.erase(fRelationships.begin() + idx);
        return;
    }
    entry->setNoissue(true);
    noIssueRelationshipList.Add(m, d, ptNormal);
    if (idx >= 0) {
        // The partnership still lists the deleted child, and a partnership with children is
        // never without issue: the child goes first, or False would be written.
        TRelationship &relationship = *fRelationships[std::size_t(idx)];
        relationship.removeChild(&child);
        relationship.setNoissue(true);
        pedigreeWriter().saveRelationship(setRelInfo{riNoIssue}, relationship, *this, nullptr);
        if (entry->relDBID() == -1)
            entry->setRelDBID(relationship.PedigreeDBID());
        storeOrderOnceChildless(*this, relationship);
    } else if (entry->relDBID() != -1) {
        // The partnerships were cleared for the layout: the stored row is written all the same.
        const std::unique_ptr<TRelationship> standIn = standInFor(*entry);
        standIn->setNoissue(true);
        pedigreeWriter().saveRelationship(setRelInfo{riNoIssue}, *standIn, *this, nullptr);
        storeOrderOnceChildless(*this, *standIn);
    }
}

void TPedigree::dropChildlessPartnershipsOf(int i)
{
    std::vector<std::pair<int, int>> couples;
    for (int k = 0; k < noIssueRelationshipList.getNumInList(); ++k) {
        const TNoIssueRelationship *couple = noIssueRelationshipList.getRelationship(k);
        if (couple->partner1() == i || couple->partner2() == i)
            couples.emplace_back(couple->partner1(), couple->partner2());
    }
    for (const auto &[p1, p2] : couples) {
        noIssueRelationshipList.Delete(p1, p2);
        TSymbol *mum = getSymbol(p1);
        TSymbol *dad = getSymbol(p2);
        TFamAttributes *entry = fFamAttributes.locate(mum, dad);
        if (!entry) {
            std::swap(mum, dad);
            entry = fFamAttributes.locate(mum, dad);
        }
        if (!entry)
            continue;
        // Only the stored row goes: the in-memory partnership is dropped by the next layout,
        // and one that has children after all keeps them.
        if (entry->relDBID() != -1)
            pedigreeWriter().removeRelationship(*this, *standInFor(*entry));
        fFamAttributes.Delete(mum, dad);
    }
    for (auto it = fProbands.begin(); it != fProbands.end(); ++it)
        if ((*it)->symID() == i) {
            fProbands.erase(it);
            break;
        }
}

int TPedigree::partnershipOfAttributes(const TFamAttributes &entry) const
{
    if (entry.relDBID() != -1)
        for (std::size_t k = 0; k < fRelationships.size(); ++k)
            if (fRelationships[k]->PedigreeDBID() == entry.relDBID())
                return int(k);
    for (std::size_t k = 0; k < fRelationships.size(); ++k)
        if (fRelationships[k]->Mum() == entry.Mum() && fRelationships[k]->Dad() == entry.Dad())
            return int(k);
    return -1;
}

void TPedigree::DeleteKeyPressed()
{
    for (int k = fSelectedObjects.Count() - 1; k >= 0; --k) {
        auto *annotation = dynamic_cast<TAnnotation *>(fSelectedObjects.getItem(k));
        if (!annotation)
            continue;
        pedigreeWriter().DeleteAnnotation(*this, *annotation);
        removeAnnotationObject(annotation);
    }
}

// ---- breaking links ----

void TPedigree::undoDonorArrangement(int idr, int &mum, int &dad)
{
    IPedigreeWriter &writer = pedigreeWriter();
    TRelationship &relationship = *fRelationships[std::size_t(idr)];
    TSymbol *woman = relationship.Mum();
    TSymbol *man = relationship.Dad();
    mum = indexOfSymbol(woman);
    dad = indexOfSymbol(man);
    noIssueRelationshipList.Delete(mum, dad);
    fFamAttributes.Delete(woman, man);
    const auto noLongerDonor = [&](TSymbol *partner) {
        if (!partner)
            return;
        partner->setSurrogateOrDonor(sdNone);
        writer.saveIndividual(
            setSymInfo{siSurrogateOrDonor}, *partner, indexOfSymbol(partner), *this, nullptr);
    };
    switch (relationship.partnershipType()) {
    case ptSpermDonor:
        noLongerDonor(man);
        break;
    case ptOvumDonor:
    case ptSurrogate:
    case ptSurrogateOvumDonor:
        noLongerDonor(woman);
        break;
    case ptPlannedAdoption:
        noLongerDonor(woman);
        noLongerDonor(man);
        break;
    case ptHasSurrogate:
        relationship.setPartnershipType(ptNormal);
        writer.saveRelationship(setRelInfo{riMarriageType}, relationship, *this, nullptr);
        break;
    case ptNormal:
    case ptSeparated:
    case ptDivorced:
        break;
    }
    writer.removeRelationship(*this, relationship);
    fRelationships.erase(fRelationships.begin() + idr);
}

int TPedigree::BreakLinks(int &mum, int &dad, int &mum1, int &dad1)
{
    mum = -1;
    dad = -1;
    mum1 = -1;
    dad1 = -1;
    int i = -1;
    try {
        IPedigreeWriter &writer = pedigreeWriter();
        const std::vector<TSymbol *> selected = selectedSymbolList();
        // A member of a multiple pregnancy whose parents go leaves the pregnancy, unless every
        // other member loses them with it: twins never have different parents.
        const auto keepsCoTwin = [&](const TSymbol &sym) {
            for (const std::unique_ptr<TSymbol> &other : fSymbols)
                if (other.get() != &sym && !other->isDeleted()
                    && other->PregnancyNum() == sym.PregnancyNum()
                    && std::find(selected.begin(), selected.end(), other.get()) == selected.end())
                    return false;
            return true;
        };
        // The couples whose children the links are cut from.
        std::vector<std::pair<int, int>> parents;
        for (TSymbol *sym : selected) {
            i = indexOfSymbol(sym);
            if (sym->MumID() != -1 && sym->DadID() != -1)
                parents.emplace_back(sym->MumID(), sym->DadID());
            if (sym->PregnancyNum() != -1 && (sym->MumID() != -1 || sym->DadID() != -1)
                && !keepsCoTwin(*sym))
                leaveMultiplePregnancy(i);
            int idr = -1;
            removeFromPRS(i, idr);
            if (idr < 0)
                removeFromPRS(sym->MumID(), idr);
            if (idr < 0)
                removeFromPRS(sym->DadID(), idr);
            if (idr >= 0)
                undoDonorArrangement(idr, mum, dad);

            sym->setMumID(-1);
            sym->setDadID(-1);
            writer.saveIndividual(setSymInfo{siMum, siDad}, *sym, i, *this, nullptr);

            for (std::size_t k = 0; k < fRelationships.size(); ++k) {
                TRelationship &relationship = *fRelationships[k];
                TSymbol *woman = relationship.Mum();
                TSymbol *man = relationship.Dad();
                if (relationship.PRSChildID() == i) {
                    if (woman) {
                        woman->setSurrogateOrDonor(sdNone);
                        writer.saveIndividual(setSymInfo{siSurrogateOrDonor},
                                              *woman,
                                              indexOfSymbol(woman),
                                              *this,
                                              nullptr);
                    }
                    fFamAttributes.Delete(woman, man);
                    mum1 = indexOfSymbol(woman);
                    dad1 = indexOfSymbol(man);
                    writer.removeRelationship(*this, relationship);
                    break;
                }
                if ((!woman || !man) && relationship.numChildren() == 1
                    && relationship.getChild(0) == sym) {
                    writer.removeRelationship(*this, relationship);
                    fFamAttributes.Delete(woman, man);
                    mum = indexOfSymbol(woman);
                    dad = indexOfSymbol(man);
                    fRelationships.erase(fRelationships.begin() + std::ptrdiff_t(k));
                    break;
                }
            }
        }
        // A couple left without a child shown is a couple without children, as the family
        // reads back.
        for (const auto &[m, d] : parents) {
            const TFamAttributes *entry = fFamAttributes.locate(getSymbol(m), getSymbol(d));
            if (!entry
                || std::any_of(fSymbols.begin(), fSymbols.end(), [m = m, d = d](const auto &s) {
                       return s->visible() && s->MumID() == m && s->DadID() == d;
                   }))
                continue;
            noIssueRelationshipList.Delete(m, d);
            noIssueRelationshipList.Add(m, d, ptNormal);
            if (entry->relDBID() != -1)
                storeOrderOnceChildless(*this, *standInFor(*entry));
        }
    } catch (const std::exception &) {
        return i;
    }
    clearRelationships();
    return i;
}

// ---- toggles ----

void TPedigree::toggleLiveState()
{
    changeSelectedAndSave(*this, setSymInfo{siIndState}, [](TSymbol &sym) {
        if (sym.IndState() == Alive)
            sym.setIndState(Deceased);
        else if (sym.IndState() == Deceased && sym.DOD().AsString().isEmpty())
            sym.setIndState(Alive);
    });
}

void TPedigree::toggleAdoptionState()
{
    changeSelectedAndSave(*this, setSymInfo{siAdoptionStatus}, [](TSymbol &sym) {
        static constexpr std::array kNext = {
            Into_Family, Out_Of_Family, Possibly_Into_Family, Not_Adopted};
        sym.setAdoptionStatus(kNext[std::size_t(sym.AdoptionStatus())]);
    });
}

void TPedigree::toggleProbandState()
{
    changeSelectedAndSave(*this, setSymInfo{siProbandStatus}, [this](TSymbol &sym) {
        static constexpr std::array kNext = {consultand, proband, noProband};
        sym.setProbandStatus(kNext[std::size_t(sym.probandStatus())]);
        checkProbandStatus(&sym);
    });
}

// ---- the host's individual edit ----

QStringList TPedigree::indEditLines(const TSymbol &sym)
{
    const std::array<QString, 3> born = dateParts(sym.DOB());
    const std::array<QString, 3> died = dateParts(sym.DOD());
    // The postcode's outward part is what stands before the first blank (at most four
    // characters: "M1 1AA" gives "M1"); the inward part the five characters after it.
    const QString postcode = sym.Zip().trimmed();
    const qsizetype blank = postcode.indexOf(QLatin1Char(' '));
    const QString outward = (blank < 0 ? postcode : postcode.left(blank)).left(4);
    const QString inward = blank < 0 ? QString() : postcode.mid(blank + 1, 5);
    return {sym.LastName(),
            sym.FirstName(),
            QString(),
            sym.maidenName(),
            sym.PreviousName(),
            sym.knownAs(),
            sym.healthNum(),
            sexLetter(sym.sex()),
            sym.IndState() == Alive ? QStringLiteral("0") : QStringLiteral("1"),
            QString(),
            QStringLiteral("28"),
            QString(),
            QString(),
            QString(),
            born[0],
            born[1],
            born[2],
            died[0],
            died[1],
            died[2],
            sym.AddressLineOne(),
            sym.AddressLineTwo(),
            sym.City(),
            sym.County(),
            outward,
            inward,
            QString()};
}

bool TPedigree::editIndSymbol(int tag, TSymbol *&sym)
{
    const TIndEditHost *host = TScopedInstance<TIndEditHost>::installed();
    if (!host || !host->callback)
        return false;
    sym = firstSelectedSymbol();
    if (!sym)
        return false;
    bool isNumber = false;
    int id = sym->getDBID(host->slot).toInt(&isNumber);
    if (!isNumber) {
        showMessageDialog(QStringLiteral("Editing symbol"),
                          QStringLiteral("This symbol is not known to the external database"),
                          QString(),
                          cbOK,
                          0,
                          tiInformation);
        return false;
    }
    const QByteArray text = toWindows1252(indEditLines(*sym).join(QStringLiteral("\r\n")));
    // The host reads a zero-ended buffer of fixed size: a longer text is cut to fit, and the
    // length given is what the buffer holds.
    std::array<char, kIndEditBufferChars + 1> buffer{};
    const int length = int(std::min<qsizetype>(text.size(), kIndEditBufferChars));
    std::memcpy(buffer.data(), text.constData(), std::size_t(length));
    return host->callback(tag, &id, buffer.data(), length);
}
