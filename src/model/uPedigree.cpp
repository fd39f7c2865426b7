#include "model/uPedigree.h"

#include "foundation/uAttributes.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uMessageDialog.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uModelForms.h"
#include "model/uPedigreeBox.h"
#include "model/uPedigreeBuilding.h"
#include "model/uPedigreeWriter.h"
#include "model/uProbands.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

std::unique_ptr<TRezuzDate> dateOrEmpty(std::unique_ptr<TRezuzDate> date)
{
    return date ? std::move(date) : std::make_unique<TRezuzDate>();
}

// A family read from the pedigree database keeps the numbers it was stored with, in their
// order, and these need not be 0 ... n-1 (gaps, a start at 1). The stored links name
// individuals by their place in that order, so a newcomer's number comes after the highest
// one, the last individual's: read back, the family keeps its order and its links.
int numberAfter(const std::vector<std::unique_ptr<TSymbol>> &symbols)
{
    const int count = int(symbols.size());
    if (symbols.empty())
        return count;
    bool isNumber = false;
    const int last = symbols.back()->PtNo().toInt(&isNumber);
    return isNumber && last >= count ? last + 1 : count;
}

} // namespace

std::array<TDrawnBox *, 3> TPedigree::boxes()
{
    return {&Manifestations(), &geneticMarkerBox(), &pedigreeBox()};
}

TPedigree::TPedigree()
{
    // In the order the family's parts are made: individuals, probands, couples
    // without children, partnerships with their attributes, text items, boxes,
    // annotations, selections, history, then header data and counters.
    fSymbols.reserve(200);
    fProbands.reserve(10);
    fRelationships.reserve(100);
    fStrings.reserve(1000);
    fAnnotations.reserve(5);
    fSymbolMeanings = symbolMeanings();
    fReviewDate = std::make_unique<TRezuzDate>();
    fReviewDate->setAllowFutureDates(true); // a review is planned ahead
    fDateAddedToDatabase = std::make_unique<TRezuzDate>();
    fUpdatedDate = std::make_unique<TRezuzDate>();
    fDateCreated = std::make_unique<TRezuzDate>();
    fDatePedigreeTaken = std::make_unique<TRezuzDate>();
}

TPedigree::~TPedigree()
{
    // The selection lists only point into the owned lists; empty them while
    // their members still exist.
    fSelectedObjects.Clear();
    fSavedSelections.Clear();
}

void TPedigree::FreeObjects()
{
    // The selection lists mark their members as not selected when emptied, so
    // they go before the objects they point to are freed.
    fSelectedObjects.Clear();
    fSavedSelections.Clear();
    fSelectedMarkerSym = nullptr;

    fSymbols.clear();
    // The next family loaded into this object is a new family for the parentage warnings.
    forgetReportedCircles();
    fProbands.clear();
    fRelationships.clear();
    fFamAttributes.clear();
    fStrings.clear();
    fDetailsOfSources.Clear();
    fAnnotations.clear();
    resetAnnotationCounter();
    fUpdateList.clear();
    noIssueRelationshipList.clear();
    // The key and the marker box are shared by every pedigree of the process.
    Manifestations().clearAll();
    geneticMarkerBox().clearAll();

    fSelectionCounter = 0;
    fPositionsSetOnInput = false;
    fLineSelected = false;
    fRelationshipSelected = -1;
    fnSingleParent = 0;
    fSymbolMeanings = symbolMeanings();
    fFromDatabase = false;
    fDBPedigreeID = -1;
    newIndList.clear();
    numNewInds = 0;
    fDBUpdated = false;
    fName.clear();
    fIsReadOnly = false;
    fTempReadOnly = false;
    fPartialPedigree = false;
    fWasUpdated = false;
    fHorzSep = settings().HorizontalSeparation();
    fVertSep = settings().VerticalSeparation();
    fGenerationDeviationPairs.clear();
    fNumAddedIndividuals = 0;
}

