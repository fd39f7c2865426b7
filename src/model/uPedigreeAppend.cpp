#include "foundation/uAttributes.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "model/uGeneticMarkers.h"
#include "model/uHideMatchForms.h"
#include "model/uManifestations.h"
#include "model/uManifestationStatus.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

/**
 * The distinct generations of a family by their grid rows, in ascending order. Rows within
 * one of a row already listed belong to its generation (a symbol dragged a row up or down
 * stays in it), so the first row met of each generation stands for it.
 */
class TGenerationRows
{
public:
    void join(int row)
    {
        for (int entry : fRows)
            if (entry - 1 <= row && row <= entry + 1)
                return;
        fRows.insert(std::upper_bound(fRows.begin(), fRows.end(), row), row);
    }
    /** The generation (from 0) of the row: the first entry above row - 2; -1 when none. */
    int generationOf(int row) const
    {
        for (std::size_t i = 0; i < fRows.size(); ++i)
            if (fRows[i] > row - 2)
                return int(i);
        return -1;
    }
    /**
     * Adds 200 generations below the last at the family's own spacing (the vertical separation
     * when it has a single generation), for added generations below every base one.
     */
    void extend(int verticalSeparation)
    {
        if (fRows.empty())
            return;
        const int count = int(fRows.size());
        const int spacing =
            count >= 2 ? (fRows.back() - fRows.front()) / (count - 1) : verticalSeparation;
        const int last = fRows.back();
        for (int k = 1; k <= 200; ++k)
            fRows.push_back(last + k * spacing);
    }
    bool empty() const { return fRows.empty(); }
    int count() const { return int(fRows.size()); }
    int at(int idx) const { return fRows[std::size_t(idx)]; }

private:
    std::vector<int> fRows;
};

/** An index of the added family as an index of the base one; -1 (none) stays. */
int raised(int index, int by)
{
    return index >= 0 ? index + by : index;
}

/** What the ids of a family's number system are called in messages. */
QString idsCalled(TDBs system)
{
    switch (system) {
    case VAZERADB:
        return QStringLiteral("VAZERA id");
    case Orvane3DB:
        return QStringLiteral("Orvane3 id");
    case ExternalDB:
        return QStringLiteral("outside database id");
    default:
        return QStringLiteral("user database id");
    }
}

/**
 * A family stores the ids of one number system beside its own (the family row's): the added
 * people's ids in theirs are kept when the base has none, for it takes theirs, or the same.
 * When it has another, the user is told, before anything is stored, whose ids cannot be kept,
 * and they are taken off those people, so that what is shown is what is stored.
 */
void settleNumberSystem(TPedigree &base, TPedigree &added)
{
    const TDBs theirs = added.OtherDBType();
    if (!hasOtherNumberSystem(theirs) || theirs == base.OtherDBType())
        return;
    std::vector<TSymbol *> holders;
    for (int i = 0; i < added.numSymbols(); ++i)
        if (TSymbol *sym = added.getSymbol(i); !sym->getDBID(theirs).isEmpty())
            holders.push_back(sym);
    if (holders.empty())
        return;
    if (!hasOtherNumberSystem(base.OtherDBType())) {
        base.setOtherDBType(theirs);
        return;
    }
    QStringList lines;
    for (TSymbol *sym : holders) {
        const QString name = (sym->FirstName() + u' ' + sym->LastName()).trimmed();
        lines << (name.isEmpty() ? QStringLiteral("(no name)") : name) + QStringLiteral(": ")
                     + idsCalled(theirs) + u' ' + sym->getDBID(theirs);
        sym->setDBID(theirs, QString());
    }
    showMessageDialog(QStringLiteral("Appending pedigree"),
                      QStringLiteral("This family keeps its own ") + idsCalled(base.OtherDBType())
                          + QStringLiteral("s: the ") + idsCalled(theirs)
                          + QStringLiteral("s of the people appended cannot be kept."),
                      lines.join(QStringLiteral("\r\n")),
                      cbOK,
                      0,
                      tiInformation);
}

} // namespace