void TPedigree::ClearDBIDs(bool clearPrbnds)
{
    setDBPedigreeID(-1);
    for (const auto &symbol : fSymbols)
        symbol->clearDBIDs();
    if (clearPrbnds)
        clearProbands(false); // the family is about to be stored as new: nothing to write
    Manifestations().clearDBIDs();
    for (const auto &relationship : fRelationships)
        relationship->setPedigreeDBID(-1);
    for (int i = 0; i < fFamAttributes.number(); ++i)
        fFamAttributes.getAttributes(i)->setRelDBID(-1);
}

void TPedigree::PrepareForCopy()
{
    for (const auto &symbol : fSymbols) {
        symbol->RiskInfoRec().setID(-2); // inserted by the copy
        TIndMarkers &markers = symbol->Markers();
        for (int i = 0; i < markers.numMarkers(); ++i)
            markers.getMarker(i)->setIsInDB(false);
    }
}

TSymbol *TPedigree::addSymbol(std::unique_ptr<TSymbol> newSym)
{
    if (!newSym)
        newSym = std::make_unique<TSymbol>();
    newSym->setPtNo(QString::number(numberAfter(fSymbols)));
    fSymbols.push_back(std::move(newSym));
    return fSymbols.back().get();
}

std::unique_ptr<TSymbol> TPedigree::takeLastSymbol()
{
    if (fSymbols.empty())
        return nullptr;
    std::unique_ptr<TSymbol> last = std::move(fSymbols.back());
    fSymbols.pop_back();
    return last;
}

bool TPedigree::admitRelationship(TRelationship *relationship) const
{
    if (!relationship || (!relationship->Mum() && !relationship->Dad()))
        return false;

    // A man given as Mum, or a woman given as Dad, moves over to the other side when his or her
    // partner is not of the same sex. Two women or two men keep their order, the one their
    // children name them in: swapped, a child added to the partnership would take its parents
    // the other way round from its brothers and sisters, a couple of its own.
    const auto sexOf = [](const TSymbol *partner) { return partner ? partner->sex() : sexUnknown; };
    if (sexesMakeMother(sexOf(relationship->Dad()), sexOf(relationship->Mum()))) {
        TSymbol *mum = relationship->Mum();
        relationship->setMum(relationship->Dad());
        relationship->setDad(mum);
    }

    TSymbol *mum = relationship->Mum();
    TSymbol *dad = relationship->Dad();
    return std::none_of(fRelationships.begin(), fRelationships.end(), [&](const auto &r) {
        return (r->Mum() == mum && r->Dad() == dad) || (r->Mum() == dad && r->Dad() == mum);
    });
}

TRelationship *TPedigree::addRelationship(std::unique_ptr<TRelationship> relationship)
{
    if (!admitRelationship(relationship.get()))
        return nullptr;

    TSymbol *mum = relationship->Mum();
    TSymbol *dad = relationship->Dad();
    if (relationship->PedigreeDBID() == -1) {
        pedigreeWriter().saveRelationship(setRelInfo{}, *relationship, *this, nullptr);
        fFamAttributes.add(mum,
                           dad,
                           relationship->Consanguineous(),
                           relationship->Noissue(),
                           relationship->isInformal(),
                           relationship->partnershipType(),
                           relationship->name(),
                           relationship->Comments(),
                           relationship->NoIssueReason(),
                           0,
                           0,
                           relationship->lineType(),
                           // The row just written: a layout that makes the partnership again
                           // finds it by the entry.
                           relationship->PedigreeDBID(),
                           -1,
                           0,
                           false);
    } else {
        pedigreeWriter().saveRelationship(setRelInfo{riRelType}, *relationship, *this, nullptr);
    }
    fRelationships.push_back(std::move(relationship));
    return fRelationships.back().get();
}

TRelationship *TPedigree::addLaidOutRelationship(std::unique_ptr<TRelationship> relationship)
{
    if (!admitRelationship(relationship.get()))
        return nullptr;
    fRelationships.push_back(std::move(relationship));
    return fRelationships.back().get();
}

TAnnotation *TPedigree::addAnnotation(std::unique_ptr<TAnnotation> annotation)
{
    if (!annotation)
        return nullptr;
    fAnnotations.push_back(std::move(annotation));
    return fAnnotations.back().get();
}

void TPedigree::addManifestation(int DBID, const QString &name, bool getAge)
{
    TManifestations &key = Manifestations();
    int position = -1;
    if (DBID == -2) {
        QString diseaseName = name;
        position = key.findByName(diseaseName, -1, 0, true, -1, QString());
    } else if (DBID != -1) {
        position = key.findByDBID(DBID, name, -1, 0, true);
    }
    const TManifestation *disease = key.getManifestation(position);
    const QString shownName = disease ? disease->description() : name;
    const int diseaseTableID = disease ? disease->DBID() : -1;

    for (int s = 0; s < fSelectedObjects.Count(); ++s) {
        auto *symbol = dynamic_cast<TSymbol *>(fSelectedObjects.getItem(s));
        if (!symbol)
            continue;
        try {
            if (DBID == -1) {
                for (int i = 0; i < symbol->numManifestations(); ++i)
                    pedigreeWriter().deleteIndManifestation(*this, i, *symbol);
                symbol->clearManifestations();
                TSymbolSets marks = symbol->SymbolSet();
                marks.exclude(stAffected);
                symbol->setSymbolSet(marks);
                pedigreeWriter().saveIndividual(
                    setSymInfo{siSymSet}, *symbol, indexOfSymbol(symbol), *this, nullptr);
                continue;
            }
            TManifestationStatuses statuses;
            // Cancel in the details form means the user did not want the
            // diagnosis for this individual: nothing is added or written.
            if (getAge && modelForms().showDiagnosisDetailsForm(shownName, statuses) != mrOk)
                continue;
            int index = -1;
            bool changed = false;
            symbol->addManifestation(position, statuses, index, changed, -1, diseaseTableID);
            pedigreeWriter().saveIndividualManifestation(*this, *symbol, index, nullptr);
        } catch (const std::exception &) {
            // One individual's failure leaves the others to be done.
        } catch (...) {
        }
    }
}

void TPedigree::addNumToSymbol(int num)
{
    TSymbol *symbol = firstSelectedSymbol();
    if (!symbol)
        return;
    symbol->setNumIndsRepresented(num == 0 ? 1 : num);
    pedigreeWriter().saveIndDetail(setSymInfo{siNumInd}, *symbol, *this);
}

void TPedigree::setPedigreeNumber(const QString &value)
{
    fPedigreeNum = value;
    settings().setCurrentPedigree(value);
}

void TPedigree::setReviewDate(std::unique_ptr<TRezuzDate> date)
{
    fReviewDate = dateOrEmpty(std::move(date));
}

void TPedigree::setUpdatedDate(std::unique_ptr<TRezuzDate> date)
{
    fUpdatedDate = dateOrEmpty(std::move(date));
}

void TPedigree::setDateCreated(std::unique_ptr<TRezuzDate> date)
{
    fDateCreated = dateOrEmpty(std::move(date));
}

void TPedigree::setDateAddedToDatabase(std::unique_ptr<TRezuzDate> date)
{
    fDateAddedToDatabase = dateOrEmpty(std::move(date));
}

void TPedigree::setDatePedigreeTaken(std::unique_ptr<TRezuzDate> date)
{
    fDatePedigreeTaken = dateOrEmpty(std::move(date));
}

void TPedigree::setFromDatabase(bool value)
{
    fFromDatabase = value;
    modelForms().setIsFromDatabase(value);
}

void TPedigree::setDBPedigreeID(int value)
{
    fDBPedigreeID = value;
    settings().setCurrentDBPedigreeID(value);
}

bool TPedigree::IsReadOnlyPedigree() const
{
    return fPlasticPedigree || fIsReadOnly || fTempReadOnly || fPartialPedigree
           || currentUser().UserCanReadOnly();
}

bool TPedigree::CannotAddRelatives() const
{
    if (fPartialPedigree)
        showMessageDialog(QStringLiteral("Adding symbols to pedigree"),
                          QStringLiteral("Symbols cannot be added to a partial pedigree"),
                          QStringLiteral("Things get really messy otherwise"),
                          cbOK,
                          0,
                          tiWarning);
    return fPartialPedigree;
}