void TPedigree::appendPedigree(TPedigree &tempPedigree)
{
    // A family with nobody to line up with (a new family made from a template) takes the added
    // one as it is: the match form could not be confirmed with an empty list.
    int first = -1;
    const bool nobodyToMatch = !firstSymbol(first, true);
    int baseIndex = -1;
    int addedIndex = -1;
    // Diseases the added family brought to the key go again with a family that does not join.
    if (!nobodyToMatch
        && matchGenerationsForm().showMatchGenerations(*this, tempPedigree, baseIndex, addedIndex)
               != mrOk) {
        Manifestations().dropHeldBack();
        return;
    }
    const TSymbol *baseChosen = getSymbol(baseIndex);
    const TSymbol *addedChosen = tempPedigree.getSymbol(addedIndex);
    if (!nobodyToMatch && (!baseChosen || !addedChosen)) {
        Manifestations().dropHeldBack();
        return;
    }
    const TDBs formerSystem = OtherDBType();
    settleNumberSystem(*this, tempPedigree);
    // The added family's selection would point into lists it no longer owns.
    tempPedigree.clearSelections();

    // 1. The added individuals come after every base individual, deleted ones included. Every
    // index they hold moves with them, and nothing of theirs may still point at the other
    // family's rows: a later write would change that family instead of this one. What hangs
    // below an individual is stored again under its new row.
    const int numBase = numSymbols();
    for (const auto &sym : tempPedigree.fSymbols) {
        sym->setMumID(raised(sym->MumID(), numBase));
        sym->setDadID(raised(sym->DadID(), numBase));
        sym->setTwinID(raised(sym->TwinID(), numBase));
        sym->setPregnancyNum(raised(sym->PregnancyNum(), numBase));
        sym->setAnchorToSymbol(raised(sym->anchorToSymbol(), numBase));
        sym->setDBID(PedigreeDB, QString());
        sym->setPedigreeDBID(-1);
        for (int i = 0; i < sym->numManifestations(); ++i)
            sym->getManifestation(i)->setIndManifestationDBID(-1);
        if (sym->RiskInfoRec().ID() >= 0)
            sym->RiskInfoRec().setID(-2); // the other family's row: inserted for this one
        TIndMarkers &markers = sym->Markers();
        for (int i = 0; i < markers.numMarkers(); ++i)
            markers.getMarker(i)->setIsInDB(false);
    }

    // 2. The generations of both families, compared as numbers: rows above the origin are
    // negative, and a text order of them would not be the numeric one.
    TGenerationRows baseRows;
    TGenerationRows addedRows;
    int baseMaxCol = 0;
    int addedMinCol = 99999999;
    for (const auto &sym : fSymbols)
        if (sym->visible()) {
            baseRows.join(sym->row());
            baseMaxCol = std::max(baseMaxCol, sym->col());
        }
    for (const auto &sym : tempPedigree.fSymbols) {
        addedRows.join(sym->row());
        addedMinCol = std::min(addedMinCol, sym->col());
    }

    // 3, 4.
    const int offset = nobodyToMatch ? 0
                                     : baseRows.generationOf(baseChosen->row())
                                           - addedRows.generationOf(addedChosen->row());

    // 5.
    const int verticalSeparation = settings().VerticalSeparation();
    baseRows.extend(verticalSeparation);

    // 6, 7. Rows are read from the added family's list as it was, so each individual is placed
    // before it is moved over.
    std::vector<std::unique_ptr<TSymbol>> added = std::exchange(tempPedigree.fSymbols, {});
    for (auto &sym : added) {
        if (!baseRows.empty()) {
            const int g = addedRows.generationOf(sym->row()) + offset;
            const int firstRow = baseRows.at(0);
            if (g < 0)
                sym->setRow(firstRow + g * verticalSeparation);
            else if (g < baseRows.count())
                sym->setRow(baseRows.at(g));
            else
                sym->setRow(firstRow + (g - baseRows.count()) * verticalSeparation);
            sym->setCol(sym->col() + baseMaxCol - addedMinCol + 6);
        }
        addSymbol(std::move(sym));
    }

    // 8. The partnerships are not carried over: the layout makes them again from the parents
    // and the attributes. A childless couple has no child to be found by, so it moves over.
    const TAppendedParts before{fFamAttributes.number(),
                                noIssueRelationshipList.Count(),
                                fAnnotations.size(),
                                fProbands.size(),
                                formerSystem};
    for (auto &entry : tempPedigree.fFamAttributes.takeAll()) {
        entry->setPRSChildID(raised(entry->PRSChildID(), numBase));
        entry->setRelDBID(-1);
        fFamAttributes.add(std::move(entry));
    }
    TNoIssueRelationshipList &childless = tempPedigree.noIssueRelationshipList;
    for (int i = 0; i < childless.Count(); ++i) {
        const TNoIssueRelationship &couple = *childless.getRelationship(i);
        if (couple.partner1() < 0 && couple.partner2() < 0)
            continue; // a couple of nobody
        noIssueRelationshipList.Add(raised(couple.partner1(), numBase),
                                    raised(couple.partner2(), numBase),
                                    couple.fRelationshipType);
    }
    childless.clear();
    for (auto &annotation : std::exchange(tempPedigree.fAnnotations, {})) {
        annotation->setAnchorToSymbol(raised(annotation->anchorToSymbol(), numBase));
        annotation->setPedigreeDBID(-1);
        fAnnotations.push_back(std::move(annotation));
    }
    for (auto &record : std::exchange(tempPedigree.fProbands, {})) {
        record->setSymID(raised(record->symID(), numBase));
        fProbands.push_back(std::move(record));
    }

    // The added family is stored as a whole, as a new family is; when it cannot be, none of it
    // stays, so that what is shown is what is stored.
    bool stored = false;
    try {
        stored = pedigreeWriter().saveAppendedIndividuals(*this, numBase);
    } catch (const std::exception &) {
        // The failing writer has reported it.
    }
    if (stored) {
        Manifestations().keepHeldBack();
        return;
    }
    dropAppended(numBase, before);
    Manifestations().dropHeldBack();
}

void TPedigree::dropAppended(int numBase, const TAppendedParts &before)
{
    // Each list gained its entries at its end: they are taken off from there.
    while (fFamAttributes.number() > before.attributes) {
        const TFamAttributes *entry = fFamAttributes.getAttributes(fFamAttributes.number() - 1);
        fFamAttributes.Delete(entry->Mum(), entry->Dad());
    }
    while (noIssueRelationshipList.Count() > before.childless) {
        const TNoIssueRelationship *couple =
            noIssueRelationshipList.getRelationship(noIssueRelationshipList.Count() - 1);
        noIssueRelationshipList.Delete(couple->partner1(), couple->partner2());
    }
    fAnnotations.resize(before.annotations);
    fProbands.resize(before.probands);
    fSymbols.resize(std::size_t(numBase));
    fOtherDBType = before.otherDBType;
}
